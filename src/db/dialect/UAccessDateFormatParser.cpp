/*
 * Adapts the date format parser to Access: every Access rewrite rule's format is registered, a
 * rule matching CurrentFormat rewrites CurrentValue, and cleaning and format conversion use the
 * literal helpers.
 */
#include "db/dialect/UAccessDateFormatParser.h"

#include "db/dialect/UDateValueRewrite.h"

namespace quorlix {

void TAccessDateFormatParser::RegisterRewriteFormats() {
    for (const TValueRewrite& rule : AccessValueRewrites()) AddRewriteFormat(rule.Format);
}

void TAccessDateFormatParser::RewriteValue() {
    if (const TValueRewrite* rule = FindValueRewrite(AccessValueRewrites(), CurrentFormat))
        CurrentValue = rule->Rule(CurrentValue);
}

void TAccessDateFormatParser::CleanValue() { CleanLiteralValue(); }

std::string TAccessDateFormatParser::ConvertFormat(const std::string& detectorFormat) {
    return ConvertLiteralFormat(detectorFormat);
}

}  // namespace quorlix
