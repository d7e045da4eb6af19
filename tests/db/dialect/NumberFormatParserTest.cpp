#include <gtest/gtest.h>

#include "db/dialect/UNumberFormatParser.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {
namespace {

struct TNumberCase {
    char Locale;
    char Configured;
    const char* Value;
    TNumberFormat Format;
    const char* DB;     // ConvertNumber(..., "DB")
    const char* Plain;  // ConvertNumber(..., "SQL")
};

std::ostream& operator<<(std::ostream& os, const TNumberCase& c) {
    return os << c.Locale << c.Configured << " " << c.Value;
}

const TNumberCase kNumbers[] = {
    // Both separators ".".
    {'.', '.', "1,5", nfNetherlands, "1.5", "1.5"},
    {'.', '.', "1,234", nfNormal, "1234", "1234"},  // a thousands separator
    {'.', '.', "0,123", nfNetherlands, "0.123", "0.123"},
    {'.', '.', "1,234,567", nfNormal, "1234567", "1234567"},
    {'.', '.', "15-", nfNetherlands, "-15", "-15"},
    {'.', '.', "1.234,5-", nfNetherlands, "-1234.5", "-1234.5"},
    {'.', '.', "1,234.56", nfNormal, "1234.56", "1234.56"},  // the point after the comma is the decimal point
    {'.', '.', "1,234,567.5", nfNormal, "1234567.5", "1234567.5"},
    {'.', '.', "1.234,56", nfNetherlands, "1234.56", "1234.56"},
    {'.', '.', "12.5", nfNormal, "12.5", "12.5"},
    {'.', '.', "1E5", nfNormal, "1E5", "1E5"},  // an exponent, not hexadecimal
    {'.', '.', "2.5e-3", nfNormal, "2.5e-3", "2.5e-3"},
    {'.', '.', "FF", nfHex, "255", "255"},
    {'.', '.', "1E", nfHex, "30", "30"},
    {'.', '.', "12", nfNormal, "12", "12"},
    {'.', '.', "ff", nfNormal, "ff", "ff"},
    {'.', '.', "No", nfBoolean, "0", "0"},
    {'.', '.', "Y", nfBoolean, "1", "1"},
    {'.', '.', "\\y", nfBoolean, "1", "1"},
    {'.', '.', " true ", nfBoolean, "1", "1"},
    {'.', '.', "\xE6\x98\xAF", nfBoolean, "1", "1"},
    {'.', '.', "\xE5\x90\xA6", nfBoolean, "0", "0"},
    {'.', '.', "NumberLong(42)", nfNumberLong, "42", "42"},
    {'.', '.', "NumberInt(7)", nfNumberInt, "7", "7"},
    {'.', '.', "$1,234", nfDollar, "1,234", "1,234"},
    {'.', '.', "US$12", nfDollar, "12", "12"},
    {'.', '.', "'12%'", nfNormal, "12%", "12"},
    {'.', '.', "\"7\"", nfNormal, "7", "7"},
    {'.', '.', "  ", nfUndefined, "", ""},
    // The system separator ",".
    {',', ',', "1,234", nfNetherlands, "1,234", "1.234"},
    {',', ',', "1,234.56", nfNormal, "1234.56", "1234.56"},
    // Configured "," against a system ".": every value is a comma decimal.
    {'.', ',', "12", nfNetherlands, "12", "12"},
    {'.', ',', "2,5", nfNetherlands, "2.5", "2.5"},
    {'.', ',', "FF", nfNetherlands, "FF", "FF"},
    // Configured "." against a system ",": the database form uses the system's separator.
    {',', '.', "1,234.5", nfNormal, "1234,5", "1234.5"},
};

class NumberFormat : public ::testing::TestWithParam<TNumberCase> {};

TEST_P(NumberFormat, DetectsAndConverts) {
    const TNumberCase& c = GetParam();
    TNumberFormatParser parser(c.Locale, c.Configured);
    EXPECT_EQ(NumberFormatToName(parser.DetectFormat(c.Value)), NumberFormatToName(c.Format));
    EXPECT_EQ(parser.ConvertNumber(c.Value, c.Format, "DB"), c.DB);
    EXPECT_EQ(parser.ConvertNumber(c.Value, c.Format, "SQL"), c.Plain);
}

INSTANTIATE_TEST_SUITE_P(Values, NumberFormat, ::testing::ValuesIn(kNumbers));

// A column whose first value was a Boolean word: its numbers stay themselves, and a text that is
// neither stays what it is, for the caller to refuse as no number.
TEST(NumberFormatParser, BooleanColumnKeepsItsNumbers) {
    TNumberFormatParser parser('.', '.');
    for (const char* target : {"DB", "SQL"}) {
        EXPECT_EQ(parser.ConvertNumber("1", nfBoolean, target), "1");
        EXPECT_EQ(parser.ConvertNumber("0", nfBoolean, target), "0");
        EXPECT_EQ(parser.ConvertNumber("False", nfBoolean, target), "0");
        EXPECT_EQ(parser.ConvertNumber("maybe", nfBoolean, target), "maybe");
    }
}

TEST(NumberFormatParser, TargetDBIsCaseSensitiveAndHexOverflowFails) {
    TNumberFormatParser parser('.', '.');
    EXPECT_EQ(parser.ConvertNumber("'12%'", nfNormal, "db"), "12");
    EXPECT_EQ(TNumberFormatParser::HexToDecimal("FFFFFFFFFFFFFFFF"), "18446744073709551615");
    try {
        TNumberFormatParser::HexToDecimal("1FFFFFFFFFFFFFFFF");
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "\"1FFFFFFFFFFFFFFFF\" is an invalid integer");
    }
    EXPECT_EQ(NumberFormatToName(nfNumberLong), "nfNumberLong");
}

}  // namespace
}  // namespace quorlix
