// The MongoDB cursor's read-ahead: the queue between the reader thread and the caller on its own,
// then whole cursors against the test server, whose held getMores show the reader running ahead
// of the caller, closing during a read and a read that fails.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <thread>

#include "MongoTestServer.h"
#include "QxTestEnv.h"
#include "platform/dac/UDBError.h"
#include "platform/dac/providers/mongodb/UMongoReadAhead.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {
namespace {

using test::InsertNumbered;
using test::RunMongo;
using test::TMongoTestDatabase;

// ---- the queue ----

// A document of the fake read: its number as four bytes.
void AppendNumber(TMongoDocumentChunk& chunk, uint32_t n) {
    chunk.Data.append(reinterpret_cast<const char*>(&n), sizeof n);
    ++chunk.Count;
}

std::vector<uint32_t> Numbers(const TMongoDocumentChunk& chunk) {
    std::vector<uint32_t> out(chunk.Count);
    std::memcpy(out.data(), chunk.Data.data(), chunk.Count * sizeof(uint32_t));
    return out;
}

// Every document in order, never more read ahead than the bound (plus the chunk the reader holds
// while it waits for room), and the end given at every call after it.
TEST(MongoReadAhead, HandsOutEveryDocumentInOrderWithinItsBound) {
    constexpr uint32_t kDocs = 1000, kChunk = 7, kMaxDocs = 50;
    std::atomic<uint32_t> produced{0};
    TMongoReadAhead ahead(
        [&](TMongoDocumentChunk& chunk, const std::atomic<bool>&, const std::function<void()>&) {
            while (chunk.Count < kChunk && produced < kDocs) AppendNumber(chunk, produced++);
            return produced < kDocs;
        },
        1u << 20, kMaxDocs);
    std::vector<uint32_t> got;
    TMongoDocumentChunk chunk;
    while (ahead.Next(chunk)) {
        for (uint32_t n : Numbers(chunk)) got.push_back(n);
        EXPECT_LE(produced - got.size(), kMaxDocs + kChunk);
    }
    EXPECT_FALSE(ahead.Next(chunk));
    ASSERT_EQ(got.size(), kDocs);
    for (uint32_t i = 0; i < kDocs; ++i) ASSERT_EQ(got[i], i);
}

// A failed read reaches the caller after the documents read before it, and again at each call.
TEST(MongoReadAhead, AnErrorComesAfterTheDocumentsBeforeIt) {
    uint32_t produced = 0;
    TMongoReadAhead ahead(
        [&](TMongoDocumentChunk& chunk, const std::atomic<bool>&, const std::function<void()>&) {
            for (int i = 0; i < 5; ++i) AppendNumber(chunk, produced++);
            if (produced > 15) throw EDatabaseError("connection lost");
            return true;
        },
        1u << 20, 100);
    size_t got = 0;
    TMongoDocumentChunk chunk;
    try {
        while (ahead.Next(chunk)) got += chunk.Count;
        FAIL() << "the read ended without its error";
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "connection lost");
    }
    EXPECT_EQ(got, 20u);
    EXPECT_THROW(ahead.Next(chunk), EDatabaseError);
}

// The documents a read handed over reach the caller while the read goes on (waits for a round
// trip); those appended after come in the next chunk, and nothing is lost or repeated.
TEST(MongoReadAhead, HandedOverDocumentsComeBeforeTheReadEnds) {
    std::promise<void> taken;
    std::shared_future<void> takenFuture = taken.get_future().share();
    int reads = 0;
    TMongoReadAhead ahead(
        [&](TMongoDocumentChunk& chunk, const std::atomic<bool>&, const std::function<void()>& handOver) {
            if (++reads > 1) return false;
            for (uint32_t n = 0; n < 3; ++n) AppendNumber(chunk, n);
            handOver();
            EXPECT_EQ(chunk.Count, 0u);
            takenFuture.wait();  // the round trip, answered once the caller has the documents
            AppendNumber(chunk, 3);
            return true;
        },
        1u << 20, 100);
    TMongoDocumentChunk chunk;
    ASSERT_TRUE(ahead.Next(chunk));
    EXPECT_EQ(Numbers(chunk), (std::vector<uint32_t>{0, 1, 2}));
    taken.set_value();
    ASSERT_TRUE(ahead.Next(chunk));
    EXPECT_EQ(Numbers(chunk), (std::vector<uint32_t>{3}));
    EXPECT_FALSE(ahead.Next(chunk));
}

