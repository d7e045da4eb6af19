// The structure of real tables as the table structure reads it through the catalog and the
// connection, one row per kind, and the columns of a MongoDB command's result.
#include <gtest/gtest.h>

#include <typeinfo>

#include "MongoTestServer.h"
#include "QxTestDatabase.h"
#include "QxTestEnv.h"
#include "app/UDBUtil.h"
#include "db/catalog/UDBDictionary.h"
#include "db/dialect/UDateFormatParser.h"
#include "db/dialect/UInterbaseDateFormatParser.h"
#include "db/dialect/UMysqlDateFormatParser.h"
#include "db/dialect/UPostgresDateFormatParser.h"
#include "db/dialect/USqliteDateFormatParser.h"
#include "db/factory/UDBObjectFactory.h"
#include "db/factory/UMongoObjectFactory.h"
#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "platform/dac/UUniConnection.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/read/UMongoTableStruct.h"
#include "transfer/table/UDBTableStruct.h"

namespace quorlix {
namespace {

using test::UniqueName;

struct TKind {
    const char* DBType;
    const char* Service;  // "" for SQLite
    const std::type_info& Parser;
    const char* TimestampType;
};

const TKind kKinds[] = {
    {"SQLite", "", typeid(TSqliteDateFormatParser), "timestamp"},
    {"PostgreSQL", "PG", typeid(TPostgresDateFormatParser), "timestamp"},
    {"MySQL", "MYSQL", typeid(TMysqlDateFormatParser), "datetime"},
    {"InterBase", "FB", typeid(TInterbaseDateFormatParser), "timestamp"},
};

void PrintTo(const TKind& kind, std::ostream* os) { *os << kind.DBType; }

std::string KindName(const ::testing::TestParamInfo<TKind>& info) { return info.param.DBType; }

// A connection of one kind with a schema of its own (PostgreSQL: a schema, MariaDB: a database,
// Firebird: a database file), removed with everything in it at the end.
class TTarget {
public:
    explicit TTarget(const TKind& kind)
        : Kind(kind.DBType),
          Factory(kind.DBType),
          Connection(*Factory.GetConnection()),
          Db({kind.DBType, kind.Service}, Connection, "ts") {}
    // A table name as the catalog stores an unquoted one (Firebird: upper case).
    std::string Name(const std::string& name) const { return Kind == "InterBase" ? UpperCase(name) : name; }
    std::string Qualified(const std::string& table) const {
        return Schema.empty() ? table : Schema + "." + table;
    }

