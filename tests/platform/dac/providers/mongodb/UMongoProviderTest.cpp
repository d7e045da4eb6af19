// The MongoDB provider against the server of QX_TEST_MONGO_URI (the test server or a real one).
#include <gtest/gtest.h>
#include <mongoc/mongoc.h>

#include <chrono>

#include <nlohmann/json.hpp>

#include "BsonInsert.h"
#include "DeepBson.h"
#include "MongoTestServer.h"
#include "QxTestEnv.h"
#include "platform/dac/UDacLog.h"
#include "platform/dac/UUniMetaData.h"
#include "platform/dac/providers/mongodb/UMongoProvider.h"
#include "platform/rtl/UScopeExit.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {
namespace {

using test::InsertNumbered;
using test::RunMongo;
using test::TMongoTestDatabase;

TEST(MongoConnection, ConnectsAndReportsVersionsAndDatabases) {
    QX_REQUIRE_SERVICE("MONGO");
    TMongoTestDatabase db;
    EXPECT_TRUE(db.Conn->Connected());
    EXPECT_FALSE(db.Conn->ServerVersion().empty());
    EXPECT_FALSE(db.Conn->ClientVersion().empty());
    RunMongo(*db.Conn, "{\"create\": \"c1\"}");
    TStringList names;
    db.Conn->GetDatabaseNames(names);
    EXPECT_GE(names.IndexOf(db.Name), 0);
    EXPECT_GE(names.IndexOf("admin"), 0);
}

TEST(MongoConnection, UnreachableServerRaisesClientMessage) {
    RegisterMongoProvider();
    TUniConnection conn;
    conn.ProviderName = "MongoDB";
    conn.Server = "127.0.0.1";
    conn.Port = 1;  // nothing listens there
    conn.SpecificOptions.SetValue("MongoDB.ConnectionOptions",
                                  "serverSelectionTimeoutMS=2000&connectTimeoutMS=2000");
    try {
        conn.Connect();
        FAIL() << "connected to a closed port";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("127.0.0.1:1"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(conn.Connected());
}

TEST(MongoConnection, BadOptionsRaiseWithoutRepeatingPassword) {
    RegisterMongoProvider();
    TUniConnection conn;
    conn.ProviderName = "MongoDB";
    conn.Server = "127.0.0.1";
    conn.Username = "u";
    conn.Password = "secret-pw";
    conn.SpecificOptions.SetValue("MongoDB.ConnectionOptions", "replicaSet=");
    try {
        conn.Connect();
        FAIL() << "accepted an empty replicaSet";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(std::string(e.what()).find("secret-pw"), std::string::npos) << e.what();
    }
}

// What the client library says about a connection string shows no piece of it: an option it does
// not know may be the tail of a password written as it stands, a value it refuses may be a secret.
// Its warnings reach the log with those pieces hidden, and so do its errors, on a connection and on
// a command run through a client of its own; the connection with an unknown option still works.
TEST(MongoConnection, ClientMessagesShowNoPieceOfTheConnectionString) {
    QX_REQUIRE_SERVICE("MONGO");
    std::string log;
    const TDacLevelLogSink previous =
        SetDacLevelLogSink([&](TDacLogLevel, const std::string& line) { log += line + "\n"; });
    TScopeExit restoreSink([&previous] { SetDacLevelLogSink(previous); });
    TMongoTestDatabase db;
    const std::string options = db.Conn->SpecificOptions.Values("MongoDB.ConnectionOptions");
    const auto with = [&](const std::string& more) { return options.empty() ? more : options + "&" + more; };

    TUniConnection conn;
    test::SetUpTestMongo(conn, db.Name);
    conn.SpecificOptions.SetValue("MongoDB.ConnectionOptions", with("qxS3cretTail=1"));
    conn.Connect();
    EXPECT_TRUE(conn.Connected());
    conn.Disconnect();
    EXPECT_NE(log.find(R"(Unsupported URI option "<not shown>")"), std::string::npos) << log;

    conn.SpecificOptions.SetValue("MongoDB.ConnectionOptions", with("tls=qxS3cretValue"));
    try {
        conn.Connect();
        ADD_FAILURE() << "connected";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(LowerCase(e.what()).find("s3cret"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(R"(Unsupported value for "tls": "<not shown>")"),
                  std::string::npos)
            << e.what();
    }
    const std::string uri = test::ServiceVar("MONGO", "URI");
    const std::string tail =
        (uri.find('?') == std::string::npos ? "?" : "&") + std::string("qxS3cretOther=1");
    EXPECT_NE(RunMongoCommandText(uri + tail, db.Name, R"({"ping": 1})").find("\"ok\""), std::string::npos);
    EXPECT_EQ(LowerCase(log).find("s3cret"), std::string::npos) << log;
}

TEST(MongoConnection, AuthenticatesWithScramAndRefusesWrongPassword) {
    QX_REQUIRE_SERVICE("MONGO_AUTH");
    auto s = test::ParseTestMongoUri(test::ServiceVar("MONGO", "AUTH_URI"));
    RegisterMongoProvider();
    TUniConnection conn;
    conn.ProviderName = "MongoDB";
    conn.Server = s.Hosts;
    conn.Database = test::UniqueName("mongoauth");
    conn.Username = test::ServiceVar("MONGO", "USER");
    conn.Password = test::ServiceVar("MONGO", "PASSWORD");
    conn.Connect();
    auto q = RunMongo(conn, "{\"insert\": \"c\", \"documents\": [{\"a\": 1}]}");
    EXPECT_EQ(q->RowsAffected(), 1);
    RunMongo(conn, "{\"dropDatabase\": 1}");
    conn.Disconnect();

    conn.Password += "x";
    try {
        conn.Connect();
        FAIL() << "a wrong password connected";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("Authentication failed"), std::string::npos) << e.what();
    }
}

TEST(MongoQuery, CursorPagesByFetchRowsWhenFetchAllIsFalse) {
    QX_REQUIRE_SERVICE("MONGO");
    TMongoTestDatabase db;
    InsertNumbered(*db.Conn, "paged", 120);
    TUniQuery q(db.Conn.get());
    q.FetchRows = 50;
    q.UniDirectional = true;
    q.SpecificOptions.SetValue("FetchAll", "False");
    q.SetSQL("{\"find\": \"paged\", \"sort\": {\"i\": 1}}");
    q.Open();
    int n = 0;
    for (; !q.Eof(); q.Next()) {
        EXPECT_EQ(q.FieldByName("i").AsInteger(), n);
        ++n;
    }
    EXPECT_EQ(n, 120);
    q.Close();

    std::string recorded = test::RecordedMongoCommands(*db.Conn, "paged");
    if (recorded.empty()) GTEST_SKIP() << "the rows are right; only the test server records the batch sizes";
    auto cmds = nlohmann::json::parse(recorded);
    std::vector<std::string> seen;
    for (auto& c : cmds) {
        std::string name = c["name"];
        if (name != "find" && name != "getMore") continue;
        seen.push_back(name + ":" + std::to_string(c["command"].value("batchSize", 0)));
    }
    // The first batch is one document (nothing tells their size before), a getMore the rest of the
    // block; the getMores after it ask for no number (0 here): the server fills its reply, so the
    // 70 rows after the block come in one.
    EXPECT_EQ(seen, (std::vector<std::string>{"find:1", "getMore:49", "getMore:0"}));
}

TEST(MongoQuery, OwnBatchSizeAndFetchAllAreRespected) {
    QX_REQUIRE_SERVICE("MONGO");
    TMongoTestDatabase db;
    InsertNumbered(*db.Conn, "own", 30);
    auto q = RunMongo(*db.Conn, "{\"find\": \"own\", \"batchSize\": 7}", "False", 10);
    int n = 0;
    for (; !q->Eof(); q->Next()) ++n;
    EXPECT_EQ(n, 30);
    q = RunMongo(*db.Conn, "{\"find\": \"own\"}", "True", 10);
    EXPECT_EQ(q->RecordCount(), 30);  // all fetched at open
    // A single batch is the whole answer: it keeps the server's batch size.
    q = RunMongo(*db.Conn, "{\"find\": \"own\", \"singleBatch\": true}", "False", 10);
    for (n = 0; !q->Eof(); q->Next()) ++n;
    EXPECT_EQ(n, 30);
    q.reset();
    std::string recorded = test::RecordedMongoCommands(*db.Conn, "own");
    if (recorded.empty()) GTEST_SKIP() << "the rows are right; only the test server records the batch sizes";
    auto cmds = nlohmann::json::parse(recorded);
    std::vector<std::string> finds;
    for (auto& c : cmds)
        if (c["name"] == "find")
            finds.push_back(c["command"].contains("batchSize") ? c["command"]["batchSize"].dump() : "-");
    EXPECT_EQ(finds, (std::vector<std::string>{"7", "-", "-"}));
}

TEST(MongoQuery, DocumentsMapToFieldsWithTypes) {
    QX_REQUIRE_SERVICE("MONGO");
    TMongoTestDatabase db;
    RunMongo(*db.Conn, R"({"insert": "typed", "documents": [
        {"_id": {"$oid": "65a1b2c3d4e5f60718293a4b"}, "s": "x", "l": {"$numberLong": "5000000000"},
         "d": {"$date": "2023-05-06T07:08:09.010Z"}, "f": 2.5, "b": true,
         "addr": {"city": "Oslo"}, "tags": [1, 2]},
        {"_id": {"$oid": "65a1b2c3d4e5f60718293a4c"}, "s": "y"}]})");
    for (bool complex : {false, true}) {
        TUniQuery q(db.Conn.get());
        q.SpecificOptions.SetValue("ComplexAsString", complex ? "True" : "False");
        q.SetSQL(R"({"find": "typed", "sort": {"_id": 1}})");
        q.Open();
        TStringList names;
        q.GetFieldNames(names);
        EXPECT_EQ(names.CommaText(), complex ? "_id,s,l,d,f,b,addr,tags" : "_id,s,l,d,f,b,addr.city,tags");
        EXPECT_EQ(q.FieldByName("_id").AsString(), "65a1b2c3d4e5f60718293a4b");
        EXPECT_EQ(q.FieldByName("l").DataType(), ftLargeint);
        EXPECT_EQ(q.FieldByName("l").AsLargeInt(), 5000000000LL);
        EXPECT_EQ(q.FieldByName("d").AsString(), "2023-05-06 07:08:09.010");
        EXPECT_EQ(q.FieldByName("f").AsString(), "2.5");
        EXPECT_EQ(q.FieldByName("b").AsString(), "True");
        EXPECT_EQ(q.Fields()[6].AsString(), complex ? "{ \"city\" : \"Oslo\" }" : "Oslo");
        EXPECT_EQ(q.FieldByName("tags").AsString(), "[ 1, 2 ]");
        q.Next();
        EXPECT_EQ(q.FieldByName("s").AsString(), "y");
        EXPECT_TRUE(q.FieldByName("l").IsNull());
        q.Next();
        EXPECT_TRUE(q.Eof());
    }
}

TEST(MongoQuery, DocumentFieldHoldsEachWholeDocument) {
    QX_REQUIRE_SERVICE("MONGO");
    TMongoTestDatabase db;
    RunMongo(*db.Conn, R"({"insert": "whole", "documents": [
        {"_id": 1, "s": "a \"q\"\n", "f": 2.0, "d": {"$date": "2023-05-06T07:08:09.010Z"},
         "e": {}, "a": [[], {"k": null}, -0.5]},
        {"_id": 2}]})");
    TUniQuery q(db.Conn.get());
    q.SpecificOptions.SetValue("DocumentField", "whole_doc");
    q.SetSQL(R"({"find": "whole", "sort": {"_id": 1}})");
    q.Open();
    EXPECT_EQ(q.FieldByName("whole_doc").AsString(),
              "{ \"_id\" : 1, \"s\" : \"a \\\"q\\\"\\n\", \"f\" : 2.0, "
              "\"d\" : { \"$date\" : \"2023-05-06T07:08:09.010Z\" }, \"e\" : {  }, "
              "\"a\" : [ [  ], { \"k\" : null }, -0.5 ] }");
    q.Next();
    EXPECT_EQ(q.FieldByName("whole_doc").AsString(), "{ \"_id\" : 2 }");
}

