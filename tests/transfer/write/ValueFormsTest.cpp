// Values a target column can hold, on the real servers, written by every write method a load type
// takes (and the others forced) and by the SQL script run on the server: Booleans in the form each
// kind's statements take, and texts holding a NUL character (U+0000), which a kind either stores
// whole or refuses row by row with a message naming the character and the column - never a
// statement cut short at the NUL, and never a value cut there.
#include <gtest/gtest.h>

#include "QxTestEnv.h"
#include "WriterTarget.h"
#include "platform/dac/UUniQuery.h"
#include "platform/dac/UUniScript.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/file/USqlWriter.h"
#include "transfer/table/UTableStruct.h"

namespace quorlix {
namespace {

using test::TKind;
using test::TWriterTarget;

struct TValueCase {
    TKind Kind;
    const char* LoadType;
    const char* Forced;   // "" = the writer's own choice
    bool Script = false;  // the SQL script of the rows, run on the server, instead of the writer
};

std::string ValueCaseName(const ::testing::TestParamInfo<TValueCase>& info) {
    const TValueCase& c = info.param;
    std::string kind = c.Kind.DBType;
    if (*c.Kind.Dsn) kind += std::string("_") + c.Kind.Service;
    return kind + "_" + c.LoadType + "_" + (c.Script ? "script" : *c.Forced ? c.Forced : "own");
}

// id (key), a Boolean and a text.
std::string CreateFlags(TWriterTarget& target) {
    const std::string table = test::UniqueName("flags");
    auto q = [&](const char* c) { return target.Helper->QuoteName(c); };
    target.Exec("create table " + target.Table(table) + " (" + q("id") + " integer not null primary key, " +
                q("flag") + " boolean, " + q("note") + " varchar(100))");
    return table;
}

// The rows as "flag|note": the flag "t", "f" or "-" for NULL, a NUL of the note as "\0".
std::map<int, std::string> FlagRows(TWriterTarget& target, const std::string& table) {
    auto q = [&](const char* c) { return target.Helper->QuoteName(c); };
    TUniQuery query(&target.Connection);
    query.SetSQL("select " + q("id") + "," + q("flag") + "," + q("note") + " from " + target.Table(table));
    query.Open();
    std::map<int, std::string> rows;
    for (; !query.Eof(); query.Next()) {
        TField& flag = query.Fields()[1];
        TField& note = query.Fields()[2];
        rows[query.Fields()[0].AsInteger()] =
            (flag.IsNull()      ? "-"
             : flag.AsBoolean() ? "t"
                                : "f") +
            std::string("|") +
            (note.IsNull() ? "-" : ReplaceAll(note.AsString(), std::string(1, '\0'), "\\0"));
    }
    return rows;
}

// Writes the rows into the table the case's way; Update and Upsert find rows of ids 1 to 3 there
// ("-|old"), Upsert only those.
test::TRunResult WriteRows(const TValueCase& c, TWriterTarget& target, const std::string& table,
                           const std::vector<std::vector<std::string>>& rows) {
    const std::string loadType = c.LoadType;
    if (loadType == "Update" || loadType == "Upsert") {
        const size_t seeded = loadType == "Upsert" ? 3 : rows.size();
        for (size_t i = 0; i < seeded; ++i)
            target.Exec("insert into " + target.Table(table) + " values (" + rows[i][0] + ", null, 'old')");
    }
    TTableStruct tableStruct;
    target.DescribeFromServer(tableStruct, table, c.LoadType);
    if (!c.Script) {
        auto writer = test::MakeWriter(target.Connection, c.Forced);
        writer->SetTableStruct(&tableStruct);
        return test::RunRows(*writer, rows);
    }
    const std::string file = target.Dir.File("values.sql");
    TSqlWriter script;
    script.SetFileName(file);
    script.SetEncoding("utf8");
    script.SetDestTableStruct(&tableStruct);
    test::TRunResult result = test::RunRows(script, rows);
    TUniScript runner(&target.Connection);
    runner.SetSQL(test::ReadWholeFile(file));
    try {
        runner.Execute();
    } catch (const Exception& e) {
        result.CloseError = std::string("the script failed: ") + e.what() + "\n" + test::ReadWholeFile(file);
    }
    return result;
}

class ValueForms : public test::TKindTargetTest<TValueCase> {};

// Every form of true and false a source gives, and the empty value (NULL).
TEST_P(ValueForms, BooleansAreWrittenOnEveryTarget) {
    const TValueCase& c = GetParam();
    const std::string table = CreateFlags(*Target);
    const std::vector<std::vector<std::string>> rows = {
        {"1", "true", "t1"}, {"2", "false", "f2"}, {"3", "True", "t3"}, {"4", "FALSE", "f4"},
        {"5", "", "n5"},     {"6", "1", "t6"},     {"7", "0", "f7"}};
    const test::TRunResult result = WriteRows(c, *Target, table, rows);
    EXPECT_EQ(result.Errors, 0) << result.Messages;
    EXPECT_EQ(result.CloseError, "");
    const std::map<int, std::string> expected = {{1, "t|t1"}, {2, "f|f2"}, {3, "t|t3"}, {4, "f|f4"},
                                                 {5, "-|n5"}, {6, "t|t6"}, {7, "f|f7"}};
    EXPECT_EQ(test::CompareRows(expected, FlagRows(*Target, table)), "");
}

// PostgreSQL's texts cannot hold the character (the ODBC kind here reaches a PostgreSQL server
// too), and an ODBC script has no literal form of it that every server reads; the other servers
// store it.
bool StoresNul(const TValueCase& c) {
    return std::string(c.Kind.Service) != "PG" && !(c.Script && *c.Kind.Dsn);
}

TEST_P(ValueForms, TextsWithNulAreStoredWholeOrTheirRowsFail) {
    const TValueCase& c = GetParam();
    const std::string table = CreateFlags(*Target);
    const std::string nul(1, '\0');
    const std::vector<std::vector<std::string>> rows = {{"1", "true", "a" + nul + "b"},
                                                        {"2", "false", "plain"},
                                                        {"3", "", nul},
                                                        {"4", "1", "it's" + nul + nul + "\\" + nul},
                                                        {"5", "0", "end" + nul}};
    const test::TRunResult result = WriteRows(c, *Target, table, rows);
    EXPECT_EQ(result.CloseError, "");
    std::map<int, std::string> expected = {{2, "f|plain"}};
    if (StoresNul(c)) {
        EXPECT_EQ(result.Errors, 0) << result.Messages;
        expected.insert({{1, "t|a\\0b"}, {3, "-|\\0"}, {4, "t|it's\\0\\0\\\\0"}, {5, "f|end\\0"}});
    } else {
        // Each row with the character fails alone and says why; the old rows of Update and Upsert stay.
        EXPECT_EQ(result.Errors, 4) << result.Messages;
        EXPECT_NE(result.Messages.find("U+0000"), std::string::npos) << result.Messages;
        EXPECT_NE(result.Messages.find("column note"), std::string::npos) << result.Messages;
        const std::string loadType = c.LoadType;
        if (loadType == "Update") expected.insert({{1, "-|old"}, {3, "-|old"}, {4, "-|old"}, {5, "-|old"}});
        if (loadType == "Upsert") expected.insert({{1, "-|old"}, {3, "-|old"}});
    }
    EXPECT_EQ(test::CompareRows(expected, FlagRows(*Target, table)), "");
}

std::vector<TValueCase> ValueCases() {
    std::vector<TValueCase> cases;
    for (const TKind& kind : {test::kSqlite, test::kPostgres, test::kMysql, test::kFirebird}) {
        cases.push_back({kind, "Append", ""});
        cases.push_back({kind, "Append", "one_by_one"});
        cases.push_back({kind, "Append", "batch_operate"});
        cases.push_back({kind, "Replace", "loader"});
        cases.push_back({kind, "Update", ""});
        cases.push_back({kind, "Upsert", ""});
        cases.push_back({kind, "Upsert", "simple_upsert"});
        cases.push_back({kind, "Append", "", true});
        cases.push_back({kind, "Update", "", true});
        // (The InterBase dialect writes no upsert statement, so its script has no Upsert.)
        if (std::string(kind.DBType) != "InterBase") cases.push_back({kind, "Upsert", "", true});
    }
    // ODBC writes row by row (its dialect has no upsert statement); the other methods forced.
    for (const TKind& kind : {test::kOdbcPostgres, test::kOdbcMariadb}) {
        cases.push_back({kind, "Append", ""});
        cases.push_back({kind, "Append", "batch_operate"});
        cases.push_back({kind, "Replace", "loader"});
        cases.push_back({kind, "Update", ""});
        cases.push_back({kind, "Append", "", true});
        cases.push_back({kind, "Update", "", true});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(AllKinds, ValueForms, ::testing::ValuesIn(ValueCases()), ValueCaseName);

}  // namespace
}  // namespace quorlix
