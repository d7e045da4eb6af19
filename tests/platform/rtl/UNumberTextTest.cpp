/*
 * Tests for the number-text routines. FloatToStr and StrToFloat must round-trip doubles through
 * the shortest digits that read back exactly, and FloatToPlainStr must give grid text limited to a
 * number of decimals. The readers must accept plain decimal numbers only, optionally with a
 * decimal separator other than '.'. Parameterized tables hold each value, text and expected
 * outcome, and PrintTo makes a failing case show its text.
 */
#include "platform/rtl/UNumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/rtl/USysUtils.h"

using namespace quorlix;

namespace {

// A value and the exact text FloatToStr gives for it, which StrToFloat must turn back into the
// same double.
struct TFloatTextCase {
    double Value;
    const char* Text;
};
void PrintTo(const TFloatTextCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Text); }

class FloatText : public ::testing::TestWithParam<TFloatTextCase> {};

TEST_P(FloatText, WritesShortestAndReadsBack) {
    EXPECT_EQ(FloatToStr(GetParam().Value), GetParam().Text);
    // Exact equality is intended: the text carries enough digits to rebuild the identical double.
    EXPECT_EQ(StrToFloat(GetParam().Text), GetParam().Value);
}

// Plain digits are used from 1E-5 up to just below 1E15. 1e-5 is 0.00001 but 1e-6 is 1E-6, and
// 1e14 is plain while 1e15 is 1E15. 0.1+0.2 needs 17 significant digits to come back exactly, and
// 5e-324 is the smallest positive double.
INSTANTIATE_TEST_SUITE_P(
    Values, FloatText,
    ::testing::Values(TFloatTextCase{0.0, "0"}, TFloatTextCase{1.0, "1"}, TFloatTextCase{-1.5, "-1.5"},
                      TFloatTextCase{0.1, "0.1"}, TFloatTextCase{0.1 + 0.2, "0.30000000000000004"},
                      TFloatTextCase{1.0 / 3, "0.3333333333333333"}, TFloatTextCase{123.25, "123.25"},
                      TFloatTextCase{1e-5, "0.00001"}, TFloatTextCase{1.5e-5, "0.000015"},
                      TFloatTextCase{1e-6, "1E-6"}, TFloatTextCase{1.5e-7, "1.5E-7"},
                      TFloatTextCase{1e14, "100000000000000"},
                      TFloatTextCase{123456789012345.0, "123456789012345"}, TFloatTextCase{1e15, "1E15"},
                      TFloatTextCase{1e20, "1E20"}, TFloatTextCase{-2.5e300, "-2.5E300"},
                      TFloatTextCase{5e-324, "5E-324"},
                      TFloatTextCase{1.7976931348623157e308, "1.7976931348623157E308"}));

// A grid's text of a double with at most n decimals: the shortest digits while they fit, else the
// value rounded to n decimals; an exponent only from 1E21 on, where the plain digits would be
// mostly zeros (DBL_MAX would take 309).
struct TPlainTextCase {
    double Value;
    int Decimals;
    const char* Text;
};
void PrintTo(const TPlainTextCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Text); }

class PlainFloatText : public ::testing::TestWithParam<TPlainTextCase> {};

TEST_P(PlainFloatText, WritesTheShortestDigitsTheDecimalsAllow) {
    EXPECT_EQ(FloatToPlainStr(GetParam().Value, GetParam().Decimals), GetParam().Text);
}

// With 14 decimals, 1/3 keeps 14 threes and 2/3 rounds its last digit up to 7. 0.1+0.2 becomes
// 0.3, 1e-20 rounds to 0, and zero of either sign prints without a minus. Below 1E21 the shortest
// digits are padded with zeros, so 9.999999999999999e20 gives sixteen nines and five zeros.
INSTANTIATE_TEST_SUITE_P(
    Values, PlainFloatText,
    ::testing::Values(TPlainTextCase{70.57, 14, "70.57"}, TPlainTextCase{12345.678, 14, "12345.678"},
                      TPlainTextCase{-70.57, 14, "-70.57"}, TPlainTextCase{2.0, 14, "2"},
                      TPlainTextCase{0.0, 14, "0"}, TPlainTextCase{-0.0, 14, "0"},
                      TPlainTextCase{1.5e-7, 14, "0.00000015"},
                      TPlainTextCase{1e20, 14, "100000000000000000000"}, TPlainTextCase{0.1 + 0.2, 14, "0.3"},
                      TPlainTextCase{1.0 / 3, 14, "0.33333333333333"},
                      TPlainTextCase{2.0 / 3, 14, "0.66666666666667"}, TPlainTextCase{1e-20, 14, "0"},
                      TPlainTextCase{-1e-20, 14, "0"}, TPlainTextCase{12.346, 2, "12.35"},
                      TPlainTextCase{12.6, 0, "13"}, TPlainTextCase{1.25, 2, "1.25"},
                      TPlainTextCase{std::numeric_limits<double>::infinity(), 14, "INF"},
                      TPlainTextCase{9.999999999999999e20, 14, "999999999999999900000"},
                      TPlainTextCase{-1.2345678901234567e19, 14, "-12345678901234567000"},
                      TPlainTextCase{9007199254740992.0, 14, "9007199254740992"},
                      TPlainTextCase{1e21, 14, "1E21"}, TPlainTextCase{-2.5e300, 2, "-2.5E300"},
                      TPlainTextCase{1.7976931348623157e308, 14, "1.7976931348623157E308"},
                      TPlainTextCase{-1.7976931348623157e308, 0, "-1.7976931348623157E308"}));

