#pragma once
// The behaviour every SQL provider must show, run against a real server (or an SQLite file). Each
// provider's test folder defines ProviderKit() (its kind and what differs from the kit's defaults)
// and includes this header in exactly one .cpp.
#include <gtest/gtest.h>

#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "QxTestDatabase.h"
#include "QxTestEnv.h"
#include "platform/dac/UDBError.h"
#include "platform/dac/UServerWait.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniLoader.h"
#include "platform/dac/UUniMetaData.h"
#include "platform/dac/UUniQuery.h"
#include "platform/dac/UUniScript.h"

namespace quorlix::test {

struct TProviderKit {
    explicit TProviderKit(const TKind& kind)
        : Kind(kind), Configure([kind](TUniConnection& c) { SetUpKindConnection(c, kind); }) {}
    // The provider and the test service its connections reach ("" for file databases).
    TKind Kind;
    // Sets a connection up for the suite's database: the kind's server and its test database
    // (SetUpKindConnection) unless the kit says otherwise.
    std::function<void(TUniConnection&)> Configure;
    // Column types of the round-trip table: what most kinds call them; a kit sets those its kind
    // calls otherwise.
    std::string Int = "integer", BigInt = "bigint", Float = "double", Decimal = "numeric(12,3)",
                Text = "varchar(200)", LongText = "text", Blob = "blob", Date = "date",
                Timestamp = "timestamp", Bool = "boolean";
    // Field types a select reports for them (with UseUnicode off).
    TFieldType IntField = ftInteger, BigIntField = ftLargeint, FloatField = ftFloat, DecimalField = ftFMTBcd,
               TextField = ftString, LongTextField = ftMemo, BlobField = ftBlob, DateField = ftDate,
               TimestampField = ftDateTime, BoolField = ftBoolean;
    // Names as the catalog stores unquoted names (InterBase: upper case).
    std::function<std::string(const std::string&)> CatalogName = [](const std::string& s) { return s; };
    // Tells which row of a failed array execution / load failed.
    bool ReportsFailedRow = true;
    // Its connections to the server keep alive by the layer's settings (UServerWait.h).
    bool SetsKeepAlive = false;
    // Its errors tell a missing table or column by a code of their own (a driver that reports
    // every failure as HY000 does not).
    bool CodesMissingObjects = true;
};

const TProviderKit& ProviderKit();

class ProviderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto& kit = ProviderKit();
        QX_REQUIRE_KIND(kit.Kind);
        kit.Configure(Conn);
        Conn.Connect();
        Table = UniqueName("t");
    }
    void TearDown() override {
        if (Conn.Connected()) {
            if (Conn.InTransaction()) Conn.Rollback();
            for (auto& t : Dropped) {
                try {
                    Conn.ExecSQL("drop table " + t);
                } catch (const EDatabaseError&) {
                    // not created by this test
                }
            }
        }
    }
    void Create(const std::string& columns) {
        Conn.ExecSQL("create table " + Table + " (" + columns + ")");
        Dropped.push_back(Table);
    }
    int64_t Count() {
        TUniQuery q(&Conn);
        q.SetSQL("select count(*) from " + Table);
        q.Open();
        return q.Fields()[0].AsLargeInt();
    }
    TUniConnection Conn;
    std::string Table;
    std::vector<std::string> Dropped;
};

inline std::string AllBytes() {
    std::string s;
    for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
    return s;
}

TEST_F(ProviderTest, ReportsServerAndClientVersions) {
    EXPECT_FALSE(Conn.ServerVersion().empty());
    EXPECT_FALSE(Conn.ClientVersion().empty());
}

