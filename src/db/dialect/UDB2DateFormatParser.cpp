/*
 * Fits dates to DB2: values are cleaned in a fixed order, detector formats become upper-case
 * tokens with fraction runs as FFn, and format expressions lose their Excel words, zone tokens and
 * the date-time T.
 */
#include "db/dialect/UDB2DateFormatParser.h"

#include "app/UStringUtils.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

void TDB2DateFormatParser::CleanValue() {
    TranslateAmPmIfNeeded();
    TranslateMonthNameIfNeeded();
    UnwrapIsoDate();
    RemoveTimeZone();
    ReplaceDateTimeSeparator();
    RemoveTrailingZ();
}

std::string TDB2DateFormatParser::ConvertFormat(const std::string& detectorFormat) {
    std::string f = detectorFormat;
    // A run of 3 fraction digits gives FF3, before the whole format is raised to upper case.
    f = ReplaceFractionRuns(f, [](int n) { return "FF" + IntToStr(n); });
    return UpperCase(f);
}

std::string TDB2DateFormatParser::GetDBFormatExpression(const std::string& format, TFieldType) {
    std::string f = ConvertIsoDateFormat(format);
    f = ReplaceAll(f, "EXCEL DATETIME", "YYYY-MM-DD HH24:MI:SS");
    f = ReplaceAll(f, "EXCEL DATE", "YYYY-MM-DD");
    f = ReplaceAll(f, "EXCEL TIME", "HH24:MI:SS");
    f = ReplaceAll(f, " TZR", "");
    f = ReplaceAll(f, "TZR", "");
    // Only the "T" between the day and the hour separates date and time ("UTC" keeps its T).
    if (UpperCase(format).find("DETECT") == std::string::npos) {
        const size_t t = f.find("DDTHH");
        // The T sits at offset 2 of the "DDTHH" match, so "YYYY-MM-DDTHH24:MI:SS" becomes
        // "YYYY-MM-DD HH24:MI:SS".
        if (t != std::string::npos) f[t + 2] = ' ';
    }
    return RemoveTrailingChar(f, 'Z');
}

}  // namespace quorlix
