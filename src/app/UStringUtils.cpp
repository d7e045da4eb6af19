/*
 * Provides the text helpers declared in the header: splitting, dequoting, searching, cutting,
 * padding, hexadecimal conversion, a common-path measure and regular-expression matching. All of
 * them work on their arguments alone except the three regex functions. Those share one TRegExpr
 * returned by StrUtilRegExpr, and each sets its own expression before matching.
 */
#include "app/UStringUtils.h"

#include <algorithm>

#include "platform/rtl/URegExpr.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

void SplitText(std::string_view text, std::string_view sep, TStringList& list) {
    list.Clear();
    // Trimming happens before splitting, so " a||b " with sep "|" gives "a", "" and "b".
    const std::string trimmed = Trim(text);
    if (sep.empty()) {
        list.Add(trimmed);
        return;
    }
    size_t start = 0;
    for (;;) {
        const size_t at = trimmed.find(sep, start);
        if (at == std::string::npos) break;
        list.Add(trimmed.substr(start, at - start));
        start = at + sep.size();
    }
    list.Add(trimmed.substr(start));
}

std::string DequoteText(std::string_view text, char quoteChar) {
    std::string result;
    // Only a text that starts with the quote is scanned; any other text is copied whole before the
    // lone-quote step below.
    if (!text.empty() && text.front() == quoteChar) {
        size_t i = 1;
        while (i < text.size()) {
            if (text[i] == quoteChar) {
                // A doubled quote inside the quotes stands for one quote character, so the text
                // "ab""c"x gives ab"c.
                if (i + 1 < text.size() && text[i + 1] == quoteChar) {
                    result += quoteChar;
                    i += 2;
                    continue;
                }
                break;  // the closing quote: whatever follows it is dropped
            }
            result += text[i++];
        }
    } else {
        result.assign(text);
    }
    if (!result.empty()) {
        const bool starts = result.front() == quoteChar;
        const bool ends = result.back() == quoteChar;
        // A quote at only one end is removed, once; quotes at both ends are kept.
        if (starts && !ends)
            result.erase(0, 1);
        else if (ends && !starts)
            result.pop_back();
    }
    if ((quoteChar == '"' || quoteChar == '\'') && result.size() == 2 && result[0] == quoteChar &&
        result[1] == quoteChar)
        result.clear();
    return result;
}

int CountSubText(std::string_view sub, std::string_view text) {
    if (sub.empty()) return 0;
    int count = 0;
    // The search resumes after the whole match, so "aa" counts twice in "aaaa", not three times.
    for (size_t at = text.find(sub); at != std::string_view::npos; at = text.find(sub, at + sub.size()))
        ++count;
    return count;
}

int LastCharPos(char ch, std::string_view text) {
    const size_t at = text.rfind(ch);
    // The position is 1-based: '/' in "a/b/c" gives 4.
    return at == std::string_view::npos ? -1 : static_cast<int>(at) + 1;
}

bool HasSubText(std::string_view text, std::string_view sub) {
    return !sub.empty() && text.find(sub) != std::string_view::npos;
}

std::string TextBefore(std::string_view text, std::string_view sep) {
    const size_t at = text.find(sep);
    return at == std::string_view::npos ? std::string() : std::string(text.substr(0, at));
}

std::string TextAfter(std::string_view text, std::string_view sep) {
    const size_t at = text.find(sep);
    return at == std::string_view::npos ? std::string() : std::string(text.substr(at + sep.size()));
}

std::string TextBetween(std::string_view text, std::string_view startSep, std::string_view endSep) {
    // The result is empty when startSep is absent or when endSep does not follow it.
    return TextBefore(TextAfter(text, startSep), endSep);
}

std::string TextBeforeLastChar(std::string_view text, char ch) {
    const size_t at = text.rfind(ch);
    return at == std::string_view::npos ? std::string() : std::string(text.substr(0, at));
}

std::string TextAfterLastChar(std::string_view text, char ch) {
    const size_t at = text.rfind(ch);
    return at == std::string_view::npos ? std::string() : std::string(text.substr(at + 1));
}

std::string PadLeft(std::string_view text, int len, char ch) {
    if (len <= 0 || text.size() >= static_cast<size_t>(len)) return std::string(text);
    // Example: "7" with len 3 and ch '0' gives "007".
    return std::string(static_cast<size_t>(len) - text.size(), ch) + std::string(text);
}

