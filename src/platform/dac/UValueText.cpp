#include "platform/dac/UValueText.h"

#include <charconv>
#include <cmath>

namespace quorlix {

void AppendInteger(std::string& out, int64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, static_cast<size_t>(r.ptr - buf));
}

void AppendFloat(std::string& out, double v) {
    if (std::isnan(v)) {
        out += "NaN";
        return;
    }
    if (std::isinf(v)) {
        out += v > 0 ? "INF" : "-INF";
        return;
    }
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, static_cast<size_t>(r.ptr - buf));
}

void AppendHex(std::string& out, std::string_view bytes, bool upperCase) {
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    size_t at = out.size();
    out.resize(at + bytes.size() * 2);
    char* p = out.data() + at;
    for (unsigned char c : bytes) {
        *p++ = digits[c >> 4];
        *p++ = digits[c & 15];
    }
}

void AppendBindText(std::string& out, const TDBValue& v, TFieldType dataType, std::string_view trueText,
                    std::string_view falseText) {
    switch (v.Kind()) {
        case TValueKind::vkNull: return;
        case TValueKind::vkText:
        case TValueKind::vkBytes: out += v.RawText(); return;
        case TValueKind::vkBoolean: out += v.RawInteger() ? trueText : falseText; return;
        case TValueKind::vkDateTime: out += DateTimeBindText(v.RawFloat(), dataType); return;
        case TValueKind::vkInteger: AppendInteger(out, v.RawInteger()); return;
        case TValueKind::vkFloat: AppendFloat(out, v.RawFloat()); return;
    }
}

void AppendEscaped(std::string& out, std::string_view s, const TBackslashEscapes& escapes) {
    const char* p = s.data();
    const char* end = p + s.size();
    while (p < end) {
        const char* run = p;
        while (p < end && escapes.Letter(static_cast<unsigned char>(*p)) == 0) ++p;
        out.append(run, static_cast<size_t>(p - run));
        if (p == end) return;
        char pair[2] = {'\\', escapes.Letter(static_cast<unsigned char>(*p))};
        out.append(pair, 2);
        ++p;
    }
}

}  // namespace quorlix
