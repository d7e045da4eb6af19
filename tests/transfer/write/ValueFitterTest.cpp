// The value rules without a server: exact number texts, fractions and binary data refused by
// name, the columns where an empty value is NULL, number texts that read only under their
// format, date texts with a UTC offset and date formats written in the program's own tokens; and
// the fitter of a target's columns, rule by rule on the kinds' own dialects: NULL, dates under
// their formats, Booleans, bytes, numbers that are not finite, key values and NUL characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/UDBUtil.h"
#include "db/dialect/UDBHelper.h"
#include "db/dialect/UDateFormatParser.h"
#include "db/dialect/UMysqlDateFormatParser.h"
#include "db/dialect/UNumberFormatParser.h"
#include "db/dialect/UPostgresDateFormatParser.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/table/UFieldProperties.h"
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
        {&money, "1.2300", "1.23"},  // the zeros beyond the scale go
        {&money, "1.00000000000000000000", "1.00"},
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
        {ftMemo, "citext", false},  // PostgreSQL's text without letter case holds the empty text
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

TEST(NumberTexts, UnwrapAndLiteralCheck) {
    // Accounting notation is no wrapper: the fitter refuses it whole.
    EXPECT_EQ(UnwrapParenthesizedNumber("(12.50)"), "(12.50)");
    EXPECT_EQ(UnwrapParenthesizedNumber("$(3)"), "$(3)");
    EXPECT_EQ(UnwrapParenthesizedNumber("NumberLong(42)"), "42");
    EXPECT_EQ(UnwrapParenthesizedNumber(" NumberInt(-7) "), "-7");
    EXPECT_EQ(UnwrapParenthesizedNumber("42"), "42");
    for (const char* ok : {"1", "-1.5", "+.5", "1e10", "2.5E-3", "0"}) EXPECT_TRUE(IsNumberLiteral(ok)) << ok;
    for (const char* bad : {"", "-", "1.2.3", "1e", "12,5", "1 2", "0x10", "1;"})
        EXPECT_FALSE(IsNumberLiteral(bad)) << bad;
}

// One column c of a target of a kind, described as the statement builder leaves a description
// (its date-time and number columns listed), with the fitter of that target.
struct TFitTarget {
    explicit TFitTarget(const std::string& kind, TFieldType type, const std::string& declared = "") {
        Props.DBType = kind;
        Props.TableName = "T";
        Props.FieldNames.Add("c");
        Props.SelectedFieldNames.Add("c");
        Props.FieldTypes["c"] = type;
        if (!declared.empty()) Props.FieldDBTypes.SetValue("c", declared);
        if (IsDateTimeFieldType(type)) Props.DateTimeFields.Add("c");
        if (IsNumberColumnFieldType(type)) Props.NumberFields.Add("c");
        Dialect = CreateDBHelper(kind);
        Fitter.SetTarget(&Props, Dialect.get());
    }
    // The description's changes taken, as before the values of a statement.
    TValueFitter& Prepared() {
        Props.ResetNumberFormats();
        Fitter.Prepare({});
        return Fitter;
    }
    TFieldProperties Props;
    std::unique_ptr<TDBHelper> Dialect;
    TValueFitter Fitter;
};

// The message of the EConvertError that fit raises; empty when it raises none.
template <class F>
std::string Refusal(F fit) {
    try {
        fit();
    } catch (const EConvertError& e) {
        return e.what();
    }
    return std::string();
}

// What a column that takes any value is given for a double's text: every spelling of an
// infinity TakesNumber takes reads as that infinity, never as 0.
TEST(ValueFitter, TakenDoublesReadAsTheirValue) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* In;
        double Double;
    } cases[] = {{"1.5", 1.5},   {"INF", inf},        {"-INF", -inf}, {"+Infinity", inf},
                 {" inf ", inf}, {"-infinity", -inf}, {"-0", -0.0},   {"5e-324", 5e-324}};
    for (const auto& c : cases) {
        const TTakenNumber n = ReadTakenNumber(c.In, false);
        EXPECT_EQ(n.Double, c.Double) << c.In;
        EXPECT_EQ(std::signbit(n.Double), std::signbit(c.Double)) << c.In;
    }
    EXPECT_TRUE(std::isnan(ReadTakenNumber("NaN", false).Double));
    EXPECT_EQ(ReadTakenNumber("-9223372036854775808", true).Integer, INT64_MIN);
}

// A number into a column of bits goes as its bytes, most significant first; what is no whole
// number of 64 bits fails by its value.
TEST(ValueFitter, BitsAreTheBytesOfTheNumber) {
    const struct {
        const char* In;
        std::optional<std::string> Bytes;  // nullopt: refused
    } cases[] = {
        {"0", std::string(1, '\0')},
        {"3", "\x03"},
        {"3.0", "\x03"},
        {"3e0", "\x03"},
        {"255", "\xff"},
        {"256", std::string("\x01\0", 2)},
        {"18446744073709551615", std::string(8, '\xff')},
        {"18446744073709551616", std::nullopt},
        {"-1", std::nullopt},
        {"3.5", std::nullopt},
        {"x", std::nullopt},
    };
    for (const auto& c : cases) {
        if (c.Bytes)
            EXPECT_EQ(BitsBytes(c.In, c.In), *c.Bytes) << c.In;
        else
            EXPECT_EQ(Refusal([&] { BitsBytes(c.In, c.In); }),
                      "\"" + std::string(c.In) + "\" is not a whole number of 0 or more");
    }
    EXPECT_EQ(BitsNumber("18446744073709551615", "v"), UINT64_MAX);
}

// The NULL rule of every write method: the column's NULL text, the source's NULL word, and an
// empty text where the type has none; in a column of binary data of the source only the source's
// mark of its null (binary data of no bytes is an empty value, which a fixed-length column pads).
struct TNullCase {
    TFieldType Type;
    const char* Declared;
    const char* Value;
    bool Null;
    bool NullWord = true;       // the source gives NULL as "null"
    bool BinarySource = false;  // the source gives binary data in the column
    bool SourceNull = false;    // the source marks the value as its null
    bool MarksNulls = false;    // the source tells its nulls from empty values
};
void PrintTo(const TNullCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Value); }

class FitterNulls : public ::testing::TestWithParam<TNullCase> {};

TEST_P(FitterNulls, AreTheSameForEveryWriteMethod) {
    const TNullCase& c = GetParam();
    TFitTarget t("PostgreSQL", c.Type, c.Declared);
    t.Props.NullValues.SetValue("c", "-none-");
    t.Fitter.NullWordIsNull = c.NullWord;
    t.Fitter.HexBytesColumns = {c.BinarySource};
    t.Fitter.SourceMarksNulls = c.MarksNulls;
    EXPECT_EQ(t.Prepared().IsNull(0, c.Value, c.SourceNull), c.Null);
}

