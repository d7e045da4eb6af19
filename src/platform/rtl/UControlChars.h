#pragma once
// Outside text (names, a server's messages) made safe for a log line or a terminal.
#include <string>
#include <string_view>

namespace quorlix {

// The text as one line for a log or a terminal: line breaks, other control characters (C0 but the
// tab, DEL) and the C1 controls of UTF-8 (U+0080..U+009F, which terminals take as escapes) are
// written as "\n", "\r", "\e", "\a" or "\xHH" (the UTF-8 bytes of a C1 control each so); all
// else is kept. So a name or any outside text can neither start a line nor drive the terminal.
std::string EscapeControlChars(std::string_view s);

}  // namespace quorlix