TEST_F(ProviderTest, RoundTripsEveryTypeIncludingNull) {
    const auto& k = ProviderKit();
    Create("id " + k.Int + " not null primary key, i " + k.Int + ", b " + k.BigInt + ", f " + k.Float +
           ", n " + k.Decimal + ", s " + k.Text + ", m " + k.LongText + ", x " + k.Blob + ", d " + k.Date +
           ", ts " + k.Timestamp + ", ok " + k.Bool);
    const std::string unicode = "a\xF0\x9F\x98\x80 \xCE\xA9mega \xE2\x82\xAC";  // U+1F600 outside the BMP
    std::string longText;
    for (int i = 0; i < 20000; ++i) longText += "line " + std::to_string(i) + "\n";
    TUniQuery ins(&Conn);
    ins.SetSQL(
        "insert into " + Table +
        " (id, i, b, f, n, s, m, x, d, ts, ok) values (:id, :i, :b, :f, :n, :s, :m, :x, :d, :ts, :ok)");
    ASSERT_EQ(ins.ParamCount(), 11u);
    ins.ParamByName("id").SetAsInteger(1);
    ins.ParamByName("i").SetAsInteger(-2147483647);
    ins.ParamByName("b").SetAsLargeInt(int64_t(9007199254740993));
    ins.ParamByName("f").SetAsFloat(1.5e-3);
    ins.ParamByName("n").SetAsString("12345.678");
    ins.ParamByName("s").SetAsString(unicode);
    ins.ParamByName("m").SetAsMemo(longText);
    ins.ParamByName("x").DataType = ftBlob;
    ins.ParamByName("x").SetAsBytes(AllBytes());
    ins.ParamByName("d").DataType = ftDate;
    ins.ParamByName("d").SetAsDateTime(EncodeDate(2024, 2, 29));
    ins.ParamByName("ts").SetAsDateTime(EncodeDateTime(1999, 12, 31, 23, 59, 58, 125));
    ins.ParamByName("ok").SetAsBoolean(true);
    ins.ExecSQL();
    EXPECT_EQ(ins.RowsAffected(), 1);
    // The second row: every column NULL; values as text where the server converts them.
    for (size_t i = 0; i < ins.ParamCount(); ++i) ins.Params()[i].Clear();
    ins.ParamByName("id").SetAsString("2");
    ins.ExecSQL();

    TUniQuery q(&Conn);
    q.SetSQL("select id, i, b, f, n, s, m, x, d, ts, ok from " + Table + " order by id");
    q.Open();
    ASSERT_EQ(q.FieldCount(), 11u);
    EXPECT_EQ(q.FieldByName("i").DataType(), k.IntField);
    EXPECT_EQ(q.FieldByName("b").DataType(), k.BigIntField);
    EXPECT_EQ(q.FieldByName("f").DataType(), k.FloatField);
    EXPECT_EQ(q.FieldByName("n").DataType(), k.DecimalField);
    EXPECT_EQ(q.FieldByName("s").DataType(), k.TextField);
    EXPECT_EQ(q.FieldByName("m").DataType(), k.LongTextField);
    EXPECT_EQ(q.FieldByName("x").DataType(), k.BlobField);
    EXPECT_EQ(q.FieldByName("d").DataType(), k.DateField);
    EXPECT_EQ(q.FieldByName("ts").DataType(), k.TimestampField);
    EXPECT_EQ(q.FieldByName("ok").DataType(), k.BoolField);
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("i").AsInteger(), -2147483647);
    EXPECT_EQ(q.FieldByName("b").AsLargeInt(), int64_t(9007199254740993));
    EXPECT_DOUBLE_EQ(q.FieldByName("f").AsFloat(), 1.5e-3);
    EXPECT_DOUBLE_EQ(q.FieldByName("n").AsFloat(), 12345.678);
    EXPECT_EQ(q.FieldByName("s").AsString(), unicode);
    EXPECT_EQ(q.FieldByName("m").AsString(), longText);
    EXPECT_EQ(q.FieldByName("x").AsBytes(), AllBytes());
    EXPECT_EQ(q.FieldByName("d").AsString(), "2024-02-29");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", q.FieldByName("ts").AsDateTime()),
              "1999-12-31 23:59:58.125");
    EXPECT_TRUE(q.FieldByName("ok").AsBoolean());
    q.Next();
    ASSERT_FALSE(q.Eof());
    for (const char* f : {"i", "b", "f", "n", "s", "m", "x", "d", "ts", "ok"})
        EXPECT_TRUE(q.FieldByName(f).IsNull()) << f;
    q.Next();
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(q.RecordCount(), 2);
}

TEST_F(ProviderTest, RepeatedNamesBindOneValueAndTextConvertsOnTheServer) {
    const auto& k = ProviderKit();
    Create("a " + k.Int + ", b " + k.Int + ", s " + k.Text);
    TUniQuery q(&Conn);
    q.SetSQL("insert into " + Table + " (a, b, s) values (:v, :v, 'x:y -- :z')");
    ASSERT_EQ(q.ParamCount(), 1u);
    q.ParamByName("v").SetAsString("42");
    q.ExecSQL();
    TUniQuery r(&Conn);
    r.SetSQL("select a, b, s from " + Table + " where a = :v and b = :v");
    r.ParamByName("v").SetAsInteger(42);
    r.Open();
    ASSERT_FALSE(r.Eof());
    EXPECT_EQ(r.Fields()[1].AsInteger(), 42);
    EXPECT_EQ(r.Fields()[2].AsString(), "x:y -- :z");
}

TEST_F(ProviderTest, TransactionsCommitAndRollBack) {
    const auto& k = ProviderKit();
    Create("a " + k.Int);
    Conn.StartTransaction();
    EXPECT_TRUE(Conn.InTransaction());
    Conn.ExecSQL("insert into " + Table + " (a) values (1)");
    Conn.Rollback();
    EXPECT_EQ(Count(), 0);
    Conn.StartTransaction();
    Conn.ExecSQL("insert into " + Table + " (a) values (2)");
    Conn.Commit();
    EXPECT_FALSE(Conn.InTransaction());
    EXPECT_EQ(Count(), 1);
    EXPECT_THROW(Conn.Commit(), EDatabaseError);
}

