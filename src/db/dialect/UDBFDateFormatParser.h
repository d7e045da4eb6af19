#pragma once
// DBF: takes no format text; values of the listed layouts are rearranged into year-month-day texts
// (UDateValueRewrite), the others are cleaned of zones and day names (their fraction of a second
// kept for the timestamp fields).
#include "db/dialect/UDateFormatParser.h"

namespace quorlix {

class TDBFDateFormatParser : public TDateFormatParser {
public:
    void RegisterRewriteFormats() override;
    void RewriteValue() override;
    void CleanValue() override;
    std::string ConvertFormat(const std::string& detectorFormat) override;
};

}  // namespace quorlix
