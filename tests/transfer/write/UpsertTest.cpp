// Upserts into tables as users make them by hand, on the real servers: the key column declared as
// the primary key, through a unique index, or not at all. Each gives one row per key, updated in
// place when it exists and inserted when it does not, and a column the transfer does not write
// keeps its value, with every write method the load type takes on the kind.
#include <gtest/gtest.h>

#include <set>

#include "QxTestEnv.h"
#include "WriterTarget.h"
#include "app/UDataStructUtil.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/table/UTableStruct.h"
#include "transfer/write/UDBWriteExecutor.h"

namespace quorlix {
namespace {

using test::TKind;
using test::TPeopleKey;
using test::TWriterTarget;

const char* KeyName(TPeopleKey key) {
    return key == TPeopleKey::PrimaryKey    ? "primary_key"
           : key == TPeopleKey::UniqueIndex ? "unique_index"
                                            : "no_key";
}

// The ids that hold more than one row, as "id x count" texts.
std::string RepeatedKeys(TWriterTarget& target, const std::string& table) {
    const std::string id = target.Helper->QuoteName("id");
    TUniQuery q(&target.Connection);
    q.SetSQL("select " + id + ", count(*) from " + target.Table(table) + " group by " + id +
             " having count(*) > 1");
    q.Open();
    std::string out;
    for (; !q.Eof(); q.Next()) out += q.Fields()[0].AsString() + " x " + q.Fields()[1].AsString() + "; ";
    return out;
}

// A text column of the table by id, "-" for NULL.
std::map<int, std::string> ColumnById(TWriterTarget& target, const std::string& table,
                                      const std::string& column) {
    TUniQuery q(&target.Connection);
    q.SetSQL("select " + target.Helper->QuoteName("id") + "," + target.Helper->QuoteName(column) + " from " +
             target.Table(table));
    q.Open();
    std::map<int, std::string> out;
    for (; !q.Eof(); q.Next())
        out[q.Fields()[0].AsInteger()] =
            q.Fields()[1].IsNull() ? std::string("-") : Trim(q.Fields()[1].AsString());
    return out;
}

// A target of the test's own columns, the key first.
void DescribeColumns(TTableStruct& tableStruct, const TWriterTarget& target, const std::string& table,
                     const std::vector<std::pair<std::string, TFieldType>>& columns) {
    tableStruct.SetDBType(target.Kind.DBType);
    TFieldProperties& p = tableStruct.FieldProperties();
    p.Clear();
    p.DBType = target.Kind.DBType;
    p.Schema = target.Schema;
    p.TableName = table;
    p.LoadType = "Upsert";
    p.PrimaryKey = columns.front().first;
    for (const auto& [name, type] : columns) {
        p.FieldNames.Add(name);
        p.SelectedFieldNames.Add(name);
        p.FieldTypes[name] = type;
    }
}

struct TUpsertCase {
    TKind Kind;
    TPeopleKey Key;
    const char* Forced;    // "" = the writer's own choice
    const char* Expected;  // the write method used
};
void PrintTo(const TUpsertCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.Kind) << " " << ::testing::PrintToString(c.Forced);
}

std::string UpsertName(const ::testing::TestParamInfo<TUpsertCase>& info) {
    return std::string(info.param.Kind.DBType) +
           (*info.param.Kind.Dsn ? std::string("_") + info.param.Kind.Dsn : "") + "_" +
           KeyName(info.param.Key) + "_" + info.param.Expected;
}

class Upserts : public test::TKindTargetTest<TUpsertCase> {};

// Rows 1..60 exist; 31..90 are written, and 31 (there before) and 75 (new in this run) twice more
// with another name: the last values win, in the one row of their key.
TEST_P(Upserts, OneRowPerKeyAndUnwrittenColumnsKept) {
    const TUpsertCase& c = GetParam();
    const std::string table = Target->CreatePeople(c.Key);
    Target->Seed(table, 1, 60);
    const std::string extra = Target->Helper->QuoteName("extra");
    Target->Exec("alter table " + Target->Table(table) + " add " + extra + " varchar(20)");
    Target->Exec("update " + Target->Table(table) + " set " + extra + "='kept'");
    TTableStruct tableStruct;
    Target->Describe(tableStruct, table, "Upsert");
    auto writer = test::MakeWriter(Target->Connection, c.Forced);
    writer->SetTableStruct(&tableStruct);

    std::vector<std::vector<std::string>> rows;
    std::map<int, std::string> expected, expectedExtra;
    for (int id = 1; id <= 30; ++id) expected[id] = test::OldExpected();
    for (int id = 31; id <= 90; ++id) {
        rows.push_back(test::PeopleRow(id));
        expected[id] = test::PeopleExpected(id);
    }
    for (int id : {31, 75}) {
        std::vector<std::string> again = test::PeopleRow(id);
        again[1] = "again " + IntToStr(id);
        rows.push_back(again);
        const std::string before = test::PeopleExpected(id);
        expected[id] = again[1] + before.substr(before.find('|', test::PeopleRow(id)[1].size()));
    }
    for (int id = 1; id <= 90; ++id) expectedExtra[id] = id <= 60 ? "kept" : "-";

    const test::TRunResult result = test::RunRows(*writer, rows);
    EXPECT_EQ(writer->WriteMethod, c.Expected);
    EXPECT_EQ(result.Errors, 0) << result.Messages;
    EXPECT_EQ(result.CloseError, "");
    EXPECT_EQ(RepeatedKeys(*Target, table), "");
    EXPECT_EQ(test::CompareRows(expected, Target->Rows(table)), "");
    EXPECT_EQ(test::CompareRows(expectedExtra, ColumnById(*Target, table, "extra")), "");
}

std::vector<TUpsertCase> UpsertCases() {
    std::vector<TUpsertCase> cases;
    for (TPeopleKey key : {TPeopleKey::None, TPeopleKey::UniqueIndex, TPeopleKey::PrimaryKey}) {
        for (const TKind& kind : {test::kSqlite, test::kPostgres, test::kMysql}) {
            cases.push_back({kind, key, "", "one_by_one"});
            cases.push_back({kind, key, "simple_upsert", "simple_upsert"});
        }
        // Firebird has no upsert statement: the UPDATE and the INSERT, with bound values.
        cases.push_back({test::kFirebird, key, "", "one_by_one"});
        cases.push_back({test::kFirebird, key, "simple_upsert", "simple_upsert"});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(AllKinds, Upserts, ::testing::ValuesIn(UpsertCases()), UpsertName);

// Kinds without an upsert statement (ODBC through its PostgreSQL and MariaDB drivers, Firebird):
// the same rows upserted three times in a row give one row per key with the row's values, a
// row left as it was included (MariaDB's driver counts it as matched), and a text longer than
// one Firebird literal holds (64 KB) is bound.
class UpsertsWithoutStatement : public test::TKindTargetTest<TUpsertCase> {};

TEST_P(UpsertsWithoutStatement, EveryRunKeepsOneRowPerKey) {
    const TUpsertCase& c = GetParam();
    const std::string table = Target->CreatePeople(c.Key);
    Target->Seed(table, 1, 3);
    // MariaDB's TEXT holds 64 KB; Firebird's literal no more.
    const size_t longSize = std::string(c.Kind.Service) == "MYSQL" ? 60000 : 100000;
    std::string longNote;
    while (longNote.size() < longSize) longNote += "it's \xE2\x82\xAC\r\n";
    std::vector<std::vector<std::string>> rows;
    std::map<int, std::string> names = {{1, "old"}}, notes = {{1, "old"}};
    for (int id = 2; id <= 6; ++id) {
        const std::string note = id == 6 ? longNote : "note " + IntToStr(id) + "\r\nline";
        rows.push_back({IntToStr(id), "n" + IntToStr(id), note});
        names[id] = "n" + IntToStr(id);
        notes[id] = note;
    }
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE("run " + IntToStr(run));
        TTableStruct tableStruct;
        DescribeColumns(tableStruct, *Target, table,
                        {{"id", ftInteger}, {"name", ftString}, {"note", ftMemo}});
        auto writer = test::MakeWriter(Target->Connection, c.Forced);
        writer->SetTableStruct(&tableStruct);
        const test::TRunResult result = test::RunRows(*writer, rows);
        EXPECT_EQ(writer->WriteMethod, c.Expected);
        EXPECT_EQ(result.Errors, 0) << result.Messages.substr(0, 2000);
        EXPECT_EQ(result.CloseError, "");
        EXPECT_EQ(RepeatedKeys(*Target, table), "");
        EXPECT_EQ(test::CompareRows(names, ColumnById(*Target, table, "name")), "");
        // The whole text as stored (ColumnById trims).
        TUniQuery q(&Target->Connection);
        q.SetSQL("select " + Target->Helper->QuoteName("id") + "," + Target->Helper->QuoteName("note") +
                 " from " + Target->Table(table));
        q.Open();
        std::map<int, std::string> stored;
        for (; !q.Eof(); q.Next()) stored[q.Fields()[0].AsInteger()] = q.Fields()[1].AsString();
        EXPECT_EQ(stored.size(), notes.size());
        for (const auto& [id, note] : notes) EXPECT_TRUE(stored[id] == note) << "row " << id;
    }
}

std::vector<TUpsertCase> WithoutStatementCases() {
    std::vector<TUpsertCase> cases;
    for (TPeopleKey key : {TPeopleKey::None, TPeopleKey::PrimaryKey})
        for (const TKind& kind : {test::kOdbcPostgres, test::kOdbcMariadb, test::kFirebird})
            cases.push_back({kind, key, "", "one_by_one"});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(AllKinds, UpsertsWithoutStatement, ::testing::ValuesIn(WithoutStatementCases()),
                         UpsertName);

// Only the key column is written: existing keys keep their rows and values, missing ones are
// added.
TEST_P(Upserts, KeyOnlyInsertsTheMissingKeys) {
    const TUpsertCase& c = GetParam();
    const std::string table = Target->CreatePeople(c.Key);
    Target->Seed(table, 1, 3);
    TTableStruct tableStruct;
    DescribeColumns(tableStruct, *Target, table, {{"id", ftInteger}});
    auto writer = test::MakeWriter(Target->Connection, c.Forced);
    writer->SetTableStruct(&tableStruct);
    const test::TRunResult result = test::RunRows(*writer, {{"2"}, {"3"}, {"4"}, {"5"}, {"5"}});
    EXPECT_EQ(result.Errors, 0) << result.Messages;
    EXPECT_EQ(RepeatedKeys(*Target, table), "");
    EXPECT_EQ(test::CompareRows({{1, "old"}, {2, "old"}, {3, "old"}, {4, "-"}, {5, "-"}},
                                ColumnById(*Target, table, "name")),
              "");
}

// A key of two columns, the whole primary key (k, k2) of the table: a row is updated only where
// both match, with each write method the kind's upsert takes; rows without a value in a key column
// fail, alone, and the others go on.
class TwoColumnKeyUpserts : public test::TKindTargetTest<TUpsertCase> {};

TEST_P(TwoColumnKeyUpserts, MatchByBoth) {
    const TUpsertCase& c = GetParam();
    const std::string table = test::UniqueName("pairs");
    auto q = [&](const char* name) { return Target->Helper->QuoteName(name); };
    Target->Exec("create table " + Target->Table(table) + " (" + q("k") + " integer not null, " + q("k2") +
                 " integer not null, " + q("v") + " varchar(10), primary key (" + q("k") + ", " + q("k2") +
                 "))");
    for (const char* row : {"1, 1, 'a'", "1, 2, 'b'", "2, 1, 'c'"})
        Target->Exec("insert into " + Target->Table(table) + " values (" + row + ")");
    TTableStruct tableStruct;
    DescribeColumns(tableStruct, *Target, table, {{"k", ftInteger}, {"k2", ftInteger}, {"v", ftString}});
    tableStruct.FieldProperties().PrimaryKey = "k,k2";
    auto writer = test::MakeWriter(Target->Connection, c.Forced);
    writer->SetTableStruct(&tableStruct);
    const test::TRunResult result =
        test::RunRows(*writer, {{"2", "2", "D"}, {"1", "1", "A"}, {"3", "", "x"}, {"3", "3", "E"}});
    EXPECT_EQ(writer->WriteMethod, c.Expected);
    EXPECT_EQ(result.Errors, 1) << result.Messages;
    EXPECT_NE(result.Messages.find("key column \"k2\" is null or missing"), std::string::npos)
        << result.Messages;
    EXPECT_EQ(result.CloseError, "");
    TUniQuery read(&Target->Connection);
    read.SetSQL("select " + q("k") + ", " + q("k2") + ", " + q("v") + " from " + Target->Table(table));
    read.Open();
    std::set<std::string> rows;
    for (; !read.Eof(); read.Next())
        rows.insert(read.Fields()[0].AsString() + "|" + read.Fields()[1].AsString() + "|" +
                    Trim(read.Fields()[2].AsString()));
    EXPECT_EQ(rows, (std::set<std::string>{"1|1|A", "1|2|b", "2|1|c", "2|2|D", "3|3|E"}));
}

std::vector<TUpsertCase> KeyedUpsertCases() {
    std::vector<TUpsertCase> cases;
    for (const TUpsertCase& c : UpsertCases())
        if (c.Key == TPeopleKey::PrimaryKey) cases.push_back(c);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(AllKinds, TwoColumnKeyUpserts, ::testing::ValuesIn(KeyedUpsertCases()), UpsertName);

// The key is the primary key and another column is unique too: a row whose other unique value
// belongs to the row of another key fails, and that row keeps its values; it is never taken for
// the row of this key.
class UpsertOtherUniqueKey : public ::testing::TestWithParam<TKind> {};

TEST_P(UpsertOtherUniqueKey, NeverChangesTheRowOfAnotherKey) {
    QX_REQUIRE_KIND(GetParam());
    TWriterTarget target(GetParam());
    const std::string table = test::UniqueName("codes");
    auto q = [&](const char* c) { return target.Helper->QuoteName(c); };
    target.Exec("create table " + target.Table(table) + " (" + q("id") + " integer not null primary key, " +
                q("code") + " varchar(20) not null unique, " + q("name") + " varchar(20))");
    target.Exec("insert into " + target.Table(table) + " values (1, 'a', 'one')");
    target.Exec("insert into " + target.Table(table) + " values (2, 'b', 'two')");
    TTableStruct tableStruct;
    DescribeColumns(tableStruct, target, table, {{"id", ftInteger}, {"code", ftString}, {"name", ftString}});
    auto writer = test::MakeWriter(target.Connection, "");
    writer->SetTableStruct(&tableStruct);
    const test::TRunResult result =
        test::RunRows(*writer, {{"3", "a", "three"}, {"2", "bb", "two again"}, {"4", "d", "four"}});
    EXPECT_EQ(result.Errors, 1) << result.Messages;
    EXPECT_EQ(
        test::CompareRows({{1, "one"}, {2, "two again"}, {4, "four"}}, ColumnById(target, table, "name")),
        "");
    EXPECT_EQ(test::CompareRows({{1, "a"}, {2, "bb"}, {4, "d"}}, ColumnById(target, table, "code")), "");
}

INSTANTIATE_TEST_SUITE_P(AllKinds, UpsertOtherUniqueKey,
                         ::testing::Values(test::kSqlite, test::kPostgres, test::kMysql, test::kFirebird),
                         [](const ::testing::TestParamInfo<TKind>& info) {
                             return std::string(info.param.DBType);
                         });

// A commit that fails (a deferred foreign key) in an upsert into a table without a key
// constraint: the rows of the failed transaction are replayed one by one, updates and inserts
// alike, only the bad row fails, and every key keeps one row.
TEST(UpsertCommitFailure, ReplayKeepsOneRowPerKey) {
    TWriterTarget target(test::kSqlite);
    target.Exec("PRAGMA foreign_keys = ON");
    // The replay commits row by row; the test need not wait for the disk each time.
    target.Exec("PRAGMA synchronous = OFF");
    target.Exec("create table parent (id integer primary key)");
    target.Exec("insert into parent values (1)");
    target.Exec(
        "create table child (id integer, pid integer references parent(id) deferrable initially deferred, "
        "name varchar(20), extra varchar(20))");
    for (int id = 1; id <= 10; ++id)
        target.Exec("insert into child values (" + IntToStr(id) + ", 1, 'old', 'kept')");
    TTableStruct tableStruct;
    DescribeColumns(tableStruct, target, "child",
                    {{"id", ftInteger}, {"pid", ftInteger}, {"name", ftString}});
    auto writer = test::MakeWriter(target.Connection, "");
    writer->SetTableStruct(&tableStruct);
    std::vector<std::vector<std::string>> rows;
    std::map<int, std::string> expected, expectedExtra;
    for (int id = 1; id <= 1500; ++id) {
        rows.push_back({IntToStr(id), id == 700 ? "99" : "1", "c" + IntToStr(id)});
        if (id != 700) expected[id] = "c" + IntToStr(id);
        if (id != 700) expectedExtra[id] = id <= 10 ? "kept" : "-";
    }
    const test::TRunResult result = test::RunRows(*writer, rows);
    EXPECT_EQ(writer->WriteMethod, "one_by_one");
    EXPECT_EQ(result.Errors, 1) << result.Messages;
    EXPECT_EQ(result.BadRowsText, "\"700\",\"99\",\"c700\"\r\n");
    EXPECT_EQ(result.CloseError, "");
    EXPECT_EQ(RepeatedKeys(target, "child"), "");
    EXPECT_EQ(test::CompareRows(expected, ColumnById(target, "child", "name")), "");
    EXPECT_EQ(test::CompareRows(expectedExtra, ColumnById(target, "child", "extra")), "");
}

// The same with rows of large values, which commit a few at a time (the rows kept for a replay
// are bounded in bytes) and are moved, not copied, into the rows kept: the replayed rows arrive
// whole and the bad row's text is its own, whole.
TEST(UpsertCommitFailure, ReplayedLargeRowsArriveWhole) {
    TWriterTarget target(test::kSqlite);
    target.Exec("PRAGMA foreign_keys = ON");
    target.Exec("create table parent (id integer primary key)");
    target.Exec("insert into parent values (1)");
    target.Exec(
        "create table child (id integer, pid integer references parent(id) deferrable initially deferred, "
        "note text)");
    TTableStruct tableStruct;
    DescribeColumns(tableStruct, target, "child", {{"id", ftInteger}, {"pid", ftInteger}, {"note", ftMemo}});
    auto writer = test::MakeWriter(target.Connection, "");
    writer->SetTableStruct(&tableStruct);
    constexpr int kBad = 5;  // its commit fails with those of the rows before and after it
    std::vector<std::vector<std::string>> rows;
    std::map<int, std::string> expected;
    std::string badRow;
    for (int id = 1; id <= 8; ++id) {
        std::string note = "note " + IntToStr(id) + " it's ";
        note.resize(TDBWriteExecutor::kBatchBytes / 3 + 1000, static_cast<char>('a' + id));
        rows.push_back({IntToStr(id), id == kBad ? "99" : "1", note});
        if (id != kBad) expected[id] = note;
    }
    TStringList bad;
    for (const std::string& v : rows[kBad - 1]) bad.Add(v);
    const test::TRunResult result = test::RunRows(*writer, rows);
    EXPECT_EQ(writer->WriteMethod, "one_by_one");
    EXPECT_EQ(result.Errors, 1) << result.Messages.substr(0, 2000);
    EXPECT_TRUE(result.BadRowsText == QuotedCommaList(bad) + "\r\n")
        << result.BadRowsText.size() << " bytes: " << result.BadRowsText.substr(0, 80);
    EXPECT_EQ(result.CloseError, "");
    const std::map<int, std::string> actual = ColumnById(target, "child", "note");
    EXPECT_EQ(actual.size(), expected.size());
    for (const auto& [id, note] : expected) {
        const auto it = actual.find(id);
        EXPECT_TRUE(it != actual.end() && it->second == note) << "row " << id;
    }
}

}  // namespace
}  // namespace quorlix
