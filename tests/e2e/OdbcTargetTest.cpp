// End-to-end: a collections-to-tables session into an ODBC data source (the PostgreSQL and the
// MariaDB driver against the test servers). The tables it makes take their column types from what
// the driver reports (the server it names, its types), not one text type for every field, and
// their names fit the server's limit; every value is read back through the server's own client
// with the server's types.
#include <gtest/gtest.h>

#include "E2EEnv.h"
#include "OdbcTestDsn.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix::test {
namespace {

struct TOdbcTarget {
    const char* Name;
    const char* Dsn;      // of OdbcTestDsn.h
    const char* Service;  // the server behind it
    const char* NativeKind;
    size_t NameLimit;  // the longest column name the server takes (bytes)
    // The column types (information_schema's data_type) of the fields i, big, d, b, s, dt, long.
    std::vector<std::string> Types;
    // MariaDB: the session names a database of the test's own in DestSchema, not the data
    // source's (PostgreSQL's sessions always name a schema of their own).
    bool NamesDatabase = false;
};
void PrintTo(const TOdbcTarget& c, std::ostream* os) { *os << ::testing::PrintToString(c.Name); }

const TOdbcTarget kTargets[] = {
    {"postgresql",
     "qx_pg",
     "PG",
     "PostgreSQL",
     63,
     {"integer", "bigint", "numeric", "boolean", "text", "timestamp without time zone", "text"}},
    {"mariadb",
     "qx_maria_ansi",
     "MYSQL",
     "MySQL",
     64,
     {"bigint", "bigint", "double", "tinyint", "longtext", "datetime", "longtext"}},
    // Data sources that keep their drivers' defaults, as a user's do.
    {"postgresql_default",
     "qx_pg_default",
     "PG",
     "PostgreSQL",
     63,
     {"integer", "bigint", "numeric", "boolean", "text", "timestamp without time zone", "text"}},
    {"mariadb_default",
     "qx_maria_default",
     "MYSQL",
     "MySQL",
     64,
     {"bigint", "bigint", "double", "tinyint", "longtext", "datetime", "longtext"}},
    // The driver has no schemas: the session's DestSchema names the database of its tables.
    {"mariadb_default_database",
     "qx_maria_default",
     "MYSQL",
     "MySQL",
     64,
     {"bigint", "bigint", "double", "tinyint", "longtext", "datetime", "longtext"},
     true},
};

class OdbcTarget : public ::testing::TestWithParam<TOdbcTarget> {
protected:
    void SetUp() override {
        QX_REQUIRE_SERVICE("MONGO");
        QX_REQUIRE_SERVICE(GetParam().Service);
        OdbcTestConfig();
        Home = std::make_unique<TTempConfigHome>();
        Mongo = std::make_unique<TMongoSource>();
        // PostgreSQL: a schema of its own; MariaDB: the data source's database (its tables are
        // named by the test's collection, and dropped at the end), or one of its own.
        const TKind native{GetParam().NativeKind, GetParam().Service};
        if (std::string(GetParam().Service) == "PG" || GetParam().NamesDatabase) {
            Own = std::make_unique<TTestDatabase>(native, Native, "odbc");
            Schema = Own->Schema;
        } else {
            SetUpKindConnection(Native, native);
            Native.Connect();
        }
    }
    void TearDown() override {
        try {
            for (const std::string& table : Dropped) Native.ExecSQL("drop table if exists " + table);
        } catch (...) {
            // Clean-up must not hide the test's own result.
        }
    }
    std::string Qualified(const std::string& table) const {
        const std::string q = std::string(GetParam().Service) == "PG" ? "\"" : "`";
        return (Schema.empty() ? std::string() : Schema + ".") + q + table + q;
    }
    // The columns of the table in table order: name and type.
    std::vector<std::pair<std::string, std::string>> Columns(const std::string& table) {
        TUniQuery q(&Native);
        q.SetSQL("select column_name, data_type from information_schema.columns where table_name = '" +
                 table +
                 "' and table_schema = " + std::string(Schema.empty() ? "database()" : "'" + Schema + "'") +
                 " order by ordinal_position");
        q.Open();
        std::vector<std::pair<std::string, std::string>> out;
        for (; !q.Eof(); q.Next())
            out.emplace_back(q.Fields()[0].AsString(), LowerCase(q.Fields()[1].AsString()));
        return out;
    }
    TRunResult Run(const std::string& collection) {
        const std::string text =
            "[Convert]\r\nConvertType=MongoCollectionSetToTableSet\r\nSourceType=MongoCollectionSet\r\n"
            "DestType=TableSet\r\nSelectedItems=" +
            collection + "\r\nUseComplexData=0\r\nDestSchema=" + Schema +
            "\r\nLoadType=Append\r\nTableMaps=-1;" + collection + ";" + collection +
            "\r\nErrorsToAllow=50\r\n\r\n" + Mongo->Section() +
            "\r\n[TargetDB]\r\nDBType=ODBC\r\nServer=" + GetParam().Dsn + "\r\nUsername=" + Native.Username +
            "\r\nSavePassword=1\r\nPasswordEncrypted=0\r\nPassword=" + Native.Password + "\r\n";
        const std::string file = Dir.File(collection + ".ula");
        WriteWholeFile(file, text);
        return RunQuorlix(file, Dir.File(collection + ".log"));
    }

