// The shared parts of the write executors: the record list, the error log lines, batch sizes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/dac/UDBError.h"
#include "platform/dac/UUniParams.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/write/UBatchOperateExecutor.h"
#include "transfer/write/UDBWriteExecutor.h"
#include "transfer/write/UOneByOneExecutor.h"
#include "transfer/write/URecordList.h"

namespace quorlix {
namespace {

// Under a locale whose decimal separator is a comma, numbers are read with it; whole numbers still
// go as their text, so a 64-bit integer stays exact (a double keeps only 53 bits).
TEST(OneByOneNumbers, CommaLocaleKeepsWholeNumbersExact) {
    TOneByOneExecutor e;
    e.SystemDecimalSeparator = ',';
    TParam p("p");
    e.SetFloatParam(p, "9007199254740993");
    EXPECT_EQ(p.Value().Kind(), TValueKind::vkText);
    EXPECT_EQ(p.AsString(), "9007199254740993");
    e.SetIntegerParam(p, " 9007199254740993 ");
    EXPECT_EQ(p.AsString(), "9007199254740993");
    e.SetFloatParam(p, "1,5");
    EXPECT_EQ(p.Value().Kind(), TValueKind::vkFloat);
    EXPECT_DOUBLE_EQ(p.Value().AsFloat(), 1.5);
    EXPECT_THROW(e.SetFloatParam(p, "1.5x"), EConvertError);
}

TEST(RecordList, ReusesListsAcrossBatches) {
    TRecordList list;
    TStringList row;
    row.Add("a");
    row.Add("b");
    list.Add(row, 10);
    EXPECT_EQ(list.Count(), 1);
    TStringList* first = &list.Get(0);
    EXPECT_EQ(first->LineBreak, "_|_^_");
    EXPECT_EQ(list.RowNo(0), 10);
    list.Reset();
    EXPECT_EQ(list.Count(), 0);
    row.SetString(0, "c");
    list.Add(row, 11);
    EXPECT_EQ(&list.Get(0), first);
    EXPECT_EQ(list.Get(0)[0], "c");
    EXPECT_THROW(list.Get(1), Exception);
    try {
        list.Get(5);
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "TRecordList RecordIndex out of range");
    }
}

class TProbe : public TDBWriteExecutor {
public:
    void SetValue(int, const std::string&) override {}
    void Prepare() override {}
    void Close() override {}
    void WriteRow(int64_t) override {}
};

TEST(WriteExecutor, LogsFiftyDetailedLinesThenOneSummary) {
    TProbe probe;
    const Exception boom("boom");
    for (int i = 0; i < 50; ++i) probe.LogWriteError(boom, "insert 1", i);
    EXPECT_EQ(probe.ErrorList.Count(), 50u);
    EXPECT_EQ(probe.ErrorList[49], "At: 49, boom\r\ninsert 1");
    probe.LogWriteError(boom, "insert 1", 50);
    EXPECT_EQ(probe.ErrorList.Count(), 51u);
    EXPECT_EQ(probe.ErrorList[50], "Write Error Count>50");
    probe.LogWriteError(boom, "insert 1", 51);
    EXPECT_EQ(probe.ErrorList.Count(), 51u);
}

// The statement is left out of the line for Oracle's value too large for its column, whose message
// names the column; the error is told by its code, so a text that only quotes "ORA-12899" keeps it.
struct TErrorLineCase {
    const char* Name;
    std::function<void()> Raise;
    std::string Line;
};
void PrintTo(const TErrorLineCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Name); }

const std::string kTooLarge =
    "ORA-12899: value too large for column \"QX\".\"T\".\"NAME\" (actual: 12, maximum: 10)";

class WriteErrorLine : public ::testing::TestWithParam<TErrorLineCase> {};

TEST_P(WriteErrorLine, KeepsTheStatementUnlessTheErrorNamesTheColumn) {
    TProbe probe;
    try {
        GetParam().Raise();
    } catch (const std::exception& e) {
        probe.LogWriteError(e, "insert into T values (:1)", 3);
    }
    ASSERT_EQ(probe.ErrorList.Count(), 1u);
    EXPECT_EQ(probe.ErrorList[0], GetParam().Line);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, WriteErrorLine,
    ::testing::Values(
        // As the Oracle provider raises it (RaiseOci: the server's text, its ORA number as the code);
        // built here, as there is no Oracle server to make one.
        TErrorLineCase{"OracleValueTooLarge", [] { throw EDatabaseError(kTooLarge, "insert", 12899); },
                       "At: 3, " + kTooLarge},
        TErrorLineCase{
            "OracleOtherError",
            [] {
                throw EDatabaseError("ORA-01400: cannot insert NULL into (\"QX\".\"T\".\"ID\")", "insert",
                                     1400);
            },
            "At: 3, ORA-01400: cannot insert NULL into (\"QX\".\"T\".\"ID\")\r\ninsert into T values (:1)"},
        TErrorLineCase{
            "TextQuotingTheCode",
            [] {
                throw EDatabaseError(
                    "duplicate key value violates unique constraint \"t_pkey\": (note)=(ORA-12899)", "insert",
                    0, "23505");
            },
            "At: 3, duplicate key value violates unique constraint \"t_pkey\": (note)=(ORA-12899)\r\n"
            "insert into T values (:1)"},
        TErrorLineCase{"NoDatabaseError", [] { throw Exception(kTooLarge); },
                       "At: 3, " + kTooLarge + "\r\ninsert into T values (:1)"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(WriteExecutor, BatchSizeByColumnWeights) {
    auto columns = [](int text, int dates, int lobs) {
        std::vector<TFieldType> t;
        for (int i = 0; i < text; ++i) t.push_back(ftString);
        for (int i = 0; i < dates; ++i) t.push_back(ftDate);
        for (int i = 0; i < lobs; ++i) t.push_back(ftMemo);
        return t;
    };
    EXPECT_EQ(CalcBatchSizeOf(columns(10, 0, 0)), 1000);
    EXPECT_EQ(CalcBatchSizeOf(columns(19, 0, 0)), 1000);
    EXPECT_EQ(CalcBatchSizeOf(columns(10, 5, 0)), 800);
    EXPECT_EQ(CalcBatchSizeOf(columns(25, 0, 0)), 600);
    EXPECT_EQ(CalcBatchSizeOf(columns(49, 0, 0)), 200);
    EXPECT_EQ(CalcBatchSizeOf(columns(31, 0, 4)), 100);
}

}  // namespace
}  // namespace quorlix

#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"

namespace quorlix {
namespace {

TEST(WriteExecutor, ReadsTheUseUnicodeOption) {
    TUniConnection connection;
    connection.ProviderName = "SQLite";
    TUniQuery query(&connection);
    TProbe probe;
    probe.Query = &query;
    probe.ReadUseUnicode();
    EXPECT_FALSE(probe.UseUnicode);
    connection.SpecificOptions.SetValue("UseUnicode", "True");
    probe.ReadUseUnicode();
    EXPECT_TRUE(probe.UseUnicode);
    connection.SpecificOptions.SetValue("UseUnicode", "perhaps");
    probe.ReadUseUnicode();
    EXPECT_FALSE(probe.UseUnicode);
}

}  // namespace
}  // namespace quorlix
