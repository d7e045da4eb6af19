// Empty and null values of number columns on the real servers, the columns described by the
// types the provider gives for them (a NUMERIC or DECIMAL column is an exact decimal, ftFMTBcd):
// every write method and the SQL script write them as NULL, and the numbers as they are.
#include <gtest/gtest.h>

#include <cstdio>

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

// id, a decimal, an integer and a text: "id|price|qty|name", "-" for NULL, the decimal with two
// decimals.
std::string CreatePrices(TWriterTarget& target) {
    const std::string table = test::UniqueName("prices");
    auto q = [&](const char* c) { return target.Helper->QuoteName(c); };
    target.Exec("create table " + target.Table(table) + " (" + q("id") + " integer not null primary key, " +
                q("price") + " numeric(10,2), " + q("qty") + " integer, " + q("name") + " varchar(20))");
    return table;
}

std::map<int, std::string> PriceRows(TWriterTarget& target, const std::string& table) {
    auto q = [&](const char* c) { return target.Helper->QuoteName(c); };
    TUniQuery query(&target.Connection);
    query.SetSQL("select " + q("id") + "," + q("price") + "," + q("qty") + "," + q("name") + " from " +
                 target.Table(table));
    query.Open();
    std::map<int, std::string> rows;
    for (; !query.Eof(); query.Next()) {
        TField& price = query.Fields()[1];
        std::string p = "-";
        if (!price.IsNull()) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.2f", price.AsFloat());
            p = buf;
        }
        auto text = [&](size_t i) {
            return query.Fields()[i].IsNull() ? std::string("-") : query.Fields()[i].AsString();
        };
        rows[query.Fields()[0].AsInteger()] = p + "|" + text(2) + "|" + text(3);
    }
    return rows;
}

// Rows of every empty form, and numbers; the accounting form "(2.25)" is no number and fails its
// row. The Append cases end with a key written twice, which makes the batch methods replay their
// batch row by row.
struct TInput {
    std::vector<std::vector<std::string>> Rows;
    std::map<int, std::string> Expected;
};

TInput Input(bool refusedRow) {
    TInput in;
    in.Rows = {
        {"1", "", "", "empty"},     {"2", "null", "null", "null"},      {"3", "9.5", "3", "numbers"},
        {"4", " ", "N/A", "blank"}, {"5", "12345678.91", "-7", "wide"}, {"6", "(2.25)", "NA", "paren"}};
    in.Expected = {
        {1, "-|-|empty"}, {2, "-|-|-"}, {3, "9.50|3|numbers"}, {4, "-|-|blank"}, {5, "12345678.91|-7|wide"}};
    if (refusedRow) in.Rows.push_back({"3", "", "", "again"});
    return in;
}

struct TNumberCase {
    TKind Kind;
    const char* LoadType;
    const char* Forced;  // "" = the writer's own choice
};
void PrintTo(const TNumberCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.Kind) << " " << ::testing::PrintToString(c.LoadType);
}

class EmptyNumbers : public test::TKindTargetTest<TNumberCase> {};

TEST_P(EmptyNumbers, AreNullInEveryWriteMethod) {
    const TNumberCase& c = GetParam();
    const std::string table = CreatePrices(*Target);
    TTableStruct tableStruct;
    Target->DescribeFromServer(tableStruct, table, c.LoadType);
    auto writer = test::MakeWriter(Target->Connection, c.Forced);
    writer->SetTableStruct(&tableStruct);
    const bool refused = std::string(c.LoadType) == "Append";
    const TInput in = Input(refused);
    const test::TRunResult result = test::RunRows(*writer, in.Rows);
    EXPECT_EQ(result.Errors, refused ? 2 : 1) << writer->WriteMethod << "\n" << result.Messages;
    EXPECT_NE(result.Messages.find("\"(2.25)\" is not a valid number"), std::string::npos) << result.Messages;
    EXPECT_EQ(result.CloseError, "");
    EXPECT_EQ(test::CompareRows(in.Expected, PriceRows(*Target, table)), "") << writer->WriteMethod;
}

// The script of the same rows, run on the server, gives the same table.
class EmptyNumbersInScripts : public EmptyNumbers {};

TEST_P(EmptyNumbersInScripts, AreNull) {
    const TNumberCase& c = GetParam();
    const std::string table = CreatePrices(*Target);
    TTableStruct tableStruct;
    Target->DescribeFromServer(tableStruct, table, c.LoadType);
    const std::string file = Target->Dir.File("prices.sql");
    TSqlWriter script;
    script.SetFileName(file);
    script.SetEncoding("utf8");
    script.SetDestTableStruct(&tableStruct);
    const TInput in = Input(false);
    const test::TRunResult written = test::RunRows(script, in.Rows);
    EXPECT_EQ(written.Errors, 1) << written.Messages;
    TUniScript runner(&Target->Connection);
    runner.SetSQL(test::ReadWholeFile(file));
    runner.Execute();
    EXPECT_EQ(test::CompareRows(in.Expected, PriceRows(*Target, table)), "") << test::ReadWholeFile(file);
}

std::string NumberCaseName(const ::testing::TestParamInfo<TNumberCase>& info) {
    return std::string(info.param.Kind.DBType) + "_" + info.param.LoadType + "_" +
           (*info.param.Forced ? info.param.Forced : "own");
}

std::vector<TNumberCase> NumberCases() {
    std::vector<TNumberCase> cases;
    for (const TKind& kind : {test::kSqlite, test::kPostgres, test::kMysql, test::kFirebird}) {
        cases.push_back({kind, "Append", ""});
        cases.push_back({kind, "Append", "one_by_one"});
        cases.push_back({kind, "Append", "batch_operate"});
        cases.push_back({kind, "Replace", "loader"});
        cases.push_back({kind, "Upsert", ""});
        cases.push_back({kind, "Upsert", "simple_upsert"});
    }
    // ODBC kinds write row by row (their dialect has no upsert statement).
    cases.push_back({test::kOdbcPostgres, "Append", ""});
    cases.push_back({test::kOdbcPostgres, "Append", "batch_operate"});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(AllKinds, EmptyNumbers, ::testing::ValuesIn(NumberCases()), NumberCaseName);

INSTANTIATE_TEST_SUITE_P(
    AllKinds, EmptyNumbersInScripts,
    ::testing::Values(TNumberCase{test::kSqlite, "Append", ""}, TNumberCase{test::kSqlite, "Upsert", ""},
                      TNumberCase{test::kPostgres, "Append", ""}, TNumberCase{test::kPostgres, "Upsert", ""},
                      TNumberCase{test::kMysql, "Append", ""}, TNumberCase{test::kMysql, "Upsert", ""},
                      TNumberCase{test::kFirebird, "Append", ""}, TNumberCase{test::kFirebird, "Upsert", ""}),
    NumberCaseName);

}  // namespace
}  // namespace quorlix
