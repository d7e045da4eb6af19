// Results fetched as a grid needs them and edited with cached updates, on every server kind that
// runs here: rows are written back by key (or by all their values), errors reach the handler,
// and a statement that is no plain single-table select stays read-only.
#include <gtest/gtest.h>

#include <map>

#include "QxTestDatabase.h"
#include "QxTestEnv.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {
namespace {

using test::UniqueName;

// Provider is the connection's provider name; both fields are passed to TTestDatabase.
struct TKind {
    const char* Provider;
    const char* Service;  // "" for SQLite
};
// Lets gtest print the parameter by its provider name.
void PrintTo(const TKind& c, std::ostream* os) { *os << ::testing::PrintToString(c.Provider); }

// One connection per kind for the whole program, with a schema (PostgreSQL) or database (MariaDB)
// of its own, removed at the end.
class TServer {
public:
    // Fields are built in declaration order, so C exists before Db receives it, and Schema is
    // bound to Db.Schema only after Db is built; reordering the fields would break this.
    explicit TServer(const TKind& kind) : Kind(kind.Provider), Db({kind.Provider, kind.Service}, C, "edit") {}
    // A name as the statements write it: schema-qualified where the kind has schemas.
    std::string Table(const std::string& name) const {
        // MySQL quotes names with backticks and the others with double quotes; the name is not
        // escaped, so it must not contain the quote character.
        std::string q = Kind == "MySQL" ? "`" : "\"";
        std::string t = q + name + q;
        // With schema s and name Ed x, the result on PostgreSQL is "s"."Ed x", each part quoted.
        return Schema.empty() ? t : q + Schema + q + "." + t;
    }
    std::string Scalar(const std::string& sql) {
        TUniQuery q(&C);
        q.SetSQL(sql);
        q.Open();
        // Reads the first column of the first row; the markers keep a missing row and a null apart
        // from an empty text.
        std::string v = q.Eof() ? "<no row>" : q.Fields()[0].IsNull() ? "<null>" : q.Fields()[0].AsString();
        return v;
    }

    std::string Kind;
    TUniConnection C;
    test::TTestDatabase Db;
    const std::string& Schema = Db.Schema;
};

// Holds one TServer per provider, created on first use and shared by all tests.
std::map<std::string, std::unique_ptr<TServer>>& Servers() {
    static std::map<std::string, std::unique_ptr<TServer>> servers;
    return servers;
}

class TServersEnv : public ::testing::Environment {
public:
    // Destroys the servers and their test databases at the end of the run, while gtest still runs,
    // instead of leaving them to static destruction.
    void TearDown() override { Servers().clear(); }
};
// Registered at static initialization; gtest takes ownership of the environment.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new TServersEnv);

class Editing : public ::testing::TestWithParam<TKind> {
protected:
    void SetUp() override {
        QX_REQUIRE_KIND(GetParam());
        auto& s = Servers()[GetParam().Provider];
        // Only the first test of a kind connects and creates its database; later tests reuse it.
        if (!s) s = std::make_unique<TServer>(GetParam());
        S = s.get();
        Name = "Ed " + UniqueName("t").substr(3);  // a blank and capitals: the name must be quoted
        T = S->Table(Name);
        std::string text = S->Kind == "InterBase" ? "varchar(40)" : "varchar(40)";
        S->C.ExecSQL("create table " + T + " (id integer not null primary key, name " + text +
                     ", amount numeric(10,2), born date)");
        // Row i gets name ni, amount i.5 and date 2024-01-0i; the single-digit day limits this
        // loop to at most 9 rows.
        for (int i = 1; i <= 5; ++i)
            S->C.ExecSQL("insert into " + T + " (id, name, amount, born) values (" + IntToStr(i) + ", 'n" +
                         IntToStr(i) + "', " + IntToStr(i) + ".5, '2024-01-0" + IntToStr(i) + "')");
    }
    void TearDown() override {
        // S stays null when SetUp returned before assigning it, and then there is no table to
        // drop.
        if (S) {
            try {
                // A failing drop is swallowed so that it cannot replace the test's own result.
                S->C.ExecSQL("drop table " + T);
            } catch (...) {}
        }
    }
    // A query as the SQL window opens one: rows on demand in blocks, cached updates.
    std::unique_ptr<TUniQuery> Open(const std::string& sql, int fetchRows = 2, bool count = true) {
        // FetchRows sets the block size; with FetchAll off, later rows are read only on demand.
        auto q = std::make_unique<TUniQuery>(&S->C);
        q->FetchRows = fetchRows;
        q->SpecificOptions.SetValue("FetchAll", "False");
        q->CachedUpdates = true;
        // When true, RecordCount comes from a separate count query, so the total is known before
        // all rows are fetched.
        q->Options.QueryRecCount = count;
        q->SetSQL(sql);
        q->Open();
        return q;
    }
    std::string NameOf(int id) { return S->Scalar("select name from " + T + " where id = " + IntToStr(id)); }

