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

void TDBFDateFormatParser::CleanValue() { CleanLiteralValue(); }

std::string TDBFDateFormatParser::ConvertFormat(const std::string& detectorFormat) {
    return ConvertLiteralFormat(detectorFormat);
}

}  // namespace quorlix
