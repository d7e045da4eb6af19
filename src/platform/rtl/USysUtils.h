#pragma once
// Exceptions and the small text helpers every layer uses. Texts are std::string holding UTF-8;
// letter case is folded for ASCII letters only (names, keys and SQL words are ASCII in practice,
// and folding other letters would change byte positions).
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quorlix {

// The base of every exception the program raises; carries the message text.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// The abort exception: ends an operation without an error report.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
    explicit EAbort(const std::string& message) : Exception(message) {}
};

// A text that does not convert to the asked type.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// An input/output failure of a file operation; the message names the file and the system's reason.
class EInOutError : public Exception {
public:
    using Exception::Exception;
};

// Raises EAbort.
[[noreturn]] void Abort();

// Letter case (ASCII letters only).
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b);
int CompareText(std::string_view a, std::string_view b);  // <0, 0, >0 ignoring case
int CompareStr(std::string_view a, std::string_view b);   // <0, 0, >0 by bytes

// White space and control characters (bytes <= ' ') removed from both ends / one end.
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

bool StartsText(std::string_view prefix, std::string_view s);  // ignoring case
bool EndsText(std::string_view suffix, std::string_view s);    // ignoring case
bool StartsStr(std::string_view prefix, std::string_view s);
bool EndsStr(std::string_view suffix, std::string_view s);
bool ContainsText(std::string_view s, std::string_view sub);  // ignoring case

// 1-based position of sub in s, 0 when absent; Pos(sub, s, from) starts at byte position from.
size_t Pos(std::string_view sub, std::string_view s, size_t from = 1);
// Same, ignoring case.
size_t PosText(std::string_view sub, std::string_view s, size_t from = 1);
// 1-based copy of count bytes from index (clipped to the text).
std::string Copy(std::string_view s, size_t index, size_t count = std::string::npos);

// Every occurrence replaced (non-overlapping, left to right).
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to);
std::string ReplaceAllText(std::string_view s, std::string_view from, std::string_view to);
std::string ReplaceFirst(std::string_view s, std::string_view from, std::string_view to);

// Split at every occurrence of sep (sep not empty); an empty text gives one empty piece.
std::vector<std::string> SplitString(std::string_view s, std::string_view sep);
std::string JoinStrings(const std::vector<std::string>& parts, std::string_view sep);

// Integers. StrToInt and StrToInt64 accept optional white space around, a sign and decimal digits
// (or "$"/"0x" hexadecimal, as the platform did); anything else raises EConvertError naming the
// text.
std::string IntToStr(int64_t v);
int StrToInt(std::string_view s);
int64_t StrToInt64(std::string_view s);
int StrToIntDef(std::string_view s, int def);
int64_t StrToInt64Def(std::string_view s, int64_t def);
bool TryStrToInt(std::string_view s, int& out);
bool TryStrToInt64(std::string_view s, int64_t& out);
std::string IntToHex(uint64_t v, int digits);

// Booleans as the platform wrote them: BoolToStr(true) = "True" (or "-1" when !useBoolStrs).
// StrToBool accepts "True"/"False" in any case and any integer (0 = false).
std::string BoolToStr(bool v, bool useBoolStrs = true);
bool StrToBool(std::string_view s);
bool StrToBoolDef(std::string_view s, bool def);
bool TryStrToBool(std::string_view s, bool& out);

// The quote character doubled inside and put around the text.
std::string QuotedStr(std::string_view s, char quote = '\'');
// Undoes QuotedStr: a text starting with the quote gives the characters up to the closing quote
// (doubled quotes inside reduced to one, anything after the closing quote dropped); a text that
// does not start with the quote, or has no closing quote, is returned unchanged.
std::string DequotedStr(std::string_view s, char quote = '\'');

// printf-style formatting into a std::string. Format() also takes std::string for "%s".
std::string FormatV(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

namespace detail {
inline const char* FormatArg(const std::string& s) { return s.c_str(); }
inline const char* FormatArg(std::string_view) = delete;  // not NUL-terminated: pass std::string
template <class T>
inline T FormatArg(T v) {
    return v;
}
}  // namespace detail

template <class... A>
std::string Format(const char* fmt, const A&... args) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    return FormatV(fmt, detail::FormatArg(args)...);
#pragma GCC diagnostic pop
}

}  // namespace quorlix