    TServer* S = nullptr;
    std::string Name, T;
};

TEST_P(Editing, RowsComeInBlocksAndTheCountComesFromACountQuery) {
    auto q = Open("select * from " + T + " order by id");
    // Only the first block of 2 rows of the 5 has been read.
    EXPECT_EQ(q->FetchedCount(), 2);
    EXPECT_FALSE(q->AllFetched());
    EXPECT_EQ(q->RecordCount(), 5);
    // FetchMore returns the number of rows read in the new block.
    EXPECT_EQ(q->FetchMore(), 2u);
    EXPECT_EQ(q->FetchedCount(), 4);
    // ValueAt is zero-based: row 3 is the fourth row, and column 1 is name.
    EXPECT_EQ(q->ValueAt(3, 1).AsString(), "n4");
    // MoveToRecNo is one-based and fetches as far as it needs, here the last row.
    ASSERT_TRUE(q->MoveToRecNo(5));
    EXPECT_EQ(q->FieldByName("name").AsString(), "n5");
    EXPECT_FALSE(q->MoveToRecNo(6));
    EXPECT_TRUE(q->AllFetched());
    EXPECT_TRUE(q->CanModify());
}

TEST_P(Editing, CachedEditsInsertsAndDeletesAreAppliedByKey) {
    auto q = Open("select * from " + T + " order by id");
    ASSERT_TRUE(q->MoveToRecNo(2));
    q->Edit();
    q->FieldByName("name").SetAsString("it's changed");
    q->FieldByName("amount").SetAsString("7.25");
    q->Post();
    ASSERT_TRUE(q->MoveToRecNo(4));
    q->Delete();
    q->Append();
    q->FieldByName("id").SetAsString("10");
    q->FieldByName("name").SetAsString("new");
    q->FieldByName("born").SetAsString("2023-12-31");
    q->Post();
    // The three pending changes are the edit, the delete and the insert.
    EXPECT_EQ(q->PendingCount(), 3u);
    EXPECT_EQ(NameOf(2), "n2");  // nothing written before ApplyUpdates
    q->ApplyUpdates();
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_EQ(NameOf(2), "it's changed");
    // Servers format numeric(10,2) differently, so only the digits are searched for.
    EXPECT_NE(S->Scalar("select amount from " + T + " where id = 2").find("7.25"), std::string::npos);
    EXPECT_EQ(NameOf(1), "n1");
    EXPECT_EQ(NameOf(3), "n3");
    EXPECT_EQ(NameOf(4), "<no row>");
    EXPECT_EQ(NameOf(10), "new");
    EXPECT_EQ(S->Scalar("select born from " + T + " where id = 10").substr(0, 10), "2023-12-31");
    // Five rows remain: one was deleted and one was added.
    EXPECT_EQ(S->Scalar("select count(*) from " + T), "5");
}

TEST_P(Editing, AnEditWithoutCachedUpdatesIsWrittenAtPost) {
    auto q = Open("select id, name from " + T + " where id = 3");
    // Switched off after Open; Post then writes the edit at once.
    q->CachedUpdates = false;
    q->Edit();
    q->FieldByName("name").SetAsString("direct");
    q->Post();
    EXPECT_EQ(NameOf(3), "direct");
}

TEST_P(Editing, AnUpdateThatFindsNoRowReachesTheHandlerAndStaysPending) {
    auto q = Open("select * from " + T + " order by id");
    std::string message;
    q->OnUpdateError = [&](TUniDataSet&, const EDatabaseError& e, TUpdateKind kind, TUpdateAction& action) {
        message = e.what();
        EXPECT_EQ(kind, ukModify);
        // uaAbort stops the apply and keeps the change pending.
        action = uaAbort;
    };
    q->Edit();  // row 1
    q->FieldByName("name").SetAsString("lost");
    q->Post();
    // Removes the row behind the query's back, so the update by key matches no row.
    S->C.ExecSQL("delete from " + T + " where id = 1");
    q->ApplyUpdates();
    EXPECT_EQ(message, "Update failed. Found 0 records");
    EXPECT_EQ(q->PendingCount(), 1u);
    // Without a handler the error is raised.
    q->OnUpdateError = nullptr;
    EXPECT_THROW(q->ApplyUpdates(), EDatabaseError);
}

// Dropping the changes shows the rows as the table holds them: an edit's old values, no appended
// row, the deleted row back in its place; nothing is written.
TEST_P(Editing, CancelledUpdatesShowTheRowsAsTheyWere) {
    // Moving to row 5 first fetches every row, so names() sees all of them.
    auto q = Open("select id, name from " + T + " order by id");
    ASSERT_TRUE(q->MoveToRecNo(5));
    auto names = [&q] {
        std::string all;
        for (int64_t r = 0; r < q->FetchedCount(); ++r)
            all += q->ValueAt(static_cast<size_t>(r), 1).AsString() + " ";
        return all;
    };
    ASSERT_EQ(names(), "n1 n2 n3 n4 n5 ");
    ASSERT_TRUE(q->MoveToRecNo(2));
    q->Edit();
    q->FieldByName("name").SetAsString("changed");
    q->Post();
    ASSERT_TRUE(q->MoveToRecNo(4));
    q->Delete();
    q->Append();
    q->FieldByName("id").SetAsString("10");
    q->FieldByName("name").SetAsString("new");
    q->Post();
    // The deleted row is gone from the view, and the appended row comes last.
    ASSERT_EQ(names(), "n1 changed n3 n5 new ");
    q->CancelUpdates();
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_EQ(names(), "n1 n2 n3 n4 n5 ");
    EXPECT_EQ(q->FetchedCount(), 5);
    // Nothing is pending after the cancel, so this writes nothing.
    q->ApplyUpdates();
    EXPECT_EQ(NameOf(2), "n2");
    EXPECT_EQ(NameOf(4), "n4");
    EXPECT_EQ(NameOf(10), "<no row>");
}

TEST_P(Editing, ATableWithoutKeyIsWrittenOnlyWhenTheValuesNameOneRow) {
    std::string nk = S->Table(Name + "nk");
    S->C.ExecSQL("create table " + nk + " (a integer, b varchar(10))");
    // Two identical rows: an update matched by all values finds both.
    S->C.ExecSQL("insert into " + nk + " (a, b) values (1, 'x')");
    S->C.ExecSQL("insert into " + nk + " (a, b) values (1, 'x')");
    S->C.ExecSQL("insert into " + nk + " (a, b) values (2, 'y')");
    auto q = Open("select * from " + nk + " order by a", 10);
    std::string message;
    q->OnUpdateError = [&](TUniDataSet&, const EDatabaseError& e, TUpdateKind, TUpdateAction& action) {
        message = e.what();
        // uaSkip drops this change, so nothing is written and the later apply starts clean.
        action = uaSkip;
    };
    q->Edit();
    q->FieldByName("b").SetAsString("z");
    q->Post();
    q->ApplyUpdates();
    EXPECT_EQ(message, "Update failed. Found 2 records");
    EXPECT_EQ(S->Scalar("select count(*) from " + nk + " where b = 'x'"), "2");
    // Row 3, (2, 'y'), is unique by its values, so its update is written.
    ASSERT_TRUE(q->MoveToRecNo(3));
    q->Edit();
    q->FieldByName("b").SetAsString("w");
    q->Post();
    q->ApplyUpdates();
    EXPECT_EQ(S->Scalar("select b from " + nk + " where a = 2"), "w");
    q.reset();  // Firebird drops no table a result still reads
    S->C.ExecSQL("drop table " + nk);
}

// The columns that find a changed row: the key list when one is given, else a unique index over
// NOT NULL columns, else every column. The server changes the row's amount after it was read, so
// a key that holds the amount no longer finds it.
TEST_P(Editing, TheKeyIsTheKeyListElseAUniqueIndexOverNotNullColumnsElseEveryColumn) {
    struct TCase {
        const char* Columns;
        const char* KeyFields;
        const char* Error;  // "": the changed name is written
    };
    const TCase cases[] = {
        {"code integer not null unique, amount integer, name varchar(10)", "", ""},
        {"code integer unique, amount integer, name varchar(10)", "", "Update failed. Found 0 records"},
        {"code integer, amount integer, name varchar(10)", "", "Update failed. Found 0 records"},
        {"code integer, amount integer, name varchar(10)", " code ", ""},
        {"code integer not null unique, amount integer, name varchar(10)", "code;amount",
         "Update failed. Found 0 records"},
        {"code integer, amount integer, name varchar(10)", "code, nope",
         "Key field 'nope' is not a column of the query"},
    };
    const std::string table = S->Table(Name + "k");
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Columns) + " / key list '" + c.KeyFields + "'");
        S->C.ExecSQL("create table " + table + " (" + c.Columns + ")");
        S->C.ExecSQL("insert into " + table + " (code, amount, name) values (1, 1, 'x')");
        S->C.ExecSQL("insert into " + table + " (code, amount, name) values (2, 2, 'y')");
        auto q = Open("select * from " + table + " order by code", 10);
        // Set after Open but before the edit; the key is taken at apply time.
        q->KeyFields = c.KeyFields;
        // Changes the row after it was read, so a key that includes amount misses it.
        S->C.ExecSQL("update " + table + " set amount = 9 where code = 1");
        std::string error;
        try {
            q->Edit();
            q->FieldByName("name").SetAsString("z");
            q->Post();
            q->ApplyUpdates();
        } catch (const EDatabaseError& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.Error);
        // An expected error means the name stays "x"; otherwise the apply wrote "z".
        EXPECT_EQ(S->Scalar("select name from " + table + " where code = 1"), *c.Error ? "x" : "z");
        q.reset();
        S->C.ExecSQL("drop table " + table);
    }
}

