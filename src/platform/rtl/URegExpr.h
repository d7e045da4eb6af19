#pragma once
// Regular expressions over PCRE2 (8-bit, UTF-8 mode) with Perl syntax: classes such as \d \s \w
// (ASCII meanings), counted repetition, alternation, groups, ^ and $ anchors. Matching is
// case-sensitive unless ModifierI is set, and unanchored unless the expression anchors itself.
// Subject texts need not be valid UTF-8: invalid bytes are never part of a match, and never raise.
//
// An invalid expression raises Exception("Invalid regular expression \"<expr>\": <PCRE2 message>
// at offset <n>") when it is first used. Compiled expressions are cached for the process, so an
// object that switches between a few expressions (a format detector testing a table of them)
// compiles each only once.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorlix {

class TRegExpr {
public:
    TRegExpr() = default;
    explicit TRegExpr(std::string_view expression) : Expression(expression) {}
    ~TRegExpr();
    TRegExpr(const TRegExpr&) = delete;
    TRegExpr& operator=(const TRegExpr&) = delete;

    // Read at each Exec; changing either takes effect at the next Exec.
    std::string Expression;
    bool ModifierI = false;  // ignore letter case

    // Compiles now (raises for an invalid expression).
    void Compile();

    // Searches text (copied) from its start; true when found.
    bool Exec(std::string_view text);
    // Searches again after the previous match (one character further after an empty match); false
    // when there is none or no Exec came before.
    bool ExecNext();

    // Of the last successful search: the number of the highest group that took part (0 when only
    // the whole match, -1 when the last search failed).
    int SubExprMatchCount() const;
    // Group i (0 = the whole match): its text, its 1-based byte position and length; empty and -1
    // for a group that took no part or does not exist.
    std::string Match(int i) const;
    long MatchPos(int i) const;
    long MatchLen(int i) const;

    // text with every match replaced. With useSubstitution the replacement is a template (see
    // Substitute); otherwise it is taken literally.
    std::string Replace(std::string_view text, std::string_view replacement, bool useSubstitution = false);
    // The template filled from the last match: "$0".."$9" and "${nn}" the groups, "$&" the whole
    // match, "\" takes the next character literally (so "\$" is a dollar sign).
    std::string Substitute(std::string_view templ) const;

    struct TCompiled;

private:
    bool Search(size_t offset);

    std::shared_ptr<const TCompiled> Code;
    std::string CodeExpression;
    bool CodeModifierI = false;
    std::string Subject;
    bool HaveSubject = false;
    std::vector<long> Groups;  // start, end byte offsets per group of the last match; -1 when unset
    int MatchCount = -1;
};

// True when pattern matches somewhere in text.
bool RegExMatches(std::string_view text, std::string_view pattern);
// text with every match of pattern replaced (replacement as in TRegExpr::Replace).
std::string RegExReplace(std::string_view text, std::string_view pattern, std::string_view replacement,
                         bool useSubstitution = true);

}  // namespace quorlix
