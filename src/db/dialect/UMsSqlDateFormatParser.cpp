/*
 * Adapts date values for SQL Server. Each rewrite rule's format is registered, and a value whose
 * current format has a rule is passed through that rule. CleanValue then normalises month names,
 * AM/PM, ISO wrapping, zones and day names, in that order.
 */
#include "db/dialect/UMsSqlDateFormatParser.h"

#include "db/dialect/UDateValueRewrite.h"

namespace quorlix {

void TMsSqlDateFormatParser::RegisterRewriteFormats() {
    for (const TValueRewrite& rule : MsSqlValueRewrites()) AddRewriteFormat(rule.Format);
}

void TMsSqlDateFormatParser::RewriteValue() {
    if (const TValueRewrite* rule = FindValueRewrite(MsSqlValueRewrites(), CurrentFormat))
        CurrentValue = rule->Rule(CurrentValue);
}

void TMsSqlDateFormatParser::CleanValue() {
    TranslateMonthNameIfNeeded();
    MonthNameToNumberIfNeeded();
    TranslateAmPmIfNeeded();
    UnwrapIsoDate();
    RemoveTimeZone();
    RemoveDayName();
}

std::string TMsSqlDateFormatParser::ConvertFormat(const std::string& detectorFormat) {
    return ConvertLiteralFormat(detectorFormat);
}

}  // namespace quorlix
