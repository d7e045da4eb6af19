/*
 * Turns date and time text into the parts and canonical forms a target database reads, by the
 * detector's layouts. The constructor works out what each capture group of every detector row
 * holds, and indexes the rows by format name, both exactly and with letter case folded. The
 * DB-format list and the rewrite formats are built on first use by EnsureFormats, because they
 * come from the virtual ConvertFormat and RegisterRewriteFormats, which a base constructor cannot
 * dispatch to a derived class. ConvertValue is the main path: shift any zone offset to UTC, settle
 * the format, rewrite or convert spreadsheet serials, then call CleanValue. ParseDateTime instead
 * splits a value by its layout and encodes a TDateTime, while the clean-up steps share
 * CurrentValue and CurrentFormat as members, each reading what the previous step left.
 */
#include "db/dialect/UDateFormatParser.h"

#include <cctype>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "app/UStringUtils.h"
#include "app/USystemUtils.h"
#include "platform/rtl/UNumberText.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

// What one group of a detector expression holds.
enum class TPartRole { None, Year4, Year2, Century, Month, MonthName, Day, Hour, Minute, Second, Fraction };

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Empty text counts as no number, so callers that allow an empty part test for it before calling.
bool IsDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!IsDigit(c)) return false;
    return true;
}

// The roles of the groups of one expression, in group order. The parts are the parenthesised
// texts of the expression (none of the expressions nests groups). A part is a building block when
// its text is the block's text; beyond that a two-digit block after the year is the fraction of
// "ss.ff", "(\d)" after the seconds is the fraction of "ss.f", and "(19|20)" is the century of a
// four-digit year written as century and two digits. Only the first hour and minute count: the later
// ones belong to a zone offset.
std::vector<TPartRole> PartRoles(const std::string& expression, const THashedStringList& regexParts) {
    // Each part runs from "(" to the next ")" with no "(" inside. Because no expression nests
    // groups, the parts come out in regex group order, and roles[i] belongs to group i + 1.
    TStringList parts;
    RegexMatches(expression, "\\([^\\(]*\\)", parts);
    std::vector<TPartRole> roles;
    bool haveYear = false, haveHour = false, haveMinute = false, haveSecond = false;
    for (const std::string& part : parts) {
        // Values gives the block name of a part whose text is exactly a block's text, and an empty
        // name for anything else, such as "(GMT)" or "(\d*)". Such a part stays None but still
        // takes its place in the list.
        const std::string name = regexParts.Values(part);
        TPartRole role = TPartRole::None;
        if (name == "YEAR_4_REG") {
            role = TPartRole::Year4;
        } else if (name == "YEAR_2_REG") {
            // Example: in "yyyy-mm-dd hh24:mi:ss.ff" the year block comes first, so the later
            // "(\d{2})" is the fraction; in "yy.mm.dd" the first "(\d{2})" is the year.
            role = haveYear ? TPartRole::Fraction : TPartRole::Year2;
        } else if (name == "MONTH_D_REG" || name == "MONTH_D_2_REG") {
            role = TPartRole::Month;
        } else if (name == "MONTH_W_REG") {
            role = TPartRole::MonthName;
        } else if (name == "DAY_REG" || name == "DAY_2_REG") {
            role = TPartRole::Day;
        } else if (name == "HOUR_REG") {
            // In "dy mon dd yyyy hh24:mi:ss GMTTZR" the offset's hour and minute come after the
            // clock's, so they get None and SplitDateText ignores them.
            if (!haveHour) role = TPartRole::Hour;
            haveHour = true;
        } else if (name == "MINUTE_REG") {
            if (!haveMinute) role = TPartRole::Minute;
            haveMinute = true;
        } else if (name == "SECOND_REG") {
            if (!haveSecond) role = TPartRole::Second;
            haveSecond = true;
        } else if (name.find('F') != std::string::npos) {
            role = TPartRole::Fraction;
        } else if (part == "(19|20)") {
            role = TPartRole::Century;
        } else if (part == "(\\d)" && haveSecond) {
            role = TPartRole::Fraction;
        }
        // Set after the role is chosen, so the year block itself does not turn into a fraction.
        if (role == TPartRole::Year4 || role == TPartRole::Year2) haveYear = true;
        roles.push_back(role);
    }
    return roles;
}

// "07" for 7; false when the text is no whole number.
bool TwoDigits(const std::string& text, std::string& out) {
    int n = 0;
    // Examples: "7" gives "07", "12" stays "12", "007" gives "07"; "", "-1" and "7a" give false.
    if (!IsDigits(text) || !TryStrToInt(text, n)) return false;
    out = n < 10 ? "0" + IntToStr(n) : IntToStr(n);
    return true;
}

// Milliseconds of fraction digits: the first three, right-padded ("5" is 500).
int FractionToMSec(const std::string& fraction) {
    // Examples: "5" gives 500, "12" gives 120, "1234567" gives 123; digits past the third are
    // dropped, not rounded.
    std::string digits = fraction.substr(0, 3);
    while (digits.size() < 3) digits += '0';
    return StrToInt(digits);
}

bool ReadSerialNumber(const std::string& text, double& value) {
    const std::string t = Trim(text);
    // The dot is tried first, so "43831.5" reads under any locale; the locale's own separator then
    // admits "43831,5" where that separator is a comma.
    return TryStrToFloat(t, value, '.') || TryStrToFloat(t, value, GetDecimalSeparator());
}

