// TMongoReader against the server of QX_TEST_MONGO_URI. The test server stands for a real MongoDB
// and records the commands it receives, so the commands (skip, limit, batch sizes, getMores, the
// counts beside the reads) are checked there; against a real server only the rows are checked.
// The count of a find comes beside the read: a test that checks it waits for it (CountOf).
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "MongoHostileCommands.h"
#include "MongoTestServer.h"
#include "QxTestEnv.h"
#include "app/UApp.h"
#include "app/UAppConfig.h"
#include "app/ULog.h"
#include "platform/dac/UDBError.h"
#include "platform/rtl/UScopeExit.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/read/UMongoConvertObjectFactory.h"
#include "transfer/read/UMongoReader.h"
#include "transfer/read/UPartColumnDataReader.h"

namespace quorlix {
namespace {

using TJson = nlohmann::json;
using test::RunMongo;

class MongoReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        QX_REQUIRE_SERVICE("MONGO");
        Db = std::make_unique<test::TMongoTestDatabase>();
        Factory.SetConnection(Db->Conn.get());
    }

    // count documents {i, grp, name}; grp is i % 3 == 0 ? "a" : "b"... given by the caller.
    void InsertNumbered(const std::string& coll, int count, const std::string& extra = std::string()) {
        std::string docs;
        for (int i = 0; i < count; ++i) {
            if (i) docs += ",";
            docs += Format("{\"i\": %d, \"even\": %s, \"name\": \"n%d\"%s}", i, i % 2 == 0 ? "true" : "false",
                           i, extra.c_str());
        }
        RunMongo(*Db->Conn, "{\"insert\": \"" + coll + "\", \"documents\": [" + docs + "]}");
    }

    std::unique_ptr<TMongoReader> NewReader(const std::string& command) {
        auto reader = Factory.NewMongoReader();
        reader->SourceType = "MongoCollection";
        reader->SetCommand(command);
        return reader;
    }

    // The find commands the test server received for the collection; false against a real server.
    bool RecordedFinds(const std::string& coll, std::vector<TJson>& finds, const char* name = "find") {
        finds.clear();
        const std::string text = test::RecordedMongoCommands(*Db->Conn, coll);
        if (text.empty()) return false;
        for (const TJson& c : TJson::parse(text))
            if (c["name"] == name) finds.push_back(c["command"]);
        return true;
    }

    std::vector<TJson> FindsAfter(const std::string& coll, size_t known) {
        std::vector<TJson> finds;
        RecordedFinds(coll, finds);
        return std::vector<TJson>(finds.begin() + static_cast<std::ptrdiff_t>(std::min(known, finds.size())),
                                  finds.end());
    }

    bool Recording(const std::string& coll) {
        std::vector<TJson> finds;
        return RecordedFinds(coll, finds);
    }

    // Reads every row; returns the values of column name.
    static std::vector<std::string> ReadColumn(TMongoReader& reader, const std::string& name) {
        int col = -1;
        for (int i = 0; i < reader.GetFieldCount(); ++i)
            if (reader.GetFieldName(i) == name) col = i;
        std::vector<std::string> values;
        while (reader.HasRow()) {
            reader.Next();
            values.push_back(col >= 0 ? reader.GetValue(col) : std::string("<no column>"));
        }
        return values;
    }

    static std::vector<std::string> Numbers(int from, int to, int step = 1) {
        std::vector<std::string> v;
        for (int i = from; i < to; i += step) v.push_back(IntToStr(i));
        return v;
    }

    // The reader's count once the count beside the read has come (waited for).
    static int64_t CountOf(TMongoReader& reader) {
        reader.CountUnreadRows();
        return reader.GetRecordCount();
    }

    // The commands named name the test server received for the collection (empty against a real
    // server).
    std::vector<TJson> Sent(const std::string& coll, const char* name) {
        std::vector<TJson> sent;
        RecordedFinds(coll, sent, name);
        return sent;
    }

    int64_t CountDocuments(const std::string& coll) {
        auto q = RunMongo(*Db->Conn, "{\"count\": \"" + coll + "\"}");
        return q->FieldByName("n").AsLargeInt();
    }

    std::unique_ptr<test::TMongoTestDatabase> Db;
    TMongoConvertObjectFactory Factory;
};

// The count comes beside the read: the open does not wait for it, and once it has come it is the
// reader's count (no estimate).
TEST_F(MongoReaderTest, FindIsSentOnceAndCountedBesideTheRead) {
    InsertNumbered("c", 120);
    auto reader = NewReader("{\"find\": \"c\", \"sort\": {\"i\": 1}}");
    reader->Open();
    EXPECT_EQ(CountOf(*reader), 120);
    EXPECT_FALSE(reader->RecordCountIsEstimate());
    EXPECT_EQ(ReadColumn(*reader, "i"), Numbers(0, 120));
    EXPECT_EQ(reader->GetRecNo(), 120);
    std::vector<TJson> finds;
    if (RecordedFinds("c", finds)) {
        ASSERT_EQ(finds.size(), 1u);
        EXPECT_FALSE(finds[0].contains("skip"));
        EXPECT_FALSE(finds[0].contains("limit"));
        const std::vector<TJson> counts = Sent("c", "count");
        ASSERT_EQ(counts.size(), 1u);
        EXPECT_EQ(counts[0], TJson::parse(R"({"count": "c"})"));
    }
    reader->Close();
    EXPECT_EQ(reader->GetRecordCount(), 0);
}

// One find: the command as sent (skip and limit, -1 for absent), the rows read and the count. The
// documents come through one cursor: one find and its getMores, never the command again with a
// growing skip. The first batch is one document (the size of the documents is not known before),
// a getMore brings the rest of the first block of 50 (which decides the columns), and every
// getMore after it asks for no number: the server fills its reply (to 16 MiB on MongoDB). A first
// block that held the whole result is its count; otherwise the count is sent beside the read,
// with the find's filter, skip and limit.
struct TFindCase {
    const char* Name;
    int Documents;                 // i = 0 .. Documents-1
    const char* Command;           // %s: the collection
    int Skip, Limit;               // of the one find sent (and its count); -1: the member is absent
    int FirstRow, RowCount, Step;  // the expected i values: FirstRow, FirstRow+Step, ...
    bool CountSent;                // a count went beside the read
};
void PrintTo(const TFindCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Name); }

class MongoReaderFind : public MongoReaderTest, public ::testing::WithParamInterface<TFindCase> {};

