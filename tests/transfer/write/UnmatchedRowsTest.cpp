// Update and Delete find their rows by key: the writer counts the rows whose statement found no
// row of the table, on the real servers, with the write method each kind uses for them (rows
// committed every few rows on SQLite and MariaDB, sent ahead of their answers on PostgreSQL, one
// statement each on Firebird), and a commit that fails and is replayed counts its rows once.
#include <gtest/gtest.h>

#include "QxTestEnv.h"
#include "WriterTarget.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/table/UTableStruct.h"

namespace quorlix {
namespace {

using test::TKind;

struct TUnmatchedCase {
    TKind Kind;
    const char* LoadType;
};
void PrintTo(const TUnmatchedCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.Kind) << " " << ::testing::PrintToString(c.LoadType);
}

std::string CaseName(const ::testing::TestParamInfo<TUnmatchedCase>& info) {
    return std::string(info.param.Kind.DBType) + "_" + info.param.LoadType;
}

class UnmatchedRows : public test::TKindTargetTest<TUnmatchedCase> {};

// Rows 1..60 exist; 31..150 are written, more than a commit interval holds, and row 32 once more
// with the values it already has: an UPDATE that changes nothing still matched its row, a DELETE
// of a key deleted before matches none.
TEST_P(UnmatchedRows, CountsTheRowsWhoseKeyIsNotInTheTable) {
    const TUnmatchedCase& c = GetParam();
    const bool update = std::string(c.LoadType) == "Update";
    const std::string table = Target->CreatePeople();
    Target->Seed(table, 1, 60);
    TTableStruct tableStruct;
    Target->Describe(tableStruct, table, c.LoadType);
    auto writer = test::MakeWriter(Target->Connection, "");
    writer->SetTableStruct(&tableStruct);
    std::vector<std::vector<std::string>> rows;
    std::map<int, std::string> expected;
    for (int id = 1; id <= 30; ++id) expected[id] = test::OldExpected();
    for (int id = 31; id <= 150; ++id) {
        rows.push_back(test::PeopleRow(id));
        if (update && id <= 60) expected[id] = test::PeopleExpected(id);
    }
    rows.push_back({"32", "old", "0", "0", "01/01/2000", "old"});
    if (update) expected[32] = test::OldExpected();

    const test::TRunResult result = test::RunRows(*writer, rows);
    EXPECT_EQ(writer->WriteMethod, "one_by_one");
    EXPECT_EQ(result.Errors, 0) << result.Messages;
    EXPECT_EQ(result.CloseError, "");
    EXPECT_EQ(writer->GetUnmatchedCount(), update ? 90 : 91);
    EXPECT_EQ(test::CompareRows(expected, Target->Rows(table)), "");
}

std::vector<TUnmatchedCase> Cases() {
    std::vector<TUnmatchedCase> cases;
    for (const TKind& kind : {test::kSqlite, test::kPostgres, test::kMysql, test::kFirebird})
        for (const char* loadType : {"Update", "Delete"}) cases.push_back({kind, loadType});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(AllKinds, UnmatchedRows, ::testing::ValuesIn(Cases()), CaseName);

// Append and Upsert look no rows up: they count nothing.
TEST(UnmatchedRowsOfOtherLoadTypes, AreNotCounted) {
    test::TWriterTarget target(test::kSqlite);
    for (const char* loadType : {"Append", "Upsert"}) {
        SCOPED_TRACE(loadType);
        const std::string table = target.CreatePeople();
        TTableStruct tableStruct;
        target.Describe(tableStruct, table, loadType);
        auto writer = test::MakeWriter(target.Connection, "");
        writer->SetTableStruct(&tableStruct);
        const test::TRunResult result = test::RunRows(*writer, {test::PeopleRow(1), test::PeopleRow(2)});
        EXPECT_EQ(result.Errors, 0) << result.Messages;
        EXPECT_EQ(writer->GetUnmatchedCount(), -1);
    }
}

// A commit that fails (a deferred foreign key) rolls back the rows since the last commit; they are
// replayed one by one and counted then, once: the unmatched rows of the failed transaction are
// neither lost from the count nor counted twice.
TEST(UnmatchedRowsOfAFailedCommit, AreCountedOnceWhenReplayed) {
    test::TWriterTarget target(test::kSqlite);
    target.Exec("PRAGMA foreign_keys = ON");
    target.Exec("PRAGMA synchronous = OFF");
    target.Exec("create table parent (id integer primary key)");
    target.Exec("insert into parent values (1)");
    target.Exec(
        "create table child (id integer primary key, pid integer references parent(id) deferrable "
        "initially deferred, name varchar(20))");
    for (int id = 1; id <= 1500; id += 2)
        target.Exec("insert into child values (" + IntToStr(id) + ", 1, 'old')");
    TTableStruct tableStruct;
    tableStruct.SetDBType("SQLite");
    TFieldProperties& p = tableStruct.FieldProperties();
    p.Clear();
    p.DBType = "SQLite";
    p.TableName = "child";
    p.LoadType = "Update";
    p.PrimaryKey = "id";
    for (const auto& [name, type] : {std::pair{"id", ftInteger}, {"pid", ftInteger}, {"name", ftString}}) {
        p.FieldNames.Add(name);
        p.SelectedFieldNames.Add(name);
        p.FieldTypes[name] = type;
    }
    auto writer = test::MakeWriter(target.Connection, "");
    writer->SetTableStruct(&tableStruct);
    // Keys 1..1500, every odd one in the table; the update of 701 breaks the commit of rows
    // 1..1000 and fails alone when they are replayed.
    std::vector<std::vector<std::string>> rows;
    for (int id = 1; id <= 1500; ++id) rows.push_back({IntToStr(id), id == 701 ? "99" : "1", "new"});
    const test::TRunResult result = test::RunRows(*writer, rows);
    EXPECT_EQ(result.Errors, 1) << result.Messages;
    EXPECT_EQ(result.CloseError, "");
    EXPECT_EQ(writer->GetUnmatchedCount(), 750);
}

}  // namespace
}  // namespace quorlix