// Hash and equality of texts, exact or with ASCII letter case folded (as SameText compares);
// transparent, so a look-up by a std::string_view or std::string allocates nothing.
struct TExactHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
struct TExactEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
};
struct TFoldedHash {
    using is_transparent = void;
    // Lower-case ASCII letters are folded to upper case before mixing, so "Mon" and "MON" hash
    // alike, as TFoldedEqual's SameText requires of equal keys; other bytes mix unchanged.
    size_t operator()(std::string_view s) const noexcept {
        uint64_t h = 1469598103934665603ull;  // FNV-1a
        for (char c : s) {
            h ^= static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c);
            h *= 1099511628211ull;
        }
        return static_cast<size_t>(h);
    }
};
struct TFoldedEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return SameText(a, b); }
};

}  // namespace

// One detector row, with the role of each of its groups.
struct TDateFormatParser::TFormatLayout {
    std::string Format;
    std::string Expression;
    std::vector<TPartRole> Roles;
};

// Every map keeps the first entry of a key (emplace), which is the one a scan in table order finds.
struct TDateFormatParser::TLookupIndex {
    // Format name to position in Layouts. The exact map is asked first, and the folded one only
    // when the exact map has no entry.
    std::unordered_map<std::string, size_t, TExactHash, TExactEqual> LayoutExact;
    std::unordered_map<std::string, size_t, TFoldedHash, TFoldedEqual> LayoutFolded;
    // DB format -> detector format.
    std::unordered_map<std::string, std::string, TExactHash, TExactEqual> DBExact;
    std::unordered_map<std::string, std::string, TFoldedHash, TFoldedEqual> DBFolded;
    // The rewrite formats, compared as their list compares (ignoring case).
    std::unordered_set<std::string, TFoldedHash, TFoldedEqual> Rewrite;
};

// DBFormatList compares case-sensitively, so DB formats that differ only in letter case stay
// separate entries. RegexParts must be full before the first PartRoles call, which looks block
// names up in it.
TDateFormatParser::TDateFormatParser() : Index(std::make_unique<TLookupIndex>()) {
    // The detector and the translator exist as members; the lists follow. The DB formats wait for
    // first use, because they come from the overriding ConvertFormat.
    DBFormatList.SetCaseSensitive(true);
    for (const TDateRegexPart& part : DateRegexParts()) RegexParts.AddPair(part.Expression, part.Name);
    for (const TDetectorFormat& row : DetectorFormats()) {
        FormatRegexes.AddPair(row.Format, row.Expression);
        Layouts.push_back({row.Format, row.Expression, PartRoles(row.Expression, RegexParts)});
    }
    // Indexed only after Layouts is complete; a duplicate key keeps the earlier row.
    for (size_t i = 0; i < Layouts.size(); ++i) {
        Index->LayoutExact.emplace(Layouts[i].Format, i);
        Index->LayoutFolded.emplace(Layouts[i].Format, i);
    }
}

TDateFormatParser::~TDateFormatParser() = default;

// FormatsReady is set before any work. A ConvertFormat or RegisterRewriteFormats that calls back
// into a lookup therefore returns here at once instead of recursing, and sees the lists only as
// far as they have been filled.
void TDateFormatParser::EnsureFormats() {
    if (FormatsReady) return;
    FormatsReady = true;
    for (const TDetectorFormat& row : DetectorFormats())
        DBFormatList.SetValue(ConvertFormat(row.Format), row.Format);
    RegisterRewriteFormats();
    // FormatNameList begins with kAutoDetect, then lists the DB formats in list order.
    FormatNameList.Clear();
    FormatNameList.Add(kAutoDetect);
    for (size_t i = 0; i < DBFormatList.Count(); ++i) {
        const std::string name = DBFormatList.Names(i);
        FormatNameList.Add(name);
        Index->DBExact.emplace(name, DBFormatList.ValueFromIndex(i));
        Index->DBFolded.emplace(name, DBFormatList.ValueFromIndex(i));
    }
}

// Each accessor builds the lists first, so callers get them complete on first use.
const TStringList& TDateFormatParser::FormatNames() {
    EnsureFormats();
    return FormatNameList;
}

const THashedStringList& TDateFormatParser::DBFormats() {
    EnsureFormats();
    return DBFormatList;
}

const THashedStringList& TDateFormatParser::RewriteFormats() {
    EnsureFormats();
    return RewriteFormatList;
}

// The list keeps the order for callers. The folded set is what IsRewriteFormat asks, so two
// spellings of a format that differ only in case count as the same rewrite format.
void TDateFormatParser::AddRewriteFormat(const std::string& detectorFormat) {
    RewriteFormatList.Add(detectorFormat);
    Index->Rewrite.insert(detectorFormat);
}

// Exact match first, then ignoring case. The pointer stays valid: unordered_map elements keep
// their address on rehash, and these maps change only inside EnsureFormats.
const std::string* TDateFormatParser::FindDBFormat(const std::string& dbFormat) {
    EnsureFormats();
    if (const auto it = Index->DBExact.find(dbFormat); it != Index->DBExact.end()) return &it->second;
    if (const auto it = Index->DBFolded.find(dbFormat); it != Index->DBFolded.end()) return &it->second;
    return nullptr;
}

const TDateFormatParser::TFormatLayout* TDateFormatParser::FindLayout(
    const std::string& detectorFormat) const {
    if (const auto it = Index->LayoutExact.find(detectorFormat); it != Index->LayoutExact.end())
        return &Layouts[it->second];
    if (const auto it = Index->LayoutFolded.find(detectorFormat); it != Index->LayoutFolded.end())
        return &Layouts[it->second];
    return nullptr;
}

// A layout name gives itself in the table's own spelling, and a DB format gives the detector
// format stored for it; anything else gives empty text.
std::string TDateFormatParser::ResolveDetectorFormat(const std::string& format) {
    if (const TFormatLayout* layout = FindLayout(format)) return layout->Format;
    const std::string* stored = FindDBFormat(format);
    return stored ? *stored : std::string();
}

// ---- virtual operations: base behaviour ----

