#include "transfer/write/UValueFitter.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "app/UDBUtil.h"
#include "app/UDateTimeText.h"
#include "app/ULog.h"
#include "app/UStringUtils.h"
#include "db/dialect/UDBHelper.h"
#include "db/dialect/UDateFormatParser.h"
#include "db/dialect/UNumberFormatParser.h"
#include "db/dialect/UUnformattedDate.h"
#include "platform/dac/UDBValue.h"
#include "platform/dac/UUniProvider.h"
#include "platform/rtl/UJsonDocument.h"
#include "platform/rtl/URegExpr.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"
#include "platform/rtl/UUtf8.h"
#include "transfer/base/UDBConvertObjectFactory.h"
#include "transfer/table/UFieldProperties.h"

namespace quorlix {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool StartsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

// The longest plain form written for an exponent; beyond it the text stays as it is (and the
// server refuses what no column holds).
constexpr long kMaxPlainDigits = 1000;

std::string TypeForMessage(const TFitColumn& column) {
    return column.DeclaredType.empty() ? FieldTypeToName(column.Type) : column.DeclaredType;
}

bool Contains(std::string_view text, char c) { return std::memchr(text.data(), c, text.size()) != nullptr; }

std::string_view TrimView(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
    return text.substr(b, e - b);
}

// A number literal's value as its significant digits (no leading or trailing zeros; none for
// zero) and the power of ten of the last of them: "-12.50" is -, "125", -1.
using dialect::SplitNumber;
using dialect::TDecimalParts;

// a < b: -1, equal: 0, a > b: 1.
int CompareDecimal(const TDecimalParts& a, const TDecimalParts& b) {
    auto sign = [](const TDecimalParts& x) { return x.Digits.empty() ? 0 : x.Negative ? -1 : 1; };
    const int sa = sign(a), sb = sign(b);
    if (sa != sb) return sa < sb ? -1 : 1;
    if (sa == 0) return 0;
    // The place of the first digit, then the digits from there.
    const int64_t ma = static_cast<int64_t>(a.Digits.size()) + a.Exponent;
    const int64_t mb = static_cast<int64_t>(b.Digits.size()) + b.Exponent;
    int magnitude = ma < mb ? -1 : ma > mb ? 1 : 0;
    for (size_t i = 0; magnitude == 0 && i < std::max(a.Digits.size(), b.Digits.size()); ++i) {
        const char da = i < a.Digits.size() ? a.Digits[i] : '0', db = i < b.Digits.size() ? b.Digits[i] : '0';
        if (da != db) magnitude = da < db ? -1 : 1;
    }
    return sa > 0 ? magnitude : -magnitude;
}

// A value as messages quote it: whole, or its first characters when it is long.
std::string ShortQuoted(std::string_view value) {
    constexpr size_t kShown = 60;
    if (value.size() <= kShown + 10) return "\"" + std::string(value) + "\"";
    size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
    return "\"" + std::string(value.substr(0, cut)) + "...\"";
}

// Raises the refusal of a number (n, value as the source gave it) that column cannot hold
// exactly by its capacity.
void CheckNumberCapacity(const TFitColumn& column, const TDecimalParts& n, const std::string& value) {
    const TColumnCapacity& cap = column.Capacity;
    if (n.Digits.empty()) return;  // zero
    // Made only for a refusal: the checks run for every number written.
    const auto of = [&] { return " column " + column.Name + " (" + TypeForMessage(column) + ")"; };
    if (cap.HasScale && n.Exponent < -static_cast<int64_t>(cap.Scale)) {
        if (cap.Scale == 0)
            throw EConvertError("\"" + value + "\" has a fraction, which" + of() + " cannot hold");
        if (cap.Scale > 0)
            throw EConvertError("\"" + value + "\" has more digits after the point than" + of() + " holds");
        throw EConvertError("\"" + value + "\" has digits below 1" +
                            std::string(static_cast<size_t>(-cap.Scale), '0') + ", which" + of() +
                            " does not hold");
    }
    if (cap.Precision >= 0) {
        const int64_t before = static_cast<int64_t>(n.Digits.size()) + n.Exponent;
        if (before > cap.Precision - (cap.HasScale ? cap.Scale : 0))
            throw EConvertError("\"" + value + "\" has more digits before the point than" + of() + " holds");
    }
    if (!cap.Max.empty() &&
        (CompareDecimal(n, SplitNumber(cap.Max)) > 0 || CompareDecimal(n, SplitNumber(cap.Min)) < 0))
        throw EConvertError("\"" + value + "\" is beyond the range of" + of() + ", " + cap.Min + " to " +
                            cap.Max);
}

// Raises the refusal of a number (literal: IsNumberLiteral; n its parts) that floating-point
// column would change: one beyond the range of the column's bits (which overflows, or is too near
// zero to be any but zero), or one whose nearest value of those bits, to as many digits as the
// number has, is another number (9007199254740993 as the double 9007199254740992,
// 3.141592653589793 as the real 3.1415927). A text of more digits than the shortest of its value
// is that value all the same (0.10000000000000001 is the double 0.1, as a double's seventeen
// digits give it).
void CheckFloatNumber(const TFitColumn& column, std::string_view literal, const TDecimalParts& n,
                      const std::string& value) {
    if (n.Digits.empty()) return;  // zero, of either sign
    if (!literal.empty() && literal[0] == '+') literal.remove_prefix(1);
    const char* end = literal.data() + literal.size();
    // A double's exact digits are at most 767; more than that no value of the column has.
    constexpr size_t kMostDigits = 800;
    const int digits = static_cast<int>(std::min(n.Digits.size(), kMostDigits));
    char shortest[64];
    char same[kMostDigits + 32];
    std::string_view back, atItsDigits;
    // The value of the column's bits nearest the literal, written shortest and to the literal's
    // own number of digits; false beyond the bits' range.
    const auto nearest = [&](auto x) {
        const auto r = std::from_chars(literal.data(), end, x);
        if (r.ec != std::errc() || r.ptr != end || !std::isfinite(x)) return false;
        back = std::string_view(shortest, std::to_chars(shortest, shortest + sizeof shortest, x).ptr);
        atItsDigits = std::string_view(
            same, std::to_chars(same, same + sizeof same, x, std::chars_format::general, digits).ptr);
        return true;
    };
    const bool inRange = column.Capacity.FloatBits == 32 ? nearest(0.0f) : nearest(0.0);
    const auto of = [&] { return "column " + column.Name + " (" + TypeForMessage(column) + ")"; };
    if (!inRange) throw EConvertError("\"" + value + "\" is beyond the range of " + of());
    if (n.Digits.size() > kMostDigits || CompareDecimal(SplitNumber(atItsDigits), n) != 0)
        throw EConvertError("\"" + value + "\" has more digits than " + of() +
                            " holds: it would read back as " + std::string(back));
}

// The members of an ENUM or SET as a message lists them: "a", "B".
std::string MembersText(const std::vector<std::string>& members) {
    std::string text;
    for (const std::string& m : members) text += (text.empty() ? "\"" : ", \"") + m + "\"";
    return text;
}

}  // namespace

