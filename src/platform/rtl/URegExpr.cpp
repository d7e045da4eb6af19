/*
 * Wraps PCRE2 behind TRegExpr, compiling expressions on first use through a process-wide cache
 * keyed by case mode and expression text. Each object keeps a shared pointer to its compiled code,
 * with the expression and flag it was built from, so a changed Expression or ModifierI leads to a
 * new lookup. Exec copies the subject and searches from byte 0; ExecNext resumes at the end of the
 * previous match. Both fill Groups with byte offsets, which Match, MatchPos, MatchLen and
 * Substitute read. Replace walks every match with Exec and ExecNext, while RegExMatches and
 * RegExReplace build a short-lived object per call.
 */
#include "platform/rtl/URegExpr.h"

// Must be defined before pcre2.h; width 8 maps the unsuffixed pcre2_* names to the byte (UTF-8)
// functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <mutex>
#include <unordered_map>

#include "platform/rtl/USysUtils.h"

namespace quorlix {

// Owns the pcre2_code, freed when the last shared pointer to it goes, whether held by the cache or
// by an object.
struct TRegExpr::TCompiled {
    pcre2_code* Code = nullptr;
    uint32_t CaptureCount = 0;
    ~TCompiled() { pcre2_code_free(Code); }
};

namespace {

constexpr size_t kCacheLimit = 512;

std::shared_ptr<const TRegExpr::TCompiled> CompileCached(const std::string& expression, bool ignoreCase) {
    static std::mutex lock;
    static std::unordered_map<std::string, std::shared_ptr<const TRegExpr::TCompiled>> cache;
    // The prefix keeps the two case modes apart: "abc" is cached as "c:abc" and, with ModifierI,
    // as "i:abc".
    std::string key = (ignoreCase ? "i:" : "c:") + expression;
    {
        std::lock_guard<std::mutex> guard(lock);
        auto it = cache.find(key);
        // The lock is not held while compiling. Two threads may compile the same expression;
        // emplace then keeps the entry already there, and each caller uses its own result.
        if (it != cache.end()) return it->second;
    }
    // PCRE2_MATCH_INVALID_UTF lets subjects with invalid UTF-8 be searched without an error.
    uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
    if (ignoreCase) options |= PCRE2_CASELESS;
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expression.data()), expression.size(),
                                     options, &error, &errorOffset, nullptr);
    if (!code) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(error, message, sizeof message);
        throw Exception("Invalid regular expression \"" + expression + "\": " +
                        reinterpret_cast<char*>(message) + " at offset " + std::to_string(errorOffset));
    }
    auto compiled = std::make_shared<TRegExpr::TCompiled>();
    compiled->Code = code;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &compiled->CaptureCount);
    std::lock_guard<std::mutex> guard(lock);
    // Clearing drops only the cache's references; objects still holding compiled code keep it
    // alive.
    if (cache.size() >= kCacheLimit) cache.clear();  // a program uses a few hundred expressions at most
    cache.emplace(key, compiled);
    return compiled;
}

// Length of the UTF-8 character at pos (1 for a byte that starts none).
size_t CharLength(const std::string& s, size_t pos) {
    unsigned char c = static_cast<unsigned char>(s[pos]);
    // The length is taken from the lead byte; ASCII and stray continuation bytes (below 0xC0)
    // count as 1.
    size_t len = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    for (size_t k = 1; k < len; ++k)
        if (pos + k >= s.size() || (static_cast<unsigned char>(s[pos + k]) & 0xC0) != 0x80) return 1;
    return len;
}

}  // namespace

TRegExpr::~TRegExpr() = default;

void TRegExpr::Compile() {
    // The compiled code is reused while the expression and flag are unchanged since the last
    // Compile.
    if (Code && CodeExpression == Expression && CodeModifierI == ModifierI) return;
    Code = CompileCached(Expression, ModifierI);
    CodeExpression = Expression;
    CodeModifierI = ModifierI;
}

bool TRegExpr::Search(size_t offset) {
    Compile();
    // Groups is reset before any early return, so a failed search leaves no offsets from an
    // earlier match; there are two entries per group, plus two for the whole match.
    Groups.assign(2 * (Code->CaptureCount + 1), -1);
    MatchCount = -1;
    // An offset past the end is treated as no match rather than passed on to pcre2_match, which
    // would report an error.
    if (offset > Subject.size()) return false;
    // The match data is per search and freed on every exit, including the throws below.
    std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
        pcre2_match_data_create_from_pattern(Code->Code, nullptr), &pcre2_match_data_free);
    if (!data) throw Exception("Out of memory for a regular expression match");
    int rc = pcre2_match(Code->Code, reinterpret_cast<PCRE2_SPTR>(Subject.data()), Subject.size(), offset, 0,
                         data.get(), nullptr);
    if (rc == PCRE2_ERROR_NOMATCH) return false;
    if (rc < 0) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(rc, message, sizeof message);
        throw Exception("Regular expression \"" + Expression +
                        "\" failed: " + reinterpret_cast<char*>(message));
    }
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data.get());
    // rc is one more than the highest group that took part; groups inside that range that took no
    // part are left at -1.
    for (int i = 0; i < rc; ++i) {
        if (ov[2 * i] == PCRE2_UNSET) continue;
        Groups[2 * i] = static_cast<long>(ov[2 * i]);
        Groups[2 * i + 1] = static_cast<long>(ov[2 * i + 1]);
    }
    MatchCount = rc - 1;
    return true;
}