TEST_F(ProviderTest, PreparedQueryRunsManyTimesAndReadsUnidirectionally) {
    const auto& k = ProviderKit();
    Create("a " + k.Int + ", s " + k.Text);
    TUniQuery ins(&Conn);
    ins.SetSQL("insert into " + Table + " (a, s) values (:a, :s)");
    ins.Prepare();
    Conn.StartTransaction();
    for (int i = 0; i < 1000; ++i) {
        ins.ParamByName("a").SetAsInteger(i);
        ins.ParamByName("s").SetAsString("row " + std::to_string(i));
        ins.ExecSQL();
    }
    Conn.Commit();
    TUniQuery q(&Conn);
    q.UniDirectional = true;
    q.FetchRows = 50;
    q.SetSQL("select a, s from " + Table + " order by a");
    q.Open();
    int64_t sum = 0, rows = 0;
    for (; !q.Eof(); q.Next()) {
        sum += q.Fields()[0].AsInteger();
        ++rows;
        EXPECT_EQ(q.RecNo(), rows);
    }
    EXPECT_EQ(rows, 1000);
    EXPECT_EQ(sum, 999 * 1000 / 2);
    EXPECT_EQ(q.RecordCount(), 1000);
    EXPECT_THROW(q.Prior(), EDatabaseError);
    // Another statement while a result is open works, and the open result still reads to its end.
    TUniQuery open(&Conn);
    open.UniDirectional = true;
    open.FetchRows = 10;
    open.SpecificOptions.SetValue("FetchAll", "False");
    open.SetSQL("select a from " + Table + " order by a");
    open.Open();
    open.Next();
    EXPECT_EQ(Count(), 1000);
    int n = 1;
    for (open.Next(); !open.Eof(); open.Next()) ++n;
    EXPECT_EQ(n, 999);
}

TEST_F(ProviderTest, QueryRecCountCountsBeforeReading) {
    const auto& k = ProviderKit();
    Create("a " + k.Int);
    for (int i = 0; i < 7; ++i)
        Conn.ExecSQL("insert into " + Table + " (a) values (" + std::to_string(i) + ")");
    TUniQuery q(&Conn);
    q.Options.QueryRecCount = true;
    q.UniDirectional = true;
    q.SetSQL("select a from " + Table + " where a >= :m");
    q.ParamByName("m").SetAsInteger(2);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 5);
}

TEST_F(ProviderTest, ArrayExecutionIsAllOrNothingAndNamesTheBadRow) {
    const auto& k = ProviderKit();
    Create("id " + k.Int + " not null primary key, s " + k.Text);
    TUniQuery q(&Conn);
    q.SetSQL("insert into " + Table + " (id, s) values (:id, :s)");
    q.Params().SetArraySize(100);
    for (size_t i = 0; i < 100; ++i) {
        q.ParamByName("id")[i].SetAsInteger(static_cast<int>(i == 57 ? 3 : i));
        q.ParamByName("s")[i].SetAsString("v" + std::to_string(i));
    }
    q.ParamByName("s")[10].Clear();
    try {
        q.Execute(100);
        FAIL() << "duplicate key not reported";
    } catch (const EDatabaseError& e) {
        if (k.ReportsFailedRow) {
            EXPECT_EQ(e.FailedRow, 57);
        }
        EXPECT_FALSE(std::string(e.what()).empty());
    }
    EXPECT_EQ(Count(), 0);
    q.ParamByName("id")[57].SetAsInteger(57);
    q.Execute(100);
    EXPECT_EQ(q.RowsAffected(), 100);
    EXPECT_EQ(Count(), 100);
}

// Sent executions come back in order, each with its own outcome: a failed one fails alone and the
// parameters may change right after each Send, as many as the provider lets stay outstanding.
TEST_F(ProviderTest, SentExecutionsKeepTheirOrderAndOwnOutcomes) {
    const auto& k = ProviderKit();
    Create("id " + k.Int + " not null primary key, s " + k.Text);
    TUniQuery q(&Conn);
    q.SetSQL("insert into " + Table + " (id, s) values (:id, :s)");
    q.Prepare();
    const size_t window = q.SendWindow();
    ASSERT_GE(window, 1u);
    // Rows 0..39 one at a time, row 17 a duplicate of row 3; then two arrays of 5, the second with
    // a duplicate inside.
    std::vector<bool> failed;
    std::vector<int64_t> affected;
    auto collectOne = [&] {
        try {
            q.Collect();
            failed.push_back(false);
            affected.push_back(q.RowsAffected());
        } catch (const EDatabaseError& e) {
            EXPECT_FALSE(std::string(e.what()).empty());
            failed.push_back(true);
            affected.push_back(-2);
        }
    };
    for (int i = 0; i < 40; ++i) {
        q.ParamByName("id").SetAsInteger(i == 17 ? 3 : i);
        q.ParamByName("s").SetAsString("one " + std::to_string(i));
        q.Send();
        if (q.Outstanding() >= window) collectOne();
    }
    while (q.Outstanding() > 0) collectOne();
    q.Params().SetArraySize(10);
    for (size_t i = 0; i < 10; ++i) {
        q.ParamByName("id")[i].SetAsInteger(static_cast<int>(i == 7 ? 100 : 100 + i));
        q.ParamByName("s")[i].SetAsString("array " + std::to_string(i));
    }
    q.Send(5, 0);
    if (q.Outstanding() >= window) collectOne();
    q.Send(5, 5);
    while (q.Outstanding() > 0) collectOne();
    ASSERT_EQ(failed.size(), 42u);
    for (size_t i = 0; i < 40; ++i) {
        EXPECT_EQ(failed[i], i == 17) << "row " << i;
        if (i != 17) {
            EXPECT_EQ(affected[i], 1) << "row " << i;
        }
    }
    EXPECT_FALSE(failed[40]);
    EXPECT_EQ(affected[40], 5);
    EXPECT_TRUE(failed[41]);
    EXPECT_EQ(Count(), 39 + 5);
    // Nothing is left to collect, and the connection runs other statements again.
    EXPECT_THROW(q.Collect(), EDatabaseError);
    TUniQuery check(&Conn);
    check.SetSQL("select s from " + Table + " where id = 39");
    check.Open();
    EXPECT_EQ(check.Fields()[0].AsString(), "one 39");
}