TEST_P(MongoReaderFind, OneCursorAndTheCountBeside) {
    const TFindCase& c = GetParam();
    InsertNumbered("p", c.Documents);
    auto reader = NewReader(Format(c.Command, "p"));
    reader->Open();
    EXPECT_EQ(CountOf(*reader), c.RowCount);
    EXPECT_FALSE(reader->RecordCountIsEstimate());
    std::vector<std::string> expected;
    for (int k = 0; k < c.RowCount; ++k) expected.push_back(IntToStr(c.FirstRow + k * c.Step));
    EXPECT_EQ(ReadColumn(*reader, "i"), expected);
    std::vector<TJson> finds, getMores;
    if (RecordedFinds("p", finds)) {
        RecordedFinds("p", getMores, "getMore");
        ASSERT_EQ(finds.size(), 1u);
        const TJson& f = finds[0];
        EXPECT_TRUE(f.contains("filter"));
        EXPECT_EQ(f.value("batchSize", 0), 1);
        if (c.Skip < 0)
            EXPECT_FALSE(f.contains("skip"));
        else
            EXPECT_EQ(f.value("skip", -1), c.Skip);
        if (c.Limit < 0)
            EXPECT_FALSE(f.contains("limit"));
        else
            EXPECT_EQ(f.value("limit", -1), c.Limit);
        // The first block of 50 is the first batch and a getMore of 49; the rest of small
        // documents fits one reply of the server.
        const size_t needed = c.RowCount <= 1 ? 0 : c.RowCount <= 50 ? 1 : 2;
        EXPECT_EQ(getMores.size(), needed);
        for (size_t k = 0; k < getMores.size(); ++k) {
            if (k == 0)
                EXPECT_EQ(getMores[k].value("batchSize", 0), 49);
            else
                EXPECT_FALSE(getMores[k].contains("batchSize")) << getMores[k].dump();
        }
        const std::vector<TJson> counts = Sent("p", "count");
        ASSERT_EQ(counts.size(), c.CountSent ? 1u : 0u);
        if (c.CountSent) {
            EXPECT_EQ(counts[0]["query"], f["filter"]);
            EXPECT_EQ(counts[0].value("skip", -1), c.Skip);
            EXPECT_EQ(counts[0].value("limit", -1), c.Limit);
            EXPECT_FALSE(counts[0].contains("sort"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MongoReaderFind,
    ::testing::Values(
        TFindCase{"Matching120", 150, R"({"find": "%s", "filter": {"i": {"$lt": 120}}, "sort": {"i": 1}})",
                  -1, -1, 0, 120, 1, true},
        TFindCase{"MatchingExactly100", 150,
                  R"({"find": "%s", "filter": {"i": {"$lt": 100}}, "sort": {"i": 1}})", -1, -1, 0, 100, 1,
                  true},
        TFindCase{"EmptyFilter", 60, R"({"find": "%s", "filter": {}, "sort": {"i": 1}})", -1, -1, 0, 60, 1,
                  true},
        TFindCase{"ExactlyOneBlock", 150, R"({"find": "%s", "filter": {"i": {"$lt": 50}}, "sort": {"i": 1}})",
                  -1, -1, 0, 50, 1, true},
        TFindCase{"Limit10", 150,
                  R"({"find": "%s", "filter": {"even": true}, "sort": {"i": 1}, "limit": 10})", -1, 10, 0, 10,
                  2, false},
        TFindCase{"Limit120Of500", 500,
                  R"({"find": "%s", "filter": {"i": {"$gte": 0}}, "sort": {"i": 1}, "limit": 120})", -1, 120,
                  0, 120, 1, true},
        TFindCase{"Skip30", 150,
                  R"({"find": "%s", "filter": {"i": {"$gte": 0}}, "sort": {"i": 1}, "skip": 30})", 30, -1, 30,
                  120, 1, true},
        TFindCase{"FewerThanABlockIsItsOwnCount", 150,
                  R"({"find": "%s", "filter": {"i": {"$lt": 20}}, "sort": {"i": 1}})", -1, -1, 0, 20, 1,
                  false},
        TFindCase{"OneDocument", 150, R"({"find": "%s", "filter": {"i": 7}})", -1, -1, 7, 1, 1, false}),
    [](const ::testing::TestParamInfo<TFindCase>& info) { return std::string(info.param.Name); });

// The count is asked for when the read goes past its first block: an Open whose rows are taken from
// the first block only (the wizard's preview of ten rows) sends no count of its own. The preview's
// total (CountForPreview) counts a find without a filter, which the server answers from what it
// keeps about the collection, and leaves a filtered one unknown; a first block that held the whole
// result is the count without asking.
TEST_F(MongoReaderTest, RowsOfTheFirstBlockAskForNoCount) {
    struct TCase {
        const char* Command;
        bool Preview;   // CountForPreview is asked after the rows
        int64_t Count;  // what it (or GetRecordCount) gives
        size_t CountsSent;
    };
    InsertNumbered("c", 120);
    const TCase cases[] = {
        {R"({"find": "c"})", false, -1, 0},
        {R"({"find": "c", "filter": {"i": {"$gte": 5}}})", false, -1, 0},
        {R"({"find": "c"})", true, 120, 1},
        {R"({"find": "c", "filter": {"i": {"$gte": 5}}})", true, -1, 0},
        {R"({"find": "c", "filter": {"i": {"$gte": 90}}})", true, 30, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Command) + (c.Preview ? " previewed" : ""));
        const size_t before = Sent("c", "count").size();
        auto reader = NewReader(c.Command);
        reader->Open();
        for (int k = 0; k < 10 && reader->HasRow(); ++k) reader->Next();
        EXPECT_EQ(c.Preview ? reader->CountForPreview() : reader->GetRecordCount(), c.Count);
        reader->Close();
        if (Recording("c")) {
            EXPECT_EQ(Sent("c", "count").size() - before, c.CountsSent);
        }
    }
}

// A read that fails while moving to the next block (the server lost the cursor) keeps the row
// already read: each document before it is handed out once, the failure comes once, and then
// the source has no more rows.
TEST_F(MongoReaderTest, FailedMoveKeepsTheRowReadAndEndsTheSource) {
    InsertNumbered("c", 120);
    auto reader = NewReader("{\"find\": \"c\", \"sort\": {\"i\": 1}}");
    // The open reads the first block; the getMore after it fails.
    reader->Open();
    try {
        RunMongo(*Db->Conn, "{\"qxFailGetMore\": \"c\", \"times\": 5}");
    } catch (const std::exception&) {
        GTEST_SKIP() << "the server cannot fail a read on purpose";
    }
    ASSERT_EQ(CountOf(*reader), 120);
    const int col = 0;
    ASSERT_EQ(reader->GetFieldName(col), "i");
    std::vector<std::string> ids;
    int failures = 0, passes = 0;
    while (reader->HasRow() && ++passes < 1000) {
        try {
            reader->Next();
        } catch (const std::exception& e) {
            ++failures;
            EXPECT_NE(std::string(e.what()).find("not found"), std::string::npos) << e.what();
            continue;
        }
        ids.push_back(reader->GetValue(col));
    }
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(ids, Numbers(0, 50));
    EXPECT_FALSE(reader->HasRow());
}

// OpenFirst(n) gives n rows with the columns an Open gives: it reads the documents of the first
// block (a field first seen in the 30th is a column); it counts nothing (only the Open does). In
// the window it asks the server for no more than the first block (n when more); in a command-line
// run it sends the command as an Open would (the Open after it takes its cursor over).
TEST_F(MongoReaderTest, OpenFirstGivesTheColumnsOfAnOpen) {
    struct TCase {
        const char* Command;  // %s: the collection
        const char* Name;     // of the command that reads
        bool Window;          // gGUIMode
    };
    const TCase cases[] = {{R"({"find": "%s", "filter": {"i": {"$gte": 0}}})", "find", true},
                           {R"({"find": "%s"})", "find", true},
                           {R"({"aggregate": "%s", "pipeline": [], "cursor": {}})", "aggregate", true},
                           {R"({"find": "%s"})", "find", false},
                           {R"({"aggregate": "%s", "pipeline": [], "cursor": {}})", "aggregate", false}};
    int made = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Command) + (c.Window ? " in the window" : " in a command-line run"));
        const TRestoreOnExit window(gGUIMode, c.Window);
        const std::string coll = "f" + IntToStr(++made);
        InsertNumbered(coll, 29);
        InsertNumbered(coll, 1, ", \"late\": \"x\"");
        InsertNumbered(coll, 50);
        auto reader = NewReader(Format(c.Command, coll.c_str()));
        reader->Open();
        const bool find = c.Name[0] == 'f';
        EXPECT_EQ(CountOf(*reader), find ? 80 : -1);
        std::vector<std::string> columns;
        for (int i = 0; i < reader->GetFieldCount(); ++i) columns.push_back(reader->GetFieldName(i));
        EXPECT_EQ(columns, (std::vector<std::string>{"i", "even", "name", "late"}));
        for (const int n : {10, 70}) {
            reader->OpenFirst(n);
            std::vector<std::string> first;
            for (int i = 0; i < reader->GetFieldCount(); ++i) first.push_back(reader->GetFieldName(i));
            EXPECT_EQ(first, columns) << n;
            // Unknown until read when the first block holds fewer than n.
            EXPECT_EQ(reader->GetRecordCount(), n <= 50 ? n : -1) << n;
            EXPECT_EQ(ReadColumn(*reader, "late").size(), static_cast<size_t>(n));
        }
        std::vector<TJson> sent;
        if (!RecordedFinds(coll, sent, c.Name)) continue;
        ASSERT_EQ(sent.size(), 3u);
        for (size_t k = 1; k < 3; ++k) {
            if (!c.Window) {
                EXPECT_EQ(sent[k], sent[0]);
                continue;
            }
            const TJson& limit = find ? sent[k]["limit"] : sent[k]["pipeline"].back()["$limit"];
            EXPECT_EQ(limit, k == 1 ? 50 : 70) << sent[k].dump();
        }
        EXPECT_EQ(Sent(coll, "count").size(), find ? 1u : 0u);
    }
}