TEST_P(Editing, OnlyPlainColumnsOfOneTableCanBeChanged) {
    // The computed next_id has no table column, so it cannot be changed.
    auto q = Open("select id, name, id + 1 as next_id from " + T + " order by id");
    q->Edit();
    EXPECT_TRUE(q->FieldByName("name").CanModify());
    EXPECT_FALSE(q->FieldByName("next_id").CanModify());
    EXPECT_THROW(q->FieldByName("next_id").SetAsString("9"), EDatabaseError);
    q->Cancel();
    // An alias that names another column must not write that column.
    auto swapped = Open("select id, name as born from " + T + " order by id");
    swapped->Edit();
    EXPECT_THROW(swapped->FieldByName("born").SetAsString("2020-01-01"), EDatabaseError);
    swapped->Cancel();
    for (const std::string& sql :
         {"select count(*) from " + T + " group by name", "select distinct name from " + T,
          "select a.id from " + T + " a join " + T + " b on a.id = b.id",
          "select id from " + T + " union select id from " + T}) {
        SCOPED_TRACE(sql);
        // The count query is turned off for these statements.
        auto r = Open(sql, 2, false);
        EXPECT_FALSE(r->CanModify());
        EXPECT_THROW(r->Edit(), EDatabaseError);
    }
}

TEST_P(Editing, ABadValueNamesItself) {
    auto q = Open("select * from " + T + " order by id");
    q->Edit();
    // Bad values are refused when they are set, before Post.
    EXPECT_THROW(q->FieldByName("id").SetAsString("abc"), EConvertError);
    EXPECT_THROW(q->FieldByName("born").SetAsString("2024-13-45"), EConvertError);
    // An empty text sets the field to null, and the null is written at apply.
    q->FieldByName("amount").SetAsString("");
    EXPECT_TRUE(q->FieldByName("amount").IsNull());
    q->Post();
    q->ApplyUpdates();
    EXPECT_EQ(S->Scalar("select amount from " + T + " where id = 1"), "<null>");
}

// Service is passed to TTestDatabase with the provider; it is empty for SQLite.
const TKind kKinds[] = {{"SQLite", ""}, {"PostgreSQL", "PG"}, {"MySQL", "MYSQL"}, {"InterBase", "FB"}};
// Test names end in the provider, for example Kinds/Editing.ABadValueNamesItself/SQLite.
INSTANTIATE_TEST_SUITE_P(Kinds, Editing, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.Provider); });

}  // namespace
}  // namespace quorlix
