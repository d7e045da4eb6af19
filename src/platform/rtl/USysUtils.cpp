/*
 * String helpers in the style of Pascal, which the lists use: ASCII case folding and comparison,
 * trimming of bytes up to space, search with 1-based positions where 0 means not found, replacing,
 * splitting and joining. Text is converted to integers and booleans in Try, raising and default
 * forms, and strings are quoted and unquoted. Every integer and boolean parse rests on ParseInt64,
 * and the position-based helpers rest on FindFrom.
 */
#include "platform/rtl/USysUtils.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace quorlix {

namespace {
// Only ASCII letters fold; bytes above 127 are left alone.
inline char Up(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }
inline char Low(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }
// Every control byte and space count as blank; bytes above 127 do not, because of the unsigned
// cast.
inline bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// from is 1-based and values below 1 count as 1. The result is the 1-based position of the first
// match at or after from, or 0 for none or an empty sub: "abcabc", "bc" from 3 gives 5.
size_t FindFrom(std::string_view s, std::string_view sub, size_t from, bool ignoreCase) {
    if (from < 1) from = 1;
    // These checks come first so that s.size() - (from - 1) cannot wrap.
    if (sub.empty() || from - 1 > s.size() || sub.size() > s.size() - (from - 1)) return 0;
    for (size_t i = from - 1; i + sub.size() <= s.size(); ++i) {
        size_t k = 0;
        if (ignoreCase)
            while (k < sub.size() && Up(s[i + k]) == Up(sub[k])) ++k;
        else
            while (k < sub.size() && s[i + k] == sub[k]) ++k;
        if (k == sub.size()) return i + 1;
    }
    return 0;
}

// start is the 1-based position where the unmatched text begins. "aXbXc" with "X" to "--", all,
// gives "a--b--c".
std::string Replace(std::string_view s, std::string_view from, std::string_view to, bool ignoreCase,
                    bool all) {
    if (from.empty()) return std::string(s);
    std::string out;
    out.reserve(s.size());
    size_t start = 1;
    while (true) {
        size_t p = FindFrom(s, from, start, ignoreCase);
        if (p == 0) break;
        out.append(s.substr(start - 1, p - start));
        out.append(to);
        start = p + from.size();
        if (!all) break;
    }
    // Appends whatever follows the last match.
    if (start - 1 < s.size()) out.append(s.substr(start - 1));
    return out;
}

// Accepts trimmed text with an optional sign, then '$' or 0x for hex, then at least one digit;
// anything else fails.
bool ParseInt64(std::string_view text, int64_t& out) {
    std::string s = Trim(text);
    if (s.empty()) return false;
    size_t i = 0;
    bool neg = false;
    if (s[i] == '+' || s[i] == '-') {
        neg = s[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= s.size()) return false;
    unsigned long long v = 0;
    for (; i < s.size(); ++i) {
        int d;
        char c = s[i];
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        // The check comes before the multiply so the unsigned total never wraps; too many digits
        // fail instead.
        if (v > (~0ULL - d) / base) return false;
        v = v * base + d;
    }
    // Decimal allows up to 2^63-1, or 2^63 when negative, which 0 - v turns into the minimum.
    if (base == 10) {
        if (!neg && v > 9223372036854775807ULL) return false;
        if (neg && v > 9223372036854775808ULL) return false;
        out = neg ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
    } else {
        int64_t sv = static_cast<int64_t>(v);
        out = neg ? -sv : sv;
    }
    return true;
}
}  // namespace

void Abort() { throw EAbort(); }

std::string UpperCase(std::string_view s) {
    std::string r(s);
    for (auto& c : r) c = Up(c);
    return r;
}

std::string LowerCase(std::string_view s) {
    std::string r(s);
    for (auto& c : r) c = Low(c);
    return r;
}

bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Up(a[i]) != Up(b[i])) return false;
    return true;
}