// Each question goes to the server once: the count of an Open serves the GotoIndex after it; a
// range (LimitRows, then OpenAt after a look at the first rows gave the columns) is one find with
// its "skip" and "limit", read to the cursor's end, and only the range is counted (a count with
// the same "skip" and "limit"), or nothing when its first block holds all of it; and the Open
// after a look whose first block held the whole result sends nothing at all.
TEST_F(MongoReaderTest, EachQuestionIsAskedOnce) {
    InsertNumbered("q", 120);
    auto commands = [&](const char* name) {
        std::vector<TJson> sent;
        RecordedFinds("q", sent, name);
        return sent;
    };
    const bool recording = Recording("q");
    {
        auto reader = NewReader(R"({"find": "q", "sort": {"i": 1}})");
        reader->Open();
        EXPECT_EQ(CountOf(*reader), 120);
        reader->GotoIndex(100);
        EXPECT_EQ(ReadColumn(*reader, "i"), Numbers(100, 120));
        reader->Close();
        if (recording) {
            EXPECT_EQ(commands("count").size(), 1u);
        }
    }
    // A range: the rows [From, End) of 120.
    struct TRange {
        int64_t From, End;
        bool Counted;  // more than one block: the range is counted beside the read
    };
    for (const TRange& range : {TRange{20, 60, false}, TRange{20, 100, true}, TRange{100, 200, false}}) {
        SCOPED_TRACE(Format("rows %d to %d", static_cast<int>(range.From), static_cast<int>(range.End)));
        auto reader = NewReader(R"({"find": "q", "sort": {"i": 1}})");
        reader->OpenFirst(10);
        EXPECT_EQ(ReadColumn(*reader, "i"), Numbers(0, 10));
        reader->Close();
        const size_t finds = commands("find").size(), counts = commands("count").size();
        reader->LimitRows(range.End);
        reader->OpenAt(range.From);
        const int64_t end = std::min<int64_t>(range.End, 120);
        EXPECT_EQ(reader->GetRecNo(), range.From);
        // The rows up to the range's end: only the range is counted.
        EXPECT_EQ(CountOf(*reader), end);
        EXPECT_EQ(ReadColumn(*reader, "i"), Numbers(static_cast<int>(range.From), static_cast<int>(end)));
        reader->Close();
        if (recording) {
            const std::vector<TJson> sent = commands("find");
            ASSERT_EQ(sent.size(), finds + 1);
            EXPECT_EQ(sent.back()["skip"], range.From) << sent.back().dump();
            EXPECT_EQ(sent.back()["limit"], range.End - range.From) << sent.back().dump();
            const std::vector<TJson> counted = commands("count");
            ASSERT_EQ(counted.size(), counts + (range.Counted ? 1 : 0));
            if (range.Counted) {
                EXPECT_EQ(counted.back()["skip"], range.From) << counted.back().dump();
                EXPECT_EQ(counted.back()["limit"], range.End - range.From) << counted.back().dump();
            }
        }
    }
    {
        auto reader = NewReader(R"({"find": "q", "sort": {"i": -1}, "limit": 20})");
        reader->OpenFirst(10);
        std::vector<std::string> first = Numbers(110, 120);
        std::reverse(first.begin(), first.end());
        EXPECT_EQ(ReadColumn(*reader, "i"), first);
        reader->Close();
        const size_t finds = commands("find").size(), counts = commands("count").size();
        reader->Open();
        EXPECT_EQ(reader->GetRecordCount(), 20);
        const std::vector<std::string> all = ReadColumn(*reader, "i");
        ASSERT_EQ(all.size(), 20u);
        EXPECT_EQ(all.front(), "119");
        EXPECT_EQ(all.back(), "100");
        reader->Close();
        if (recording) {
            EXPECT_EQ(commands("find").size(), finds);
            EXPECT_EQ(commands("count").size(), counts);
        }
    }
}

// In a command-line run the look at the first documents and the read after it are one cursor:
// the Open after the look takes its query over (the look's documents are its first rows, and the
// cursor goes on with getMore), so the command is sent once. Not when the Open sends another
// command (other flags), nor in the window (whose look asks for its first documents only, and
// whose data may have changed since).
TEST_F(MongoReaderTest, ReadAfterALookGoesOnWithTheLooksCursor) {
    struct TCase {
        const char* Name;
        const char* Command;  // %s: the collection
        bool Window;          // gGUIMode
        bool OtherFlags;      // the Open reads nested documents as JSON, the look did not
        size_t Sent;          // commands that read
        size_t Killed;        // killCursors
        int Rows;             // i = 0, 1, ... (documents: 150)
    };
    const TCase cases[] = {
        {"Find", R"({"find": "%s", "sort": {"i": 1}})", false, false, 1, 0, 150},
        {"SortAndLimit", R"({"find": "%s", "filter": {"i": {"$gte": 0}}, "sort": {"i": 1}, "limit": 123})",
         false, false, 1, 0, 123},
        {"Aggregate", R"({"aggregate": "%s", "pipeline": [{"$sort": {"i": 1}}], "cursor": {}})", false, false,
         1, 0, 150},
        {"OtherFlags", R"({"find": "%s", "sort": {"i": 1}})", false, true, 2, 1, 150},
        {"Window", R"({"find": "%s", "sort": {"i": 1}})", true, false, 2, 0, 150},
    };
    int made = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRestoreOnExit window(gGUIMode, c.Window);
        const std::string coll = "look" + IntToStr(++made);
        InsertNumbered(coll, 150);
        const bool find = std::string(c.Command).find("find") != std::string::npos;
        auto reader = NewReader(Format(c.Command, coll.c_str()));
        reader->OpenFirst(10);
        EXPECT_EQ(ReadColumn(*reader, "i"), Numbers(0, 10));
        reader->Close();
        reader->UseComplexData = c.OtherFlags;
        reader->Open();
        EXPECT_EQ(CountOf(*reader), find ? c.Rows : -1);
        EXPECT_EQ(ReadColumn(*reader, "i"), Numbers(0, c.Rows));
        reader->Close();
        if (!Recording(coll)) continue;
        const std::vector<TJson> sent = Sent(coll, find ? "find" : "aggregate");
        ASSERT_EQ(sent.size(), c.Sent);
        EXPECT_EQ(Sent(coll, "killCursors").size(), c.Killed);
        EXPECT_EQ(Sent(coll, "count").size(), find ? 1u : 0u);
        // A getMore for the rest of the first block and one for the rest of the result: the
        // look's first block is the read's when they are one cursor.
        EXPECT_EQ(Sent(coll, "getMore").size(), c.Sent == 1 ? 2u : 3u);
    }
}

