/*
 * Converts doubles to text and back without depending on the process locale. FloatToStr and
 * FloatToPlainStr both start from ShortestDigits, which takes the shortest round-trip digits that
 * std::to_chars writes in scientific form and splits them into a sign, a digit string and a
 * decimal exponent. FloatToStr lays those digits out plainly or with an exponent. FloatToPlainStr
 * uses the fixed to_chars form, and uses the zero-padded shortest digits for large whole numbers
 * instead. TryStrToFloat checks the text's shape itself, rewrites it with '.' as the separator,
 * and passes it to strtod_l under a "C" locale created once; StrToFloat and StrToFloatDef differ
 * only in what they do on failure.
 */
#include "platform/rtl/UNumberText.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {
// strtod under the "C" locale, whatever locale a window library set for the process.
locale_t CLocale() {
    // Created at the first call and shared by every later parse; a function-local static is
    // initialized once, even with several threads.
    static locale_t loc = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The shortest round-trip digits of a finite, non-zero value and the decimal exponent of the first.
struct TShortestDigits {
    bool Negative = false;
    std::string Digits;
    int Exponent = 0;
};

TShortestDigits ShortestDigits(double value) {
    // As "d.dddde[+-]x".
    char buf[64];
    // Without a precision, scientific to_chars writes the shortest digits that read back to the
    // same double; at most 17 digits, sign, point and exponent fit easily in 64 bytes.
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string_view sci(buf, static_cast<size_t>(res.ptr - buf));
    TShortestDigits d;
    d.Negative = sci[0] == '-';
    if (d.Negative) sci.remove_prefix(1);
    size_t ePos = sci.find('e');
    // Keeps the digits before 'e' and drops the point: "-1.25e-03" gives Negative, Digits "125"
    // and Exponent -3.
    for (char c : sci.substr(0, ePos))
        if (IsDigit(c)) d.Digits.push_back(c);
    // The exponent text keeps its sign and leading zeros ("+02"), which atoi reads as 2.
    d.Exponent = std::atoi(std::string(sci.substr(ePos + 1)).c_str());
    return d;
}
}  // namespace

std::string FloatToStr(double value, char decimalSeparator) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    // Zero, including -0, is written "0"; this also keeps ShortestDigits to finite, non-zero
    // values.
    if (value == 0) return "0";
    const TShortestDigits shortest = ShortestDigits(value);
    const std::string& digits = shortest.Digits;
    const int exponent = shortest.Exponent;

    std::string out = shortest.Negative ? "-" : "";
    // The plain layout covers decimal exponents -5 to 14; everything else takes the exponent form
    // below.
    if (exponent >= -5 && exponent < 15) {
        // Below 1: 1.5e-3 gives "0", the separator, 2 zeros (-exponent - 1), then "15", that is
        // "0.0015".
        if (exponent < 0) {
            out += '0';
            out += decimalSeparator;
            out.append(static_cast<size_t>(-exponent - 1), '0');
            out += digits;
        } else if (static_cast<size_t>(exponent) + 1 >= digits.size()) {
            out += digits;
            out.append(static_cast<size_t>(exponent) + 1 - digits.size(), '0');
        } else {
            out += digits.substr(0, static_cast<size_t>(exponent) + 1);
            out += decimalSeparator;
            out += digits.substr(static_cast<size_t>(exponent) + 1);
        }
        return out;
    }
    // Exponent form: one digit, then the separator only when more digits follow. to_string writes
    // no "+" and no leading zeros, so 1.5e-7 gives "1.5E-7" and 1e15 gives "1E15".
    out += digits[0];
    if (digits.size() > 1) {
        out += decimalSeparator;
        out += digits.substr(1);
    }
    out += 'E';
    out += std::to_string(exponent);
    return out;
}

