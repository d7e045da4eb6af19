/*
 * Tests for TRegExpr and the RegExMatches and RegExReplace helpers. A pattern is compiled, Exec
 * finds the first match and ExecNext the following ones, and Match, MatchPos and MatchLen report
 * each group. Positions are 1-based byte offsets and unset groups report -1. Patterns work on
 * UTF-8 text, and invalid bytes in the text are tolerated. A bad pattern raises an Exception that
 * names it.
 */
#include "platform/rtl/URegExpr.h"

#include <gtest/gtest.h>

#include "platform/rtl/USysUtils.h"

using namespace quorlix;

namespace {

// Pattern, text, the expected first match and its 1-based position.
struct TMatchCase {
    const char* Pattern;
    const char* Text;
    const char* Match;  // nullptr: no match
    long Pos;
};
void PrintTo(const TMatchCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Pattern); }

class RegExprMatch : public ::testing::TestWithParam<TMatchCase> {};

TEST_P(RegExprMatch, FindsTheFirstMatch) {
    const auto& c = GetParam();
    TRegExpr r(c.Pattern);
    ASSERT_EQ(r.Exec(c.Text), c.Match != nullptr) << c.Pattern;
    if (c.Match) {
        EXPECT_EQ(r.Match(0), c.Match);
        EXPECT_EQ(r.MatchPos(0), c.Pos);
        EXPECT_EQ(r.MatchLen(0), static_cast<long>(std::string(c.Match).size()));
    } else {
        // After a failed Exec, neither a group count nor a position is reported.
        EXPECT_EQ(r.SubExprMatchCount(), -1);
        EXPECT_EQ(r.MatchPos(0), -1);
    }
}

// Positions count bytes from 1: \d{4} in "on 2024-01-05" starts at 4, and the UTF-8 case starts at
// 3, after g and r. x* in abc matches empty at 1, the first place it can.
INSTANTIATE_TEST_SUITE_P(
    Constructs, RegExprMatch,
    ::testing::Values(TMatchCase{"\\d{4}", "on 2024-01-05", "2024", 4},
                      TMatchCase{"\\s+", "a \t b", " \t ", 2}, TMatchCase{"\\w+", "--ab_1--", "ab_1", 3},
                      TMatchCase{"cat|dog", "hotdog", "dog", 4}, TMatchCase{"^ab", "xab", nullptr, 0},
                      TMatchCase{"ab$", "abab", "ab", 3}, TMatchCase{"^\\d+$", "123", "123", 1},
                      TMatchCase{"^\\d+$", "12a", nullptr, 0},
                      TMatchCase{"ISODATE", "isodate(", nullptr, 0},  // case-sensitive
                      TMatchCase{"[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$", "10:00:00+02:00", "+02:00",
                                 9},
                      TMatchCase{"DEFINE.*", "-- DEFINE a = 1", "DEFINE a = 1", 4},
                      TMatchCase{"\xC3\xBC+", "gr\xC3\xBC\xC3\xBC\xC3\x9F", "\xC3\xBC\xC3\xBC", 3},
                      TMatchCase{"b",
                                 "a\xFF"
                                 "b",
                                 "b", 3},  // invalid UTF-8 in the text is no error
                      TMatchCase{"x*", "abc", "", 1}));

TEST(RegExpr, GroupsAndSubExprMatchCount) {
    // Groups 3 and 4 are optional together and group 5 alone, so the first text sets only groups 1
    // and 2.
    TRegExpr r("(\\d+)-(\\d+)(-(\\d+))?(x)?");
    ASSERT_TRUE(r.Exec("date 2024-01"));
    EXPECT_EQ(r.SubExprMatchCount(), 2);  // groups 3..5 took no part
    EXPECT_EQ(r.Match(1), "2024");
    EXPECT_EQ(r.Match(2), "01");
    // "date " is five bytes and "2024-" five more, so 01 starts at 11.
    EXPECT_EQ(r.MatchPos(2), 11);
    EXPECT_EQ(r.Match(4), "");
    EXPECT_EQ(r.MatchPos(4), -1);
    EXPECT_EQ(r.MatchLen(4), -1);
    EXPECT_EQ(r.Match(9), "");  // no such group
    ASSERT_TRUE(r.Exec("2024-01-05"));
    // The count is the highest group that took part: 4 here, since x is still absent.
    EXPECT_EQ(r.SubExprMatchCount(), 4);
    EXPECT_EQ(r.Match(4), "05");
}

