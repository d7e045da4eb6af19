#pragma once
// The rules by which a value of the source fits a column of the target, kept in one place for
// every write method (bound parameters, parameter arrays, the bulk loader, the literals of
// statements and of the SQL script): what is NULL, how a number text is written for an exact
// column, and which values a column cannot hold, refused by the value and the column's name
// rather than stored as something else.
//
// The functions take what they need of a column (TFitColumn) and the value's text; they keep no
// state, so a write method may call them for any column in any order. Errors are EConvertError
// with a message naming the value and the column; the row fails, the rows after it go on.
#include <string>
#include <string_view>

#include "platform/dac/UFieldTypes.h"

namespace quorlix {

// What the rules need to know of a column.
struct TFitColumn {
    std::string Name;
    TFieldType Type = ftUnknown;
    // The type as the table declares it, in lower case (empty where the catalog gave none).
    std::string DeclaredType;
    // The column's number rules (NumberFitOf), read once.
    bool ExactNumber = false;  // an integer or decimal column: digits exactly, no exponent form
    int Scale = -1;            // the digits after the point it holds; -1: not known (no limit)
    // An empty text of the source is NULL here: a type without an empty value (EmptyIsNullIn).
    bool EmptyIsNull = false;
};

// An optional sign, digits with at most one ".", an optional exponent; at least one digit.
bool IsNumberLiteral(const std::string& text);

// The column's facts taken from its field type and declared type.
TFitColumn DescribeFitColumn(const std::string& name, TFieldType type, const std::string& declaredType);

// The column's type has no empty value, so an empty text of the source (a null or missing field)
// is NULL there: binary columns, UUIDs, JSON, PostgreSQL enums and arrays, MySQL enums.
bool EmptyIsNullIn(TFieldType type, std::string_view declaredType);

// The digits after the point that a column of that declared type holds: 0 for integer types,
// the scale of "decimal(p,s)" / "numeric(p)" / "number(p,s)", -1 when not known.
int DeclaredScale(TFieldType type, std::string_view declaredType);

// A number literal (sign, digits, one ".", an exponent) written without its exponent, exactly:
// "12345678901234567890123E+3" -> "12345678901234567890123000", "1.5e-3" -> "0.0015". A text
// without an exponent, or whose plain form would be absurdly long, comes back unchanged.
std::string PlainNumberText(std::string_view number);

// number (the value's number text, "." as its point) as an exact column takes it: without its
// exponent, and with no more digits after the point than the column holds ("5.0" is 5 in an
// integer column). Raises EConvertError naming value (as the source gave it) and the column
// when the number has a fraction the column would round away. Columns of floating-point type
// get number unchanged.
std::string FitNumberText(const TFitColumn& column, const std::string& number, const std::string& value);

// Binary data of the source is no number: raises EConvertError naming the column.
[[noreturn]] void RefuseBinaryInNumber(const TFitColumn& column);

}  // namespace quorlix
