#include "db/dialect/UDBFDateFormatParser.h"

#include "db/dialect/UDateValueRewrite.h"

namespace quorlix {

void TDBFDateFormatParser::RegisterRewriteFormats() {
    for (const TValueRewrite& rule : DBFValueRewrites()) AddRewriteFormat(rule.Format);
}

void TDBFDateFormatParser::RewriteValue() {
    if (const TValueRewrite* rule = FindValueRewrite(DBFValueRewrites(), CurrentFormat))
        CurrentValue = rule->Rule(CurrentValue);
}

// The fraction stays: the timestamp fields keep milliseconds, and the provider reads a date or
// date-time text with or without one.
void TDBFDateFormatParser::CleanValue() { CleanLiteralValue(true); }

std::string TDBFDateFormatParser::ConvertFormat(const std::string& detectorFormat) {
    return ConvertLiteralFormat(detectorFormat);
}

}  // namespace quorlix