// One-shot texts sent one after the other (a new text after each collect, as the batch writers
// send theirs): each keeps its own outcome. While one is outstanding the query and its connection
// refuse everything that would drop it or run before it, and change nothing; Close keeps it;
// destroying the query or disconnecting waits for it and drops its outcome.
TEST_F(ProviderTest, SentTextsAreCollectedBeforeAnythingElseRuns) {
    const auto& k = ProviderKit();
    Create("id " + k.Int + " not null primary key, s " + k.Text);
    auto insert = [&](int id, const std::string& s) {
        return "insert into " + Table + " (id, s) values (" + std::to_string(id) + ", '" + s + "')";
    };
    TUniQuery q(&Conn);
    q.ParamCheck = false;
    std::vector<std::string> outcomes;
    for (int i = 0; i < 6; ++i) {
        const std::string text = insert(i == 3 ? 1 : i, "sent " + std::to_string(i));
        q.SetSQL(text);
        q.Send();
        ASSERT_EQ(q.Outstanding(), 1u);
        if (i == 1) {
            TUniQuery other(&Conn);
            other.SetSQL("select count(*) from " + Table);
            const std::vector<std::pair<const char*, std::function<void()>>> refused = {
                {"SetSQL", [&] { q.SetSQL("select 1"); }},
                {"Execute", [&] { q.Execute(); }},
                {"Open", [&] { q.Open(); }},
                {"Prepare", [&] { q.Prepare(); }},
                {"UnPrepare", [&] { q.UnPrepare(); }},
                {"another query", [&] { other.Open(); }},
                {"ExecSQL", [&] { Conn.ExecSQL(insert(90, "x")); }},
                {"StartTransaction", [&] { Conn.StartTransaction(); }},
            };
            for (const auto& [what, call] : refused) {
                try {
                    call();
                    ADD_FAILURE() << what << " ran with an execution outstanding";
                } catch (const EDatabaseError& e) {
                    EXPECT_NE(std::string(e.what()).find("sent and not collected"), std::string::npos)
                        << what << ": " << e.what();
                }
                EXPECT_EQ(q.Outstanding(), 1u) << what;
            }
            EXPECT_EQ(q.SQL(), text);
            EXPECT_FALSE(Conn.InTransaction());
            q.Close();
            EXPECT_EQ(q.Outstanding(), 1u);
        }
        try {
            q.Collect();
            outcomes.push_back("affected " + std::to_string(q.RowsAffected()));
        } catch (const EDatabaseError&) {
            outcomes.push_back("failed");
        }
        EXPECT_EQ(q.Outstanding(), 0u);
    }
    const std::vector<std::string> expected = {"affected 1", "affected 1", "affected 1",
                                               "failed",     "affected 1", "affected 1"};
    EXPECT_EQ(outcomes, expected);
    EXPECT_EQ(Count(), 5);
    {
        TUniQuery dropped(&Conn);
        dropped.ParamCheck = false;
        dropped.SetSQL(insert(100, "dropped"));
        dropped.Send();
    }
    EXPECT_EQ(Count(), 6);
    q.SetSQL(insert(101, "at disconnect"));
    q.Send();
    Conn.Disconnect();
    EXPECT_EQ(q.Outstanding(), 0u);
    Conn.Connect();
    EXPECT_EQ(Count(), 7);
}