bool IsUuidText(std::string_view text) {
    // As PostgreSQL reads one: 32 hexadecimal digits in either letter case, a "-" after any group
    // of four but the last, the whole in braces or not, nothing else.
    size_t i = 0;
    const bool braces = !text.empty() && text[0] == '{';
    if (braces) ++i;
    for (int pair = 0; pair < 16; ++pair) {
        for (int k = 0; k < 2; ++k, ++i)
            if (i >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
        if (i < text.size() && text[i] == '-' && pair % 2 == 1 && pair < 15) ++i;
    }
    if (braces && (i >= text.size() || text[i++] != '}')) return false;
    return i == text.size();
}

bool IsNumberLiteral(const std::string& text) {
    size_t i = 0;
    const size_t n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    bool point = false;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        size_t exp = 0;
        while (i < n && text[i] >= '0' && text[i] <= '9') {
            ++i;
            ++exp;
        }
        if (exp == 0) return false;
    }
    return i == n;
}

bool EmptyIsNullIn(TFieldType type, std::string_view declaredType) {
    if (IsBinaryFieldType(type) || type == ftGuid) return true;
    // The catalogs' spellings: PostgreSQL's information_schema data_type ("USER-DEFINED" for an
    // enum or another type of the user's, "ARRAY"), MySQL's COLUMN_TYPE ("enum('a','b')", "json").
    static constexpr std::string_view kTypes[] = {
        "uuid",   "json",      "jsonb",    "user-defined", "array",    "enum(", "set(", "bytea",   "blob",
        "binary", "varbinary", "tinyblob", "mediumblob",   "longblob", "inet",  "cidr", "macaddr", "xml"};
    for (std::string_view t : kTypes) {
        if (declaredType == t) return true;
        if (t.back() == '(' || t == "binary" || t == "varbinary") {
            if (StartsWith(declaredType, t)) return true;
        }
    }
    return declaredType.size() > 2 && declaredType.substr(declaredType.size() - 2) == "[]";
}

TFitColumn DescribeFitColumn(const std::string& name, TFieldType type, const std::string& declaredType) {
    TFitColumn c;
    c.Name = name;
    c.Type = type;
    c.DeclaredType = LowerCase(Trim(declaredType));
    c.ExactNumber = IsNumberColumnFieldType(type) && type != ftFloat;
    c.Capacity = ReadColumnCapacity(declaredType, type);
    c.EmptyIsNull = EmptyIsNullIn(type, c.DeclaredType);
    return c;
}

uint64_t BitsNumber(std::string_view number, std::string_view value) {
    const std::string plain = PlainNumberText(Trim(std::string(number)));
    const size_t point = plain.find('.');
    const std::string whole = plain.substr(0, point);
    const bool fraction =
        point != std::string::npos && plain.find_first_not_of('0', point + 1) != std::string::npos;
    uint64_t bits = 0;
    const auto [end, error] = std::from_chars(whole.data(), whole.data() + whole.size(), bits);
    if (fraction || error != std::errc() || end != whole.data() + whole.size())
        throw EConvertError("\"" + std::string(value) + "\" is not a whole number of 0 or more");
    return bits;
}

std::string BitsBytes(std::string_view number, std::string_view value) {
    return BitsColumnBytes(BitsNumber(number, value));
}

std::string PlainNumberText(std::string_view number) {
    size_t i = 0;
    const size_t n = number.size();
    std::string sign;
    if (i < n && (number[i] == '+' || number[i] == '-')) {
        if (number[i] == '-') sign = "-";
        ++i;
    }
    std::string digits;
    long point = -1;
    for (; i < n; ++i) {
        if (IsDigit(number[i])) {
            digits += number[i];
        } else if (number[i] == '.' && point < 0) {
            point = static_cast<long>(digits.size());
        } else {
            break;
        }
    }
    if (i >= n || (number[i] != 'e' && number[i] != 'E') || digits.empty()) return std::string(number);
    const std::string exponentText(number.substr(i + 1));
    int64_t exponent = 0;
    if (exponentText.empty() || !TryStrToInt64(exponentText, exponent)) return std::string(number);
    if (point < 0) point = static_cast<long>(digits.size());
    if (exponent > kMaxPlainDigits || exponent < -kMaxPlainDigits) return std::string(number);
    // The point moved by the exponent, zeros added on the side it leaves the digits.
    long at = point + static_cast<long>(exponent);
    if (at < 0) {
        digits.insert(0, static_cast<size_t>(-at), '0');
        at = 0;
    }
    if (at > static_cast<long>(digits.size())) digits.append(static_cast<size_t>(at) - digits.size(), '0');
    std::string whole = digits.substr(0, static_cast<size_t>(at));
    std::string fraction = digits.substr(static_cast<size_t>(at));
    while (whole.size() > 1 && whole[0] == '0') whole.erase(0, 1);
    if (whole.empty()) whole = "0";
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    return sign + whole + (fraction.empty() ? std::string() : "." + fraction);
}

