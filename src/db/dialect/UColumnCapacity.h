#pragma once
// TColumnCapacity: what a column of a target can hold, read from the type the catalog declares
// for it ("varchar(10)", "numeric(5,-2)", "tinyint(1)", "timestamp(0) without time zone"): the
// longest text in characters and in bytes, the digits of a number before and after the point,
// the range of the type's own values and the digits of a second a date-time keeps. A value beyond
// it would be cut, rounded or clipped by the server (some do so without a word), so the value
// fitter refuses such a value by name before it is written (TValueFitter).
//
// ReadColumnCapacity is the reading every kind shares; a kind whose type names mean more (MySQL's
// TEXT and its whole seconds, ENUM, SET, BIT and TIMESTAMP, PostgreSQL's money and uuid, DBF's
// currency) or less (SQLite, which holds any value in any column but a STRICT table's) answers
// through TDBHelper::GetColumnCapacity.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dac/UFieldTypes.h"

namespace quorlix {

struct TColumnCapacity {
    // The most characters (code points) and bytes (of the UTF-8 text, or of binary data) a value
    // may have; -1: no limit known.
    int64_t MaxChars = -1;
    int64_t MaxBytes = -1;
    // A number's digits: Precision in all (-1: no limit known), Scale after the point when
    // HasScale (negative: that many digits before the point are zeros, numeric(5,-2) keeps
    // hundreds).
    int Precision = -1;
    bool HasScale = false;
    int Scale = 0;
    // The range of the type's own values as plain decimal texts ("-128", "92233720368547758.07");
    // empty: none beyond the digits.
    std::string Min, Max;
    // The digits of a second a date-time or time keeps; -1: no limit known (milliseconds kept).
    int FractionDigits = -1;
    // The numbers that are not finite the type holds, where the kind has them at all
    // (TDBHelper::GetNonFiniteLiteral): an integer holds none, a decimal of declared digits NaN
    // alone (PostgreSQL's numeric(10,2) overflows on an infinity), money none.
    bool HoldsNaN = true;
    bool HoldsInfinity = true;
    // A floating-point type: the bits of its numbers, 64 (a double) or 32 (PostgreSQL's real,
    // MySQL's and Firebird's FLOAT); 0 for any other type. A number beyond its range, or one whose
    // nearest value of those bits reads back as another number (9007199254740993 as a double), it
    // would change.
    int FloatBits = 0;
    // A time type whose values are times of day (0:00 to 24:00), not MySQL's TIME, which holds a
    // span of up to 838 hours.
    bool TimeOfDay = false;
    // A time type that holds that span (MySQL's TIME, -838:59:59 to 838:59:59): its value goes as
    // the text the server reads, never as a date-time, which holds no time beyond a day's.
    bool TimeSpan = false;
    // An integer type whose text is its bytes (MySQL's BIT(n) reads the text "3" as the byte
    // 0x33): a number goes there as a number, never as its digits.
    bool Bits = false;
    // The range of a date-time type narrower than the program's dates (years 1 to 9999), as
    // "yyyy-mm-dd hh:nn:ss.zzz" in UTC, both included: MySQL's TIMESTAMP. Empty: none.
    std::string MinDateTime, MaxDateTime;
    // What a text must be for the type to take it as it is.
    enum class TTextRule {
        Any,
        Json,     // a JSON text (json, jsonb, MySQL's JSON)
        Uuid,     // a UUID as PostgreSQL reads one
        Member,   // one of Members, spelled as declared (MySQL's ENUM)
        Members,  // Members joined by ",", each once and in their declared order (MySQL's SET)
    };
    TTextRule Text = TTextRule::Any;
    std::vector<std::string> Members;

    // Nothing is known of the number's digits, range and values.
    void ClearNumber();
};

// The capacity of a column of field type type declared as declaredType (any letter case), as most
// kinds spell their types: the length of character types (varchar(n), char(n), character
// varying(n), nvarchar(n), ...) in characters and of binary(n)/varbinary(n) in bytes; decimal(p,s),
// numeric(p) and number(p,s) digits; a floating-point type written with digits (double(10,2),
// float(7,2)) as a decimal's; the ranges of smallint, integer, bigint, tinyint and mediumint
// (unsigned where the type says so; by the field type where the declared type names none); the
// digits of a second of timestamp(p), datetime(p) and time(p); the bits of floating-point types
// (real, float4, float(p) to 24 single; double, double precision, float8, float doubles); the
// non-finite numbers integers and decimals of declared digits lack; the time of day of time and
// timetz; the JSON texts of json and jsonb.
TColumnCapacity ReadColumnCapacity(std::string_view declaredType, TFieldType type);

// The parts of a declared type: its name before "(" (trimmed, lower case, blanks single), the
// numbers inside the parentheses (none where a part is no whole number, as in varchar(max)) and
// the words after them.
struct TDeclaredType {
    std::string Name;
    int Arguments = 0;  // how many parts the parentheses hold
    std::optional<int64_t> First, Second;
    std::string After;
    // "unsigned" follows the name or the parentheses (MySQL's "int(10) unsigned").
    bool Unsigned() const;
};
TDeclaredType SplitDeclaredType(std::string_view declaredType);

// The range of a signed or unsigned integer of that many bits as decimal texts.
void SetIntegerRange(TColumnCapacity& capacity, int bits, bool isUnsigned);

// The members of a declared ENUM or SET, spelled as declared: "enum('a','it''s')" gives a and it's.
// None where declaredType lists none.
std::vector<std::string> DeclaredMembers(std::string_view declaredType);

}  // namespace quorlix