INSTANTIATE_TEST_SUITE_P(
    Columns, FitterNulls,
    ::testing::Values(TNullCase{ftString, "text", "-NONE-", true}, TNullCase{ftString, "text", "none", false},
                      TNullCase{ftString, "text", "null", true}, TNullCase{ftString, "text", "(null)", true},
                      // A MongoDB source's "null" is a string; its null an empty text.
                      TNullCase{ftString, "text", "null", false, false},
                      TNullCase{ftString, "text", "", false}, TNullCase{ftGuid, "uuid", "", true},
                      TNullCase{ftMemo, "jsonb", "", true}, TNullCase{ftBlob, "bytea", "", true},
                      // MySQL's ENUM and SET have no empty value of their own for a null.
                      TNullCase{ftString, "enum('a','b')", "", true},
                      TNullCase{ftString, "set('a','b')", "", true},
                      // Binary data of no bytes is no bytes, also in BINARY(16); the null is NULL.
                      TNullCase{ftBlob, "bytea", "", false, true, true},
                      TNullCase{ftBytes, "binary(16)", "", false, true, true},
                      TNullCase{ftBlob, "bytea", "", true, true, true, true},
                      TNullCase{ftBytes, "binary(16)", "", true, true, true, true},
                      // A source that marks its nulls: its empty string is no bytes, its null NULL.
                      TNullCase{ftBlob, "bytea", "", false, true, false, false, true},
                      TNullCase{ftBlob, "bytea", "", true, true, false, true, true},
                      // A column that takes any value: the null is NULL, an empty text a text.
                      TNullCase{ftVariant, "", "", false},
                      TNullCase{ftVariant, "", "", true, true, false, true},
                      TNullCase{ftVariant, "", "", false, true, true},
                      TNullCase{ftVariant, "", "", true, true, true, true}));

// A writer takes the source's marks only where a null differs from an empty value.
TEST(FitterNullMarks, AreTakenForBinarySourcesAndColumnsThatTakeAnyValue) {
    const struct {
        TFieldType Type;
        bool BinarySource;
        bool Takes;
        bool MarksNulls = false;  // the source tells its nulls from empty values
        bool Keyed = false;       // the column is the key of the load
    } cases[] = {{ftString, false, false},
                 {ftBlob, false, false},
                 {ftString, true, true},
                 {ftVariant, false, true},
                 // Where the source marks its nulls: a binary column (an empty string is no bytes
                 // there) and a key (a null key matches no row, an empty text does).
                 {ftBlob, false, true, true},
                 {ftString, false, false, true},
                 {ftString, false, true, true, true},
                 {ftString, false, false, false, true}};
    for (const auto& c : cases) {
        TFitTarget t("SQLite", c.Type);
        t.Fitter.HexBytesColumns = {c.BinarySource};
        t.Fitter.SourceMarksNulls = c.MarksNulls;
        t.Fitter.Prepare(c.Keyed ? std::vector<size_t>{0} : std::vector<size_t>{});
        EXPECT_EQ(t.Fitter.TakesSourceNulls(), c.Takes)
            << FieldTypeToName(c.Type) << " " << c.BinarySource << c.MarksNulls << c.Keyed;
    }
}

// Dates read by their column's format on every kind (ODBC's server gets the form MongoDB dates
// take), NULL for the empty and zero date texts, the source's own dates as they are, a date
// column that takes no time of day its date part; a text that does not read by its format whole
// is refused by name.
struct TDateCase {
    const char* Kind;
    TFieldType Type;
    const char* Format;
    const char* Value;
    std::optional<const char*> Out;  // nullopt: NULL
    const char* Refused = "";        // the refusal's message, where it is refused
    bool SourceDates = false;
};
void PrintTo(const TDateCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.Kind) << " " << ::testing::PrintToString(c.Format);
}

class FitterDates : public ::testing::TestWithParam<TDateCase> {};

