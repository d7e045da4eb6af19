#pragma once
// Walking UTF-8 texts by character: the file formats that must hold valid UTF-8 (XML, JSON,
// spreadsheets) and those that count characters in UTF-16 code units (spreadsheet cells) use these.
// A byte that does not start a valid sequence (strict UTF-8, as IsValidUtf8) is read as U+FFFD and
// counts as one character, so every text can be walked and nothing raises.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorlix {

inline constexpr uint32_t kReplacementChar = 0xFFFD;

// The character at pos, pos moved past it (one byte for an invalid one). pos < text.size().
uint32_t NextUtf8Char(std::string_view text, size_t& pos);
// Appends the UTF-8 form of a character (U+FFFD for a surrogate or a value above U+10FFFF).
void AppendUtf8(std::string& out, uint32_t ch);
// The text with every invalid sequence replaced by U+FFFD; a valid text is returned unchanged.
std::string SanitizeUtf8(std::string_view text);
// Characters (code points) of the text.
size_t Utf8CharCount(std::string_view text);
// The text cut after maxChars characters (never inside one).
std::string_view Utf8Head(std::string_view text, size_t maxChars);
// The text cut so that it holds at most maxUnits UTF-16 code units (a character above U+FFFF
// counts two and is never split).
std::string_view Utf8HeadUtf16(std::string_view text, size_t maxUnits);

}  // namespace quorlix
