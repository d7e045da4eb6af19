// The statements of the dialects and creators run on the real servers, and the catalogs read back
// the tables the creators made. One row per kind: SQLite (a file), PostgreSQL, MariaDB, Firebird;
// and the declared types an ODBC data source of PostgreSQL or MariaDB gives.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <utility>

#include "QxTestDatabase.h"
#include "QxTestEnv.h"
#include "app/ULog.h"
#include "db/USqlExecutor.h"
#include "db/catalog/UDB2DBDictionary.h"
#include "db/catalog/UDBDictionary.h"
#include "db/dialect/UTableCreator.h"
#include "db/factory/UDBKindTable.h"
#include "platform/dac/UDBError.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/UProgrammingError.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {
namespace {

using test::UniqueName;

struct TKind {
    const char* DBType;
    const char* Service;  // "" for SQLite
};
void PrintTo(const TKind& c, std::ostream* os) { *os << ::testing::PrintToString(c.DBType); }

// A connection of one kind with a schema of its own (PostgreSQL: a schema, MariaDB: a database),
// removed with everything in it at the end.
class TTarget {
public:
    explicit TTarget(const TKind& kind)
        : Kind(kind),
          Db({kind.DBType, kind.Service}, Connection, "cat"),
          Helper(CreateDBHelper(kind.DBType)) {
        Executor.SetConnection(&Connection);
    }
    std::string Table(const std::string& name) const { return Helper->GetFullTableName(Schema, name); }
    // The first field of the first row of a query, as text.
    std::string Scalar(const std::string& sql) {
        TUniQuery q(&Connection);
        q.SetSQL(sql);
        q.Open();
        std::string v = q.Eof() ? "<no row>" : q.Fields()[0].IsNull() ? "<null>" : q.Fields()[0].AsString();
        q.Close();
        return v;
    }

