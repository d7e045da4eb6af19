#pragma once
// DB2: formats in TIMESTAMP_FORMAT's upper-case tokens (fractions as FF1 ... FF12); values keep
// their layout, cleaned of zones and the date-time "T".
#include "db/dialect/UDateFormatParser.h"

namespace quorlix {

class TDB2DateFormatParser : public TDateFormatParser {
public:
    void CleanValue() override;
    std::string ConvertFormat(const std::string& detectorFormat) override;
    std::string GetDBFormatExpression(const std::string& format, TFieldType fieldType) override;
};

}  // namespace quorlix