std::string FitNumberText(const TFitColumn& column, const std::string& number, const std::string& value) {
    const TColumnCapacity& cap = column.Capacity;
    const bool limited = cap.HasScale || cap.Precision >= 0 || !cap.Max.empty();
    if (!column.ExactNumber && !limited && cap.FloatBits == 0) return number;
    const std::string t = Trim(number);
    if (!IsNumberLiteral(t)) return number;
    const TDecimalParts n = SplitNumber(t);
    if (limited) CheckNumberCapacity(column, n, value);
    if (cap.FloatBits > 0 && !column.ExactNumber) CheckFloatNumber(column, t, n, value);
    if (!column.ExactNumber) return number;
    // A zero of any exponent ("0E-6176") is 0.
    if (n.Digits.empty()) return n.Negative ? "-0" : "0";
    std::string plain = PlainNumberText(t);
    const size_t dot = plain.find('.');
    // An integer column gets the whole number ("5.0" is 5): some servers refuse a point there.
    if (dot != std::string::npos && cap.HasScale && cap.Scale <= 0) return plain.substr(0, dot);
    // Zeros beyond the column's scale go (CheckNumberCapacity refused any other digit there): the
    // value is the same, and a server whose literals hold 18 digits (Firebird) refuses
    // "1.00000000000000000000" as a statement's token.
    if (dot != std::string::npos && cap.HasScale && plain.size() - dot - 1 > static_cast<size_t>(cap.Scale))
        plain.resize(dot + 1 + static_cast<size_t>(cap.Scale));
    return plain;
}

void CheckTextLength(const TFitColumn& column, std::string_view value) {
    const TColumnCapacity& cap = column.Capacity;
    if (cap.MaxBytes >= 0 && static_cast<int64_t>(value.size()) > cap.MaxBytes)
        throw EConvertError(ShortQuoted(value) + " has " + IntToStr(static_cast<int64_t>(value.size())) +
                            " bytes, more than column " + column.Name + " (" + TypeForMessage(column) +
                            ") holds: " + IntToStr(cap.MaxBytes));
    if (cap.MaxChars < 0 || static_cast<int64_t>(value.size()) <= cap.MaxChars) return;
    const auto chars = static_cast<int64_t>(Utf8CharCount(value));
    if (chars > cap.MaxChars)
        throw EConvertError(ShortQuoted(value) + " has " + IntToStr(chars) +
                            " characters, more than column " + column.Name + " (" + TypeForMessage(column) +
                            ") holds: " + IntToStr(cap.MaxChars));
}

void RefuseBinaryInNumber(const TFitColumn& column) {
    throw EConvertError("The value is binary data, which the number column " + column.Name + " (" +
                        TypeForMessage(column) + ") cannot hold");
}

std::string UnwrapParenthesizedNumber(const std::string& value) {
    const std::string trimmed = Trim(value);
    const size_t open = trimmed.find('(');
    if (open == std::string::npos || trimmed.back() != ')') return value;
    // MongoDB's shell writes 32- and 64-bit integers so.
    const std::string prefix = Trim(trimmed.substr(0, open));
    if (prefix != "NumberInt" && prefix != "NumberLong") return value;
    return Trim(trimmed.substr(open + 1, trimmed.size() - open - 2));
}

std::string NonFiniteWord(const std::string& text) {
    std::string t = LowerCase(Trim(text));
    std::string sign;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        if (t[0] == '-') sign = "-";
        t.erase(0, 1);
    }
    if (t == "nan") return sign.empty() ? "NaN" : std::string();
    if (t == "inf" || t == "infinity") return sign + "Infinity";
    return std::string();
}

bool IsNullBooleanText(std::string_view value) {
    return value.empty() || IsNullText(value) || SameText(value, "N/A") || SameText(value, "null");
}

bool HoldsNul(std::string_view value) { return Contains(value, '\0'); }

bool IsExactNumberText(std::string_view text, bool& isInteger) {
    if (text.empty() || text.size() > 32) return false;
    const char* end = text.data() + text.size();
    int64_t i = 0;
    if (const auto r = std::from_chars(text.data(), end, i); r.ec == std::errc() && r.ptr == end) {
        isInteger = true;
        return std::to_string(i) == text;
    }
    double d = 0;
    const auto r = std::from_chars(text.data(), end, d);
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(d)) return false;
    char buf[64];
    const auto w = std::to_chars(buf, buf + sizeof buf, d);
    isInteger = false;
    return std::string_view(buf, static_cast<size_t>(w.ptr - buf)) == text;
}

std::string ColumnDateSetting(const TFieldProperties& fieldProperties, size_t index,
                              const std::vector<bool>& dateSourceColumns) {
    if (index < dateSourceColumns.size() && dateSourceColumns[index]) return std::string();
    return fieldProperties.DateFormats.Values(fieldProperties.SelectedFieldNames[index]);
}

// ---- TValueFitter ----

TValueFitter::TValueFitter()
    : NumberFormatParser(std::make_unique<TNumberFormatParser>()),
      DateFormatParser(std::make_unique<TDateFormatParser>()) {}

TValueFitter::~TValueFitter() = default;

// The date parser is remembered with the type it was made for: the description is shared and its
// DBType may change after it was handed over.
void TValueFitter::SetTarget(TFieldProperties* fieldProperties, const TDBHelper* dialect) {
    FieldProperties = fieldProperties;
    Dialect = dialect;
    NulInTexts = !Dialect || Dialect->TextsHoldNul(nullptr);
    RefusesNulLiterals = Dialect && (!NulInTexts || Dialect->NulInLiteral().empty());
    DescribedFor = nullptr;
    if (!FieldProperties || (HasParser && DBTypeOfParser == FieldProperties->DBType)) return;
    DateFormatParser = TDBConvertObjectFactory::CreateDateFormatParser(FieldProperties->DBType);
    DBTypeOfParser = FieldProperties->DBType;
    HasParser = true;
}

