/*
 * Rewrites date values into the layout Firebird reads. RewriteValue must run before CleanValue for
 * each value, since CleanValue trims a rebuilt value and sends any other through the literal
 * clean-up.
 */
#include "db/dialect/UInterbaseDateFormatParser.h"

#include "db/dialect/UDateValueRewrite.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {
// Firebird keeps timestamps to a ten-thousandth of a second and refuses more digits.
constexpr size_t kFractionDigits = 4;
}  // namespace

void TInterbaseDateFormatParser::RegisterRewriteFormats() {
    // Every detector format except the spreadsheet serial ones can be rebuilt.
    for (const TDetectorFormat& row : DetectorFormats())
        if (!IsExcelFormat(row.Format)) AddRewriteFormat(row.Format);
}

void TInterbaseDateFormatParser::RewriteValue() { Rebuilt = RebuildValue(true, kFractionDigits); }

void TInterbaseDateFormatParser::CleanValue() {
    if (Rebuilt)
        CurrentValue = Trim(CurrentValue);
    else
        CleanLiteralValue();
    // Reset so the next value does not inherit this one's rebuilt state.
    Rebuilt = false;
}

std::string TInterbaseDateFormatParser::ConvertFormat(const std::string& detectorFormat) {
    return ConvertLiteralFormat(detectorFormat);
}

}  // namespace quorlix
