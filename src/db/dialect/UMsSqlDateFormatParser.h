#pragma once
// SQL Server: takes no format text; values of the listed layouts are rearranged into texts SQL Server
// reads by itself (UDateValueRewrite); month names become numbers except where they begin the value.
#include "db/dialect/UDateFormatParser.h"

namespace quorlix {

class TMsSqlDateFormatParser : public TDateFormatParser {
public:
    void RegisterRewriteFormats() override;
    void RewriteValue() override;
    void CleanValue() override;
    std::string ConvertFormat(const std::string& detectorFormat) override;
};

}  // namespace quorlix