// A statement uses its query's text and the values of the parameters as they were when it ran or
// was sent, never buffers the caller has changed since: the caller's own string handed to SetSQL
// and reused, parameters overwritten right after a Send or between the blocks of an open result
// (with values of the same size, which land in the same buffers), a new text, another connection
// and a reconnect. Large values go whole.
TEST_F(ProviderTest, StatementsUseNoBufferTheCallerChangedSince) {
    const auto& k = ProviderKit();
    Create("id " + k.Int + " not null primary key, s " + k.Text + ", m " + k.LongText);
    auto value = [](int id, size_t size) {
        std::string v = "value " + std::to_string(id) + " ";
        v.resize(size, static_cast<char>('a' + id % 26));
        return v;
    };
    std::map<int, std::string> expected;
    TUniQuery q(&Conn);
    {
        std::string text = "insert into " + Table + " (id, s, m) values (:id, :s, :m)";
        const std::string kept = text;
        q.SetSQL(std::move(text));
        text.assign(kept.size(), 'x');  // the caller's string, reused
        EXPECT_EQ(q.SQL(), kept);
    }
    q.Prepare();
    auto set = [&](int id, const std::string& m) {
        q.ParamByName("id").SetAsInteger(id);
        q.ParamByName("s").SetAsString(value(id, 150));
        q.ParamByName("m").SetAsMemo(m);
    };
    for (int id = 1; id <= 4; ++id) {
        expected[id] = value(id, id % 2 ? 300000 : 1000);
        set(id, expected[id]);
        q.ExecSQL();
    }
    const size_t window = q.SendWindow();
    for (int id = 5; id <= 12; ++id) {
        expected[id] = value(id, id % 3 ? 200000 : 20);
        set(id, expected[id]);
        q.Send();
        set(-id, value(0, expected[id].size()));
        if (q.Outstanding() >= window) q.Collect();
    }
    while (q.Outstanding() > 0) q.Collect();

    // A new text with the same parameter names runs that text.
    q.SetSQL("update " + Table + " set m = :m where id = :id");
    q.ParamByName("id").SetAsInteger(3);
    expected[3] = value(33, 100000);
    q.ParamByName("m").SetAsMemo(expected[3]);
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 1);
    q.Prepare();
    Conn.Disconnect();
    Conn.Connect();
    EXPECT_FALSE(q.Prepared());
    q.ParamByName("id").SetAsInteger(4);
    expected[4] = value(44, 90000);
    q.ParamByName("m").SetAsMemo(expected[4]);
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 1);

    // The same query on a connection of another provider (its markers may differ) and back.
    {
        TTempDir dir;
        TUniConnection lite;
        lite.ProviderName = "SQLite";
        lite.Database = dir.File("other.db");
        lite.SpecificOptions.SetValue("ForceCreateDatabase", "True");
        lite.Connect();
        lite.ExecSQL("create table " + Table + " (id integer primary key, m text)");
        q.SetConnection(&lite);
        q.ParamByName("id").SetAsInteger(4);
        q.ParamByName("m").SetAsMemo("elsewhere");
        lite.ExecSQL("insert into " + Table + " values (4, 'before')");
        q.ExecSQL();
        EXPECT_EQ(q.RowsAffected(), 1);
        q.SetConnection(&Conn);
    }
    q.ParamByName("id").SetAsInteger(2);
    expected[2] = value(22, 5000);
    q.ParamByName("m").SetAsMemo(expected[2]);
    q.ExecSQL();

    // A text without parameters runs as it stands, once and prepared (a literal of no more than
    // the 16383 characters Firebird takes in UTF-8).
    TUniQuery plain(&Conn);
    plain.ParamCheck = false;
    for (int id = 20; id <= 21; ++id) {
        expected[id] = value(id, 16000);
        plain.SetSQL("insert into " + Table + " (id, s, m) values (" + std::to_string(id) + ", '" +
                     value(id, 150) + "', '" + expected[id] + "')");
        if (id == 21) plain.Prepare();
        plain.ExecSQL();
    }

    // Read back in small blocks; the parameter of an open result is overwritten between them.
    TUniQuery r(&Conn);
    r.UniDirectional = true;
    r.FetchRows = 2;
    r.SpecificOptions.SetValue("FetchAll", "False");
    r.SetSQL("select id, m from " + Table + " where s <> :s order by id");
    r.ParamByName("s").SetAsString(value(0, 150));
    r.Open();
    std::map<int, std::string> actual;
    for (; !r.Eof(); r.Next()) {
        const int id = r.Fields()[0].AsInteger();
        actual[id] = r.Fields()[1].AsString();
        // The value of a row still to come: were it read now, that row would be left out.
        r.ParamByName("s").SetAsString(value(id + 3, 150));
    }
    EXPECT_EQ(actual.size(), expected.size());
    for (const auto& [id, m] : expected) {
        EXPECT_EQ(actual.count(id), 1u) << id;
        if (actual.count(id)) {
            EXPECT_TRUE(actual[id] == m)
                << id << ": " << actual[id].size() << " bytes, " << m.size() << " expected";
        }
    }
}

TEST_F(ProviderTest, FailedArrayInsideTransactionKeepsTheTransaction) {
    const auto& k = ProviderKit();
    Create("id " + k.Int + " not null primary key");
    Conn.StartTransaction();
    Conn.ExecSQL("insert into " + Table + " (id) values (1000)");
    TUniQuery q(&Conn);
    q.SetSQL("insert into " + Table + " (id) values (:id)");
    q.Params().SetArraySize(3);
    q.ParamByName("id")[0].SetAsInteger(1);
    q.ParamByName("id")[1].SetAsInteger(1000);
    q.ParamByName("id")[2].SetAsInteger(2);
    EXPECT_THROW(q.Execute(3), EDatabaseError);
    Conn.ExecSQL("insert into " + Table + " (id) values (1001)");
    Conn.Commit();
    EXPECT_EQ(Count(), 2);
}

// Inside the caller's transaction a failed unit (array rows from an offset, a load) takes none of
// its rows, names the failing row of the whole array, and leaves the transaction to go on.
TEST_F(ProviderTest, FailedUnitsInsideTransactionNameTheRowAndKeepTheTransaction) {
    const auto& k = ProviderKit();
    Create("id " + k.Int + " not null primary key, s " + k.Text);
    Conn.StartTransaction();
    Conn.ExecSQL("insert into " + Table + " (id, s) values (100000, 'before')");
    TUniQuery q(&Conn);
    q.SetSQL("insert into " + Table + " (id, s) values (:id, :s)");
    q.Prepare();
    q.Params().SetArraySize(300);
    for (size_t i = 0; i < 300; ++i) {
        q.ParamByName("id")[i].SetAsInteger(static_cast<int>(i == 250 ? 100000 : i));
        q.ParamByName("s")[i].SetAsString("tab\t" + std::to_string(i));
    }
    try {
        q.Execute(200, 100);
        FAIL() << "duplicate key not reported";
    } catch (const EDatabaseError& e) {
        if (k.ReportsFailedRow) {
            EXPECT_EQ(e.FailedRow, 250);
        }
    }
    EXPECT_EQ(Count(), 1);
    q.ParamByName("id")[250].SetAsInteger(250);
    q.Execute(200, 100);
    EXPECT_EQ(q.RowsAffected(), 200);

    TUniLoader l(&Conn);
    l.TableName = Table;
    l.CreateColumns();
    for (size_t r = 1; r <= 300; ++r) {
        l.PutColumnData(0, r, TDBValue::Integer(static_cast<int64_t>(r == 120 ? 100000 : 1000 + r)));
        l.PutColumnData(1, r, TDBValue::Text("row\n" + std::to_string(r)));
    }
    try {
        l.Load();
        FAIL() << "duplicate key not reported";
    } catch (const EDatabaseError& e) {
        if (k.ReportsFailedRow) {
            EXPECT_EQ(e.FailedRow, 119);
        }
    }
    EXPECT_EQ(l.RowCount(), 300u);
    EXPECT_EQ(Count(), 201);
    l.PutColumnData(0, 120, TDBValue::Integer(1120));
    l.Load();
    Conn.Commit();
    EXPECT_EQ(Count(), 501);
}

