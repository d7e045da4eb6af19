/*
 * Builds, at compile time from string-literal macros, the ordered table of date and time layouts,
 * each paired with an anchored regular expression, and the table of named building blocks those
 * expressions are spliced from. DateRegexParts and DetectorFormats hand both tables out as spans,
 * so a parser can map each group of an expression back to its block by exact text. A detector
 * copies the table into Formats when it is constructed. Detect normalises the value once, then
 * points its single TRegExpr at each row's expression in turn and returns the first row that
 * matches. Since that one expression object is reassigned for every row, a detector serves one
 * Detect call at a time.
 */
#include "db/dialect/UDateFormatDetector.h"

#include "app/UStringUtils.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

// The building blocks as literals, so that the table below is assembled at compile time.
#define QX_YEAR_4 "(\\d{4})"
// Two digits. Rows of the form "ss.ff" reuse this same text for a two-digit fraction, and the
// parser tells the two uses apart only by whether a year group came before it.
#define QX_YEAR_2 "(\\d{2})"
// 1 to 12 with an optional leading zero, so "7" and "07" match while "00" and "13" do not; in
// "12/05/2020" the "1[0-2]" alternative takes "12" whole.
#define QX_MONTH_D "(1[0-2]|0?[1-9])"
// Exactly two digits, for layouts with no separators ("yyyymmdd", "yymmdd"), where the fixed width
// alone marks where the month ends and the day begins: "20200105" splits as 20, 20, 01, 05.
#define QX_MONTH_D_2 "(1[0-2]|0[1-9])"
// Any run, possibly empty, of characters other than digits, whitespace, "-" and backslash, so a
// month name of any language or length ("JAN", "MAI", "SEPTEMBER") fits; the parser turns it into
// a number later.
#define QX_MONTH_W "([^\\d\\s\\-\\\\]*)"
// 1 to 31 with an optional zero, whatever the month; a day that does not exist in its month passes
// here and is caught only when the parts are encoded.
#define QX_DAY "([1|2][0-9]|3[0-1]|0?[1-9])"
#define QX_DAY_2 "([1|2][0-9]|3[0-1]|0[1-9])"
// 0 to 24, one or two digits; the same block also reads the hours of a zone offset.
#define QX_HOUR "(2[0-4]|1[0-9]|0?[0-9])"
// 0 to 59, with or without a leading zero.
#define QX_MINUTE "([0-5]?[0-9])"
// 0 to 59, with or without a leading zero.
#define QX_SECOND "(0?[0-9]|[1-5][0-9])"
// Fractions of exactly 3, 6, 7 and 9 digits; their block names all contain "F", which is how the
// parser recognises a fraction block.
#define QX_F3 "(\\d{3})"
#define QX_F6 "(\\d{6})"
#define QX_F7 "(\\d{7})"
#define QX_F9 "(\\d{9})"
// A zone offset: optional sign (the class holds "|" as a member), hour, optional ":" and minutes.
#define QX_TZR "[+|-]?" QX_HOUR ":?" QX_MINUTE "?"
// Year-month-day with "-" and a time of day after blanks, the stem of many rows.
#define QX_YMD QX_YEAR_4 "-" QX_MONTH_D "-" QX_DAY
// Hours, minutes and seconds joined by ":". In rows that also carry a zone offset, this hour block
// comes first, and the parser counts only the first hour and minute as the time of day.
#define QX_HMS QX_HOUR ":" QX_MINUTE ":" QX_SECOND

// clang-format off
constexpr TDateRegexPart kRegexParts[] = {
    {QX_YEAR_4, "YEAR_4_REG"},   {QX_YEAR_2, "YEAR_2_REG"}, {QX_MONTH_D, "MONTH_D_REG"},
    {QX_MONTH_D_2, "MONTH_D_2_REG"}, {QX_MONTH_W, "MONTH_W_REG"}, {QX_DAY, "DAY_REG"},
    {QX_DAY_2, "DAY_2_REG"},     {QX_HOUR, "HOUR_REG"},     {QX_MINUTE, "MINUTE_REG"},
    {QX_SECOND, "SECOND_REG"},   {QX_F3, "F3_REG"},         {QX_F6, "F6_REG"},
    {QX_F7, "F7_REG"},           {QX_F9, "F9_REG"},
};
// clang-format on