std::string FloatToPlainStr(double value, int maxDecimals) {
    // Non-finite values and values from 1e21 on take FloatToStr's text, which uses the exponent
    // form for them.
    if (!std::isfinite(value) || std::fabs(value) >= 1e21) return FloatToStr(value);
    if (maxDecimals < 0) maxDecimals = 0;
    // From 2^53 on a double is a whole number, and the fixed form would write every digit of its
    // binary value ("999999999999999868928"): the shortest digits, padded with zeros, instead.
    if (std::fabs(value) >= 9007199254740992.0) {
        const TShortestDigits shortest = ShortestDigits(value);
        // The count of places before the point: 1e20 has Exponent 20, so 21 places, and Digits "1"
        // is padded with 20 zeros.
        const size_t whole = static_cast<size_t>(shortest.Exponent) + 1;
        if (whole >= shortest.Digits.size())
            return (shortest.Negative ? "-" : "") + shortest.Digits +
                   std::string(whole - shortest.Digits.size(), '0');
    }
    char buf[400];  // the longest fixed text of a double: 309 digits before the point, sign, point
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    std::string text(buf, static_cast<size_t>(res.ptr - buf));
    const size_t point = text.find('.');
    // When the shortest fixed text has more decimals than allowed, it is written again rounded to
    // maxDecimals. For example, 0.30000000000000004 with 14 gives "0.30000000000000", which loses
    // its zeros and becomes "0.3".
    if (point != std::string::npos && text.size() - point - 1 > static_cast<size_t>(maxDecimals)) {
        res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, maxDecimals);
        text.assign(buf, static_cast<size_t>(res.ptr - buf));
        // With maxDecimals 0 there is no point, and the zeros of a whole number such as "120" must
        // stay.
        if (text.find('.') != std::string::npos) {
            while (text.back() == '0') text.pop_back();
            if (text.back() == '.') text.pop_back();
        }
    }
    // Rounding a small negative value gives a bare negative zero: -0.001 with 2 decimals becomes
    // "-0.00", then "-0." and "-0".
    if (text == "-0") text = "0";
    return text;
}

bool TryStrToFloat(std::string_view text, double& out, char decimalSeparator) {
    std::string s = Trim(text);
    // Check the shape first: strtod alone would also take hexadecimal, "inf", "nan" and a
    // prefix of junk.
    std::string plain;
    plain.reserve(s.size());
    size_t i = 0;
    // plain is the same number in strtod's "C" syntax, with the caller's separator turned into
    // '.': "1,5" read with ',' becomes "1.5".
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) plain.push_back(s[i++]);
    size_t digits = 0;
    bool separator = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (IsDigit(c)) {
            ++digits;
            plain.push_back(c);
        } else if (c == decimalSeparator && !separator) {
            separator = true;
            plain.push_back('.');
        } else {
            break;
        }
    }
    // A sign or separator alone ("-", ".") is rejected; ".5" and "5." have digits and pass.
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        plain.push_back('e');
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) plain.push_back(s[i++]);
        size_t expDigits = 0;
        for (; i < s.size() && IsDigit(s[i]); ++i, ++expDigits) plain.push_back(s[i]);
        // An exponent marker without digits ("1e", "1e+") is rejected.
        if (expDigits == 0) return false;
    }
    if (i != s.size()) return false;
    errno = 0;
    // The shape has been checked, so strtod_l reads all of plain; the "C" locale makes '.' its
    // separator whatever locale is set.
    double v = strtod_l(plain.c_str(), nullptr, CLocale());
    // Overflow sets ERANGE and returns infinity and is refused. Underflow also sets ERANGE, but
    // returns 0 or a subnormal value, and is accepted.
    if (errno == ERANGE && std::isinf(v)) return false;
    out = v;
    return true;
}

double StrToFloat(std::string_view text, char decimalSeparator) {
    double v;
    if (!TryStrToFloat(text, v, decimalSeparator))
        throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    return v;
}

double StrToFloatDef(std::string_view text, double def, char decimalSeparator) {
    double v;
    // Any refused text, blanks included, gives def.
    return TryStrToFloat(text, v, decimalSeparator) ? v : def;
}

}  // namespace quorlix
