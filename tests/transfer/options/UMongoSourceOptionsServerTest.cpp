// The MongoDB source options preparing an item against the server of QX_TEST_MONGO_URI: column
// names, samples and the structure from the documents the reader takes its columns from, read
// once, every document read, what a query session asks the server for, and the collections of the
// database for a session that takes them all.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <tuple>

#include "MongoTestServer.h"
#include "QxTestEnv.h"
#include "app/UApp.h"
#include "db/factory/UMongoObjectFactory.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UScopeExit.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/options/UMongoCollectionSourceOptions.h"
#include "transfer/options/UMongoCollectionsChoiceOptions.h"
#include "transfer/read/UMongoConvertObjectFactory.h"
#include "transfer/read/UMongoReader.h"
#include "transfer/read/UMongoTableStruct.h"

namespace quorlix {
namespace {

using test::RunMongo;
using TJson = nlohmann::json;

class MongoSourceOptionsServer : public ::testing::Test {
protected:
    void SetUp() override {
        QX_REQUIRE_SERVICE("MONGO");
        Db = std::make_unique<test::TMongoTestDatabase>();
        // The program's MongoDB object set, logged on to the test database.
        TUniConnection& conn = Objects.GetConnection();
        test::SetUpTestMongo(conn, Db->Name);
        conn.Connect();
        gMongoObjectFactory = &Objects;
        Readers.SetConnection(&conn);
        gMongoConvertObjectFactory = &Readers;
    }
    void Insert(const std::string& coll, int count) {
        std::string docs;
        for (int i = 0; i < count; ++i) {
            if (i) docs += ",";
            docs += Format(R"({"i": %d, "address": {"city": "c%d"}, "billing": {"city": "b%d"}})", i, i, i);
        }
        RunMongo(*Db->Conn, "{\"insert\": \"" + coll + "\", \"documents\": [" + docs + "]}");
    }
    int64_t Count(const std::string& coll) {
        return RunMongo(*Db->Conn, "{\"count\": \"" + coll + "\"}")->FieldByName("n").AsLargeInt();
    }