// A cursor the server no longer has when the read after a look goes on with it (servers end
// cursors left idle, ten minutes on MongoDB): the log says so, and the command is sent again from
// the row reached; every document is handed out once, and nothing is counted again.
TEST_F(MongoReaderTest, ReadAfterALookSendsTheCommandAgainWhenTheCursorIsGone) {
    InsertNumbered("idle", 150);
    auto reader = NewReader(R"({"find": "idle", "sort": {"i": 1}})");
    reader->OpenFirst(10);
    EXPECT_EQ(ReadColumn(*reader, "i"), Numbers(0, 10));
    reader->Close();
    try {
        RunMongo(*Db->Conn, R"({"qxFailGetMore": "idle", "times": 1})");
    } catch (const std::exception&) {
        GTEST_SKIP() << "the server cannot lose a cursor on purpose";
    }
    TMemoryLogAppender log;
    log.Level = llWarn;
    TLog::Global().AddAppender(&log);
    const TScopeExit remove([&] { TLog::Global().RemoveAppender(&log); });
    reader->Open();
    EXPECT_EQ(CountOf(*reader), 150);
    EXPECT_EQ(ReadColumn(*reader, "i"), Numbers(0, 150));
    reader->Close();
    EXPECT_NE(
        log.GetText().find("The MongoDB server no longer had the cursor of the first documents (it ends "
                           "cursors left idle); the query is sent again from row 50: "),
        std::string::npos)
        << log.GetText();
    const std::vector<TJson> finds = Sent("idle", "find");
    ASSERT_EQ(finds.size(), 2u);
    EXPECT_FALSE(finds[0].contains("skip"));
    EXPECT_EQ(finds[1]["skip"], 50);
    EXPECT_EQ(Sent("idle", "count").size(), 1u);
}

// A count the server does not answer within the socket timeout (the test server stands for one
// whose count scans a large collection: it answers after a minute) leaves the count unknown: it is
// sent once, never again for the opens of the item after it, and the rows are read all the same.
TEST_F(MongoReaderTest, CountThatTimesOutIsUnknownAndNotAskedAgain) {
    InsertNumbered("slow", 120);
    if (!Recording("slow")) GTEST_SKIP() << "a real server counts at once";
    auto conn = test::ConnectTestMongo(Db->Name);
    const std::string options = conn->SpecificOptions.Values("MongoDB.ConnectionOptions");
    conn->SpecificOptions.SetValue("MongoDB.ConnectionOptions",
                                   options + (options.empty() ? "" : "&") + "socketTimeoutMS=1000");
    conn->Disconnect();
    conn->Connect();
    TMongoConvertObjectFactory factory;
    factory.SetConnection(conn.get());
    RunMongo(*Db->Conn, R"({"qxDelay": "slow", "command": "count", "ms": 60000})");
    const TScopeExit undelay(
        [&] { RunMongo(*Db->Conn, R"({"qxDelay": "slow", "command": "count", "ms": 0})"); });
    auto reader = factory.NewMongoReader();
    reader->SourceType = "MongoCollection";
    reader->SetCommand(R"({"find": "slow", "sort": {"i": 1}})");
    reader->Open();
    EXPECT_EQ(CountOf(*reader), -1);
    EXPECT_TRUE(reader->RecordCountIsEstimate());
    reader->GotoIndex(60);
    EXPECT_EQ(CountOf(*reader), -1);
    EXPECT_EQ(ReadColumn(*reader, "i"), Numbers(60, 120));
    reader->Close();
    EXPECT_EQ(Sent("slow", "count").size(), 1u);
}

TEST_F(MongoReaderTest, GotoIndexStartsAtThatRowOfTheResult) {
    InsertNumbered("g", 250);
    auto reader = NewReader(R"({"find": "g", "sort": {"i": 1}})");
    reader->Open();
    const size_t known = Recording("g") ? 1 : 0;
    reader->GotoIndex(100);
    EXPECT_EQ(reader->GetRecNo(), 100);
    EXPECT_EQ(CountOf(*reader), 250);
    ASSERT_TRUE(reader->HasRow());
    reader->Next();
    EXPECT_EQ(reader->GetValue(0), "100");  // the 101st document
    EXPECT_EQ(reader->GetRecNo(), 101);
    if (known) {
        auto finds = FindsAfter("g", known);
        ASSERT_EQ(finds.size(), 1u);
        EXPECT_EQ(finds[0]["skip"], 100);
        EXPECT_FALSE(finds[0].contains("limit"));
    }
    // Going to the row where the reader stands sends nothing.
    reader->GotoIndex(101);
    if (known) {
        EXPECT_EQ(FindsAfter("g", known).size(), 1u);
    }
}

// GotoIndex keeps the columns of the first documents: documents further on that have another field
// first are read into those columns, as the item (a run of a part of the rows) was prepared.
TEST_F(MongoReaderTest, GotoIndexKeepsTheColumnsOfTheFirstDocuments) {
    std::string docs;
    for (int i = 0; i < 120; ++i)
        docs += Format("%s{%s\"a\": %d, \"b\": \"b%d\"}", i ? "," : "", i < 60 ? "" : "\"x\": \"x\", ", i, i);
    RunMongo(*Db->Conn, "{\"insert\": \"shift\", \"documents\": [" + docs + "]}");
    for (const char* command :
         {R"({"find": "shift", "sort": {"a": 1}})",
          R"({"find": "shift", "filter": {"a": {"$gte": 0}}, "sort": {"a": 1}})",
          R"({"aggregate": "shift", "pipeline": [{"$sort": {"a": 1}}], "cursor": {}})"}) {
        SCOPED_TRACE(command);
        auto reader = NewReader(command);
        reader->Open();
        reader->GotoIndex(70);
        ASSERT_EQ(reader->GetFieldCount(), 2);
        EXPECT_EQ(reader->GetFieldName(0), "a");
        EXPECT_EQ(reader->GetFieldName(1), "b");
        ASSERT_TRUE(reader->HasRow());
        reader->Next();
        EXPECT_EQ(reader->GetValue(0), "70");
        EXPECT_EQ(reader->GetValue(1), "b70");
        // The field the kept columns lack is named with the documents read from the row on (a
        // stream, read from its start, also counts the documents it passed on the way).
        while (reader->HasRow()) reader->Next();
        const bool streamed = std::string(command).find("aggregate") != std::string::npos;
        EXPECT_EQ(
            reader->GetUncopiedFieldsText(),
            std::string("Fields not copied (they first appear after the documents the columns are taken "
                        "from): x in ") +
                (streamed ? "60" : "50") + " documents.");
        // A new open takes the columns again.
        reader->SetCommand(R"({"find": "shift", "skip": 60})");
        reader->Open();
        EXPECT_EQ(reader->GetFieldName(0), "x");
    }
}

