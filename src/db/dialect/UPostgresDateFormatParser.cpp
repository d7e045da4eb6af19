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
    for (int n = 12; n >= 1; --n) {
        const std::string run(static_cast<size_t>(n), 'f');
        if (f.find(run) != std::string::npos) f = ReplaceFirst(f, run, n > 3 ? "US" : "MS");
    }
    f = ReplaceAll(f, "TZ", "tz");
    f = ReplaceAll(f, "Time", "time");
    // "Cannot Detect" stays a text the callers recognise, the spreadsheet names have no T to quote. A T already in quotes keeps one pair, so
    // converting a DB format again changes nothing.
    if (UpperCase(detectorFormat).find("DETECT") == std::string::npos &&
        UpperCase(detectorFormat).find("EXCEL") == std::string::npos) {
        f = ReplaceAll(f, "T", "\"T\"");
        f = ReplaceAll(f, "\"\"T\"\"", "\"T\"");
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
