#include "transfer/write/UValueFitter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/UDBUtil.h"
#include "app/UDateTimeText.h"
#include "app/ULog.h"
#include "app/UStringUtils.h"
#include "db/dialect/UDBHelper.h"
#include "db/dialect/UDateFormatParser.h"
#include "db/dialect/UNumberFormatParser.h"
#include "db/dialect/UUnformattedDate.h"
#include "platform/dac/UDBValue.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"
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

}  // namespace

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
        "uuid",      "json",     "jsonb",      "user-defined", "array", "enum(", "bytea",   "blob", "binary",
        "varbinary", "tinyblob", "mediumblob", "longblob",     "inet",  "cidr",  "macaddr", "xml"};
    for (std::string_view t : kTypes) {
        if (declaredType == t) return true;
        if (t.back() == '(' || t == "binary" || t == "varbinary") {
            if (StartsWith(declaredType, t)) return true;
        }
    }
    return declaredType.size() > 2 && declaredType.substr(declaredType.size() - 2) == "[]";
}

int DeclaredScale(TFieldType type, std::string_view declaredType) {
    if (IsInt32FieldType(type) || type == ftLargeint) return 0;
    if (type != ftBCD && type != ftFMTBcd) return -1;
    const size_t open = declaredType.find('('), close = declaredType.find(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return -1;
    const std::string_view inside = declaredType.substr(open + 1, close - open - 1);
    const size_t comma = inside.find(',');
    const std::string precision = Trim(std::string(inside.substr(0, comma)));
    int p = 0;
    if (!TryStrToInt(precision, p)) return -1;
    // decimal(p) has no digits after the point.
    if (comma == std::string_view::npos) return 0;
    int s = 0;
    return TryStrToInt(Trim(std::string(inside.substr(comma + 1))), s) && s >= 0 ? s : -1;
}

TFitColumn DescribeFitColumn(const std::string& name, TFieldType type, const std::string& declaredType) {
    TFitColumn c;
    c.Name = name;
    c.Type = type;
    c.DeclaredType = LowerCase(Trim(declaredType));
    c.ExactNumber = IsNumberColumnFieldType(type) && type != ftFloat;
    c.Scale = c.ExactNumber ? DeclaredScale(type, c.DeclaredType) : -1;
    c.EmptyIsNull = EmptyIsNullIn(type, c.DeclaredType);
    return c;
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
    if (!column.ExactNumber) return number;
    const std::string t = Trim(number);
    if (!IsNumberLiteral(t)) return number;
    std::string plain = PlainNumberText(t);
    if (column.Scale < 0) return plain;
    const size_t dot = plain.find('.');
    if (dot == std::string::npos) return plain;
    std::string fraction = plain.substr(dot + 1);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (fraction.size() > static_cast<size_t>(column.Scale)) {
        if (column.Scale == 0)
            throw EConvertError("\"" + value + "\" has a fraction, which column " + column.Name + " (" +
                                TypeForMessage(column) + ") cannot hold");
        throw EConvertError("\"" + value + "\" has more digits after the point than column " + column.Name +
                            " (" + TypeForMessage(column) + ") holds");
    }
    // An integer column gets the whole number ("5.0" is 5): some servers refuse a point there.
    if (column.Scale == 0) return plain.substr(0, dot);
    // Zeros beyond the column's scale go: the value is the same, and a server whose literals hold
    // 18 digits (Firebird) refuses "1.00000000000000000000" as a statement's token.
    if (plain.size() - dot - 1 > static_cast<size_t>(column.Scale)) plain.resize(dot + 1 + column.Scale);
    return plain;
}

void RefuseBinaryInNumber(const TFitColumn& column) {
    throw EConvertError("The value is binary data, which the number column " + column.Name + " (" +
                        TypeForMessage(column) + ") cannot hold");
}

std::string UnwrapParenthesizedNumber(const std::string& value) {
    const std::string trimmed = Trim(value);
    const size_t open = trimmed.find('(');
    if (open == std::string::npos) return value;
    const size_t close = trimmed.find(')', open + 1);
    const std::string inner = Trim(close == std::string::npos ? trimmed.substr(open + 1)
                                                              : trimmed.substr(open + 1, close - open - 1));
    const std::string prefix = Trim(trimmed.substr(0, open));
    // Accounting notation writes a negative amount in parentheses; a word before the parenthesis
    // ("NumberInt", "NumberLong") is a wrapper around the number.
    if (prefix.empty()) return StartsStr("-", inner) ? inner : "-" + inner;
    if (prefix == "$" || SameText(prefix, "US$"))
        return prefix + (StartsStr("-", inner) ? inner : "-" + inner);
    return inner;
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
        c = DescribeFitColumn(name, type, p.FieldDBTypes.Values(name));
        // A kind whose number columns keep any number loses nothing to a fraction.
        if (Dialect && Dialect->NumberColumnsKeepAnyNumber()) c.Scale = -1;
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
    return std::any_of(Columns.begin(), Columns.end(), [](const TFitColumn& c) { return c.Variant; });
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
    // value of the column (one of fixed length pads it as its server does).
    return !IsBinarySource(index) || sourceNull;
}

bool TValueFitter::IsNullKeyValue(int index, const std::string& value, bool sourceNull) {
    const TFitColumn& c = Column(index);
    // Every text that a write method binds or writes as NULL in this column.
    if (IsNull(index, value, sourceNull)) return true;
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
    return IsBinarySource(index) && (Column(index).Binary || Column(index).Variant) &&
           HexToBytes(value, bytes);
}

bool TValueFitter::TakesNumber(int index, std::string_view value, bool& isInteger) {
    const size_t at = static_cast<size_t>(index);
    return at < NumberSourceColumns.size() && NumberSourceColumns[at] && Column(index).Variant &&
           IsExactNumberText(value, isInteger);
}

bool TValueFitter::ParseBoolean(int index, const std::string& value) {
    bool b = false;
    if (TryStrToBool(Trim(value), b)) return b;
    // Boolean words ("yes", "n", ...) read through the column's number format.
    const std::string n = Trim(ParseNumber(index, value, "DB"));
    if ((n == "1" || n == "0") && NumberFormatParser->DetectFormat(value) == nfBoolean) return n == "1";
    throw EConvertError("\"" + value + "\" is not a valid Boolean");
}

bool TValueFitter::FitBoolean(int index, const std::string& value, bool& out) {
    if (IsNullBooleanText(value)) return false;
    out = ParseBoolean(index, value);
    return true;
}

std::string TValueFitter::ParseNumber(int index, const std::string& value, const std::string& target) {
    TFieldProperties& p = *FieldProperties;
    if (p.NumberFormats.size() != p.SelectedFieldNames.Count()) p.ResetNumberFormats();
    TNumberFormat& format = p.NumberFormats[static_cast<size_t>(index)];
    if (format == nfUndefined) {
        format = NumberFormatParser->DetectFormat(value);
        TLog::Global().Debug("In TSqlCreator.ParseNumber, " +
                             p.SelectedFieldNames[static_cast<size_t>(index)] + " => " +
                             NumberFormatToName(format));
    }
    if (!NumberFormatParser->GroupsWithoutDoubt(value, format)) {
        const char group = NumberFormatParser->DroppedGroupSeparator(value, format);
        throw EConvertError(
            "\"" + value + "\" is no number in column " + p.SelectedFieldNames[static_cast<size_t>(index)] +
            ": its \"" + std::string(1, group) +
            "\" is neither the decimal point nor a thousands separator of the column's number format");
    }
    return NumberFormatParser->ConvertNumber(value, format, target);
}

std::string TValueFitter::FitNumber(int index, const std::string& value, const std::string& target) {
    const TFitColumn& c = Column(index);
    std::string bytes;
    if (IsBinarySource(index) && HexToBytes(Trim(value), bytes)) RefuseBinaryInNumber(c);
    const std::string n = ParseNumber(index, UnwrapParenthesizedNumber(value), target);
    return FitNumberText(c, n, value);
}

std::string TValueFitter::NonFiniteLiteral(int index, const std::string& value, const std::string& word) {
    const std::string literal = Dialect ? Dialect->GetNonFiniteLiteral(word) : std::string();
    if (literal.empty())
        throw EConvertError("\"" + value + "\" is not a finite number, and the number column " +
                            ColumnName(index) + " of " + Props().DBType + " cannot store " + word);
    return literal;
}

TNumberValue TValueFitter::FitNumberValue(int index, const std::string& value, const std::string& target) {
    TNumberValue out;
    const bool literal = target != "DB";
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
    if (literal && !IsNumberLiteral(out.Text))
        throw EConvertError("\"" + value + "\" is not a valid number (column " + ColumnName(index) + ")");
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
    ReadUnformattedDateText(index, text);
    out = ConvertDateValue(index, text);
    if (Dialect && Dialect->PadsIsoDates()) out = PadIsoDate(out, Column(index).DateFormat);
    FitDateText(index, out);
    return true;
}

bool TValueFitter::FitDateTime(int index, std::string_view value, TDateTime& out) {
    std::string text(DateText(value, Buffer));
    if (IsNullDateText(text)) return false;
    if (Column(index).Unformatted) text = ReadUnformattedDate(*DateFormatParser, text, ColumnName(index));
    CheckDateText(index, text);
    const TFitColumn& c = Column(index);
    const std::string& own = c.DateFormat;
    if (!own.empty() && !SameText(own, kAutoDetect)) {
        out = DateFormatParser->ParseDateTime(text, c.DateLayout.empty() ? own : c.DateLayout);
        return true;
    }
    std::string& format = DetectedFormats[static_cast<size_t>(index)];
    if (format.empty()) {
        // An ISO text (one with a UTC offset as its UTC time) is read as it stands; any other text
        // by the layout detected from the first one that has a known layout.
        std::string iso = text;
        TDateFormatParser::ShiftOffsetToUtc(iso, false);
        if (TryIsoStrToDateTime(iso, out)) return true;
        const std::string detected = DateFormatParser->DetectRawFormat(text);
        if (detected == kCannotDetect) {
            out = DateFormatParser->ParseDateTime(text, detected);
            return true;
        }
        format = detected;
    }
    out = DateFormatParser->ParseDateTime(text, format);
    return true;
}

}  // namespace quorlix
