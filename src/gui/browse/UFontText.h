#pragma once
// The text of a font as the "Font" setting of conf.ini keeps it:
//   character set, "name", size, [styles][, [colour]]
// for example «1, "Tahoma", 10, [Bold|Italic], [clWindowText]». Styles are "Bold", "Italic",
// "Underline", "Strikeout" joined by "|"; the colour is a standard identifier (clBlack,
// clWindowText, ...) or "$" and 8 hexadecimal digits (00BBGGRR). Qt fonts carry no character set:
// the text keeps 1 (the default set) and reading ignores it. A font name holding a comma cannot be
// stored in this layout.
#include <QColor>
#include <QFont>

#include <string>

namespace quorlix {

struct TFontSpec {
    int Charset = 1;
    QFont Font;
    QColor Color;  // invalid: the window text colour (clWindowText)
};

std::string FontToText(const TFontSpec& font, bool withColor);
// Reads as much as it can; a part that cannot be read ends the reading and keeps what was set.
void TextToFont(const std::string& text, TFontSpec& font, bool withColor);

// "clWindowText" for an invalid colour, the identifier of a standard colour, else "$00BBGGRR".
std::string ColorToText(const QColor& color);
// false when the text is neither.
bool TextToColor(const std::string& text, QColor& color);

}  // namespace quorlix