TEST_F(ProviderTest, MetadataListsTablesColumnsAndIndexes) {
    const auto& k = ProviderKit();
    Create("id " + k.Int + " not null primary key, name " + k.Text + ", amount " + k.Decimal + " default 5");
    Conn.ExecSQL("create unique index " + Table + "_ux on " + Table + " (name)");
    const std::string cat = k.CatalogName(Table);
    TUniMetaData md(&Conn);
    md.MetaDataKind = "Tables";
    md.Restrictions.SetValue("TABLE_TYPE", "TABLE");
    md.Open();
    bool found = false;
    for (; !md.Eof(); md.Next()) found |= md.FieldByName("TABLE_NAME").AsString() == cat;
    EXPECT_TRUE(found);
    md.Close();

    md.MetaDataKind = "Columns";
    md.Restrictions.Clear();
    md.Restrictions.SetValue("TABLE_NAME", "\"" + cat + "\"");  // quoted restrictions are unquoted
    md.Open();
    std::vector<std::string> cols;
    for (; !md.Eof(); md.Next()) {
        cols.push_back(LowerCase(md.FieldByName("COLUMN_NAME").AsString()));
        std::string col = cols.back();
        if (col == "id") {
            EXPECT_EQ(md.FieldByName("NULLABLE").AsInteger(), 0);
        }
        if (col == "name") {
            EXPECT_EQ(LowerCase(md.FieldByName("DATA_TYPE").AsString()), "varchar");
            EXPECT_EQ(md.FieldByName("DATA_LENGTH").AsInteger(), 200);
            EXPECT_EQ(md.FieldByName("NULLABLE").AsInteger(), 1);
        }
        if (col == "amount") {
            EXPECT_EQ(md.FieldByName("DATA_PRECISION").AsInteger(), 12);
            EXPECT_EQ(md.FieldByName("DATA_SCALE").AsInteger(), 3);
            EXPECT_NE(md.FieldByName("DEFAULT_VALUE").AsString().find('5'), std::string::npos);
        }
    }
    EXPECT_EQ(cols, (std::vector<std::string>{"id", "name", "amount"}));
    md.Close();

    md.MetaDataKind = "Indexes";
    md.Restrictions.Clear();
    md.Restrictions.SetValue("TABLE_NAME", cat);
    md.Open();
    bool unique = false;
    for (; !md.Eof(); md.Next())
        if (LowerCase(md.FieldByName("INDEX_NAME").AsString()) == Table + "_ux")
            unique = md.FieldByName("UNIQUE").AsInteger() == 1;
    EXPECT_TRUE(unique);
    md.Close();

    md.MetaDataKind = "IndexColumns";
    md.Open();
    bool nameCol = false;
    for (; !md.Eof(); md.Next())
        if (LowerCase(md.FieldByName("INDEX_NAME").AsString()) == Table + "_ux")
            nameCol = LowerCase(md.FieldByName("COLUMN_NAME").AsString()) == "name";
    EXPECT_TRUE(nameCol);
    md.Close();

    md.MetaDataKind = "SpecialColumns";
    md.Open();
    ASSERT_FALSE(md.Eof());
    EXPECT_EQ(LowerCase(md.FieldByName("COLUMN_NAME").AsString()), "id");
    md.Close();

    md.MetaDataKind = "Procedures";
    EXPECT_THROW(md.Open(), EDatabaseError);
}

TEST_F(ProviderTest, ScriptStopsAtTheFailingStatementOrGoesOnWhenTold) {
    const auto& k = ProviderKit();
    Create("a " + k.Int);
    TUniScript s(&Conn);
    s.SetSQL("insert into " + Table + " (a) values (1);\ninsert into " + Table +
             " (a) values (2);\n"
             "insert into no_such_table_qx (a) values (3);\ninsert into " +
             Table + " (a) values (4);");
    std::vector<int64_t> affected;
    s.AfterExecute = [&](TUniScript&, const std::string&, int64_t rows) { affected.push_back(rows); };
    try {
        s.Execute();
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(e.Sql.find("no_such_table_qx"), std::string::npos);
    }
    EXPECT_EQ(s.ErrorStatementNo(), 3);
    EXPECT_EQ(affected, (std::vector<int64_t>{1, 1}));
    EXPECT_EQ(Count(), 2);
    s.OnError = [](TUniScript&, const EDatabaseError&, const std::string&, TErrorAction& a) {
        a = eaContinue;
    };
    s.Execute();
    EXPECT_EQ(Count(), 5);
    s.OnError = [](TUniScript&, const EDatabaseError&, const std::string&, TErrorAction& a) { a = eaAbort; };
    EXPECT_NO_THROW(s.Execute());
    EXPECT_EQ(Count(), 7);
}

