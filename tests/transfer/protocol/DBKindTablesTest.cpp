// Every database kind has its row in the table of every layer, and each row gives what the kind's
// type name has always given: provider, dialect, table creator, column types, dictionary, logon
// option, date parser, reader and writer classes, and its place among the logon's target sets.
#include <gtest/gtest.h>

#include <typeinfo>

#include "db/catalog/UAccessDBDictionary.h"
#include "db/catalog/UDB2DBDictionary.h"
#include "db/catalog/UDBFDBDictionary.h"
#include "db/logon/UDBLogonOption.h"
#include "db/factory/UDBObjectFactory.h"
#include "db/catalog/UInterbaseDBDictionary.h"
#include "db/catalog/UMsSqlDBDictionary.h"
#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "db/catalog/UMysqlDBDictionary.h"
#include "db/catalog/UODBCDBDictionary.h"
#include "db/catalog/UOracleDBDictionary.h"
#include "db/catalog/UPostgresDBDictionary.h"
#include "db/catalog/URedshiftDBDictionary.h"
#include "db/catalog/USqliteDBDictionary.h"
#include "db/dialect/UAccessDateFormatParser.h"
#include "db/dialect/UDB2DateFormatParser.h"
#include "db/dialect/UDBFDateFormatParser.h"
#include "db/dialect/UDBHelper.h"
#include "db/dialect/UDataSetFieldTypeMap.h"
#include "db/dialect/UDateFormatParser.h"
#include "db/dialect/UDialectKindTable.h"
#include "db/dialect/UInterbaseDateFormatParser.h"
#include "db/dialect/UMsSqlDateFormatParser.h"
#include "db/dialect/UMysqlDateFormatParser.h"
#include "db/dialect/UOracleDateFormatParser.h"
#include "db/dialect/UPostgresDateFormatParser.h"
#include "db/dialect/URedshiftDateFormatParser.h"
#include "db/dialect/USqliteDateFormatParser.h"
#include "db/dialect/UTableCreator.h"
#include "platform/dac/UDBKind.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniProvider.h"
#include "transfer/base/UDBConvertObjectFactory.h"
#include "transfer/base/UDataReader.h"