TEST(MongoQuery, NonCursorReplyIsOneRow) {
    QX_REQUIRE_SERVICE("MONGO");
    TMongoTestDatabase db;
    InsertNumbered(*db.Conn, "cnt", 12);
    auto q = RunMongo(*db.Conn, R"({"count": "cnt", "query": {"i": {"$gte": 10}}})");
    ASSERT_TRUE(q->Active());
    EXPECT_EQ(q->FieldByName("n").AsInteger(), 2);
    EXPECT_EQ(q->FieldByName("ok").AsFloat(), 1.0);
    EXPECT_EQ(q->RowsAffected(), 2);
    q->Next();
    EXPECT_TRUE(q->Eof());
}

TEST(MongoQuery, AggregateGivesCursorRows) {
    QX_REQUIRE_SERVICE("MONGO");
    TMongoTestDatabase db;
    InsertNumbered(*db.Conn, "agg", 10);
    auto q =
        RunMongo(*db.Conn,
                 R"({"aggregate": "agg", "pipeline": [{"$match": {"i": {"$lt": 4}}}, {"$sort": {"i": -1}},
                          {"$project": {"_id": 0, "i": 1}}], "cursor": {}})",
                 "False", 2);
    std::vector<int> got;
    for (; !q->Eof(); q->Next()) got.push_back(q->FieldByName("i").AsInteger());
    EXPECT_EQ(got, (std::vector<int>{3, 2, 1, 0}));
}