void TDateFormatParser::RegisterRewriteFormats() {}
void TDateFormatParser::RewriteValue() {}
void TDateFormatParser::CleanValue() {}

// In the base kind, a DB format is the detector format itself.
std::string TDateFormatParser::ConvertFormat(const std::string& detectorFormat) { return detectorFormat; }

std::string TDateFormatParser::DetectFormat(const std::string& value) {
    std::string result = ConvertFormat(DetectRawFormat(value));
    // Compared in upper case, so the fallback also fires when ConvertFormat returns "Cannot
    // Detect" in another letter case; the fallback is the converted "yyyy-mm-dd hh24:mi:ss".
    if (UpperCase(result) == "CANNOT DETECT") result = GetDefaultFormat();
    return result;
}

std::string TDateFormatParser::GetDBFormatExpression(const std::string& format, TFieldType) { return format; }

TCanonicalDateText TDateFormatParser::CanonicalDateText(const std::string&, TFieldType) {
    return TCanonicalDateText::None;
}

bool TDateFormatParser::IsCanonicalDateText(std::string_view text, TCanonicalDateText kind) {
    // Only the fixed widths of "yyyy-mm-dd" (10) and "yyyy-mm-dd hh:nn:ss" (19) qualify; None or
    // any other length gives false.
    const size_t size = kind == TCanonicalDateText::Date ? 10 : kind == TCanonicalDateText::DateTime ? 19 : 0;
    if (size == 0 || text.size() != size) return false;
    // Digits everywhere but at the separators of "yyyy-mm-dd hh:nn:ss".
    for (size_t i = 0; i < size; ++i) {
        // '0' here marks a position that may hold any digit.
        const char want = i == 4 || i == 7 ? '-' : i == 10 ? ' ' : i == 13 || i == 16 ? ':' : '0';
        if (want == '0' ? !IsDigit(text[i]) : text[i] != want) return false;
    }
    auto number = [&](size_t at, size_t digits) {
        int n = 0;
        for (size_t i = at; i < at + digits; ++i) n = n * 10 + (text[i] - '0');
        return n;
    };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    // Examples: "2020-02-29" passes; "2019-02-29" and "0999-01-01" fail, and "2020-01-01 24:00:00"
    // fails on the hour.
    if (year < 1000 || month < 1 || month > 12 || day < 1) return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 1900 is not a leap year; 2000 is.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return false;
    if (kind == TCanonicalDateText::Date) return true;
    return number(11, 2) <= 23 && number(14, 2) <= 59 && number(17, 2) <= 59;
}

// ---- detection ----

std::string TDateFormatParser::DetectRawFormat(const std::string& value) {
    // Each detection forgets which formats were found to carry local month names or AM/PM markers,
    // so those checks run again afterwards.
    ClearCaches();
    return Detector.Detect(value);
}

std::string TDateFormatParser::GetDefaultFormat() { return ConvertFormat("yyyy-mm-dd hh24:mi:ss"); }

std::string TDateFormatParser::DetectColumnFormat(const TSampleRows& rows, size_t column) {
    // Whether the column exists is judged by the first row; later rows too short for it are
    // skipped.
    if (rows.empty() || rows[0].size() < column + 1) return GetDefaultFormat();
    std::string result;
    bool considered = false;
    for (const TSampleRow& row : rows) {
        if (column >= row.size()) continue;
        const std::string& text = row[column];
        // Empty and "N/A" cells (in any letter case) are skipped. The answer is the last
        // considered cell's format, not a vote, so cells "2020-01-02" followed by "HELLO" end in
        // the default format.
        if (text.empty() || UpperCase(text) == "N/A") continue;
        result = DetectRawFormat(text);
        considered = true;
    }
    if (!considered || result == kCannotDetect) return GetDefaultFormat();
    return ConvertFormat(result);
}

// Unlike DetectColumnFormat, gives the raw detector format. The result is "CANNOT DETECT" when no
// cell has text, "Cannot Detect" when the last cell matched no row, and empty text as soon as a
// cell fails its test.
std::string TDateFormatParser::DetectColumnRawFormat(const TSampleRows& rows, size_t column) {
    std::string result = "CANNOT DETECT";
    if (rows.empty() || rows[0].size() < column + 1) return result;
    for (const TSampleRow& row : rows) {
        if (column >= row.size()) continue;
        const std::string& text = row[column];
        if (text.empty()) continue;
        result = DetectRawFormat(text);
        // Month-first layouts have no test; "yyyy-mm-dd" gets the year test.
        if (StartsStr("mm/dd", result) || StartsStr("mm-dd", result)) continue;
        // The tests look at the value as the detector saw it (trimmed, out of its quotes).
        const std::string seen = TDateFormatDetector::NormalizeValue(text);
        if (result == "yymmdd") {
            int month = 0;
            // A "yymmdd" value needs a month from 1 to 12 in its third and fourth characters:
            // "200131" passes with month "01".
            if (seen.size() < 6 || !TryStrToInt(seen.substr(2, 2), month) || month < 1 || month > 12)
                return "";
        } else if (StartsStr("yyyy", result)) {
            // A four-digit-year layout needs the value to begin with "19" or "20": "2020-01-02"
            // passes, but "3020-01-02" gives empty text although it matched "yyyy-mm-dd".
            if (seen.size() < 4 || !(StartsStr("19", seen) || StartsStr("20", seen))) return "";
        }
    }
    return result;
}

std::string TDateFormatParser::ConvertIsoDateFormat(const std::string& format) {
    // The ISODate wrapper, found in any letter case, is treated as the full ISO layout with
    // milliseconds and offset.
    if (UpperCase(format).find("ISODATE") != std::string::npos)
        return ConvertFormat("yyyy-mm-ddThh24:mi:ss.fffTZR");
    return ConvertFormat(format);
}