const TFieldProperties& TValueFitter::Props() const {
    if (!FieldProperties) throw Exception("TValueFitter: no field properties");
    return *FieldProperties;
}

const std::string& TValueFitter::ColumnName(int index) const {
    return Props().SelectedFieldNames[static_cast<size_t>(index)];
}

void TValueFitter::Prepare(std::vector<size_t> keyColumns) {
    DateFormatParser->ClearCaches();
    KeyColumns = std::move(keyColumns);
    Describe();
}

void TValueFitter::Describe() {
    const TFieldProperties& p = Props();
    Columns.assign(p.SelectedFieldNames.Count(), TFitColumn());
    DetectedFormats.assign(Columns.size(), std::string());
    for (size_t i = 0; i < Columns.size(); ++i) {
        const std::string& name = p.SelectedFieldNames[i];
        const TFieldType type = p.GetFieldType(static_cast<int>(i));
        TFitColumn& c = Columns[i];
        const std::string declared = p.FieldDBTypes.Values(name);
        c = DescribeFitColumn(name, type, declared);
        // The kind reads its declared types (SQLite's hold anything but in a STRICT table; a kind
        // whose number columns keep any number loses nothing to a fraction), as the catalog spells
        // them (the members of an ENUM keep their letter case).
        if (Dialect)
            c.Capacity = p.StrictTypes ? Dialect->GetStrictColumnCapacity(declared, type)
                                       : Dialect->GetColumnCapacity(declared, type);
        c.DateTime = p.IsDateTimeField(name);
        c.Boolean = !c.DateTime && type == ftBoolean;
        c.Number = p.IsNumberField(name);
        c.Float = c.Number && type == ftFloat;
        c.DateOnly = c.DateTime && type == ftDate && Dialect && Dialect->DateColumnsTakeDateOnly();
        c.TimeOnly = c.DateTime && type == ftTime && Dialect && Dialect->TimeColumnsTakeTimeOnly();
        c.Binary = IsBinaryFieldType(type);
        c.Variant = type == ftVariant && !c.DateTime && !c.Number;
        const int at = p.NullValues.IndexOfName(name);
        c.HasNullText = at >= 0;
        if (c.HasNullText) c.NullText = UpperCase(p.NullValues.ValueFromIndex(static_cast<size_t>(at)));
        const std::string setting = ColumnDateSetting(p, i, DateSourceColumns);
        c.DateFormat = DateFormatParser->SettingFormat(setting);
        c.DateLayout = DateFormatParser->SettingLayout(setting);
        const bool dateSource = i < DateSourceColumns.size() && DateSourceColumns[i];
        c.Unformatted = c.DateTime && !dateSource && (setting.empty() || SameText(setting, kAutoDetect));
        c.ReadsUnformattedDates = c.Unformatted && Dialect && Dialect->RefusesDoubtfulDateTexts();
    }
    DescribedFor = FieldProperties;
}

// The facts hold between two Prepare calls, the time in which a statement is used.
const TFitColumn& TValueFitter::Column(int index) {
    if (DescribedFor != FieldProperties || static_cast<size_t>(index) >= Columns.size()) Describe();
    return Columns[static_cast<size_t>(index)];
}

bool TValueFitter::TakesSourceNulls() {
    if (std::find(HexBytesColumns.begin(), HexBytesColumns.end(), true) != HexBytesColumns.end()) return true;
    if (!FieldProperties) return false;
    if (DescribedFor != FieldProperties) Describe();
    if (std::any_of(Columns.begin(), Columns.end(), [](const TFitColumn& c) { return c.Variant; }))
        return true;
    if (!SourceMarksNulls) return false;
    if (std::any_of(Columns.begin(), Columns.end(), [](const TFitColumn& c) { return c.Binary; }))
        return true;
    const std::string load = LowerCase(FieldProperties->LoadType);
    return !KeyColumns.empty() || ((load == "update" || load == "upsert" || load == "delete") &&
                                   !FieldProperties->KeyFieldNames().empty());
}

bool TValueFitter::IsBinarySource(int index) const {
    const size_t at = static_cast<size_t>(index);
    return at < HexBytesColumns.size() && HexBytesColumns[at];
}

bool TValueFitter::IsNull(int index, std::string_view value, bool sourceNull) {
    const TFitColumn& c = Column(index);
    return (NullWordIsNull && IsNullText(value)) || (c.HasNullText && SameText(value, c.NullText)) ||
           (value.empty() && EmptyIsNullAt(index, sourceNull));
}

bool TValueFitter::EmptyIsNullAt(int index, bool sourceNull) {
    const TFitColumn& c = Column(index);
    // A column that takes each value as it is takes a null as NULL and an empty text as a text.
    if (c.Variant) return sourceNull;
    if (!c.EmptyIsNull) return false;
    // Binary data of the source reads as an empty text both when it holds no bytes and when the
    // field is null: only the source's mark tells the null. Binary data of no bytes is an empty
    // value of the column (one of fixed length pads it as its server does), and so is an empty
    // string of the source where its nulls are marked.
    if (IsBinarySource(index) || (c.Binary && SourceMarksNulls)) return sourceNull;
    return true;
}

bool TValueFitter::IsNullKeyValue(int index, const std::string& value, bool sourceNull) {
    const TFitColumn& c = Column(index);
    // Every text that a write method binds or writes as NULL in this column; and a null of the
    // source, which a text column gets as the empty text but which matches no key.
    if (sourceNull || IsNull(index, value, sourceNull)) return true;
    if (c.DateTime) return IsNullDateText(DateText(value, Buffer));
    if (c.Boolean) return IsNullBooleanText(value);
    if (c.Number) return IsNullNumberText(Trim(LineBreaksToSpaces(value)));
    return false;
}

