/*
 * Tests the string, number and text helpers of USysUtils. Positions and lengths are 1-based byte
 * counts, and 0 means not found. Integer parsing accepts signs, surrounding blanks and "$" or "0x"
 * hex, and rejects the rest with an exact EConvertError message. Quoting doubles the quote
 * character, case folding and trimming touch only ASCII bytes, and Format and Abort are checked
 * last.
 */
#include "platform/rtl/USysUtils.h"

#include <gtest/gtest.h>

using namespace quorlix;

namespace {

struct TPosCase {
    const char* Sub;
    const char* Text;
    size_t From;
    size_t Expected;
};
void PrintTo(const TPosCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Text); }

class PosCases : public ::testing::TestWithParam<TPosCase> {};

TEST_P(PosCases, IsOneBased) {
    EXPECT_EQ(Pos(GetParam().Sub, GetParam().Text, GetParam().From), GetParam().Expected)
        << GetParam().Sub << " in " << GetParam().Text;
}

// From gives the 1-based start, and 0 acts like 1. A start past the end, an empty Sub, a Sub
// longer than the text or a different case all give 0.
INSTANTIATE_TEST_SUITE_P(Texts, PosCases,
                         ::testing::Values(TPosCase{"a", "abc", 1, 1}, TPosCase{"c", "abc", 1, 3},
                                           TPosCase{"bc", "abc", 1, 2}, TPosCase{"x", "abc", 1, 0},
                                           TPosCase{"", "abc", 1, 0}, TPosCase{"a", "", 1, 0},
                                           TPosCase{"a", "abca", 2, 4}, TPosCase{"a", "abca", 5, 0},
                                           TPosCase{"a", "abca", 0, 1}, TPosCase{"abcd", "abc", 1, 0},
                                           TPosCase{"A", "abc", 1, 0}));

// PosText ignores case. Copy clips a count past the end, gives "" for a start past the end, treats
// start 0 as 1, and with no count takes the rest.
TEST(SysUtils, PosTextAndCopy) {
    EXPECT_EQ(PosText("B", "abc"), 2u);
    EXPECT_EQ(Copy("abcdef", 2, 3), "bcd");
    EXPECT_EQ(Copy("abcdef", 1), "abcdef");
    EXPECT_EQ(Copy("abcdef", 5, 10), "ef");
    EXPECT_EQ(Copy("abcdef", 7, 1), "");
    EXPECT_EQ(Copy("abcdef", 0, 2), "ab");
    EXPECT_EQ(Copy("", 1, 1), "");
    // Positions and lengths count bytes.
    EXPECT_EQ(Pos("\xC3\xBC", "a\xC3\xBC"), 2u);
    // The literal is split because "\xBC" followed by "b" would be read as one longer hex escape.
    EXPECT_EQ(Copy("a\xC3\xBC"
                   "b",
                   2, 2),
              "\xC3\xBC");
}

struct TIntCase {
    const char* Text;
    bool Ok;
    int64_t Value;
};
void PrintTo(const TIntCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Text); }

class StrToIntCases : public ::testing::TestWithParam<TIntCase> {};

// A text either parses in all three calls or fails in all three: TryStrToInt64 returns false,
// StrToInt64 raises with the text quoted in the message, and StrToInt64Def returns the default 42.
TEST_P(StrToIntCases, ReadsOrRaises) {
    const auto& c = GetParam();
    int64_t v = 0;
    EXPECT_EQ(TryStrToInt64(c.Text, v), c.Ok) << c.Text;
    if (c.Ok) {
        EXPECT_EQ(v, c.Value);
        EXPECT_EQ(StrToInt64(c.Text), c.Value);
    } else {
        try {
            StrToInt64(c.Text);
            FAIL() << "no exception for " << c.Text;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), "'" + std::string(c.Text) + "' is not a valid integer value");
        }
        EXPECT_EQ(StrToInt64Def(c.Text, 42), 42);
    }
}

// Blanks around the number, a sign, and "$" or "0x" hex (with "-" before "$") are accepted over
// the full int64 range. One past INT64_MAX, an empty or blank text, trailing letters, a fraction,
// an inner blank, a doubled sign and a bare prefix fail.
INSTANTIATE_TEST_SUITE_P(Texts, StrToIntCases,
                         ::testing::Values(TIntCase{"0", true, 0}, TIntCase{" -12 ", true, -12},
                                           TIntCase{"+7", true, 7}, TIntCase{"$FF", true, 255},
                                           TIntCase{"0x10", true, 16}, TIntCase{"-$10", true, -16},
                                           TIntCase{"9223372036854775807", true, INT64_MAX},
                                           TIntCase{"-9223372036854775808", true, INT64_MIN},
                                           TIntCase{"9223372036854775808", false, 0}, TIntCase{"", false, 0},
                                           TIntCase{" ", false, 0}, TIntCase{"12a", false, 0},
                                           TIntCase{"1.5", false, 0}, TIntCase{"1 2", false, 0},
                                           TIntCase{"--1", false, 0}, TIntCase{"0x", false, 0},
                                           TIntCase{"$", false, 0}, TIntCase{"abc", false, 0}));

// StrToInt holds only the 32-bit range, so 2147483648 raises and -2147483649 gives the default.
// IntToHex pads to the digit count but never cuts, so 0x1234 with 2 digits is "1234".
TEST(SysUtils, StrToIntRange) {
    EXPECT_EQ(StrToInt("2147483647"), 2147483647);
    EXPECT_THROW(StrToInt("2147483648"), EConvertError);
    EXPECT_EQ(StrToIntDef("-2147483649", 5), 5);
    EXPECT_EQ(IntToStr(-42), "-42");
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    EXPECT_EQ(IntToHex(0x1234, 2), "1234");
}