std::string LineBreaksToSpaces(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        if (c == '\r' || c == '\n') c = ' ';
    return result;
}

std::string RightText(std::string_view text, int n) {
    if (n <= 0) return std::string();
    if (static_cast<size_t>(n) >= text.size()) return std::string(text);
    return std::string(text.substr(text.size() - static_cast<size_t>(n)));
}

std::string RemoveRightChars(std::string_view text, int n) {
    if (n <= 0) return std::string(text);
    if (static_cast<size_t>(n) >= text.size()) return std::string();
    return std::string(text.substr(0, text.size() - static_cast<size_t>(n)));
}

std::string RemoveTrailingChar(std::string_view text, char ch) {
    // Only one ch is removed: "a//" with '/' gives "a/".
    if (!text.empty() && text.back() == ch) return std::string(text.substr(0, text.size() - 1));
    return std::string(text);
}

std::string AbbreviateMiddle(std::string_view text, int maxLen, int headLen, int tailLen) {
    // The shortened result is not bounded by maxLen; it is at most headLen + 12 + tailLen bytes. A
    // negative maxLen disables shortening.
    if (maxLen < 0 || text.size() <= static_cast<size_t>(maxLen)) return std::string(text);
    return std::string(text.substr(0, static_cast<size_t>(std::max(headLen, 0)))) + "   ......   " +
           RightText(text, tailLen);
}

std::string ByteToHex(uint8_t b) {
    static const char kDigits[] = "0123456789ABCDEF";
    return std::string{kDigits[b >> 4], kDigits[b & 0x0F]};
}

bool HexToBytes(std::string_view hex, std::string& bytes) {
    auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (hex.size() % 2 != 0) return false;
    // bytes is resized before the digits are checked, so after a bad digit it keeps the new size
    // and the bytes decoded so far.
    bytes.resize(hex.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const int high = digit(hex[2 * i]), low = digit(hex[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        // Example: "aF" gives 10 * 16 + 15 = 175.
        bytes[i] = static_cast<char>(high * 16 + low);
    }
    return true;
}

std::string TextToHex(std::string_view bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string result;
    result.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        result += kDigits[b >> 4];
        result += kDigits[b & 0x0F];
    }
    return result;
}

int CommonPathLevel(std::string_view path, std::string_view base) {
    std::string_view candidate = base;
    for (;;) {
        // Example: path "a/b/c" with base "a/b/x". "a/b/x" does not match, but the cut "a/b" does
        // and holds one "/", so the result is 1.
        if (path.substr(0, candidate.size()) == candidate)
            return static_cast<int>(std::count(candidate.begin(), candidate.end(), '/'));
        const size_t slash = candidate.rfind('/');
        // When no "/" is left and nothing matched, the answer is -1. A cut down to the empty
        // prefix always matches and counts 0.
        if (slash == std::string_view::npos) return -1;
        candidate = candidate.substr(0, slash);
    }
}

namespace {
// The one expression object of these helpers; each call sets its own expression before matching, so
// calls do not influence each other. Window thread only.
TRegExpr& StrUtilRegExpr() {
    static TRegExpr gStrUtilRegExpr;
    return gStrUtilRegExpr;
}
}  // namespace

std::string RegexMatch(std::string_view text, const std::string& expr) {
    if (text.empty()) return std::string();
    TRegExpr& re = StrUtilRegExpr();
    re.Expression = expr;
    return re.Exec(text) ? re.Match(0) : std::string();
}

void RegexMatches(std::string_view text, const std::string& expr, TStringList& list) {
    list.Clear();
    if (text.empty()) return;
    TRegExpr& re = StrUtilRegExpr();
    re.Expression = expr;
    // ExecNext continues after the previous match on the same text, so no other helper may use the
    // shared object inside this loop.
    for (bool found = re.Exec(text); found; found = re.ExecNext()) list.Add(re.Match(0));
}

void RegexGroups(std::string_view text, const std::string& expr, TStringList& list) {
    list.Clear();
    if (text.empty()) return;
    TRegExpr& re = StrUtilRegExpr();
    re.Expression = expr;
    if (!re.Exec(text)) return;
    // SubExprMatchCount bounds the loop, so an expression without groups adds nothing even though
    // it matched.
    for (int i = 1; i <= re.SubExprMatchCount(); ++i) list.Add(re.Match(i));
}

}  // namespace quorlix