// A compatible server may fill each reply with every document the batch size asks for, however
// large, where a real one ends a batch at 16 MiB; the client refuses a reply beyond the server's
// message size. So the cursor asks for batches by size: one document first (nothing tells their
// size before), then for the rest of the first block as many as keep a reply within the server's
// largest document size by the largest document seen, and after the first block for no number:
// the server fills each reply up to its own bound (its largest document size), which takes the
// fewest replies. The test server answers as such a server, with a limit of 64 KiB standing for
// 16 MiB: documents of nearly the limit (as 15 MB ones) and of a sixteenth of it.
struct TFilledCase {
    const char* Name;
    int Documents;
    int Bytes;            // of each document's text
    const char* Command;  // %s: the collection
};

void PrintTo(const TFilledCase& c, std::ostream* os) { *os << c.Name; }

class MongoFilledBatches : public ::testing::TestWithParam<TFilledCase> {};

TEST_P(MongoFilledBatches, StayWithinTheServersLimit) {
    const TFilledCase& c = GetParam();
    QX_REQUIRE_SERVICE("MONGO");
    TMongoTestDatabase db;
    constexpr int kLimit = 64 << 10;
    auto conn = test::ConnectTestMongo(db.Name);
    if (!test::FillBatchesOf(*conn, kLimit)) GTEST_SKIP() << "the server bounds its replies itself";
    const std::string text(static_cast<size_t>(c.Bytes), 'x');
    std::string docs;
    for (int i = 0; i < c.Documents; ++i)
        docs += Format("%s{\"i\": %d, \"text\": \"%s\"}", i ? "," : "", i, text.c_str());
    RunMongo(*db.Conn, "{\"insert\": \"big\", \"documents\": [" + docs + "]}");

    TUniQuery q(conn.get());
    q.FetchRows = 50;
    q.UniDirectional = true;
    q.SpecificOptions.SetValue("FetchAll", "False");
    q.SetSQL(Format(c.Command, "big"));
    q.Open();
    int n = 0;
    for (; !q.Eof(); q.Next()) {
        EXPECT_EQ(q.FieldByName("i").AsInteger(), n);
        EXPECT_EQ(q.FieldByName("text").AsString().size(), text.size());
        ++n;
    }
    EXPECT_EQ(n, c.Documents);
    q.Close();

    // Each batch asked for by number, at the size of a document (its text and a few bytes more),
    // fits; the first is one document, and once a getMore asked for no number none does again.
    const auto cmds = nlohmann::json::parse(test::RecordedMongoCommands(*db.Conn, "big"));
    int batches = 0;
    bool numberless = false;
    for (const auto& cmd : cmds) {
        const std::string name = cmd["name"];
        const auto& body = cmd["command"];
        if (name != "find" && name != "getMore" && name != "aggregate") continue;
        const int asked = (name == "aggregate" ? body["cursor"] : body).value("batchSize", 0);
        if (batches == 0) {
            EXPECT_EQ(asked, 1) << body.dump();
        }
        if (numberless) {
            EXPECT_EQ(asked, 0) << body.dump();
        }
        numberless = asked == 0;
        EXPECT_LE(asked * (c.Bytes + 64), kLimit) << body.dump();
        ++batches;
    }
    // As few replies as the limit allows, but for the few of the first block.
    const int perReply = kLimit / (c.Bytes + 64);
    EXPECT_GE(batches, 2);
    EXPECT_LE(batches, (c.Documents + perReply - 1) / perReply + 4);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MongoFilledBatches,
    ::testing::Values(TFilledCase{"NearTheLimit", 24, 60000, R"({"find": "%s", "sort": {"i": 1}})"},
                      TFilledCase{"SixteenthOfIt", 300, 4000,
                                  R"({"find": "%s", "filter": {"i": {"$gte": 0}}, "sort": {"i": 1}})"},
                      TFilledCase{"FirstOfThem", 50, 4000,
                                  R"({"find": "%s", "sort": {"i": 1}, "limit": 50})"},
                      TFilledCase{"Aggregate", 300, 4000,
                                  R"({"aggregate": "%s", "pipeline": [{"$sort": {"i": 1}}], "cursor": {}})"}),
    [](const auto& info) { return std::string(info.param.Name); });

