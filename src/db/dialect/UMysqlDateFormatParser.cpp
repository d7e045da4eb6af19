#include "db/dialect/UMysqlDateFormatParser.h"

#include "app/UStringUtils.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

void TMysqlDateFormatParser::RegisterRewriteFormats() {
    for (const TDetectorFormat& row : DetectorFormats())
        if (UpperCase(row.Format).find("TZR") != std::string::npos) AddRewriteFormat(row.Format);
    AddRewriteFormat("yyyy-mm-dd hh24:mi:ss.fffffff");
    AddRewriteFormat("yyyy/mm/dd AM hh:mi:ss");
    AddRewriteFormat("yyyy-mm-dd AM hh:mi:ss");
    AddRewriteFormat("dy, dd mon yyyy");
    // A year and month alone would be stored with day 0.
    AddRewriteFormat("yyyymm");
    AddRewriteFormat("yyyy-mm");
}

void TMysqlDateFormatParser::RewriteValue() {
    const std::string& v = CurrentValue;
    if (CurrentFormat == "yyyy-mm-dd hh24:mi:ss.fffffff") {
        CurrentValue = RemoveRightChars(v, 1);
    } else if (CurrentFormat == "yyyy-mm-dd hh24:mi:ss.fffffff TZR") {
        RemoveTimeZone();
        CurrentValue = RemoveRightChars(Trim(CurrentValue), 1);
    } else if (CurrentFormat == "yyyy/mm/dd AM hh:mi:ss" || CurrentFormat == "yyyy-mm-dd AM hh:mi:ss") {
        // The designator moves behind the time.
        const std::string d = TextBetween(v, " ", " ");
        if (!d.empty()) CurrentValue = ReplaceFirst(v, " " + d, "") + " " + d;
    } else if (CurrentFormat == "yyyymm") {
        CurrentValue = v + "01";
    } else if (CurrentFormat == "yyyy-mm") {
        CurrentValue = v + "-01";
    } else if (CurrentFormat == "dy mon dd hh24:mi:ss TZR yyyy") {
        const std::string y = RightText(v, 4);
        const std::string w = RemoveRightChars(v, 5);
        const std::string z = RightText(w, 5);
        CurrentValue = RemoveRightChars(w, 5) + y + " " + z;
    }
}

void TMysqlDateFormatParser::CleanValue() {
    TranslateMonthNameIfNeeded();
    TranslateAmPmIfNeeded();
    UnwrapIsoDate();
    RemoveTimeZone();
    // The ISO format has no "Z", and str_to_date refuses what its format does not cover.
    if (IsIsoDateFormat(CurrentFormat)) RemoveTrailingZ();
    CutFraction(6);
    RemoveDayName();
}

std::string TMysqlDateFormatParser::ConvertFormat(const std::string& detectorFormat) {
    // clang-format off
    static const char* const kTokens[][2] = {
        {"yyyy", "%Y"}, {"yy", "%y"}, {"mm", "%m"}, {"mon", "%M"}, {"dy", "%w"},  {"dd", "%d"},
        {"hh24", "%H"}, {"hh", "%h"}, {"mi", "%i"}, {"ss", "%s"},  {"AM", "%p"},
    };
    // clang-format on
    std::string f = detectorFormat;
    for (const auto& token : kTokens) f = ReplaceAll(f, token[0], token[1]);
    f = ReplaceFractionRuns(f, [](int) { return std::string("%f"); });
    return ReplaceAll(f, "%%f", "%f");
}

std::string TMysqlDateFormatParser::GetDBFormatExpression(const std::string& format, TFieldType) {
    std::string f = ConvertIsoDateFormat(format);
    f = ReplaceAll(f, "Excel DateTime", "%Y-%m-%d %H:%i:%s");
    f = ReplaceAll(f, "Excel Date", "%Y-%m-%d");
    f = ReplaceAll(f, "Excel Time", "%H:%i:%s");
    f = ReplaceAll(f, "%p %h:%i:%s", "%h:%i:%s %p");
    for (const char* gone : {" TZR", "TZR", "GMT,", "%w,", "%w "}) f = ReplaceAll(f, gone, "");
    f = Trim(f);
    // The values of these get their first day (RewriteValue); an hour beside AM/PM is on a 12-hour
    // clock, which str_to_date reads only as %h.
    if (f == "%Y%m" || f == "%Y-%m") f += f == "%Y%m" ? "%d" : "-%d";
    if (f.find("%p") != std::string::npos) f = ReplaceAll(f, "%H", "%h");
    return f;
}

TCanonicalDateText TMysqlDateFormatParser::CanonicalDateText(const std::string& dbFormat,
                                                             TFieldType fieldType) {
    // The provider reads DATETIME and TIMESTAMP columns both as ftDateTime.
    if (dbFormat == "%Y-%m-%d" && (fieldType == ftDate || fieldType == ftDateTime))
        return TCanonicalDateText::Date;
    if (dbFormat == "%Y-%m-%d %H:%i:%s" && fieldType == ftDateTime) return TCanonicalDateText::DateTime;
    return TCanonicalDateText::None;
}

}  // namespace quorlix
