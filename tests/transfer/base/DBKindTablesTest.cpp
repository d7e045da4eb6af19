// Every database kind has its row in the table of every layer, and each row gives what the kind's
// type name has always given: provider, dialect and what it answers for the other layers, table
// creator, column types and type rules, dictionary, logon option and connection set-up, date
// parser, reader and writer classes, and its place among the logon's target sets.
#include <gtest/gtest.h>

#include <ostream>
#include <string_view>
#include <typeinfo>

#include "db/UTableInfo.h"
#include "db/catalog/UAccessDBDictionary.h"
#include "db/catalog/UDB2DBDictionary.h"
#include "db/catalog/UDBFDBDictionary.h"
#include "db/catalog/UInterbaseDBDictionary.h"
#include "db/catalog/UMsSqlDBDictionary.h"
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
#include "db/dialect/UODBCDateFormatParser.h"
#include "db/dialect/UOracleDateFormatParser.h"
#include "db/dialect/UPostgresDateFormatParser.h"
#include "db/dialect/URedshiftDateFormatParser.h"
#include "db/dialect/USqliteDateFormatParser.h"
#include "db/dialect/UTableCreator.h"
#include "db/factory/UDBFieldTypeMap.h"
#include "db/factory/UDBKindTable.h"
#include "db/factory/UDBLogon.h"
#include "db/factory/UDBObjectFactory.h"
#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "db/factory/UTableInfoMapper.h"
#include "db/logon/UDBLogonOption.h"
#include "platform/dac/UDBKind.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniProvider.h"
#include "transfer/base/UDBConvertObjectFactory.h"
#include "transfer/base/UDataReader.h"
#include "transfer/base/UDataWriter.h"
#include "transfer/read/UUniDBReader.h"
#include "transfer/write/UUniDBWriters.h"