// ---- conversion ----

namespace {

// Days since 1970-01-01 of a civil date, and back (the proleptic Gregorian calendar).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Counts years from March, so a leap day falls at the end of its year; era splits time into
    // 400-year cycles of 146097 days, and 719468 moves the origin from 0000-03-01 to 1970-01-01.
    // Trace: 2000-03-01 gives era 5, yoe 0 and doy 0, so 5 * 146097 - 719468 = 11017.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse: 0 gives 1970-01-01 and 11017 gives 2000-03-01; negative day counts floor into the
// earlier era.
void CivilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp + (mp < 10 ? 3 : -9);
    y = yoe + era * 400 + (m <= 2);
}

// Pads to two digits.
std::string TwoDigits(int64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

// Rewrites a value that ends in a numeric offset to the same instant at offset zero. The value is
// assigned only at the end, so every false return leaves it untouched.
bool TDateFormatParser::ShiftOffsetToUtc(std::string& value, bool keepOffset) {
    // yyyy-mm-dd, "T" or a blank, hh:mm, optional :ss and fraction, blanks, then the offset.
    thread_local TRegExpr expr(
        "^(\\d{4})-(\\d{2})-(\\d{2})([T "
        "])(\\d{2}):(\\d{2})((?::\\d{2}(?:[.,]\\d+)?)?)(\\s*)([+-])(\\d{2})(:?)(\\d{2})?$");
    if (!expr.Exec(value)) return false;
    auto num = [&](int i) { return StrToIntDef(expr.Match(i), 0); };
    const int64_t offset = (num(10) * 60 + num(12)) * (expr.Match(9) == "-" ? -1 : 1);
    const int month = num(2), day = num(3), hour = num(5), minute = num(6);
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || num(10) > 23 ||
        num(12) > 59)
        return false;
    // An offset that is already zero, with keepOffset, needs no rewrite and still counts as
    // shifted.
    if (offset == 0 && keepOffset) return true;
    int64_t minutes = (DaysFromCivil(num(1), month, day) * 24 + hour) * 60 + minute - offset;
    // Floor division for negative totals. For "2020-01-01 00:30+02:00", minutes is that day's
    // start minus 90, so days steps back one and 1350 minutes (22:30) remain.
    const int64_t days = minutes >= 0 ? minutes / 1440 : -((-minutes + 1439) / 1440);
    minutes -= days * 1440;
    int64_t y = 0, m = 0, d = 0;
    CivilFromDays(days, y, m, d);
    // A year outside 0 to 9999 cannot be written as four digits.
    if (y < 0 || y > 9999) return false;
    std::string year = std::to_string(y);
    year.insert(0, 4 - year.size(), '0');
    value = year + "-" + TwoDigits(m) + "-" + TwoDigits(d) + expr.Match(4) + TwoDigits(minutes / 60) + ":" +
            TwoDigits(minutes % 60) + expr.Match(7);
    if (keepOffset)
        value += expr.Match(8) + "+00" + expr.Match(11) + (expr.Match(12).empty() ? std::string() : "00");
    return true;
}

// Turns a program date format ("nn" minutes, "zzz" milliseconds, "am/pm") into detector tokens:
// "yyyy-mm-dd hh:nn:ss.zzz" becomes "yyyy-mm-dd hh24:mi:ss.fff", and "dd/mm/yyyy hh:nn am/pm"
// becomes "dd/mm/yyyy hh:mi AM". Tokens are found in a lower-case copy; other characters are
// copied from the setting as written.
std::string TDateFormatParser::ProgramFormatToDetectorFormat(const std::string& setting) {
    const std::string lower = LowerCase(setting);
    // The minutes or milliseconds tell the program's tokens from a detector's ("mi", "fff").
    if (lower.find("nn") == std::string::npos && lower.find("zzz") == std::string::npos) return setting;
    // "a/p" only selects the 12-hour "hh" and is copied through unchanged, while "am/pm" becomes
    // "AM".
    const bool twelveHours =
        lower.find("am/pm") != std::string::npos || lower.find("a/p") != std::string::npos;
    std::string out;
    for (size_t i = 0; i < lower.size();) {
        auto at = [&](std::string_view token) { return lower.compare(i, token.size(), token) == 0; };
        if (at("am/pm")) {
            out += "AM";
            i += 5;
        } else if (at("hh")) {
            out += twelveHours ? "hh" : "hh24";
            i += 2;
        } else if (at("nn")) {
            out += "mi";
            i += 2;
        } else if (at("zzz")) {
            out += "fff";
            i += 3;
        } else {
            out += setting[i];
            ++i;
        }
    }
    return out;
}

std::string TDateFormatParser::SettingFormat(const std::string& setting) {
    // A format of the kind's own or of the detector keeps its meaning (a literal format's "nnn" is
    // its fraction).
    if (FindLayout(setting) || FindDBFormat(setting)) return setting;
    const std::string detector = ProgramFormatToDetectorFormat(setting);
    // A setting the token rewrite leaves unchanged is returned as it stands; a rewritten one goes
    // through ConvertFormat to the kind's DB format.
    return detector == setting ? setting : ConvertFormat(detector);
}

// Gives the detector format a setting stands for, or empty text when it stands for none.
std::string TDateFormatParser::SettingLayout(const std::string& setting) {
    if (FindLayout(setting) || FindDBFormat(setting)) return ResolveDetectorFormat(setting);
    // The layout itself: its DB format may be that of several layouts (MySQL's "%f" stands for a
    // fraction of any length).
    const std::string detector = ProgramFormatToDetectorFormat(setting);
    // Looked up by its detector name directly, not through the DB format.
    if (const TFormatLayout* layout = FindLayout(detector)) return layout->Format;
    return std::string();
}