    TKind Kind;
    TUniConnection Connection;
    test::TTestDatabase Db;
    TUniSqlExecutor Executor;
    const std::string& Schema = Db.Schema;
    std::unique_ptr<TDBHelper> Helper;
};

class Catalog : public ::testing::TestWithParam<TKind> {
protected:
    void SetUp() override {
        QX_REQUIRE_KIND(GetParam());
        Target = std::make_unique<TTarget>(GetParam());
        Creator = CreateTableCreator(GetParam().DBType);
        Creator->SetSqlExecutor(&Target->Executor);
    }
    std::string Kind() const { return GetParam().DBType; }
    std::unique_ptr<TTarget> Target;
    std::unique_ptr<TTableCreator> Creator;
};

// A literal the column accepts and a text its value reads back as (nullptr: any non-null value).
struct TSample {
    std::string Literal;
    const char* Expected;
};

TSample SampleFor(const std::string& kind, const std::string& typeText) {
    std::string t = LowerCase(typeText);
    auto has = [&](const char* s) { return t.find(s) != std::string::npos; };
    bool mysql = kind == "MySQL";
    if (has("enum") || has("set(")) return {"'value1'", "value1"};
    if (has("point")) return {"'(1,2)'", nullptr};
    if (t == "line") return {"'{1,-1,0}'", nullptr};
    if (has("lseg") || t == "box" || t == "path") return {"'((0,0),(1,1))'", nullptr};
    if (has("polygon")) return {"'((0,0),(1,1),(1,0))'", nullptr};
    if (has("circle")) return {"'<(0,0),1>'", nullptr};
    if (has("cidr")) return {"'10.0.0.0/8'", "10.0.0.0/8"};
    if (has("inet")) return {"'10.1.2.3'", "10.1.2.3"};
    if (has("macaddr")) return {"'08:00:2b:01:02:03'", "08:00:2b:01:02:03"};
    if (has("interval")) return {"'1 day'", nullptr};
    if (has("json")) return {"'{\"a\": 1}'", nullptr};
    if (has("xml")) return {"'<a>1</a>'", nullptr};
    if (t == "year") return {"2024", "2024"};
    if (has("bit"))
        return {mysql ? "b'1'" : kind == "SQLite" ? "1" : has("bit(") ? "B'10101010'" : "B'101'", nullptr};
    if (has("bool")) return {mysql || kind == "SQLite" ? "1" : "true", nullptr};
    if (has("int") || has("serial")) return {"42", "42"};
    if (has("dec") || has("num") || has("real") || has("double") || has("float") || has("money"))
        return {"12.5", "12.5"};
    if (has("blob") && !has("text")) return {"'abc'", nullptr};
    if (has("binary") || has("bytea")) return {"'abc'", nullptr};
    if (has("datetime") || has("timestamp")) return {"'2024-01-31 10:20:30'", "2024-01-31 10:20:30"};
    if (has("date")) return {"'2024-01-31'", "2024-01-31"};
    if (has("time")) return {"'10:20:30'", "10:20:30"};
    // Every text type: a text outside the Basic Multilingual Plane must survive.
    return {
        "'h\xE2\x82\xAC"
        "llo \xF0\x9F\x98\x80'",
        "h\xE2\x82\xAC"
        "llo \xF0\x9F\x98\x80"};
}

TEST_P(Catalog, EveryOfferedTypeStoresAndReturnsAValue) {
    TStringList types;
    types.AddStrings(Creator->DataTypes);
    types.AddStrings(Creator->FieldTypeModes);
    int n = 0;
    for (const std::string& type : types) {
        SCOPED_TRACE(type);
        TTableInfo info;
        info.Schema = Target->Schema;
        info.TableName = "t_type_" + IntToStr(n++);
        info.FieldNames.Add("id");
        info.FieldTypes.SetValue("id", "integer");
        info.PrimaryKeys.SetValue("id", "-1");
        info.FieldNames.Add("v");
        info.FieldTypes.SetValue("v", type);
        Creator->SetTableInfo(&info);
        ASSERT_NO_THROW(Creator->Execute()) << Creator->GetSqlText();
        TSample sample = SampleFor(Kind(), type);
        std::string table = Target->Table(info.TableName);
        ASSERT_NO_THROW(Target->Connection.ExecSQL(
            "insert into " + table + " (" + Target->Helper->QuoteName("id") + "," +
            Target->Helper->QuoteName("v") + ") values (1, " + sample.Literal + ")"));
        std::string value = Target->Scalar("select " + Target->Helper->QuoteName("v") + " from " + table);
        EXPECT_NE(value, "<null>");
        EXPECT_NE(value, "<no row>");
        if (sample.Expected) {
            EXPECT_NE(value.find(sample.Expected), std::string::npos) << value;
        }
    }
}

// A table with a name that needs quoting (blank, mixed case, the kind's quote character), a
// composite key, a default with a quote and three indexes.
TTableInfo MixedTable(const TTarget& target, const std::string& suffix) {
    TTableInfo t;
    t.Schema = target.Schema;
    std::string quote(1, target.Helper->CloseQuote());
    t.TableName = "Mix" + quote + "ed Tab";
    auto add = [&](const char* name, const char* type, bool pk, bool notNull, const char* def) {
        t.FieldNames.Add(name);
        t.FieldTypes.SetValue(name, type);
        if (pk) t.PrimaryKeys.SetValue(name, "-1");
        if (notNull) t.NotNulls.SetValue(name, "-1");
        if (*def) t.DefaultValues.SetValue(name, def);
    };
    add("Id", "integer", true, false, "");
    add("Sub Id", "integer", true, false, "");
    add("Name", "varchar(50)", false, true, "O'x");
    add("Code", "char(5)", false, false, "");
    add("Amount", "decimal(10,2)", false, false, "");
    t.IndexColumns.SetValue("ix_name" + suffix, "Name");
    t.IndexTypes.SetValue("ix_name" + suffix, "NON_UNIQUE");
    t.IndexColumns.SetValue("ux_code" + suffix, "Code,Amount");
    t.IndexTypes.SetValue("ux_code" + suffix, "UNIQUE");
    t.IndexColumns.SetValue("ix_multi" + suffix, "Name,Code");
    t.IndexTypes.SetValue("ix_multi" + suffix, "NON_UNIQUE");
    return t;
}

struct TExpectedTypes {
    const char* Id;
    const char* Name;
    const char* Code;
    const char* Amount;
};

TExpectedTypes ExpectedTypes(const std::string& kind) {
    if (kind == "PostgreSQL") return {"integer", "character varying(50)", "character(5)", "numeric(10,2)"};
    if (kind == "MySQL") return {"int(11)", "varchar(50)", "char(5)", "decimal(10,2)"};
    return {"integer", "varchar(50)", "char(5)", "decimal(10,2)"};
}

TEST_P(Catalog, ReadsBackWhatTheCreatorMade) {
    std::string suffix = "_" + UniqueName("i").substr(2);
    TTableInfo made = MixedTable(*Target, suffix);
    Creator->SetTableInfo(&made);
    ASSERT_NO_THROW(Creator->Execute()) << Creator->GetSqlText();

    auto dictionary = CreateDBDictionary(Target->Connection.ProviderName);
    ASSERT_NE(dictionary, nullptr);
    dictionary->SetConnection(&Target->Connection);
    std::unique_ptr<TStringList> tables = dictionary->GetTables(Target->Schema);
    EXPECT_GE(tables->IndexOf(made.TableName), 0) << tables->Text();

    std::unique_ptr<TTableInfo> read = dictionary->GetTableInfo(Target->Schema, made.TableName);
    EXPECT_EQ(JoinStrings(read->FieldNames.Lines(), "|"), "Id|Sub Id|Name|Code|Amount");
    TExpectedTypes types = ExpectedTypes(Kind());
    EXPECT_EQ(read->FieldTypes.Values("Id"), types.Id);
    EXPECT_EQ(read->FieldTypes.Values("Name"), types.Name);
    EXPECT_EQ(read->FieldTypes.Values("Code"), types.Code);
    EXPECT_EQ(read->FieldTypes.Values("Amount"), types.Amount);
    for (const char* c : {"Id", "Sub Id", "Name"}) EXPECT_TRUE(TTableInfo::Flag(read->NotNulls, c)) << c;
    for (const char* c : {"Code", "Amount"}) EXPECT_FALSE(TTableInfo::Flag(read->NotNulls, c)) << c;
    for (const char* c : {"Id", "Sub Id"}) EXPECT_TRUE(TTableInfo::Flag(read->PrimaryKeys, c)) << c;
    for (const char* c : {"Name", "Code"}) EXPECT_FALSE(TTableInfo::Flag(read->PrimaryKeys, c)) << c;
    EXPECT_EQ(read->DefaultValues.Values("Name"), "O'x");
    EXPECT_EQ(read->DefaultValues.Values("Code"), "");
    EXPECT_EQ(dictionary->GetKeyFieldName(Target->Schema, made.TableName), "Id");

    // The three indexes under the names the creator gave them, columns in index order.
    ASSERT_EQ(Creator->CreateIndexSqls.Count(), 3u);
    auto indexName = [&](const std::string& name) {
        std::string n = Creator->GetValidIndexName(name);
        return Kind() == "InterBase" ? UpperCase(n) : n;  // unquoted names are stored upper-cased
    };
    auto findIndex = [&](const std::string& name) {
        for (size_t i = 0; i < read->IndexColumns.Count(); ++i)
            if (SameText(read->IndexColumns.Names(i), name)) return static_cast<int>(i);
        return -1;
    };
    struct TIx {
        std::string Name;
        const char* Columns;
        const char* Type;
    };
    for (const TIx& ix : {TIx{indexName("ix_name" + suffix), "Name", "NON_UNIQUE"},
                          TIx{indexName("ux_code" + suffix), "Code,Amount", "UNIQUE"},
                          TIx{indexName("ix_multi" + suffix), "Name,Code", "NON_UNIQUE"}}) {
        int i = findIndex(ix.Name);
        ASSERT_GE(i, 0) << ix.Name << " in " << read->IndexColumns.Text();
        EXPECT_EQ(read->IndexColumns.ValueFromIndex(i), ix.Columns);
        EXPECT_EQ(read->IndexTypes.Values(read->IndexColumns.Names(i)), ix.Type);
    }
    // Keys are marked as keys; the readers that list the key's own index too add exactly one.
    size_t expectedIndexes = (Kind() == "SQLite" || Kind() == "InterBase") ? 4 : 3;
    EXPECT_EQ(read->IndexColumns.Count(), expectedIndexes) << read->IndexColumns.Text();

    std::unique_ptr<TStringList> fieldTypes = dictionary->GetDBFieldTypes(Target->Schema, made.TableName);
    EXPECT_EQ(fieldTypes->Count(), 5u);
    EXPECT_EQ(fieldTypes->Values("Name"), Kind() == "PostgreSQL" ? "character varying(50)" : "varchar(50)");

    // The statements that name the table run.
    Target->Connection.ExecSQL("insert into " + Target->Table(made.TableName) + " (" +
                               Target->Helper->QuoteName("Id") + "," + Target->Helper->QuoteName("Sub Id") +
                               ") values (1, 2)");
    EXPECT_EQ(Target->Scalar(dictionary->GetSelectAllSql(Target->Schema, made.TableName)), "1");
    EXPECT_EQ(Target->Scalar("select " + Target->Helper->QuoteName("Name") + " from " +
                             Target->Table(made.TableName)),
              "O'x");
    Target->Executor.Execute(dictionary->GetDropTableSql(Target->Schema, made.TableName));
    EXPECT_LT(dictionary->GetTables(Target->Schema)->IndexOf(made.TableName), 0);
}

TEST_P(Catalog, UpsertInsertsOnceAndUpdates) {
    for (bool keyOnly : {false, true}) {
        TTableInfo t;
        t.Schema = Target->Schema;
        t.TableName = keyOnly ? "up_key" : "up_two";
        t.FieldNames.Add("id");
        t.FieldTypes.SetValue("id", "integer");
        t.PrimaryKeys.SetValue("id", "-1");
        if (!keyOnly) {
            t.FieldNames.Add("name");
            t.FieldTypes.SetValue("name", "varchar(20)");
        }
        Creator->SetTableInfo(&t);
        Creator->Execute();
        TStringList columns, first, second;
        columns.AddStrings(t.FieldNames);
        first.Add("7");
        second.Add("7");
        if (!keyOnly) {
            first.Add("'a'");
            second.Add("'b'");
        }
        if (Kind() == "InterBase") {
            EXPECT_THROW(Target->Helper->GetUpsertSql(t.Schema, t.TableName, first, columns, "id"),
                         EProgrammingError);
            continue;
        }
        for (const TStringList* values : {&first, &second}) {
            std::string sql = Target->Helper->GetUpsertSql(t.Schema, t.TableName, *values, columns, "id");
            ASSERT_NO_THROW(Target->Connection.ExecSQL(sql)) << sql;
        }
        EXPECT_EQ(Target->Scalar("select count(*) from " + Target->Table(t.TableName)), "1");
        if (!keyOnly) {
            EXPECT_EQ(Target->Scalar("select " + Target->Helper->QuoteName("name") + " from " +
                                     Target->Table(t.TableName)),
                      "b");
        }
    }
}

TEST_P(Catalog, LimitedQueryAndFailingScript) {
    std::string t = Target->Table("lim");
    std::string idCol = Target->Helper->QuoteName("id");
    // The third statement fails: the first two stay executed and the server's message arrives.
    try {
        Target->Executor.Execute("create table " + t + " (" + idCol + " integer);\n" + "insert into " + t +
                                 " values (1);\n" + "insert into no_such_table_qx values (1);\n" +
                                 "insert into " + t + " values (3);");
        FAIL() << "the script should fail";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find(Kind() == "InterBase" ? "NO_SUCH_TABLE_QX" : "no_such_table_qx"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(Target->Scalar("select count(*) from " + t), "1");
    Target->Connection.ExecSQL("insert into " + t + " values (2)");
    std::string limited =
        Target->Helper->GetLimitedSql("SELECT " + idCol + " FROM " + t, 1, &Target->Connection);
    TUniQuery q(&Target->Connection);
    q.SetSQL(limited);
    q.Open();
    int rows = 0;
    for (; !q.Eof(); q.Next()) ++rows;
    EXPECT_EQ(rows, 1) << limited;
    if (Kind() == "SQLite") {
        // The longest stored text, and 255 for a column with none.
        Target->Connection.ExecSQL("create table [len] ([s] varchar(300))");
        TUniQuery lengthQuery(&Target->Connection);
        EXPECT_EQ(Target->Helper->GetMaxDataLength(lengthQuery, "[len]", "[s]"), 255);
        Target->Connection.ExecSQL("insert into [len] values ('" + std::string(400, 'x') + "')");
        EXPECT_EQ(Target->Helper->GetMaxDataLength(lengthQuery, "[len]", "[s]"), 400);
        auto dictionary = CreateDBDictionary("SQLite");
        dictionary->SetConnection(&Target->Connection);
        EXPECT_EQ(dictionary->GetSelectAllSql("", "len"), "select CAST ([s] AS TEXT) [s] from [len]");
        // A column whose name reads like that expression is still a name, quoted.
        Target->Connection.ExecSQL(
            "create table [odd] ([CAST (1 AS INT) x; drop table len; --] integer, [b] integer)");
        EXPECT_EQ(dictionary->GetSelectAllSql("", "odd"),
                  "select [CAST (1 AS INT) x; drop table len; --],[b] from [odd]");
    }
}

// DB2's catalog reads the SYSCAT views when the metadata call fails; when they fail too, the
// caller hears of it instead of getting an empty reading, and the first failure is in the log.
// No DB2 server here: a connection that cannot open its file fails both readings alike.
TEST(DB2Catalog, AFailedFallbackReachesTheCaller) {
    test::TTempDir dir;
    TUniConnection connection;
    connection.ProviderName = "SQLite";
    connection.Database = dir.File("no_such_folder/x.db");
    auto dictionary = std::make_unique<TDB2DBDictionary>();
    dictionary->SetConnection(&connection);
    TTableInfo info;
    const std::pair<const char*, std::function<void()>> readings[] = {
        {"GetTableNames", [&] { dictionary->GetTableNames("S", "TABLE"); }},
        {"GetIndexes", [&] { dictionary->GetIndexes("S", "T", info); }},
        {"GetDBFieldTypes", [&] { dictionary->GetDBFieldTypes("S", "T"); }},
        {"GetColumns", [&] { dictionary->GetColumns("S", "T", info); }},
    };
    for (const auto& [name, read] : readings) {
        TDebugHelper::ClearLog();
        EXPECT_THROW(read(), EDatabaseError) << name;
        EXPECT_NE(TDebugHelper::GetLogText().find(std::string("TDB2DBDictionary.") + name + ": "),
                  std::string::npos)
            << name;
    }
}

// Redshift's catalog on the PostgreSQL test server, which stands in for Redshift here (Redshift
// speaks its protocol and answers the same information schema): the columns as PostgreSQL reads
// them, but no keys or indexes (every column marked as no key), and only the schemas that hold
// tables.
TEST(RedshiftCatalog, ReadsColumnsWithoutKeysAndListsTheSchemasOfTables) {
    QX_REQUIRE_SERVICE("PG");
    TTarget pg(TKind{"PostgreSQL", "PG"});
    pg.Connection.ExecSQL("create table " + pg.Table("keyed") +
                          " (id integer primary key, name varchar(20) not null default 'x', code char(3))");
    pg.Connection.ExecSQL("create index ix_keyed_name on " + pg.Table("keyed") + " (name)");
    const std::string empty = UniqueName("none");
    pg.Connection.ExecSQL("create schema " + empty);
    struct TDropSchema {
        TUniConnection& C;
        std::string Name;
        ~TDropSchema() {
            try {
                C.ExecSQL("drop schema " + Name);
            } catch (...) {
                // Clean-up must not hide the test's own result.
            }
        }
    } dropEmpty{pg.Connection, empty};

    TTarget rs(TKind{"Redshift", "PG"});  // the Redshift provider on the same server
    auto redshift = CreateDBDictionary("Redshift");
    redshift->SetConnection(&rs.Connection);
    auto postgres = CreateDBDictionary("PostgreSQL");
    postgres->SetConnection(&pg.Connection);

    std::unique_ptr<TTableInfo> r = redshift->GetTableInfo(pg.Schema, "keyed");
    std::unique_ptr<TTableInfo> p = postgres->GetTableInfo(pg.Schema, "keyed");
    EXPECT_EQ(JoinStrings(r->FieldNames.Lines(), "|"), "id|name|code");
    EXPECT_EQ(r->FieldTypes.Text(), p->FieldTypes.Text());
    EXPECT_EQ(r->DefaultValues.Text(), p->DefaultValues.Text());
    EXPECT_EQ(r->NotNulls.Text(), p->NotNulls.Text());
    EXPECT_TRUE(TTableInfo::Flag(p->PrimaryKeys, "id"));
    EXPECT_GT(p->IndexColumns.Count(), 0u);
    EXPECT_EQ(r->PrimaryKeys.Count(), 3u);
    for (const char* c : {"id", "name", "code"}) {
        EXPECT_EQ(r->PrimaryKeys.Values(c), "false") << c;
    }
    EXPECT_EQ(r->IndexColumns.Count(), 0u) << r->IndexColumns.Text();
    EXPECT_EQ(redshift->GetDBFieldTypes(pg.Schema, "keyed")->Text(),
              postgres->GetDBFieldTypes(pg.Schema, "keyed")->Text());

    EXPECT_GE(redshift->GetSchemas()->IndexOf(pg.Schema), 0);
    EXPECT_LT(redshift->GetSchemas()->IndexOf(empty), 0);
    EXPECT_GE(postgres->GetSchemas()->IndexOf(empty), 0);
    EXPECT_EQ(redshift->GetCurrentSchema(), postgres->GetCurrentSchema());
    EXPECT_EQ(redshift->QuoteName("Mixed"), "\"Mixed\"");
    EXPECT_EQ(redshift->QuoteName("lower"), "lower");
}

// An ODBC data source of PostgreSQL or MariaDB gives each column's declared type as the server's
// own catalogue gives it to the native kind, also for a table in a schema or database that the
// caller names and the data source's own is not: the drivers report the types in their terms
// (psqlODBC numeric(5,-2) with a scale of 2046 and char(5) as bpchar; MariaDB's tinyint(1),
// double(10,2), enum and set without their parentheses), which would hide what a column holds.
struct TOdbcCatalogCase {
    test::TKind Odbc;    // the data source (of the suite's, or one that keeps its driver's defaults)
    test::TKind Native;  // the server's own kind
    // A column: its name, its type as declared, its declared type as the catalogue gives it.
    std::vector<std::array<const char*, 3>> Columns;
};
void PrintTo(const TOdbcCatalogCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Odbc); }

class OdbcCatalog : public ::testing::TestWithParam<TOdbcCatalogCase> {};

TEST_P(OdbcCatalog, DeclaredTypesAreTheServersOwn) {
    const TOdbcCatalogCase& c = GetParam();
    QX_REQUIRE_KIND(c.Odbc);
    // A schema (PostgreSQL) or database (MariaDB) of the test's own, not the data source's.
    test::TTestDatabase db(c.Odbc, "odbccat");
    const std::string table = UniqueName("types");
    std::string columns;
    for (const auto& [name, declared, read] : c.Columns)
        columns += std::string(columns.empty() ? "" : ", ") + name + " " + declared;
    db.Connection().ExecSQL("create table " +
                            CreateDBHelper(c.Native.DBType)->GetFullTableName(db.Schema, table) + " (" +
                            columns + ")");

    std::unique_ptr<TDBDictionary> odbc = CreateDBDictionary("ODBC");
    odbc->SetConnection(&db.Connection());
    const std::unique_ptr<TStringList> types = odbc->GetDBFieldTypes(db.Schema, table);
    for (const auto& [name, declared, read] : c.Columns) EXPECT_EQ(types->Values(name), read) << declared;

    TUniConnection server;
    test::SetUpKindConnection(server, c.Native);
    server.Connect();
    std::unique_ptr<TDBDictionary> native = CreateDBDictionary(c.Native.DBType);
    native->SetConnection(&server);
    EXPECT_EQ(types->Text(), native->GetDBFieldTypes(db.Schema, table)->Text());
}

// clang-format off
const std::vector<std::array<const char*, 3>> kPgOdbcColumns = {
    {"n", "numeric(5,-2)", "numeric(5,-2)"}, {"m", "money", "money"}, {"c", "char(5)", "character(5)"},
    {"v", "varchar(3)", "character varying(3)"}, {"ts", "timestamp(0)", "timestamp(0) without time zone"},
    {"u", "uuid", "uuid"}};
const std::vector<std::array<const char*, 3>> kMariaOdbcColumns = {
    {"ti", "tinyint(1)", "tinyint(1)"}, {"d", "double(10,2)", "double(10,2)"}, {"e", "enum('a','b')", "enum('a','b')"},
    {"s", "set('a','b')", "set('a','b')"}, {"b", "bit(2)", "bit(2)"}, {"dt", "datetime", "datetime"},
    {"js", "json", "json"}};
// clang-format on

INSTANTIATE_TEST_SUITE_P(
    Drivers, OdbcCatalog,
    ::testing::Values(TOdbcCatalogCase{test::kOdbcPostgres, test::kPostgres, kPgOdbcColumns},
                      TOdbcCatalogCase{test::kOdbcPostgresDefault, test::kPostgres, kPgOdbcColumns},
                      TOdbcCatalogCase{test::kOdbcMariadb, test::kMysql, kMariaOdbcColumns},
                      TOdbcCatalogCase{test::kOdbcMariadbDefault, test::kMysql, kMariaOdbcColumns}),
    [](const auto& info) { return std::string(info.param.Odbc.Dsn); });

INSTANTIATE_TEST_SUITE_P(Servers, Catalog,
                         ::testing::Values(TKind{"SQLite", ""}, TKind{"PostgreSQL", "PG"},
                                           TKind{"MySQL", "MYSQL"}, TKind{"InterBase", "FB"}),
                         [](const auto& info) { return std::string(info.param.DBType); });

}  // namespace
}  // namespace quorlix
