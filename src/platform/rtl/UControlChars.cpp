/*
 * Makes outside text safe for one log or terminal line. A first scan looks for a byte that needs
 * escaping and returns an unchanged copy when it finds none. Otherwise the clean prefix is copied
 * and each later flagged byte is rewritten.
 */
#include "platform/rtl/UControlChars.h"

namespace quorlix {

std::string EscapeControlChars(std::string_view s) {
    // Flags C0 bytes other than the tab, and DEL. A 0xC2 lead byte is flagged only when the next
    // byte is 0x80..0x9F, the UTF-8 form of U+0080..U+009F, so other 0xC2 pairs such as U+00A0
    // stay as they are.
    auto needs = [&](size_t i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20) return c != '\t';
        if (c == 0x7F) return true;
        return c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(s[i + 1]) <= 0x9F;
    };
    size_t first = 0;
    while (first < s.size() && !needs(first)) ++first;
    if (first == s.size()) return std::string(s);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(s.substr(0, first));
    out.reserve(s.size() + 8);
    for (size_t i = first; i < s.size(); ++i) {
        if (!needs(i)) {
            out += s[i];
            continue;
        }
        const auto c = static_cast<unsigned char>(s[i]);
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case 0x1B: out += "\\e"; break;
            case 0x07: out += "\\a"; break;
            default:
                if (c == 0xC2) {  // a C1 control: both of its bytes
                    out += "\\xc2\\x";
                    // needs has already checked that s[i + 1] exists, so taking it here stays in
                    // range; U+0085 comes out as "\xc2\x85".
                    const auto next = static_cast<unsigned char>(s[++i]);
                    out += kHex[next >> 4];
                    out += kHex[next & 15];
                    continue;
                }
                out += "\\x";
                out += kHex[c >> 4];
                out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace quorlix