struct TQuoteCase {
    const char* Plain;
    char Quote;
    const char* Quoted;
};
void PrintTo(const TQuoteCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Plain); }

class QuoteCases : public ::testing::TestWithParam<TQuoteCase> {};

// QuotedStr wraps the text and doubles each quote character inside it ("it's" becomes "'it''s'").
// DequotedStr undoes that. A different quote character, like the ' in "x'y", is left alone.
TEST_P(QuoteCases, RoundTrip) {
    EXPECT_EQ(QuotedStr(GetParam().Plain, GetParam().Quote), GetParam().Quoted);
    EXPECT_EQ(DequotedStr(GetParam().Quoted, GetParam().Quote), GetParam().Plain);
}

INSTANTIATE_TEST_SUITE_P(Texts, QuoteCases,
                         ::testing::Values(TQuoteCase{"abc", '\'', "'abc'"}, TQuoteCase{"", '\'', "''"},
                                           TQuoteCase{"it's", '\'', "'it''s'"},
                                           TQuoteCase{"''", '\'', "''''''"},
                                           TQuoteCase{"a\"b", '"', "\"a\"\"b\""},
                                           TQuoteCase{"x'y", '"', "\"x'y\""}));

// DequotedStr defaults to the single quote. In "'a''" the final pair is a doubled quote, not a
// closing one, so the text is returned unchanged.
TEST(SysUtils, DequotedStrOfOtherTexts) {
    EXPECT_EQ(DequotedStr("abc"), "abc");    // not quoted
    EXPECT_EQ(DequotedStr("'ab'cd"), "ab");  // text after the closing quote is dropped
    EXPECT_EQ(DequotedStr("'abc"), "'abc");  // no closing quote: unchanged
    EXPECT_EQ(DequotedStr("'"), "'");
    EXPECT_EQ(DequotedStr("'a''"), "'a''");  // the doubled quote is no closing quote
    EXPECT_EQ(DequotedStr(""), "");
}

TEST(SysUtils, CaseTrimAndReplace) {
    // Case folding touches only ASCII letters: "ß" and "Ä" match or stay as their bytes.
    EXPECT_TRUE(SameText("Straße", "STRAßE"));
    EXPECT_FALSE(SameText("a", "ab"));
    EXPECT_LT(CompareText("apple", "Banana"), 0);
    EXPECT_EQ(CompareText("ABC", "abc"), 0);
    EXPECT_GT(CompareStr("a", "B"), 0);
    EXPECT_EQ(UpperCase("mixed Ä"), "MIXED Ä");
    // Trim removes blanks and control bytes such as \x01 at the ends, but keeps bytes above 127.
    EXPECT_EQ(Trim(" \t\r\nx y\x01 "), "x y");
    EXPECT_EQ(TrimLeft("  x "), "x ");
    EXPECT_EQ(TrimRight("  x "), "  x");
    EXPECT_EQ(Trim("\xC2\xA0x"), "\xC2\xA0x");  // bytes above 127 are text
    // Replacement runs left to right without overlap ("aaa" becomes "ba"), and an empty pattern
    // changes nothing.
    EXPECT_EQ(ReplaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(ReplaceAllText("aXbxc", "x", "-"), "a-b-c");
    EXPECT_EQ(ReplaceFirst("a.b.c", ".", "/"), "a/b.c");
    EXPECT_TRUE(StartsText("SEL", "select 1"));
    EXPECT_TRUE(EndsStr(".ini", "conf.ini"));
    EXPECT_FALSE(EndsStr(".INI", "conf.ini"));
    EXPECT_TRUE(ContainsText("Hello", "ELL"));
}

TEST(SysUtils, SplitJoinBoolAndFormat) {
    // Empty fields are kept, an empty text is one empty field, and a separator may be several
    // characters.
    EXPECT_EQ(SplitString("a,b,,c,", ","), (std::vector<std::string>{"a", "b", "", "c", ""}));
    EXPECT_EQ(SplitString("", ","), (std::vector<std::string>{""}));
    EXPECT_EQ(SplitString("a::b", "::"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(JoinStrings({"a", "b", "c"}, ", "), "a, b, c");
    EXPECT_EQ(BoolToStr(true), "True");
    // Passed false, BoolToStr gives "0" and "-1". StrToBool ignores case and surrounding blanks,
    // and raises on words it does not know unless a default is given.
    EXPECT_EQ(BoolToStr(false, false), "0");
    EXPECT_EQ(BoolToStr(true, false), "-1");
    EXPECT_TRUE(StrToBool("-1"));
    EXPECT_TRUE(StrToBool("true"));
    EXPECT_FALSE(StrToBool(" FALSE "));
    EXPECT_FALSE(StrToBool("0"));
    EXPECT_THROW(StrToBool("yes"), EConvertError);
    EXPECT_TRUE(StrToBoolDef("yes", true));
    std::string s = "text";
    EXPECT_EQ(Format("%s=%d %.2f %5s|", s, 42, 1.5, "ab"), "text=42 1.50    ab|");
    // A precision on %d pads with zeros, so 5 with %.2d gives "05".
    EXPECT_EQ(Format("%.2d:%.3d", 5, 7), "05:007");
    EXPECT_EQ(Format(""), "");
    EXPECT_THROW(Abort(), EAbort);
    EXPECT_EQ(EAbort().Message(), "Operation aborted");
}

}  // namespace
