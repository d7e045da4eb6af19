// A value the server does not store as it was sent, where the server only warns (MariaDB outside
// strict mode, a number rounded into a DECIMAL, the MariaDB ODBC driver's report of a refused row
// as success with information), fails its row as an error does: every write method of MariaDB,
// natively and through its ODBC driver, puts that row with the server's text among the failed
// rows and writes the rows around it. What is in the table is read back by a native client of its
// own, not through the writer's connection.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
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

// A bad value of the second row, and the session it is written in.
struct TBadValue {
    const char* Name;
    // The writer's session's sql_mode, set after the connect; nullptr: as the connection made it.
    // '' stands for a server configured outside strict mode (sql_mode '' in its configuration).
    const char* SqlMode;
    size_t Column;  // of the row id|e|d|n|t
    const char* Value;
    // Part of the text the failure carries: the server's, or the program's own refusal where the
    // column's type read from the catalogue refuses the value before any statement is sent.
    const char* Message;
};

const TBadValue kBadValues[] = {
    // A member the ENUM lacks: outside strict mode stored as '' with a warning; in strict mode
    // refused, which the ODBC driver reports as success with information. The members read from
    // the catalogue refuse it first, natively and through the driver.
    {"EnumMemberOutsideStrictMode", "", 1, "z", "\"z\" is none of the members of column e"},
    {"EnumMember", nullptr, 1, "z", "\"z\" is none of the members of column e"},
    // A TIME beyond 838:59:59, which the server clips outside strict mode with a warning.
    {"TimeSpanOutsideStrictMode", "", 4, "839:00:00", "Out of range value for column 't'"},
    // A number beyond INT, which the server would clip to its maximum outside strict mode: the
    // column's range, read from the catalogue, refuses it before any statement is sent.
    {"IntegerOutOfRangeOutsideStrictMode", "", 3, "99999999999", "beyond the range of column n"},
};

struct TWarningCase {
    TKind Kind;
    const char* LoadType;
    const char* Forced;  // "" = the writer's own choice
    TBadValue Bad;
};

std::string CaseName(const ::testing::TestParamInfo<TWarningCase>& info) {
    const TWarningCase& c = info.param;
    std::string kind = c.Kind.DBType;
    if (*c.Kind.Dsn) kind += std::string("_") + c.Kind.Dsn;
    return kind + "_" + c.LoadType + "_" + (*c.Forced ? c.Forced : "own") + "_" + c.Bad.Name;
}
void PrintTo(const TWarningCase& c, std::ostream* os) { *os << CaseName({c, 0}); }

class ServerWarnings : public test::TKindTargetTest<TWarningCase> {};

TEST_P(ServerWarnings, FailTheRowTheServerChanged) {
    const TWarningCase& c = GetParam();
    const std::string table = test::UniqueName("warned");
    Target->Exec("create table " + Target->Table(table) +
                 " (id int not null primary key, e enum('a','b'), d decimal(5,1), n int, t time)");
    const std::string loadType = c.LoadType;
    // Upsert finds the first row there.
    if (loadType == "Upsert")
        Target->Exec("insert into " + Target->Table(table) + " values (1, 'b', 0, 0, '00:00:00')");
    if (c.Bad.SqlMode) Target->Exec(std::string("set session sql_mode = '") + c.Bad.SqlMode + "'");

    std::vector<std::vector<std::string>> rows = {{"1", "a", "1.5", "1", "10:00:00"},
                                                  {"2", "b", "2.5", "2", "20:00:00"},
                                                  {"3", "b", "3.5", "3", "23:00:00"}};
    rows[1][c.Bad.Column] = c.Bad.Value;
    TTableStruct tableStruct;
    Target->DescribeFromServer(tableStruct, table, c.LoadType);
    auto writer = test::MakeWriter(Target->Connection, c.Forced);
    writer->SetTableStruct(&tableStruct);
    const test::TRunResult result = test::RunRows(*writer, rows);
    EXPECT_EQ(result.Errors, 1) << writer->WriteMethod << "\n" << result.Messages;
    EXPECT_NE(result.Messages.find(c.Bad.Message), std::string::npos) << result.Messages;
    // The row with its value, or its number where the writer reports rows written alone so.
    EXPECT_TRUE(result.BadRowsText.find(c.Bad.Value) != std::string::npos ||
                result.BadRowsText.find("row 2") != std::string::npos)
        << result.BadRowsText;
    EXPECT_EQ(result.CloseError, "");

    // The server's own client, on a connection of its own.
    TUniConnection reader;
    test::SetUpKindConnection(reader, test::kMysql);
    reader.Connect();
    TUniQuery q(&reader);
    q.SetSQL("select id, e, d, n, t from `" + Target->Schema + "`.`" + table + "`");
    q.Open();
    std::map<int, std::string> actual;
    for (; !q.Eof(); q.Next())
        actual[q.Fields()[0].AsInteger()] = q.Fields()[1].AsString() + "|" + q.Fields()[2].AsString() + "|" +
                                            q.Fields()[3].AsString() + "|" + q.Fields()[4].AsString();
    EXPECT_EQ(test::CompareRows({{1, "a|1.5|1|10:00:00"}, {3, "b|3.5|3|23:00:00"}}, actual), "")
        << writer->WriteMethod;
}

std::vector<TWarningCase> WarningCases() {
    struct TMethod {
        const char* LoadType;
        const char* Forced;
    };
    // Every write method of the native kind: row by row, multi-row inserts, array execution, the
    // bulk load, and the upserts.
    const TMethod native[] = {{"Append", ""},
                              {"Append", "one_by_one"},
                              {"Append", "values_array"},
                              {"Append", "batch_operate"},
                              {"Replace", "loader"},
                              {"Upsert", ""},
                              {"Upsert", "simple_upsert"}};
    // ODBC writes row by row (its dialect has no upsert statement: update then insert), or forced.
    const TMethod odbc[] = {{"Append", ""},
                            {"Append", "one_by_one"},
                            {"Append", "values_array"},
                            {"Append", "batch_operate"},
                            {"Replace", "loader"},
                            {"Upsert", ""}};
    std::vector<TWarningCase> cases;
    for (const TBadValue& bad : kBadValues) {
        for (const TMethod& m : native) cases.push_back({test::kMysql, m.LoadType, m.Forced, bad});
        // The ODBC session is in strict mode whatever the server's configuration says.
        if (bad.SqlMode) continue;
        for (const TKind& kind : {test::kOdbcMariadb, test::kOdbcMariadbDefault})
            for (const TMethod& m : odbc) cases.push_back({kind, m.LoadType, m.Forced, bad});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Mariadb, ServerWarnings, ::testing::ValuesIn(WarningCases()), CaseName);

}  // namespace
}  // namespace quorlix