TEST(FloatText, DecimalSeparatorIsUsedBothWays) {
    // The separator replaces '.' in the output. 1e-7 is written with an exponent and no fraction,
    // so the separator does not appear.
    EXPECT_EQ(FloatToStr(1.5, ','), "1,5");
    EXPECT_EQ(FloatToStr(1e-7, ','), "1E-7");
    EXPECT_EQ(StrToFloat("1,5", ','), 1.5);
    double v;
    // With ',' chosen a dot is refused, and with the default a comma is refused: each call accepts
    // only its own separator.
    EXPECT_FALSE(TryStrToFloat("1.5", v, ','));
    EXPECT_FALSE(TryStrToFloat("1,5", v));
}

TEST(FloatText, NonFiniteValues) {
    // Non-finite values are written as upper-case words.
    EXPECT_EQ(FloatToStr(std::numeric_limits<double>::quiet_NaN()), "NAN");
    EXPECT_EQ(FloatToStr(std::numeric_limits<double>::infinity()), "INF");
    EXPECT_EQ(FloatToStr(-std::numeric_limits<double>::infinity()), "-INF");
}

// Text to read, whether TryStrToFloat accepts it, and the value expected when it does.
struct TReadCase {
    const char* Text;
    bool Ok;
    double Value;
};
void PrintTo(const TReadCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Text); }

class ReadFloat : public ::testing::TestWithParam<TReadCase> {};

TEST_P(ReadFloat, AcceptsNumbersOnly) {
    // v starts at a value no case expects, so an accepted read must really store its result.
    double v = -99;
    EXPECT_EQ(TryStrToFloat(GetParam().Text, v), GetParam().Ok) << GetParam().Text;
    if (GetParam().Ok) {
        EXPECT_EQ(v, GetParam().Value) << GetParam().Text;
    } else {
        // For refused text, StrToFloatDef returns its default.
        EXPECT_EQ(StrToFloatDef(GetParam().Text, 7.0), 7.0);
    }
}

// Accepted: surrounding blanks, a sign, a missing integer or fraction digit, and each exponent
// form. 1e-400 underflows to 0 and is accepted, while 1e400 overflows and is refused. Inner
// blanks, group commas, hex, inf and nan are refused.
INSTANTIATE_TEST_SUITE_P(Texts, ReadFloat,
                         ::testing::Values(TReadCase{" 12.5 ", true, 12.5}, TReadCase{"+3", true, 3},
                                           TReadCase{"-.5", true, -0.5}, TReadCase{"5.", true, 5},
                                           TReadCase{"1e3", true, 1000}, TReadCase{"1.5E-2", true, 0.015},
                                           TReadCase{"2e+2", true, 200}, TReadCase{"1e-400", true, 0},
                                           TReadCase{"", false, 0}, TReadCase{".", false, 0},
                                           TReadCase{"-", false, 0}, TReadCase{"1e", false, 0},
                                           TReadCase{"1e+", false, 0}, TReadCase{"1.2.3", false, 0},
                                           TReadCase{"12abc", false, 0}, TReadCase{"1 000", false, 0},
                                           TReadCase{"0x10", false, 0}, TReadCase{"inf", false, 0},
                                           TReadCase{"nan", false, 0}, TReadCase{"1e400", false, 0},
                                           TReadCase{"1,000", false, 0}));

TEST(FloatText, ErrorNamesTheText) {
    try {
        StrToFloat("12abc");
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        // The message quotes the refused text.
        EXPECT_EQ(e.Message(), "'12abc' is not a valid floating point value");
    }
}

}  // namespace