TEST_F(MongoReaderTest, GotoIndexWithinTheCommandsLimit) {
    InsertNumbered("l", 100);
    // Counted: the limit shrinks by the rows passed.
    auto counted = NewReader(R"({"find": "l", "sort": {"i": 1}, "skip": 10, "limit": 20})");
    counted->Open();
    EXPECT_EQ(counted->GetRecordCount(), 20);
    counted->GotoIndex(15);
    EXPECT_EQ(ReadColumn(*counted, "i"), Numbers(25, 30));
    counted->GotoIndex(20);
    EXPECT_FALSE(counted->HasRow());

    // Uncounted: a filtered find with limit 10 opened at row 5 asks for skip 5 and limit 5.
    auto paged = NewReader(R"({"find": "l", "filter": {"i": {"$gte": 0}}, "sort": {"i": 1}, "limit": 10})");
    paged->Open();
    const size_t known = Recording("l") ? FindsAfter("l", 0).size() : 0;
    paged->GotoIndex(5);
    EXPECT_EQ(paged->GetRecordCount(), 10);
    EXPECT_EQ(ReadColumn(*paged, "i"), Numbers(5, 10));
    if (known) {
        auto finds = FindsAfter("l", known);
        ASSERT_EQ(finds.size(), 1u);
        EXPECT_EQ(finds[0]["skip"], 5);
        EXPECT_EQ(finds[0]["limit"], 5);
    }
}

TEST_F(MongoReaderTest, ColumnNamesFromNestedFields) {
    RunMongo(*Db->Conn, R"({"insert": "n", "documents": [
        {"_id": 1, "_ID": "x", "address": {"city": "Oslo", "_id": 7, "zip": "0150"},
         "billing": {"city": "Bergen"}, "a": {"b": {"c": 5}}, "path": "a\\/b"}]})");
    auto reader = NewReader(R"({"find": "n"})");
    reader->Open();
    std::vector<std::string> names;
    for (int i = 0; i < reader->GetFieldCount(); ++i) names.push_back(reader->GetFieldName(i));
    EXPECT_EQ(names, (std::vector<std::string>{"city", "zip", "billing.city", "b.c", "path"}));
    EXPECT_EQ(reader->GetSourceFieldNames().Text(),
              "address.city\r\naddress.zip\r\nbilling.city\r\na.b.c\r\npath\r\n");
    ASSERT_TRUE(reader->HasRow());
    reader->Next();
    EXPECT_EQ(reader->GetValue(0), "Oslo");
    EXPECT_EQ(reader->GetValue(2), "Bergen");
    EXPECT_EQ(reader->GetValue(3), "5");
    EXPECT_EQ(reader->GetValue(4), "a/b");  // "\/" is given as "/"
    EXPECT_FALSE(reader->HasRow());

    reader->IncludeMongoID = true;
    reader->Open();
    names.clear();
    for (int i = 0; i < reader->GetFieldCount(); ++i) names.push_back(reader->GetFieldName(i));
    EXPECT_EQ(names, (std::vector<std::string>{"_id", "_ID_2", "city", "address._id", "zip", "billing.city",
                                               "b.c", "path"}));

    reader->IncludeMongoID = false;
    reader->UseComplexData = true;
    reader->Open();
    names.clear();
    for (int i = 0; i < reader->GetFieldCount(); ++i) names.push_back(reader->GetFieldName(i));
    EXPECT_EQ(names, (std::vector<std::string>{"address", "billing", "a", "path"}));
    reader->Next();
    EXPECT_NE(reader->GetValue(0).find("Oslo"), std::string::npos);
}

TEST_F(MongoReaderTest, FieldMissingFromALaterPageReadsEmpty) {
    InsertNumbered("m", 50, ", \"first\": \"yes\"");
    InsertNumbered("m", 20);  // i 0..19 again, without "first"
    auto reader = NewReader(R"({"find": "m", "filter": {}})");
    reader->Open();
    const auto values = ReadColumn(*reader, "first");
    ASSERT_EQ(values.size(), 70u);
    EXPECT_EQ(std::count(values.begin(), values.end(), "yes"), 50);
    EXPECT_EQ(std::count(values.begin(), values.end(), ""), 20);
}

// The columns come from the first block: a field first seen after it has no column. The reader
// names each such field with the documents that held it, whichever later block brought it; not
// the fields nothing is lost of (nulls, members of a document that a column holds as JSON text,
// "_id" fields the reader drops anyway).
TEST_F(MongoReaderTest, FieldsFirstSeenAfterTheColumnsAreNamedWithTheirDocuments) {
    InsertNumbered("late", 50, R"(, "address": {"city": "Oslo"}, "meta": "m")");
    RunMongo(*Db->Conn, R"({"insert": "late", "documents": [
        {"i": 50, "note": "x", "address": {"city": "Rome", "zip": "00100"}},
        {"i": 51, "note": "y", "gone": null, "meta": {"k": 1}},
        {"i": 52, "address": {"city": "Bonn", "_id": 3}}]})");
    std::string tail;
    for (int i = 53; i < 113; ++i) tail += Format("%s{\"i\": %d, \"tail\": %d}", i > 53 ? "," : "", i, i);
    RunMongo(*Db->Conn, R"({"insert": "late", "documents": [)" + tail + "]}");
    const std::string expected =
        "Fields not copied (they first appear after the documents the columns are taken from): note in 2 "
        "documents, address.zip in 1 document, tail in 60 documents.";
    for (const char* command : {R"({"find": "late"})", R"({"find": "late", "filter": {}})",
                                R"({"aggregate": "late", "pipeline": [], "cursor": {}})"}) {
        SCOPED_TRACE(command);
        auto reader = NewReader(command);
        reader->Open();
        EXPECT_EQ(reader->GetUncopiedFieldsText(), "");
        EXPECT_EQ(ReadColumn(*reader, "meta").size(), 113u);
        EXPECT_EQ(reader->GetUncopiedFieldsText(), expected);
        reader->Close();
        EXPECT_EQ(reader->GetUncopiedFieldsText(), expected);
        // Each open counts afresh, also one that follows a read to the end without a Close.
        reader->Open();
        ReadColumn(*reader, "meta");
        reader->OpenFirst(10);
        EXPECT_EQ(reader->GetUncopiedFieldsText(), "");
        reader->Close();
    }
}

// Fields of many names (documents keyed by ids, say) are named up to a bound; the documents
// holding the others are counted.
TEST_F(MongoReaderTest, ManyUncopiedFieldNamesAreBounded) {
    InsertNumbered("keys", 50);
    std::string docs;
    for (int i = 0; i < 105; ++i) docs += Format("%s{\"i\": %d, \"k%d\": 1}", i ? "," : "", 50 + i, i);
    RunMongo(*Db->Conn, R"({"insert": "keys", "documents": [)" + docs + "]}");
    auto reader = NewReader(R"({"find": "keys"})");
    reader->Open();
    ReadColumn(*reader, "i");
    const std::string text = reader->GetUncopiedFieldsText();
    size_t named = 0;
    for (size_t at = text.find(" in 1 document,"); at != std::string::npos;
         at = text.find(" in 1 document,", at + 1))
        ++named;
    EXPECT_EQ(named, 100u) << text;
    EXPECT_NE(text.find("k99 in 1 document, and fields of other names in 5 documents."), std::string::npos)
        << text;
}