TEST_P(FitterDates, ReadByTheColumnsFormat) {
    const TDateCase& c = GetParam();
    TFitTarget t(c.Kind, c.Type);
    if (*c.Format) t.Props.DateFormats.SetValue("c", c.Format);
    t.Fitter.DateSourceColumns = {c.SourceDates};
    TValueFitter& fitter = t.Prepared();
    std::string out;
    if (*c.Refused) {
        EXPECT_EQ(Refusal([&] { fitter.FitDateValue(0, c.Value, out); }), c.Refused);
        return;
    }
    const bool written = fitter.FitDateValue(0, c.Value, out);
    EXPECT_EQ(written, c.Out.has_value());
    if (written && c.Out) {
        EXPECT_EQ(out, *c.Out);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FitterDates,
    ::testing::Values(
        TDateCase{"ODBC", ftDate, "dd/mm/yyyy", "31/12/1999", "1999-12-31"},
        TDateCase{"ODBC", ftDate, "dd/mm/yyyy", " 04/03/2020\r\n", "2020-03-04"},
        TDateCase{"ODBC", ftDateTime, "yyyy-mm-dd hh:nn:ss", "2020-01-02 05:06:07", "2020-01-02 05:06:07"},
        TDateCase{"ODBC", ftDateTime, "dd/mm/yyyy hh:nn", "31/12/1999 23:59", "1999-12-31 23:59:00"},
        TDateCase{"ODBC", ftDateTime, "mm/dd/yyyy hh:nn:ss AM/PM", "12/31/1999 11:59:58 PM",
                  "1999-12-31 23:59:58"},
        TDateCase{"ODBC", ftDate, "dd/mm/yyyy", "31/12/1999 23:59", "",
                  "\"31/12/1999 23:59\" does not read by the date format \"dd/mm/yyyy\" of column c"},
        TDateCase{"ODBC", ftDateTime, "yyyy-mm-dd hh:nn:ss", "2020-01-02", "",
                  "\"2020-01-02\" does not read by the date format \"yyyy-mm-dd hh:nn:ss\" of column c"},
        // The source's own dates whatever the format.
        TDateCase{"ODBC", ftDateTime, "dd/mm/yyyy", "2021-02-03 04:05:06.789", "2021-02-03 04:05:06.789", "",
                  true},
        TDateCase{"ODBC", ftDateTime, "", "2021-02-03 04:05:06.789", "2021-02-03 04:05:06.789"},
        TDateCase{"PostgreSQL", ftDateTime, "dd/mm/yyyy hh:nn", "31/12/1999 23:59", "31/12/1999 23:59"},
        TDateCase{"SQLite", ftDate, "dd/mm/yyyy", "31/12/1999", "1999-12-31"},
        // Firebird's dates take no time of day.
        TDateCase{"InterBase", ftDate, "yyyy-mm-dd hh:nn:ss", "2024-05-06 07:08:09", "2024-05-06"},
        TDateCase{"InterBase", ftDateTime, "yyyy-mm-dd hh:nn:ss", "2024-05-06 07:08:09",
                  "2024-05-06 07:08:09"},
        // DBF's date fields take the whole ISO date.
        TDateCase{"DBF", ftDate, "yyyy-mm-dd", "2024-3-5", "2024-03-05"},
        TDateCase{"ODBC", ftDate, "dd/mm/yyyy", "", std::nullopt},
        TDateCase{"ODBC", ftDate, "dd/mm/yyyy", "N/A", std::nullopt},
        TDateCase{"SQLite", ftDateTime, "", "NULL", std::nullopt},
        TDateCase{"SQLite", ftDateTime, "", " -- ", std::nullopt},
        TDateCase{"SQLite", ftDateTime, "", "1899-12-31", std::nullopt},
        TDateCase{"SQLite", ftDateTime, "", "0000-00-00 00:00:00.0", std::nullopt}));

// The bulk loader's dates: by the column's format, else a text the program reads without doubt
// (an ISO text as it stands, its offset taken to UTC; one order of day and month that names a
// date), on every kind, since the loader hands the server date-times; a text of both orders is
// refused whatever the column's other values.
TEST(FitterDateTimes, ByFormatOrReadWithoutDoubt) {
    const struct {
        const char* Format;
        // value, its date-time ("" NULL, nullptr refused)
        std::vector<std::pair<const char*, const char*>> Values;
    } cases[] = {
        {"dd/mm/yyyy", {{"31/12/1999", "1999-12-31 00:00:00.000"}, {"N/A", ""}}},
        {"", {{"2024-05-06T07:08:09.5+02:00", "2024-05-06 05:08:09.500"}, {"", ""}}},
        {"", {{"31/12/2019", "2019-12-31 00:00:00.000"}, {"06/05/2019", nullptr}}},
        {"Auto Detect", {{"Tue, 07 May 2024 07:08:09 +0100", "2024-05-07 06:08:09.000"}}},
    };
    for (const char* kind : {"PostgreSQL", "SQLite"}) {
        for (const auto& c : cases) {
            TFitTarget t(kind, ftDateTime);
            if (*c.Format) t.Props.DateFormats.SetValue("c", c.Format);
            TValueFitter& fitter = t.Prepared();
            for (const auto& [value, stamp] : c.Values) {
                SCOPED_TRACE(std::string(kind) + " " + c.Format + " " + value);
                TDateTime out = 0;
                if (!stamp) {
                    EXPECT_NE(Refusal([&] { fitter.FitDateTime(0, value, out); }).find(value),
                              std::string::npos);
                    continue;
                }
                const bool written = fitter.FitDateTime(0, value, out);
                EXPECT_EQ(written ? FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", out) : std::string(), stamp);
            }
        }
    }
    TFitTarget t("PostgreSQL", ftDateTime);
    t.Props.DateFormats.SetValue("c", "dd/mm/yyyy");
    TDateTime out = 0;
    EXPECT_NE(Refusal([&] { t.Prepared().FitDateTime(0, "1999-12-31", out); }), "");
}

// The bulk loader's date-times meet the checks the statements' texts meet: a date of the source
// beyond the years 1 to 9999, a time of day that does not exist, a date outside the range of
// MariaDB's TIMESTAMP.
TEST(FitterDateTimes, StayWithinTheColumnsRange) {
    const struct {
        const char* Kind;
        TFieldType Type;
        const char* Declared;
        const char* Value;
        const char* Says;  // "": the value lands
    } cases[] = {
        {"MySQL", ftDateTime, "timestamp", "1800-01-01 00:00:00.000",
         "\"1800-01-01 00:00:00.000\" is outside the range of column c (timestamp), 1970-01-01 00:00:01 to "
         "2038-01-19 03:14:07.999999 UTC"},
        {"MySQL", ftDateTime, "timestamp", "2024-05-06 07:08:09.000", ""},
        {"MySQL", ftDateTime, "datetime(3)", "1800-01-01 00:00:00.000", ""},
        {"PostgreSQL", ftTime, "time without time zone", "25:00:00",
         "\"25:00:00\" names no time of day that exists, which column c (time without time zone) holds"},
        {"PostgreSQL", ftDate, "date", "{ \"$date\" : \"10000-01-01T00:00:00Z\" }",
         "\"{ \"$date\" : \"10000-01-01T00:00:00Z\" }\" is a date outside the years 1 to 9999, which column "
         "c "
         "(date) cannot take"},
    };
    for (const auto& c : cases) {
        TFitTarget t(c.Kind, c.Type, c.Declared);
        TDateTime out = 0;
        EXPECT_EQ(Refusal([&] { t.Prepared().FitDateTime(0, c.Value, out); }), c.Says)
            << c.Kind << " " << c.Value;
    }
}

// Booleans of every form a source gives, read alike by every write method; what is no Boolean is
// refused, never a false.
TEST(FitterBooleans, EveryFormReadsAlike) {
    const struct {
        const char* Value;
        std::optional<bool> Out;  // nullopt: NULL
        bool Refused = false;
        const char* Why = "";  // after the refusal's "(column c)"
    } cases[] = {
        {"true", true},
        {"True", true},
        {"FALSE", false},
        {"1", true},
        {"0", false},
        {"+1", true},
        {"00", false},
        {"-0", false},
        {" yes ", true},
        {"no", false},
        {"", std::nullopt},
        {"null", std::nullopt},
        {"N/A", std::nullopt},
        {"(null)", std::nullopt},
        {"maybe", std::nullopt, true},
        // Any other integer would read back as true, not as itself.
        {"2", std::nullopt, true, ": a number in a Boolean column is 0 or 1"},
        {"-1", std::nullopt, true, ": a number in a Boolean column is 0 or 1"},
        {"007", std::nullopt, true, ": a number in a Boolean column is 0 or 1"},
    };
    for (const auto& c : cases) {
        TFitTarget t("MySQL", ftBoolean);
        TValueFitter& fitter = t.Prepared();
        bool out = false;
        if (c.Refused) {
            EXPECT_EQ(Refusal([&] { fitter.FitBoolean(0, c.Value, out); }),
                      std::string("\"") + c.Value + "\" is not a valid Boolean (column c)" + c.Why);
            continue;
        }
        const bool written = fitter.FitBoolean(0, c.Value, out);
        EXPECT_EQ(written, c.Out.has_value()) << c.Value;
        if (written && c.Out) {
            EXPECT_EQ(out, *c.Out) << c.Value;
        }
    }
}

// Binary data of the source goes as its bytes into binary columns and columns that take any
// value; any other value (a text in the same field, a column of text) goes as the text it is.
TEST(FitterBytes, OnlyBinaryDataIntoColumnsThatTakeBytes) {
    const struct {
        TFieldType Type;
        bool BinarySource;
        const char* Value;
        const char* Bytes;  // nullptr: not as bytes
    } cases[] = {
        {ftBlob, true, "0aff", "\x0a\xff"}, {ftBytes, true, "00112233", "\x00\x11\x22\x33"},
        {ftVariant, true, "61", "a"},       {ftBlob, true, "zz", nullptr},
        {ftBlob, false, "0aff", nullptr},   {ftString, true, "0aff", nullptr},
    };
    for (const auto& c : cases) {
        TFitTarget t("SQLite", c.Type);
        t.Fitter.HexBytesColumns = {c.BinarySource};
        std::string bytes;
        const bool taken = t.Prepared().TakeBytes(0, c.Value, bytes);
        EXPECT_EQ(taken, c.Bytes != nullptr) << FieldTypeToName(c.Type) << " " << c.Value;
        if (taken && c.Bytes) {
            EXPECT_EQ(bytes, std::string(c.Bytes, std::string(c.Value).size() / 2));
        }
    }
    // Binary data is no number.
    TFitTarget t("SQLite", ftInteger, "integer");
    t.Fitter.HexBytesColumns = {true};
    EXPECT_EQ(Refusal([&] { t.Prepared().FitNumberValue(0, "0aff", "DB"); }),
              "The value is binary data, which the number column c (integer) cannot hold");
}

// Numbers: NaN and the infinities are the target's own values where it has them and refused by
// name where it has none, never a NULL; the empty texts are NULL; the others are fitted numbers.
struct TNumberCase {
    const char* Kind;
    TFieldType Type;
    const char* Value;
    TNumberValue::TKind Result;
    const char* Text;  // the number's text, the word of one that is not finite, or the refusal
    TNumberFormat Format = nfUndefined;  // the column's number format, else the first value's
};
void PrintTo(const TNumberCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.Kind) << " " << ::testing::PrintToString(c.Value);
}

class FitterNumbers : public ::testing::TestWithParam<TNumberCase> {};

TEST_P(FitterNumbers, NonFiniteEmptyAndFitted) {
    const TNumberCase& c = GetParam();
    for (const char* target : {"SQL", "DB"}) {
        TFitTarget t(c.Kind, c.Type, c.Type == ftInteger ? "integer" : "");
        TValueFitter& fitter = t.Prepared();
        if (c.Format != nfUndefined) t.Props.NumberFormats[0] = c.Format;
        std::optional<TNumberValue> n;
        const std::string refusal = Refusal([&] { n = fitter.FitNumberValue(0, c.Value, target); });
        if (!n) {
            EXPECT_EQ(refusal, c.Text) << c.Kind << " " << c.Value << " " << target;
            continue;
        }
        EXPECT_EQ(n->Kind, c.Result) << c.Kind << " " << c.Value << " " << target;
        EXPECT_EQ(n->Text, c.Text) << c.Kind << " " << c.Value << " " << target;
    }
}

using NV = TNumberValue;
INSTANTIATE_TEST_SUITE_P(
    Kinds, FitterNumbers,
    ::testing::Values(
        TNumberCase{"PostgreSQL", ftFloat, "NaN", NV::NonFinite, "NaN"},
        TNumberCase{"PostgreSQL", ftFloat, " -INF ", NV::NonFinite, "-Infinity"},
        TNumberCase{"SQLite", ftFloat, "+Infinity", NV::NonFinite, "Infinity"},
        TNumberCase{"SQLite", ftFloat, "nan", NV::NonFinite,
                    "\"nan\" is not a finite number, and the number column c of SQLite cannot store NaN"},
        TNumberCase{
            "MySQL", ftFloat, "-inf", NV::NonFinite,
            "\"-inf\" is not a finite number, and the number column c of MySQL cannot store -Infinity"},
        TNumberCase{"PostgreSQL", ftFloat, "", NV::Null, ""},
        TNumberCase{"PostgreSQL", ftFloat, "N/A", NV::Null, ""},
        TNumberCase{"PostgreSQL", ftFloat, "NULL", NV::Null, ""},
        TNumberCase{"PostgreSQL", ftFloat, " -- ", NV::Null, ""},
        TNumberCase{"PostgreSQL", ftFloat, "12.50", NV::Number, "12.50"},
        TNumberCase{"PostgreSQL", ftFloat, "(12.50)", NV::Number,
                    "\"(12.50)\" is not a valid number (column c)"},
        TNumberCase{"PostgreSQL", ftInteger, "NumberInt(5)", NV::Number, "5"},
        TNumberCase{"PostgreSQL", ftInteger, "5.0", NV::Number, "5"},
        TNumberCase{"PostgreSQL", ftInteger, "5.5", NV::Number,
                    "\"5.5\" has a fraction, which column c (integer) cannot hold"},
        TNumberCase{"PostgreSQL", ftFloat, "1,5", NV::Number, "1.5"},
        TNumberCase{"PostgreSQL", ftFloat, "1.234,5", NV::Number, "1234.5", nfNetherlands},
        TNumberCase{
            "PostgreSQL", ftFloat, "1,5", NV::Number,
            "\"1,5\" is no number in column c: its \",\" is neither the decimal point nor a thousands "
            "separator of the column's number format",
            nfNormal},
        // A column whose first value was a hexadecimal number reads the others so.
        TNumberCase{"PostgreSQL", ftInteger, "7F", NV::Number, "127", nfHex},
        TNumberCase{
            "MySQL", ftInteger, "1.5", NV::Number,
            "\"1.5\" is an invalid integer (column c, whose number format is hexadecimal by its first "
            "value)",
            nfHex},
        // The kind has NaN and the infinities, an integer column none of them.
        TNumberCase{"PostgreSQL", ftInteger, "NaN", NV::NonFinite,
                    "\"NaN\" is not a finite number, which column c (integer) cannot hold"},
        TNumberCase{"PostgreSQL", ftInteger, "-Infinity", NV::NonFinite,
                    "\"-Infinity\" is not a finite number, which column c (integer) cannot hold"},
        TNumberCase{"PostgreSQL", ftInteger, "INF", NV::NonFinite,
                    "\"INF\" is not a finite number (Infinity), which column c (integer) cannot hold"}));

// What a column holds by its declared type, each kind's dialect reading it, for every value the
// column gets by any write method: a value the column would cut, round or clip fails by name (the
// value and the column); what it holds lands as it is.
struct TCapacityCase {
    const char* Kind;
    TFieldType Type;
    const char* Declared;
    std::string Value;
    // What the column is given ("NULL", "true"/"false", "n bytes"); nullopt: refused.
    std::optional<std::string> Out;
    const char* Says = "";      // a part of the refusal's message (after the value)
    bool BinarySource = false;  // the source gives binary data in the column
    bool Strict = false;        // the table keeps only values of its types (SQLite's STRICT)
};
void PrintTo(const TCapacityCase& c, std::ostream* os) {
    *os << c.Kind << " " << c.Declared << " " << ::testing::PrintToString(c.Value);
}

// What column c of t is given for value: the number text (the same for statements and
// parameters), the date text, the Boolean, the bytes' count, or the text.
std::string Given(TFitTarget& t, const std::string& value) {
    TValueFitter& fitter = t.Prepared();
    const TFitColumn& c = fitter.Column(0);
    if (c.Number) {
        const TNumberValue n = fitter.FitNumberValue(0, value, "DB");
        EXPECT_EQ(fitter.FitNumberValue(0, value, "SQL").Text, n.Text) << value;
        return n.Kind == TNumberValue::Null ? "NULL" : n.Text;
    }
    if (c.DateTime) {
        std::string out;
        return fitter.FitDateValue(0, value, out) ? out : "NULL";
    }
    if (c.Boolean) {
        bool out = false;
        return fitter.FitBoolean(0, value, out) ? (out ? "true" : "false") : "NULL";
    }
    std::string bytes;
    if (fitter.TakeBytes(0, value, bytes)) return std::to_string(bytes.size()) + " bytes";
    fitter.CheckText(0, value);
    return value;
}

class FitterCapacity : public ::testing::TestWithParam<TCapacityCase> {};

TEST_P(FitterCapacity, RefusesWhatTheColumnWouldChange) {
    const TCapacityCase& c = GetParam();
    TFitTarget t(c.Kind, c.Type, c.Declared);
    t.Fitter.HexBytesColumns = {c.BinarySource};
    t.Props.StrictTypes = c.Strict;
    std::string given;
    const std::string refusal = Refusal([&] { given = Given(t, c.Value); });
    if (c.Out) {
        EXPECT_EQ(refusal, "");
        EXPECT_EQ(given, *c.Out);
        return;
    }
    EXPECT_NE(refusal.find(c.Says), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("column c"), std::string::npos) << refusal;
    // The value is named, whole or by its first characters (binary data by its bytes' count).
    if (!c.BinarySource) {
        EXPECT_NE(refusal.find(c.Value.substr(0, std::min<size_t>(c.Value.size(), 20))), std::string::npos)
            << refusal;
    }
}

std::string TwoByteChars(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += "\xc3\xa9";  // é
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FitterCapacity,
    ::testing::Values(
        // Texts: never cut, not even by trailing blanks, tabs or line feeds.
        TCapacityCase{"PostgreSQL", ftString, "varchar(3)", "abc", "abc"},
        TCapacityCase{"PostgreSQL", ftString, "varchar(3)", "abc ", std::nullopt,
                      "has 4 characters, more than column c (varchar(3)) holds: 3"},
        TCapacityCase{"PostgreSQL", ftString, "varchar(3)", "abc\t", std::nullopt, "has 4 characters"},
        TCapacityCase{"PostgreSQL", ftString, "character varying(3)", "abc\n", std::nullopt,
                      "has 4 characters"},
        TCapacityCase{"MySQL", ftString, "varchar(3)", "\xc3\xa4\xc3\xb6\xc3\xbc",
                      "\xc3\xa4\xc3\xb6\xc3\xbc"},
        // Firebird's CHAR(5) of a UTF8 database: five characters, of any bytes.
        TCapacityCase{"InterBase", ftFixedChar, "char(5)", TwoByteChars(5), TwoByteChars(5)},
        TCapacityCase{"InterBase", ftFixedChar, "char(5)", "123456", std::nullopt, "has 6 characters"},
        // MariaDB's TINYTEXT: 255 bytes, whatever the characters.
        TCapacityCase{"MySQL", ftMemo, "tinytext", std::string(255, 'x'), std::string(255, 'x')},
        TCapacityCase{"MySQL", ftMemo, "tinytext", TwoByteChars(128), std::nullopt,
                      "has 256 bytes, more than column c (tinytext) holds: 255"},
        TCapacityCase{"SQLite", ftString, "varchar(3)", "abcdef", "abcdef"},
        // Binary data by its bytes.
        TCapacityCase{"MySQL", ftVarBytes, "varbinary(4)", "00112233", "4 bytes", "", true},
        TCapacityCase{"MySQL", ftVarBytes, "varbinary(4)", "0011223344", std::nullopt,
                      "binary data of 5 bytes, more than column c (varbinary(4)) holds: 4", true},
        // Decimals: the scale, a negative scale, the precision.
        TCapacityCase{"PostgreSQL", ftFMTBcd, "numeric(5,-2)", "12300", "12300"},
        TCapacityCase{"PostgreSQL", ftFMTBcd, "numeric(5,-2)", "9999900", "9999900"},
        TCapacityCase{"PostgreSQL", ftFMTBcd, "numeric(5,-2)", "12345", std::nullopt,
                      "has digits below 100, which column c (numeric(5,-2)) does not hold"},
        TCapacityCase{"PostgreSQL", ftFMTBcd, "numeric(5,-2)", "10000000", std::nullopt,
                      "has more digits before the point than column c (numeric(5,-2)) holds"},
        TCapacityCase{"PostgreSQL", ftFMTBcd, "numeric(4,2)", "99.99", "99.99"},
        TCapacityCase{"PostgreSQL", ftFMTBcd, "numeric(4,2)", "100", std::nullopt,
                      "more digits before the point"},
        // money keeps two decimals in a range of 64 bits.
        TCapacityCase{"PostgreSQL", ftCurrency, "money", "0.12", "0.12"},
        TCapacityCase{"PostgreSQL", ftCurrency, "money", "0.125", std::nullopt,
                      "has more digits after the point than column c (money) holds"},
        TCapacityCase{
            "PostgreSQL", ftCurrency, "money", "92233720368547758.08", std::nullopt,
            "is beyond the range of column c (money), -92233720368547758.08 to 92233720368547758.07"},
        // MariaDB's TINYINT(1) is an integer of -128..127, no Boolean.
        TCapacityCase{"MySQL", ftSmallint, "tinyint(1)", "7", "7"},
        TCapacityCase{"MySQL", ftSmallint, "tinyint(1)", "-1", "-1"},
        TCapacityCase{"MySQL", ftSmallint, "tinyint(1)", "127", "127"},
        TCapacityCase{"MySQL", ftSmallint, "tinyint(1)", "128", std::nullopt,
                      "is beyond the range of column c (tinyint(1)), -128 to 127"},
        TCapacityCase{"MySQL", ftWord, "smallint unsigned", "-1", std::nullopt, "0 to 65535"},
        TCapacityCase{"PostgreSQL", ftInteger, "integer", "2147483648", std::nullopt,
                      "-2147483648 to 2147483647"},
        // A floating-point type with digits rounds to them.
        TCapacityCase{"MySQL", ftFloat, "double(10,2)", "12345678.91", "12345678.91"},
        TCapacityCase{"MySQL", ftFloat, "double(10,2)", "1.234", std::nullopt, "more digits after the point"},
        TCapacityCase{"MySQL", ftFloat, "double(10,2)", "123456789.1", std::nullopt,
                      "more digits before the point"},
        TCapacityCase{"MySQL", ftFloat, "float(7,2)", "12345.67", "12345.67"},
        TCapacityCase{"MySQL", ftFloat, "float(7,2)", "0.125", std::nullopt, "more digits after the point"},
        // Decimal128's smallest numbers: 0E-6176 is zero, 1E-6176 a fraction.
        TCapacityCase{"PostgreSQL", ftInteger, "integer", "0E-6176", "0"},
        TCapacityCase{"InterBase", ftInteger, "integer", "0E-6176", "0"},
        TCapacityCase{"InterBase", ftLargeint, "bigint", "0E-6176", "0"},
        TCapacityCase{"PostgreSQL", ftFMTBcd, "numeric(10,2)", "0E-6176", "0"},
        TCapacityCase{"PostgreSQL", ftInteger, "integer", "1E-6176", std::nullopt, "has a fraction"},
        TCapacityCase{"MySQL", ftFMTBcd, "decimal(10,2)", "1E-6176", std::nullopt,
                      "more digits after the point"},
        TCapacityCase{"InterBase", ftInteger, "integer", "1E-6176", std::nullopt, "has a fraction"},
        // DBF's currency: four decimals in a range of 64 bits.
        TCapacityCase{"DBF", ftCurrency, "currency", "99999999999999", "99999999999999"},
        TCapacityCase{"DBF", ftCurrency, "currency", "-922337203685477.5808", "-922337203685477.5808"},
        TCapacityCase{"DBF", ftCurrency, "currency", "1e16", std::nullopt,
                      "is beyond the range of column c (currency)"},
        TCapacityCase{"DBF", ftCurrency, "currency", "1.23456", std::nullopt, "more digits after the point"},
        // A DBF numeric field keeps its decimals, whatever the digits before the point.
        TCapacityCase{"DBF", ftFMTBcd, "numeric(12,3)", "1234.567", "1234.567"},
        TCapacityCase{"DBF", ftFMTBcd, "numeric(12,3)", "1234.5678", std::nullopt,
                      "more digits after the point"},
        // Notations that no number format gives; a hexadecimal number is capital digits alone.
        TCapacityCase{"InterBase", ftInteger, "integer", "0x1F", std::nullopt, "is not a valid number"},
        TCapacityCase{"ODBC", ftInteger, "integer", "0x1F", std::nullopt, "is not a valid number"},
        TCapacityCase{"PostgreSQL", ftInteger, "integer", "1F", "31"},
        TCapacityCase{"PostgreSQL", ftFloat, "", "(5)", std::nullopt, "is not a valid number"},
        TCapacityCase{"PostgreSQL", ftFloat, "", "(1,234.5)", std::nullopt, "is not a valid number"},
        TCapacityCase{"PostgreSQL", ftFloat, "", "$(3)", std::nullopt, "is not a valid number"},
        TCapacityCase{"SQLite", ftFloat, "", "5%", std::nullopt, "is not a valid number"},
        TCapacityCase{"MySQL", ftFMTBcd, "decimal(10,2)", "12.5%", std::nullopt, "is not a valid number"},
        TCapacityCase{"PostgreSQL", ftInteger, "integer", "NumberLong(42)", "42"},
        TCapacityCase{"MySQL", ftBoolean, "", "0x1F", std::nullopt, "is not a valid Boolean"},
        // A Boolean is 0 or 1: 7 would read back as true.
        TCapacityCase{"MySQL", ftBoolean, "", "7", std::nullopt, "a number in a Boolean column is 0 or 1"},
        TCapacityCase{"PostgreSQL", ftBoolean, "boolean", "1", "true"},
        TCapacityCase{"PostgreSQL", ftBoolean, "boolean", "2", std::nullopt,
                      "is not a valid Boolean (column c)"},
        // The digits of a second a date-time keeps: never rounded into another second.
        TCapacityCase{"PostgreSQL", ftDateTime, "timestamp(0) without time zone", "1999-12-31 23:59:59",
                      "1999-12-31 23:59:59"},
        TCapacityCase{"PostgreSQL", ftDateTime, "timestamp(0) without time zone", "1999-12-31 23:59:59.000",
                      "1999-12-31 23:59:59.000"},
        TCapacityCase{
            "PostgreSQL", ftDateTime, "timestamp(0) without time zone", "1999-12-31 23:59:59.999",
            std::nullopt,
            "has a fraction of a second, which column c (timestamp(0) without time zone) does not keep"},
        TCapacityCase{"MySQL", ftDateTime, "datetime", "1999-12-31 23:59:59.5", std::nullopt,
                      "has a fraction of a second"},
        TCapacityCase{"MySQL", ftDateTime, "datetime(3)", "1999-12-31 23:59:59.999",
                      "1999-12-31 23:59:59.999"},
        TCapacityCase{"MySQL", ftDateTime, "datetime(3)", "1999-12-31 23:59:59.9995", std::nullopt,
                      "has more digits of a second than 3"},
        TCapacityCase{"MySQL", ftTime, "time", "13:14:15.5", std::nullopt, "has a fraction of a second"},
        // A time of day alone is no date.
        TCapacityCase{"DBF", ftDate, "", "13:14:15", std::nullopt, "is a time of day without a date"},
        TCapacityCase{"DBF", ftDateTime, "", "13:14:15", std::nullopt, "is a time of day without a date"},
        TCapacityCase{"PostgreSQL", ftDateTime, "timestamp without time zone", "1:02 pm", std::nullopt,
                      "is a time of day without a date"},
        TCapacityCase{"PostgreSQL", ftTime, "time without time zone", "13:14:15", "13:14:15"},
        // A floating-point column holds the numbers of its bits: a number beyond their range, or
        // one that would read back as another, fails.
        TCapacityCase{"PostgreSQL", ftFloat, "double precision", "9007199254740992", "9007199254740992"},
        TCapacityCase{"PostgreSQL", ftFloat, "double precision", "9007199254740993", std::nullopt,
                      "has more digits than column c (double precision) holds: it would read back as "
                      "9007199254740992"},
        TCapacityCase{"PostgreSQL", ftFloat, "double precision", "0.1", "0.1"},
        TCapacityCase{"PostgreSQL", ftFloat, "double precision", "1.50", "1.50"},
        TCapacityCase{"PostgreSQL", ftFloat, "double precision", "-0", "-0"},
        TCapacityCase{"PostgreSQL", ftFloat, "double precision", "5e-324", "5e-324"},
        TCapacityCase{"PostgreSQL", ftFloat, "double precision", "1.2345678901234567890", std::nullopt,
                      "it would read back as 1.2345678901234567"},
        // A text of more digits than the shortest of its double is that double where it gives its
        // digits: seventeen of them, or all of its exact ones. Seventeen digits the double rounds
        // to others read back as those.
        TCapacityCase{"PostgreSQL", ftFloat, "double precision", "0.10000000000000001",
                      "0.10000000000000001"},
        TCapacityCase{"PostgreSQL", ftFloat, "double precision",
                      "0.1000000000000000055511151231257827021181583404541015625",
                      "0.1000000000000000055511151231257827021181583404541015625"},
        TCapacityCase{"PostgreSQL", ftFloat, "double precision", "0.10000000000000000556", std::nullopt,
                      "it would read back as 0.1"},
        TCapacityCase{"PostgreSQL", ftFloat, "double precision", "-1.2345678901234568e-300",
                      "-1.2345678901234568e-300"},
        TCapacityCase{"PostgreSQL", ftFloat, "double precision", "-1.2345678901234567e-300", std::nullopt,
                      "it would read back as -1.2345678901234568e-300"},
        TCapacityCase{"PostgreSQL", ftFloat, "real", "0.100000001", "0.100000001"},
        TCapacityCase{"PostgreSQL", ftFloat, "real", "0.123456789", std::nullopt,
                      "it would read back as 0.12345679"},
        TCapacityCase{"MySQL", ftFloat, "double", "1e309", std::nullopt,
                      "is beyond the range of column c (double)"},
        TCapacityCase{"MySQL", ftFloat, "double", "1e-400", std::nullopt,
                      "is beyond the range of column c (double)"},
        TCapacityCase{"PostgreSQL", ftFloat, "real", "0.125", "0.125"},
        TCapacityCase{"PostgreSQL", ftFloat, "real", "0.1", "0.1"},
        TCapacityCase{"PostgreSQL", ftFloat, "real", "16777217", std::nullopt,
                      "it would read back as 16777216"},
        TCapacityCase{"PostgreSQL", ftFloat, "real", "1.7976931348623157e+308", std::nullopt,
                      "is beyond the range of column c (real)"},
        TCapacityCase{"PostgreSQL", ftFloat, "real", "1e-300", std::nullopt,
                      "is beyond the range of column c (real)"},
        TCapacityCase{"MySQL", ftFloat, "float(7,2)", "12345.67", "12345.67"},
        TCapacityCase{"InterBase", ftFloat, "float", "3.141592653589793", std::nullopt,
                      "it would read back as 3.1415927"},
        // SQLite's REAL keeps any number as it is but in a STRICT table, which holds doubles.
        TCapacityCase{"SQLite", ftFloat, "real", "9007199254740993", "9007199254740993"},
        TCapacityCase{"SQLite", ftFloat, "real", "9007199254740993", std::nullopt, "it would read back as",
                      false, true},
        TCapacityCase{"SQLite", ftLargeint, "integer", "5.5", "5.5"},
        TCapacityCase{"SQLite", ftLargeint, "integer", "5.5", std::nullopt,
                      "has a fraction, which column c (integer) cannot hold", false, true},
        TCapacityCase{"SQLite", ftLargeint, "integer", "5.0", "5", "", false, true},
        TCapacityCase{"SQLite", ftLargeint, "integer", "1e19", std::nullopt, "is beyond the range", false,
                      true},
        TCapacityCase{"SQLite", ftMemo, "text", "abcdef", "abcdef", "", false, true},
        // NaN and the infinities where the type has them: a decimal of declared digits no
        // infinity, money neither.
        TCapacityCase{"PostgreSQL", ftFMTBcd, "numeric(10,2)", "NaN", "NaN"},
        TCapacityCase{"PostgreSQL", ftFMTBcd, "numeric(10,2)", "Infinity", std::nullopt,
                      "is not a finite number, which column c (numeric(10,2)) cannot hold"},
        TCapacityCase{"PostgreSQL", ftFMTBcd, "numeric", "-Infinity", "-Infinity"},
        TCapacityCase{"PostgreSQL", ftFloat, "real", "Infinity", "Infinity"},
        TCapacityCase{"PostgreSQL", ftCurrency, "money", "NaN", std::nullopt,
                      "is not a finite number, which column c (money) cannot hold"},
        TCapacityCase{"PostgreSQL", ftSmallint, "smallint", "NaN", std::nullopt,
                      "which column c (smallint) cannot hold"},
        // MariaDB's BIT(n): the numbers of n bits.
        TCapacityCase{"MySQL", ftLargeint, "bit(2)", "3", "3"},
        TCapacityCase{"MySQL", ftLargeint, "bit(2)", "4", std::nullopt,
                      "is beyond the range of column c (bit(2)), 0 to 3"},
        TCapacityCase{"MySQL", ftLargeint, "bit(2)", "-1", std::nullopt, "is beyond the range"},
        // Texts of a type: JSON, a UUID as PostgreSQL reads one, the members of an ENUM or SET.
        TCapacityCase{"PostgreSQL", ftMemo, "json", "{\"a\": [1, 2.5, null]}", "{\"a\": [1, 2.5, null]}"},
        TCapacityCase{"PostgreSQL", ftMemo, "jsonb", "5", "5"},
        TCapacityCase{"PostgreSQL", ftMemo, "jsonb", "not json", std::nullopt,
                      "is no JSON text, which column c (jsonb) holds"},
        TCapacityCase{"MySQL", ftMemo, "json", "[1,", std::nullopt,
                      "is no JSON text, which column c (json) holds"},
        TCapacityCase{"MySQL", ftMemo, "json", "{ \"a\" : 1, \"b\" : \"x\" }",
                      "{ \"a\" : 1, \"b\" : \"x\" }"},
        TCapacityCase{"PostgreSQL", ftGuid, "uuid", "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11",
                      "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"},
        TCapacityCase{"PostgreSQL", ftGuid, "uuid", "{A0EEBC99-9C0B4EF8-BB6D6BB9-BD380A11}",
                      "{A0EEBC99-9C0B4EF8-BB6D6BB9-BD380A11}"},
        TCapacityCase{"PostgreSQL", ftGuid, "uuid", "a0eebc999c0b4ef8bb6d6bb9bd380a11",
                      "a0eebc999c0b4ef8bb6d6bb9bd380a11"},
        TCapacityCase{"PostgreSQL", ftGuid, "uuid", "nope", std::nullopt,
                      "is no UUID, which column c (uuid) holds"},
        TCapacityCase{"PostgreSQL", ftGuid, "uuid", "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a1", std::nullopt,
                      "is no UUID"},
        TCapacityCase{"PostgreSQL", ftGuid, "uuid", "a0e-ebc99-9c0b-4ef8-bb6d-6bb9bd380a11", std::nullopt,
                      "is no UUID"},
        TCapacityCase{"PostgreSQL", ftGuid, "uuid", " a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11", std::nullopt,
                      "is no UUID"},
        TCapacityCase{"MySQL", ftString, "enum('a','B')", "B", "B"},
        TCapacityCase{"MySQL", ftString, "enum('a','B')", "b", std::nullopt,
                      "is none of the members of column c: \"a\", \"B\""},
        TCapacityCase{"MySQL", ftString, "enum('a','B')", "1", std::nullopt, "is none of the members"},
        TCapacityCase{"MySQL", ftString, "enum('a','B')", "a ", std::nullopt, "is none of the members"},
        TCapacityCase{"MySQL", ftString, "set('a','b')", "a,b", "a,b"},
        TCapacityCase{"MySQL", ftString, "set('a','b')", "b", "b"},
        TCapacityCase{
            "MySQL", ftString, "set('a','b')", "b,a", std::nullopt,
            "gives members of column c more than once or in another order than its own: \"a\", \"b\""},
        TCapacityCase{"MySQL", ftString, "set('a','b')", "a,a", std::nullopt, "more than once"},
        TCapacityCase{"MySQL", ftString, "set('a','b')", "a,c", std::nullopt,
                      "holds \"c\", none of the members of column c: \"a\", \"b\""},
        // A time of day that exists in a column of times of day (MariaDB's TIME is a span).
        TCapacityCase{"PostgreSQL", ftTime, "time without time zone", "25:00:00", std::nullopt,
                      "names no time of day that exists, which column c (time without time zone) holds"},
        TCapacityCase{"PostgreSQL", ftTime, "time without time zone", "24:00:00", "24:00:00"},
        TCapacityCase{"PostgreSQL", ftTime, "time without time zone", "12:60", std::nullopt,
                      "names no time of day that exists"},
        TCapacityCase{"PostgreSQL", ftTime, "time without time zone", "13:00 pm", std::nullopt,
                      "names no time of day that exists"},
        TCapacityCase{"MySQL", ftTime, "time", "25:00:00", "25:00:00"},
        // MariaDB's TIMESTAMP: 1970-01-01 00:00:01 to 2038-01-19 03:14:07 UTC.
        TCapacityCase{"MySQL", ftDateTime, "timestamp", "1970-01-01 00:00:01", "1970-01-01 00:00:01"},
        TCapacityCase{"MySQL", ftDateTime, "timestamp", "2038-01-19 03:14:07", "2038-01-19 03:14:07"},
        TCapacityCase{"MySQL", ftDateTime, "timestamp", "1800-01-01 00:00:00", std::nullopt,
                      "is outside the range of column c (timestamp), 1970-01-01 00:00:01 to 2038-01-19 "
                      "03:14:07.999999 UTC"},
        TCapacityCase{"MySQL", ftDateTime, "timestamp", "2038-01-19 03:14:08", std::nullopt,
                      "is outside the range"},
        TCapacityCase{"MySQL", ftDateTime, "timestamp", "1970-01-01", std::nullopt, "is outside the range"},
        TCapacityCase{"MySQL", ftDateTime, "timestamp", "1970-01-01T02:00:00+02:00", std::nullopt,
                      "is outside the range"},
        TCapacityCase{"MySQL", ftDateTime, "datetime", "1800-01-01 00:00:00", "1800-01-01 00:00:00"},
        // A date of the source outside the years 1 to 9999 comes as its Extended JSON.
        TCapacityCase{"PostgreSQL", ftDate, "date", "{ \"$date\" : \"10000-01-01T00:00:00Z\" }", std::nullopt,
                      "is a date outside the years 1 to 9999, which column c (date) cannot take"},
        TCapacityCase{"InterBase", ftDateTime, "timestamp",
                      "{ \"$date\" : { \"$numberLong\" : \"-62135596800001\" } }", std::nullopt,
                      "is a date outside the years 1 to 9999"},
        TCapacityCase{"SQLite", ftDateTime, "datetime", "{ \"$date\" : \"10000-01-01T00:00:00Z\" }",
                      std::nullopt, "is a date outside the years 1 to 9999"}),
    [](const auto& info) { return std::string(info.param.Kind) + "_" + std::to_string(info.index); });

// Binary data of no bytes into a number column is binary data like any other: refused, never
// NULL; the source's null there is NULL, and so is an empty value of a source that does not mark
// its nulls (its null is an empty value).
TEST(FitterCapacityBytes, EmptyBinaryDataIsNoNumber) {
    for (const char* target : {"DB", "SQL"}) {
        TFitTarget t("PostgreSQL", ftInteger, "integer");
        t.Fitter.HexBytesColumns = {true};
        t.Fitter.SourceMarksNulls = true;
        TValueFitter& fitter = t.Prepared();
        EXPECT_EQ(Refusal([&] { fitter.FitNumberValue(0, "", target); }),
                  "The value is binary data, which the number column c (integer) cannot hold");
        EXPECT_EQ(fitter.FitNumberValue(0, "", target, true).Kind, TNumberValue::Null);
        t.Fitter.SourceMarksNulls = false;
        EXPECT_EQ(fitter.FitNumberValue(0, "", target).Kind, TNumberValue::Null);
    }
}

// A key value that any write method writes as NULL matches no row: every NULL text of its column.
TEST(FitterKeyValues, NullOrMissingByColumnKind) {
    struct TCase {
        TFieldType Type;
        const char* Value;
        bool Null;
        bool SourceNull = false;  // the source marks the value as its null
    };
    const TCase cases[] = {
        {ftInteger, "", true},
        {ftInteger, " ", true},
        {ftInteger, "N/A", true},
        {ftInteger, "null", true},
        {ftInteger, "(null)", true},
        {ftInteger, "0", false},
        {ftFloat, "NaN", false},
        {ftLargeint, "7", false},
        {ftDateTime, "", true},
        {ftDateTime, "1899-12-31", true},
        {ftDateTime, "2024-01-01", false},
        {ftBoolean, "", true},
        {ftBoolean, "n/a", true},
        {ftBoolean, "0", false},
        {ftString, "", false},
        {ftString, "null", true},
        {ftString, "(null)", true},
        {ftString, "x", false},
        {ftString, "-", true},  // the column's NULL text
        // A null or missing field of the source is no empty text: it matches no row either.
        {ftString, "", true, true},
        {ftInteger, "", true, true},
    };
    for (const TCase& c : cases) {
        TFitTarget t("PostgreSQL", c.Type);
        t.Props.NullValues.SetValue("c", "-");
        EXPECT_EQ(t.Prepared().IsNullKeyValue(0, c.Value, c.SourceNull), c.Null)
            << FieldTypeToName(c.Type) << " '" << c.Value << "' " << c.SourceNull;
    }
    // The key columns given are checked, the others not.
    TFitTarget t("PostgreSQL", ftInteger);
    t.Fitter.Prepare({0});
    TStringList row;
    row.Add("");
    EXPECT_THROW(t.Fitter.CheckKeyValues(row), Exception);
    t.Fitter.Prepare({});
    EXPECT_NO_THROW(t.Fitter.CheckKeyValues(row));
    // A text key: the empty text is a key, the source's null of it is none.
    TFitTarget text("PostgreSQL", ftString);
    text.Props.TableName = "T";
    text.Props.LoadType = "Upsert";
    text.Fitter.Prepare({0});
    const std::vector<bool> empty = {false}, null = {true};
    EXPECT_NO_THROW(text.Fitter.CheckKeyValues(row, &empty));
    try {
        text.Fitter.CheckKeyValues(row, &null);
        ADD_FAILURE() << "a null key was taken";
    } catch (const Exception& e) {
        EXPECT_EQ(
            std::string(e.what()),
            "The row's key column \"c\" is null or missing, so Upsert cannot match it to a row of table "
            "\"T\"");
    }
}

// A text holding NUL: stored where the kind's texts and literals take it, refused by the character
// and the column where its texts hold none (PostgreSQL) or its statements have no literal of it
// (an ODBC data source).
TEST(FitterNul, RefusedWhereTheKindCannotCarryIt) {
    const std::string value("a\0b", 3);
    const struct {
        const char* Kind;
        const char* Refusal;
    } cases[] = {
        {"SQLite", ""},
        {"MySQL", ""},
        {"InterBase", ""},
        {"PostgreSQL",
         "The value holds the character U+0000 (NUL), which PostgreSQL cannot store in a text "
         "(column c)"},
        {"ODBC",
         "The value holds the character U+0000 (NUL), which ODBC statements cannot carry in a literal "
         "(column c)"},
    };
    for (const auto& c : cases) {
        TFitTarget t(c.Kind, ftString);
        TValueFitter& fitter = t.Prepared();
        EXPECT_EQ(Refusal([&] { fitter.CheckLiteralNul(0, value); }), c.Refusal) << c.Kind;
        EXPECT_EQ(Refusal([&] { fitter.CheckLiteralNul(0, "ab"); }), "") << c.Kind;
    }
    EXPECT_TRUE(HoldsNul(value));
    EXPECT_FALSE(HoldsNul("ab"));
}

}  // namespace
}  // namespace quorlix