bool TRegExpr::Exec(std::string_view text) {
    Subject.assign(text);
    HaveSubject = true;
    return Search(0);
}

bool TRegExpr::ExecNext() {
    if (!HaveSubject || MatchCount < 0) return false;
    size_t start = static_cast<size_t>(Groups[0]);
    size_t end = static_cast<size_t>(Groups[1]);
    // An empty match would be found again at the same place, so the search moves one character on.
    // For example, "a*" on "b" matches empty at 0, and the next search starts at 1.
    if (end == start) {
        // An empty match at the end of the subject is the last; MatchCount -1 stops a following
        // ExecNext.
        if (end >= Subject.size()) {
            MatchCount = -1;
            return false;
        }
        end += CharLength(Subject, end);
    }
    return Search(end);
}

int TRegExpr::SubExprMatchCount() const { return MatchCount; }

std::string TRegExpr::Match(int i) const {
    long pos = MatchPos(i);
    // MatchPos is 1-based, so one is taken off for the byte offset into Subject.
    return pos < 0 ? std::string()
                   : Subject.substr(static_cast<size_t>(pos - 1), static_cast<size_t>(MatchLen(i)));
}

long TRegExpr::MatchPos(int i) const {
    // -1 after a failed search, for a negative or too-high group number, and for a group that took
    // no part.
    if (MatchCount < 0 || i < 0 || 2 * static_cast<size_t>(i) + 1 >= Groups.size() || Groups[2 * i] < 0)
        return -1;
    return Groups[2 * i] + 1;
}

long TRegExpr::MatchLen(int i) const {
    if (MatchPos(i) < 0) return -1;
    return Groups[2 * i + 1] - Groups[2 * i];
}

std::string TRegExpr::Substitute(std::string_view templ) const {
    std::string out;
    for (size_t i = 0; i < templ.size(); ++i) {
        char c = templ[i];
        // Only a backslash with a character after it escapes; one at the end of the template is
        // copied as is.
        if (c == '\\' && i + 1 < templ.size()) {
            out.push_back(templ[++i]);
        } else if (c == '$' && i + 1 < templ.size() && templ[i + 1] == '&') {
            out += Match(0);
            ++i;
        } else if (c == '$' && i + 1 < templ.size() && templ[i + 1] >= '0' && templ[i + 1] <= '9') {
            // Only one digit is read: "$12" is group 1 followed by "2"; "${12}" names group 12.
            out += Match(templ[++i] - '0');
        } else if (c == '$' && i + 1 < templ.size() && templ[i + 1] == '{') {
            size_t close = templ.find('}', i + 2);
            int n = 0;
            // Empty braces, a missing "}" or a text that is not a number leave the "$" literal,
            // and the loop continues with "{".
            if (close != std::string_view::npos && close > i + 2 &&
                TryStrToInt(std::string(templ.substr(i + 2, close - i - 2)), n) && n >= 0) {
                out += Match(n);
                i = close;
            } else {
                out.push_back(c);
            }
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string TRegExpr::Replace(std::string_view text, std::string_view replacement, bool useSubstitution) {
    std::string out;
    size_t copied = 0;
    for (bool found = Exec(text); found; found = ExecNext()) {
        size_t start = static_cast<size_t>(Groups[0]);
        // Copies the text between the end of the previous match and the start of this one.
        out.append(Subject, copied, start - copied);
        out += useSubstitution ? Substitute(replacement) : std::string(replacement);
        // After an empty match ExecNext skips a character, and the next append copies it, so no
        // text is lost.
        copied = static_cast<size_t>(Groups[1]);
    }
    out.append(Subject, copied, std::string::npos);
    return out;
}

bool RegExMatches(std::string_view text, std::string_view pattern) {
    // Each call goes through the compile cache, so repeated patterns are compiled once.
    TRegExpr r(pattern);
    return r.Exec(text);
}

std::string RegExReplace(std::string_view text, std::string_view pattern, std::string_view replacement,
                         bool useSubstitution) {
    TRegExpr r(pattern);
    return r.Replace(text, replacement, useSubstitution);
}

}  // namespace quorlix