    std::unique_ptr<TTempConfigHome> Home;
    std::unique_ptr<TMongoSource> Mongo;
    TUniConnection Native;
    std::unique_ptr<TTestDatabase> Own;  // on Native
    std::string Schema;
    std::vector<std::string> Dropped;
    TTempDir Dir;
};

TEST_P(OdbcTarget, CreatedTablesTakeTheServersTypesAndNameLimit) {
    const TOdbcTarget& t = GetParam();
    const std::string collection = UniqueName("odbc_types");
    if (Schema.empty()) Dropped.push_back(Qualified(collection));
    const std::string longName = "nightly_orders_of_the_northern_and_western_regions_with_their_returns";
    ASSERT_GT(longName.size() + 2, t.NameLimit);
    const std::string big(1000000, 'x');
    Mongo->Insert(
        collection,
        {R"({"_id": 1, "i": 5, "big": {"$numberLong": "9007199254740993"}, "d": 1.25, "b": true,
                       "s": "it's", "dt": {"$date": "2024-05-06T07:08:09.123Z"}, "long": ")" +
             big + R"(", ")" + longName + R"(_a": "A1", ")" + longName + R"(_b": "B1"})",
         R"({"_id": 2, "i": -7, "big": {"$numberLong": "-9223372036854775808"}, "d": -0.5, "b": false,
                       "s": "two", "dt": {"$date": "2001-02-03T04:05:06Z"}, "long": "short", ")" +
             longName + R"(_a": "A2", ")" + longName + R"(_b": "B2"})"});
    const TRunResult r = Run(collection);
    ASSERT_EQ(r.Status, 0) << r.Log.substr(0, 4000);

    // The fields in document order (no _id: IncludeMongoID=0).
    const std::vector<std::pair<std::string, std::string>> columns = Columns(collection);
    ASSERT_EQ(columns.size(), 9u) << r.Log.substr(0, 4000);
    for (size_t i = 0; i < t.Types.size(); ++i) EXPECT_EQ(columns[i].second, t.Types[i]) << columns[i].first;
    for (size_t i = 0; i < columns.size(); ++i) {
        EXPECT_LE(columns[i].first.size(), t.NameLimit) << columns[i].first;
        for (size_t j = 0; j < i; ++j) EXPECT_FALSE(SameText(columns[i].first, columns[j].first));
    }

    // Every value as the server's own types read it.
    const std::string quote = std::string(t.Service) == "PG" ? "\"" : "`";
    auto name = [&](size_t i) { return quote + columns[i].first + quote; };
    std::string list;
    for (size_t i = 0; i < columns.size(); ++i) list += (i ? ", " : "") + name(i);
    TUniQuery q(&Native);
    q.SetSQL("select " + list + " from " + Qualified(collection) + " order by " + name(0) + " desc");
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Fields()[0].AsInteger(), 5);
    EXPECT_EQ(q.Fields()[1].AsLargeInt(), 9007199254740993LL);
    EXPECT_EQ(q.Fields()[2].AsFloat(), 1.25);
    EXPECT_TRUE(q.Fields()[3].AsBoolean());
    EXPECT_EQ(q.Fields()[4].AsString(), "it's");
    EXPECT_TRUE(q.Fields()[6].AsString() == big) << q.Fields()[6].AsString().size() << " bytes";
    EXPECT_EQ(q.Fields()[7].AsString(), "A1");
    EXPECT_EQ(q.Fields()[8].AsString(), "B1");
    q.Next();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Fields()[0].AsInteger(), -7);
    EXPECT_EQ(q.Fields()[1].AsLargeInt(), INT64_MIN);
    EXPECT_EQ(q.Fields()[2].AsFloat(), -0.5);
    EXPECT_FALSE(q.Fields()[3].AsBoolean());
    EXPECT_EQ(q.Fields()[6].AsString(), "short");
    EXPECT_EQ(q.Fields()[8].AsString(), "B2");
    // The date-times with their milliseconds, compared by the server.
    TUniQuery dates(&Native);
    dates.SetSQL("select count(*) from " + Qualified(collection) + " where (" + name(0) + " = 5 and " +
                 name(5) + " = '2024-05-06 07:08:09.123') or (" + name(0) + " = -7 and " + name(5) +
                 " = '2001-02-03 04:05:06')");
    dates.Open();
    EXPECT_EQ(dates.Fields()[0].AsInteger(), 2);
}