bool TDateFormatParser::ReadsWhole(const std::string& value, const std::string& formatSetting) {
    const std::string detector = SettingLayout(formatSetting);
    const TFormatLayout* layout = detector.empty() ? nullptr : FindLayout(detector);
    // Only a known text layout can be tested; unknown settings, layouts with no groups and
    // spreadsheet serials are accepted as whole.
    if (!layout || layout->Roles.empty() || IsExcelFormat(layout->Format)) return true;
    TDateTextParts parts;
    return SplitDateText(value, detector, parts);
}

const std::string& TDateFormatParser::ConvertValue(const std::string& value,
                                                   const std::string& formatSetting) {
    // The returned reference is CurrentValue itself, overwritten by the next call. Empty input
    // returns at once, leaving CurrentFormat and FormatSetting from the previous value.
    CurrentValue = value;
    if (CurrentValue.empty()) return CurrentValue;
    // The instant at offset zero; the offset goes once the format is known, unless the format
    // reads one (its layout then still matches, and the kind's clean-up takes the zone off).
    const bool shifted = ShiftsOffsetsToUtc() && ShiftOffsetToUtc(CurrentValue, true);
    FormatSetting = formatSetting;
    if (SameText(formatSetting, kDetectPerRecord)) {
        CurrentFormat = Detector.Detect(value);
    } else {
        // The lookup's answer stays valid: the formats are indexed once, before the first lookup.
        if (!HasLookedUp || LookedUpSetting != formatSetting) {
            // The lookup is cached by setting text, so a column converted row by row resolves its
            // format once.
            LookedUpFormat = SettingFormat(formatSetting);
            LookedUp = FindDBFormat(LookedUpFormat);
            LookedUpSetting = formatSetting;
            HasLookedUp = true;
        }
        // A setting that names a DB format gives its detector format; otherwise the converted
        // setting itself is the current format.
        CurrentFormat = LookedUp ? *LookedUp : LookedUpFormat;
    }
    // The kept "+00:00" is dropped when the format reads no zone: "2019-12-31 22:30+00:00" under
    // "yyyy-mm-dd hh24:mi" becomes "2019-12-31 22:30".
    if (shifted && !HasTimeZoneFormat(CurrentFormat)) ShiftOffsetToUtc(CurrentValue, false);
    // A rewrite format takes precedence over the spreadsheet formats; CleanValue runs on every
    // path.
    if (IsRewriteFormat(CurrentFormat)) {
        RewriteValue();
    } else if (CurrentFormat == "Excel DateTime" || CurrentFormat == "Excel Date" ||
               CurrentFormat == "Excel Time") {
        // A value that is no serial number stays as it is: the database reports it as the row's error.
        try {
            ExcelSerialToText();
        } catch (const EConvertError&) {}
    }
    CleanValue();
    return CurrentValue;
}

void TDateFormatParser::ExcelSerialToText() {
    double serial = 0;
    if (!ReadSerialNumber(CurrentValue, serial))
        throw EConvertError(Format("\"%s\" is not a spreadsheet date serial number", CurrentValue));
    // Serials below 1 are a time of day only (0.5 gives "12:00:00"); otherwise a "." in the text
    // decides between date and time or a bare date.
    if (serial < 1)
        CurrentValue = FormatDateTime("hh:nn:ss", serial);
    else if (CurrentValue.find('.') != std::string::npos)
        CurrentValue = FormatDateTime("yyyy-mm-dd hh:nn:ss", serial);
    else
        CurrentValue = FormatDateTime("yyyy-mm-dd", serial);
}

bool TDateFormatParser::IsRewriteFormat(const std::string& format) {
    EnsureFormats();
    return Index->Rewrite.find(format) != Index->Rewrite.end();
}

void TDateFormatParser::ClearCaches() {
    // Forgets which formats were found to need month-name and AM/PM translation.
    MonthNameFormats.Clear();
    AmPmFormats.Clear();
}

// ---- parsing ----

bool TDateFormatParser::SplitDateText(const std::string& value, const std::string& detectorFormat,
                                      TDateTextParts& parts) {
    // The parts are reset first, so a false return leaves them empty.
    parts = TDateTextParts();
    const TFormatLayout* layout = FindLayout(detectorFormat);
    if (!layout || layout->Roles.empty() || IsExcelFormat(layout->Format)) return false;
    SplitRegExpr.Expression = layout->Expression;
    // As written first; the detector's upper-cased form admits a lower-case "t" or "z" and quotes.
    if (!SplitRegExpr.Exec(Trim(value)) && !SplitRegExpr.Exec(TDateFormatDetector::NormalizeValue(value)))
        return false;
    // Two-digit years default to the 2000s ("05" gives "2005"). A "(19|20)" group comes earlier in
    // group order and replaces the century, so "19990105" reads as 1999.
    std::string century = "20";
    for (size_t i = 0; i < layout->Roles.size(); ++i) {
        const std::string g = Trim(SplitRegExpr.Match(static_cast<int>(i + 1)));
        switch (layout->Roles[i]) {
            case TPartRole::Year4: parts.Year = g; break;
            case TPartRole::Century: century = g; break;
            case TPartRole::Year2: parts.Year = g.empty() ? g : century + g; break;
            case TPartRole::Month: parts.Month = g; break;
            case TPartRole::MonthName:
                // The translator turns the month name into its number.
                parts.Month = g.empty() ? g : LocaleTranslator.MonthNameToNumber(g);
                break;
            case TPartRole::Day: parts.Day = g; break;
            case TPartRole::Hour: parts.Hour = g; break;
            case TPartRole::Minute: parts.Minute = g; break;
            case TPartRole::Second: parts.Second = g; break;
            case TPartRole::Fraction: parts.Fraction = g; break;
            case TPartRole::None: break;
        }
    }
    // A 12-hour clock: 1 PM .. 11 PM move to the afternoon, 12 AM is midnight.
    int hour = 0;
    // The marker is searched for in the whole upper-cased value: "05/06/19 07:08:09 PM" gives hour
    // 19, "12:00:00 AM" gives 0, and "12:00:00 PM" stays 12.
    if (layout->Format.find("AM") != std::string::npos && TryStrToInt(parts.Hour, hour)) {
        const std::string upper = UpperCase(value);
        if (upper.find("PM") != std::string::npos) {
            if (hour < 12) parts.Hour = IntToStr(hour + 12);
        } else if (upper.find("AM") != std::string::npos && hour == 12) {
            parts.Hour = "0";
        }
    }
    return true;
}