TEST_F(ProviderTest, LoaderWritesAllRowsOrNoneAndNamesTheBadRow) {
    const auto& k = ProviderKit();
    Create("id " + k.Int + " not null primary key, s " + k.Text + ", x " + k.Blob + ", d " + k.Timestamp +
           ", f " + k.Float);
    TUniLoader l(&Conn);
    l.TableName = Table;
    l.CreateColumns();
    ASSERT_EQ(l.Columns().size(), 5u);
    const std::string tricky = "tab\there\nnew\\line\r\"q\" 'a' \xF0\x9F\x98\x80";
    for (size_t r = 1; r <= 500; ++r) {
        l.PutColumnData(0, r, TDBValue::Integer(static_cast<int64_t>(r)));
        l.PutColumnData(1, r, r == 7 ? TDBValue() : TDBValue::Text(tricky + std::to_string(r)));
        l.PutColumnData(2, r, TDBValue::Bytes(AllBytes()));
        l.PutColumnData(3, r, TDBValue::DateTime(EncodeDateTime(2020, 1, 2, 3, 4, 5, 0)));
        l.PutColumnData(4, r, TDBValue::Float(r / 4.0));
    }
    l.PutColumnData(0, 300, TDBValue::Integer(5));  // duplicate key
    try {
        l.Load();
        FAIL() << "duplicate key not reported";
    } catch (const EDatabaseError& e) {
        if (k.ReportsFailedRow) {
            EXPECT_EQ(e.FailedRow, 299);
        }
    }
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(l.RowCount(), 500u);
    l.PutColumnData(0, 300, TDBValue::Integer(300));
    l.Load();
    EXPECT_EQ(l.RowCount(), 0u);
    EXPECT_EQ(Count(), 500);
    TUniQuery q(&Conn);
    q.SetSQL("select s, x, d, f from " + Table + " where id in (7, 8) order by id");
    q.Open();
    EXPECT_TRUE(q.Fields()[0].IsNull());
    q.Next();
    EXPECT_EQ(q.Fields()[0].AsString(), tricky + "8");
    EXPECT_EQ(q.Fields()[1].AsBytes(), AllBytes());
    EXPECT_EQ(q.Fields()[2].AsString(), "2020-01-02 03:04:05");
    EXPECT_DOUBLE_EQ(q.Fields()[3].AsFloat(), 2.0);
}

// Bulk paths send their rows in pieces: a value larger than a piece, and rows on both sides of
// it, arrive whole.
TEST_F(ProviderTest, LoaderCarriesValuesLargerThanOnePiece) {
    const auto& k = ProviderKit();
    Create("id " + k.Int + " not null primary key, m " + k.LongText);
    std::string big;
    for (int i = 0; big.size() < 300000; ++i) big += "line\t" + std::to_string(i) + "\n";
    TUniLoader l(&Conn);
    l.TableName = Table;
    l.CreateColumns();
    for (int r = 1; r <= 2000; ++r) {
        l.NewRow();
        l.SetValue(0, TDBValue::Integer(r));
        l.SetValue(1, TDBValue::Text(r == 1000 ? big : "small " + std::to_string(r)));
    }
    l.Load();
    EXPECT_EQ(Count(), 2000);
    TUniQuery q(&Conn);
    q.SetSQL("select id, m from " + Table + " where id in (999, 1000, 1001, 2000) order by id");
    q.Open();
    EXPECT_EQ(q.Fields()[1].AsString(), "small 999");
    q.Next();
    EXPECT_EQ(q.Fields()[1].AsString(), big);
    q.Next();
    EXPECT_EQ(q.Fields()[1].AsString(), "small 1001");
    q.Next();
    EXPECT_EQ(q.Fields()[1].AsString(), "small 2000");
}

