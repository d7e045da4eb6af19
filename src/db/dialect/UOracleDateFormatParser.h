#pragma once
// Oracle: formats in TO_DATE/TO_TIMESTAMP tokens (literal letters in double quotes, zones as
// TZH:TZM); zoned and fractional values go through an expression that reads them as time stamps.
// The value "sysdate" becomes the current local time.
#include "db/dialect/UDateFormatParser.h"

namespace quorlix {

class TOracleDateFormatParser : public TDateFormatParser {
public:
    void RegisterRewriteFormats() override;
    void RewriteValue() override;
    void CleanValue() override;
    std::string ConvertFormat(const std::string& detectorFormat) override;
    std::string GetDBFormatExpression(const std::string& format, TFieldType fieldType) override;

protected:
    // Oracle's zoned formats hand the offset to the server (TZR).
    bool ShiftsOffsetsToUtc() const override { return false; }
    void ReplaceSysdate();
};

}  // namespace quorlix