// Stopping ends a reader that waits for room, and one whose read is still out (it ends once the
// read comes back), and Next then gives nothing.
TEST(MongoReadAhead, StopEndsTheReaderWhetherItWaitsForRoomOrForItsRead) {
    {
        TMongoReadAhead full(
            [](TMongoDocumentChunk& chunk, const std::atomic<bool>&, const std::function<void()>&) {
                AppendNumber(chunk, 1);
                return true;
            },
            1u << 20, 10);
        TMongoDocumentChunk chunk;
        ASSERT_TRUE(full.Next(chunk));
        full.Stop();
        EXPECT_FALSE(full.Next(chunk));
    }
    std::promise<void> entered, answer;
    std::shared_future<void> answered = answer.get_future().share();
    TMongoReadAhead held(
        [&](TMongoDocumentChunk& chunk, const std::atomic<bool>&, const std::function<void()>&) {
            entered.set_value();
            answered.wait();  // a round trip the server has not answered yet
            AppendNumber(chunk, 1);
            return true;
        },
        1u << 20, 10);
    entered.get_future().wait();
    std::thread stopper([&] { held.Stop(); });
    answer.set_value();
    stopper.join();
    TMongoDocumentChunk chunk;
    EXPECT_FALSE(held.Next(chunk));  // either order of Stop and the answer ends the reader
}

// ---- cursors on the test server ----

// The recorded commands named name (find, getMore, killCursors) on the collection, as
// "name:batchSize" (batchSize 0 when the command has none).
std::vector<std::string> Recorded(TUniConnection& conn, const std::string& coll, const std::string& name) {
    std::vector<std::string> out;
    std::string text = test::RecordedMongoCommands(conn, coll);
    if (text.empty()) return out;
    for (auto& c : nlohmann::json::parse(text)) {
        if (c["name"] != name) continue;
        const auto& cmd = c["command"];
        out.push_back(name + ":" +
                      std::to_string(cmd.contains("batchSize") ? cmd["batchSize"].get<int>() : 0));
    }
    return out;
}

// Asks the server (over `other`, not the connection whose reader waits) until it has received
// count getMores on the collection; false after 30 s.
bool WaitForGetMores(TUniConnection& other, const std::string& coll, size_t count) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Recorded(other, coll, "getMore").size() < count)
        if (std::chrono::steady_clock::now() > end) return false;
    return true;
}

std::unique_ptr<TUniQuery> OpenPaged(TUniConnection& conn, const std::string& coll) {
    auto q = std::make_unique<TUniQuery>(&conn);
    q->FetchRows = 50;
    q->UniDirectional = true;
    q->SpecificOptions.SetValue("FetchAll", "False");
    q->SetSQL("{\"find\": \"" + coll + "\", \"sort\": {\"i\": 1}}");
    q->Open();
    return q;
}

// Reads up to count rows (all when negative), checking that row n has i = first + n; the rows read.
int ReadRows(TUniQuery& q, int first, int count = -1) {
    int n = 0;
    for (; !q.Eof() && n != count; q.Next(), ++n) {
        EXPECT_EQ(q.FieldByName("i").AsInteger(), first + n);
        EXPECT_EQ(q.FieldByName("nested.k").AsInteger(), 2 * (first + n));
    }
    return n;
}

struct THeldReadCase {
    const char* Name;
    bool FailHeldGetMore;
};
void PrintTo(const THeldReadCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Name); }

class MongoReadAheadHeld : public ::testing::TestWithParam<THeldReadCase> {};

// The server's own batches are 150 documents here (a real server's are 16 MiB). While the caller
// has taken two blocks, the reader has read on to the fourth getMore already (it runs up to one
// reply's worth of documents ahead, and these are small); held there, then answered, the rows come
// complete and in order, the getMores after the first block asking for no number. When the held
// getMore fails instead, the caller gets exactly the 350 rows of the batches before it, then the
// server's error.
TEST_P(MongoReadAheadHeld, RowsBeforeAndAfterAHeldGetMore) {
    QX_REQUIRE_SERVICE("MONGO");
    TMongoTestDatabase db;
    auto other = test::ConnectTestMongo(db.Name);
    InsertNumbered(*db.Conn, "held", 1000);
    if (test::RecordedMongoCommands(*db.Conn, "held").empty()) GTEST_SKIP() << "the test server holds reads";
    RunMongo(*db.Conn, R"({"qxBatchBound": "held", "documents": 150})");
    RunMongo(*db.Conn, R"({"qxHoldGetMore": "held", "after": 3})");
    auto q = OpenPaged(*db.Conn, "held");
    ASSERT_EQ(ReadRows(*q, 0, 100), 100);
    // The first block (a first batch of one, a getMore of 49) and two batches of 150 are read: the
    // reader waits for the getMore after them.
    ASSERT_TRUE(WaitForGetMores(*other, "held", 4));
    if (GetParam().FailHeldGetMore) RunMongo(*other, R"({"qxFailGetMore": "held", "times": 1})");
    RunMongo(*other, R"({"qxReleaseGetMore": "held"})");
    if (!GetParam().FailHeldGetMore) {
        EXPECT_EQ(ReadRows(*q, 100), 900);
        q->Close();
        std::vector<std::string> expected(8, "getMore:0");
        expected[0] = "getMore:49";
        EXPECT_EQ(Recorded(*db.Conn, "held", "getMore"), expected);
        return;
    }
    int rows = 100;
    try {
        for (; !q->Eof(); q->Next()) {
            EXPECT_EQ(q->FieldByName("i").AsInteger(), rows);
            ++rows;
        }
        FAIL() << "the failed getMore was not reported";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("not found"), std::string::npos) << e.what();
    }
    EXPECT_EQ(rows, 350);
    q.reset();
    EXPECT_EQ(RunMongo(*db.Conn, R"({"count": "held"})")->FieldByName("n").AsInteger(), 1000);
}

