// What a column holds by the type its catalogue declares, as each kind's dialect reads it: text
// lengths in characters or bytes, a number's digits, scale and range, the digits of a second. The
// value fitter refuses what lies beyond it (ValueFitterTest); no server needed.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "db/dialect/UColumnCapacity.h"
#include "db/dialect/UDBHelper.h"
#include "db/dialect/UMysqlDBHelper.h"

namespace quorlix {
namespace {

// "chars n bytes n digits p,s range min..max finite|no infinity float n second n time of day
// dates min..max json|uuid|member a|b|members a|b", each part only where it is known ("any" for
// digits without a limit of their own); "-" for nothing known.
std::string Summary(const TColumnCapacity& c) {
    std::string s;
    const auto add = [&](const std::string& part) { s += (s.empty() ? "" : " ") + part; };
    if (c.MaxChars >= 0) add("chars " + std::to_string(c.MaxChars));
    if (c.MaxBytes >= 0) add("bytes " + std::to_string(c.MaxBytes));
    if (c.Precision >= 0 || c.HasScale)
        add("digits " + (c.Precision >= 0 ? std::to_string(c.Precision) : std::string("any")) +
            (c.HasScale ? "," + std::to_string(c.Scale) : std::string()));
    if (!c.Min.empty() || !c.Max.empty()) add("range " + c.Min + ".." + c.Max);
    if (!c.HoldsNaN && !c.HoldsInfinity) add("finite");
    if (c.HoldsNaN && !c.HoldsInfinity) add("no infinity");
    if (!c.HoldsNaN && c.HoldsInfinity) add("no NaN");
    if (c.FloatBits > 0) add("float " + std::to_string(c.FloatBits));
    if (c.FractionDigits >= 0) add("second " + std::to_string(c.FractionDigits));
    if (c.TimeOfDay) add("time of day");
    if (c.TimeSpan) add("time span");
    if (c.Bits) add("bits");
    if (!c.MinDateTime.empty() || !c.MaxDateTime.empty())
        add("dates " + c.MinDateTime + ".." + c.MaxDateTime);
    using R = TColumnCapacity::TTextRule;
    std::string members;
    for (const std::string& m : c.Members) members += (members.empty() ? "" : "|") + m;
    if (c.Text == R::Json) add("json");
    if (c.Text == R::Uuid) add("uuid");
    if (c.Text == R::Member) add("member " + members);
    if (c.Text == R::Members) add("members " + members);
    return s.empty() ? "-" : s;
}

struct TCapacityCase {
    const char* Kind;  // the dialect's database type
    const char* Declared;
    TFieldType Type;
    const char* Capacity;  // as Summary gives it
};
void PrintTo(const TCapacityCase& c, std::ostream* os) { *os << c.Kind << " " << c.Declared; }

class ColumnCapacity : public ::testing::TestWithParam<TCapacityCase> {};

TEST_P(ColumnCapacity, IsReadFromTheDeclaredType) {
    const TCapacityCase& c = GetParam();
    const std::unique_ptr<TDBHelper> dialect = CreateDBHelper(c.Kind);
    ASSERT_TRUE(dialect) << c.Kind;
    EXPECT_EQ(Summary(dialect->GetColumnCapacity(c.Declared, c.Type)), c.Capacity)
        << c.Kind << " " << c.Declared;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ColumnCapacity,
    ::testing::Values(
        // Character types count characters; a text without a length takes any.
        TCapacityCase{"PostgreSQL", "character varying(20)", ftString, "chars 20"},
        TCapacityCase{"PostgreSQL", "varchar(3)", ftString, "chars 3"},
        TCapacityCase{"PostgreSQL", "text", ftMemo, "-"}, TCapacityCase{"PostgreSQL", "citext", ftMemo, "-"},
        TCapacityCase{"InterBase", "char(5)", ftFixedChar, "chars 5"},
        TCapacityCase{"ODBC", "nvarchar(10)", ftWideString, "chars 10"},
        TCapacityCase{"ODBC", "varchar(max)", ftMemo, "-"},
        // MariaDB's text and blob types count bytes.
        TCapacityCase{"MySQL", "tinytext", ftMemo, "bytes 255"},
        TCapacityCase{"MySQL", "text", ftMemo, "bytes 65535"},
        TCapacityCase{"MySQL", "longblob", ftBlob, "bytes 4294967295"},
        TCapacityCase{"MySQL", "varbinary(4)", ftVarBytes, "bytes 4"},
        // Decimals: digits and scale; a negative scale keeps only the digits above the point.
        TCapacityCase{"PostgreSQL", "numeric(10,2)", ftFMTBcd, "digits 10,2 no infinity"},
        TCapacityCase{"PostgreSQL", "numeric(5,-2)", ftFMTBcd, "digits 5,-2 no infinity"},
        TCapacityCase{"PostgreSQL", "numeric(8)", ftFMTBcd, "digits 8,0 no infinity"},
        TCapacityCase{"PostgreSQL", "numeric", ftFMTBcd, "-"},
        TCapacityCase{"ODBC", "numeric(5,2046)", ftFMTBcd, "-"},
        TCapacityCase{"PostgreSQL", "money", ftCurrency,
                      "digits any,2 range -92233720368547758.08..92233720368547758.07 finite"},
        // Firebird's precision is a least, not a most: only the scale binds.
        TCapacityCase{"InterBase", "numeric(9,2)", ftFMTBcd, "digits any,2 no infinity"},
        // Integers: the type's range, by its name or else by its field type; MariaDB's width is
        // for display.
        TCapacityCase{"MySQL", "tinyint(1)", ftSmallint, "digits any,0 range -128..127 finite"},
        TCapacityCase{"MySQL", "tinyint(3) unsigned", ftWord, "digits any,0 range 0..255 finite"},
        TCapacityCase{"MySQL", "int(10) unsigned", ftLargeint, "digits any,0 range 0..4294967295 finite"},
        TCapacityCase{"PostgreSQL", "smallint", ftSmallint, "digits any,0 range -32768..32767 finite"},
        TCapacityCase{"InterBase", "integer", ftInteger, "digits any,0 range -2147483648..2147483647 finite"},
        TCapacityCase{"ODBC", "INT8", ftLargeint,
                      "digits any,0 range -9223372036854775808..9223372036854775807 finite"},
        TCapacityCase{"ODBC", "", ftInteger, "digits any,0 range -2147483648..2147483647 finite"},
        // A floating-point type with digits rounds to them; each holds the numbers of its bits:
        // single precision by name (MySQL's and Firebird's FLOAT too, PostgreSQL's float a double).
        TCapacityCase{"MySQL", "double(10,2)", ftFloat, "digits 10,2 float 64"},
        TCapacityCase{"MySQL", "float(7,2)", ftFloat, "digits 7,2 float 32"},
        TCapacityCase{"MySQL", "double", ftFloat, "float 64"},
        TCapacityCase{"MySQL", "float", ftFloat, "float 32"},
        TCapacityCase{"PostgreSQL", "double precision", ftFloat, "float 64"},
        TCapacityCase{"PostgreSQL", "real", ftFloat, "float 32"},
        TCapacityCase{"ODBC", "float4", ftFloat, "float 32"},
        TCapacityCase{"ODBC", "float", ftFloat, "float 64"},
        TCapacityCase{"ODBC", "float(24)", ftFloat, "float 32"},
        TCapacityCase{"ODBC", "", ftFloat, "float 64"},
        TCapacityCase{"InterBase", "float", ftFloat, "float 32"},
        TCapacityCase{"InterBase", "double precision", ftFloat, "float 64"},
        TCapacityCase{"DBF", "double", ftFloat, "float 64"}, TCapacityCase{"DBF", "float", ftFloat, "-"},
        // The digits of a second: as declared; MariaDB's types without digits keep whole seconds.
        TCapacityCase{"PostgreSQL", "timestamp(0) without time zone", ftDateTime, "second 0"},
        TCapacityCase{"PostgreSQL", "time(3) with time zone", ftTime, "second 3 time of day"},
        TCapacityCase{"PostgreSQL", "timestamp without time zone", ftDateTime, "-"},
        TCapacityCase{"MySQL", "datetime", ftDateTime, "second 0"},
        TCapacityCase{"MySQL", "datetime(3)", ftDateTime, "second 3"},
        TCapacityCase{"MySQL", "timestamp", ftDateTime,
                      "second 0 dates 1970-01-01 00:00:01..2038-01-19 03:14:07.999999"},
        TCapacityCase{"MySQL", "timestamp(3)", ftDateTime,
                      "second 3 dates 1970-01-01 00:00:01..2038-01-19 03:14:07.999999"},
        // A time of day, but for MySQL's TIME, a span of up to 838 hours.
        TCapacityCase{"PostgreSQL", "time without time zone", ftTime, "time of day"},
        TCapacityCase{"InterBase", "time", ftTime, "time of day"},
        TCapacityCase{"MySQL", "time", ftTime, "second 0 time span"},
        TCapacityCase{"MySQL", "time(3)", ftTime, "second 3 time span"},
        // The texts a type takes as they are: JSON, UUIDs, the members of an ENUM or a SET (their
        // letter case and quotes as declared).
        TCapacityCase{"PostgreSQL", "json", ftMemo, "json"},
        TCapacityCase{"PostgreSQL", "jsonb", ftMemo, "json"}, TCapacityCase{"MySQL", "json", ftMemo, "json"},
        TCapacityCase{"PostgreSQL", "uuid", ftGuid, "uuid"},
        TCapacityCase{"MySQL", "enum('a','B')", ftString, "member a|B"},
        TCapacityCase{"MySQL", "enum('it''s','x,y',' z')", ftString, "member it's|x,y| z"},
        TCapacityCase{"MySQL", "set('a','b')", ftString, "members a|b"},
        TCapacityCase{"MySQL", "enum(", ftString, "-"},
        // MySQL's BIT(n): the numbers of n bits.
        TCapacityCase{"MySQL", "bit(2)", ftLargeint, "digits any,0 range 0..3 finite bits"},
        TCapacityCase{"MySQL", "bit(1)", ftLargeint, "digits any,0 range 0..1 finite bits"},
        TCapacityCase{"MySQL", "bit(64)", ftLargeint,
                      "digits any,0 range 0..18446744073709551615 finite bits"},
        TCapacityCase{"ODBC", "datetime2(7)", ftDateTime, "second 7"},
        // SQLite holds any value in any column, whatever its declared type.
        TCapacityCase{"SQLite", "varchar(3)", ftString, "-"},
        TCapacityCase{"SQLite", "tinyint", ftSmallint, "-"},
        // DBF: the provider writes numbers digit for digit into their field's width; a currency
        // field keeps four decimals in the range of its 64 bits.
        TCapacityCase{"DBF", "char(10)", ftString, "-"},
        TCapacityCase{"DBF", "numeric(12,3)", ftFMTBcd, "digits any,3 no infinity"},
        TCapacityCase{"DBF", "currency", ftCurrency,
                      "digits any,4 range -922337203685477.5808..922337203685477.5807"},
        // PostgreSQL's NaN: none in an integer, money or a decimal of declared digits (which
        // holds no infinity either); numeric without digits holds every one.
        TCapacityCase{"PostgreSQL", "integer", ftInteger,
                      "digits any,0 range -2147483648..2147483647 finite"},
        TCapacityCase{"PostgreSQL", "numeric", ftInteger, "digits any,0 finite"}),
    [](const auto& info) { return std::string(info.param.Kind) + "_" + std::to_string(info.index); });

// The columns of SQLite's STRICT tables hold what their types say: integers of 64 bits, doubles;
// a text, a blob or ANY any value. Every other table of SQLite holds any value in any column, and
// the other kinds' tables are strict always.
TEST(StrictColumnCapacity, BindsSqliteStrictTablesAlone) {
    const std::unique_ptr<TDBHelper> sqlite = CreateDBHelper("SQLite");
    const struct {
        const char* Declared;
        TFieldType Type;
        const char* Capacity;
    } cases[] = {
        {"integer", ftLargeint, "digits any,0 range -9223372036854775808..9223372036854775807 finite"},
        {"INT", ftInteger, "digits any,0 range -9223372036854775808..9223372036854775807 finite"},
        {"real", ftFloat, "float 64"},
        {"text", ftMemo, "-"},
        {"blob", ftBlob, "-"},
        {"any", ftVariant, "-"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Summary(sqlite->GetStrictColumnCapacity(c.Declared, c.Type)), c.Capacity) << c.Declared;
        EXPECT_EQ(Summary(sqlite->GetColumnCapacity(c.Declared, c.Type)), "-") << c.Declared;
    }
    const std::unique_ptr<TDBHelper> postgres = CreateDBHelper("PostgreSQL");
    EXPECT_EQ(Summary(postgres->GetStrictColumnCapacity("varchar(3)", ftString)), "chars 3");
}

// MySQL's TIMESTAMP reaches 2106 on MariaDB from 11.5 on, by the version its server gives, natively
// or through the MariaDB ODBC driver.
TEST(TimestampRange, ByTheServersVersion) {
    const struct {
        const char* Version;
        bool To2106;
    } cases[] = {
        {"10.11.19-MariaDB-0+deb12u1", false},
        {"11.4.3-MariaDB-log", false},
        {"11.5.2-MariaDB", true},
        {"12.0.1-MariaDB-ubu2404", true},
        {"5.5.5-11.6.1-MariaDB", true},
        {"5.5.5-10.6.18-MariaDB", false},
        // As an ODBC data source says it: the DBMS name, then the version in fixed-width parts.
        {"MariaDB 11.05.000002", true},
        {"MariaDB 10.11.000019", false},
        {"MySQL 8.0.36", false},
        {"8.0.36", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TMysqlDBHelper::TimestampsTo2106Of(c.Version), c.To2106) << c.Version;
}

// The parts of a declared type, however its blanks and letter case are written.
TEST(DeclaredTypes, SplitIntoNameNumbersAndWords) {
    const struct {
        const char* Declared;
        const char* Name;
        int Arguments;
        long First, Second;  // -1: none
        const char* After;
        bool Unsigned;
    } cases[] = {
        {"VARCHAR(10)", "varchar", 1, 10, -1, "", false},
        {"double  \tprecision", "double precision", 0, -1, -1, "", false},
        {"numeric( 5 , -2 )", "numeric", 2, 5, -2, "", false},
        {"int(10) unsigned zerofill", "int", 1, 10, -1, "unsigned zerofill", true},
        {"tinyint unsigned", "tinyint unsigned", 0, -1, -1, "", true},
        {"varchar(max)", "varchar", 1, -1, -1, "", false},
        {"timestamp(0) without time zone", "timestamp", 1, 0, -1, "without time zone", false},
        {"", "", 0, -1, -1, "", false},
    };
    for (const auto& c : cases) {
        const TDeclaredType t = SplitDeclaredType(c.Declared);
        EXPECT_EQ(t.Name, c.Name) << c.Declared;
        EXPECT_EQ(t.Arguments, c.Arguments) << c.Declared;
        EXPECT_EQ(t.First.value_or(-1), c.First) << c.Declared;
        EXPECT_EQ(t.Second.value_or(-1), c.Second) << c.Declared;
        EXPECT_EQ(t.After, c.After) << c.Declared;
        EXPECT_EQ(t.Unsigned(), c.Unsigned) << c.Declared;
    }
}

}  // namespace
}  // namespace quorlix
