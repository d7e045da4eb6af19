#include "db/dialect/UColumnCapacity.h"

#include <charconv>

#include "app/UDBUtil.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    for (std::string_view n : names)
        if (name == n) return true;
    return false;
}

std::optional<int64_t> WholeNumber(std::string_view text) {
    const std::string t = Trim(std::string(text));
    int64_t n = 0;
    const char* end = t.data() + t.size();
    const auto r = std::from_chars(t.data(), end, n);
    if (t.empty() || r.ec != std::errc() || r.ptr != end) return std::nullopt;
    return n;
}

// The bits of an integer type's values by its name; 0 for another type.
int IntegerBits(std::string_view name) {
    if (IsOneOf(name, {"tinyint", "int1"})) return 8;
    if (IsOneOf(name, {"smallint", "int2", "smallserial"})) return 16;
    if (IsOneOf(name, {"mediumint", "int3"})) return 24;
    if (IsOneOf(name, {"integer", "int", "int4", "serial"})) return 32;
    if (IsOneOf(name, {"bigint", "int8", "bigserial"})) return 64;
    return 0;
}

// The bits of a floating-point type's numbers by its name (real and float4 are single, float of
// up to 24 binary digits too; float alone is a double, as PostgreSQL and SQL Server read it); 0
// for another type.
int FloatBitsOf(const std::string& name, const TDeclaredType& t) {
    if (IsOneOf(name, {"real", "float4"})) return 32;
    if (IsOneOf(name, {"double", "double precision", "float8"})) return 64;
    if (name == "float") return t.Arguments == 1 && t.First && *t.First >= 1 && *t.First <= 24 ? 32 : 64;
    return 0;
}

int IntegerBitsOfFieldType(TFieldType type) {
    switch (type) {
        case ftSmallint:
        case ftWord: return 16;
        case ftInteger:
        case ftAutoInc: return 32;
        case ftLargeint: return 64;
        default: return 0;
    }
}

}  // namespace

void TColumnCapacity::ClearNumber() {
    Precision = -1;
    HasScale = false;
    Scale = 0;
    Min.clear();
    Max.clear();
    HoldsNaN = true;
    HoldsInfinity = true;
    FloatBits = 0;
}

bool TDeclaredType::Unsigned() const {
    return After.find("unsigned") != std::string::npos || Name.find(" unsigned") != std::string::npos;
}

TDeclaredType SplitDeclaredType(std::string_view declaredType) {
    TDeclaredType t;
    const std::string text = LowerCase(Trim(std::string(declaredType)));
    const size_t open = text.find('(');
    const size_t close = open == std::string::npos ? std::string::npos : text.find(')', open);
    std::string name = Trim(text.substr(0, open));
    // "double  precision" and "character\tvarying" name the same types.
    std::string single;
    for (char c : name) {
        const bool blank = static_cast<unsigned char>(c) <= ' ';
        if (blank && (single.empty() || single.back() == ' ')) continue;
        single += blank ? ' ' : c;
    }
    t.Name = single;
    if (open == std::string::npos || close == std::string::npos) return t;
    const std::string inside = text.substr(open + 1, close - open - 1);
    const size_t comma = inside.find(',');
    t.Arguments = Trim(inside).empty() && comma == std::string::npos ? 0 : comma == std::string::npos ? 1 : 2;
    t.First = WholeNumber(inside.substr(0, comma));
    if (comma != std::string::npos) t.Second = WholeNumber(inside.substr(comma + 1));
    t.After = Trim(text.substr(close + 1));
    return t;
}

void SetIntegerRange(TColumnCapacity& capacity, int bits, bool isUnsigned) {
    // 2^bits as decimal digits is beyond int64 for 64 bits unsigned: the texts are written out.
    static constexpr struct {
        int Bits;
        const char* SignedMin;
        const char* SignedMax;
        const char* UnsignedMax;
    } kRanges[] = {
        {8, "-128", "127", "255"},
        {16, "-32768", "32767", "65535"},
        {24, "-8388608", "8388607", "16777215"},
        {32, "-2147483648", "2147483647", "4294967295"},
        {64, "-9223372036854775808", "9223372036854775807", "18446744073709551615"},
    };
    for (const auto& r : kRanges) {
        if (r.Bits != bits) continue;
        capacity.Min = isUnsigned ? "0" : r.SignedMin;
        capacity.Max = isUnsigned ? r.UnsignedMax : r.SignedMax;
        capacity.HasScale = true;
        capacity.Scale = 0;
        capacity.HoldsNaN = false;
        capacity.HoldsInfinity = false;
        return;
    }
}