INSTANTIATE_TEST_SUITE_P(Cases, MongoReadAheadHeld,
                         ::testing::Values(THeldReadCase{"Answered", false}, THeldReadCase{"Failed", true}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Closing a cursor early, while its reader still reads ahead or while it waits for a held getMore
// (the close then ends once the getMore is answered), kills the cursor on the server and leaves
// the connection usable. The reader runs up to one reply's worth (16 MiB) ahead: the collection
// holds 6 MB of documents and the server's replies 500 of them, so the close comes while the
// reader is still asking for more (a real server's replies hold 16 MiB).
TEST(MongoReadAheadClose, ClosingEarlyEndsTheReaderAndKillsTheCursor) {
    QX_REQUIRE_SERVICE("MONGO");
    TMongoTestDatabase db;
    auto other = test::ConnectTestMongo(db.Name);
    const std::string pad(1000, 'p');
    for (int part = 0; part < 6; ++part) {
        std::string docs;
        for (int i = part * 1000; i < (part + 1) * 1000; ++i)
            docs += Format("%s{\"i\": %d, \"nested\": {\"k\": %d}, \"pad\": \"%s\"}", docs.empty() ? "" : ",",
                           i, 2 * i, pad.c_str());
        RunMongo(*db.Conn, "{\"insert\": \"early\", \"documents\": [" + docs + "]}");
    }
    if (test::RecordedMongoCommands(*db.Conn, "early").empty()) GTEST_SKIP() << "the test server holds reads";
    RunMongo(*db.Conn, R"({"qxBatchBound": "early", "documents": 500})");
    for (bool held : {false, true}) {
        SCOPED_TRACE(held ? "held getMore" : "reader reading ahead");
        const size_t before = Recorded(*other, "early", "getMore").size();
        const size_t killsBefore = Recorded(*other, "early", "killCursors").size();
        // Past the getMores of the first block and of the reply after it.
        if (held) RunMongo(*db.Conn, R"({"qxHoldGetMore": "early", "after": 2})");
        auto q = OpenPaged(*db.Conn, "early");
        ASSERT_EQ(ReadRows(*q, 0, 100), 100);
        if (held) {
            ASSERT_TRUE(WaitForGetMores(*other, "early", before + 3));
            std::thread closer([&] { q->Close(); });
            RunMongo(*other, R"({"qxReleaseGetMore": "early"})");
            closer.join();
        } else {
            q->Close();
        }
        EXPECT_EQ(Recorded(*other, "early", "killCursors").size(), killsBefore + 1);
        EXPECT_EQ(RunMongo(*db.Conn, R"({"count": "early"})")->FieldByName("n").AsInteger(), 6000);
    }
}

// Two cursors of one connection read by turns, with other commands between, each give their rows
// in order: the client they share is used by one thread at a time.
TEST(MongoReadAheadShared, TwoCursorsAndCommandsShareTheConnection) {
    QX_REQUIRE_SERVICE("MONGO");
    TMongoTestDatabase db;
    InsertNumbered(*db.Conn, "shared", 3000);
    auto a = OpenPaged(*db.Conn, "shared");
    auto b = OpenPaged(*db.Conn, "shared");
    int n = 0;
    for (; !a->Eof() && !b->Eof(); a->Next(), b->Next(), ++n) {
        ASSERT_EQ(a->FieldByName("i").AsInteger(), n);
        ASSERT_EQ(b->FieldByName("i").AsInteger(), n);
        if (n % 500 == 0) {
            EXPECT_EQ(RunMongo(*db.Conn, R"({"count": "shared"})")->FieldByName("n").AsInteger(), 3000);
        }
        if (n == 1500) {
            EXPECT_FALSE(db.Conn->ServerVersion().empty());
        }
    }
    EXPECT_EQ(n, 3000);
    EXPECT_TRUE(a->Eof());
    EXPECT_TRUE(b->Eof());
}

}  // namespace
}  // namespace quorlix
