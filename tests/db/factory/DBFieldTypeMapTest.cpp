// The column type maps between kinds, as a table of cases: a source kind's type text and what a
// destination kind gets for it.
#include <gtest/gtest.h>

#include "db/factory/UDBFieldTypeMap.h"
#include "platform/rtl/UStringList.h"

namespace quorlix {
namespace {

// One conversion: the source kind, its type text, the destination kind, and the expected
// destination type.
struct TMapCase {
    const char* From;
    const char* Type;
    const char* To;
    const char* Expected;
};

// Failure output names the case by its inputs.
void PrintTo(const TMapCase& c, std::ostream* os) { *os << c.From << " " << c.Type << " -> " << c.To; }

class TypeMap : public ::testing::TestWithParam<TMapCase> {};

// Both kinds are set before ConvertType, which takes a column name and a type text. Without a
// destination it gives empty, as TypeMapSides shows.
TEST_P(TypeMap, Converts) {
    TDBFieldTypeMap map;
    map.SetSourceDBType(GetParam().From);
    map.SetDestDBType(GetParam().To);
    EXPECT_EQ(map.ConvertType("c", GetParam().Type), GetParam().Expected);
}

// Cases are named "Case" plus their index because kind names such as "SQL Server" contain blanks,
// which gtest does not allow in test names.
INSTANTIATE_TEST_SUITE_P(
    KindToKind, TypeMap,
    ::testing::Values(
        // Lengths and precisions travel with the generic word.
        TMapCase{"PostgreSQL", "character varying(50)", "SQL Server", "nvarchar(50)"},
        TMapCase{"PostgreSQL", "character varying(50)", "MySQL", "nvarchar(50)"},
        TMapCase{"PostgreSQL", "character varying(50)", "InterBase", "varchar(50)"},
        TMapCase{"PostgreSQL", "character varying(50)", "SQLite", "nvarchar(50)"},
        TMapCase{"PostgreSQL", "numeric(10,2)", "MySQL", "numeric(10,2)"},
        TMapCase{"PostgreSQL", "numeric(,)", "InterBase", "numeric"},
        TMapCase{"PostgreSQL", "integer", "MySQL", "int"},
        TMapCase{"PostgreSQL", "integer", "SQLite", "integer"},
        TMapCase{"PostgreSQL", "bigint", "InterBase", "bigint"},
        TMapCase{"PostgreSQL", "boolean", "MySQL", "boolean"},
        TMapCase{"PostgreSQL", "boolean", "InterBase", "boolean"},
        TMapCase{"PostgreSQL", "date", "SQLite", "date"},
        TMapCase{"PostgreSQL", "timestamp without time zone", "MySQL", "timestamp"},
        TMapCase{"PostgreSQL", "timestamp without time zone", "InterBase", "timestamp"},
        TMapCase{"PostgreSQL", "bytea", "MySQL", "longblob"},
        TMapCase{"PostgreSQL", "uuid", "MySQL", "varchar(36)"},
        // The catalog's own spellings have lines of their own.
        TMapCase{"PostgreSQL", "double precision", "MySQL", "double"},
        TMapCase{"PostgreSQL", "double precision", "InterBase", "double precision"},
        TMapCase{"PostgreSQL", "character(5)", "MySQL", "char(5)"},
        TMapCase{"PostgreSQL", "time without time zone", "MySQL", "time"},
        TMapCase{"PostgreSQL", "time without time zone", "InterBase", "time"},
        // Long texts on Firebird are text blobs (a varchar of 32765 characters does not fit a row).
        TMapCase{"PostgreSQL", "text", "InterBase", "blob sub_type text"},
        TMapCase{"PostgreSQL", "text", "MySQL", "longtext"}, TMapCase{"PostgreSQL", "text", "SQLite", "clob"},
        TMapCase{"PostgreSQL", "jsonb", "MySQL", "json"},
        TMapCase{"SQL Server", "decimal(18,0)", "Oracle", "number"},
        TMapCase{"SQL Server", "decimal(10,2)", "Oracle", "number(10,2)"},
        TMapCase{"SQL Server", "varchar(5000)", "DB2", "clob"},
        TMapCase{"SQL Server", "nvarchar(MAX)", "PostgreSQL", "text"},
        TMapCase{"SQL Server", "varchar(MAX)", "MySQL", "longtext"},
        TMapCase{"Oracle", "number(10,0)", "MySQL", "bigint"},
        TMapCase{"Oracle", "number(,)", "MySQL", "bigint"},
        TMapCase{"Oracle", "number(12,3)", "MySQL", "decimal(12,3)"},
        TMapCase{"Oracle", "timestamp(6)", "MySQL", "timestamp"},
        // "long" is long text, "long raw" long binary data.
        TMapCase{"Oracle", "long", "PostgreSQL", "text"},
        TMapCase{"Oracle", "long raw", "PostgreSQL", "bytea"},
        TMapCase{"MySQL", "int(11)", "SQL Server", "int"},
        // A display width is no size: int(10) would be refused by SQL Server and PostgreSQL.
        TMapCase{"MySQL", "int(10)", "SQL Server", "int"},
        TMapCase{"MySQL", "bigint(20)", "PostgreSQL", "bigint"},
        TMapCase{"MySQL", "int(10) unsigned", "PostgreSQL", "bigint"},
        TMapCase{"MySQL", "tinyint(4)", "InterBase", "integer"},
        TMapCase{"MySQL", "bit(1)", "SQL Server", "bit"},
        TMapCase{"MySQL", "varchar(30000)", "Oracle", "nclob"},
        TMapCase{"MySQL", "varchar(40)", "PostgreSQL", "varchar(40)"},
        TMapCase{"MySQL", "decimal(10,2)", "InterBase", "decimal(10,2)"},
        TMapCase{"MySQL", "char(0)", "PostgreSQL", "char(255)"},
        TMapCase{"MySQL", "json", "DBF", "varchar(255)"},
        TMapCase{"MySQL", "longtext", "InterBase", "blob sub_type text"},
        TMapCase{"MySQL", "double", "InterBase", "double precision"},
        TMapCase{"MySQL", "datetime", "PostgreSQL", "timestamp"},
        TMapCase{"MySQL", "datetime", "SQLite", "datetime"},
        // A set holds text, as an enum does; the member list is no length.
        TMapCase{"MySQL", "set('a','b')", "PostgreSQL", "varchar(255)"},
        TMapCase{"MySQL", "enum('x','y')", "SQLite", "nvarchar(255)"},
        // A type missing from the source table: the destination's "other" type.
        TMapCase{"MySQL", "geometry", "PostgreSQL", "varchar(255)"},
        TMapCase{"MySQL", "geometry", "InterBase", "varchar(255)"},
        TMapCase{"SQLite", "integer", "PostgreSQL", "bigint"},
        TMapCase{"SQLite", "integer", "InterBase", "bigint"},
        TMapCase{"SQLite", "nvarchar(40)", "PostgreSQL", "varchar(40)"},
        TMapCase{"SQLite", "varchar(300)", "MySQL", "longtext"},
        TMapCase{"SQLite", "numeric(,)", "MySQL", "double"},
        TMapCase{"SQLite", "real", "InterBase", "double precision"},
        TMapCase{"SQLite", "boolean", "PostgreSQL", "boolean"},
        // No key ends in a blank: "float" and "decimal" are found, a blank before "(" too.
        TMapCase{"SQLite", "float", "MySQL", "float"},
        TMapCase{"SQLite", "decimal (10,2)", "PostgreSQL", "decimal(10,2)"},
        // A type written in capitals keeps its length.
        TMapCase{"SQLite", "VARCHAR(40)", "PostgreSQL", "varchar(40)"},
        TMapCase{"SQLite", "text", "InterBase", "blob sub_type text"},
        TMapCase{"InterBase", "varchar(40)", "PostgreSQL", "varchar(40)"},
        TMapCase{"InterBase", "double precision", "SQLite", "real"},
        TMapCase{"InterBase", "bigint", "MySQL", "bigint"},
        TMapCase{"InterBase", "blob sub_type text", "PostgreSQL", "text"},
        TMapCase{"InterBase", "timestamp", "MySQL", "timestamp"},
        TMapCase{"InterBase", "numeric(9,2)", "SQLite", "numeric(9,2)"},
        TMapCase{"InterBase", "char(3)", "PostgreSQL", "char(3)"},
        // Azure SQL and Redshift use their siblings' tables.
        TMapCase{"Redshift", "character varying(20)", "Azure SQL", "nvarchar(20)"},
        // No SQL Server version to read (no destination): the "(MAX)" types of the usual version.
        TMapCase{"MySQL", "longblob", "SQL Server", "varbinary(MAX)"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// There is no table before a destination is set or with only "ODBC". "ODBC" set after "PostgreSQL"
// keeps PostgreSQL's table for conversion, while DestDBType still reports "ODBC".
TEST(TypeMapSides, NoTableGivesNothingAndOtherNamesKeepTheSelection) {
    TDBFieldTypeMap map;
    map.SetSourceDBType("MySQL");
    EXPECT_EQ(map.ConvertType("c", "int(11)"), "");  // no destination yet
    map.SetDestDBType("ODBC");
    EXPECT_EQ(map.ConvertType("c", "int(11)"), "");
    map.SetDestDBType("PostgreSQL");
    map.SetDestDBType("ODBC");  // keeps PostgreSQL's table
    EXPECT_EQ(map.ConvertType("c", "int(11)"), "bigint");
    EXPECT_EQ(map.DestDBType(), "ODBC");
}

// When source and destination are the same kind, types are not translated. Only empty or missing
// lengths change: "numeric(,)" loses its empty parentheses, "character varying()" and a bare
// "character" get 255, and "int4" stays.
TEST(TypeMapSides, SameKindOnlyNormalises) {
    TDBFieldTypeMap map;
    map.SetSourceDBType("PostgreSQL");
    map.SetDestDBType("PostgreSQL");
    TStringList types;
    types.Add("a=numeric(,)");
    types.Add("b=character varying()");
    types.Add("c=character");
    types.Add("d=int4");
    // ConvertTypes takes name=type lines and returns a new list, leaving the input as it was.
    auto out = map.ConvertTypes(types);
    // Text ends every line in CRLF, the last one too.
    EXPECT_EQ(out->Text(), "a=numeric\r\nb=character varying(255)\r\nc=character(255)\r\nd=int4\r\n");
    map.SetSourceDBType("MySQL");
    map.SetDestDBType("MySQL");
    types.Clear();
    types.Add("a=int(11)");
    // MySQL's display width survives within MySQL, unlike MySQL to SQL Server, where "int(11)"
    // becomes "int".
    EXPECT_EQ(map.ConvertTypes(types)->Text(), "a=int(11)\r\n");
}

TEST(TypeMapSides, ConvertTypesKeepsOrderAndRunsTheDestinationRewriting) {
    TDBFieldTypeMap map;
    map.SetSourceDBType("PostgreSQL");
    map.SetDestDBType("MySQL");
    TStringList types;
    // 80 columns of 300 characters: more than 20000 in all, so MySQL's rewriting makes them text.
    for (int i = 0; i < 80; ++i) types.Add("c" + std::to_string(i) + "=character varying(300)");
    types.Add("id=integer");
    auto out = map.ConvertTypes(types);
    // 81 lines: the 80 text columns plus "id", in input order.
    ASSERT_EQ(out->Count(), 81u);
    // Even the first column, c0, came out as text, not as a varchar(300).
    EXPECT_EQ(out->Values("c0"), "text");
    EXPECT_EQ(out->Names(80), "id");
    // The rewriting leaves a non-text column alone: "integer" gets MySQL's plain "int".
    EXPECT_EQ(out->Values("id"), "int");
}

// One length check: the destination kind, the type given, and what LimitCharLength makes of it.
struct TLimitCase {
    const char* To;
    const char* Type;
    const char* Expected;
};
void PrintTo(const TLimitCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.To); }
class LimitCharLength : public ::testing::TestWithParam<TLimitCase> {};
// LimitCharLength needs only a destination kind.
TEST_P(LimitCharLength, FitsTheDestination) {
    TDBFieldTypeMap map;
    map.SetDestDBType(GetParam().To);
    EXPECT_EQ(map.LimitCharLength(GetParam().Type), GetParam().Expected);
}
// MySQL keeps varchar(21845) and turns 21846 into text, and a length that is missing or not a
// number becomes 255. SQL Server turns nvarchar(4001) into nvarchar(MAX) and keeps "max" as it was
// written. Access drops a numeric's precision and makes varchar(256) a longchar. Oracle makes
// varchar2(2001) a clob, PostgreSQL drops a bytea length, and InterBase keeps varchar(300).
INSTANTIATE_TEST_SUITE_P(Destinations, LimitCharLength,
                         ::testing::Values(TLimitCase{"MySQL", "nchar", "nchar(255)"},
                                           TLimitCase{"MySQL", "varchar(abc)", "varchar(255)"},
                                           TLimitCase{"MySQL", "varchar(21846)", "text"},
                                           TLimitCase{"MySQL", "varchar(21845)", "varchar(21845)"},
                                           TLimitCase{"SQL Server", "nvarchar(4001)", "nvarchar(MAX)"},
                                           TLimitCase{"SQL Server", "nvarchar(max)", "nvarchar(max)"},
                                           TLimitCase{"Access", "numeric(10,2)", "numeric"},
                                           TLimitCase{"Access", "varchar(256)", "longchar"},
                                           TLimitCase{"Oracle", "varchar2(2001)", "clob"},
                                           TLimitCase{"PostgreSQL", "bytea(20)", "bytea"},
                                           TLimitCase{"InterBase", "varchar(300)", "varchar(300)"}));

// Outer blanks are trimmed and the name is lower-cased and cut at "(", but "(max)" stays. A blank
// inside, before "(", is kept, as "decimal " shows.
TEST(TypeMapSides, BaseTypeName) {
    EXPECT_EQ(TDBFieldTypeMap::GetBaseTypeName(" Decimal(10,2) "), "decimal");
    EXPECT_EQ(TDBFieldTypeMap::GetBaseTypeName("nvarchar(MAX)"), "nvarchar(max)");
    EXPECT_EQ(TDBFieldTypeMap::GetBaseTypeName("decimal (10,2)"), "decimal ");
    EXPECT_EQ(TDBFieldTypeMap::GetBaseTypeName("long raw"), "long raw");
}

// With no destination, version 12 is assumed. The longblob case expects the "(MAX)" types from
// that default.
TEST(TypeMapSides, SqlServerVersionFallsBackWithoutADestination) {
    TDBFieldTypeMap map;
    EXPECT_EQ(map.GetSqlServerMajorVersion(), 12);
}

}  // namespace
}  // namespace quorlix
