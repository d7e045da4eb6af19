#include "transfer/write/UValueFitter.h"

#include <cstdlib>

#include "app/UDBUtil.h"
#include "platform/dac/UDBValue.h"
#include "platform/rtl/USysUtils.h"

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
    return plain;
}

void RefuseBinaryInNumber(const TFitColumn& column) {
    throw EConvertError("The value is binary data, which the number column " + column.Name + " (" +
                        TypeForMessage(column) + ") cannot hold");
}

}  // namespace quorlix