void TValueFitter::CheckKeyValues(const TStringList& values, const std::vector<bool>* marks) {
    if (KeyColumns.empty()) return;
    const TFieldProperties& p = Props();
    std::vector<std::string> nulls;
    for (size_t i : KeyColumns)
        if (i < values.Count() &&
            IsNullKeyValue(static_cast<int>(i), values[i], marks && i < marks->size() && (*marks)[i]))
            nulls.push_back("\"" + p.SelectedFieldNames[i] + "\"");
    if (nulls.empty()) return;
    throw Exception("The row's key column" + std::string(nulls.size() > 1 ? "s " : " ") +
                    JoinStrings(nulls, ", ") + (nulls.size() > 1 ? " are" : " is") + " null or missing, so " +
                    p.LoadType + " cannot match it to a row of table \"" + p.TableName + "\"");
}

bool TValueFitter::TakeBytes(int index, std::string_view value, std::string& bytes) {
    const TFitColumn& c = Column(index);
    if (!IsBinarySource(index) || !(c.Binary || c.Variant) || !HexToBytes(value, bytes)) return false;
    if (c.Capacity.MaxBytes >= 0 && static_cast<int64_t>(bytes.size()) > c.Capacity.MaxBytes)
        throw EConvertError("The value is binary data of " + IntToStr(static_cast<int64_t>(bytes.size())) +
                            " bytes, more than column " + c.Name + " (" + TypeForMessage(c) +
                            ") holds: " + IntToStr(c.Capacity.MaxBytes));
    return true;
}

void TValueFitter::CheckText(int index, std::string_view value) {
    const TFitColumn& c = Column(index);
    if (c.Capacity.MaxChars >= 0 || c.Capacity.MaxBytes >= 0) CheckTextLength(c, value);
    if (c.Capacity.Text != TColumnCapacity::TTextRule::Any) CheckTextRule(c, value);
}

void TValueFitter::CheckTextRule(const TFitColumn& c, std::string_view value) {
    using R = TColumnCapacity::TTextRule;
    const std::string of = "column " + c.Name + " (" + TypeForMessage(c) + ")";  // of JSON, a UUID
    switch (c.Capacity.Text) {
        case R::Any: return;
        case R::Json:
            try {
                if (!Json) Json = std::make_unique<TJsonDocument>();
                Json->Parse(value);
                Json->Clear();
            } catch (const EJsonParseError& e) {
                throw EConvertError(ShortQuoted(value) + " is no JSON text, which " + of +
                                    " holds: " + e.what());
            }
            return;
        case R::Uuid:
            if (!IsUuidText(value))
                throw EConvertError(
                    ShortQuoted(value) + " is no UUID, which " + of +
                    " holds: 32 hexadecimal digits, as in a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11");
            return;
        case R::Member:
            if (std::find(c.Capacity.Members.begin(), c.Capacity.Members.end(), value) ==
                c.Capacity.Members.end())
                throw EConvertError(ShortQuoted(value) + " is none of the members of column " + c.Name +
                                    ": " + MembersText(c.Capacity.Members));
            return;
        case R::Members: {
            // Each member once and in the declared order: the server would store others in its
            // order, without the repeats.
            size_t next = 0;
            for (size_t start = 0; start <= value.size();) {
                const size_t comma = std::min(value.find(',', start), value.size());
                const std::string_view part = value.substr(start, comma - start);
                const auto at = std::find(c.Capacity.Members.begin() + static_cast<std::ptrdiff_t>(next),
                                          c.Capacity.Members.end(), part);
                if (at == c.Capacity.Members.end()) {
                    const bool member = std::find(c.Capacity.Members.begin(), c.Capacity.Members.end(),
                                                  part) != c.Capacity.Members.end();
                    throw EConvertError(ShortQuoted(value) +
                                        (member ? " gives members of column " + c.Name +
                                                      " more than once or in another order than its own: "
                                                : " holds \"" + std::string(part) +
                                                      "\", none of the members of column " + c.Name + ": ") +
                                        MembersText(c.Capacity.Members));
                }
                next = static_cast<size_t>(at - c.Capacity.Members.begin()) + 1;
                start = comma + 1;
            }
            return;
        }
    }
}

TTakenNumber ReadTakenNumber(std::string_view value, bool isInteger) {
    TTakenNumber n;
    n.IsInteger = isInteger;
    const char *begin = value.data(), *end = begin + value.size();
    if (isInteger) {
        std::from_chars(begin, end, n.Integer);
        return n;
    }
    // The words TakesNumber takes for an infinity (" +Infinity" as well), which from_chars would
    // not read; it reads "-0" as a negative zero.
    if (const std::string word = NonFiniteWord(std::string(value)); !word.empty()) {
        const double inf = std::numeric_limits<double>::infinity();
        n.Double = word == "NaN" ? std::numeric_limits<double>::quiet_NaN() : word[0] == '-' ? -inf : inf;
        return n;
    }
    std::from_chars(begin, end, n.Double);
    return n;
}

bool TValueFitter::TakesNumber(int index, std::string_view value, bool& isInteger) {
    const size_t at = static_cast<size_t>(index);
    if (at >= NumberSourceColumns.size() || !NumberSourceColumns[at] || !Column(index).Variant) return false;
    if (IsExactNumberText(value, isInteger)) return true;
    // A double's negative zero and infinities are doubles too; a NaN fails where the target keeps
    // none (SQLite would store NULL), rather than landing as a text.
    isInteger = false;
    if (value == "-0") return true;
    if (const std::string word = NonFiniteWord(std::string(value)); !word.empty()) {
        NonFiniteLiteral(index, std::string(value), word);
        return true;
    }
    return false;
}

