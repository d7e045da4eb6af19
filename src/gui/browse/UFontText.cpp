/*
 * Turns colors and fonts into setting text and reads them back. A color is written as one of the
 * named constants, as "clWindowText" when it has no value, or as "$" and eight hex digits in BGR
 * order. A font is written as charset, quoted family, point size and bracketed styles, optionally
 * followed by a bracketed color, and TextToFont reads the same comma-separated layout field by
 * field.
 */
#include "gui/browse/UFontText.h"

#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

struct TNamedColor {
    const char* Name;
    unsigned Bgr;  // 00BBGGRR
};
// clang-format off
constexpr TNamedColor kColors[] = {
    {"clBlack", 0x000000}, {"clMaroon", 0x000080}, {"clGreen", 0x008000}, {"clOlive", 0x008080},
    {"clNavy", 0x800000},  {"clPurple", 0x800080}, {"clTeal", 0x808000},  {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF},   {"clLime", 0x00FF00},  {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},  {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00}, {"clWhite", 0xFFFFFF},
};
// clang-format on

unsigned ToBgr(const QColor& c) {
    // Red goes into the low byte and blue into the third byte: QColor(0x12, 0x34, 0x56) gives
    // 0x563412.
    return static_cast<unsigned>(c.red()) | (static_cast<unsigned>(c.green()) << 8) |
           (static_cast<unsigned>(c.blue()) << 16);
}

// The text between the first "[" and the last "]" of part (trimmed), or the part itself.
std::string Bracketed(const std::string& part) {
    // For example, " [Bold|Italic] " becomes "Bold|Italic".
    std::string s = Trim(part);
    if (!s.empty() && s.front() == '[') s.erase(0, 1);
    if (!s.empty() && s.back() == ']') s.pop_back();
    return s;
}

}  // namespace

std::string ColorToText(const QColor& color) {
    // An invalid color is written as "clWindowText", which TextToColor reads back as an invalid
    // QColor, so a color with no value survives the round trip.
    if (!color.isValid()) return "clWindowText";
    unsigned bgr = ToBgr(color);
    for (const TNamedColor& c : kColors)
        if (c.Bgr == bgr) return c.Name;
    // A color with no name, such as BGR 0x563412, is written as "$00563412".
    return Format("$%.8X", bgr);
}

bool TextToColor(const std::string& text, QColor& color) {
    std::string t = Trim(text);
    if (SameText(t, "clWindowText") || SameText(t, "clDefault")) {
        color = QColor();
        return true;
    }
    for (const TNamedColor& c : kColors)
        if (SameText(t, c.Name)) {
            color = QColor(c.Bgr & 0xFF, (c.Bgr >> 8) & 0xFF, (c.Bgr >> 16) & 0xFF);
            return true;
        }
    // The "$" needs at least one character after it, and end must reach the end of the text, so
    // trailing characters make the text unreadable.
    if (t.size() > 1 && t[0] == '$') {
        char* end = nullptr;
        unsigned long v = std::strtoul(t.c_str() + 1, &end, 16);
        if (end && *end == '\0') {
            // Only the low 24 bits are used: "$00563412" reads back as red 0x12, green 0x34, blue
            // 0x56.
            color = QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
            return true;
        }
    }
    return false;
}

std::string FontToText(const TFontSpec& spec, bool withColor) {
    std::string styles;
    auto add = [&](bool on, const char* name) {
        if (!on) return;
        if (!styles.empty()) styles += "|";
        styles += name;
    };
    add(spec.Font.bold(), "Bold");
    add(spec.Font.italic(), "Italic");
    add(spec.Font.underline(), "Underline");
    add(spec.Font.strikeOut(), "Strikeout");
    // A font with no point size, for which pointSize reports 0 or less, is written with size 10.
    int size = spec.Font.pointSize() > 0 ? spec.Font.pointSize() : 10;
    // For example, charset 1, family "Mono", size 10 and bold give: 1, "Mono", 10, [Bold].
    std::string s = Format("%d, \"%s\", %d, [%s]", spec.Charset, spec.Font.family().toStdString().c_str(),
                           size, styles.c_str());
    if (withColor) s += Format(", [%s]", ColorToText(spec.Color).c_str());
    return s;
}

void TextToFont(const std::string& text, TFontSpec& spec, bool withColor) {
    try {
        size_t p1 = text.find(',');
        if (p1 == std::string::npos) return;
        // The fields are read in order, and each early return leaves the later fields of spec
        // unchanged.
        spec.Charset = StrToInt(Trim(text.substr(0, p1)));
        size_t p2 = text.find(',', p1 + 1);
        if (p2 == std::string::npos) return;
        std::string name = Trim(text.substr(p1 + 1, p2 - p1 - 1));
        // The quotes written by FontToText are stripped only when they are at both ends of the
        // name.
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
            name = name.substr(1, name.size() - 2);
        spec.Font.setFamily(QString::fromStdString(name));
        size_t p3 = text.find(',', p2 + 1);
        std::string sizeText =
            Trim(text.substr(p2 + 1, p3 == std::string::npos ? std::string::npos : p3 - p2 - 1));
        int size = StrToInt(sizeText);
        // A size of 0 or less keeps the font's current size.
        if (size > 0) spec.Font.setPointSize(size);
        if (p3 == std::string::npos) return;
        size_t p4 = text.find(',', p3 + 1);
        std::string styles =
            Bracketed(text.substr(p3 + 1, p4 == std::string::npos ? std::string::npos : p4 - p3 - 1));
        // Each style is found by substring in the bracketed list, and any style not named is
        // switched off.
        spec.Font.setBold(styles.find("Bold") != std::string::npos);
        spec.Font.setItalic(styles.find("Italic") != std::string::npos);
        spec.Font.setUnderline(styles.find("Underline") != std::string::npos);
        spec.Font.setStrikeOut(styles.find("Strikeout") != std::string::npos);
        // The color is read only when asked for and when a fourth comma follows the styles.
        if (!withColor || p4 == std::string::npos) return;
        QColor color;
        if (TextToColor(Bracketed(text.substr(p4 + 1)), color)) spec.Color = color;
    } catch (const std::exception&) {
        // A setting that cannot be read keeps what was read so far.
    }
}

}  // namespace quorlix
