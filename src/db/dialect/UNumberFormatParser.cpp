/*
 * Classifies number texts from imported data and rewrites them either for the database or as plain
 * numbers. DetectFormat picks one TNumberFormat per value: comma decimal, Boolean word, hex,
 * dollar, NumberInt or NumberLong wrapper, or plain. ConvertNumber then sends the value to
 * ToDBNumberText when the target is "DB" and to ToPlainNumberText otherwise; both share
 * ConvertSpecial for the formats that are not plain. Results depend on the two separators fixed at
 * construction, the locale's decimal point and the configured one.
 */
#include "db/dialect/UNumberFormatParser.h"

#include "app/UStringUtils.h"
#include "app/USystemUtils.h"
#include "db/UDBImportSettings.h"
#include "platform/rtl/UNumberText.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The Boolean words, in lower case.
constexpr const char* kTrueWords[] = {"true", "y", "\\y", "yes", "\xE6\x98\xAF"};
constexpr const char* kFalseWords[] = {"false", "n", "\\n", "no", "\xE5\x90\xA6"};

bool IsWordOf(const std::string& lower, const auto& words) {
    for (const char* word : words)
        if (lower == word) return true;
    return false;
}

// A decimal number with an exponent: digits, at most one ".", "E" or "e", optional sign, digits.
bool IsExponentNumber(const std::string& text) {
    const size_t e = text.find_first_of("eE");
    // No E at all, or an E in first place, is no exponent number: '1E5' passes, 'E5' does not.
    if (e == std::string::npos || e == 0) return false;
    double ignored = 0;
    return IsDigit(text[0]) && TryStrToFloat(text, ignored, '.');
}

// "," thousands separators in front of a "." decimal point ("1,234.56").
bool HasThousandsCommas(const std::string& value) {
    const size_t comma = value.rfind(',');
    // Example: '1,234.56' has a '.' after its last ',' and counts; '1.234,56' does not.
    return comma != std::string::npos && value.find('.', comma) != std::string::npos;
}

std::string Without(const std::string& value, char c) {
    std::string r;
    for (char ch : value)
        if (ch != c) r.push_back(ch);
    return r;
}

}  // namespace

std::string NumberFormatToName(TNumberFormat format) {
    static const char* const kNames[] = {"nfUndefined", "nfNetherlands", "nfBoolean",    "nfHex",
                                         "nfDollar",    "nfNumberInt",   "nfNumberLong", "nfNormal"};
    // Any value outside the enum's range maps to "nfUndefined" instead of indexing past the table.
    return format >= nfUndefined && format <= nfNormal ? kNames[format] : "nfUndefined";
}

TNumberFormatParser::TNumberFormatParser() : TNumberFormatParser(GetDecimalSeparator(), gDecimalSeparator) {}

TNumberFormatParser::TNumberFormatParser(char localeSeparator, char configuredSeparator)
    : LocaleSeparator(localeSeparator), ConfiguredSeparator(configuredSeparator) {}

bool TNumberFormatParser::IsNetherlands(const std::string& value) const {
    // When the configured separator differs from the locale's, that setting decides alone: only
    // ',' means comma decimals.
    if (ConfiguredSeparator != LocaleSeparator) return ConfiguredSeparator == ',';
    // A trailing minus, as in '12,5-', marks the comma form; NetherlandsToPlain later moves it to
    // the front.
    if (EndsStr("-", value)) return true;
    if (HasThousandsCommas(value)) return false;
    const std::string after = TextAfter(value, ",");
    if (after.empty()) return false;
    // Exactly three digits after the comma is ambiguous ('1,234'): it counts as a decimal comma
    // only for '0,xxx' or when the locale itself uses ','.
    if (after.size() == 3) return TextBefore(value, ",") == "0" || LocaleSeparator == ',';
    // Any other digit count after the first comma means a decimal comma unless a second comma
    // follows: '1,5' is one, '1,23,45' is not.
    return after.find(',') == std::string::npos;
}

TNumberFormat TNumberFormatParser::DetectFormat(const std::string& value) const {
    const std::string trimmed = Trim(value);
    if (trimmed.empty()) return nfUndefined;
    if (IsNetherlands(value)) return nfNetherlands;
    const std::string lower = LowerCase(trimmed);
    if (IsWordOf(lower, kTrueWords) || IsWordOf(lower, kFalseWords)) return nfBoolean;
    bool hexChars = !value.empty(), nonDigit = false;
    for (char c : value) {
        if (IsDigit(c)) continue;
        if (c >= 'A' && c <= 'F')
            nonDigit = true;
        else
            hexChars = false;
    }
    // '1E5' holds only digits and hex letters but reads as an exponent number, so it stays plain;
    // '1F' is hex. Lower-case a to f clear hexChars, so 'ff' is not hex, and digits alone leave
    // nonDigit false.
    if (hexChars && nonDigit && !IsExponentNumber(value)) return nfHex;
    if (StartsStr("$", trimmed) || StartsStr("US$", trimmed)) return nfDollar;
    if (StartsStr("NumberInt", trimmed)) return nfNumberInt;
    if (StartsStr("NumberLong", trimmed)) return nfNumberLong;
    return nfNormal;
}

std::string TNumberFormatParser::HexToDecimal(const std::string& text) {
    uint64_t v = 0;
    // At most 16 hex digits fit in 64 bits, so longer texts are refused before the loop; e.g. 'FF'
    // gives '255'.
    if (text.empty() || text.size() > 16) throw EConvertError(Format("\"%s\" is an invalid integer", text));
    for (char c : text) {
        int d;
        if (IsDigit(c))
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            throw EConvertError(Format("\"%s\" is an invalid integer", text));
        v = v * 16 + static_cast<uint64_t>(d);
    }
    return std::to_string(v);
}