TDateTime TDateFormatParser::ParseDateTime(const std::string& text, const std::string& format) {
    // A copy, so the offset shift below leaves the caller's text as it was.
    std::string value = text;
    if (ShiftsOffsetsToUtc()) ShiftOffsetToUtc(value, true);
    const std::string detectorFormat = SettingLayout(format);
    if (detectorFormat.empty())
        throw EConvertError(
            Format("\"%s\" cannot be read: \"%s\" is not a known date format", value, format));
    // UnwrapIsoDate works on the members, so they are saved and restored around it and any
    // ConvertValue state in them survives. The inner text may not be ISODate again, so the
    // recursion goes only one level deep.
    if (detectorFormat == "ISODate") {
        // The ISO text inside the wrapper, read by its own layout.
        const std::string saved = CurrentValue;
        CurrentValue = value;
        const std::string savedFormat = CurrentFormat;
        CurrentFormat = detectorFormat;
        UnwrapIsoDate();
        const std::string inner = CurrentValue;
        CurrentValue = saved;
        CurrentFormat = savedFormat;
        const std::string innerFormat = Detector.Detect(inner);
        if (innerFormat == kCannotDetect || innerFormat == "ISODate" || IsExcelFormat(innerFormat))
            throw EConvertError(Format("\"%s\" does not match the date format \"%s\"", value, format));
        return ParseDateTime(inner, innerFormat);
    }
    if (IsExcelFormat(detectorFormat)) {
        double serial = 0;
        if (!ReadSerialNumber(value, serial))
            throw EConvertError(Format("\"%s\" does not match the date format \"%s\"", value, format));
        // A serial is returned as the TDateTime number itself.
        return serial;
    }
    TDateTextParts parts;
    if (!SplitDateText(value, detectorFormat, parts))
        throw EConvertError(Format("\"%s\" does not match the date format \"%s\"", value, format));
    // Empty parts take defaults (year 1900, month and day 1, time 0), so "2020-05" under "yyyy-mm"
    // gives 2020-05-01 00:00; a non-digit part fails.
    auto number = [&](const std::string& text, int def, int& out) {
        if (text.empty()) {
            out = def;
            return true;
        }
        return IsDigits(text) && TryStrToInt(text, out);
    };
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The fraction becomes milliseconds; a non-digit fraction counts as 0.
    const int msec = parts.Fraction.empty() || !IsDigits(parts.Fraction) ? 0 : FractionToMSec(parts.Fraction);
    TDateTime result = 0;
    // TryEncodeDateTime rejects dates that do not exist, such as 2019-02-29.
    if (!number(parts.Year, 1900, year) || !number(parts.Month, 1, month) || !number(parts.Day, 1, day) ||
        !number(parts.Hour, 0, hour) || !number(parts.Minute, 0, minute) ||
        !number(parts.Second, 0, second) ||
        !TryEncodeDateTime(year, month, day, hour, minute, second, msec, result))
        throw EConvertError(
            Format("\"%s\" is not a valid date and time of the format \"%s\"", value, format));
    return result;
}

// Builds "yyyy-mm-dd hh:nn:ss.fff"; empty text means a part was not a number. Example: year
// "2020", month "5", day "6", hour "7", minute "8" gives "2020-05-06 07:08", or "2020-05-06
// 07:08:00" with completeTime.
std::string TDateFormatParser::JoinDateParts(const TDateTextParts& parts, bool completeTime,
                                             size_t maxFractionDigits) {
    std::string text;
    std::string two;
    if (!parts.Year.empty()) {
        // The year is copied as written, so it must already hold all its digits.
        if (!IsDigits(parts.Year)) return std::string();
        if (!TwoDigits(parts.Month.empty() ? "1" : parts.Month, two)) return std::string();
        text = parts.Year + "-" + two;
        if (!TwoDigits(parts.Day.empty() ? "1" : parts.Day, two)) return std::string();
        text += "-" + two;
    }
    if (!parts.Hour.empty()) {
        if (!TwoDigits(parts.Hour, two)) return std::string();
        text += " " + two;
        if (!parts.Minute.empty() || completeTime) {
            if (!TwoDigits(parts.Minute.empty() ? "0" : parts.Minute, two)) return std::string();
            text += ":" + two;
        }
        if (!parts.Second.empty() || completeTime) {
            if (!TwoDigits(parts.Second.empty() ? "0" : parts.Second, two)) return std::string();
            text += ":" + two;
        }
        if (!parts.Fraction.empty() && IsDigits(parts.Fraction)) {
            // Fractions are right-padded to three digits and then cut to maxFractionDigits: "5"
            // gives ".500", and "1234567" with 6 gives ".123456".
            std::string digits = parts.Fraction;
            while (digits.size() < 3) digits += '0';
            if (digits.size() > maxFractionDigits) digits.resize(maxFractionDigits);
            text += "." + digits;
        }
    }
    return text;
}