bool TValueFitter::ParseBoolean(int index, const std::string& value) {
    const std::string t = Trim(value);
    if (SameText(t, "True") || SameText(t, "False")) return SameText(t, "True");
    // An integer in decimal digits is a Boolean when it is 0 or 1: any other would read back as
    // true, not as itself. "0x1F" or "$1F" is no Boolean.
    if (!t.empty() &&
        t.find_first_not_of("0123456789", t[0] == '-' || t[0] == '+' ? 1 : 0) == std::string::npos &&
        t.find_first_of("0123456789") != std::string::npos) {
        const std::string digits = t.substr(t.find_first_of("0123456789"));
        const size_t first = digits.find_first_not_of('0');
        if (first == std::string::npos) return false;
        if (digits.substr(first) == "1" && t[0] != '-') return true;
        throw EConvertError("\"" + value + "\" is not a valid Boolean (column " + ColumnName(index) +
                            "): a number in a Boolean column is 0 or 1");
    }
    // Boolean words ("yes", "n", ...) read through the column's number format.
    const std::string n = Trim(ParseNumber(index, value, "DB"));
    if ((n == "1" || n == "0") && NumberFormatParser->DetectFormat(value) == nfBoolean) return n == "1";
    throw EConvertError("\"" + value + "\" is not a valid Boolean (column " + ColumnName(index) + ")");
}

bool TValueFitter::FitBoolean(int index, const std::string& value, bool& out) {
    if (IsNullBooleanText(value)) return false;
    out = ParseBoolean(index, value);
    return true;
}

std::string TValueFitter::ParseNumber(int index, const std::string& value, const std::string& target) {
    TFieldProperties& p = *FieldProperties;
    if (p.NumberFormats.size() != p.SelectedFieldNames.Count()) p.ResetNumberFormats();
    const std::string& column = p.SelectedFieldNames[static_cast<size_t>(index)];
    TNumberFormat& format = p.NumberFormats[static_cast<size_t>(index)];
    if (format == nfUndefined) {
        format = NumberFormatParser->DetectFormat(value);
        TLog::Global().Debug("In TSqlCreator.ParseNumber, " + column + " => " + NumberFormatToName(format));
    }
    // The format's own refusal ("\"1.5\" is an invalid integer" of a hexadecimal number) says
    // nothing of the column: it is named here.
    const auto convert = [&](TNumberFormat by) {
        try {
            return NumberFormatParser->ConvertNumber(value, by, target);
        } catch (const EConvertError& e) {
            throw EConvertError(
                std::string(e.what()) + " (column " + column +
                (by == nfHex ? ", whose number format is hexadecimal by its first value)" : ")"));
        }
    };
    // A Boolean word is read as one in any column, and a column whose first value was one reads
    // its other values by their own format ("7" is no "false"). Every Boolean word has a letter
    // (or a character beyond ASCII): other values of other columns need no look at their format.
    const bool mayBeWord = format == nfBoolean || std::any_of(value.begin(), value.end(), [](char c) {
                               const auto u = static_cast<unsigned char>(c);
                               return u >= 0x80 || std::isalpha(u);
                           });
    if (const TNumberFormat own = mayBeWord ? NumberFormatParser->DetectFormat(value) : format;
        (own == nfBoolean) != (format == nfBoolean))
        return convert(own);
    if (!NumberFormatParser->GroupsWithoutDoubt(value, format)) {
        const char group = NumberFormatParser->DroppedGroupSeparator(value, format);
        throw EConvertError(
            "\"" + value + "\" is no number in column " + column + ": its \"" + std::string(1, group) +
            "\" is neither the decimal point nor a thousands separator of the column's number format");
    }
    return convert(format);
}

std::string TValueFitter::FitNumber(int index, const std::string& value, const std::string& target) {
    const TFitColumn& c = Column(index);
    std::string bytes;
    if (IsBinarySource(index) && HexToBytes(Trim(value), bytes)) RefuseBinaryInNumber(c);
    const std::string unwrapped = UnwrapParenthesizedNumber(value);
    // Accounting parentheses and percentages are no number format: "(5)" is not -5, "5%" not 5.
    if (unwrapped.find_first_of("()%") != std::string::npos) RefuseNumberText(index, value);
    const std::string n = ParseNumber(index, unwrapped, target);
    // Whatever the format gives is a plain number, or the value is none ("0x1F" stays no number:
    // a server would read its own hexadecimal literal).
    std::string probe = Trim(n);
    if (NumberFormatParser->LocaleSeparator != '.')
        std::replace(probe.begin(), probe.end(), NumberFormatParser->LocaleSeparator, '.');
    if (!IsNumberLiteral(probe)) RefuseNumberText(index, value);
    return FitNumberText(c, n, value);
}

void TValueFitter::RefuseNumberText(int index, const std::string& value) {
    throw EConvertError("\"" + value + "\" is not a valid number (column " + ColumnName(index) + ")");
}

std::string TValueFitter::NonFiniteLiteral(int index, const std::string& value, const std::string& word) {
    const std::string literal = Dialect ? Dialect->GetNonFiniteLiteral(word) : std::string();
    if (literal.empty())
        throw EConvertError("\"" + value + "\" is not a finite number, and the number column " +
                            ColumnName(index) + " of " + Props().DBType + " cannot store " + word);
    // The kind has the value, but not every type of it does (an integer none, numeric(10,2) no
    // infinity).
    const TFitColumn& c = Column(index);
    if (!(word == "NaN" ? c.Capacity.HoldsNaN : c.Capacity.HoldsInfinity))
        throw EConvertError("\"" + value + "\" is not a finite number" +
                            (Trim(value) == word ? std::string() : " (" + word + ")") + ", which column " +
                            c.Name + " (" + TypeForMessage(c) + ") cannot hold");
    return literal;
}

TNumberValue TValueFitter::FitNumberValue(int index, const std::string& value, const std::string& target,
                                          bool sourceNull) {
    TNumberValue out;
    const bool literal = target != "DB";
    // Binary data of no bytes is binary data: no number, where other binary data is refused too.
    if (value.empty() && !sourceNull && IsBinarySource(index) && SourceMarksNulls)
        RefuseBinaryInNumber(Column(index));
    // A plain number of a column read as plain numbers is its own literal.
    const auto& formats = Props().NumberFormats;
    if (literal && static_cast<size_t>(index) < formats.size() &&
        formats[static_cast<size_t>(index)] == nfNormal && IsNumberLiteral(value) && !IsBinarySource(index)) {
        out.Kind = TNumberValue::Number;
        out.Text = FitNumberText(Column(index), value, value);
        return out;
    }
    const std::string text = Trim(LineBreaksToSpaces(value));
    // Before the empty texts: a NaN of the source is a number, never a NULL.
    if (std::string word = NonFiniteWord(text); !word.empty()) {
        NonFiniteLiteral(index, value, word);
        out.Kind = TNumberValue::NonFinite;
        out.Text = std::move(word);
        return out;
    }
    if (IsEmptyValueText(LowerCase(text))) return out;
    out.Kind = TNumberValue::Number;
    out.Text = Trim(FitNumber(index, text, target));
    return out;
}

