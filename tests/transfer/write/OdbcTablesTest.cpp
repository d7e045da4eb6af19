// Tables made over ODBC take what the driver reports: its server's name (one of our kinds: that
// kind's types), its types (SQLGetTypeInfo: a server of no kind of ours) and its longest names. Both
// ways give a table on the real servers behind the PostgreSQL and MariaDB drivers that takes every
// kind of value, read back with the server's own types.
#include <gtest/gtest.h>

#include "WriterTarget.h"
#include "db/USqlExecutor.h"
#include "db/dialect/UODBCTableCreator.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/table/UCreateDestTableCommand.h"
#include "transfer/table/UTableCreateHelper.h"
#include "transfer/table/UTableStruct.h"

namespace quorlix {
namespace {

using test::TKind;

struct TOdbcTablesCase {
    TKind Kind;
    TDBKind ServerKind;  // the kind the driver's DBMS name names
    int NameLimit;
};
void PrintTo(const TOdbcTablesCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Kind); }

class OdbcTables : public ::testing::TestWithParam<TOdbcTablesCase> {
protected:
    void SetUp() override {
        QX_REQUIRE_SERVICE(GetParam().Kind.Service);
        Target = std::make_unique<test::TWriterTarget>(GetParam().Kind);
        Executor.SetConnection(&Target->Connection);
    }
    std::unique_ptr<test::TWriterTarget> Target;
    TUniSqlExecutor Executor;
};

// The columns of the source: name = field type name, as a MongoDB source gives them.
const char* const kColumns[] = {"k=ftInteger", "i=ftInteger", "big=ftLargeint", "d=ftFloat", "b=ftBoolean",
                                "s=ftString",  "m=ftMemo",    "dt=ftDateTime",  "day=ftDate"};

TEST_P(OdbcTables, TypesAndNameLimitComeFromTheDriver) {
    const TOdbcTablesCase& c = GetParam();
    TODBCTableCreator creator;
    creator.SetSqlExecutor(&Executor);
    EXPECT_EQ(creator.ServerKind, c.ServerKind);
    EXPECT_EQ(creator.GetMaxFieldNameLength(), c.NameLimit);
    EXPECT_EQ(creator.GetMaxTableNameLength(), c.NameLimit);
    const std::string longName(100, 'n');
    EXPECT_EQ(creator.GetValidFieldName(longName).size(), static_cast<size_t>(c.NameLimit));

    const std::vector<TODBCDBHelper::TDataType> types = TODBCDBHelper::ReadDataTypes(&Target->Connection);
    ASSERT_FALSE(types.empty());

    TStringList columns;
    for (const char* column : kColumns) columns.Add(column);
    // Both ways: the kind's types, and the driver's own for a server of no kind of ours.
    for (const bool byDriverTypes : {false, true}) {
        SCOPED_TRACE(byDriverTypes ? "driver types" : "kind types");
        TTableCreateHelper helper;
        helper.MapFieldTypes(columns, true, "ODBC", &creator);
        if (byDriverTypes) {
            helper.FieldTypes.Clear();
            for (const char* column : kColumns) {
                const std::string line = column;
                const std::string type =
                    TODBCTableCreator::TypeOfDriverTypes(line.substr(line.find('=') + 1), types);
                EXPECT_NE(type, "") << line;
                helper.FieldTypes.Add(line.substr(0, line.find('=')) + "=" + type);
            }
        }
        for (size_t i = 0; i < helper.FieldTypes.Count(); ++i)
            if (helper.FieldTypes.Names(i) != "s") {
                EXPECT_NE(LowerCase(helper.FieldTypes.ValueFromIndex(i)), "varchar(255)")
                    << helper.FieldTypes[i];
            }
        const std::string table = test::UniqueName("made");
        TCreateDestTableCommand command("ODBC", &Executor);
        std::string created;
        command.CreateFromColumns(Target->Schema, table, helper.FieldTypes, created, "k");
        ASSERT_EQ(created, table);

        TTableStruct tableStruct;
        Target->DescribeFromServer(tableStruct, table, "Append");
        auto writer = test::MakeWriter(Target->Connection, "");
        writer->SetTableStruct(&tableStruct);
        const std::string longText(300000, 'x');
        // The first time type a driver lists may keep whole seconds (MariaDB's DATETIME, which
        // fails a value with milliseconds by name, as its native kind does): that way the date-time
        // has none.
        const std::string dtValue = byDriverTypes ? "2024-05-06 07:08:09" : "2024-05-06 07:08:09.123";
        const test::TRunResult result = test::RunRows(
            *writer, {{"1", "5", "9007199254740993", "1.25", "True", "it's", longText, dtValue, "2024-05-06"},
                      {"2", "-7", "-9223372036854775808", "-0.5", "False", "", "", "", ""}});
        EXPECT_EQ(result.Errors, 0) << result.Messages.substr(0, 2000);
        EXPECT_EQ(result.CloseError, "");

        auto n = [&](const char* name) { return Target->Helper->QuoteName(name); };
        TUniQuery q(&Target->Connection);
        q.SetSQL("select " + n("i") + "," + n("big") + "," + n("d") + "," + n("b") + "," + n("s") + "," +
                 n("m") + " from " + Target->Table(table) + " order by " + n("k"));
        q.Open();
        ASSERT_FALSE(q.Eof());
        EXPECT_EQ(q.Fields()[0].AsInteger(), 5);
        EXPECT_EQ(q.Fields()[1].AsLargeInt(), 9007199254740993LL);
        EXPECT_EQ(q.Fields()[2].AsFloat(), 1.25);
        EXPECT_TRUE(q.Fields()[3].AsBoolean());
        EXPECT_EQ(q.Fields()[4].AsString(), "it's");
        EXPECT_TRUE(q.Fields()[5].AsString() == longText) << q.Fields()[5].AsString().size();
        q.Next();
        ASSERT_FALSE(q.Eof());
        EXPECT_EQ(q.Fields()[1].AsLargeInt(), INT64_MIN);
        EXPECT_EQ(q.Fields()[2].AsFloat(), -0.5);
        EXPECT_FALSE(q.Fields()[3].AsBoolean());
        // The date-time as it was, compared by the server.
        const std::string dt = n("dt") + " = '" + dtValue + "'";
        TUniQuery dates(&Target->Connection);
        dates.SetSQL("select count(*) from " + Target->Table(table) + " where " + dt + " and " + n("day") +
                     " = '2024-05-06'");
        dates.Open();
        EXPECT_EQ(dates.Fields()[0].AsInteger(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, OdbcTables,
    ::testing::Values(TOdbcTablesCase{test::kOdbcPostgres, TDBKind::dkPostgreSQL, 63},
                      TOdbcTablesCase{test::kOdbcMariadb, TDBKind::dkMySQL, 64},
                      TOdbcTablesCase{test::kOdbcPostgresDefault, TDBKind::dkPostgreSQL, 63},
                      TOdbcTablesCase{test::kOdbcMariadbDefault, TDBKind::dkMySQL, 64}),
    [](const ::testing::TestParamInfo<TOdbcTablesCase>& info) { return std::string(info.param.Kind.Dsn); });

}  // namespace
}  // namespace quorlix
