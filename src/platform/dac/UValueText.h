#pragma once
// Text forms of values as providers send them: bound as text, or written into the tab-separated
// bulk formats (PostgreSQL COPY text, MySQL LOAD DATA). Everything appends to a buffer the caller
// reuses, so that writing a row allocates nothing once the buffer has grown.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dac/UDBValue.h"
#include "platform/dac/UFieldTypes.h"

namespace quorlix {

// Decimal text of an integer.
void AppendInteger(std::string& out, int64_t v);
// The shortest text that reads back as the same double, "." as separator; NaN and the infinities
// as "NaN", "INF", "-INF". The same text as TDBValue::AsString.
void AppendFloat(std::string& out, double v);
// Two hexadecimal digits per byte.
void AppendHex(std::string& out, std::string_view bytes, bool upperCase);

// The text of a value bound as text: texts and bytes unchanged, Booleans as trueText/falseText,
// date-times as DateTimeBindText writes them for dataType, numbers as above. A null appends
// nothing (the caller binds its own null).
void AppendBindText(std::string& out, const TDBValue& v, TFieldType dataType, std::string_view trueText,
                    std::string_view falseText);

// The backslash escapes of a tab-separated bulk format: backslash, tab, line feed and carriage
// return always ("\\", "\t", "\n", "\r"), NUL as "\0" where the format has it.
// AppendEscaped relies on every escaped byte being a control byte below 0x20 or the backslash.
class TBackslashEscapes {
public:
    explicit constexpr TBackslashEscapes(bool escapeNul) {
        Letters[static_cast<unsigned char>('\\')] = '\\';
        Letters[static_cast<unsigned char>('\t')] = 't';
        Letters[static_cast<unsigned char>('\n')] = 'n';
        Letters[static_cast<unsigned char>('\r')] = 'r';
        if (escapeNul) Letters[0] = '0';
    }
    // The letter written after the backslash for byte c; 0 when c is written as it is.
    constexpr char Letter(unsigned char c) const { return Letters[c]; }

private:
    char Letters[256] = {};
};

// s with the escapes applied, in one pass: runs without an escaped byte are appended whole.
void AppendEscaped(std::string& out, std::string_view s, const TBackslashEscapes& escapes);

}  // namespace quorlix
