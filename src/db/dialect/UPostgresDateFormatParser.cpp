#include "db/dialect/UPostgresDateFormatParser.h"

#include "platform/rtl/USysUtils.h"

namespace quorlix {

void TPostgresDateFormatParser::CleanValue() {
    TranslateAmPmIfNeeded();
    TranslateMonthNameIfNeeded();
    UnwrapIsoDate();
    RemoveTimeZone();
    CutFraction(6);
}

std::string TPostgresDateFormatParser::ConvertFormat(const std::string& detectorFormat) {
    std::string f = detectorFormat;
    f = ReplaceFractionRuns(f, [](int n) { return std::string(n > 3 ? "US" : "MS"); });
    f = ReplaceAll(f, "TZ", "tz");
    f = ReplaceAll(f, "Time", "time");
    // "Cannot Detect" stays a text the callers recognise, the spreadsheet names have no T to quote. A T
    // already in quotes keeps one pair, so converting a DB format again changes nothing.
    if (UpperCase(detectorFormat).find("DETECT") == std::string::npos &&
        UpperCase(detectorFormat).find("EXCEL") == std::string::npos) {
        f = QuoteLiteralT(f);
    }
    return UpperCase(f);
}

std::string TPostgresDateFormatParser::GetDBFormatExpression(const std::string& format, TFieldType) {
    std::string f = format;
    if (UpperCase(f).find("EXCEL") == std::string::npos) f = ConvertIsoDateFormat(format);
    f = ReplaceAll(f, "EXCEL DATETIME", "YYYY-MM-DD HH24:MI:SS");
    f = ReplaceAll(f, "EXCEL DATE", "YYYY-MM-DD");
    f = ReplaceAll(f, "EXCEL TIME", "HH24:MI:SS");
    f = ReplaceAll(f, " TZR", "");
    return ReplaceAll(f, "TZR", "");
}

}  // namespace quorlix