void TValueFitter::RefuseNul(int index, bool inLiteral) const {
    throw EConvertError("The value holds the character U+0000 (NUL), which " + Props().DBType +
                        (inLiteral ? " statements cannot carry in a literal" : " cannot store in a text") +
                        " (column " + ColumnName(index) + ")");
}

void TValueFitter::CheckLiteralNul(int index, std::string_view value) const {
    if (RefusesNulLiterals && HoldsNul(value)) RefuseNul(index, NulInTexts);
}

void TValueFitter::CheckDateText(int index, const std::string& value) {
    const TFitColumn& c = Column(index);
    const std::string& format = c.DateFormat;
    if (format.empty() || SameText(format, kAutoDetect) || SameText(format, kDetectPerRecord)) return;
    if (c.DateLayout.empty()) return;
    TDateTextParts parts;
    if (!DateFormatParser->SplitDateText(value, c.DateLayout, parts)) {
        // A layout without parts to split (ISODate, spreadsheet serials) is read by the server.
        if (DateFormatParser->ReadsWhole(value, c.DateLayout)) return;
        throw EConvertError("\"" + value + "\" does not read by the date format \"" +
                            Props().DateFormats.Values(ColumnName(index)) + "\" of column " +
                            ColumnName(index));
    }
    if (!DateTextPartsExist(parts))
        throw EConvertError("\"" + value + "\" names no date or time of day that exists (date format \"" +
                            Props().DateFormats.Values(ColumnName(index)) + "\" of column " +
                            ColumnName(index) + ")");
}

void TValueFitter::ReadUnformattedDateText(int index, std::string& text) {
    if (Column(index).ReadsUnformattedDates)
        text = ReadUnformattedDate(*DateFormatParser, text, ColumnName(index));
}

std::string TValueFitter::ConvertDateValue(int index, const std::string& value) {
    CheckDateText(index, value);
    return DateFormatParser->ConvertValue(value, Column(index).DateFormat);
}

void TValueFitter::CheckDateTakesText(int index, std::string_view value) {
    const TFitColumn& c = Column(index);
    if (c.Type != ftDate && c.Type != ftDateTime && c.Type != ftTimeStamp) return;
    TDateTextParts parts;
    if (!ReadTimeAlone(value, parts)) return;
    throw EConvertError("\"" + std::string(value) + "\" is a time of day without a date, which column " +
                        c.Name + " (" + TypeForMessage(c) + ") cannot take");
}

void TValueFitter::CheckTimeOfDay(int index, std::string_view value) {
    const TFitColumn& c = Column(index);
    if (!c.Capacity.TimeOfDay) return;
    TDateTextParts parts;
    if (!ReadTimeAlone(value, parts) || DateTextPartsExist(parts)) return;
    throw EConvertError("\"" + std::string(value) + "\" names no time of day that exists, which column " +
                        c.Name + " (" + TypeForMessage(c) + ") holds");
}

void TValueFitter::CheckDateYears(int index, std::string_view value) {
    // The source's date beyond what a date text can say (a MongoDB date of the year 10000, or
    // before the year 1) comes as its Extended JSON.
    if (value.empty() || value[0] != '{' || value.find("\"$date\"") == std::string_view::npos) return;
    const TFitColumn& c = Column(index);
    throw EConvertError(ShortQuoted(value) + " is a date outside the years 1 to 9999, which column " +
                        c.Name + " (" + TypeForMessage(c) + ") cannot take");
}

void TValueFitter::CheckDateRange(int index, std::string_view converted, const std::string& value,
                                  const TDateTime* stamp) {
    const TFitColumn& c = Column(index);
    const TColumnCapacity& cap = c.Capacity;
    if (cap.MinDateTime.empty() && cap.MaxDateTime.empty()) return;
    // The instant as "yyyy-mm-dd hh:nn:ss.f" in UTC, whose texts compare as their instants do.
    std::string iso;
    if (stamp) {
        iso = FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", *stamp);
    } else {
        iso = std::string(converted);
        TDateFormatParser::ShiftOffsetToUtc(iso, false);
        if (iso.size() > 10 && iso[10] == 'T') iso[10] = ' ';
        thread_local TRegExpr isoText("^\\d{4}-\\d{2}-\\d{2}(?: \\d{2}:\\d{2}(?::\\d{2}(?:\\.\\d+)?)?)?$");
        if (!isoText.Exec(iso)) {
            // A text the column's format reads (MySQL's str_to_date): read here as the loader
            // reads it; one the program does not read is the server's to judge.
            TDateTime t = 0;
            try {
                ReadDateTime(index, value, t);
            } catch (const EConvertError&) {
                return;
            }
            iso = FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", t);
        }
    }
    if ((!cap.MinDateTime.empty() && iso < cap.MinDateTime) ||
        (!cap.MaxDateTime.empty() && iso > cap.MaxDateTime))
        throw EConvertError("\"" + value + "\" is outside the range of column " + c.Name + " (" +
                            TypeForMessage(c) + "), " + cap.MinDateTime + " to " + cap.MaxDateTime + " UTC");
}

