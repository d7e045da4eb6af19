#pragma once
// Plain functions on texts used all over the program: cutting at separators, taking quotes off,
// counting and finding pieces, padding and shortening, hexadecimal bytes and regular expressions.
//
// Texts are byte strings (UTF-8 where they hold text); positions and lengths count bytes, the first
// position is 1, and every comparison is exact (letter case included). None of these functions raises
// on any text input, except that an invalid regular expression raises the engine's error.
#include <cstdint>
#include <string>
#include <string_view>

namespace quorlix {

class TStringList;

// Clears list, trims the whole text (bytes <= ' ' at both ends) and adds the pieces between the
// occurrences of sep in order, each untrimmed, always followed by the remainder as the last item.
// An empty text gives one empty item; an empty sep gives the trimmed text as one item.
void SplitText(std::string_view text, std::string_view sep, TStringList& list);

// The text without its enclosing quote characters: doubled quotes inside reduced to one, anything
// after the closing quote dropped, a lone leading or trailing quote taken off; for '"' and '\'' a
// result of exactly two quotes becomes empty.
std::string DequoteText(std::string_view text, char quoteChar);

// Non-overlapping occurrences of sub in text, counted from the left; 0 for an empty sub.
int CountSubText(std::string_view sub, std::string_view text);
// 1-based position of the last occurrence of ch; -1 when absent.
int LastCharPos(char ch, std::string_view text);
// True when sub occurs in text; false for an empty sub.
bool HasSubText(std::string_view text, std::string_view sub);

// Before / after the first occurrence of sep; empty when sep is absent.
std::string TextBefore(std::string_view text, std::string_view sep);
std::string TextAfter(std::string_view text, std::string_view sep);
// TextBefore(TextAfter(text, startSep), endSep).
std::string TextBetween(std::string_view text, std::string_view startSep, std::string_view endSep);
// Before / after the last occurrence of ch; empty when ch is absent.
std::string TextBeforeLastChar(std::string_view text, char ch);
std::string TextAfterLastChar(std::string_view text, char ch);

// Copies of ch in front until the text is len bytes long; unchanged when already that long.
std::string PadLeft(std::string_view text, int len, char ch);
// Every CR and every LF replaced by one blank (CR LF gives two blanks).
std::string LineBreaksToSpaces(std::string_view text);
// The last n bytes: the whole text when n >= its length, empty when n <= 0.
std::string RightText(std::string_view text, int n);
// The text without its last n bytes: empty when n >= its length.
std::string RemoveRightChars(std::string_view text, int n);
// The text without one final ch when it ends with ch.
std::string RemoveTrailingChar(std::string_view text, char ch);
// When longer than maxLen: the first headLen bytes + "   ......   " + the last tailLen bytes.
std::string AbbreviateMiddle(std::string_view text, int maxLen, int headLen, int tailLen);

// Two upper-case hexadecimal digits.
std::string ByteToHex(uint8_t b);
// ByteToHex of every byte, joined.
std::string TextToHex(std::string_view bytes);
// Pairs of hexadecimal digits (either case) as the bytes they stand for; false (bytes then
// undefined) for an odd number of characters or a character that is no hexadecimal digit.
bool HexToBytes(std::string_view hex, std::string& bytes);

// The number of "/" in the longest prefix of base, cut at a "/", with which path begins; -1 when no
// such prefix exists (an empty prefix begins every path and gives 0).
int CommonPathLevel(std::string_view path, std::string_view base);

// Regular expressions (Perl-style, case-sensitive, unanchored).
// The first match; empty when text is empty or nothing matches.
std::string RegexMatch(std::string_view text, const std::string& expr);
// Clears list, then adds every match from left to right, each search starting after the previous.
void RegexMatches(std::string_view text, const std::string& expr, TStringList& list);
// Clears list, then adds groups 1, 2, ... of the first match (not the whole match).
void RegexGroups(std::string_view text, const std::string& expr, TStringList& list);

}  // namespace quorlix