// Runs are replaced longest first, from 12 down to 1, so "ffffff" becomes one token(6) rather than
// two token(3); each length replaces only its first run.
std::string TDateFormatParser::ReplaceFractionRuns(const std::string& format, std::string (*token)(int n)) {
    std::string f = format;
    for (int n = 12; n >= 1; --n) {
        const std::string run(static_cast<size_t>(n), 'f');
        if (f.find(run) != std::string::npos) f = ReplaceFirst(f, run, token(n));
    }
    return f;
}

std::string TDateFormatParser::QuoteLiteralT(const std::string& format) {
    // Every "T" gets quotes. A "T" that was already quoted comes out doubly quoted from the first
    // replace, and the second replace turns it back, so both "yyyy-mm-ddThh24" and its quoted form
    // end up with one pair of quotes.
    return ReplaceAll(ReplaceAll(format, "T", "\"T\""), "\"\"T\"\"", "\"T\"");
}

void TDateFormatParser::CutFraction(size_t maxDigits) {
    if (!HasFractionFormat(CurrentFormat)) return;
    // Keeps maxDigits fraction digits after the seconds: with 3, "2020-01-01 10:11:12.1234567"
    // becomes "2020-01-01 10:11:12.123". A fraction no longer than maxDigits does not match and
    // stays.
    CleanRegExpr.Expression = "^(.*\\d:\\d{1,2}[.,:]\\d{" + IntToStr(int64_t(maxDigits)) + "})\\d+(\\D.*)?$";
    if (CleanRegExpr.Exec(CurrentValue)) CurrentValue = CleanRegExpr.Match(1) + CleanRegExpr.Match(2);
}

// ---- format tests ----

bool TDateFormatParser::HasFractionFormat(const std::string& format) {
    // A lower-case "f" marks fraction tokens; an ISODate wrapper counts as carrying both a
    // fraction and a zone.
    return format.find('f') != std::string::npos || IsIsoDateFormat(format);
}

bool TDateFormatParser::HasTimeZoneFormat(const std::string& format) {
    return format.find("TZR") != std::string::npos || IsIsoDateFormat(format);
}

bool TDateFormatParser::IsIsoDateFormat(const std::string& format) {
    return format.find("ISODate") != std::string::npos;
}

bool TDateFormatParser::HasDayNameFormat(const std::string& format) {
    return format.find("dy") != std::string::npos;
}

bool TDateFormatParser::IsExcelFormat(const std::string& format) {
    // Case-insensitive, so it matches "Excel Date", "Excel Time" and "Excel DateTime".
    return LowerCase(format).find("excel") != std::string::npos;
}

// ---- clean-up steps ----

bool TDateFormatParser::NeedsAmPmTranslation() {
    // Once one value of a format shows local AM/PM markers, later values of that format are
    // translated without checking, until ClearCaches.
    if (AmPmFormats.IndexOf(CurrentFormat) >= 0) return true;
    if (CurrentFormat.find("AM") != std::string::npos && LocaleTranslator.HasLocalAmPm(CurrentValue)) {
        AmPmFormats.Add(CurrentFormat);
        return true;
    }
    return false;
}

bool TDateFormatParser::NeedsMonthNameTranslation() {
    // Remembered per format in the same way, until ClearCaches.
    if (MonthNameFormats.IndexOf(CurrentFormat) >= 0) return true;
    if (UpperCase(CurrentFormat).find("MON") != std::string::npos &&
        LocaleTranslator.HasLocalMonthName(CurrentValue)) {
        MonthNameFormats.Add(CurrentFormat);
        return true;
    }
    return false;
}

void TDateFormatParser::TranslateMonthNameIfNeeded() {
    if (NeedsMonthNameTranslation()) CurrentValue = LocaleTranslator.TranslateMonthName(CurrentValue);
}

void TDateFormatParser::TranslateAmPmIfNeeded() {
    if (NeedsAmPmTranslation()) CurrentValue = LocaleTranslator.TranslateAmPm(CurrentValue);
}

// Example: ISODATE("2020-01-02T03:04:05Z") becomes 2020-01-02T03:04:05Z; either quote works, and
// blanks may precede it. The value stays unchanged when the wrapper, its opening quote or its
// closing quote is missing.
void TDateFormatParser::UnwrapIsoDate() {
    if (!IsIsoDateFormat(CurrentFormat)) return;
    const std::string upper = UpperCase(CurrentValue);
    const size_t open = upper.find("ISODATE(");
    if (open == std::string::npos) return;
    // 8 is the length of "ISODATE(".
    size_t start = open + 8;
    while (start < CurrentValue.size() && CurrentValue[start] == ' ') ++start;
    if (start >= CurrentValue.size() || (CurrentValue[start] != '"' && CurrentValue[start] != '\'')) return;
    const char quote = CurrentValue[start];
    const size_t close = CurrentValue.find(quote, start + 1);
    if (close == std::string::npos) return;
    CurrentValue = CurrentValue.substr(start + 1, close - start - 1);
}