// The session's table is the one in the data source's database, even where another database of the
// server has one of the same name (which stays as it was); the table the session makes takes
// doubles with all their digits (PostgreSQL's numeric without precision, which the driver reports
// as numeric(28,6)) and a null Boolean as NULL.
TEST_P(OdbcTarget, WritesItsOwnTableWithEveryDigit) {
    const std::string collection = UniqueName("odbc_own");
    if (Schema.empty()) Dropped.push_back(Qualified(collection));
    std::unique_ptr<TTestDatabase> other;
    if (Schema.empty()) {
        other = std::make_unique<TTestDatabase>(TKind{GetParam().NativeKind, GetParam().Service}, "other");
        other->Connection().ExecSQL("create table `" + other->Schema + "`.`" + collection + "` (x int)");
    }
    Mongo->Insert(collection, {R"({"_id": 1, "d": 0.1234567890123, "b": true})",
                               R"({"_id": 2, "d": -98765.43210987654, "b": null})"});
    const TRunResult r = Run(collection);
    ASSERT_EQ(r.Status, 0) << r.Log.substr(0, 4000);
    const std::string quote = std::string(GetParam().Service) == "PG" ? "\"" : "`";
    TUniQuery q(&Native);
    q.SetSQL("select " + quote + "d" + quote + ", " + quote + "b" + quote + " from " + Qualified(collection) +
             " order by " + quote + "d" + quote + " desc");
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Fields()[0].AsFloat(), 0.1234567890123);
    EXPECT_TRUE(q.Fields()[1].AsBoolean());
    q.Next();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Fields()[0].AsFloat(), -98765.43210987654);
    EXPECT_TRUE(q.Fields()[1].IsNull());
    if (other) {
        TUniQuery left(&other->Connection());
        left.SetSQL("select count(*) from `" + other->Schema + "`.`" + collection + "`");
        left.Open();
        EXPECT_EQ(left.Fields()[0].AsInteger(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, OdbcTarget, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<TOdbcTarget>& info) { return info.param.Name; });

}  // namespace
}  // namespace quorlix::test
