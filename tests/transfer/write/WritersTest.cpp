// The database writers on the real servers: every load type with the write method the table
// selects (and the other methods forced), the rows in the table afterwards compared both ways,
// failed rows with their texts and counts, commits, and SQL script files that give the same table.
#include <gtest/gtest.h>

#include "QxTestEnv.h"
#include "WriterTarget.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"
#include "platform/dac/UUniScript.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/base/UDBConvertObjectFactory.h"
#include "transfer/file/USqlWriter.h"
#include "transfer/table/UTableStruct.h"
#include "transfer/write/USqlCreator.h"

namespace quorlix {
namespace {

using test::TKind;
using test::TWriterTarget;

struct TLoad {
    const char* LoadType;
    int SeedTo;    // rows 1..SeedTo exist before (0: none)
    int From, To;  // ids written
};
void PrintTo(const TLoad& c, std::ostream* os) { *os << c.LoadType; }

// Ids written and the table expected afterwards, per load type.
constexpr TLoad kAppend{"Append", 0, 1, 2500};
constexpr TLoad kReplace{"Replace", 60, 31, 1230};
constexpr TLoad kUpdate{"Update", 60, 31, 90};
constexpr TLoad kUpsert{"Upsert", 60, 31, 90};
constexpr TLoad kDelete{"Delete", 60, 21, 40};

std::map<int, std::string> ExpectedAfter(const TLoad& load) {
    std::map<int, std::string> rows;
    const std::string type = load.LoadType;
    if (type != "Replace")
        for (int id = 1; id <= load.SeedTo; ++id) rows[id] = test::OldExpected();
    for (int id = load.From; id <= load.To; ++id) {
        if (type == "Delete") {
            rows.erase(id);
        } else if (type == "Update") {
            if (id <= load.SeedTo) rows[id] = test::PeopleExpected(id);
        } else {
            rows[id] = test::PeopleExpected(id);
        }
    }
    return rows;
}

std::vector<std::vector<std::string>> RowsOf(const TLoad& load) {
    std::vector<std::vector<std::string>> rows;
    for (int id = load.From; id <= load.To; ++id) rows.push_back(test::PeopleRow(id));
    return rows;
}

struct TCase {
    TKind Kind;
    TLoad Load;
    const char* Forced;    // "" = the writer's own choice
    const char* Expected;  // the write method used
};
void PrintTo(const TCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.Kind) << " " << ::testing::PrintToString(c.Forced);
}

std::string CaseName(const ::testing::TestParamInfo<TCase>& info) {
    std::string kind = info.param.Kind.DBType;
    if (*info.param.Kind.Dsn) kind += std::string("_") + info.param.Kind.Dsn;
    std::string forced = *info.param.Forced ? std::string("_forced_") + info.param.Forced : "";
    return kind + "_" + info.param.Load.LoadType + "_" + info.param.Expected + forced;
}

class Writers : public ::testing::TestWithParam<TCase> {
protected:
    void SetUp() override {
        QX_REQUIRE_KIND(GetParam().Kind);
        RegisterDBWriters();
        Target = std::make_unique<TWriterTarget>(GetParam().Kind);
    }
    // A writer of the connection's class from the factory, or a forced one.
    std::unique_ptr<TUniDBWriter> MakeWriter(const char* forced) {
        return test::MakeWriter(Target->Connection, forced);
    }
    std::unique_ptr<TWriterTarget> Target;
};

TEST_P(Writers, RowsInTheTableAfterwards) {
    const TCase& c = GetParam();
    const std::string table = Target->CreatePeople();
    if (c.Load.SeedTo) Target->Seed(table, 1, c.Load.SeedTo);
    TTableStruct tableStruct;
    Target->Describe(tableStruct, table, c.Load.LoadType);
    auto writer = MakeWriter(c.Forced);
    writer->SetTableStruct(&tableStruct);
    const test::TRunResult result = test::RunRows(*writer, RowsOf(c.Load));
    EXPECT_EQ(writer->WriteMethod, c.Expected);
    EXPECT_EQ(result.Errors, 0) << result.Messages;
    EXPECT_EQ(result.CloseError, "");
    EXPECT_EQ(test::CompareRows(ExpectedAfter(c.Load), Target->Rows(table)), "");
}

// The methods the table selects for each kind, and the batch methods forced on every kind.
std::vector<TCase> AllCases() {
    std::vector<TCase> cases;
    for (const TKind& kind : {test::kSqlite, test::kPostgres, test::kMysql}) {
        cases.push_back({kind, kAppend, "", "values_array"});
        cases.push_back({kind, kReplace, "", "values_array"});
        cases.push_back({kind, kUpdate, "", "one_by_one"});
        cases.push_back({kind, kUpsert, "", "one_by_one"});
        cases.push_back({kind, kDelete, "", "one_by_one"});
        cases.push_back({kind, kAppend, "one_by_one", "one_by_one"});
        cases.push_back({kind, kUpsert, "simple_upsert", "simple_upsert"});
    }
    const TKind fb = test::kFirebird;
    cases.push_back({fb, kAppend, "", "one_by_one"});
    cases.push_back({fb, kReplace, "", "one_by_one"});
    cases.push_back({fb, kUpdate, "", "one_by_one"});
    cases.push_back({fb, kUpsert, "", "one_by_one"});
    cases.push_back({fb, kUpsert, "simple_upsert", "simple_upsert"});
    cases.push_back({fb, kDelete, "", "one_by_one"});
    for (const TKind& kind : {test::kSqlite, test::kPostgres, test::kMysql, test::kFirebird}) {
        cases.push_back({kind, kAppend, "batch_operate", "batch_operate"});
        cases.push_back({kind, kReplace, "loader", "loader"});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(AllKinds, Writers, ::testing::ValuesIn(AllCases()), CaseName);

// An upsert changes only the columns the transfer writes: a column of the target that is not
// written keeps its value in the rows that existed and is NULL in the rows inserted.
class UpsertKeepsUnwrittenColumns : public Writers {};

TEST_P(UpsertKeepsUnwrittenColumns, ExtraColumnKeepsItsValue) {
    const TCase& c = GetParam();
    const std::string table = Target->CreatePeople();
    const std::string extra = Target->Helper->QuoteName("extra");
    Target->Seed(table, 1, c.Load.SeedTo);
    Target->Exec("alter table " + Target->Table(table) + " add " + extra + " varchar(20)");
    Target->Exec("update " + Target->Table(table) + " set " + extra + "='kept'");
    TTableStruct tableStruct;
    Target->Describe(tableStruct, table, c.Load.LoadType);
    auto writer = MakeWriter(c.Forced);
    writer->SetTableStruct(&tableStruct);
    const test::TRunResult result = test::RunRows(*writer, RowsOf(c.Load));
    EXPECT_EQ(writer->WriteMethod, c.Expected);
    EXPECT_EQ(result.Errors, 0) << result.Messages;
    EXPECT_EQ(test::CompareRows(ExpectedAfter(c.Load), Target->Rows(table)), "");

    std::map<int, std::string> expectedExtra, actualExtra;
    for (int id = 1; id <= c.Load.To; ++id) expectedExtra[id] = id <= c.Load.SeedTo ? "kept" : "-";
    TUniQuery query(&Target->Connection);
    query.SetSQL("select " + Target->Helper->QuoteName("id") + "," + extra + " from " + Target->Table(table));
    query.Open();
    for (; !query.Eof(); query.Next())
        actualExtra[query.Fields()[0].AsInteger()] =
            query.Fields()[1].IsNull() ? std::string("-") : Trim(query.Fields()[1].AsString());
    EXPECT_EQ(test::CompareRows(expectedExtra, actualExtra), "");
}

INSTANTIATE_TEST_SUITE_P(AllKinds, UpsertKeepsUnwrittenColumns,
                         ::testing::Values(TCase{test::kSqlite, kUpsert, "", "one_by_one"},
                                           TCase{test::kSqlite, kUpsert, "simple_upsert", "simple_upsert"},
                                           TCase{test::kPostgres, kUpsert, "", "one_by_one"},
                                           TCase{test::kMysql, kUpsert, "", "one_by_one"},
                                           TCase{test::kFirebird, kUpsert, "", "one_by_one"}),
                         CaseName);

// A column's null text writes NULL in any letter case with every write method, on a number column
// before it is converted; a text that only contains it, or has a blank more, is written as it
// stands. In the Append cases a refused row (a key twice) makes the batch methods replay their
// batch row by row, which must keep the same null texts.
class NullTexts : public Writers {};

TEST_P(NullTexts, BecomeNullInEveryMethod) {
    const TCase& c = GetParam();
    const std::string table = Target->CreatePeople();
    TTableStruct tableStruct;
    Target->Describe(tableStruct, table, c.Load.LoadType);
    tableStruct.FieldProperties().NullValues.SetValue("note", "N/A");
    tableStruct.FieldProperties().NullValues.SetValue("qty", "none");
    auto writer = MakeWriter(c.Forced);
    writer->SetTableStruct(&tableStruct);
    const char* const notes[] = {"N/A", "n/a", "N/A ", "not n/a", "text"};
    std::vector<std::vector<std::string>> rows;
    std::map<int, std::string> expected;
    for (int id = 1; id <= 5; ++id) {
        std::vector<std::string> row = test::PeopleRow(id);
        row[5] = notes[id - 1];
        if (id == 4) row[2] = "NONE";
        rows.push_back(row);
        std::string want = test::PeopleExpected(id);
        want = want.substr(0, want.rfind('|') + 1) + (id <= 2 ? "-" : notes[id - 1]);
        if (id == 4) want = row[1] + "|-" + want.substr(want.find('|', row[1].size() + 1));
        expected[id] = want;
    }
    const bool refused = std::string(c.Load.LoadType) == "Append";
    if (refused) rows.push_back(test::PeopleRow(3));
    const test::TRunResult result = test::RunRows(*writer, rows);
    EXPECT_EQ(writer->WriteMethod, c.Expected);
    EXPECT_EQ(result.Errors, refused ? 1 : 0) << result.Messages;
    EXPECT_EQ(test::CompareRows(expected, Target->Rows(table)), "");
}

std::vector<TCase> NullTextCases() {
    std::vector<TCase> cases;
    for (const TKind& kind : {test::kSqlite, test::kPostgres, test::kMysql}) {
        cases.push_back({kind, kAppend, "", "values_array"});
        cases.push_back({kind, kAppend, "one_by_one", "one_by_one"});
        cases.push_back({kind, kAppend, "batch_operate", "batch_operate"});
        cases.push_back({kind, kReplace, "loader", "loader"});
        cases.push_back({kind, kUpsert, "", "one_by_one"});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(AllKinds, NullTexts, ::testing::ValuesIn(NullTextCases()), CaseName);

}  // namespace
}  // namespace quorlix

namespace quorlix {
namespace {

// ---- failed rows ----

struct TFailCase {
    TKind Kind;
    const char* Forced;
};
void PrintTo(const TFailCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.Kind) << " " << ::testing::PrintToString(c.Forced);
}

class FailedRows : public ::testing::TestWithParam<TFailCase> {
protected:
    void SetUp() override {
        QX_REQUIRE_KIND(GetParam().Kind);
        Target = std::make_unique<TWriterTarget>(GetParam().Kind);
    }
    std::unique_ptr<TWriterTarget> Target;
};

const char* DuplicateText(const std::string& kind) {
    if (kind == "SQLite") return "UNIQUE constraint failed";
    if (kind == "PostgreSQL") return "duplicate key value";
    if (kind == "MySQL") return "Duplicate entry";
    return "violation of PRIMARY or UNIQUE KEY constraint";
}

// A duplicate of an existing key, a duplicate inside the input and a number that does not convert:
// exactly these three rows fail, with the server's message, and every other row is written.
TEST_P(FailedRows, OnlyTheBadRowsFail) {
    const std::string table = Target->CreatePeople();
    Target->Seed(table, 5, 5);
    TTableStruct tableStruct;
    Target->Describe(tableStruct, table, "Append");
    test::TForcedWriter writer;
    writer.Forced = GetParam().Forced;
    writer.SetConnection(&Target->Connection);
    writer.SetTableStruct(&tableStruct);
    std::vector<std::vector<std::string>> rows;
    std::map<int, std::string> expected;
    for (int id = 1; id <= 1100; ++id) {
        rows.push_back(test::PeopleRow(id));
        expected[id] = test::PeopleExpected(id);
    }
    expected[5] = test::OldExpected();
    rows[76][2] = "abc";  // id 77
    expected.erase(77);
    auto again = test::PeopleRow(50);
    again[1] = "second fifty";
    rows.insert(rows.begin() + 700, again);
    const test::TRunResult result = test::RunRows(writer, rows);
    EXPECT_EQ(writer.WriteMethod, GetParam().Forced);
    EXPECT_EQ(result.Errors, 3) << result.Messages;
    EXPECT_NE(result.Messages.find(DuplicateText(GetParam().Kind.DBType)), std::string::npos)
        << result.Messages;
    EXPECT_NE(result.Messages.find("\"abc\" is not a valid"), std::string::npos) << result.Messages;
    for (const char* name : {"name 5", "second fifty", "name 77"})
        if (writer.IsBatchWrite()) {
            EXPECT_NE(result.BadRowsText.find(name), std::string::npos) << name;
        }
    EXPECT_EQ(result.BadRowsText.find("name 6"), std::string::npos);
    EXPECT_EQ(result.CloseError, "");
    EXPECT_EQ(test::CompareRows(expected, Target->Rows(table)), "");
}

std::string FailName(const ::testing::TestParamInfo<TFailCase>& info) {
    return std::string(info.param.Kind.DBType) + "_" + info.param.Forced;
}

std::vector<TFailCase> FailCases() {
    std::vector<TFailCase> cases;
    for (const TKind& kind : {test::kSqlite, test::kPostgres, test::kMysql})
        cases.push_back({kind, "values_array"});
    for (const TKind& kind : {test::kSqlite, test::kPostgres, test::kMysql, test::kFirebird})
        for (const char* method : {"one_by_one", "batch_operate", "loader"}) cases.push_back({kind, method});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(AllKinds, FailedRows, ::testing::ValuesIn(FailCases()), FailName);

// ---- commits ----

class Commits : public ::testing::TestWithParam<TKind> {
protected:
    void SetUp() override {
        QX_REQUIRE_KIND(GetParam());
        Target = std::make_unique<TWriterTarget>(GetParam());
    }
    std::unique_ptr<TWriterTarget> Target;
};

// Row by row, rows are committed every commit interval of the dialect where it uses transactions
// (SQLite 1000, MySQL 50) and at once where it does not (PostgreSQL, Firebird); the rest at the end.
TEST_P(Commits, EveryCommitIntervalAndAtTheEnd) {
    const std::string kind = GetParam().DBType;
    const std::string table = Target->CreatePeople();
    TTableStruct tableStruct;
    Target->Describe(tableStruct, table, "Append");
    test::TForcedWriter writer;
    writer.Forced = "one_by_one";
    writer.SetConnection(&Target->Connection);
    writer.SetTableStruct(&tableStruct);
    const int rows = kind == "SQLite" ? 1020 : 120;
    writer.BeforeWork();
    for (int id = 1; id <= rows; ++id) {
        writer.NewRecord();
        const auto values = test::PeopleRow(id);
        for (size_t i = 0; i < values.size(); ++i) writer.SetValue(static_cast<int>(i), values[i]);
        writer.Write();
    }
    auto other = Target->Connect();
    const int64_t committed = kind == "SQLite" ? 1000 : kind == "MySQL" ? 100 : rows;
    if (kind == "PostgreSQL") {
        // Each row commits on its own when the server reaches it; the last ones may still be on
        // their way while the writer goes on without waiting for their answers.
        EXPECT_LE(Target->Count(table, other.get()), rows);
    } else {
        EXPECT_EQ(Target->Count(table, other.get()), committed);
    }
    writer.AfterWork();
    EXPECT_EQ(Target->Count(table, other.get()), rows);
}

INSTANTIATE_TEST_SUITE_P(AllKinds, Commits,
                         ::testing::Values(test::kSqlite, test::kPostgres, test::kMysql, test::kFirebird),
                         [](const ::testing::TestParamInfo<TKind>& info) {
                             return std::string(info.param.DBType);
                         });

// An Append of every column into an SQLite table of the test's own.
void DescribeSqliteAppend(TTableStruct& tableStruct, const std::string& table,
                          const std::vector<std::pair<std::string, TFieldType>>& columns) {
    tableStruct.SetDBType("SQLite");
    TFieldProperties& p = tableStruct.FieldProperties();
    p.Clear();
    p.DBType = "SQLite";
    p.TableName = table;
    p.LoadType = "Append";
    for (const auto& [name, type] : columns) {
        p.FieldNames.Add(name);
        p.SelectedFieldNames.Add(name);
        p.FieldTypes[name] = type;
    }
}

// A commit that fails (a deferred constraint) re-executes nothing twice: the rows of the failed
// transaction are replayed one by one, only the bad one fails, and the counts name it.
TEST(CommitFailure, RowsOfTheFailedTransactionAreReplayed) {
    TWriterTarget target(test::kSqlite);
    target.Exec("PRAGMA foreign_keys = ON");
    // The replay commits row by row; the test need not wait for the disk each time.
    target.Exec("PRAGMA synchronous = OFF");
    target.Exec("create table parent (id integer primary key)");
    target.Exec("insert into parent values (1)");
    target.Exec(
        "create table child (id integer primary key, pid integer references parent(id) "
        "deferrable initially deferred, name varchar(20))");
    TTableStruct tableStruct;
    DescribeSqliteAppend(tableStruct, "child", {{"id", ftInteger}, {"pid", ftInteger}, {"name", ftString}});
    test::TForcedWriter writer;
    writer.Forced = "one_by_one";
    writer.SetConnection(&target.Connection);
    writer.SetTableStruct(&tableStruct);
    std::vector<std::vector<std::string>> rows;
    for (int id = 1; id <= 1500; ++id)
        rows.push_back({IntToStr(id), id == 700 || id == 1200 ? "99" : "1", "c" + IntToStr(id)});
    const test::TRunResult result = test::RunRows(writer, rows);
    // Row 700 fails in the replay of the first commit, row 1200 in the replay of the last one.
    EXPECT_EQ(result.Errors, 1) << result.Messages;
    EXPECT_EQ(result.BadRowsText, "\"700\",\"99\",\"c700\"\r\n");
    EXPECT_NE(result.Messages.find("Write error at index:  699"), std::string::npos) << result.Messages;
    EXPECT_NE(result.CloseError.find("Write error at index:  1199"), std::string::npos) << result.CloseError;
    EXPECT_EQ(target.Count("child"), 1498);
    auto other = target.Connect();
    EXPECT_EQ(target.Count("child", other.get()), 1498);
}

// A row whose failure makes the server roll the whole transaction back (here SQLite's "on
// conflict rollback"; a deadlock victim on other servers) loses nothing: the rows written since
// the last commit are written again, only the bad row fails, and later rows go on in a new
// transaction.
TEST(CommitFailure, TransactionEndedByTheServerIsReplayed) {
    TWriterTarget target(test::kSqlite);
    target.Exec("PRAGMA synchronous = OFF");
    target.Exec("create table items (id integer primary key on conflict rollback, name varchar(20))");
    target.Exec("insert into items values (700, 'old')");
    TTableStruct tableStruct;
    DescribeSqliteAppend(tableStruct, "items", {{"id", ftInteger}, {"name", ftString}});
    test::TForcedWriter writer;
    writer.Forced = "one_by_one";
    writer.SetConnection(&target.Connection);
    writer.SetTableStruct(&tableStruct);
    std::vector<std::vector<std::string>> rows;
    for (int id = 1; id <= 1500; ++id) rows.push_back({IntToStr(id), "n" + IntToStr(id)});
    const test::TRunResult result = test::RunRows(writer, rows);
    EXPECT_EQ(result.Errors, 1) << result.Messages;
    EXPECT_EQ(result.BadRowsText, "\"700\",\"n700\"\r\n") << result.Messages;
    EXPECT_EQ(result.CloseError, "");
    auto other = target.Connect();
    EXPECT_EQ(target.Count("items", other.get()), 1500);
    TUniQuery q(other.get());
    q.SetSQL("select count(*) from items where name = 'n' || id");
    q.Open();
    EXPECT_EQ(q.Fields()[0].AsInteger(), 1499);
}

// ---- SQL script files ----

class SqlScripts : public ::testing::TestWithParam<std::tuple<TKind, TLoad>> {
protected:
    void SetUp() override {
        QX_REQUIRE_KIND(std::get<0>(GetParam()));
        RegisterDBWriters();
        Target = std::make_unique<TWriterTarget>(std::get<0>(GetParam()));
    }
    std::unique_ptr<TWriterTarget> Target;
};

// The script of a load, run on the server, gives the same table as the writer itself.
TEST_P(SqlScripts, GiveTheSameTableAsTheWriter) {
    TLoad load = std::get<1>(GetParam());
    if (std::string(load.LoadType) == "Append" || std::string(load.LoadType) == "Replace")
        load.To = load.From + 299;
    const std::string byWriter = Target->CreatePeople();
    const std::string byScript = Target->CreatePeople();
    if (load.SeedTo) {
        Target->Seed(byWriter, 1, load.SeedTo);
        Target->Seed(byScript, 1, load.SeedTo);
    }
    const std::vector<std::vector<std::string>> rows = RowsOf(load);

    TTableStruct writerStruct;
    Target->Describe(writerStruct, byWriter, load.LoadType);
    TDBConvertObjectFactory factory;
    factory.SetConnection(&Target->Connection);
    std::unique_ptr<TDataWriter> writer = factory.CreateWriter();
    dynamic_cast<TUniDBWriter&>(*writer).SetTableStruct(&writerStruct);
    EXPECT_EQ(test::RunRows(*writer, rows).Errors, 0);

    TTableStruct scriptStruct;
    Target->Describe(scriptStruct, byScript, load.LoadType);
    const std::string file = Target->Dir.File("script.sql");
    TSqlWriter script;
    script.SetFileName(file);
    script.SetEncoding("utf8");
    script.SetDestTableStruct(&scriptStruct);
    const test::TRunResult written = test::RunRows(script, rows);
    EXPECT_EQ(written.Errors, 0) << written.Messages;
    const std::string text = test::ReadWholeFile(file);
    EXPECT_EQ(text.find(":p_name_0,"), std::string::npos);
    for (const char* param : {":p_id_0", ":p_qty_0", ":p_amount_0", ":p_born_0", ":p_note_0"})
        EXPECT_EQ(text.find(param), std::string::npos) << param;

    TUniScript runner(&Target->Connection);
    runner.SetSQL(text);
    runner.Execute();
    EXPECT_EQ(test::CompareRows(ExpectedAfter(load), Target->Rows(byScript)), "");
    EXPECT_EQ(test::CompareRows(Target->Rows(byWriter), Target->Rows(byScript)), "");
}

INSTANTIATE_TEST_SUITE_P(AllKinds, SqlScripts,
                         ::testing::Combine(::testing::Values(test::kSqlite, test::kPostgres, test::kMysql,
                                                              test::kFirebird),
                                            ::testing::Values(kAppend, kReplace, kUpdate, kUpsert, kDelete)),
                         [](const ::testing::TestParamInfo<std::tuple<TKind, TLoad>>& info) {
                             const TKind& kind = std::get<0>(info.param);
                             return std::string(kind.DBType) +
                                    (*kind.Dsn ? std::string("_") + kind.Dsn : "") + "_" +
                                    std::get<1>(info.param).LoadType;
                         });

// ---- refusals ----

TEST(WriterChecks, RefusesWhatCannotBeWritten) {
    TWriterTarget target(test::kSqlite);
    const std::string table = target.CreatePeople();
    TTableStruct tableStruct;
    target.Describe(tableStruct, table, "update");
    tableStruct.FieldProperties().PrimaryKey = "code";
    TSqliteWriter writer;
    writer.SetConnection(&target.Connection);
    writer.SetTableStruct(&tableStruct);
    try {
        writer.BeforeWork();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(),
                     ("Target table \"" + table + "\" primary key \"code\" is not in column list.").c_str());
    }
    tableStruct.FieldProperties().LoadType = "Delete";
    EXPECT_THROW(writer.BeforeWork(), Exception);
    tableStruct.FieldProperties().SelectedFieldNames.Clear();
    try {
        writer.BeforeWork();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "FieldNames is not init.");
    }
}

// Replace on a database without TRUNCATE (SQLite) deletes instead; Delete skips the non-key values.
TEST(WriterChecks, ReplaceWithoutTruncateAndDeleteByKeyOnly) {
    TWriterTarget target(test::kSqlite);
    const std::string table = target.CreatePeople();
    target.Seed(table, 1, 3);
    TTableStruct tableStruct;
    target.Describe(tableStruct, table, "Delete");
    TSqliteWriter writer;
    writer.SetConnection(&target.Connection);
    writer.SetTableStruct(&tableStruct);
    auto row = test::PeopleRow(2);
    row[2] = "not a number";
    EXPECT_EQ(test::RunRows(writer, {row}).Errors, 0);
    EXPECT_EQ(target.Count(table), 2);
    tableStruct.FieldProperties().LoadType = "Replace";
    EXPECT_EQ(test::RunRows(writer, {test::PeopleRow(9)}).Errors, 0);
    EXPECT_EQ(test::CompareRows({{9, test::PeopleExpected(9)}}, target.Rows(table)), "");
}

}  // namespace
}  // namespace quorlix

namespace quorlix {
namespace {

// The rows of a final commit that fails are still described after AfterWork.
TEST(CommitFailure, FinalCommitFailureStaysReadable) {
    TWriterTarget target(test::kSqlite);
    target.Exec("PRAGMA foreign_keys = ON");
    target.Exec("create table parent (id integer primary key)");
    target.Exec(
        "create table child (id integer primary key, pid integer references parent(id) "
        "deferrable initially deferred)");
    TTableStruct tableStruct;
    tableStruct.SetDBType("SQLite");
    TFieldProperties& p = tableStruct.FieldProperties();
    p.DBType = "SQLite";
    p.TableName = "child";
    p.LoadType = "Append";
    for (const char* c : {"id", "pid"}) {
        p.FieldNames.Add(c);
        p.SelectedFieldNames.Add(c);
        p.FieldTypes[c] = ftInteger;
    }
    test::TForcedWriter writer;
    writer.Forced = "one_by_one";
    writer.SetConnection(&target.Connection);
    writer.SetTableStruct(&tableStruct);
    const test::TRunResult result = test::RunRows(writer, {{"1", "7"}, {"2", "null"}});
    EXPECT_EQ(result.Errors, 0);
    EXPECT_NE(result.CloseError.find("Write error at index:  0"), std::string::npos) << result.CloseError;
    EXPECT_TRUE(writer.IsBatchWrite());
    EXPECT_EQ(writer.GetErrorCount(), 1);
    EXPECT_EQ(writer.GetFailedRowsText(), "\"1\",\"7\"\r\n");
    EXPECT_NE(writer.GetErrorsText().find("FOREIGN KEY"), std::string::npos) << writer.GetErrorsText();
    EXPECT_EQ(target.Count("child"), 1);
}

}  // namespace
}  // namespace quorlix

#include <fstream>

#include "db/USqlExecutor.h"
#include "db/catalog/UDBDictionary.h"
#include "db/factory/UDBKindTable.h"
#include "platform/dac/UUniQuery.h"
#include "transfer/table/UCreateDestTableCommand.h"

namespace quorlix {
namespace {

// A value beginning "[file]" loads a file only in a column the user marked for it.
TEST(FileValues, OnlyMarkedColumnsLoadFiles) {
    TWriterTarget target(test::kSqlite);
    target.Exec("create table docs (id integer primary key, body blob)");
    const std::string file = target.Dir.File("content.bin");
    {
        std::ofstream out(file, std::ios::binary);
        out << std::string("\x01\x02\x00\x03", 4);
    }
    TTableStruct tableStruct;
    tableStruct.SetDBType("SQLite");
    TFieldProperties& p = tableStruct.FieldProperties();
    p.DBType = "SQLite";
    p.TableName = "docs";
    p.LoadType = "Append";
    p.FieldNames.Add("id");
    p.FieldNames.Add("body");
    p.SelectedFieldNames.Assign(p.FieldNames);
    p.FieldTypes["id"] = ftInteger;
    p.FieldTypes["body"] = ftBlob;
    TSqliteWriter writer;
    writer.SetConnection(&target.Connection);
    writer.SetTableStruct(&tableStruct);
    EXPECT_EQ(test::RunRows(writer, {{"1", "[file] " + file}}).Errors, 0);
    // A binary LOB column makes the writer go row by row.
    EXPECT_EQ(writer.WriteMethod, "one_by_one");
    writer.SqlCreator->FileContentFields.Add("body");
    EXPECT_EQ(test::RunRows(writer, {{"2", "[file] " + file}, {"3", "[FILE] " + file}}).Errors, 0);
    TUniQuery q(&target.Connection);
    q.SetSQL("select id, length(body), hex(body) from docs order by id");
    q.Open();
    EXPECT_EQ(q.Fields()[1].AsInteger(), static_cast<int>(("[file] " + file).size()));  // the text itself
    q.Next();
    EXPECT_EQ(q.Fields()[2].AsString(), "01020003");
    q.Next();
    EXPECT_EQ(q.Fields()[1].AsInteger(), static_cast<int>(("[FILE] " + file).size()));
}

class CreateDestTable : public ::testing::TestWithParam<TKind> {
protected:
    void SetUp() override {
        QX_REQUIRE_KIND(GetParam());
        Target = std::make_unique<TWriterTarget>(GetParam());
        Executor.SetConnection(&Target->Connection);
    }
    std::unique_ptr<TWriterTarget> Target;
    TUniSqlExecutor Executor;
};

// Columns from name = type lines: a line without a type gets the creator's default type, a nested
// dotted name is shortened, and the table is created under its cleaned name, which is returned.
TEST_P(CreateDestTable, FromColumns) {
    TCreateDestTableCommand command(GetParam().DBType, &Executor);
    TStringList columns;
    columns.Add("name=varchar(50)");
    columns.Add("items.item.price=" + std::string(std::string(GetParam().DBType) == "PostgreSQL" ||
                                                          std::string(GetParam().DBType) == "InterBase"
                                                      ? "double precision"
                                                      : "double"));
    columns.Add("plain");
    const std::string wanted = test::UniqueName("dest") + " x";
    std::string created;
    command.CreateFromColumns(Target->Schema, wanted, columns, created);
    EXPECT_FALSE(created.empty());
    TUniQuery q(&Target->Connection);
    q.SetSQL("select * from " + Target->Table(created) + " where 1=0");
    q.Open();
    TStringList names;
    q.GetFieldNames(names);
    ASSERT_EQ(names.Count(), 3u) << names.CommaText();
    EXPECT_TRUE(SameText(names[0], "name"));
    EXPECT_TRUE(SameText(names[1], "item.price") || SameText(names[1], "item_price")) << names[1];
    EXPECT_TRUE(SameText(names[2], "plain"));
    q.Close();
    command.CreateIndexes();  // none were described: nothing to run
}

// Two source columns whose names differ only in letter case: the second gets a name of its own
// and keeps its own type, and the values of each land in its own column.
TEST_P(CreateDestTable, ColumnsDifferingInLetterCase) {
    TCreateDestTableCommand command(GetParam().DBType, &Executor);
    TStringList columns;
    for (const char* line : {"id=integer", "Name=varchar(20)", "name=varchar(30)"}) columns.Add(line);
    std::string created;
    command.CreateFromColumns(Target->Schema, test::UniqueName("cased"), columns, created);
    TTableStruct tableStruct;
    Target->DescribeFromServer(tableStruct, created, "Append");
    const TStringList& names = tableStruct.FieldProperties().SelectedFieldNames;
    ASSERT_EQ(names.Count(), 3u) << names.CommaText();
    EXPECT_TRUE(SameText(names[2], "name_2")) << names.CommaText();
    std::unique_ptr<TDBDictionary> dictionary = CreateDBDictionary(GetParam().DBType);
    dictionary->SetConnection(&Target->Connection);
    const std::unique_ptr<TStringList> types = dictionary->GetDBFieldTypes(Target->Schema, created);
    EXPECT_NE(types->Values(names[1]).find("20"), std::string::npos) << types->Text();
    EXPECT_NE(types->Values(names[2]).find("30"), std::string::npos) << types->Text();

    auto writer = test::MakeWriter(Target->Connection, "");
    writer->SetTableStruct(&tableStruct);
    const std::string longer = "twenty-five characters ok";  // fits 30, not 20
    const test::TRunResult result =
        test::RunRows(*writer, {{"1", "first", longer}, {"2", "second", "short"}});
    EXPECT_EQ(result.Errors, 0) << result.Messages;
    TUniQuery q(&Target->Connection);
    q.SetSQL("select " + Target->Helper->QuoteName(names[1]) + "," + Target->Helper->QuoteName(names[2]) +
             " from " + Target->Table(created) + " order by " + Target->Helper->QuoteName(names[0]));
    q.Open();
    std::string rows;
    for (; !q.Eof(); q.Next())
        rows += Trim(q.Fields()[0].AsString()) + "|" + Trim(q.Fields()[1].AsString()) + ";";
    EXPECT_EQ(rows, "first|" + longer + ";second|short;");
}

INSTANTIATE_TEST_SUITE_P(AllKinds, CreateDestTable,
                         ::testing::Values(test::kSqlite, test::kPostgres, test::kMysql, test::kFirebird),
                         [](const ::testing::TestParamInfo<TKind>& info) {
                             return std::string(info.param.DBType);
                         });

}  // namespace
}  // namespace quorlix