    std::string Kind;
    // The object set of the kind; the structure reads through its catalog and connection.
    TDBObjectFactory Factory;
    TUniConnection& Connection;
    test::TTestDatabase Db;
    const std::string& Schema = Db.Schema;
};

class DBTableStruct : public ::testing::TestWithParam<TKind> {
protected:
    void SetUp() override {
        QX_REQUIRE_KIND(GetParam());
        Target = std::make_unique<TTarget>(GetParam());
        Struct.SetFactory(&Target->Factory);
    }
    // Points the structure at a table and reads it.
    void Fill(const std::string& table) {
        Struct.FieldProperties().Schema = Target->Schema;
        Struct.FieldProperties().TableName = table;
        Struct.FillStruct();
    }
    std::unique_ptr<TTarget> Target;
    TDBTableStruct Struct;
};

TEST_P(DBTableStruct, ReadsTheColumnsOfATableInTableOrder) {
    const std::string table = Target->Name(UniqueName("cols"));
    Target->Connection.ExecSQL("create table " + Target->Qualified(table) +
                               " (id integer not null primary key, title varchar(20), created " +
                               GetParam().TimestampType + ", amount float)");
    EXPECT_EQ(typeid(Struct.DateFormatParser()), GetParam().Parser);
    Fill(table);
    const TFieldProperties& p = Struct.FieldProperties();
    ASSERT_EQ(p.FieldNames.Count(), 4u) << p.FieldNames.CommaText();
    EXPECT_EQ(LowerCase(p.FieldNames.CommaText()), "id,title,created,amount");
    EXPECT_TRUE(p.SelectedFieldNames.Equals(p.FieldNames));
    const std::string created = p.FieldNames[2];
    const std::string title = p.FieldNames[1];
    EXPECT_TRUE(Struct.IsDateTimeColumn(created)) << FieldTypeToName(p.FieldTypes.at(created));
    EXPECT_FALSE(Struct.IsDateTimeColumn(title));
    EXPECT_TRUE(IsNumericFieldType(p.FieldTypes.at(p.FieldNames[0])))
        << FieldTypeToName(p.FieldTypes.at(p.FieldNames[0]));
    EXPECT_TRUE(IsNumericFieldType(p.FieldTypes.at(p.FieldNames[3])))
        << FieldTypeToName(p.FieldTypes.at(p.FieldNames[3]));
    // The declared types as the catalog gives them, one per column.
    EXPECT_EQ(p.FieldDBTypes.Count(), 4u) << p.FieldDBTypes.CommaText();
    EXPECT_NE(LowerCase(p.FieldDBTypes.Values(title)).find("char"), std::string::npos)
        << p.FieldDBTypes.CommaText();
    EXPECT_TRUE(p.Collations.Empty());  // only SQL Server reports collations
    EXPECT_EQ(Struct.GetFieldTypeNames()->Count(), 4u);
}

TEST_P(DBTableStruct, FollowsTheResultColumnsOfTheSelectAllStatement) {
    const std::string first = Target->Name(UniqueName("one"));
    const std::string second = Target->Name(UniqueName("two"));
    Target->Connection.ExecSQL("create table " + Target->Qualified(first) +
                               " (z integer, a varchar(5), m integer)");
    Target->Connection.ExecSQL("create table " + Target->Qualified(second) + " (b varchar(5))");
    Fill(first);
    EXPECT_EQ(LowerCase(Struct.FieldProperties().SelectedFieldNames.CommaText()), "z,a,m");
    // Read again for another table, nothing of the first stays.
    Fill(second);
    EXPECT_EQ(LowerCase(Struct.FieldProperties().FieldNames.CommaText()), "b");
    EXPECT_EQ(Struct.FieldProperties().FieldTypes.size(), 1u);
    EXPECT_EQ(Struct.FieldProperties().FieldDBTypes.Count(), 1u);
}

TEST_P(DBTableStruct, AMissingTableLeavesTheStructureWithoutColumns) {
    Struct.FieldProperties().FieldNames.Add("stale");
    Struct.FieldProperties().FieldTypes["stale"] = ftString;
    EXPECT_NO_THROW(Fill(Target->Name(UniqueName("absent"))));
    EXPECT_TRUE(Struct.FieldProperties().FieldNames.Empty());
    EXPECT_TRUE(Struct.FieldProperties().SelectedFieldNames.Empty());
    EXPECT_TRUE(Struct.FieldProperties().FieldTypes.empty());
    EXPECT_TRUE(Struct.FieldProperties().FieldDBTypes.Empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, DBTableStruct, ::testing::ValuesIn(kKinds), KindName);

TEST(DBTableStructSetup, ReadsNothingWithoutAnObjectSet) {
    TDBTableStruct s;
    EXPECT_THROW(s.FillStruct(), Exception);
    EXPECT_THROW(s.FetchFieldNamesAndTypes("select 1"), Exception);
}

// On the destination proxy the structure reads through the set of the current type.
TEST(DBTableStructSetup, FollowsTheCurrentTypeOfTheDestinationProxy) {
    test::TTempDir dir;
    TMultipleProxyDBObjectFactory proxy;
    proxy.SetDBType("SQLite");
    TUniConnection& c = *proxy.GetConnection();
    c.Database = dir.File("proxy.db");
    c.SpecificOptions.SetValue("ForceCreateDatabase", "True");
    c.Connect();
    c.ExecSQL("create table items (k integer, v varchar(10))");
    TDBTableStruct s;
    s.SetFactory(&proxy);
    EXPECT_EQ(s.FieldProperties().DBType, "SQLite");
    s.FieldProperties().TableName = "items";
    s.FillStruct();
    EXPECT_EQ(s.FieldProperties().FieldNames.CommaText(), "k,v");
    c.Disconnect();
}

class MongoTableStruct : public ::testing::Test {
protected:
    void SetUp() override {
        QX_REQUIRE_SERVICE("MONGO");
        Db = std::make_unique<test::TMongoTestDatabase>();
        // The object set's own connection, pointed at the test server's database.
        TUniConnection& c = Factory.GetConnection();
        c.ProviderName = Db->Conn->ProviderName;
        c.Server = Db->Conn->Server;
        c.Port = Db->Conn->Port;
        c.Database = Db->Conn->Database;
        c.Username = Db->Conn->Username;
        c.Password = Db->Conn->Password;
        c.SpecificOptions.Assign(Db->Conn->SpecificOptions);
        c.Connect();
        Struct.SetFactory(&Factory);
    }
    void TearDown() override { Factory.GetConnection().Disconnect(); }
    std::unique_ptr<test::TMongoTestDatabase> Db;
    TMongoObjectFactory Factory;
    TMongoTableStruct Struct;
};

TEST_F(MongoTableStruct, TakesTheColumnsOfTheCommandsResult) {
    test::RunMongo(
        *Db->Conn,
        R"({"insert": "docs", "documents": [{"_id": 1, "name": "a", "qty": 5, "when": {"$date": "2020-01-02T03:04:05Z"}}]})");
    EXPECT_EQ(Struct.FieldProperties().DBType, "MongoDB");
    EXPECT_EQ(typeid(Struct.DateFormatParser()), typeid(TDateFormatParser));
    Struct.IncludeMongoID = true;
    Struct.FillStruct(R"({"find": "docs", "filter": {"name": "a"}})");
    const TFieldProperties& p = Struct.FieldProperties();
    EXPECT_EQ(p.FieldNames.CommaText(), "_id,name,qty,when");
    EXPECT_TRUE(p.SelectedFieldNames.Equals(p.FieldNames));
    EXPECT_TRUE(Struct.IsDateTimeColumn("when"));
    EXPECT_FALSE(Struct.IsDateTimeColumn("name"));
    Struct.IncludeMongoID = false;
    Struct.FillStruct(R"({"find": "docs", "filter": {"name": "a"}})");
    EXPECT_EQ(p.FieldNames.CommaText(), "name,qty,when");
}

// The columns are named and typed as the reader gives them: a nested number is a number under the
// reader's name for it, "_id" is there only when the reader keeps it, also as the last part of a
// nested name.
TEST_F(MongoTableStruct, NestedFieldsAreNamedAndTypedAsTheReaderGivesThem) {
    test::RunMongo(*Db->Conn, R"({"insert": "docs", "documents": [{"_id": 1, "qty": 5,
        "address": {"_id": 2, "zip": 1150, "city": "Lisbon", "geo": {"lat": 38.7}},
        "billing": {"city": "Porto", "when": {"$date": "2020-01-02T03:04:05Z"}}}]})");
    struct TCase {
        bool IncludeMongoID;
        const char* Types;
    };
    const TCase cases[] = {
        {false,
         "qty=ftInteger,zip=ftInteger,city=ftMemo,geo.lat=ftFloat,billing.city=ftMemo,when=ftDateTime"},
        {true,
         "_id=ftInteger,qty=ftInteger,address._id=ftInteger,zip=ftInteger,city=ftMemo,geo.lat=ftFloat,"
         "billing.city=ftMemo,when=ftDateTime"},
    };
    for (const TCase& c : cases) {
        Struct.IncludeMongoID = c.IncludeMongoID;
        Struct.FillStruct(R"({"find": "docs"})");
        EXPECT_EQ(Struct.GetFieldTypeNames()->CommaText(), c.Types);
    }
}

