/*
 * Decodes and encodes UTF-8 one character at a time. NextUtf8Char is the single decoder: the
 * sanitizer, the counter and both cutters walk a text from position 0 by calling it repeatedly, so
 * they agree on where characters start and on reading each bad byte as one U+FFFD.
 */
#include "platform/rtl/UUtf8.h"

namespace quorlix {

uint32_t NextUtf8Char(std::string_view text, size_t& pos) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    const unsigned char c = p[pos];
    if (c < 0x80) {
        ++pos;
        return c;
    }
    // lo and hi bound the second byte only: E0 needs A0..BF and F0 needs 90..BF to reject overlong
    // forms, ED stops at 9F to reject surrogates, F4 stops at 8F to stay at or below U+10FFFF.
    size_t len;
    unsigned char lo = 0x80, hi = 0xBF;
    uint32_t ch;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        ch = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        ch = c & 0x0F;
        if (c == 0xE0)
            lo = 0xA0;
        else if (c == 0xED)
            hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        ch = c & 0x07;
        if (c == 0xF0)
            lo = 0x90;
        else if (c == 0xF4)
            hi = 0x8F;
    } else {
        ++pos;
        return kReplacementChar;
    }
    // The length test runs first, so p[pos + 1] is read only when it exists. A cut or broken
    // sequence consumes only its lead byte; the bytes after it are read again as starts.
    if (pos + len > n || p[pos + 1] < lo || p[pos + 1] > hi) {
        ++pos;
        return kReplacementChar;
    }
    for (size_t k = 1; k < len; ++k) {
        if ((p[pos + k] & 0xC0) != 0x80) {
            ++pos;
            return kReplacementChar;
        }
        // Example: E2 82 AC gives 2, then (2 << 6) | 2 = 0x82, then (0x82 << 6) | 0x2C = 0x20AC.
        ch = (ch << 6) | (p[pos + k] & 0x3F);
    }
    pos += len;
    return ch;
}

void AppendUtf8(std::string& out, uint32_t ch) {
    if ((ch >= 0xD800 && ch <= 0xDFFF) || ch > 0x10FFFF) ch = kReplacementChar;
    if (ch < 0x80) {
        out.push_back(static_cast<char>(ch));
    } else if (ch < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
        out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    } else if (ch < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (ch >> 12)));
        out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (ch >> 18)));
        out.push_back(static_cast<char>(0x80 | ((ch >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    }
}

std::string SanitizeUtf8(std::string_view text) {
    size_t pos = 0;
    // Most texts are plain ASCII or valid: copy them at once.
    while (pos < text.size() && static_cast<unsigned char>(text[pos]) < 0x80) ++pos;
    if (pos == text.size()) return std::string(text);
    std::string out(text.substr(0, pos));
    out.reserve(text.size() + 8);
    while (pos < text.size()) {
        const size_t start = pos;
        const uint32_t ch = NextUtf8Char(text, pos);
        // A one-byte U+FFFD is a bad byte and becomes the three-byte EF BF BD; a genuine U+FFFD in
        // the input consumed three bytes and is copied as it is.
        if (ch == kReplacementChar && pos - start == 1)
            AppendUtf8(out, ch);
        else
            out.append(text.substr(start, pos - start));
    }
    return out;
}

size_t Utf8CharCount(std::string_view text) {
    size_t count = 0;
    for (size_t pos = 0; pos < text.size(); ++count) NextUtf8Char(text, pos);
    return count;
}

std::string_view Utf8Head(std::string_view text, size_t maxChars) {
    size_t pos = 0;
    for (size_t count = 0; pos < text.size() && count < maxChars; ++count) NextUtf8Char(text, pos);
    return text.substr(0, pos);
}

std::string_view Utf8HeadUtf16(std::string_view text, size_t maxUnits) {
    size_t pos = 0, units = 0;
    while (pos < text.size()) {
        size_t next = pos;
        // Example: maxUnits 3 with "a", a character above U+FFFF, then "b": units go 1, 3, and "b"
        // would make 4, so the cut falls before it.
        const size_t need = NextUtf8Char(text, next) > 0xFFFF ? 2 : 1;
        if (units + need > maxUnits) break;
        units += need;
        pos = next;
    }
    return text.substr(0, pos);
}

}  // namespace quorlix