TEST_F(MongoReaderTest, CommandWithoutCollectionIsReadToItsEnd) {
    InsertNumbered("agg", 120);
    auto reader = NewReader(R"({"aggregate": "agg", "pipeline": [{"$sort": {"i": 1}}], "cursor": {}})");
    reader->SourceType = "MongoQuery";
    reader->Open();
    EXPECT_TRUE(reader->IsStreamed());
    EXPECT_EQ(reader->GetRecordCount(), -1);
    EXPECT_TRUE(reader->RecordCountIsEstimate());
    EXPECT_EQ(ReadColumn(*reader, "i"), Numbers(0, 120));

    // A short result is known to be complete after the first block.
    auto small =
        NewReader(R"({"aggregate": "agg", "pipeline": [{"$match": {"i": {"$lt": 7}}}], "cursor": {}})");
    small->SourceType = "MongoQuery";
    small->Open();
    EXPECT_EQ(small->GetRecordCount(), 7);
    small->GotoIndex(3);
    EXPECT_EQ(small->GetRecNo(), 3);
    EXPECT_EQ(ReadColumn(*small, "i").size(), 4u);
    EXPECT_EQ(small->GetSourceText().rfind("From Mongo Query: ", 0), 0u);

    // A reply without a cursor is one row, known to be the only one.
    auto reply = NewReader(R"({"count": "agg"})");
    reply->SourceType = "MongoQuery";
    reply->Open();
    EXPECT_EQ(reply->GetRecordCount(), 1);
    EXPECT_EQ(ReadColumn(*reply, "n"), (std::vector<std::string>{"120"}));
}

// Documents of 1.5 MiB come in blocks of a few (the provider bounds its blocks in bytes), so the
// first block is short while more follow: that must not pass for the whole result, or the row loop
// would stop after it. Every document arrives, and a field first seen in a later document of the
// first reads still becomes a column.
TEST_F(MongoReaderTest, ShortBlocksOfLargeDocumentsAreNotTheEnd) {
    constexpr int kDocs = 12;  // 18 MiB: more than the provider's first read
    const std::string text(1536 * 1024, 'x');
    for (int half = 0; half < 2; ++half) {
        std::string docs;
        for (int i = half * kDocs / 2; i < (half + 1) * kDocs / 2; ++i)
            docs += Format("%s{\"i\": %d, \"text\": \"%s\"%s}", docs.empty() ? "" : ",", i, text.c_str(),
                           i == 4 ? ", \"extra\": \"late\"" : "");
        RunMongo(*Db->Conn, "{\"insert\": \"large\", \"documents\": [" + docs + "]}");
    }
    struct TCase {
        const char* Command;
        int64_t Count;  // counted beside the read, or -1: not counted
    };
    const TCase cases[] = {
        {R"({"find": "large", "sort": {"i": 1}})", kDocs},
        {R"({"find": "large", "filter": {}, "sort": {"i": 1}})", kDocs},
        {R"({"aggregate": "large", "pipeline": [{"$sort": {"i": 1}}], "cursor": {}})", -1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Command);
        auto reader = NewReader(c.Command);
        reader->Open();
        EXPECT_EQ(CountOf(*reader), c.Count);
        int textColumn = -1, extraColumn = -1;
        for (int i = 0; i < reader->GetFieldCount(); ++i) {
            if (reader->GetFieldName(i) == "text") textColumn = i;
            if (reader->GetFieldName(i) == "extra") extraColumn = i;
        }
        ASSERT_GE(textColumn, 0);
        ASSERT_GE(extraColumn, 0);
        std::vector<std::string> extras;
        int rows = 0;
        while (reader->HasRow()) {
            reader->Next();
            EXPECT_EQ(reader->GetValue(textColumn), text) << rows;
            extras.push_back(reader->GetValue(extraColumn));
            ++rows;
        }
        EXPECT_EQ(rows, kDocs);
        std::vector<std::string> expected(kDocs);
        expected[4] = "late";
        EXPECT_EQ(extras, expected);
    }
}

// Large texts are handed from the query's rows to the reader without a copy, and the query moves
// past a row only when the next one is asked for: over several blocks of documents with large
// strings, embedded documents (dotted or as JSON) and binary values, every row gives its own
// values (a field the document lacks reads empty, never as an earlier row's), the first row too,
// also after GotoIndex and a new open; the position and the rows left are right after each row.
TEST_F(MongoReaderTest, LargeValuesOfEveryRowOverSeveralBlocks) {
    constexpr int kDocs = 36;  // about 10 MiB: several blocks of the provider
    static const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    auto text = [](int i, size_t size) {
        std::string t = "text " + IntToStr(i) + " ";
        t.resize(size, static_cast<char>('a' + i % 26));
        return t;
    };
    struct TDoc {
        std::string Big, Inner, Hex;
    };
    std::vector<TDoc> docs(kDocs);
    for (int half = 0; half < 2; ++half) {
        std::string json;
        for (int i = half * kDocs / 2; i < (half + 1) * kDocs / 2; ++i) {
            TDoc& d = docs[static_cast<size_t>(i)];
            if (i % 5 != 3) d.Big = text(i, 70000 + 4000 * static_cast<size_t>(i));
            d.Inner = text(100 + i, 66000 + 1000 * static_cast<size_t>(i));
            // 36 KiB of the bytes of four equal base64 digits, as hex text 72 KiB long
            const unsigned v = static_cast<unsigned>(i) % 64;
            const unsigned char bytes[3] = {static_cast<unsigned char>(v << 2 | v >> 4),
                                            static_cast<unsigned char>((v & 15) << 4 | v >> 2),
                                            static_cast<unsigned char>((v & 3) << 6 | v)};
            char hex[7];
            std::snprintf(hex, sizeof hex, "%02x%02x%02x", bytes[0], bytes[1], bytes[2]);
            for (int k = 0; k < 12288; ++k) d.Hex += hex;
            json += Format(
                "%s{\"i\": %d, %s\"sub\": {\"t\": \"%s\"}, \"bin\": {\"$binary\": {\"base64\": \"%s\", "
                "\"subType\": \"00\"}}, \"name\": \"n%d\"}",
                json.empty() ? "" : ",", i, d.Big.empty() ? "" : ("\"big\": \"" + d.Big + "\", ").c_str(),
                d.Inner.c_str(), std::string(49152, kBase64[v]).c_str(), i);
        }
        RunMongo(*Db->Conn, "{\"insert\": \"lv\", \"documents\": [" + json + "]}");
    }
    for (const bool complex : {false, true}) {
        SCOPED_TRACE(complex ? "embedded documents as JSON" : "dotted fields");
        auto reader = NewReader(R"({"find": "lv", "sort": {"i": 1}})");
        reader->UseComplexData = complex;
        reader->Open();
        ASSERT_EQ(CountOf(*reader), kDocs);
        std::map<std::string, int> column;
        for (int c = 0; c < reader->GetFieldCount(); ++c) column[reader->GetFieldName(c)] = c;
        const std::string inner = complex ? "sub" : "t";
        for (const char* name : {"i", "big", "bin", "name"}) ASSERT_EQ(column.count(name), 1u) << name;
        ASSERT_EQ(column.count(inner), 1u);
        auto checkRows = [&](int from) {
            std::string buffer;
            for (int i = from; i < kDocs; ++i) {
                ASSERT_TRUE(reader->HasRow()) << i;
                reader->Next();
                EXPECT_EQ(reader->GetRecNo(), i + 1);
                EXPECT_EQ(reader->CountUnreadRows(), kDocs - i - 1);
                const TDoc& d = docs[static_cast<size_t>(i)];
                EXPECT_EQ(reader->GetValue(column["i"]), IntToStr(i));
                EXPECT_EQ(reader->GetValue(column["name"]), "n" + IntToStr(i));
                // Compared, not printed: the texts are long.
                const std::string big(reader->FilteredValueView(column["big"], buffer));
                EXPECT_TRUE(big == d.Big)
                    << "row " << i << ": " << big.size() << " bytes of " << d.Big.size();
                const std::string sub = reader->GetValue(column[inner]);
                const std::string subExpected = complex ? "{ \"t\" : \"" + d.Inner + "\" }" : d.Inner;
                EXPECT_TRUE(sub == subExpected) << "row " << i << ": " << sub.size() << " bytes";
                const std::string bin = reader->GetValue(column["bin"]);
                EXPECT_TRUE(bin == d.Hex)
                    << "row " << i << ": " << bin.substr(0, 12) << ", " << bin.size() << " bytes";
            }
            EXPECT_FALSE(reader->HasRow());
            EXPECT_EQ(reader->CountUnreadRows(), 0);
        };
        checkRows(0);
        reader->GotoIndex(kDocs - 12);
        checkRows(kDocs - 12);
        reader->Close();
        reader->Open();
        checkRows(0);
    }
}