// An empty result from a collection that is not there raises, also where the server answers
// listCollections with every collection whatever its filter (the test server does so on request).
TEST_F(MongoTableStruct, MissingCollectionRaises) {
    test::RunMongo(*Db->Conn, R"({"create": "orders"})");
    for (const bool listsEverything : {false, true}) {
        SCOPED_TRACE(listsEverything ? "listCollections ignores its filter" : "listCollections filters");
        if (listsEverything && !test::IgnoreListCollectionsFilter(*Db->Conn, true)) continue;
        Struct.FillStruct(R"({"find": "orders", "limit": 25})");
        EXPECT_TRUE(Struct.FieldProperties().FieldNames.Empty());
        try {
            Struct.FillStruct(R"({"find": "ordrs", "limit": 25})");
            ADD_FAILURE() << "no error for a missing collection";
        } catch (const Exception& e) {
            EXPECT_EQ(
                std::string(e.what()),
                "The collection \"ordrs\" does not exist in the MongoDB database \"" + Db->Name + "\".");
        }
    }
}

TEST_F(MongoTableStruct, AFailingCommandReachesTheCaller) {
    // The server's refusal of a command that reads.
    EXPECT_THROW(Struct.FillStruct(
                     R"({"aggregate": "w", "pipeline": [{"$match": {"$noSuchOperator": 1}}], "cursor": {}})"),
                 EDatabaseError);
    // A command a source does not run, or a stage not known to only read, is refused before it is sent.
    EXPECT_THROW(Struct.FillStruct(R"({"noSuchCommand": 1})"), Exception);
    EXPECT_THROW(Struct.FillStruct(R"({"aggregate": "w", "pipeline": [{"$noSuchStage": 1}], "cursor": {}})"),
                 Exception);
    EXPECT_THROW(Struct.FillStruct("not json"), Exception);
}

}  // namespace
}  // namespace quorlix