void TDateFormatParser::RemoveTimeZone() {
    if (!HasTimeZoneFormat(CurrentFormat)) return;
    // Only a value with a time of day carries a zone; "2019-05-06" keeps its day.
    if (CurrentValue.find(':') != std::string::npos) {
        static const char* const kOffset = "(?:2[0-4]|1[0-9]|0?[0-9]):?(?:[0-5]?[0-9])?";
        bool removed = false;
        if (CurrentFormat.find("TZR yyyy") != std::string::npos) {
            // "TZR yyyy" layouts end with the year after the offset: "Tue May 06 07:08:09 +0200
            // 2019" becomes "Tue May 06 07:08:09 2019".
            CleanRegExpr.Expression = std::string("^(.*\\d)\\s+[+|-]?") + kOffset + "(\\s+\\d{4})\\s*$";
            if (CleanRegExpr.Exec(CurrentValue)) {
                CurrentValue = CleanRegExpr.Match(1) + CleanRegExpr.Match(2);
                removed = true;
            }
        }
        if (!removed) {
            // Otherwise the offset must end the value and carry a sign, and a "GMT" or "UTC"
            // before it is kept for the lines below. "2019-05-06 07:08:09 GMT+02:00" becomes
            // "2019-05-06 07:08:09 GMT" and then loses the "GMT".
            CleanRegExpr.Expression = std::string("^(.*\\d)(\\s*(?:GMT|UTC)?)\\s*[+|-]") + kOffset + "\\s*$";
            if (CleanRegExpr.Exec(CurrentValue)) CurrentValue = CleanRegExpr.Match(1) + CleanRegExpr.Match(2);
        }
    }
    if (EndsStr("GMT", CurrentValue)) CurrentValue = TrimRight(TextBefore(CurrentValue, "GMT"));
    if (EndsStr("UTC", CurrentValue)) CurrentValue = TrimRight(TextBefore(CurrentValue, "UTC"));
}

void TDateFormatParser::RemoveTrailingZ() { CurrentValue = RemoveTrailingChar(CurrentValue, 'Z'); }

void TDateFormatParser::RemoveFraction() {
    if (!HasFractionFormat(CurrentFormat)) return;
    // Removes a fraction of up to nine digits after the seconds, keeping a trailing AM/PM:
    // "07:08:09.123 PM" becomes "07:08:09 PM".
    CleanRegExpr.Expression = "^(.*\\d{1,2}[:.]\\d{1,2}[:.]\\d{1,2})[:.]\\d{1,9}(\\s?[AaPp]?[Mm]?)$";
    if (CleanRegExpr.Exec(CurrentValue)) CurrentValue = CleanRegExpr.Match(1) + CleanRegExpr.Match(2);
}

void TDateFormatParser::ReplaceDateTimeSeparator() {
    // Only the first "T" between two digits becomes a blank, so a "T" in a month or day name is
    // left alone.
    for (size_t i = 1; i + 1 < CurrentValue.size(); ++i) {
        if (CurrentValue[i] == 'T' && IsDigit(CurrentValue[i - 1]) && IsDigit(CurrentValue[i + 1])) {
            CurrentValue[i] = ' ';
            return;
        }
    }
}

// "Fri, 06 May 2019" becomes "06 May 2019"; without a comma, the first word up to the first blank
// goes.
void TDateFormatParser::RemoveDayName() {
    if (!HasDayNameFormat(CurrentFormat)) return;
    // A rewrite may already have taken the comma away; then the name ends at the first blank.
    if (CurrentFormat.find("dy,") != std::string::npos && CurrentValue.find(',') != std::string::npos)
        CurrentValue = Trim(TextAfter(CurrentValue, ","));
    else if (CurrentValue.find(' ') != std::string::npos)
        CurrentValue = Trim(TextAfter(CurrentValue, " "));
}

void TDateFormatParser::MonthNameToNumberIfNeeded() {
    if (UpperCase(CurrentFormat).find("MON") == std::string::npos) return;
    // Translated first; the scan below then looks for English names.
    CurrentValue = LocaleTranslator.TranslateMonthName(CurrentValue);
    // The first run of letters that begins with an English month abbreviation is the month. A value
    // that begins with it keeps the name: "May 06 2019 07:08PM" reads as it stands.
    size_t i = 0;
    while (i < CurrentValue.size()) {
        if (!std::isalpha(static_cast<unsigned char>(CurrentValue[i]))) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < CurrentValue.size() && std::isalpha(static_cast<unsigned char>(CurrentValue[end])))
            ++end;
        const std::string word = LowerCase(CurrentValue.substr(i, end - i));
        for (size_t m = 0; m < TDateLocaleTranslator::EnglishMonthNames.size(); ++m) {
            if (StartsStr(TDateLocaleTranslator::EnglishMonthNames[m], word)) {
                if (i == 0) return;
                // The name's index from zero plus one, padded to two digits: "06 May 2019" becomes
                // "06 05 2019".
                const std::string number = m < 9 ? "0" + IntToStr(int64_t(m + 1)) : IntToStr(int64_t(m + 1));
                CurrentValue = CurrentValue.substr(0, i) + number + CurrentValue.substr(end);
                return;
            }
        }
        i = end;
    }
}

// The order matters. The zone and a trailing "Z" must be gone before RemoveFraction, whose
// expression allows only an AM/PM marker after the fraction, and the ISO wrapper must be gone
// before any of these steps look at the value.
void TDateFormatParser::CleanLiteralValue(bool keepFraction) {
    TranslateMonthNameIfNeeded();
    TranslateAmPmIfNeeded();
    UnwrapIsoDate();
    RemoveTimeZone();
    RemoveTrailingZ();
    if (!keepFraction) RemoveFraction();
    ReplaceDateTimeSeparator();
    RemoveDayName();
}

// Rewrites CurrentValue in the canonical form through SplitDateText and JoinDateParts; on false,
// the translations already made stay in CurrentValue.
bool TDateFormatParser::RebuildValue(bool completeTime, size_t maxFractionDigits) {
    TranslateAmPmIfNeeded();
    TranslateMonthNameIfNeeded();
    std::string format = CurrentFormat;
    if (IsIsoDateFormat(format)) {
        UnwrapIsoDate();
        // An ISODate value is read by the layout of the text inside its wrapper.
        format = Detector.Detect(CurrentValue);
        if (format == kCannotDetect || IsIsoDateFormat(format)) return false;
    }
    TDateTextParts parts;
    if (!SplitDateText(CurrentValue, format, parts)) return false;
    const std::string joined = JoinDateParts(parts, completeTime, maxFractionDigits);
    if (joined.empty()) return false;
    CurrentValue = joined;
    return true;
}

}  // namespace quorlix