// A source runs only commands that read, decided by a list of those: any other is refused at
// open, naming it, and never sent (so neither a count nor a look at the first rows runs it); the
// database and the collection are still there after every one. A command that reads still opens.
TEST_F(MongoReaderTest, CommandsThatDoNotOnlyReadAreRefusedAndNeverSent) {
    InsertNumbered("w", 5);
    const struct {
        const char* Command;
        const char* Named;
    } refused[] = {
        {R"({"insert": "w", "documents": [{"i": 99}]})", "insert"},
        {R"({"update": "w", "updates": [{"q": {}, "u": {"$set": {"i": 0}}, "multi": true}]})", "update"},
        {R"({"delete": "w", "deletes": [{"q": {}, "limit": 0}]})", "delete"},
        {R"({"findAndModify": "w", "query": {}, "remove": true})", "findAndModify"},
        {R"({"dropDatabase": 1})", "dropDatabase"},
        {R"({"drop": "w"})", "drop"},
        {R"({"create": "w_made"})", "create"},
        {R"({"createIndexes": "w", "indexes": [{"key": {"i": 1}, "name": "i_1"}]})", "createIndexes"},
        {R"({"renameCollection": "x.w", "to": "x.w2"})", "renameCollection"},
        {R"({"Find": "w"})", "Find"},  // the server's names are spelt exactly
        {R"({"$where": "w"})", "$where"},
        {R"({"aggregate": "w", "pipeline": [{"$out": "w_copy"}], "cursor": {}})", "aggregate"},
        {R"({"aggregate": "w", "pipeline": [{"$match": {}}, {"$merge": {"into": "w_copy"}}], "cursor": {}})",
         "aggregate"},
        {R"({"aggregate": "w", "pipeline": [{"$facet": {"a": [{"$out": "w_copy"}]}}], "cursor": {}})",
         "aggregate"},
        {R"({"aggregate": "w", "pipeline": [{"$lookup": {"from": "w", "pipeline": [{"$merge": "w_copy"}],
            "as": "x"}}], "cursor": {}})",
         "aggregate"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.Command);
        auto reader = NewReader(c.Command);
        for (const bool first : {false, true}) {
            try {
                first ? reader->OpenFirst(10) : reader->Open();
                ADD_FAILURE() << "opened";
            } catch (const Exception& e) {
                EXPECT_NE(e.Message().find("The MongoDB command \"" + std::string(c.Named) + "\""),
                          std::string::npos)
                    << e.Message();
                EXPECT_NE(e.Message().find("was not sent"), std::string::npos) << e.Message();
            }
        }
        EXPECT_FALSE(reader->HasRow());
        EXPECT_THROW(TMongoReader::CheckReadOnlyCommand(c.Command), Exception);
        EXPECT_EQ(CountDocuments("w"), 5);
    }
    EXPECT_EQ(CountDocuments("w_copy"), 0);
    const std::string recorded = test::RecordedMongoCommands(*Db->Conn, "w");
    if (!recorded.empty()) {
        for (const TJson& c : TJson::parse(recorded)) {
            const std::string name = c["name"];
            EXPECT_TRUE(name == "insert" || name == "count") << "sent: " << c.dump();
        }
    }
    EXPECT_NO_THROW(TMongoReader::CheckReadOnlyCommand(R"({"distinct": "w", "key": "i"})"));
    // "$out" as a value is no stage.
    for (const char* command :
         {R"({"find": "w", "filter": {"i": {"$gte": 0}}})", R"({"count": "w"})",
          R"({"aggregate": "w", "pipeline": [{"$match": {"i": {"$ne": "$out"}}}], "cursor": {}})",
          R"({"listCollections": 1})"}) {
        SCOPED_TRACE(command);
        EXPECT_NO_THROW(TMongoReader::CheckReadOnlyCommand(command));
        auto reader = NewReader(command);
        EXPECT_NO_THROW(reader->Open());
        EXPECT_TRUE(reader->HasRow());
    }
}

// Commands as a hostile user writes them (stage names in JSON escapes, writing stages nested in the
// pipelines of other stages, other spellings, duplicate keys, fields that write) are judged on the
// document the server would receive: each is refused at every kind of open, naming what writes, and
// nothing of them reaches the server. The provider refuses them as well when a reader's query
// (its "ReadOnly" option) would send them, so no change the reader makes to a command lets one
// through. The test server stands for a MongoDB server that records every command it receives
// (against a real server, the collections are checked).
TEST_F(MongoReaderTest, HostileCommandsNeverReachTheServer) {
    InsertNumbered("items", 5);
    // Every command the server received for the test's database; false against a real server.
    const auto received = [&](std::vector<TJson>& commands) {
        try {
            auto q =
                RunMongo(*Db->Conn, "{\"qxRecordedCommands\": 1, \"db\": " + TJson(Db->Name).dump() + "}");
            commands = TJson::parse(q->FieldByName("commands").AsString()).get<std::vector<TJson>>();
            return true;
        } catch (const EDatabaseError&) {
            return false;
        }
    };
    std::vector<TJson> before, after;
    const bool recording = received(before);
    for (const auto& c : test::kHostileMongoCommands) {
        SCOPED_TRACE(c.Name);
        auto reader = NewReader(c.Command);
        for (const int way : {0, 1, 2}) {
            try {
                way == 0 ? reader->Open() : way == 1 ? reader->OpenFirst(10) : reader->OpenAt(3);
                ADD_FAILURE() << "opened";
            } catch (const Exception& e) {
                EXPECT_NE(e.Message().find(c.Refused), std::string::npos) << e.Message();
                EXPECT_NE(e.Message().find("was not sent"), std::string::npos) << e.Message();
            }
            EXPECT_FALSE(reader->HasRow());
        }
        TUniQuery query(Db->Conn.get());
        query.ParamCheck = false;
        query.SpecificOptions.SetValue("ReadOnly", "True");
        query.SetSQL(c.Command);
        try {
            query.Execute();
            ADD_FAILURE() << "sent";
        } catch (const EDatabaseError& e) {
            EXPECT_NE(e.Message().find(c.Refused), std::string::npos) << e.Message();
            EXPECT_NE(e.Message().find("it was not sent"), std::string::npos) << e.Message();
        }
    }
    // The reader's own rewriting turns a "_dollar_" of the text into "$" (skip and limit moved for
    // the window's look at the first rows): the provider judges the command as rewritten.
    const TRestoreOnExit window(gGUIMode, true);
    auto rewritten = NewReader(R"({"find": "items", "filter": {"_dollar_out": "made"}})");
    try {
        rewritten->OpenFirst(10);
        ADD_FAILURE() << "sent";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(e.Message().find(R"(holds the stage "$out" (at filter))"), std::string::npos)
            << e.Message();
        EXPECT_NE(e.Message().find("it was not sent"), std::string::npos) << e.Message();
    }
    if (recording) {
        ASSERT_TRUE(received(after));
        for (size_t i = before.size(); i < after.size(); ++i) ADD_FAILURE() << "sent: " << after[i].dump();
    }
    EXPECT_EQ(CountDocuments("items"), 5);
    auto collections = RunMongo(*Db->Conn, R"({"listCollections": 1, "nameOnly": true})");
    std::vector<std::string> names;
    for (; !collections->Eof(); collections->Next())
        names.push_back(collections->FieldByName("name").AsString());
    EXPECT_EQ(names, std::vector<std::string>{"items"});
}