bool TValueFitter::ReadTimeAlone(std::string_view value, TDateTextParts& parts) {
    // h:nn, h:nn:ss, h:nn:ss.zzz, with or without am/pm: no date in it.
    size_t i = 0;
    auto digits = [&](size_t most) {
        const size_t from = i;
        while (i < value.size() && i - from < most && IsDigit(value[i])) ++i;
        return i - from;
    };
    auto take = [&](size_t from) { return std::string(value.substr(from, i - from)); };
    size_t from = i;
    if (digits(2) == 0 || i >= value.size() || value[i] != ':') return false;
    parts = TDateTextParts();
    parts.Hour = take(from);
    ++i;
    from = i;
    if (digits(2) != 2) return false;
    parts.Minute = take(from);
    if (i < value.size() && value[i] == ':') {
        ++i;
        from = i;
        if (digits(2) != 2) return false;
        parts.Second = take(from);
        if (i < value.size() && (value[i] == '.' || value[i] == ',')) {
            ++i;
            from = i;
            if (digits(9) == 0) return false;
            parts.Fraction = take(from);
        }
    }
    std::string_view rest = TrimView(value.substr(i));
    if (!rest.empty() && !SameText(rest, "am") && !SameText(rest, "pm")) return false;
    if (!rest.empty()) {
        // A 12-hour clock: 12 AM is midnight, 12 PM noon; an hour beyond 12 names no time.
        const int hour = std::stoi(parts.Hour);
        parts.Hour =
            hour < 1 || hour > 12 ? "99" : std::to_string(hour % 12 + (SameText(rest, "pm") ? 12 : 0));
    }
    return true;
}

void TValueFitter::CheckFraction(int index, std::string_view converted, std::string_view value) {
    const TFitColumn& c = Column(index);
    const int keeps = c.Capacity.FractionDigits;
    if (keeps < 0) return;
    // The digits after the point that follows the seconds (the last ":" of the text).
    const size_t colon = converted.rfind(':');
    if (colon == std::string_view::npos) return;
    size_t dot = colon + 1;
    while (dot < converted.size() && IsDigit(converted[dot])) ++dot;
    if (dot >= converted.size() || converted[dot] != '.') return;
    size_t end = dot + 1;
    while (end < converted.size() && IsDigit(converted[end])) ++end;
    std::string_view fraction = converted.substr(dot + 1, end - dot - 1);
    while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
    if (static_cast<int>(fraction.size()) <= keeps) return;
    throw EConvertError("\"" + std::string(value) + "\" has " +
                        (keeps == 0 ? std::string("a fraction of a second")
                                    : "more digits of a second than " + IntToStr(keeps)) +
                        ", which column " + c.Name + " (" + TypeForMessage(c) + ") does not keep");
}

void TValueFitter::FitDateText(int index, std::string& text) {
    const TFitColumn& c = Column(index);
    if ((!c.DateOnly && !c.TimeOnly) || text.size() <= 10 || (text[10] != ' ' && text[10] != 'T')) return;
    for (size_t i = 0; i < 10; ++i)
        if (i == 4 || i == 7 ? text[i] != '-' : text[i] < '0' || text[i] > '9') return;
    if (c.DateOnly)
        text.resize(10);
    else
        text.erase(0, 11);
}

std::string_view TValueFitter::DateText(std::string_view value, std::string& buffer) {
    if (!Contains(value, '\r') && !Contains(value, '\n')) return TrimView(value);
    buffer = LineBreaksToSpaces(value);
    return TrimView(buffer);
}

bool TValueFitter::IsNullNumberText(const std::string& text) {
    return NonFiniteWord(text).empty() && IsEmptyValueText(LowerCase(text));
}

bool TValueFitter::IsNullDateText(std::string_view text) {
    return IsEmptyOrZeroDateText(text) || SameText(text, "null");
}

bool TValueFitter::FitDateValue(int index, std::string_view value, std::string& out) {
    std::string text(DateText(value, Buffer));
    if (IsNullDateText(text)) return false;
    CheckDateYears(index, text);
    CheckDateTakesText(index, text);
    CheckTimeOfDay(index, text);
    ReadUnformattedDateText(index, text);
    out = ConvertDateValue(index, text);
    CheckFraction(index, out, text);
    CheckDateRange(index, out, text);
    if (Dialect && Dialect->PadsIsoDates()) out = PadIsoDate(out, Column(index).DateFormat);
    FitDateText(index, out);
    return true;
}

bool TValueFitter::FitDateTime(int index, std::string_view value, TDateTime& out) {
    std::string text(DateText(value, Buffer));
    if (IsNullDateText(text)) return false;
    CheckDateYears(index, text);
    CheckDateTakesText(index, text);
    CheckTimeOfDay(index, text);
    if (Column(index).Unformatted) text = ReadUnformattedDate(*DateFormatParser, text, ColumnName(index));
    CheckDateText(index, text);
    ReadDateTime(index, text, out);
    // A date-time holds milliseconds: only a column of fewer digits can refuse them.
    if (const int keeps = Column(index).Capacity.FractionDigits; keeps >= 0 && keeps < 3)
        CheckFraction(index, FormatDateTime("hh:nn:ss.zzz", out), text);
    CheckDateRange(index, std::string_view(), text, &out);
    return true;
}

void TValueFitter::ReadDateTime(int index, const std::string& text, TDateTime& out) {
    const TFitColumn& c = Column(index);
    const std::string& own = c.DateFormat;
    if (!own.empty() && !SameText(own, kAutoDetect)) {
        out = DateFormatParser->ParseDateTime(text, c.DateLayout.empty() ? own : c.DateLayout);
        return;
    }
    std::string& format = DetectedFormats[static_cast<size_t>(index)];
    if (format.empty()) {
        // An ISO text (one with a UTC offset as its UTC time) is read as it stands; any other text
        // by the layout detected from the first one that has a known layout.
        std::string iso = text;
        TDateFormatParser::ShiftOffsetToUtc(iso, false);
        if (TryIsoStrToDateTime(iso, out)) return;
        const std::string detected = DateFormatParser->DetectRawFormat(text);
        if (detected == kCannotDetect) {
            out = DateFormatParser->ParseDateTime(text, detected);
            return;
        }
        format = detected;
    }
    out = DateFormatParser->ParseDateTime(text, format);
}

}  // namespace quorlix