    std::unique_ptr<test::TMongoTestDatabase> Db;
    TMongoObjectFactory Objects;
    TMongoConvertObjectFactory Readers;
    // The globals SetUp publishes them in, put back first.
    TRestoreOnExit<TMongoObjectFactory*> KeepObjects{gMongoObjectFactory};
    TRestoreOnExit<TMongoConvertObjectFactory*> KeepReaders{gMongoConvertObjectFactory};
};

TEST_F(MongoSourceOptionsServer, CollectionSourcePreparesAndReadsEveryDocument) {
    Insert("orders", 70);
    auto source = NewModel<TMongoCollectionSourceOptions>();
    source->SetSourceCollection("orders");
    source->PrepareConvert();
    EXPECT_EQ(source->MetaColumnNames.Text(), "i\r\ncity\r\nbilling.city\r\n");
    EXPECT_EQ(source->SampleRows.size(), 10u);
    EXPECT_EQ(source->SelectedColumnNames.Text(), source->MetaColumnNames.Text());
    EXPECT_EQ(source->MongoTableStruct()->FieldProperties().SelectedFieldNames.Text(),
              source->MetaColumnNames.Text());
    EXPECT_EQ(source->MongoTableStruct()->FieldProperties().TableName, "orders");

    TDataReader* reader = source->DataReader();
    reader->Open();
    // Counted beside the read: waited for.
    reader->CountUnreadRows();
    EXPECT_EQ(reader->GetRecordCount(), 70);
    int rows = 0;
    std::string last;
    while (reader->HasRow()) {
        reader->Next();
        last = reader->GetValue(2);
        ++rows;
    }
    reader->Close();
    EXPECT_EQ(rows, 70);
    EXPECT_EQ(last, "b69");
}

TEST_F(MongoSourceOptionsServer, QueryThatWritesIsNeverSent) {
    Insert("w", 3);
    auto source = NewModel<TMongoQuerySourceOptions>();
    source->SetQuery(R"({"delete": "w", "deletes": [{"q": {}, "limit": 0}]})");
    EXPECT_THROW(source->PrepareConvert(), Exception);
    EXPECT_THROW(source->FillTableStruct(), Exception);
    EXPECT_EQ(Count("w"), 3);

    source->SetQuery(R"({"find": "w", "filter": {"i": {"$gte": 1}}})");
    source->PrepareConvert();
    EXPECT_EQ(source->SampleRows.size(), 2u);
    EXPECT_EQ(source->ItemName, "w");
}

// A query session looks at the query's first documents once (for its columns, its sample rows and
// the structure: the documents the reader takes its columns from). In the window it asks the
// server for no more than it uses: a find gets a limit (a smaller one of the query's own stays),
// an aggregate a $limit stage; the run's own read then goes out as the query stands. In a
// command-line run the look sends the query as it stands and the run's read goes on with its
// cursor: the query is sent once. Either way the first batch is one document (see the MongoDB
// provider). The test server records what it was sent.
struct TQueryLookCase {
    const char* Name;
    const char* Query;  // %s: the collection
    int OwnLimit;       // the query's own limit, 0 for none
    size_t Samples;     // the sample rows the look gives
    int Rows;           // the rows the run reads
};

void PrintTo(const TQueryLookCase& c, std::ostream* os) { *os << c.Name; }

class MongoQueryLooks : public MongoSourceOptionsServer,
                        public ::testing::WithParamInterface<std::tuple<TQueryLookCase, bool>> {};

TEST_P(MongoQueryLooks, AskForTheRowsTheyUse) {
    const TQueryLookCase& c = std::get<0>(GetParam());
    const bool window = std::get<1>(GetParam());
    const TRestoreOnExit windowRun(gGUIMode, window);
    Insert("q", 300);
    auto source = NewModel<TMongoQuerySourceOptions>();
    source->SetQuery(Format(c.Query, "q"));
    source->PrepareConvert();
    EXPECT_EQ(source->SampleRows.size(), c.Samples);
    EXPECT_EQ(source->MetaColumnNames.Text(), "i\r\ncity\r\nbilling.city\r\n");
    const std::string looks = test::RecordedMongoCommands(*Db->Conn, "q");
    size_t known = 0, sent = 0;
    if (!looks.empty()) {
        for (const TJson& command : TJson::parse(looks)) {
            ++known;
            const std::string name = command["name"];
            const TJson& body = command["command"];
            if (name == "find") {
                ++sent;
                EXPECT_EQ(body.value("batchSize", 0), 1) << body.dump();
                if (!window) {
                    EXPECT_EQ(body.value("limit", 0), c.OwnLimit) << body.dump();
                    continue;
                }
                ASSERT_TRUE(body.contains("limit")) << body.dump();
                EXPECT_EQ(body["limit"], c.OwnLimit > 0 && c.OwnLimit <= TMongoReader::kPageSize
                                             ? c.OwnLimit
                                             : TMongoReader::kPageSize)
                    << body.dump();
            } else if (name == "aggregate") {
                ++sent;
                const TJson& last = body["pipeline"].back();
                if (!window) {
                    EXPECT_FALSE(last.contains("$limit")) << body.dump();
                    continue;
                }
                ASSERT_TRUE(last.contains("$limit")) << body.dump();
                EXPECT_EQ(last["$limit"], TMongoReader::kPageSize) << body.dump();
            } else {
                EXPECT_TRUE(name == "insert" || name == "count" || name == "getMore") << body.dump();
            }
        }
        EXPECT_EQ(sent, 1u);
    }

    TDataReader* reader = source->DataReader();
    reader->Open();
    int rows = 0;
    while (reader->HasRow()) {
        reader->Next();
        ++rows;
    }
    reader->Close();
    EXPECT_EQ(rows, c.Rows);
    if (looks.empty()) GTEST_SKIP() << "the rows are right; only the test server records what was sent";
    const TJson all = TJson::parse(test::RecordedMongoCommands(*Db->Conn, "q"));
    size_t again = 0;
    for (size_t k = known; k < all.size(); ++k) {
        const std::string name = all[k]["name"];
        const TJson& body = all[k]["command"];
        if (name == "find") {
            ++again;
            EXPECT_EQ(body.value("limit", 0), c.OwnLimit) << body.dump();
            EXPECT_EQ(body.value("batchSize", 0), 1) << body.dump();
        } else if (name == "aggregate") {
            ++again;
            EXPECT_FALSE(body["pipeline"].back().contains("$limit")) << body.dump();
            EXPECT_EQ(body["cursor"].value("batchSize", 0), 1) << body.dump();
        }
    }
    EXPECT_EQ(again, window ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MongoQueryLooks,
    ::testing::Combine(
        ::testing::Values(
            TQueryLookCase{"Find", R"({"find": "%s"})", 0, 10, 300},
            TQueryLookCase{"Filtered", R"({"find": "%s", "filter": {"i": {"$gte": 100}}, "sort": {"i": -1}})",
                           0, 10, 200},
            TQueryLookCase{"OwnSmallLimit",
                           R"({"find": "%s", "filter": {"i": {"$gte": 0}}, "limit": 5, "skip": 2})", 5, 5, 5},
            TQueryLookCase{"OwnLargeLimit", R"({"find": "%s", "limit": 1000})", 1000, 10, 300},
            TQueryLookCase{
                "Aggregate",
                R"({"aggregate": "%s", "pipeline": [{"$match": {"i": {"$lt": 200}}}], "cursor": {}})", 0, 10,
                200}),
        ::testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).Name) +
               (std::get<1>(info.param) ? "InTheWindow" : "InACommandLineRun");
    });

// The meta columns (and the samples' columns), the structure a new table is made from and the
// reader's columns come from the same documents: those the reader takes its columns from, its
// first block of 50. A field first seen in the 30th document is a column of each, with its type.
TEST_F(MongoSourceOptionsServer, StructureHasTheColumnsTheReaderGives) {
    Insert("late", 29);
    RunMongo(*Db->Conn, R"({"insert": "late", "documents": [{"i": 29, "late": 7}]})");
    Insert("late", 40);
    auto collection = NewModel<TMongoCollectionSourceOptions>();
    collection->SetSourceCollection("late");
    auto query = NewModel<TMongoQuerySourceOptions>();
    query->SetQuery(R"({"find": "late", "filter": {"i": {"$gte": 0}}})");
    for (TMongoSourceOptions* source : {static_cast<TMongoSourceOptions*>(collection.get()),
                                        static_cast<TMongoSourceOptions*>(query.get())}) {
        SCOPED_TRACE(source->ClassName());
        source->PrepareConvert();
        const std::string columns = "i\r\ncity\r\nbilling.city\r\nlate\r\n";
        EXPECT_EQ(source->MetaColumnNames.Text(), columns);
        source->FillTableStructWithAllColumns();  // as for a table the session creates
        const TFieldProperties& p = source->MongoTableStruct()->FieldProperties();
        EXPECT_EQ(p.SelectedFieldNames.Text(), columns);
        ASSERT_EQ(p.FieldTypes.count("late"), 1u);
        EXPECT_EQ(p.FieldTypes.at("late"), ftInteger);
        TDataReader* reader = source->DataReader();
        reader->Open();
        std::string read;
        for (int i = 0; i < reader->GetFieldCount(); ++i) read += reader->GetFieldName(i) + "\r\n";
        EXPECT_EQ(read, columns);
        reader->Close();
    }
}

// A command-line run reads the first documents of a query once: the Refresh of loading the
// session, the one of preparing the item and the structure share that read (the run's own read
// apart). In the window each Refresh reads, so that a page shows what the collection holds now.
TEST_F(MongoSourceOptionsServer, FirstDocumentsAreReadOnceInARunAndAtEachLookInTheWindow) {
    Insert("once", 5);
    auto source = NewModel<TMongoQuerySourceOptions>();
    source->SetQuery(R"({"find": "once", "filter": {"i": {"$gte": 0}}})");
    auto finds = [&] {
        size_t n = 0;
        for (const TJson& c : TJson::parse(test::RecordedMongoCommands(*Db->Conn, "once")))
            n += c["name"] == "find";
        return n;
    };
    const bool recording = !test::RecordedMongoCommands(*Db->Conn, "once").empty();
    source->Refresh();
    source->PrepareConvert();
    source->FillTableStructWithAllColumns();
    EXPECT_EQ(source->SampleRows.size(), 5u);
    if (recording) {
        EXPECT_EQ(finds(), 1u);
    }

    RunMongo(*Db->Conn, R"({"insert": "once", "documents": [{"i": 5, "added": "yes"}]})");
    TRestoreOnExit window(gGUIMode, true);
    source->Refresh();
    EXPECT_EQ(source->MetaColumnNames.Text(), "i\r\ncity\r\nbilling.city\r\nadded\r\n");
    EXPECT_EQ(source->SampleRows.size(), 6u);
    source->FillTableStructWithAllColumns();
    EXPECT_EQ(source->MongoTableStruct()->FieldProperties().SelectedFieldNames.Text(),
              source->MetaColumnNames.Text());
    if (recording) {
        EXPECT_EQ(finds(), 2u);
    }
}

// Against a server that fills each reply with every document a batch size asks for, documents
// near the server's largest document size: the look, the structure and the run read every one.
// (The test server's limit of 64 KiB stands for 16 MiB, its documents of 60,000 bytes for 15 MB.)
TEST_F(MongoSourceOptionsServer, LargeDocumentsFromAServerThatFillsItsReplies) {
    if (!test::FillBatchesOf(Objects.GetConnection(), 64 << 10))
        GTEST_SKIP() << "the server bounds its replies itself";
    const std::string text(60000, 'x');
    std::string docs;
    for (int i = 0; i < 24; ++i)
        docs += Format("%s{\"i\": %d, \"text\": \"%s\"}", i ? "," : "", i, text.c_str());
    RunMongo(*Db->Conn, "{\"insert\": \"big\", \"documents\": [" + docs + "]}");
    auto source = NewModel<TMongoQuerySourceOptions>();
    source->SetQuery(R"({"find": "big", "filter": {"i": {"$gte": 0}}, "sort": {"i": 1}})");
    source->PrepareConvert();
    EXPECT_EQ(source->MetaColumnNames.Text(), "i\r\ntext\r\n");
    EXPECT_EQ(source->SampleRows.size(), 10u);
    TDataReader* reader = source->DataReader();
    reader->Open();
    int rows = 0;
    while (reader->HasRow()) {
        reader->Next();
        EXPECT_EQ(reader->GetValue(0), IntToStr(rows));
        EXPECT_EQ(reader->GetValue(1), text);
        ++rows;
    }
    reader->Close();
    EXPECT_EQ(rows, 24);
}

// Documents of 1.5 MiB come in blocks of a few, so the look's count is not known when it opens:
// the sample rows are still the first 10 documents.
TEST_F(MongoSourceOptionsServer, SamplesOfLargeDocuments) {
    const std::string text(1536 * 1024, 'x');
    for (int half = 0; half < 2; ++half) {
        std::string docs;
        for (int i = half * 6; i < half * 6 + 6; ++i)
            docs += Format("%s{\"i\": %d, \"text\": \"%s\"}", docs.empty() ? "" : ",", i, text.c_str());
        RunMongo(*Db->Conn, "{\"insert\": \"large\", \"documents\": [" + docs + "]}");
    }
    auto source = NewModel<TMongoQuerySourceOptions>();
    source->SetQuery(R"({"find": "large", "filter": {"i": {"$gte": 0}}, "sort": {"i": 1}})");
    source->PrepareConvert();
    ASSERT_EQ(source->SampleRows.size(), 10u);
    EXPECT_EQ(source->SampleRows[9][0], "9");
}

TEST_F(MongoSourceOptionsServer, AllCollectionsOfTheDatabaseReplaceTheStoredList) {
    Insert("zeta", 1);
    Insert("alpha", 1);
    Insert("Mid", 1);
    test::TTempDir dir;
    const std::string file = dir.File("all.uls");
    test::WriteWholeFile(file, "[Convert]\r\nIncludeAllSourceCollections=1\r\nSelectedItems=old\r\n");
    TMongoCollectionsChoiceOptions choice;
    choice.LoadFromFile(file, "Convert");
    EXPECT_EQ(choice.GetItems().CommaText(), "alpha,Mid,zeta");
    EXPECT_EQ(choice.GetSetName(), Db->Name);
}

}  // namespace
}  // namespace quorlix
