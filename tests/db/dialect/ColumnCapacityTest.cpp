// What a column holds by the type its catalogue declares, as each kind's dialect reads it: text
// lengths in characters or bytes, a number's digits, scale and range, the digits of a second. The
// value fitter refuses what lies beyond it (ValueFitterTest); no server needed.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "db/dialect/UColumnCapacity.h"
#include "db/dialect/UDBHelper.h"

namespace quorlix {
namespace {

// "chars n bytes n digits p,s range min..max second n", each part only where it is known ("any"
// for digits without a limit of their own); "-" for nothing known.
std::string Summary(const TColumnCapacity& c) {
    std::string s;
    const auto add = [&](const std::string& part) { s += (s.empty() ? "" : " ") + part; };
    if (c.MaxChars >= 0) add("chars " + std::to_string(c.MaxChars));
    if (c.MaxBytes >= 0) add("bytes " + std::to_string(c.MaxBytes));
    if (c.Precision >= 0 || c.HasScale)
        add("digits " + (c.Precision >= 0 ? std::to_string(c.Precision) : std::string("any")) +
            (c.HasScale ? "," + std::to_string(c.Scale) : std::string()));
    if (!c.Min.empty() || !c.Max.empty()) add("range " + c.Min + ".." + c.Max);
    if (c.FractionDigits >= 0) add("second " + std::to_string(c.FractionDigits));
    return s.empty() ? "-" : s;
}

struct TCapacityCase {
    const char* Kind;  // the dialect's database type
    const char* Declared;
    TFieldType Type;
    const char* Capacity;  // as Summary gives it
};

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
        TCapacityCase{"PostgreSQL", "numeric(10,2)", ftFMTBcd, "digits 10,2"},
        TCapacityCase{"PostgreSQL", "numeric(5,-2)", ftFMTBcd, "digits 5,-2"},
        TCapacityCase{"PostgreSQL", "numeric(8)", ftFMTBcd, "digits 8,0"},
        TCapacityCase{"PostgreSQL", "numeric", ftFMTBcd, "-"},
        TCapacityCase{"ODBC", "numeric(5,2046)", ftFMTBcd, "-"},
        TCapacityCase{"PostgreSQL", "money", ftCurrency,
                      "digits any,2 range -92233720368547758.08..92233720368547758.07"},
        // Firebird's precision is a least, not a most: only the scale binds.
        TCapacityCase{"InterBase", "numeric(9,2)", ftFMTBcd, "digits any,2"},
        // Integers: the type's range, by its name or else by its field type; MariaDB's width is
        // for display.
        TCapacityCase{"MySQL", "tinyint(1)", ftSmallint, "digits any,0 range -128..127"},
        TCapacityCase{"MySQL", "tinyint(3) unsigned", ftWord, "digits any,0 range 0..255"},
        TCapacityCase{"MySQL", "int(10) unsigned", ftLargeint, "digits any,0 range 0..4294967295"},
        TCapacityCase{"PostgreSQL", "smallint", ftSmallint, "digits any,0 range -32768..32767"},
        TCapacityCase{"InterBase", "integer", ftInteger, "digits any,0 range -2147483648..2147483647"},
        TCapacityCase{"ODBC", "INT8", ftLargeint,
                      "digits any,0 range -9223372036854775808..9223372036854775807"},
        TCapacityCase{"ODBC", "", ftInteger, "digits any,0 range -2147483648..2147483647"},
        // A floating-point type with digits rounds to them.
        TCapacityCase{"MySQL", "double(10,2)", ftFloat, "digits 10,2"},
        TCapacityCase{"MySQL", "float(7,2)", ftFloat, "digits 7,2"},
        TCapacityCase{"MySQL", "double", ftFloat, "-"},
        TCapacityCase{"PostgreSQL", "double precision", ftFloat, "-"},
        // The digits of a second: as declared; MariaDB's types without digits keep whole seconds.
        TCapacityCase{"PostgreSQL", "timestamp(0) without time zone", ftDateTime, "second 0"},
        TCapacityCase{"PostgreSQL", "time(3) with time zone", ftTime, "second 3"},
        TCapacityCase{"PostgreSQL", "timestamp without time zone", ftDateTime, "-"},
        TCapacityCase{"MySQL", "datetime", ftDateTime, "second 0"},
        TCapacityCase{"MySQL", "datetime(3)", ftDateTime, "second 3"},
        TCapacityCase{"MySQL", "timestamp", ftDateTime, "second 0"},
        TCapacityCase{"ODBC", "datetime2(7)", ftDateTime, "second 7"},
        // SQLite holds any value in any column, whatever its declared type.
        TCapacityCase{"SQLite", "varchar(3)", ftString, "-"},
        TCapacityCase{"SQLite", "tinyint", ftSmallint, "-"},
        // DBF: the provider writes numbers digit for digit into their field's width; a currency
        // field keeps four decimals in the range of its 64 bits.
        TCapacityCase{"DBF", "char(10)", ftString, "-"},
        TCapacityCase{"DBF", "numeric(12,3)", ftFMTBcd, "digits any,3"},
        TCapacityCase{"DBF", "currency", ftCurrency,
                      "digits any,4 range -922337203685477.5808..922337203685477.5807"}),
    [](const auto& info) { return std::string(info.param.Kind) + "_" + std::to_string(info.index); });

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