TEST_F(MongoReaderTest, InvalidJsonFailsTheOpen) {
    auto reader = NewReader("{\"find\": \"c\", ");
    EXPECT_THROW(reader->Open(), Exception);
    EXPECT_FALSE(reader->HasRow());
}

TEST_F(MongoReaderTest, SourceTextAndBadFileName) {
    test::TTempConfigHome home;
    // Before an open the name comes from the command itself.
    EXPECT_EQ(NewReader(R"({"find": "../x"})")->GetBadFileName(), home.ConfigPath() + "___x_bad.csv");
    RunMongo(*Db->Conn, R"({"create": "Orders/2024:q"})");  // empty
    auto reader = NewReader(R"({"find": "Orders/2024:q"})");
    reader->Open();
    EXPECT_EQ(reader->GetSourceText(), "Form Mongo Collection: Orders/2024:q");
    EXPECT_FALSE(reader->HasRow());
    EXPECT_EQ(reader->GetBadFileName(), home.ConfigPath() + "Orders_2024_q_bad.csv");
    EXPECT_TRUE(std::filesystem::is_directory(home.ConfigPath()));
    reader->SourceType = "MongoQuery";
    EXPECT_EQ(reader->GetSourceText(), R"(From Mongo Query: {"find": "Orders/2024:q"})");
}

// A collection that is not there is no empty source: a misspelt name must not pass for a good run.
// An existing empty collection still reads as 0 rows, counted or filtered. Some MongoDB-compatible
// servers answer listCollections with every collection of the database, whatever its filter; the
// test server does so on request, and the missing name is still found missing.
TEST_F(MongoReaderTest, MissingCollectionIsAnError) {
    RunMongo(*Db->Conn, R"({"create": "empty"})");
    RunMongo(*Db->Conn, R"({"create": "orders"})");
    RunMongo(*Db->Conn, R"({"create": "stock_dollar_2024"})");  // "_dollar_" in a name is no "$"
    for (const bool listsEverything : {false, true}) {
        SCOPED_TRACE(listsEverything ? "listCollections ignores its filter" : "listCollections filters");
        if (listsEverything && !test::IgnoreListCollectionsFilter(*Db->Conn, true)) continue;
        for (const char* command : {R"({"find": "empty"})", R"({"find": "empty", "filter": {"a": 1}})",
                                    R"({"find": "stock_dollar_2024"})"}) {
            auto reader = NewReader(command);
            reader->Open();
            EXPECT_EQ(reader->GetRecordCount(), 0) << command;
            EXPECT_FALSE(reader->HasRow()) << command;
        }
        for (const char* command :
             {R"({"find": "ordrs"})", R"({"find": "ordrs", "filter": {"a": 1}})", R"({"find": "Orders"})"}) {
            auto reader = NewReader(command);
            try {
                reader->Open();
                ADD_FAILURE() << "no error for " << command;
            } catch (const std::exception& e) {
                const std::string name = TJson::parse(command)["find"];
                EXPECT_EQ(std::string(e.what()), "The collection \"" + name +
                                                     "\" does not exist in the MongoDB database \"" +
                                                     Db->Name + "\".");
            }
        }
    }
}

// A null and a missing field are nulls of the source (ValueIsNull), and so is a column the
// documents cannot give (a field of the set, a selected column the source lacks); an empty string
// and binary data of no bytes are values. The same whichever way the rows come: one cursor, or the
// whole result a look at the first rows kept for the Open after it.
TEST_F(MongoReaderTest, NullsOfTheSourceAreMarked) {
    RunMongo(*Db->Conn, R"({"insert": "nulls", "documents": [
        {"k": 1, "b": {"$binary": {"base64": "AAH/", "subType": "00"}}, "s": "x"},
        {"k": 2, "b": null, "s": null},
        {"k": 3},
        {"k": 4, "b": {"$binary": {"base64": "", "subType": "00"}}, "s": ""}]})");
    auto reader = NewReader(R"({"find": "nulls", "sort": {"k": 1}})");
    reader->SetFields.Add("extra");
    reader->SetFieldTypes = {ftString};
    TStringList selection;
    // Each value as "text/mark" ("-" a null of the source), the row's columns joined by "|".
    auto rows = [&](TDataReader& r) {
        std::vector<std::string> out;
        while (r.HasRow()) {
            r.Next();
            std::string row;
            for (int i = 0; i < r.GetFieldCount(); ++i)
                row += (i ? "|" : "") + r.FilteredValue(i) + (r.ValueIsNull(i) ? "-" : "");
            out.push_back(row);
        }
        return out;
    };
    const std::vector<std::string> expected = {"1|0001ff|x|-", "2|-|-|-", "3|-|-|-", "4|||-"};
    reader->Open();
    std::vector<std::string> columns;
    for (int i = 0; i < reader->GetFieldCount(); ++i) columns.push_back(reader->GetFieldName(i));
    ASSERT_EQ(columns, (std::vector<std::string>{"k", "b", "s", "extra"}));
    EXPECT_EQ(rows(*reader), expected);
    reader->Close();

    reader->OpenFirst(10);
    EXPECT_EQ(rows(*reader), expected);
    reader->Close();
    std::vector<TJson> before;
    const bool recording = RecordedFinds("nulls", before);
    reader->Open();
    // The columns b, one the source lacks, and s.
    for (const char* c : {"1", "-1", "2"}) selection.Add(c);
    TPartColumnDataReader part(reader.get(), &selection);
    EXPECT_EQ(rows(part), (std::vector<std::string>{"0001ff|-|x", "-|-|-", "-|-|-", "|-|"}));
    reader->Close();
    if (recording) {
        EXPECT_EQ(FindsAfter("nulls", before.size()).size(), 0u) << "the kept result was not read";
    }
}

TEST(MongoReaderNames, CleanFileNamePart) {
    // clang-format off
    const std::pair<const char*, const char*> cases[] = {
        {"Orders", "Orders"},          {"a.b", "a.b"},         {"..", "__"},
        {".hidden", "_hidden"},        {"a/b\\c", "a_b_c"},    {"x:y*?\"<>|z", "x_y______z"},
        {"tab\there", "tab_here"},     {"", "data"},           {"Größe", "Größe"},
    };
    // clang-format on
    for (const auto& [in, out] : cases) EXPECT_EQ(TMongoReader::CleanFileNamePart(in), out) << in;
    const std::string longName = std::string(199, 'a') + "é";  // é straddles byte 200
    EXPECT_EQ(TMongoReader::CleanFileNamePart(longName), std::string(199, 'a'));
}

TEST(MongoReaderFactory, NeedsAConnection) {
    TMongoConvertObjectFactory factory;
    EXPECT_THROW(factory.NewMongoReader(), Exception);
}

}  // namespace
}  // namespace quorlix