std::string TNumberFormatParser::NetherlandsToPlain(const std::string& value) const {
    std::string v = value;
    // Example: '1.234,5-' becomes '-1.234,5'; the dots are then removed and the comma becomes a
    // point, giving '-1234.5'.
    if (EndsStr("-", v)) v = "-" + TextBefore(v, "-");
    return ReplaceAll(Without(v, '.'), ",", ".");
}

// The steps both forms share for the formats other than plain numbers.
std::string TNumberFormatParser::ConvertSpecial(const std::string& value, TNumberFormat format) const {
    const std::string lower = LowerCase(Trim(value));
    switch (format) {
        case nfBoolean:
            if (IsWordOf(lower, kTrueWords)) return "1";
            if (IsWordOf(lower, kFalseWords)) return "0";
            // A column read as Booleans keeps its numbers ("1" after "true" is no false), and any
            // other text stays what it is: no number, refused as such, never a false.
            return value;
        case nfHex: return HexToDecimal(value);
        case nfDollar: return TextAfter(value, "$");
        case nfNumberInt: return RemoveTrailingChar(TextAfter(value, "NumberInt("), ')');
        case nfNumberLong: return RemoveTrailingChar(TextAfter(value, "NumberLong("), ')');
        default: return value;
    }
}

std::string TNumberFormatParser::FinishText(const std::string& text) {
    // Removes surrounding single quotes, then double quotes, then spaces.
    return Trim(DequotedStr(DequotedStr(text, '\''), '"'));
}

char TNumberFormatParser::DroppedGroupSeparator(const std::string& value, TNumberFormat format) const {
    if (format == nfNetherlands) return '.';
    // The special formats keep their characters; 0 means that no separator is dropped.
    if (format != nfUndefined && format != nfNormal) return 0;
    // As both forms read a plain number: its commas go unless they are the configured decimal point.
    if (ConfiguredSeparator != ',' || HasThousandsCommas(value)) return ',';
    return 0;
}

bool TNumberFormatParser::GroupsWithoutDoubt(const std::string& value, TNumberFormat format) const {
    const char group = DroppedGroupSeparator(value, format);
    // When no separator is dropped, or the text holds none, there is nothing to check.
    if (group == 0 || value.find(group) == std::string::npos) return true;
    const char point = group == ',' ? '.' : ',';
    std::string v = Trim(value);
    const size_t end = v.find(point);
    v = v.substr(0, end);
    // A sign, a currency sign or a parenthesis before the digits.
    size_t b = 0;
    while (b < v.size() && !IsDigit(v[b])) {
        if (v[b] == group) return false;
        ++b;
    }
    size_t e = v.size();
    while (e > b && !IsDigit(v[e - 1])) {
        if (v[e - 1] == group) return false;
        --e;
    }
    size_t run = 0;
    bool first = true;
    for (size_t i = b; i < e; ++i) {
        const char c = v[i];
        if (IsDigit(c)) {
            ++run;
        } else if (c == group) {
            // The first group may have 1 to 3 digits and each later group exactly 3: '1,234,567'
            // passes, while '12,34' and ',123' do not.
            if (first ? run == 0 || run > 3 : run != 3) return false;
            first = false;
            run = 0;
        } else {
            return true;  // not a plain number: left to the reading, which refuses it
        }
    }
    // With no separator among the digits (first is still true) the text passes; otherwise the last
    // group must have 3 digits.
    return first || run == 3;
}

std::string TNumberFormatParser::ToDBNumberText(const std::string& value, TNumberFormat format) const {
    std::string r;
    if (format == nfNetherlands) {
        // If the locale's decimal point is ',' the value is kept as it is; otherwise it is turned
        // into a number with a '.' point.
        r = LocaleSeparator == ',' ? value : NetherlandsToPlain(value);
    } else if (format == nfUndefined || format == nfNormal) {
        r = value;
        // Example with ',' configured and a '.' locale: '1,5' keeps its comma, which the next step
        // replaces with '.', giving '1.5'. With '.' configured, every comma is a group separator
        // and is removed.
        if (ConfiguredSeparator != ',' || HasThousandsCommas(r)) r = Without(r, ',');
        if (ConfiguredSeparator != LocaleSeparator)
            r = ReplaceAll(r, std::string(1, ConfiguredSeparator), std::string(1, LocaleSeparator));
    } else {
        r = ConvertSpecial(value, format);
    }
    return FinishText(r);
}

std::string TNumberFormatParser::ToPlainNumberText(const std::string& value, TNumberFormat format) const {
    std::string r;
    if (format == nfNetherlands) {
        r = NetherlandsToPlain(value);
    } else if (format == nfUndefined || format == nfNormal) {
        r = HasThousandsCommas(value) ? Without(value, ',') : value;
        // Commas are the decimal point only when configured so: '1,5' then becomes '1.5', and
        // otherwise '15'.
        r = ConfiguredSeparator == ',' ? ReplaceAll(r, ",", ".") : Without(r, ',');
    } else {
        r = ConvertSpecial(value, format);
    }
    // Unlike the database form, '%' signs are removed as well, e.g. '12.5%' gives '12.5'.
    return Trim(Without(DequotedStr(DequotedStr(r, '\''), '"'), '%'));
}

std::string TNumberFormatParser::ConvertNumber(const std::string& value, TNumberFormat format,
                                               const std::string& target) const {
    return target == "DB" ? ToDBNumberText(value, format) : ToPlainNumberText(value, format);
}

}  // namespace quorlix
