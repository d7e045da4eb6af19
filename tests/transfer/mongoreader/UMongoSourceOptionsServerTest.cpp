// The MongoDB source options preparing an item against the server of QX_TEST_MONGO_URI: column
// names and samples from the reader, the structure from the first 25 documents, every document
// read, and the collections of the database for a session that takes them all.
#include <gtest/gtest.h>

#include "MongoTestServer.h"
#include "QxTestEnv.h"
#include "db/UMongoObjectFactory.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/options/UMongoCollectionSourceOptions.h"
#include "transfer/options/UMongoCollectionsChoiceOptions.h"
#include "transfer/session/UMongoConvertObjectFactory.h"
#include "transfer/read/UMongoReader.h"
#include "transfer/read/UMongoTableStruct.h"

namespace quorlix {
namespace {

using test::RunMongo;

class MongoSourceOptionsServer : public ::testing::Test {
protected:
    void SetUp() override {
        QX_REQUIRE_SERVICE("MONGO");
        // Each test gets its own database, which is reached through Db.
        Db = std::make_unique<test::TMongoTestDatabase>();
        // The program's MongoDB object set, logged on to the test database.
        const auto s = test::ParseTestMongoUri(test::ServiceVar("MONGO", "URI"));
        TUniConnection& conn = Objects.GetConnection();
        conn.ProviderName = "MongoDB";
        conn.Server = s.Hosts;
        conn.Database = Db->Name;
        conn.Username = s.Username;
        conn.Password = s.Password;
        conn.LoginPrompt = false;
        // Connection options are set only when the URI carries some.
        if (!s.Options.empty()) conn.SpecificOptions.SetValue("MongoDB.ConnectionOptions", s.Options);
        conn.Connect();
        // The global factories are saved before being replaced, so TearDown can put them back.
        // Code under test then reaches this connection through the globals.
        OldObjects = gMongoObjectFactory;
        OldReaders = gMongoConvertObjectFactory;
        gMongoObjectFactory = &Objects;
        // The readers share the object set's connection.
        Readers.SetConnection(&conn);
        gMongoConvertObjectFactory = &Readers;
    }
    void TearDown() override {
        gMongoObjectFactory = OldObjects;
        gMongoConvertObjectFactory = OldReaders;
    }
    void Insert(const std::string& coll, int count) {
        std::string docs;
        for (int i = 0; i < count; ++i) {
            if (i) docs += ",";
            // Each document has i plus two nested city fields, so the reader must give distinct
            // names to two leaves that share the name city.
            docs += Format(R"({"i": %d, "address": {"city": "c%d"}, "billing": {"city": "b%d"}})", i, i, i);
        }
        RunMongo(*Db->Conn, "{\"insert\": \"" + coll + "\", \"documents\": [" + docs + "]}");
    }
    int64_t Count(const std::string& coll) {
        // Reads the n field of the count command's reply.
        return RunMongo(*Db->Conn, "{\"count\": \"" + coll + "\"}")->FieldByName("n").AsLargeInt();
    }

    std::unique_ptr<test::TMongoTestDatabase> Db;
    TMongoObjectFactory Objects;
    TMongoConvertObjectFactory Readers;
    TMongoObjectFactory* OldObjects = nullptr;
    TMongoConvertObjectFactory* OldReaders = nullptr;
};

TEST_F(MongoSourceOptionsServer, CollectionSourcePreparesAndReadsEveryDocument) {
    Insert("orders", 70);
    auto source = NewModel<TMongoCollectionSourceOptions>();
    source->SetSourceCollection("orders");
    source->PrepareConvert();
    // address.city is shortened to city, and billing.city keeps its prefix because city is already
    // taken.
    EXPECT_EQ(source->MetaColumnNames.Text(), "i\r\ncity\r\nbilling.city\r\n");
    // Only 10 of the 70 documents are kept as sample rows.
    EXPECT_EQ(source->SampleRows.size(), 10u);
    EXPECT_EQ(source->SelectedColumnNames.Text(), source->MetaColumnNames.Text());
    EXPECT_EQ(source->MongoTableStruct()->FieldProperties().SelectedFieldNames.Text(), source->MetaColumnNames.Text());
    EXPECT_EQ(source->MongoTableStruct()->FieldProperties().TableName, "orders");

    TDataReader* reader = source->DataReader();
    reader->Open();
    EXPECT_EQ(reader->GetRecordCount(), 70);
    int rows = 0;
    std::string last;
    while (reader->HasRow()) {
        reader->Next();
        // Column 2 is billing.city. The last value being b69 shows the documents come back in the
        // order they were inserted.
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
    // A delete command is refused both when preparing and when filling the structure. The count
    // staying at 3 shows it never reached the server.
    EXPECT_THROW(source->PrepareConvert(), Exception);
    EXPECT_THROW(source->FillTableStruct(), Exception);
    EXPECT_EQ(Count("w"), 3);

    source->SetQuery(R"({"find": "w", "filter": {"i": {"$gte": 1}}})");
    source->PrepareConvert();
    // The filter i >= 1 over i = 0, 1, 2 leaves two sample rows. The item name comes from the find
    // command's collection.
    EXPECT_EQ(source->SampleRows.size(), 2u);
    EXPECT_EQ(source->ItemName, "w");
}

TEST_F(MongoSourceOptionsServer, AllCollectionsOfTheDatabaseReplaceTheStoredList) {
    Insert("zeta", 1);
    Insert("alpha", 1);
    Insert("Mid", 1);
    test::TTempDir dir;
    const std::string file = dir.File("all.uls");
    // The stored file asks for all source collections and also lists a stale item, old.
    test::WriteWholeFile(file, "[Convert]\r\nIncludeAllSourceCollections=1\r\nSelectedItems=old\r\n");
    TMongoCollectionsChoiceOptions choice;
    choice.LoadFromFile(file, "Convert");
    // Loading replaces the stored list with the database's collections, sorted without regard to
    // case: alpha, Mid, zeta.
    EXPECT_EQ(choice.GetItems().CommaText(), "alpha,Mid,zeta");
    EXPECT_EQ(choice.GetSetName(), Db->Name);
}

}  // namespace
}  // namespace quorlix
