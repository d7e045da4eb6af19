/*
 * Checks the free string helpers through gtest: splitting into a TStringList, taking quotes off,
 * counting, searching and cutting text, padding and shortening, hex output, shared path levels and
 * regular-expression matching. The split and regex tests put a stale item in the list first, so
 * each expectation also shows that the helper replaces the list's contents rather than appending
 * to them. Parameterised suites feed case structs through TestWithParam, and the PrintTo overloads
 * make gtest name a failing case by its input text instead of dumping raw struct bytes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/UStringUtils.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {
namespace {

// Lists are compared as a vector of their lines, so a failure prints every item.
std::vector<std::string> Items(const TStringList& list) { return list.Lines(); }

struct TSplitCase {
    const char* Text;
    const char* Sep;
    std::vector<std::string> Expected;
};
void PrintTo(const TSplitCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Text); }

class SplitTextCases : public ::testing::TestWithParam<TSplitCase> {};

TEST_P(SplitTextCases, TrimsWholeTextAndKeepsPiecesUntrimmed) {
    TStringList list;
    // If SplitText appended instead of replacing, this stale item would make every case fail.
    list.Add("old");
    SplitText(GetParam().Text, GetParam().Sep, list);
    EXPECT_EQ(Items(list), GetParam().Expected);
}

// The cases show the rules: the whole text is trimmed of blanks and line-break characters first,
// but the pieces are not trimmed ("x | y" gives "x " and " y"). A trailing separator yields an
// empty last piece, and empty input yields one empty piece. An empty separator returns the trimmed
// text whole, and multi-character separators split as well.
INSTANTIATE_TEST_SUITE_P(All, SplitTextCases,
                         ::testing::Values(TSplitCase{"", ",", {""}}, TSplitCase{"a,b,", ",", {"a", "b", ""}},
                                           TSplitCase{"  x|y  ", "|", {"x", "y"}},
                                           TSplitCase{"x | y", "|", {"x ", " y"}},
                                           TSplitCase{" a,b ", "", {"a,b"}},
                                           TSplitCase{"a<>b<>c", "<>", {"a", "b", "c"}},
                                           TSplitCase{"\r\n\tt|1|n\r\n", "|", {"t", "1", "n"}}));

struct TDequoteCase {
    const char* Text;
    char Quote;
    const char* Expected;
};
void PrintTo(const TDequoteCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Text); }

class DequoteTextCases : public ::testing::TestWithParam<TDequoteCase> {};

TEST_P(DequoteTextCases, TakesQuotesOff) {
    EXPECT_EQ(DequoteText(GetParam().Text, GetParam().Quote), GetParam().Expected);
}

// Quotes at either end are removed when present, and doubled quotes inside collapse to one. Text
// after a closing quote is dropped ("'ab'cd" gives "ab"), while a quote inside unquoted text
// stays. Six single quotes give empty text but six backticks give two backticks, as the cases
// require.
INSTANTIATE_TEST_SUITE_P(
    All, DequoteTextCases,
    ::testing::Values(TDequoteCase{"'abc'", '\'', "abc"}, TDequoteCase{"'a''b'", '\'', "a'b"},
                      TDequoteCase{"abc'", '\'', "abc"}, TDequoteCase{"'abc", '\'', "abc"},
                      TDequoteCase{"'ab'cd", '\'', "ab"}, TDequoteCase{"a'b", '\'', "a'b"},
                      TDequoteCase{"\"x\"", '"', "x"}, TDequoteCase{"`a``b`", '`', "a`b"},
                      TDequoteCase{"''''''", '\'', ""}, TDequoteCase{"``````", '`', "``"},
                      TDequoteCase{"", '\'', ""}, TDequoteCase{"'", '\'', ""}));

TEST(StringUtils, CountFindAndCut) {
    // The needle comes first; "aa" in "aaa" counts once, so matches do not overlap, and an empty
    // needle counts zero.
    EXPECT_EQ(CountSubText("aa", "aaa"), 1);
    EXPECT_EQ(CountSubText("", "aaa"), 0);
    EXPECT_EQ(CountSubText("ab", "abxabyab"), 3);
    // The position is zero-based; -1 means the character is absent or the text is empty.
    EXPECT_EQ(LastCharPos('.', "a.b.c"), 4);
    EXPECT_EQ(LastCharPos('.', "abc"), -1);
    EXPECT_EQ(LastCharPos('.', ""), -1);
    EXPECT_TRUE(HasSubText("abc", "bc"));
    // The search is case-sensitive, and an empty needle counts as not found.
    EXPECT_FALSE(HasSubText("abc", ""));
    EXPECT_FALSE(HasSubText("abc", "C"));

    // The cut is at the first separator, and a missing separator gives empty text rather than the
    // whole input; TextBetween needs both marks to be present.
    EXPECT_EQ(TextAfter("key=value=2", "="), "value=2");
    EXPECT_EQ(TextBefore("key=value=2", "="), "key");
    EXPECT_EQ(TextAfter("key", "="), "");
    EXPECT_EQ(TextBefore("key", "="), "");
    EXPECT_EQ(TextBetween("f(a,b) x", "(", ")"), "a,b");
    EXPECT_EQ(TextBetween("f(a,b x", "(", ")"), "");
    EXPECT_EQ(TextBetween("f a,b) x", "(", ")"), "");
    EXPECT_EQ(TextAfterLastChar("a.b.c", '.'), "c");
    EXPECT_EQ(TextBeforeLastChar("a.b.c", '.'), "a.b");
    EXPECT_EQ(TextAfterLastChar("abc", '.'), "");
    EXPECT_EQ(TextBeforeLastChar("abc", '.'), "");
}

TEST(StringUtils, PadShortenAndTrim) {
    // Text longer than the width is never cut.
    EXPECT_EQ(PadLeft("7", 3, '0'), "007");
    EXPECT_EQ(PadLeft("1234", 3, '0'), "1234");
    // Each line-break character is replaced on its own, so CR LF becomes two spaces.
    EXPECT_EQ(LineBreaksToSpaces("a\r\nb\rc\nd"), "a  b c d");
    EXPECT_EQ(RightText("abcdef", 2), "ef");
    EXPECT_EQ(RightText("abc", 5), "abc");
    EXPECT_EQ(RightText("abc", 0), "");
    // Counts of zero or below give empty text, and a count beyond the length gives the whole text
    // here but nothing for RemoveRightChars.
    EXPECT_EQ(RightText("abc", -1), "");
    EXPECT_EQ(RemoveRightChars("abcdef", 2), "abcd");
    EXPECT_EQ(RemoveRightChars("abc", 3), "");
    EXPECT_EQ(RemoveRightChars("abc", 9), "");
    EXPECT_EQ(RemoveTrailingChar("Host:", ':'), "Host");
    // Only one trailing character is removed per call.
    EXPECT_EQ(RemoveTrailingChar("Host::", ':'), "Host:");
    EXPECT_EQ(RemoveTrailingChar("Host", ':'), "Host");
    EXPECT_EQ(RemoveTrailingChar("", ':'), "");

    const std::string thirty(30, 'x');
    // Text no longer than the limit comes back unchanged. At 30 characters against a limit of 29,
    // the middle gives way to a 12-character marker between the first five and last five
    // characters: 5 + 12 + 5 = 22.
    EXPECT_EQ(AbbreviateMiddle(thirty, 30, 5, 5), thirty);
    const std::string text = "abcde" + std::string(20, '-') + "vwxyz";
    const std::string shortened = AbbreviateMiddle(text, 29, 5, 5);
    EXPECT_EQ(shortened, "abcde   ......   vwxyz");
    EXPECT_EQ(shortened.size(), 22u);
}

TEST(StringUtils, Hexadecimal) {
    EXPECT_EQ(ByteToHex(0), "00");
    EXPECT_EQ(ByteToHex(255), "FF");
    EXPECT_EQ(ByteToHex(0x0A), "0A");
    EXPECT_EQ(TextToHex(""), "");
    // Each byte becomes two uppercase hex digits, zero bytes included, which the length-taking
    // string constructor keeps in the input.
    EXPECT_EQ(TextToHex(std::string("\x00\x7f\xab", 3)), "007FAB");
}

TEST(StringUtils, CommonPathLevel) {
    // The result is the zero-based index of the last segment the two slash paths share. "a/b/c/d"
    // against "a/b/c" shares three segments and gives 2, nothing shared gives -1, and an empty
    // second path gives 0.
    EXPECT_EQ(CommonPathLevel("a/b/c/d", "a/b/c"), 2);
    EXPECT_EQ(CommonPathLevel("a/b/x", "a/b/c"), 1);
    EXPECT_EQ(CommonPathLevel("a/q", "a/b/c"), 0);
    EXPECT_EQ(CommonPathLevel("z/q", "a/b/c"), -1);
    EXPECT_EQ(CommonPathLevel("anything", ""), 0);
}

TEST(StringUtils, RegularExpressions) {
    EXPECT_EQ(RegexMatch("order 2024-01-05 shipped", "\\d{4}-\\d{2}-\\d{2}"), "2024-01-05");
    EXPECT_EQ(RegexMatch("", "a*"), "");
    EXPECT_EQ(RegexMatch("xyz", "\\d+"), "");
    EXPECT_EQ(RegexMatch("ABC", "b"), "");  // case-sensitive

    TStringList list;
    list.Add("old");
    // Every match is listed; the second call shows the list is cleared even when nothing matches.
    RegexMatches("a1b22c333", "\\d+", list);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"1", "22", "333"}));
    RegexMatches("", "\\d+", list);
    EXPECT_EQ(list.Count(), 0u);

    // Only the capture groups are listed, not the whole match, and a failed match leaves the list
    // empty.
    RegexGroups("2024-01-05", "(\\d+)-(\\d+)", list);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"2024", "01"}));
    RegexGroups("no digits", "(\\d+)-(\\d+)", list);
    EXPECT_EQ(list.Count(), 0u);
    // Calls do not influence each other: each sets its own expression.
    EXPECT_EQ(RegexMatch("a-b", "[a-z]$"), "b");
    EXPECT_EQ(RegexMatch("ab", "^(a|b)"), "a");

    // An invalid pattern throws Exception instead of returning empty text.
    EXPECT_THROW(RegexMatch("text", "(unclosed"), Exception);
}

}  // namespace
}  // namespace quorlix
