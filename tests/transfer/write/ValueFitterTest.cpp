// The value rules without a server: exact number texts, fractions and binary data refused by
// name, the columns where an empty value is NULL, number texts that read only under their
// format, date texts with a UTC offset and date formats written in the program's own tokens.
#include <gtest/gtest.h>

#include "db/dialect/UDateFormatParser.h"
#include "db/dialect/UMysqlDateFormatParser.h"
#include "db/dialect/UNumberFormatParser.h"
#include "db/dialect/UPostgresDateFormatParser.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/write/UValueFitter.h"

namespace quorlix {
namespace {

TEST(ValueFitter, PlainNumberTextsKeepEveryDigit) {
    const struct {
        const char* In;
        const char* Out;
    } cases[] = {
        {"12345678901234567890123E+3", "12345678901234567890123000"},
        {"9.999999999999999999999999999999999E+34", "99999999999999999999999999999999990"},
        {"1.5e-3", "0.0015"},
        {"-1.25E+1", "-12.5"},
        {"1E0", "1"},
        {"0.000E+5", "0"},
        {"12.50", "12.50"},  // no exponent: unchanged
        {"abc", "abc"},
        {"1e+100000", "1e+100000"},  // too long a plain form: left to the server
    };
    for (const auto& c : cases) EXPECT_EQ(PlainNumberText(c.In), c.Out) << c.In;
}

TEST(ValueFitter, ExactColumnsRefuseWhatTheyWouldRound) {
    const TFitColumn integer = DescribeFitColumn("qty", ftInteger, "integer");
    const TFitColumn big = DescribeFitColumn("n", ftLargeint, "bigint");
    const TFitColumn money = DescribeFitColumn("price", ftFMTBcd, "numeric(10,2)");
    const TFitColumn wide = DescribeFitColumn("d", ftBCD, "decimal(65,30)");
    const TFitColumn open = DescribeFitColumn("x", ftFMTBcd, "numeric(,)");
    const TFitColumn dbl = DescribeFitColumn("f", ftFloat, "double precision");
    const struct {
        const TFitColumn* Column;
        const char* In;
        const char* Out;  // nullptr: refused
    } cases[] = {
        {&integer, "5", "5"},
        {&integer, "5.0", "5"},
        {&integer, "-0.000", "-0"},
        {&integer, "1E+3", "1000"},
        {&integer, "5.5", nullptr},
        {&integer, "2.4999", nullptr},
        {&integer, "1.5E+0", nullptr},
        {&big, "9007199254740993", "9007199254740993"},
        {&big, "0.1", nullptr},
        {&money, "1.5", "1.5"},
        {&money, "1.50", "1.50"},
        {&money, "1.234", nullptr},
        {&money, "1.2300", "1.2300"},
        {&open, "1.23456789", "1.23456789"},
        {&wide, "9.999999999999999999999999999999999E+34", "99999999999999999999999999999999990"},
        {&dbl, "5.5", "5.5"},
        {&dbl, "1e300", "1e300"},
    };
    for (const auto& c : cases) {
        if (c.Out) {
            EXPECT_EQ(FitNumberText(*c.Column, c.In, c.In), c.Out) << c.Column->Name << " " << c.In;
            continue;
        }
        try {
            FitNumberText(*c.Column, c.In, c.In);
            ADD_FAILURE() << c.Column->Name << " took " << c.In;
        } catch (const EConvertError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(std::string("\"") + c.In + "\""), std::string::npos) << message;
            EXPECT_NE(message.find("column " + c.Column->Name), std::string::npos) << message;
        }
    }
    try {
        RefuseBinaryInNumber(integer);
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_NE(std::string(e.what()).find("binary data"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("qty"), std::string::npos);
    }
}

TEST(ValueFitter, EmptyIsNullWhereTheTypeHasNoEmptyValue) {
    const struct {
        TFieldType Type;
        const char* Declared;
        bool EmptyIsNull;
    } cases[] = {
        {ftBlob, "bytea", true},
        {ftBytes, "binary(16)", true},
        {ftBlob, "blob", true},
        {ftGuid, "uuid", true},
        {ftMemo, "json", true},
        {ftMemo, "jsonb", true},
        {ftString, "USER-DEFINED", true},
        {ftString, "ARRAY", true},
        {ftString, "integer[]", true},
        {ftString, "enum('a','b')", true},
        {ftString, "character varying(20)", false},
        {ftMemo, "text", false},
        {ftString, "varchar(10)", false},
        {ftMemo, "longtext", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DescribeFitColumn("c", c.Type, c.Declared).EmptyIsNull, c.EmptyIsNull) << c.Declared;
}

TEST(ValueFitter, NumberTextsGroupOnlyByThrees) {
    const TNumberFormatParser parser('.', '.');
    const struct {
        const char* Value;
        TNumberFormat Format;
        bool Reads;
    } cases[] = {
        {"1,5", nfNormal, false},         {"12.50", nfNormal, true},    {"1,234.5", nfNormal, true},
        {"12,345,678", nfNormal, true},   {"1,2345", nfNormal, false},  {",123", nfNormal, false},
        {"1234,567", nfNormal, false},    {"-1,234", nfNormal, true},   {"12.50", nfNetherlands, false},
        {"1.234,5", nfNetherlands, true}, {"1,5", nfNetherlands, true}, {"$1,234.00", nfDollar, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parser.GroupsWithoutDoubt(c.Value, c.Format), c.Reads)
            << c.Value << " " << NumberFormatToName(c.Format);
}

TEST(ValueFitter, OffsetsBecomeUtc) {
    const struct {
        const char* In;
        const char* Out;
    } cases[] = {
        {"2024-05-06T07:08:09.5+02:00", "2024-05-06T05:08:09.5+00:00"},
        {"2024-05-06T23:30:00-05:00", "2024-05-07T04:30:00+00:00"},
        {"2024-01-01 00:10:00+0100", "2023-12-31 23:10:00+0000"},
        {"2024-03-01T00:00-01", "2024-03-01T01:00+00"},
        {"2024-02-29T23:00:00-01:30", "2024-03-01T00:30:00+00:00"},
        {"2024-02-29T23:00:00+00:00", "2024-02-29T23:00:00+00:00"},
        {"2024-05-06T07:08:09Z", "2024-05-06T07:08:09Z"},  // no offset: unchanged
        {"2024-05-06 07:08:09", "2024-05-06 07:08:09"},    // unchanged
        {"2024-05-06", "2024-05-06"},
    };
    for (const auto& c : cases) {
        std::string kept = c.In, dropped = c.In;
        TDateFormatParser::ShiftOffsetToUtc(kept, true);
        EXPECT_EQ(kept, c.Out) << c.In;
        // Without the offset: what stands before it.
        TDateFormatParser::ShiftOffsetToUtc(dropped, false);
        const std::string out = c.Out;
        const size_t zone = out.find_first_of("+", 10);
        EXPECT_EQ(dropped, zone == std::string::npos ? out : out.substr(0, zone)) << c.In;
    }
}

TEST(ValueFitter, ProgramDateFormatsMeanTheSameOnEveryKind) {
    EXPECT_EQ(TDateFormatParser::ProgramFormatToDetectorFormat("yyyy-mm-dd hh:nn:ss"),
              "yyyy-mm-dd hh24:mi:ss");
    EXPECT_EQ(TDateFormatParser::ProgramFormatToDetectorFormat("dd/mm/yyyy hh:nn:ss.zzz"),
              "dd/mm/yyyy hh24:mi:ss.fff");
    EXPECT_EQ(TDateFormatParser::ProgramFormatToDetectorFormat("dd/mm/yyyy"), "dd/mm/yyyy");
    EXPECT_EQ(TDateFormatParser::ProgramFormatToDetectorFormat("YYYY-MM-DD HH24:MI:SS"),
              "YYYY-MM-DD HH24:MI:SS");
    TPostgresDateFormatParser pg;
    EXPECT_EQ(pg.SettingFormat("yyyy-mm-dd hh:nn:ss"), "YYYY-MM-DD HH24:MI:SS");
    TMysqlDateFormatParser my;
    EXPECT_EQ(my.SettingFormat("yyyy-mm-dd hh:nn:ss"), "%Y-%m-%d %H:%i:%s");
    EXPECT_EQ(my.GetDBFormatExpression(my.SettingFormat("dd/mm/yyyy hh:nn:ss"), ftDateTime),
              "%d/%m/%Y %H:%i:%s");
    // A text holding more than its format reads does not read whole.
    EXPECT_TRUE(pg.ReadsWhole("31/12/1999", "dd/mm/yyyy"));
    EXPECT_FALSE(pg.ReadsWhole("31/12/1999 23:59", "dd/mm/yyyy"));
    EXPECT_TRUE(my.ReadsWhole("2020-01-02 05:06:07", "yyyy-mm-dd hh:nn:ss"));
    EXPECT_FALSE(my.ReadsWhole("2020-01-02", "yyyy-mm-dd hh:nn:ss"));
}

}  // namespace
}  // namespace quorlix
