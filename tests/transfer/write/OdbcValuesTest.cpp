// Values that the ODBC drivers' defaults (a user's data source) would turn away or change land as
// the native kinds store them, by every write method over ODBC: PostgreSQL's Booleans (which its
// driver reports as texts) with their NULL, numeric without precision (which its driver reports as
// numeric(28,6)) with every digit, NaN and the infinities in real, double precision and numeric;
// MariaDB's BIT(2) (which its driver reports as binary) as the number. The data sources with the
// options the older tests set give the same. What is in the table is read back by the server's
// native client on a connection of its own.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "QxTestEnv.h"
#include "WriterTarget.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/table/UTableStruct.h"

namespace quorlix {
namespace {

using test::TKind;

// A column of one server and three values of the source, each with the text the server's own
// client reads back ("-" for NULL).
struct TColumnCase {
    const char* Name;
    const char* Service;  // "PG" or "MYSQL"
    const char* Type;
    std::vector<const char*> Values;
    std::vector<const char*> ReadBack;
};

const TColumnCase kColumns[] = {
    {"Boolean", "PG", "boolean", {"true", "", "false"}, {"true", "-", "false"}},
    {"UnconstrainedNumeric",
     "PG",
     "numeric",
     {"0.1234567890123", "-98765432109876.54321", "1e-20"},
     {"0.1234567890123", "-98765432109876.54321", "0.00000000000000000001"}},
    {"RealNonFinite", "PG", "real", {"NaN", "Infinity", "-Infinity"}, {"NaN", "Infinity", "-Infinity"}},
    {"DoubleNonFinite",
     "PG",
     "double precision",
     {"NaN", "Infinity", "-Infinity"},
     {"NaN", "Infinity", "-Infinity"}},
    {"NumericNonFinite", "PG", "numeric", {"NaN", "Infinity", "-Infinity"}, {"NaN", "Infinity", "-Infinity"}},
    {"Bit2", "MYSQL", "bit(2)", {"2", "3", "0"}, {"2", "3", "0"}},
};

struct TOdbcValueCase {
    TKind Kind;
    const char* LoadType;
    const char* Forced;  // "" = the writer's own choice
    TColumnCase Column;
};

std::string CaseName(const ::testing::TestParamInfo<TOdbcValueCase>& info) {
    const TOdbcValueCase& c = info.param;
    return std::string(c.Kind.Dsn) + "_" + c.LoadType + "_" + (*c.Forced ? c.Forced : "own") + "_" +
           c.Column.Name;
}
void PrintTo(const TOdbcValueCase& c, std::ostream* os) { *os << CaseName({c, 0}); }

class OdbcValues : public test::TKindTargetTest<TOdbcValueCase> {};

TEST_P(OdbcValues, LandAsTheNativeKindsStoreThem) {
    const TOdbcValueCase& c = GetParam();
    const bool pg = std::string(c.Column.Service) == "PG";
    const std::string table = test::UniqueName("odbcval");
    auto q = [&](const char* name) { return Target->Helper->QuoteName(name); };
    Target->Exec("create table " + Target->Table(table) + " (" + q("id") + " integer not null primary key, " +
                 q("v") + " " + c.Column.Type + ")");
    // Upsert finds the first row there.
    if (std::string(c.LoadType) == "Upsert")
        Target->Exec("insert into " + Target->Table(table) + " values (1, null)");
    std::vector<std::vector<std::string>> rows;
    std::map<int, std::string> expected;
    for (size_t i = 0; i < c.Column.Values.size(); ++i) {
        const int id = static_cast<int>(i + 1);
        rows.push_back({IntToStr(id), c.Column.Values[i]});
        expected[id] = c.Column.ReadBack[i];
    }
    TTableStruct tableStruct;
    Target->DescribeFromServer(tableStruct, table, c.LoadType);
    auto writer = test::MakeWriter(Target->Connection, c.Forced);
    writer->SetTableStruct(&tableStruct);
    const test::TRunResult result = test::RunRows(*writer, rows);
    EXPECT_EQ(result.Errors, 0) << writer->WriteMethod << "\n" << result.Messages;
    EXPECT_EQ(result.CloseError, "");

    TUniConnection reader;
    test::SetUpKindConnection(reader, pg ? test::kPostgres : test::kMysql);
    reader.Connect();
    TUniQuery read(&reader);
    read.SetSQL(pg ? "select id, v::text from \"" + Target->Schema + "\".\"" + table + "\""
                   : "select id, cast(v + 0 as char) from `" + Target->Schema + "`.`" + table + "`");
    read.Open();
    std::map<int, std::string> actual;
    for (; !read.Eof(); read.Next())
        actual[read.Fields()[0].AsInteger()] = read.Fields()[1].IsNull() ? "-" : read.Fields()[1].AsString();
    EXPECT_EQ(test::CompareRows(expected, actual), "") << writer->WriteMethod;
}

std::vector<TOdbcValueCase> OdbcValueCases() {
    struct TMethod {
        const char* LoadType;
        const char* Forced;
    };
    const TMethod methods[] = {{"Append", ""},
                               {"Append", "one_by_one"},
                               {"Append", "values_array"},
                               {"Append", "batch_operate"},
                               {"Replace", "loader"},
                               {"Upsert", ""}};
    std::vector<TOdbcValueCase> cases;
    for (const TColumnCase& column : kColumns) {
        const bool pg = std::string(column.Service) == "PG";
        for (const TKind& kind : pg ? std::vector<TKind>{test::kOdbcPostgresDefault, test::kOdbcPostgres}
                                    : std::vector<TKind>{test::kOdbcMariadbDefault, test::kOdbcMariadb})
            for (const TMethod& m : methods) cases.push_back({kind, m.LoadType, m.Forced, column});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Drivers, OdbcValues, ::testing::ValuesIn(OdbcValueCases()), CaseName);

}  // namespace
}  // namespace quorlix