std::vector<std::string> DeclaredMembers(std::string_view declaredType) {
    std::vector<std::string> members;
    const size_t open = declaredType.find('(');
    if (open == std::string_view::npos) return members;
    // 'a','it''s': each member in quotes, a quote inside doubled.
    size_t i = open + 1;
    while (i < declaredType.size()) {
        while (i < declaredType.size() && declaredType[i] == ' ') ++i;
        if (i >= declaredType.size() || declaredType[i] != '\'') break;
        std::string member;
        for (++i; i < declaredType.size(); ++i) {
            if (declaredType[i] != '\'') {
                member += declaredType[i];
            } else if (i + 1 < declaredType.size() && declaredType[i + 1] == '\'') {
                member += '\'';
                ++i;
            } else {
                break;
            }
        }
        if (i >= declaredType.size()) return {};  // no closing quote: nothing sure
        members.push_back(std::move(member));
        ++i;
        while (i < declaredType.size() && declaredType[i] == ' ') ++i;
        if (i < declaredType.size() && declaredType[i] == ',') ++i;
    }
    return members;
}

TColumnCapacity ReadColumnCapacity(std::string_view declaredType, TFieldType type) {
    TColumnCapacity c;
    const TDeclaredType t = SplitDeclaredType(declaredType);
    const std::string& n = t.Name;
    const bool oneNumber = t.Arguments == 1 && t.First && *t.First >= 0;
    if (IsOneOf(n, {"varchar", "character varying", "char", "character", "nvarchar", "nchar", "varchar2",
                    "nvarchar2", "national character varying", "national character", "bpchar", "text"})) {
        // text(n) is a character type of some kinds; a text without a length has no limit here.
        if (oneNumber) c.MaxChars = *t.First;
        return c;
    }
    if (IsOneOf(n, {"binary", "varbinary"})) {
        if (oneNumber) c.MaxBytes = *t.First;
        return c;
    }
    if (IsOneOf(n, {"decimal", "numeric", "number", "dec"})) {
        if (t.First && *t.First > 0) {
            c.Precision = static_cast<int>(*t.First);
            c.HasScale = true;
            // decimal(p) has no digits after the point.
            c.Scale = t.Arguments == 2 ? (t.Second ? static_cast<int>(*t.Second) : 0) : 0;
            // A scale no server has (a driver's misreading of a negative one: numeric(5,2046))
            // says nothing sure.
            if (t.Arguments == 2 && (!t.Second || *t.Second > 1000 || *t.Second < -1000)) c.ClearNumber();
        }
        // A decimal of declared digits overflows on an infinity.
        if (c.Precision >= 0) c.HoldsInfinity = false;
        if (IsInt32FieldType(type) || type == ftLargeint) {
            c.HasScale = true;
            if (c.Scale > 0) c.Scale = 0;
            c.HoldsNaN = false;
            c.HoldsInfinity = false;
        }
        return c;
    }
    if (const int bits = FloatBitsOf(n, t); bits > 0) {
        c.FloatBits = bits;
        if (t.Arguments == 2 && t.First && t.Second && *t.First > 0 && *t.Second >= 0) {
            // Digits before and after the point, as MySQL's DOUBLE(10,2) rounds to them.
            c.Precision = static_cast<int>(*t.First);
            c.HasScale = true;
            c.Scale = static_cast<int>(*t.Second);
        }
        return c;
    }
    if (const int bits = IntegerBits(n.substr(0, n.find(' '))); bits > 0) {
        // MySQL's int(11) gives a display width, not digits.
        SetIntegerRange(c, bits, t.Unsigned());
        return c;
    }
    if (IsOneOf(n,
                {"timestamp", "datetime", "time", "datetime2", "timestamptz", "timetz", "datetimeoffset"}) ||
        n.starts_with("time with")) {
        if (oneNumber) c.FractionDigits = static_cast<int>(*t.First);
        c.TimeOfDay = n == "time" || n == "timetz" || n.starts_with("time with");
        return c;
    }
    if (IsOneOf(n, {"json", "jsonb"})) {
        c.Text = TColumnCapacity::TTextRule::Json;
        return c;
    }
    if (n.empty() && type == ftFloat) {
        // A floating-point column the catalog names no type of is the provider's double.
        c.FloatBits = 64;
        return c;
    }
    if (IsDateTimeFieldType(type) || !IsNumberColumnFieldType(type) || type == ftFloat) return c;
    if (const int bits = IntegerBitsOfFieldType(type); bits > 0) SetIntegerRange(c, bits, false);
    return c;
}

}  // namespace quorlix