struct TErrorCase {
    const char* Name;
    const char* Command;
    const char* MessagePart;
};
void PrintTo(const TErrorCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Name); }

class MongoCommandErrors : public ::testing::TestWithParam<TErrorCase> {};

TEST_P(MongoCommandErrors, RaiseWithServerMessage) {
    QX_REQUIRE_SERVICE("MONGO");
    TMongoTestDatabase db;
    RunMongo(*db.Conn, R"({"insert": "e", "documents": [{"_id": 1}]})");
    try {
        RunMongo(*db.Conn, GetParam().Command);
        FAIL() << "no error for " << GetParam().Command;
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().MessagePart), std::string::npos) << e.what();
        EXPECT_EQ(e.Sql, GetParam().Command);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MongoCommandErrors,
    ::testing::Values(TErrorCase{"UnknownCommand", R"({"qxNoSuchCommand": 1})", "no such command"},
                      TErrorCase{"DuplicateKey", R"({"insert": "e", "documents": [{"_id": 1}]})", "E11000"},
                      TErrorCase{"InvalidJson", R"({"find": )", "JSON"}, TErrorCase{"Empty", "{}", "empty"},
                      TErrorCase{"CollectionExists", R"({"create": "e"})", "already exists"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A command beside the connection (a count while the documents are read): its reply comes on a
// client of its own while the connection goes on with its own commands; a command the server
// refuses raises its error at Reply, one that is no JSON document at the start; destroying one that waits for
// the server abandons it, without waiting for the answer. The test server stands for a server whose count
// takes a minute; each command reaches it once.
TEST(MongoCommandBeside, RunsBesideTheConnectionAndIsAbandonedUnanswered) {
    QX_REQUIRE_SERVICE("MONGO");
    TMongoTestDatabase db;
    InsertNumbered(*db.Conn, "b", 3);
    IProviderConnection& provider = db.Conn->ProviderConnection();
    {
        auto count = StartMongoCommandBeside(provider, R"({"count": "b"})");
        EXPECT_EQ(nlohmann::json::parse(count->Reply())["n"], 3);
        EXPECT_TRUE(count->Ready());
    }
    {
        auto refused = StartMongoCommandBeside(provider, R"({"qxNoSuchCommand": "b"})");
        EXPECT_TRUE(refused->WaitReady(60000));
        EXPECT_THROW(refused->Reply(), EDatabaseError);
    }
    EXPECT_THROW(StartMongoCommandBeside(provider, R"({"count": )"), EDatabaseError);
    if (test::RecordedMongoCommands(*db.Conn, "b").empty()) return;  // a real server counts at once
    RunMongo(*db.Conn, R"({"qxDelay": "b", "command": "count", "ms": 60000})");
    {
        auto slow = StartMongoCommandBeside(provider, R"({"count": "b"})");
        // The connection is not held up meanwhile.
        auto q = RunMongo(*db.Conn, R"({"find": "b"})", "False", 10);
        int n = 0;
        for (; !q->Eof(); q->Next()) ++n;
        EXPECT_EQ(n, 3);
        q->Close();
        const auto counted = [&] {
            size_t k = 0;
            for (const auto& c : nlohmann::json::parse(test::RecordedMongoCommands(*db.Conn, "b")))
                if (c["name"] == "count") ++k;
            return k;
        };
        // Abandoned while the server holds it (not before it was sent).
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (counted() < 2 && std::chrono::steady_clock::now() < end) {}
        EXPECT_EQ(counted(), 2u);
        EXPECT_FALSE(slow->Ready());
    }
    RunMongo(*db.Conn, R"({"qxDelay": "b", "command": "count", "ms": 0})");
    size_t counts = 0;
    for (const auto& c : nlohmann::json::parse(test::RecordedMongoCommands(*db.Conn, "b")))
        if (c["name"] == "count") ++counts;
    EXPECT_EQ(counts, 2u);
}

// A server without endSessions (as some MongoDB-compatible servers are; the test server refuses it
// for one application name): the sessions a connection ends when it disconnects are refused, and
// the client library's warning about it reaches the log sink as a warning.
TEST(MongoConnection, EndSessionsRefusedIsAWarning) {
    QX_REQUIRE_SERVICE("MONGO");
    TMongoTestDatabase db;
    InsertNumbered(*db.Conn, "s", 3);
    const std::string app = test::UniqueName("sessions");
    try {
        RunMongo(*db.Conn, R"({"qxRefuseEndSessions": ")" + app + "\"}");
    } catch (const EDatabaseError&) {
        GTEST_SKIP() << "the server has endSessions";
    }
    std::vector<std::pair<TDacLogLevel, std::string>> logged;
    const TDacLevelLogSink previous =
        SetDacLevelLogSink([&](TDacLogLevel level, const std::string& m) { logged.emplace_back(level, m); });
    {
        auto conn = test::ConnectTestMongo(db.Name);
        std::string options = conn->SpecificOptions.Values("MongoDB.ConnectionOptions");
        conn->SpecificOptions.SetValue("MongoDB.ConnectionOptions",
                                       options + (options.empty() ? "" : "&") + "appname=" + app);
        conn->Disconnect();
        conn->Connect();
        auto q = RunMongo(*conn, R"({"find": "s"})", "False", 10);
        int n = 0;
        for (; !q->Eof(); q->Next()) ++n;
        EXPECT_EQ(n, 3);
        q->Close();
        conn->Disconnect();
    }
    SetDacLevelLogSink(previous);
    RunMongo(*db.Conn, R"({"qxRefuseEndSessions": ")" + app + R"(", "refuse": false})");
    std::string all;
    bool warned = false;
    for (const auto& [level, text] : logged) {
        all += text + "\n";
        if (level == TDacLogLevel::Warning && text.find("MongoDB client (") == 0 &&
            text.find("endSessions") != std::string::npos)
            warned = true;
    }
    EXPECT_TRUE(warned) << all;
}

TEST(MongoMetaData, TablesListsCollectionsAndViews) {
    QX_REQUIRE_SERVICE("MONGO");
    TMongoTestDatabase db;
    RunMongo(*db.Conn, R"({"create": "b_coll"})");
    RunMongo(*db.Conn, R"({"create": "a_coll"})");
    RunMongo(*db.Conn, R"({"create": "v_view", "viewOn": "a_coll", "pipeline": []})");
    TUniMetaData md(db.Conn.get());
    md.MetaDataKind = "Tables";
    md.Restrictions.SetValue("TABLE_SCHEMA", db.Name);
    md.Open();
    std::map<std::string, std::string> kinds;
    for (; !md.Eof(); md.Next()) {
        EXPECT_EQ(md.FieldByName("TABLE_SCHEMA").AsString(), db.Name);
        kinds[md.FieldByName("TABLE_NAME").AsString()] = md.FieldByName("TABLE_TYPE").AsString();
    }
    EXPECT_EQ(kinds["a_coll"], "TABLE");
    EXPECT_EQ(kinds["b_coll"], "TABLE");
    EXPECT_EQ(kinds["v_view"], "VIEW");
    md.Close();
    md.Restrictions.SetValue("TABLE_TYPE", "VIEW");
    md.Open();
    ASSERT_FALSE(md.Eof());
    EXPECT_EQ(md.FieldByName("TABLE_NAME").AsString(), "v_view");
    md.Next();
    EXPECT_TRUE(md.Eof());

    TUniMetaData cols(db.Conn.get());
    cols.MetaDataKind = "Columns";
    EXPECT_THROW(cols.Open(), EDatabaseError);
}

// Inserts {"x": {"x": ... {"leaf": 70.57} ...}} with `levels` documents below the top one, as BSON
// (the JSON of a command nests at most about 100 levels); false when the server refuses it.
bool InsertDeepDocument(const std::string& database, const std::string& collection, unsigned levels) {
    bson_t top = BSON_INITIALIZER;
    test::AppendDeepNesting(&top, levels, false, 70.57);
    const std::string bytes = test::BsonBytes(&top);
    bson_destroy(&top);
    return test::InsertBsonDocuments(database, collection, {bytes});
}

// The JSON text of the document `from` levels down in InsertDeepDocument's document of `levels`.
std::string DeepDocumentJson(unsigned from, unsigned levels) {
    std::string text = "{ \"leaf\" : 70.57 }";
    for (unsigned i = from; i < levels; ++i) text = "{ \"x\" : " + text + " }";
    return text;
}

// A document nested deeper than MongoDB lets one nest (a compatible server may hold one) is read
// whole: as JSON text, or as dotted fields down to 100 levels with the JSON text of the rest.
TEST(MongoDocuments, DeepNestingIsReadWhole) {
    QX_REQUIRE_SERVICE("MONGO");
    TMongoTestDatabase db;
    constexpr unsigned kLevels = 1000;
    if (!InsertDeepDocument(db.Name, "deep", kLevels))
        GTEST_SKIP() << "the server refuses documents nested this deep";
    for (const bool complexAsString : {true, false}) {
        SCOPED_TRACE(complexAsString ? "as JSON text" : "as dotted fields");
        TUniQuery q(db.Conn.get());
        q.SpecificOptions.SetValue("ComplexAsString", complexAsString ? "True" : "False");
        q.SetSQL(R"({"find": "deep", "projection": {"_id": 0}})");
        q.Open();
        ASSERT_EQ(q.FieldCount(), 1u);
        ASSERT_FALSE(q.Eof());
        std::string name = "x";
        for (unsigned i = 1; !complexAsString && i < 100; ++i) name += ".x";
        EXPECT_EQ(q.Fields()[0].FieldName(), name);
        EXPECT_EQ(q.Fields()[0].AsString(), DeepDocumentJson(complexAsString ? 1 : 100, kLevels));
    }
}

// Documents as old drivers or compatible servers leave them are read as stored: a string or name
// that is not valid UTF-8 keeps its bytes, also in the JSON text of a nested value, and a document
// with corrupt BSON inside gives its row a fault naming the field (the rows around it are read
// whole). A real server stores such strings as it is sent them; the corrupt document stands for a
// compatible server that keeps what it is sent unchecked (a real one refuses it: then the test
// only reads the others).
TEST(MongoDocuments, StoredBytesAreReadAsStored) {
    QX_REQUIRE_SERVICE("MONGO");
    TMongoTestDatabase db;
    ASSERT_TRUE(test::InsertBsonDocuments(
        db.Name, "bytes", {test::NoteDocument(1, "fine", "ok"), test::NoteDocument(2, "caf\xe9", "\xff")}));
    const bool withCorrupt =
        test::InsertBsonDocuments(db.Name, "bytes", {test::NoteDocument(3, "fine", "ok", true)});

    struct TCase {
        bool ComplexAsString;
        const char* Columns;
        const char* Rows[3];  // "|" between the values
    };
    const TCase cases[] = {
        {true,
         "_id|code|note|tags",
         {R"(1|B-1|{ "text" : "fine", "bad" : 1 }|[ "ok" ])",
          "2|B-2|{ \"text\" : \"caf\xe9\", \"bad\" : 1 }|[ \"\xff\" ]", R"(3|B-3||[ "ok" ])"}},
        {false,
         "_id|code|note.text|note.bad|tags",
         {R"(1|B-1|fine|1|[ "ok" ])", "2|B-2|caf\xe9|1|[ \"\xff\" ]", R"(3|B-3|fine||[ "ok" ])"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.ComplexAsString ? "as JSON text" : "as dotted fields");
        TUniQuery q(db.Conn.get());
        q.UniDirectional = true;
        q.SpecificOptions.SetValue("ComplexAsString", c.ComplexAsString ? "True" : "False");
        q.SetSQL(R"({"find": "bytes", "sort": {"_id": 1}})");
        q.Open();
        std::string columns;
        for (size_t i = 0; i < q.FieldCount(); ++i) columns += (i ? "|" : "") + q.Fields()[i].FieldName();
        EXPECT_EQ(columns, c.Columns);
        for (int row = 0; row < (withCorrupt ? 3 : 2); ++row) {
            ASSERT_FALSE(q.Eof()) << row;
            std::string values;
            for (size_t i = 0; i < q.FieldCount(); ++i) values += (i ? "|" : "") + q.Fields()[i].AsString();
            EXPECT_EQ(values, c.Rows[row]);
            EXPECT_EQ(q.CurrentRowFault(), row < 2 ? ""
                                           : c.ComplexAsString
                                               ? "The value of field \"note\" is corrupt BSON"
                                               : "The document is corrupt BSON after field \"note.text\"")
                << row;
            q.Next();
        }
        EXPECT_TRUE(q.Eof());
    }
}

TEST(MongoConnection, DatabaseChangeTakesEffectOnReconnect) {
    QX_REQUIRE_SERVICE("MONGO");
    TMongoTestDatabase first;
    TMongoTestDatabase second;
    RunMongo(*second.Conn, R"({"create": "only_here"})");
    first.Conn->Disconnect();
    first.Conn->Database = second.Name;
    first.Conn->Connect();
    auto q = RunMongo(*first.Conn, R"({"listCollections": 1, "filter": {"name": "only_here"}})");
    ASSERT_FALSE(q->Eof());
    EXPECT_EQ(q->FieldByName("name").AsString(), "only_here");
    first.Conn->Disconnect();
    first.Conn->Database = first.Name;
    first.Conn->Connect();
}

}  // namespace
}  // namespace quorlix
