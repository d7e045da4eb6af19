/*
 * Field-type predicates build on one another (the LOB test joins the blob and memo tests, the
 * date-time test widens the date-or-time test, the number-column test widens the numeric test),
 * and the two empty-cell tests share one hidden base test. MakeParamName runs in three passes: a
 * byte mapping, a per-character filter that uses a UTF-8 sequence reader and a letter-or-digit
 * regular expression, then a cut on a character boundary. The only state shared between calls is
 * that regular expression, built once on first use.
 */
#include "app/UDBUtil.h"

#include <algorithm>

#include "app/UDateTimeText.h"
#include "app/UStringUtils.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniDataSet.h"
#include "platform/dac/UUniFields.h"
#include "platform/dac/UUniProvider.h"
#include "platform/rtl/URegExpr.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

bool IsBlobFieldType(TFieldType t) {
    return t == ftVarBytes || t == ftBlob || t == ftGraphic || t == ftOraBlob;
}

bool IsMemoFieldType(TFieldType t) {
    return t == ftMemo || t == ftFmtMemo || t == ftOraClob || t == ftWideMemo;
}

bool IsLobFieldType(TFieldType t) { return IsBlobFieldType(t) || IsMemoFieldType(t); }

bool IsDateTimeFieldType(TFieldType t) { return IsDateOrTimeFieldType(t) || t == ftTimeStamp; }

bool IsDateOrTimeFieldType(TFieldType t) { return t == ftDate || t == ftTime || t == ftDateTime; }

bool IsNumericFieldType(TFieldType t) {
    switch (t) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftFloat:
        case ftCurrency:
        case ftBCD:
        case ftAutoInc:
        case ftLargeint: return true;
        default: return false;
    }
}

bool IsNumberColumnFieldType(TFieldType t) { return IsNumericFieldType(t) || t == ftFMTBcd; }

bool IsInt32FieldType(TFieldType t) {
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc;
}

bool IsStringFieldType(TFieldType t) { return t == ftString || t == ftFixedChar || t == ftWideString; }

bool IsGuidFieldType(TFieldType t) { return t == ftGuid; }

bool IsSizedVarcharType(std::string_view typeText) {
    return typeText.find("varchar") != std::string_view::npos &&
           typeText.find('(') != std::string_view::npos && typeText.find(')') != std::string_view::npos;
}

std::string StripBraces(std::string_view text) {
    if (text.size() >= 2 && text.front() == '{' && text.back() == '}')
        return std::string(text.substr(1, text.size() - 2));
    return std::string(text);
}

bool IsNullText(std::string_view text) { return text == "null" || text == "(null)"; }

namespace {
// The common base of both empty-value tests: the empty text, "-" and "--", and "null" in lower
// case only.
bool IsPlainEmptyText(std::string_view text) {
    return text.empty() || text == "-" || text == "--" || text == "null";
}
}  // namespace

// SameText: the comparison of UpperCase(text) with an upper-case word, without a new string.
bool IsEmptyValueText(std::string_view text) {
    if (IsPlainEmptyText(text)) return true;
    // "NAN" counts here but not in IsEmptyOrZeroDateText.
    return SameText(text, "N/A") || SameText(text, "NA") || SameText(text, "NAN");
}

bool IsEmptyOrZeroDateText(std::string_view text) {
    if (IsPlainEmptyText(text)) return true;
    if (SameText(text, "N/A") || SameText(text, "NA")) return true;
    static constexpr std::string_view kZeroDates[] = {"1899-12-31", "1899-12-31 00:00:00",
                                                      "0000-00-00 00:00:00.0", "00-00-0000", "0/0/0 0:0:0.0"};
    for (std::string_view zero : kZeroDates)
        if (text == zero) return true;
    return false;
}

std::string FieldValueToText(const TField& field) {
    // A null value is tested first, so the date conversions below only ever get a non-null
    // AsDateTime.
    if (field.IsNull()) return field.AsString();
    switch (field.DataType()) {
        case ftDate: return DateToText(field.AsDateTime());
        case ftTime: return TimeToText(field.AsDateTime());
        case ftDateTime: return DateTimeToText(field.AsDateTime());
        default: return field.AsString();
    }
}

std::string GetDBTypeShortName(std::string_view dbTypeName) {
    struct TShortName {
        const char* Contains;
        const char* Short;
    };
    static constexpr TShortName kShortNames[] = {
        {"postgres", "Postgres"}, {"sql server", "MsSql"}, {"mysql", "Mysql"},
        {"sqlite", "Sqlite"},     {"dbf", "DBF"},
    };
    // The name is lower-cased once, and the first table entry it contains wins. For example,
    // "mysqlite" contains "mysql" before "sqlite" is tried, so it gives "Mysql". With no match,
    // the name comes back in its original case.
    const std::string lower = LowerCase(dbTypeName);
    for (const TShortName& s : kShortNames)
        if (lower.find(s.Contains) != std::string::npos) return s.Short;
    return std::string(dbTypeName);
}

