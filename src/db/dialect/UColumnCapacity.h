#pragma once
// TColumnCapacity: what a column of a target can hold, read from the type the catalog declares
// for it ("varchar(10)", "numeric(5,-2)", "tinyint(1)", "timestamp(0) without time zone"): the
// longest text in characters and in bytes, the digits of a number before and after the point,
// the range of the type's own values and the digits of a second a date-time keeps. A value beyond
// it would be cut, rounded or clipped by the server (some do so without a word), so the value
// fitter refuses such a value by name before it is written (TValueFitter).
//
// ReadColumnCapacity is the reading every kind shares; a kind whose type names mean more (MySQL's
// TEXT and its whole seconds, PostgreSQL's money, DBF's currency) or less (SQLite, which holds any
// value in any column) answers through TDBHelper::GetColumnCapacity.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

    // Nothing is known of the number's digits and range.
    void ClearNumber();
};

// The capacity of a column of field type type declared as declaredType (any letter case), as most
// kinds spell their types: the length of character types (varchar(n), char(n), character
// varying(n), nvarchar(n), ...) in characters and of binary(n)/varbinary(n) in bytes; decimal(p,s),
// numeric(p) and number(p,s) digits; a floating-point type written with digits (double(10,2),
// float(7,2)) as a decimal's; the ranges of smallint, integer, bigint, tinyint and mediumint
// (unsigned where the type says so; by the field type where the declared type names none); the
// digits of a second of timestamp(p), datetime(p) and time(p).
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

}  // namespace quorlix