// Compares upper-cased bytes as unsigned, so "_" (0x5F) sorts after "a" (taken as 0x41). On an
// equal prefix the shorter text comes first.
int CompareText(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = Up(a[i]), y = Up(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Normalized to -1, 0 or 1, as CompareText returns.
int CompareStr(std::string_view a, std::string_view b) {
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

std::string TrimLeft(std::string_view s) {
    size_t b = 0;
    while (b < s.size() && IsBlank(s[b])) ++b;
    return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s) {
    size_t e = s.size();
    while (e > 0 && IsBlank(s[e - 1])) --e;
    return std::string(s.substr(0, e));
}

bool StartsText(std::string_view prefix, std::string_view s) {
    return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

bool EndsText(std::string_view suffix, std::string_view s) {
    return s.size() >= suffix.size() && SameText(s.substr(s.size() - suffix.size()), suffix);
}

bool StartsStr(std::string_view prefix, std::string_view s) {
    return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

bool EndsStr(std::string_view suffix, std::string_view s) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// An empty sub counts as contained, though FindFrom returns 0 for it.
bool ContainsText(std::string_view s, std::string_view sub) {
    return sub.empty() || FindFrom(s, sub, 1, true) != 0;
}

// sub comes first, then s; the result is 1-based, with 0 for none.
size_t Pos(std::string_view sub, std::string_view s, size_t from) { return FindFrom(s, sub, from, false); }

size_t PosText(std::string_view sub, std::string_view s, size_t from) { return FindFrom(s, sub, from, true); }

// 1-based: Copy("hello",2,3) gives "ell". Index 0 counts as 1, a count past the end is clipped,
// and an index past the end gives "".
std::string Copy(std::string_view s, size_t index, size_t count) {
    if (index < 1) index = 1;
    if (index > s.size()) return std::string();
    return std::string(s.substr(index - 1, count));
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
    return Replace(s, from, to, false, true);
}

std::string ReplaceAllText(std::string_view s, std::string_view from, std::string_view to) {
    return Replace(s, from, to, true, true);
}

std::string ReplaceFirst(std::string_view s, std::string_view from, std::string_view to) {
    return Replace(s, from, to, false, false);
}

// n separators give n+1 parts: "a,,b" gives "a","","b", and "" gives one empty part. An empty
// separator returns the whole text.
std::vector<std::string> SplitString(std::string_view s, std::string_view sep) {
    std::vector<std::string> parts;
    if (sep.empty()) {
        parts.emplace_back(s);
        return parts;
    }
    size_t start = 0;
    while (true) {
        size_t p = s.find(sep, start);
        if (p == std::string_view::npos) {
            parts.emplace_back(s.substr(start));
            break;
        }
        parts.emplace_back(s.substr(start, p - start));
        start = p + sep.size();
    }
    return parts;
}

std::string JoinStrings(const std::vector<std::string>& parts, std::string_view sep) {
    std::string r;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) r.append(sep);
        r.append(parts[i]);
    }
    return r;
}

std::string IntToStr(int64_t v) { return std::to_string(v); }

bool TryStrToInt64(std::string_view s, int64_t& out) { return ParseInt64(s, out); }

// Parsed as 64-bit, then refused outside the 32-bit range.
bool TryStrToInt(std::string_view s, int& out) {
    int64_t v;
    if (!ParseInt64(s, v) || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

int StrToInt(std::string_view s) {
    int v;
    if (!TryStrToInt(s, v)) throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
    return v;
}

int64_t StrToInt64(std::string_view s) {
    int64_t v;
    if (!TryStrToInt64(s, v)) throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
    return v;
}

int StrToIntDef(std::string_view s, int def) {
    int v;
    return TryStrToInt(s, v) ? v : def;
}

int64_t StrToInt64Def(std::string_view s, int64_t def) {
    int64_t v;
    return TryStrToInt64(s, v) ? v : def;
}

// digits is a minimum width and never truncates: IntToHex(255,1) gives "FF" and IntToHex(0,0)
// gives "0".
std::string IntToHex(uint64_t v, int digits) {
    static const char* hex = "0123456789ABCDEF";
    std::string r;
    do {
        r.insert(r.begin(), hex[v & 15]);
        v >>= 4;
    } while (v);
    while (static_cast<int>(r.size()) < digits) r.insert(r.begin(), '0');
    return r;
}

std::string BoolToStr(bool v, bool useBoolStrs) {
    if (useBoolStrs) return v ? "True" : "False";
    // Without the words, true is written as "-1".
    return v ? "-1" : "0";
}

// "True" and "False" match in any case after trimming; otherwise any integer ParseInt64 accepts
// counts, nonzero as true, so "$0" is false and " -3 " is true.
bool TryStrToBool(std::string_view s, bool& out) {
    std::string t = Trim(s);
    if (SameText(t, "True")) {
        out = true;
        return true;
    }
    if (SameText(t, "False")) {
        out = false;
        return true;
    }
    int64_t n;
    if (ParseInt64(t, n)) {
        out = n != 0;
        return true;
    }
    return false;
}

bool StrToBool(std::string_view s) {
    bool v;
    if (!TryStrToBool(s, v)) throw EConvertError("'" + std::string(s) + "' is not a valid boolean value");
    return v;
}

bool StrToBoolDef(std::string_view s, bool def) {
    bool v;
    return TryStrToBool(s, v) ? v : def;
}

// Each quote inside is doubled: a'b with ' gives 'a''b'.
std::string QuotedStr(std::string_view s, char quote) {
    std::string r;
    r.reserve(s.size() + 2);
    r.push_back(quote);
    for (char c : s) {
        r.push_back(c);
        if (c == quote) r.push_back(quote);
    }
    r.push_back(quote);
    return r;
}

// Text that does not start with the quote comes back unchanged, and the first single closing quote
// ends the result.
std::string DequotedStr(std::string_view s, char quote) {
    if (s.empty() || s[0] != quote) return std::string(s);
    std::string r;
    size_t i = 1;
    while (i < s.size()) {
        if (s[i] == quote) {
            if (i + 1 < s.size() && s[i + 1] == quote) {
                r.push_back(quote);
                i += 2;
                continue;
            }
            return r;  // closing quote; anything after it is dropped
        }
        r.push_back(s[i++]);
    }
    return std::string(s);  // no closing quote: not a quoted text
}

// Two passes, the first measuring and the second writing; va_copy is needed because the first pass
// uses up ap.
std::string FormatV(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    va_list ap2;
    va_copy(ap2, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    std::string r;
    // A zero or negative length, the latter an error, gives an empty string.
    if (n > 0) {
        r.resize(static_cast<size_t>(n));
        // The size plus one lets vsnprintf put its terminator in the string's own final slot, so
        // all n characters fit.
        std::vsnprintf(r.data(), r.size() + 1, fmt, ap2);
    }
    va_end(ap2);
    return r;
}

}  // namespace quorlix