namespace quorlix {
// A kind parameter prints as its type name (found by gtest beside the enum).
inline void PrintTo(TDBKind kind, std::ostream* os) { *os << DBKindTypeName(kind); }

namespace {

// What a kind's dialect answers for the writers, readers, catalogs and windows; the defaults are
// the answers of most kinds.
struct TDialectAnswers {
    bool InsertAll = false;         // InsertsLiteralRowsByInsertAll
    bool BatchTransaction = false;  // ArrayBatchesInTransaction
    bool EmptyMemoAsText = true;
    bool LobsAsColumnBytes = false;
    bool PadsIsoDates = false;
    bool Packs = false;  // PacksEmptiedTables
    int FilteredFetchRows = 0;
    bool RetriesOpen = false;  // after "Invalid expression"
    bool LongTexts = false;    // TextsMayExceedDeclaredLength
    bool Schemas = true;
    bool QualifiedRename = false;
    bool TableDesign = true;
    bool CachedUpdates = true;
    bool MemoText = false;
    std::string_view EditorSql = "select * from [t]";  // GetEditorSql of that text
    bool operator==(const TDialectAnswers&) const = default;
};

void PrintTo(const TDialectAnswers& a, std::ostream* os) {
    *os << "{InsertAll " << a.InsertAll << ", BatchTransaction " << a.BatchTransaction << ", EmptyMemoAsText "
        << a.EmptyMemoAsText << ", LobsAsColumnBytes " << a.LobsAsColumnBytes << ", PadsIsoDates "
        << a.PadsIsoDates << ", Packs " << a.Packs << ", FilteredFetchRows " << a.FilteredFetchRows
        << ", RetriesOpen " << a.RetriesOpen << ", LongTexts " << a.LongTexts << ", Schemas " << a.Schemas
        << ", QualifiedRename " << a.QualifiedRename << ", TableDesign " << a.TableDesign
        << ", CachedUpdates " << a.CachedUpdates << ", MemoText " << a.MemoText << ", EditorSql \""
        << a.EditorSql << "\"}";
}

// editorSql: the dialect's GetEditorSql of "select * from [t]", kept by the caller. What the
// callers read from the kind's row directly is read so here.
TDialectAnswers AnswersOf(const TDBHelper& d, const std::string& editorSql) {
    const TDialectTraits& row = DialectTraitsOf(d.Kind());
    return {row.InsertsLiteralRowsByInsertAll,
            row.ArrayBatchesInTransaction,
            d.BindsEmptyMemoAsText(),
            d.BindsLobsAsColumnBytes(),
            d.PadsIsoDates(),
            row.PacksEmptiedTables,
            d.GetFilteredQueryFetchRows(),
            d.RetriesOpenAfter(" Invalid expression "),
            d.TextsMayExceedDeclaredLength(),
            d.HasSchemas(),
            d.QualifiesRenamedTable(),
            d.SupportsTableDesign(),
            row.SupportsCachedUpdates,
            row.GridsShowMemoText,
            editorSql};
}

struct TKindCase {
    TDBKind Kind;
    const char* TypeName;
    const char* Provider;  // a new connection's provider name
    const char* Dialect;   // ClassName of the dialect, "" for none (no table creator then either)
    TDialectAnswers Answers;
    const char* BoolColumn;            // first-guess column type of ftBoolean, "" without a type table
    const char* QuoteRules;            // read-back rules: "`" backticks, "$" dollar quotes, "[" brackets
    const char* LongVarchar;           // what a varchar(30000) becomes as a destination's type
    const char* RefusedIndexes;        // types among blob, varbinary(max) whose one-column index is dropped
    const std::type_info* Dictionary;  // nullptr: none
    const char* OptionType;            // GetDBType of the logon option, "" for none
    size_t TypeRules;                  // the rules of a new connection's data type map
    bool SwitchesDatabase;             // the logon changes its database while logged on
    const std::type_info& Parser;
    const char* Reader;  // by the connection's provider name
    const char* Writer;
    bool InProxy;  // one of the logon's target sets
};

constexpr TKindCase kCases[] = {
    {TDBKind::dkAccess,
     "Access",
     "Access",
     "TAccessDBHelper",
     {.Schemas = false, .CachedUpdates = false, .EditorSql = "select * from t"},
     "yesno",
     "[",
     "longchar",
     "",
     &typeid(TAccessDBDictionary),
     "Access",
     0,
     false,
     typeid(TAccessDateFormatParser),
     "TUniDBReader",
     "TAccessWriter",
     true},
    {TDBKind::dkDB2,
     "DB2",
     "DB2",
     "TDB2DBHelper",
     {},
     "smallint",
     "",
     "clob",
     "blob",
     &typeid(TDB2DBDictionary),
     "DB2",
     0,
     false,
     typeid(TDB2DateFormatParser),
     "TDB2Reader",
     "TDB2Writer",
     true},
    {TDBKind::dkDBF,
     "DBF",
     "DBF",
     "TDBFDBHelper",
     {.EmptyMemoAsText = false,
      .LobsAsColumnBytes = true,
      .PadsIsoDates = true,
      .Packs = true,
      .FilteredFetchRows = 65535,
      .RetriesOpen = true,
      .Schemas = false},
     "logical",
     "[",
     "varchar(30000)",
     "",
     &typeid(TDBFDBDictionary),
     "DBF",
     0,
     false,
     typeid(TDBFDateFormatParser),
     "TUniDBReader",
     "TDBFWriter",
     true},
    {TDBKind::dkInterBase,
     "InterBase",
     "InterBase",
     "TInterbaseDBHelper",
     {.Schemas = false},
     "boolean",
     "",
     "varchar(30000)",
     "",
     &typeid(TInterbaseDBDictionary),
     "InterBase",
     0,
     false,
     typeid(TInterbaseDateFormatParser),
     "TUniDBReader",
     "TInterbaseWriter",
     true},
    {TDBKind::dkMySQL,
     "MySQL",
     "MySQL",
     "TMysqlDBHelper",
     {.QualifiedRename = true},
     "boolean",
     "`",
     "text",
     "blob",
     &typeid(TMysqlDBDictionary),
     "MySQL",
     0,
     true,
     typeid(TMysqlDateFormatParser),
     "TUniDBReader",
     "TMysqlWriter",
     true},
    {TDBKind::dkODBC,
     "ODBC",
     "ODBC",
     "TODBCDBHelper",
     {.TableDesign = false},
     "",
     "",
     "varchar(30000)",
     "",
     &typeid(TODBCDBDictionary),
     "ODBC",
     0,
     false,
     typeid(TODBCDateFormatParser),
     "TUniDBReader",
     "TUniDBWriter",
     true},
    {TDBKind::dkOracle,
     "Oracle",
     "Oracle",
     "TOracleDBHelper",
     {.InsertAll = true, .BatchTransaction = true},
     "number(1)",
     "",
     "clob",
     "blob",
     &typeid(TOracleDBDictionary),
     "Oracle",
     1,
     false,
     typeid(TOracleDateFormatParser),
     "TUniDBReader",
     "TOracleWriter",
     true},
    {TDBKind::dkPostgreSQL,
     "PostgreSQL",
     "PostgreSQL",
     "TPostgresDBHelper",
     {},
     "boolean",
     "$",
     "varchar(30000)",
     "",
     &typeid(TPostgresDBDictionary),
     "PostgreSQL",
     0,
     false,
     typeid(TPostgresDateFormatParser),
     "TUniDBReader",
     "TPostgresWriter",
     true},
    {TDBKind::dkRedshift,
     "Redshift",
     "Redshift",
     "TRedshiftDBHelper",
     {},
     "boolean",
     "$",
     "varchar(30000)",
     "",
     &typeid(TRedshiftDBDictionary),
     "Redshift",
     0,
     false,
     typeid(TRedshiftDateFormatParser),
     "TUniDBReader",
     "TRedshiftWriter",
     true},
    {TDBKind::dkSQLServer,
     "SQL Server",
     "SQL Server",
     "TMsSqlDBHelper",
     {.BatchTransaction = true, .EmptyMemoAsText = false},
     "bit",
     "[",
     "varchar(MAX)",
     "varbinary(max)",
     &typeid(TMsSqlDBDictionary),
     "SQL Server",
     0,
     false,
     typeid(TMsSqlDateFormatParser),
     "TUniDBReader",
     "TMsSqlWriter",
     true},
    // The SQL Server dialect, but none of the type rules that SQL Server's type name has.
    {TDBKind::dkAzureSQL,
     "Azure SQL",
     "SQL Server",
     "TMsSqlDBHelper",
     {.BatchTransaction = true, .EmptyMemoAsText = false},
     "bit",
     "[",
     "varchar(30000)",
     "",
     &typeid(TMsSqlDBDictionary),
     "SQL Server",
     0,
     false,
     typeid(TDateFormatParser),
     "TUniDBReader",
     "TMsSqlWriter",
     true},
    {TDBKind::dkSQLite,
     "SQLite",
     "SQLite",
     "TSqliteDBHelper",
     {.LongTexts = true, .Schemas = false, .MemoText = true},
     "boolean",
     "[",
     "varchar(30000)",
     "",
     &typeid(TSqliteDBDictionary),
     "SQLite",
     0,
     false,
     typeid(TSqliteDateFormatParser),
     "TUniDBReader",
     "TSqliteWriter",
     true},
    {TDBKind::dkMongoDB,
     "MongoDB",
     "MongoDB",
     "",
     {},
     "",
     "",
     "varchar(30000)",
     "",
     nullptr,
     "",
     0,
     false,
     typeid(TDateFormatParser),
     "TUniDBReader",
     "TUniDBWriter",
     false},
};
static_assert(CoversEveryKind(kCases), "a kind without its expected row");

// The types among blob and varbinary(max) on whose single column a destination of the kind drops
// an index, joined by ",".
std::string RefusedIndexes(const std::string& destType) {
    std::string refused;
    for (const char* type : {"blob", "varbinary(max)"}) {
        TTableInfo info;
        info.FieldTypes.Add(std::string("c=") + type);
        info.IndexTypes.Add("ix=unique");
        info.IndexColumns.Add("ix=c");
        TTableInfoMapper mapper;
        mapper.DestDBType = destType;
        mapper.FixLobColumns(info);
        if (info.IndexTypes.Count() == 0) refused += (refused.empty() ? "" : ",") + std::string(type);
    }
    return refused;
}

std::string QuoteRules(const TSqlLexRules& r) {
    return std::string(r.Backticks ? "`" : "") + (r.DollarQuotes ? "$" : "") + (r.Brackets ? "[" : "");
}

class EveryDBKind : public ::testing::TestWithParam<TDBKind> {
protected:
    const TKindCase& Case() const { return kCases[KindIndex(GetParam())]; }
};

TEST_P(EveryDBKind, HasItsRowInEveryLayer) {
    const TKindCase& c = Case();
    const std::string name = c.TypeName;
    EXPECT_EQ(DBKindTypeName(c.Kind), name);
    EXPECT_EQ(FindDBKind(name), c.Kind);
    EXPECT_EQ(DBKindInfo(c.Kind).Target, c.InProxy);

    // platform: the provider and a new connection's provider name
    EXPECT_TRUE(HasProvider(name));
    const std::unique_ptr<TUniConnection> connection = TDBObjectFactory::CreateConnection(name);
    EXPECT_EQ(connection->ProviderName, c.Provider);

    // dialect layer
    const auto helper = CreateDBHelper(name);
    EXPECT_EQ(helper ? helper->ClassName() : std::string(), c.Dialect);
    if (helper) {
        const std::string editorSql = helper->GetEditorSql("select * from [t]");
        EXPECT_EQ(AnswersOf(*helper, editorSql), c.Answers);
    }
    EXPECT_EQ(CreateTableCreator(name) != nullptr, *c.Dialect != '\0');
    TDataSetFieldTypeMap types;
    types.SetDBType(name);
    EXPECT_EQ(types.GetColumnType("ftBoolean"), c.BoolColumn);
    EXPECT_EQ(QuoteRules(DialectKindRow(c.Kind).ReadBackRules), c.QuoteRules);
    TDBFieldTypeMap typeMap;
    typeMap.SetDestDBType(name);
    EXPECT_EQ(typeMap.LimitCharLength("varchar(30000)"), c.LongVarchar);
    EXPECT_EQ(RefusedIndexes(name), c.RefusedIndexes);
    const auto parser = TDBConvertObjectFactory::CreateDateFormatParser(name);
    ASSERT_NE(parser, nullptr);
    EXPECT_EQ(typeid(*parser), c.Parser);

    // database layer
    const auto dictionary = CreateDBDictionary(name);
    if (c.Dictionary) {
        ASSERT_NE(dictionary, nullptr);
        EXPECT_EQ(typeid(*dictionary), *c.Dictionary);
    } else {
        EXPECT_EQ(dictionary, nullptr);
    }
    const auto option = TDBObjectFactory::CreateDBLogonOption(name);
    EXPECT_EQ(option ? option->GetDBType() : std::string(), c.OptionType);
    EXPECT_EQ(connection->DataTypeMap.Count(), c.TypeRules);
    TDBLogon logon(name);
    logon.SetDatabase("switched");
    EXPECT_EQ(logon.GetConnection()->Database == "switched", c.SwitchesDatabase);
    TMultipleProxyDBObjectFactory proxy;
    EXPECT_EQ(proxy.FindFactory(name) != nullptr, c.InProxy);

    // transfer layer, by the provider name the connection carries
    RegisterDBReaders();
    RegisterDBWriters();
    TDBConvertObjectFactory convert;
    convert.SetConnection(connection.get());
    EXPECT_EQ(convert.NewReader()->ClassName(), c.Reader);
    EXPECT_EQ(convert.CreateWriter()->ClassName(), c.Writer);
}

TEST(DBKinds, TypeNamesMatchExactly) {
    for (const char* other : {"", "mysql", "Sql Server", " SQLite", "SQLite ", "Postgres", "Azure"})
        EXPECT_FALSE(FindDBKind(other).has_value()) << '"' << other << '"';
}

INSTANTIATE_TEST_SUITE_P(AllKinds, EveryDBKind, ::testing::ValuesIn(AllDBKinds()),
                         [](const ::testing::TestParamInfo<TDBKind>& info) {
                             std::string n = DBKindTypeName(info.param);
                             std::erase(n, ' ');
                             return n;
                         });

}  // namespace
}  // namespace quorlix
