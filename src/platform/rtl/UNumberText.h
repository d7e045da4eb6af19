#pragma once
// Floating-point numbers as texts.
//
// FloatToStr writes the shortest digits that read back to the same double, in the layout the
// platform used for its general format: plain digits while the decimal exponent lies in -5..14
// ("0.1", "123.25", "0.00001", "100000000000000"), otherwise one digit before the separator and an
// exponent without "+" and without leading zeros ("1E15", "1.5E-7", "-2.5E300"). Non-finite values
// are written "NAN", "INF" and "-INF" (these do not read back).
//
// StrToFloat reads an optional sign, digits with at most one decimal separator (the given one,
// "." unless told) and an optional exponent ("e" or "E", optional sign, digits); blanks around the
// number are allowed, nothing else. Thousands separators are not accepted. A number too large for
// a double is an error; one too small becomes 0 or the nearest subnormal value.
#include <string>
#include <string_view>

namespace quorlix {

std::string FloatToStr(double value, char decimalSeparator = '.');
// The shortest digits that read back to the same double, written without an exponent ("70.57",
// "0.00000015", "100000000000000000000"), when they need at most maxDecimals decimals; otherwise
// the value rounded to maxDecimals decimals, trailing zeros dropped ("0.3" for 0.1 + 0.2 with 14).
// Whole numbers past the digits a double holds have those digits padded with zeros
// ("999999999999999900000", not its binary value "999999999999999868928"); from 1E21 on (either
// sign) that would be more than 21 digits, nearly all of them padding, and the value is written as
// FloatToStr writes it ("1.7976931348623157E308"). "-0" is written "0"; non-finite values as
// FloatToStr writes them.
std::string FloatToPlainStr(double value, int maxDecimals);

// Raises EConvertError naming the text.
double StrToFloat(std::string_view text, char decimalSeparator = '.');
bool TryStrToFloat(std::string_view text, double& out, char decimalSeparator = '.');
double StrToFloatDef(std::string_view text, double def, char decimalSeparator = '.');

}  // namespace quorlix