TEST(RegExpr, ExecNextWalksAllMatches) {
    TRegExpr r("\\d+");
    std::vector<std::string> found;
    for (bool ok = r.Exec("a1b22c333"); ok; ok = r.ExecNext()) found.push_back(r.Match(0));
    EXPECT_EQ(found, (std::vector<std::string>{"1", "22", "333"}));
    // Once the last match has been found, further calls keep failing.
    EXPECT_FALSE(r.ExecNext());

    // Empty matches move on by one character (a whole UTF-8 character).
    TRegExpr e("x*");
    std::vector<long> positions;
    for (bool ok = e.Exec("\xC3\xBC"
                          "xa");
         ok; ok = e.ExecNext())
        positions.push_back(e.MatchPos(0));
    // The first character is two bytes. The pattern matches empty at 1, skips to 3 where x
    // matches, then matches empty at 4 before a and empty at 5 at the end.
    EXPECT_EQ(positions, (std::vector<long>{1, 3, 4, 5}));
    TRegExpr none("q");
    // ExecNext before any Exec finds nothing.
    EXPECT_FALSE(none.ExecNext());
}

TEST(RegExpr, ModifierIAndExpressionChanges) {
    TRegExpr r("isodate");
    EXPECT_FALSE(r.Exec("ISODATE(x)"));
    // The flag takes effect at the next Exec and stays on when Expression changes, so \(X\) later
    // matches (x).
    r.ModifierI = true;
    EXPECT_TRUE(r.Exec("ISODATE(x)"));
    r.Expression = "^\\(x";
    EXPECT_FALSE(r.Exec("ISODATE(x)"));
    r.Expression = "\\(X\\)";
    EXPECT_TRUE(r.Exec("ISODATE(x)"));
    // (x) starts at byte 8, after the seven letters.
    EXPECT_EQ(r.MatchPos(0), 8);
}

TEST(RegExpr, InvalidExpressionNamesIt) {
    try {
        TRegExpr r("(\\d+");
        r.Exec("1");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_TRUE(StartsStr("Invalid regular expression \"(\\d+\": ", e.Message())) << e.Message();
        EXPECT_TRUE(ContainsText(e.Message(), "missing closing parenthesis")) << e.Message();
    }
    // The helpers raise on bad patterns too, here a reversed count and an unclosed bracket.
    EXPECT_THROW(RegExMatches("x", "a{2,1}"), Exception);
    EXPECT_THROW(RegExReplace("x", "[", "y"), Exception);
}

struct TReplaceCase {
    const char* Text;
    const char* Pattern;
    const char* Replacement;
    bool Substitution;
    const char* Expected;
};
void PrintTo(const TReplaceCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Pattern); }

class RegExprReplace : public ::testing::TestWithParam<TReplaceCase> {};

TEST_P(RegExprReplace, ReplacesEveryMatch) {
    const auto& c = GetParam();
    EXPECT_EQ(RegExReplace(c.Text, c.Pattern, c.Replacement, c.Substitution), c.Expected);
}

// $n and ${n} insert groups and $& the whole match. \$ gives a literal dollar, and Substitution
// false keeps the replacement literal. In baa, a* matches empty before b, then aa, then empty at
// the end, giving XbXX.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegExprReplace,
    ::testing::Values(TReplaceCase{"2024-01-05", "(\\d+)-(\\d+)-(\\d+)", "$3.$2.$1", true, "05.01.2024"},
                      TReplaceCase{"a1b2", "\\d", "<$&>", true, "a<1>b<2>"},
                      TReplaceCase{"a1b2", "(\\d)", "${1}0", true, "a10b20"},
                      TReplaceCase{"a1", "\\d", "\\$1", true, "a$1"},
                      TReplaceCase{"a1", "(\\d)", "$1", false, "a$1"},
                      TReplaceCase{"baa", "a*", "X", true, "XbXX"},
                      TReplaceCase{"none", "\\d", "X", true, "none"}, TReplaceCase{"", "x", "y", true, ""}));

TEST(RegExpr, MatchesFunction) {
    EXPECT_TRUE(RegExMatches("value 12", "\\d+$"));
    EXPECT_FALSE(RegExMatches("value", "\\d"));
    EXPECT_FALSE(RegExMatches("", "x"));
    // An empty text still matches a pattern that allows an empty match.
    EXPECT_TRUE(RegExMatches("", "^$"));
}

}  // namespace
