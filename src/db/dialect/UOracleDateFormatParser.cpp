/*
 * Adapts the common date parser to Oracle. Seven-digit fractions are cut to the six that the FF6
 * masks take. Clean-up steps run in a fixed order, ending with replacing sysdate by the current
 * time. Detector format names become Oracle masks. GetDBFormatExpression builds the SQL that turns
 * a ParamName text into a DATE or TIMESTAMP.
 */
#include "db/dialect/UOracleDateFormatParser.h"

#include "app/UStringUtils.h"
#include "platform/rtl/UDateUtils.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {
constexpr const char* kDateTimeMask = "YYYY-MM-DD HH24:MI:SS";
constexpr const char* kTimeStampMask = "YYYY-MM-DD HH24:MI:SS.FF6";
}  // namespace

void TOracleDateFormatParser::RegisterRewriteFormats() {
    AddRewriteFormat("yyyy-mm-dd hh24:mi:ss.fffffff");
    AddRewriteFormat("yyyy-mm-dd hh24:mi:ss.fffffff TZR");
}

void TOracleDateFormatParser::RewriteValue() {
    const std::string& v = CurrentValue;
    if (CurrentFormat == "yyyy-mm-dd hh24:mi:ss.fffffff") {
        // Drops the seventh fraction digit, so "2005-06-03 10:00:00.1234567" becomes
        // "...00.123456".
        CurrentValue = RemoveRightChars(v, 1);
    } else if (CurrentFormat == "yyyy-mm-dd hh24:mi:ss.fffffff TZR") {
        const std::string a = TextAfter(v, ".");
        // For "...00.1234567 +02:00", a is "1234567 +02:00", which gives "...00.123456 +02:00".
        CurrentValue = TextBefore(v, ".") + "." + Copy(a, 1, 6) + " " + TextAfter(a, " ");
    }
}

void TOracleDateFormatParser::CleanValue() {
    TranslateAmPmIfNeeded();
    TranslateMonthNameIfNeeded();
    UnwrapIsoDate();
    ReplaceSysdate();
}

void TOracleDateFormatParser::ReplaceSysdate() {
    // Only the bare word sysdate, in any letter case, becomes the current time.
    if (LowerCase(CurrentValue) != "sysdate") return;
    std::string pattern = "YYYY-MM-DD HH:NN:SS";
    if (!FormatSetting.empty()) {
        // Turns the Oracle setting into a FormatDateTime pattern: MI becomes NN and HH24 becomes
        // HH. FF6 becomes the quoted literal "000000", so "YYYY-MM-DD HH24:MI:SS.FF6" prints zeros
        // for the fraction.
        pattern = ReplaceAll(ReplaceAll(FormatSetting, "MI", "NN"), "mi", "NN");
        pattern = ReplaceAll(pattern, "24", "");
        pattern = ReplaceAll(pattern, "FF6", "\"000000\"");
    }
    CurrentValue = FormatDateTime(pattern, Now());
}

std::string TOracleDateFormatParser::ConvertFormat(const std::string& detectorFormat) {
    std::string f = ReplaceAll(detectorFormat, "TZR", "TZH:TZM");
    // Each run of fraction letters becomes FF plus its length, so "fff" becomes FF3.
    f = ReplaceFractionRuns(f, [](int n) { return "FF" + IntToStr(n); });
    f = ReplaceAll(f, "TZ", "tz");
    f = ReplaceAll(f, "Time", "time");
    // Detector and Excel format names are left without a quoted literal T.
    if (UpperCase(f).find("DETECT") == std::string::npos &&
        UpperCase(detectorFormat).find("EXCEL") == std::string::npos) {
        f = QuoteLiteralT(f);
    }
    // A trailing Z becomes the quoted literal "Z".
    if (EndsStr("Z", f)) f = ReplaceAll(f, "Z", "\"Z\"");
    return UpperCase(f);
}

std::string TOracleDateFormatParser::GetDBFormatExpression(const std::string& format, TFieldType fieldType) {
    std::string f = format;
    if (UpperCase(f).find("EXCEL") == std::string::npos) f = ConvertIsoDateFormat(format);
    // "EXCEL DATETIME" is replaced before "EXCEL DATE", which is its prefix and would otherwise
    // leave "TIME" behind.
    f = ReplaceAll(f, "EXCEL DATETIME", kDateTimeMask);
    f = ReplaceAll(f, "EXCEL DATE", "YYYY-MM-DD");
    f = ReplaceAll(f, "EXCEL TIME", "HH24:MI:SS");
    const std::string mask = fieldType == ftTimeStamp ? kTimeStampMask : kDateTimeMask;
    // In a complete expression the format is a setting text placed into SQL: it goes in as a
    // literal with its quotes doubled. (A plain format text is escaped by the caller.)
    if (f.find("TZH:TZM") != std::string::npos) {
        // The zone text is read with TO_TIMESTAMP_TZ, then passed through to_char in the mask so
        // the result carries no zone.
        const std::string e = "TO_TIMESTAMP_TZ(ParamName," + QuotedStr(f) + ")";
        if (fieldType == ftTimeStamp) return "TO_TIMESTAMP(to_char(" + e + ",'" + mask + "'),'" + mask + "')";
        return "TO_DATE(to_char(" + e + ",'" + mask + "'),'" + mask + "')";
    }
    // TO_DATE takes no FF fraction, so the text is read as a timestamp first and then converted to
    // a date through the mask.
    if (f.find("FF") != std::string::npos && fieldType != ftTimeStamp)
        return "TO_DATE(to_char(TO_TIMESTAMP(ParamName," + QuotedStr(f) + "),'" + mask + "'),'" + mask + "')";
    return f;
}

}  // namespace quorlix