constexpr TDetectorFormat kFormats[] = {
    {"ISODate", "^ISODATE"},
    {"mm/dd/yyyy", "^" QX_MONTH_D "/" QX_DAY "/" QX_YEAR_4 "$"},
    {"yyyy.mm.dd", "^" QX_YEAR_4 "\\." QX_MONTH_D "\\." QX_DAY "$"},
    {"dd/mm/yyyy", "^" QX_DAY "/" QX_MONTH_D "/" QX_YEAR_4 "$"},
    {"dd.mm.yyyy", "^" QX_DAY "\\." QX_MONTH_D "\\." QX_YEAR_4 "$"},
    {"dd-mm-yyyy", "^" QX_DAY "-" QX_MONTH_D "-" QX_YEAR_4 "$"},
    {"dd mon yyyy", "^" QX_DAY "\\s+" QX_MONTH_W "\\s+" QX_YEAR_4 "$"},
    {"dd-mon-yyyy", "^" QX_DAY "-" QX_MONTH_W "-" QX_YEAR_4 "$"},
    {"mon dd, yyyy", "^" QX_MONTH_W "\\s+" QX_DAY ",\\s+" QX_YEAR_4 "$"},
    {"mm-dd-yyyy", "^" QX_MONTH_D "-" QX_DAY "-" QX_YEAR_4 "$"},
    {"yyyy/mm/dd", "^" QX_YEAR_4 "/" QX_MONTH_D "/" QX_DAY "$"},
    {"yyyymmdd", "^(19|20)" QX_YEAR_2 QX_MONTH_D_2 QX_DAY_2 "$"},
    {"mm/dd/yy", "^" QX_MONTH_D "/" QX_DAY "/" QX_YEAR_2 "$"},
    {"yy.mm.dd", "^" QX_YEAR_2 "\\." QX_MONTH_D "\\." QX_DAY "$"},
    {"dd/mm/yy", "^" QX_DAY "/" QX_MONTH_D "/" QX_YEAR_2 "$"},
    {"dd.mm.yy", "^" QX_DAY "\\." QX_MONTH_D "\\." QX_YEAR_2 "$"},
    {"dd-mm-yy", "^" QX_DAY "-" QX_MONTH_D "-" QX_YEAR_2 "$"},
    {"dd mon yy", "^" QX_DAY "\\s+" QX_MONTH_W "\\s+" QX_YEAR_2 "$"},
    {"mon dd, yy", "^" QX_MONTH_W "\\s+" QX_DAY ",\\s+" QX_YEAR_2 "$"},
    {"mm-dd-yy", "^" QX_MONTH_D "-" QX_DAY "-" QX_YEAR_2 "$"},
    {"yy/mm/dd", "^" QX_YEAR_2 "/" QX_MONTH_D "/" QX_DAY "$"},
    {"yymmdd", "^" QX_YEAR_2 QX_MONTH_D_2 QX_DAY_2 "$"},
    {"yyyy-mm-dd", "^" QX_YMD "$"},
    {"dd-mon-yy", "^" QX_DAY "-" QX_MONTH_W "-" QX_YEAR_2 "$"},
    {"dy, dd mon yyyy", "^\\w{3},\\s+" QX_DAY "\\s+" QX_MONTH_W "\\s+" QX_YEAR_4 "$"},
    {"dd.mm.yyyy.", "^" QX_DAY "\\." QX_MONTH_D "\\." QX_YEAR_4 "\\.$"},
    {"yyyy:mm:dd", "^" QX_YEAR_4 ":" QX_MONTH_D ":" QX_DAY "$"},
    {"yyyymm", "^(19|20)" QX_YEAR_2 QX_MONTH_D_2 "$"},
    {"yyyy-mm", "^" QX_YEAR_4 "-" QX_MONTH_D_2 "$"},
    {"hh24:mi:ss", "^" QX_HMS "$"},
    {"hh24:mi:ssfff", "^" QX_HMS QX_F3 "$"},
    {"yyyymmddhh24mi", "^" QX_YEAR_4 QX_MONTH_D_2 QX_DAY_2 QX_HOUR QX_MINUTE "$"},
    {"yyyymmddhh24miss", "^" QX_YEAR_4 QX_MONTH_D_2 QX_DAY_2 QX_HOUR QX_MINUTE QX_SECOND "$"},
    {"yyyy-mm-dd hh24:mi:ss", "^" QX_YMD "\\s+" QX_HMS "$"},
    {"yyyy-mm-dd hh24:mi", "^" QX_YMD "\\s+" QX_HOUR ":" QX_MINUTE "$"},
    {"yyyymmdd hh24:mi:ss", "^" QX_YEAR_4 QX_MONTH_D_2 QX_DAY_2 "\\s+" QX_HMS "$"},
    {"yyyy mm dd hh24:mi:ss", "^" QX_YEAR_4 "\\s+" QX_MONTH_D "\\s+" QX_DAY "\\s+" QX_HMS "$"},
    {"dd/mm/yyyy hh24:mi:ss", "^" QX_DAY "/" QX_MONTH_D "/" QX_YEAR_4 "\\s+" QX_HMS "$"},
    {"mm.dd.yyyy hh24.mi.ss",
     "^" QX_MONTH_D "\\." QX_DAY "\\." QX_YEAR_4 "\\s+" QX_HOUR "\\." QX_MINUTE "\\." QX_SECOND "$"},
    {"yyyy/mm/dd hh24:mi", "^" QX_YEAR_4 "/" QX_MONTH_D "/" QX_DAY "\\s+" QX_HOUR ":" QX_MINUTE "$"},
    {"dd/mm/yyyy hh24:mi", "^" QX_DAY "/" QX_MONTH_D "/" QX_YEAR_4 "\\s+" QX_HOUR ":" QX_MINUTE "$"},
    {"yyyy-mm-ddThh24:mi:ss", "^" QX_YMD "T" QX_HMS "$"},
    {"dd.mm.yyyy. hh24:mi:ss", "^" QX_DAY "\\." QX_MONTH_D "\\." QX_YEAR_4 "\\.\\s+" QX_HMS "$"},
    {"dd.mm.yyyy hh24:mi:ss", "^" QX_DAY "\\." QX_MONTH_D "\\." QX_YEAR_4 "\\s+" QX_HMS "$"},
    {"yyyy/mm/dd hh24:mi:ss", "^" QX_YEAR_4 "/" QX_MONTH_D "/" QX_DAY "\\s+" QX_HMS "$"},
    {"mm/dd/yy hh24:mi:ss", "^" QX_MONTH_D "/" QX_DAY "/" QX_YEAR_2 "\\s+" QX_HMS "$"},
    // The name says day first, the expression reads the first field with the year block; both are
    // kept as they are, since stored sessions name this format.
    {"dd-mm-yy hh24:mi", "^" QX_YEAR_2 "-" QX_MONTH_D "-" QX_DAY "\\s+" QX_HOUR ":" QX_MINUTE "$"},
    {"dd/mm/yyyy hh24.mi", "^" QX_DAY "/" QX_MONTH_D "/" QX_YEAR_4 "\\s+" QX_HOUR "\\." QX_MINUTE "$"},
    {"yyyy_mm_dd_hh24:mi:ss", "^" QX_YEAR_4 "_" QX_MONTH_D "_" QX_DAY "_" QX_HMS "$"},
    {"yyyy_mm_dd hh24:mi:ss", "^" QX_YEAR_4 "_" QX_MONTH_D "_" QX_DAY "\\s+" QX_HMS "$"},
    {"yyyy_mm_dd hh24_mi_ss",
     "^" QX_YEAR_4 "_" QX_MONTH_D "_" QX_DAY "\\s+" QX_HOUR "_" QX_MINUTE "_" QX_SECOND "$"},
    {"yyyy:mm:dd hh24:mi:ss", "^" QX_YEAR_4 ":" QX_MONTH_D ":" QX_DAY "\\s+" QX_HMS "$"},
    {"yyyy-mm-dd hh24:mi:ss.f", "^" QX_YMD "\\s+" QX_HMS "\\.(\\d)$"},
    {"yyyy-mm-dd hh24:mi:ss.ff", "^" QX_YMD "\\s+" QX_HMS "\\." QX_YEAR_2 "$"},
    {"dd mon yyyy hh24:mi:ss:fff", "^" QX_DAY "\\s+" QX_MONTH_W "\\s+" QX_YEAR_4 "\\s+" QX_HMS ":" QX_F3 "$"},
    {"hh24:mi:ss:fff", "^" QX_HMS ":" QX_F3 "$"},
    {"yyyy-mm-dd hh24:mi:ss.fff", "^" QX_YMD "\\s+" QX_HMS "\\." QX_F3 "$"},
    {"yyyy-mm-ddThh24:mi:ss.fff", "^" QX_YMD "T" QX_HMS "\\." QX_F3 "$"},
    {"yyyy.mm.dd hh24:mi:ss.fff", "^" QX_YEAR_4 "\\." QX_MONTH_D "\\." QX_DAY "\\s+" QX_HMS "\\." QX_F3 "$"},
    {"yyyymmdd hh24:mi:ss.fff", "^" QX_YEAR_4 QX_MONTH_D QX_DAY "\\s+" QX_HMS "\\." QX_F3 "$"},
    {"yyyy-mm-ddThh24:mi:ss.ffffff", "^" QX_YMD "T" QX_HMS "\\." QX_F6 "$"},
    {"yyyy-mm-dd-hh24.mi.ss.ffffff", "^" QX_YMD "-" QX_HOUR "\\." QX_MINUTE "\\." QX_SECOND "\\." QX_F6 "$"},
    {"yyyy-mm-dd hh24:mi:ss.ffffff", "^" QX_YMD "\\s+" QX_HMS "\\." QX_F6 "$"},
    {"yyyy-mm-dd hh24:mi:ss.fffffff", "^" QX_YMD "\\s+" QX_HMS "\\." QX_F7 "$"},
    {"yyyy-mm-dd hh24:mi:ss.fffffffff", "^" QX_YMD "\\s+" QX_HMS "\\." QX_F9 "$"},
    {"mm/dd/yy hh:mi:ss AM", "^" QX_MONTH_D "/" QX_DAY "/" QX_YEAR_2 "\\s+" QX_HMS "\\s+([^\\d\\s]*)$"},
    {"hh24:mi:ss AM", "^" QX_HMS "\\s+([^\\d\\s]*)$"},
    {"mon dd yyyy hh:miAM",
     "^" QX_MONTH_W "\\s+" QX_DAY "\\s+" QX_YEAR_4 "\\s+" QX_HOUR ":" QX_MINUTE "([^\\d\\s]*)$"},
    {"mon dd yyyy hh:mi:ss:fffAM",
     "^" QX_MONTH_W "\\s+" QX_DAY "\\s+" QX_YEAR_4 "\\s+" QX_HMS ":" QX_F3 "([^\\d\\s]*)$"},
    {"dd-mon-yy hh.mi.ss.ffffff AM", "^" QX_DAY "-" QX_MONTH_W "-" QX_YEAR_2 "\\s+" QX_HOUR "." QX_MINUTE
                                     "." QX_SECOND "." QX_F6 "\\s+([^\\d\\s]*)$"},
    {"yyyy/mm/dd AM hh:mi:ss", "^" QX_YEAR_4 "/" QX_MONTH_D "/" QX_DAY "\\s+([^\\d\\s]*)\\s+" QX_HMS "$"},
    {"yyyy-mm-dd AM hh:mi:ss", "^" QX_YMD "\\s+([^\\d\\s]*)\\s+" QX_HMS "$"},
    {"mm/dd/yyyy hh:mi:ss AM", "^" QX_MONTH_D "/" QX_DAY "/" QX_YEAR_4 "\\s+" QX_HMS "\\s+([^\\d\\s]*)$"},
    {"dd/mm/yyyy hh:mi:ss AM", "^" QX_DAY "/" QX_MONTH_D "/" QX_YEAR_4 "\\s+" QX_HMS "\\s+([^\\d\\s]*)$"},
    {"mm/dd/yy hh:mi AM",
     "^" QX_MONTH_D "/" QX_DAY "/" QX_YEAR_2 "\\s+" QX_HOUR ":" QX_MINUTE "\\s+([^\\d\\s]*)$"},
    {"yyyy-mm-ddZ", "^" QX_YMD "Z$"},
    {"yyyy-mm-dd hh24:mi:ssZ", "^" QX_YMD "\\s+" QX_HMS "Z$"},
    {"yyyy-mm-ddThh24:mi:ssZ", "^" QX_YMD "T" QX_HMS "Z$"},
    {"yyyy-mm-ddThh24:mi:ss.fffZ", "^" QX_YMD "T" QX_HMS "\\." QX_F3 "Z$"},
    {"yyyy-mm-ddThh24:mi:ss.ffffffZ", "^" QX_YMD "T" QX_HMS "\\." QX_F6 "Z$"},
    {"dd/mon/yyyy:hh24:mi:ss TZR", "^" QX_DAY "/" QX_MONTH_W "/" QX_YEAR_4 ":" QX_HMS "\\s+" QX_TZR "$"},
    {"yyyy-mm-dd hh24:mi:ss.fffffff TZR", "^" QX_YMD "\\s+" QX_HMS "\\." QX_F7 "\\s+" QX_TZR "$"},
    {"yyyy-mm-dd hh24:mi:ss.ffffffTZR", "^" QX_YMD "\\s+" QX_HMS "\\." QX_F6 QX_TZR "$"},
    {"dy, dd mon yyyy hh24:mi:ss TZR",
     "^\\w{3},\\s+" QX_DAY "\\s+" QX_MONTH_W "\\s+" QX_YEAR_4 "\\s+" QX_HMS "\\s+" QX_TZR "$"},
    {"dy mon dd yyyy hh24:mi:ss GMTTZR",
     "^\\w{3}\\s+" QX_MONTH_W "\\s+" QX_DAY "\\s+" QX_YEAR_4 "\\s+" QX_HMS "\\s+(GMT)" QX_TZR "$"},
    {"dy mon dd hh24:mi:ss TZR yyyy",
     "^\\w{3}\\s+" QX_MONTH_W "\\s+" QX_DAY "\\s+" QX_HMS "\\s+" QX_TZR "\\s+" QX_YEAR_4 "$"},
    {"yyyy-mm-dd hh24:mi:ssTZR", "^" QX_YMD "\\s+" QX_HMS QX_TZR "$"},
    {"yyyy-mm-ddThh24:mi:ssTZR", "^" QX_YMD "T" QX_HMS QX_TZR "$"},
    {"yyyy-mm-ddThh24:mi:ss.fffTZR", "^" QX_YMD "T" QX_HMS "\\." QX_F3 QX_TZR "$"},
    {"yyyy:mm:dd hh24:mi:ssTZR", "^" QX_YEAR_4 ":" QX_MONTH_D ":" QX_DAY "\\s+" QX_HMS QX_TZR "$"},
    {"yyyy-mm-dd hh24:mi:ss UTC", "^" QX_YMD "\\s+" QX_HMS "\\s+(UTC)$"},
    {"Excel Time", "^0\\.(\\d*)$"},
    {"Excel Date", "^(\\d{1,5})$"},
    {"Excel DateTime", "^(\\d{1,5})\\.(\\d*)$"},
};