namespace {

// Length of the UTF-8 sequence starting at text[i]; 0 when the bytes there are no valid sequence.
size_t Utf8SequenceLength(std::string_view text, size_t i) {
    const auto b = static_cast<unsigned char>(text[i]);
    size_t len;
    // An ASCII byte is always a complete character.
    if (b < 0x80) return 1;
    // Bytes 0x80 to 0xC1 (continuation bytes and overlong two-byte leads) and bytes above 0xF4
    // cannot start a sequence.
    if (b >= 0xC2 && b <= 0xDF)
        len = 2;
    else if (b >= 0xE0 && b <= 0xEF)
        len = 3;
    else if (b >= 0xF0 && b <= 0xF4)
        len = 4;
    else
        return 0;
    // A sequence cut off by the end of the text is treated as invalid.
    if (i + len > text.size()) return 0;
    for (size_t k = 1; k < len; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
    // text[i + 1] exists here, because len is at least 2 and the bounds check above passed.
    const auto b1 = static_cast<unsigned char>(text[i + 1]);
    if ((b == 0xE0 && b1 < 0xA0) || (b == 0xED && b1 > 0x9F) || (b == 0xF0 && b1 < 0x90) ||
        (b == 0xF4 && b1 > 0x8F))
        return 0;  // overlong forms, surrogates, beyond U+10FFFF
    return len;
}

// A letter (with its combining marks) or a decimal digit beyond ASCII.
bool IsWordCharacter(std::string_view character) {
    // The pattern is anchored, so the whole multi-byte sequence must be exactly one letter, mark
    // or decimal digit.
    static TRegExpr letterOrDigit("^[\\p{L}\\p{M}\\p{Nd}]$");
    return letterOrDigit.Exec(character);
}

bool IsAsciiWordByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

std::string MakeParamName(std::string_view columnName) {
    // Blanks, the listed punctuation and "'" become "_"; CR and LF go.
    static constexpr std::string_view kToUnderscore = " .-:\"\\?|`~!@#$%^&*()[]<>'";
    std::string name;
    name.reserve(columnName.size());
    for (char c : columnName) {
        if (c == '\r' || c == '\n') continue;
        name += kToUnderscore.find(c) != std::string_view::npos ? '_' : c;
    }
    // "/" is not in the underscore set, so it survives the first pass. For "Order Date/Time", the
    // first pass gives "Order_Date/Time" and this cut leaves "Order_Date".
    const size_t slash = name.find('/');
    if (slash != std::string::npos) name.erase(slash);

    // Whatever else the column name holds must not reach the statement as part of the token.
    std::string clean = "p_";
    for (size_t i = 0; i < name.size();) {
        const size_t len = Utf8SequenceLength(name, i);
        // ASCII bytes outside [A-Za-z0-9_], such as "," or ";", become "_" here.
        if (len == 1) {
            clean += IsAsciiWordByte(name[i]) ? name[i] : '_';
            i += 1;
        } else if (len == 0) {
            clean += '_';
            i += 1;
        } else {
            const std::string_view character(name.data() + i, len);
            if (IsWordCharacter(character))
                clean.append(character);
            else
                clean += '_';
            i += len;
        }
    }
    // The 28 bytes include "p_", which leaves 26 bytes of name; adding "_0" makes at most 30.
    if (clean.size() > 28) {
        size_t cut = 28;
        // clean[cut] exists because the size is over 28. The loop steps back over continuation
        // bytes, so a two-byte character at bytes 27 and 28 moves the cut to 27. It cannot pass
        // below the ASCII "p_".
        while (cut > 0 && (static_cast<unsigned char>(clean[cut]) & 0xC0) == 0x80)
            --cut;  // a character's start
        clean.erase(cut);
    }
    return clean + "_0";
}

// Each part carries its own separator, so only a missing database leaves a trailing ":". For
// example, user "sa", server "db", port 5432 and no database give "sa@db:5432:", which becomes
// "sa@db:5432". A user alone keeps its "@".
std::string DescribeConnection(const TUniConnection& connection) {
    std::string text;
    if (!connection.Username.empty()) text += connection.Username + "@";
    if (!connection.Server.empty()) text += connection.Server + ":";
    if (connection.Port > 0) text += IntToStr(connection.Port) + ":";
    if (!connection.Database.empty()) text += connection.Database;
    return RemoveTrailingChar(text, ':');
}

void ReconnectIfDBF(TUniConnection& connection) {
    // ProviderInfo is consulted only after HasProvider confirms that the provider name is
    // registered.
    if (!HasProvider(connection.ProviderName) || !connection.ProviderInfo().ReopenAfterScript) return;
    connection.Close();
    connection.Open();
}

void SetNumericDisplayFormats(TUniDataSet& dataSet) {
    TFields& fields = dataSet.Fields();
    for (size_t i = 0; i < fields.Count(); ++i) {
        TField& field = fields[i];
        switch (field.DataType()) {
            case ftSmallint:
            case ftInteger:
            case ftWord:
            case ftAutoInc: field.DisplayFormat = "#0"; break;
            case ftFloat: field.DisplayFormat = "#0." + std::string(14, '#'); break;
            case ftBCD:
                field.DisplayFormat =
                    "#0." + std::string(static_cast<size_t>(std::max(field.Size(), 0)), '#');
                break;
            default: break;
        }
    }
}

}  // namespace quorlix