// A loader filled batch after batch reuses its rows: a value set in one batch never shows up in a
// later row that leaves that column unset, a large text is not kept, and a failed batch still reads
// back as it was put.
TEST_F(ProviderTest, LoaderRowsReusedAcrossBatchesStartEmpty) {
    const auto& k = ProviderKit();
    Create("id " + k.Int + " not null primary key, m " + k.LongText + ", f " + k.Float);
    TUniLoader l(&Conn);
    l.TableName = Table;
    l.CreateColumns();
    const std::string large(70000, 'L');
    for (int r = 1; r <= 50; ++r) {
        l.NewRow();
        l.SetValue(0, TDBValue::Integer(r));
        l.SetValue(1,
                   TDBValue::Text(r == 1 ? large : "full row " + std::to_string(r) + std::string(40, 'x')));
        l.SetValue(2, TDBValue::Float(r + 0.5));
    }
    l.Load();
    for (int r = 51; r <= 100; ++r) {
        l.NewRow();
        l.SetValue(0, TDBValue::Integer(r));
        if (r == 60) l.SetValue(1, TDBValue::Text("short"));
    }
    ASSERT_EQ(l.RowCount(), 50u);
    for (size_t i = 0; i < l.RowCount(); ++i) {
        EXPECT_TRUE(l.Row(i)[2].IsNull()) << i;
        if (i != 9) {
            EXPECT_TRUE(l.Row(i)[1].IsNull()) << i;
        }
    }
    l.Load();
    TUniQuery q(&Conn);
    q.SetSQL("select count(*) from " + Table + " where id > 50 and m is null and f is null");
    q.Open();
    EXPECT_EQ(q.Fields()[0].AsInteger(), 49);
    q.SetSQL("select m, f from " + Table + " where id in (1, 60) order by id");
    q.Open();
    EXPECT_EQ(q.Fields()[0].AsString(), large);
    EXPECT_DOUBLE_EQ(q.Fields()[1].AsFloat(), 1.5);
    q.Next();
    EXPECT_EQ(q.Fields()[0].AsString(), "short");
    EXPECT_TRUE(q.Fields()[1].IsNull());
    q.Close();
    // A failed batch keeps its rows as they were put; cleared, the next row is all null.
    for (int r = 101; r <= 103; ++r) {
        l.NewRow();
        l.SetValue(0, TDBValue::Integer(r == 103 ? 1 : r));
        l.SetValue(2, TDBValue::Float(r));
    }
    EXPECT_THROW(l.Load(), EDatabaseError);
    ASSERT_EQ(l.RowCount(), 3u);
    EXPECT_EQ(l.Row(0)[0].AsInteger(), 101);
    EXPECT_TRUE(l.Row(0)[1].IsNull());
    EXPECT_DOUBLE_EQ(l.Row(1)[2].AsFloat(), 102.0);
    EXPECT_EQ(l.Row(2)[0].AsInteger(), 1);
    l.ClearRows();
    EXPECT_EQ(l.RowCount(), 0u);
    l.NewRow();
    ASSERT_EQ(l.Row(0).size(), 3u);
    for (const TDBValue& v : l.Row(0)) EXPECT_TRUE(v.IsNull());
    EXPECT_EQ(Count(), 100);
}

TEST_F(ProviderTest, ServerErrorsCarryTheMessageAndStatement) {
    try {
        Conn.ExecSQL("select * from no_such_table_qx");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_NE(LowerCase(e.what()).find("no_such_table_qx"), std::string::npos) << e.what();
        EXPECT_EQ(e.Sql, "select * from no_such_table_qx");
    }
    // The connection stays usable after an error.
    EXPECT_NO_THROW(Conn.ExecSQL("create table " + Table + " (a " + ProviderKit().Int + ")"));
    Dropped.push_back(Table);
}

// A failure of the whole target - a table or column that is not there - is told apart from a
// row's own failure (a key the table holds already): the writers end an item at the first kind,
// which every later row would meet as well, and go on after the second.
TEST_F(ProviderTest, FailuresOfTheWholeTargetAreToldApartFromARowsOwn) {
    const auto& k = ProviderKit();
    Create("a " + k.Int + " not null primary key");
    Conn.ExecSQL("insert into " + Table + " values (1)");
    const struct {
        std::string Statement;
        bool WholeTarget;
    } kCases[] = {
        {"insert into no_such_table_qx values (1)", true},
        {"insert into " + Table + " (no_such_column_qx) values (1)", true},
        {"update " + Table + " set no_such_column_qx = 1", true},
        {"insert into " + Table + " values (1)", false},
    };
    for (const auto& c : kCases) {
        if (c.WholeTarget && !k.CodesMissingObjects) continue;
        try {
            Conn.ExecSQL(c.Statement);
            ADD_FAILURE() << c.Statement;
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.TargetUnusable, c.WholeTarget) << c.Statement << ": " << e.what();
        }
    }
}

// The sockets of this process connected to port.
inline std::vector<int> SocketsTo(int port) {
    std::vector<int> out;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return out;
    while (const dirent* entry = ::readdir(dir)) {
        const int fd = std::atoi(entry->d_name);
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        if (fd <= 2 || ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) continue;
        const int peerPort =
            peer.ss_family == AF_INET    ? ntohs(reinterpret_cast<sockaddr_in*>(&peer)->sin_port)
            : peer.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&peer)->sin6_port)
                                         : -1;
        if (peerPort == port) out.push_back(fd);
    }
    ::closedir(dir);
    return out;
}

// A server that is gone (a host switched off, a network cut) is noticed by the connection's
// keepalive within about two minutes instead of being waited on for ever; a live server answers
// the probes, however long its statement takes.
TEST_F(ProviderTest, ConnectionsKeepAliveToNoticeAServerThatIsGone) {
    if (!ProviderKit().SetsKeepAlive) GTEST_SKIP() << "the client library keeps its socket to itself";
    const std::vector<int> sockets = SocketsTo(Conn.Port);
    ASSERT_FALSE(sockets.empty());
    for (const int fd : sockets) {
        int on = 0, idle = 0, interval = 0, probes = 0;
        socklen_t size = sizeof(int);
        ASSERT_EQ(::getsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, &size), 0);
        ::getsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, &size);
        ::getsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, &size);
        ::getsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, &size);
        EXPECT_EQ(on, 1);
        EXPECT_EQ(idle, kKeepAliveIdleSeconds);
        EXPECT_EQ(interval, kKeepAliveIntervalSeconds);
        EXPECT_EQ(probes, kKeepAliveProbes);
    }
}

}  // namespace quorlix::test