// The counts are fixed here and in the header's description, so adding or removing a block or a
// row means changing both. Since rows are tried in order, a new row placed early can take over
// values that a later row used to match.
static_assert(std::size(kRegexParts) == 14);
static_assert(std::size(kFormats) == 94);

}  // namespace

// Both spans view static arrays and stay valid for the whole run.
std::span<const TDateRegexPart> DateRegexParts() { return kRegexParts; }
std::span<const TDetectorFormat> DetectorFormats() { return kFormats; }

// Example: blanks, a double quote, a single quote, 2020-01-02t10:00, a single quote, a double
// quote and blanks are trimmed and upper-cased (the "t" becomes "T"). The double quotes go, then
// the single quotes, leaving 2020-01-02T10:00.
std::string TDateFormatDetector::NormalizeValue(const std::string& value) {
    std::string cleaned = UpperCase(Trim(value));
    // Double quotes go before single ones, so only that nesting loses both layers; the empty
    // checks keep an all-blank value from being indexed.
    if (!cleaned.empty() && cleaned[0] == '"') cleaned = DequoteText(cleaned, '"');
    if (!cleaned.empty() && cleaned[0] == '\'') cleaned = DequoteText(cleaned, '\'');
    return cleaned;
}

// Formats keeps expression-to-format pairs in table order for callers; Detect itself walks
// kFormats directly and does not read Formats.
TDateFormatDetector::TDateFormatDetector() {
    for (const TDetectorFormat& row : kFormats) Formats.AddPair(row.Expression, row.Format);
}

std::string TDateFormatDetector::Detect(const std::string& value) {
    // Both empty cases, before and after normalising, answer kCannotDetect without trying any row;
    // blanks alone or a pair of empty quotes normalise to nothing.
    if (value.empty()) return kCannotDetect;
    const std::string cleaned = NormalizeValue(value);
    if (cleaned.empty()) return kCannotDetect;
    for (const TDetectorFormat& row : kFormats) {
        // The expression object is reset to each row's text before Exec, so after the call it
        // holds whichever row was tried last.
        RegExpr.Expression = row.Expression;
        if (RegExpr.Exec(cleaned)) return row.Format;
    }
    // No row matched, as for a plain word such as "HELLO".
    return kCannotDetect;
}

}  // namespace quorlix