namespace quorlix {
namespace {

// One expected row per kind, compared field by field in HasItsRowInEveryLayer. Parser is a
// reference, so every row must name a parser type. Dictionary is a pointer, so a kind may have no
// dictionary at all.
struct TKindCase {
    TDBKind Kind;
    // Every lookup below is keyed by this string. FindDBKind must map it back to Kind, and the
    // test names are built from it with spaces removed.
    const char* TypeName;
    const char* Provider;              // a new connection's provider name
    const char* Dialect;               // ClassName of the dialect, "" for none (no table creator then either)
    const char* BoolColumn;            // first-guess column type of ftBoolean, "" without a type table
    const char* QuoteRules;            // read-back rules: "`" backticks, "$" dollar quotes, "[" brackets
    const std::type_info* Dictionary;  // nullptr: none
    const char* OptionType;            // GetDBType of the logon option, "" for none
    const std::type_info& Parser;
    // Reader and Writer are looked up by Provider, not by TypeName. So two rows with the same
    // Provider, such as the two whose Provider is "SQL Server", must expect the same reader and
    // writer classes.
    const char* Reader;  // by the connection's provider name
    const char* Writer;
    bool InProxy;  // one of the logon's target sets
};

// Case() reads the row at KindIndex of the test parameter, so each row must sit at its kind's
// index. The MongoDB row has an empty Dialect, BoolColumn and OptionType, a null Dictionary and is
// not in the proxy. The "Azure SQL" row shares the "SQL Server" provider, dialect and dictionary
// but expects the plain TDateFormatParser.
constexpr TKindCase kCases[] = {
    {TDBKind::dkAccess, "Access", "Access", "TAccessDBHelper", "yesno", "[", &typeid(TAccessDBDictionary),
     "Access", typeid(TAccessDateFormatParser), "TUniDBReader", "TAccessWriter", true},
    {TDBKind::dkDB2, "DB2", "DB2", "TDB2DBHelper", "smallint", "", &typeid(TDB2DBDictionary), "DB2",
     typeid(TDB2DateFormatParser), "TDB2Reader", "TDB2Writer", true},
    {TDBKind::dkDBF, "DBF", "DBF", "TDBFDBHelper", "logical", "[", &typeid(TDBFDBDictionary), "DBF",
     typeid(TDBFDateFormatParser), "TUniDBReader", "TDBFWriter", true},
    {TDBKind::dkInterBase, "InterBase", "InterBase", "TInterbaseDBHelper", "boolean", "",
     &typeid(TInterbaseDBDictionary), "InterBase", typeid(TInterbaseDateFormatParser), "TUniDBReader",
     "TInterbaseWriter", true},
    {TDBKind::dkMySQL, "MySQL", "MySQL", "TMysqlDBHelper", "boolean", "`", &typeid(TMysqlDBDictionary),
     "MySQL", typeid(TMysqlDateFormatParser), "TUniDBReader", "TMysqlWriter", true},
    {TDBKind::dkODBC, "ODBC", "ODBC", "TODBCDBHelper", "", "", &typeid(TODBCDBDictionary), "ODBC",
     typeid(TDateFormatParser), "TUniDBReader", "TUniDBWriter", true},
    {TDBKind::dkOracle, "Oracle", "Oracle", "TOracleDBHelper", "number(1)", "", &typeid(TOracleDBDictionary),
     "Oracle", typeid(TOracleDateFormatParser), "TUniDBReader", "TOracleWriter", true},
    {TDBKind::dkPostgreSQL, "PostgreSQL", "PostgreSQL", "TPostgresDBHelper", "boolean", "$",
     &typeid(TPostgresDBDictionary), "PostgreSQL", typeid(TPostgresDateFormatParser), "TUniDBReader",
     "TPostgresWriter", true},
    {TDBKind::dkRedshift, "Redshift", "Redshift", "TRedshiftDBHelper", "boolean", "$",
     &typeid(TRedshiftDBDictionary), "Redshift", typeid(TRedshiftDateFormatParser), "TUniDBReader",
     "TRedshiftWriter", true},
    {TDBKind::dkSQLServer, "SQL Server", "SQL Server", "TMsSqlDBHelper", "bit", "[",
     &typeid(TMsSqlDBDictionary), "SQL Server", typeid(TMsSqlDateFormatParser), "TUniDBReader",
     "TMsSqlWriter", true},
    {TDBKind::dkAzureSQL, "Azure SQL", "SQL Server", "TMsSqlDBHelper", "bit", "[",
     &typeid(TMsSqlDBDictionary), "SQL Server", typeid(TDateFormatParser), "TUniDBReader", "TMsSqlWriter",
     true},
    {TDBKind::dkSQLite, "SQLite", "SQLite", "TSqliteDBHelper", "boolean", "[", &typeid(TSqliteDBDictionary),
     "SQLite", typeid(TSqliteDateFormatParser), "TUniDBReader", "TSqliteWriter", true},
    {TDBKind::dkMongoDB, "MongoDB", "MongoDB", "", "", "", nullptr, "", typeid(TDateFormatParser),
     "TUniDBReader", "TUniDBWriter", false},
};
// A missing or misplaced row fails the build rather than a test, as long as CoversEveryKind can be
// evaluated at compile time.
static_assert(CoversEveryKind(kCases), "a kind without its expected row");

// Flags are appended in the fixed order backtick, dollar, bracket, so a row's QuoteRules must list
// them in that order. For example, Backticks and Brackets both set gives "`[", and no flag gives
// "".
std::string QuoteRules(const TSqlLexRules& r) {
    return std::string(r.Backticks ? "`" : "") + (r.DollarQuotes ? "$" : "") + (r.Brackets ? "[" : "");
}

// Runs once per value returned by AllDBKinds.
class EveryDBKind : public ::testing::TestWithParam<TDBKind> {
protected:
    const TKindCase& Case() const { return kCases[KindIndex(GetParam())]; }
};

TEST_P(EveryDBKind, HasItsRowInEveryLayer) {
    const TKindCase& c = Case();
    const std::string name = c.TypeName;
    EXPECT_EQ(DBKindTypeName(c.Kind), name);
    // Round trip: the type name must resolve back to the same kind.
    EXPECT_EQ(FindDBKind(name), c.Kind);
    // Target and proxy membership at the end of the test are both compared with InProxy, so the
    // two must agree.
    EXPECT_EQ(DBKindInfo(c.Kind).Target, c.InProxy);

    // platform: the provider and a new connection's provider name
    EXPECT_TRUE(HasProvider(name));
    // The provider name can differ from the type name: the "Azure SQL" row expects "SQL Server"
    // here.
    EXPECT_EQ(TDBObjectFactory::CreateConnection(name)->ProviderName, c.Provider);

    // dialect layer
    const auto helper = CreateDBHelper(name);
    // A null helper compares as the empty string, which matches the rows whose Dialect is "".
    EXPECT_EQ(helper ? helper->ClassName() : std::string(), c.Dialect);
    // A table creator must exist exactly when the row names a dialect. A non-empty Dialect gives
    // true here.
    EXPECT_EQ(CreateTableCreator(name) != nullptr, *c.Dialect != '\0');
    TDataSetFieldTypeMap types;
    types.SetDBType(name);
    // The ODBC and MongoDB rows expect "" because they have no type table to answer from.
    EXPECT_EQ(types.GetColumnType("ftBoolean"), c.BoolColumn);
    EXPECT_EQ(QuoteRules(DialectKindRow(c.Kind).ReadBackRules), c.QuoteRules);
    const auto parser = TDBConvertObjectFactory::CreateDateFormatParser(name);
    // ASSERT ends the test here, so the typeid on the next line never dereferences a null parser.
    ASSERT_NE(parser, nullptr);
    // typeid of the dereferenced object is its dynamic type, so a subclass of the expected parser
    // fails this check; the match must be exact.
    EXPECT_EQ(typeid(*parser), c.Parser);

    // database layer
    const auto dictionary = CreateDBDictionary(name);
    // With a dictionary expected, the type must match exactly; without one, the factory must
    // return null.
    if (c.Dictionary) {
        ASSERT_NE(dictionary, nullptr);
        EXPECT_EQ(typeid(*dictionary), *c.Dictionary);
    } else {
        EXPECT_EQ(dictionary, nullptr);
    }
    const auto option = TDBObjectFactory::CreateDBLogonOption(name);
    EXPECT_EQ(option ? option->GetDBType() : std::string(), c.OptionType);
    // A fresh proxy factory is built for each kind.
    TMultipleProxyDBObjectFactory proxy;
    EXPECT_EQ(proxy.FindFactory(name) != nullptr, c.InProxy);

    // transfer layer, by the provider name the connection carries
    EXPECT_EQ(TDBConvertObjectFactory::ReaderClassName(c.Provider), c.Reader);
    EXPECT_EQ(TDBConvertObjectFactory::WriterClassName(c.Provider), c.Writer);
}

// Lookup is exact. A different letter case, an extra space, an abbreviation or the empty string
// all find no kind.
TEST(DBKinds, TypeNamesMatchExactly) {
    for (const char* other : {"", "mysql", "Sql Server", " SQLite", "SQLite ", "Postgres", "Azure"})
        EXPECT_FALSE(FindDBKind(other).has_value()) << '"' << other << '"';
}

// gtest test names cannot contain spaces, so they are removed. For example, "SQL Server" becomes
// "SQLServer".
INSTANTIATE_TEST_SUITE_P(AllKinds, EveryDBKind, ::testing::ValuesIn(AllDBKinds()),
                         [](const ::testing::TestParamInfo<TDBKind>& info) {
                             std::string n = DBKindTypeName(info.param);
                             std::erase(n, ' ');
                             return n;
                         });

}  // namespace
}  // namespace quorlix
