/*
 * Appends text forms of values to a buffer the caller owns: integers and doubles through
 * std::to_chars, bytes as hexadecimal pairs, bound values by their kind, and bulk-format text with
 * backslash escapes. AppendEscaped tests eight bytes at a time with MayNeedEscape and looks bytes
 * up in TBackslashEscapes only inside words that may hold an escaped byte, appending each run
 * without escapes in one call.
 */
#include "platform/dac/UValueText.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace quorlix {

void AppendInteger(std::string& out, int64_t v) {
    // 24 bytes hold the longest int64 text, "-9223372036854775808" (20 characters).
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, static_cast<size_t>(r.ptr - buf));
}

void AppendFloat(std::string& out, double v) {
    // NaN and the infinities are caught first so they get these fixed spellings rather than the
    // lower-case ones std::to_chars writes.
    if (std::isnan(v)) {
        out += "NaN";
        return;
    }
    if (std::isinf(v)) {
        out += v > 0 ? "INF" : "-INF";
        return;
    }
    char buf[32];
    // Without a format std::to_chars writes the shortest text that reads back as the same double;
    // 32 bytes cover the longest such text, about 24 characters.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, static_cast<size_t>(r.ptr - buf));
}

void AppendHex(std::string& out, std::string_view bytes, bool upperCase) {
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    size_t at = out.size();
    // Grows once to the final size and writes through a pointer: three bytes become six digits.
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
        // Any nonzero integer counts as true.
        case TValueKind::vkBoolean: out += v.RawInteger() ? trueText : falseText; return;
        case TValueKind::vkDateTime: out += DateTimeBindText(v.RawFloat(), dataType); return;
        case TValueKind::vkInteger: AppendInteger(out, v.RawInteger()); return;
        case TValueKind::vkFloat: AppendFloat(out, v.RawFloat()); return;
    }
}

namespace {

// True when one of the 8 bytes of w may need an escape: every byte TBackslashEscapes escapes is a
// control byte below 0x20 or the backslash. Exact for "none": a word without such a byte is false.
inline bool MayNeedEscape(uint64_t w) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHighs = 0x8080808080808080ULL;
    // A byte below 0x20 borrows when 0x20 is subtracted and so gets its high bit set; ~w drops
    // bytes that already had it. For 0x0A: 0x0A - 0x20 = 0xEA, flagged; for 0x41: 0x21, not
    // flagged. Borrows between bytes can flag extra words, never miss one.
    const uint64_t below = (w - kOnes * 0x20) & ~w & kHighs;
    const uint64_t b = w ^ (kOnes * static_cast<unsigned char>('\\'));
    // The XOR zeroes every byte equal to the backslash, and the same test with 1 finds the zero
    // bytes.
    const uint64_t backslash = (b - kOnes) & ~b & kHighs;
    return (below | backslash) != 0;
}

}  // namespace

void AppendEscaped(std::string& out, std::string_view s, const TBackslashEscapes& escapes) {
    const char* p = s.data();
    const char* const end = p + s.size();
    const char* run = p;  // start of the bytes not appended yet
    while (p < end) {
        if (end - p >= 8) {
            uint64_t w;
            std::memcpy(&w, p, 8);
            if (!MayNeedEscape(w)) {
                p += 8;
                continue;
            }
        }
        // This word (or the tail) byte by byte.
        const char* stop = end - p >= 8 ? p + 8 : end;
        for (; p < stop; ++p) {
            const char letter = escapes.Letter(static_cast<unsigned char>(*p));
            if (letter == 0) continue;
            // The pending run is flushed before the escape: "a\tb" appends "a", then backslash and
            // 't', and "b" stays in the run.
            out.append(run, static_cast<size_t>(p - run));
            const char pair[2] = {'\\', letter};
            out.append(pair, 2);
            run = p + 1;
        }
    }
    // The last run is flushed here; an empty s appends nothing.
    out.append(run, static_cast<size_t>(end - run));
}

}  // namespace quorlix
