// Rows larger than a third of a batch's byte bound (TDBWriteExecutor::kBatchBytes): the write
// methods the targets use for them go out in groups of a few rows long before their row counts
// would send them (BatchSize rows per statement, the commit interval, the rows in flight), every
// row arrives whole, and a failing row among them is still replayed alone and kept for the bad-row
// file with its values.
#include <gtest/gtest.h>

#include "QxTestEnv.h"
#include "WriterTarget.h"
#include "app/UDataStructUtil.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/table/UTableStruct.h"
#include "transfer/write/UDBWriteExecutor.h"

namespace quorlix {
namespace {

using test::TKind;
using test::TWriterTarget;

constexpr int kRows = 8;
constexpr int kFailingId = 2;  // seeded before: its insert breaks the key

struct TLargeCase {
    TKind Kind;
    const char* Method;
    // What shows that the rows went out in groups before the end:
    //   committed: another connection sees rows committed before Flush (the rows are written in
    //     statements, or transactions, of a few rows each);
    //   answered: the failure of the failing row is raised by a later row's Write, before Flush
    //     (the rows are sent ahead of their answers, a few at a time).
    bool Committed;
    bool Answered;
};
void PrintTo(const TLargeCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.Kind) << " " << ::testing::PrintToString(c.Method);
}

std::string CaseName(const ::testing::TestParamInfo<TLargeCase>& info) {
    return std::string(info.param.Kind.DBType) + "_" + info.param.Method;
}

// The long text of row id: a third of the byte bound and a little more, so that three rows pass it.
std::string LongNote(int id) {
    std::string note(TDBWriteExecutor::kBatchBytes / 3 + 1000, static_cast<char>('a' + id));
    note.replace(10, 4, "it's");
    return note;
}

// MariaDB's "text" holds 64 KiB, less than a long note; the other targets' text columns take any
// length. The column is declared longtext then, and the table structure says so, as the catalogue
// would (the writer refuses a value longer than the declared type holds).
void WidenNote(TWriterTarget& target, const std::string& table) {
    if (std::string(target.Kind.DBType) == "MySQL")
        target.Exec("alter table " + target.Table(table) + " modify " + target.Helper->QuoteName("note") +
                    " longtext");
}

void DeclareWideNote(const TWriterTarget& target, TTableStruct& tableStruct) {
    if (std::string(target.Kind.DBType) == "MySQL")
        tableStruct.FieldProperties().FieldDBTypes.SetValue("note", "longtext");
}

class LargeRows : public ::testing::TestWithParam<TLargeCase> {};

TEST_P(LargeRows, GoOutInSmallGroupsAndAllArrive) {
    const TLargeCase& c = GetParam();
    QX_REQUIRE_KIND(c.Kind);
    TWriterTarget target(c.Kind);
    const std::string table = target.CreatePeople();
    WidenNote(target, table);
    target.Seed(table, kFailingId, kFailingId);

    TTableStruct tableStruct;
    target.Describe(tableStruct, table, "Append");
    DeclareWideNote(target, tableStruct);
    test::TForcedWriter writer;
    writer.Forced = c.Method;
    writer.SetConnection(&target.Connection);
    writer.SetTableStruct(&tableStruct);
    writer.BeforeWork();
    ASSERT_EQ(writer.WriteMethod, c.Method);

    std::map<int, std::string> expected;
    std::vector<int> raisedAt;  // 0-based rows whose Write raised; -1: Flush
    std::string badRows;
    int64_t failedRows = 0;
    auto failed = [&](int at) {
        raisedAt.push_back(at);
        if (writer.IsBatchWrite()) {
            failedRows += writer.GetErrorCount();
            badRows += writer.GetFailedRowsText();
        } else {
            failedRows += 1;
        }
    };
    for (int n = 0; n < kRows; ++n) {
        const int id = n + 1;
        std::vector<std::string> row = test::PeopleRow(id);
        const std::string plain = test::PeopleExpected(id);
        const std::string note = row[5] == "null" ? "-" : row[5];
        row[5] = LongNote(id);
        if (id != kFailingId) expected[id] = plain.substr(0, plain.size() - note.size()) + row[5];
        writer.NewRecord();
        for (size_t i = 0; i < row.size(); ++i) writer.SetValue(static_cast<int>(i), row[i]);
        try {
            writer.Write();
        } catch (const Exception&) {
            failed(n);
        }
    }
    const std::unique_ptr<TUniConnection> other = target.Connect();
    const int64_t committedBeforeFlush = target.Count(table, other.get());
    if (writer.IsBatchWrite()) {
        try {
            writer.Flush();
        } catch (const Exception&) {
            failed(-1);
        }
    }
    EXPECT_NO_THROW(writer.AfterWork());

    expected[kFailingId] = test::OldExpected();
    EXPECT_EQ(test::CompareRows(expected, target.Rows(table)), "");
    ASSERT_EQ(raisedAt.size(), 1u);
    EXPECT_EQ(failedRows, 1);
    if (writer.IsBatchWrite() || c.Answered) {
        // Kept for the bad-row file with its own long value, and no other row's.
        // (its first bytes, before the apostrophe that a literal doubles)
        EXPECT_NE(badRows.find(LongNote(kFailingId).substr(0, 10)), std::string::npos);
        EXPECT_EQ(badRows.find(LongNote(kFailingId + 1).substr(0, 10)), std::string::npos);
    }
    // Seeded row and at least the first three rows but the failing one.
    if (c.Committed) {
        EXPECT_GE(committedBeforeFlush, 3);
    }
    if (c.Answered) {
        EXPECT_GE(raisedAt[0], kFailingId);
        EXPECT_LT(raisedAt[0], kRows - 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    AllKinds, LargeRows,
    ::testing::Values(TLargeCase{test::kSqlite, "values_array", true, true},
                      TLargeCase{test::kPostgres, "values_array", true, true},
                      TLargeCase{test::kMysql, "values_array", true, true},
                      // Rows since the last commit are kept for a replay: they commit sooner.
                      TLargeCase{test::kSqlite, "one_by_one", true, false},
                      TLargeCase{test::kMysql, "one_by_one", true, false},
                      // Each row commits alone; the rows in flight are bounded in bytes.
                      TLargeCase{test::kPostgres, "one_by_one", false, true}),
    CaseName);

// The writer's rows are moved, not copied, into the rows kept for a replay and the rows in flight:
// a large row that fails still reaches its literal retry and the bad-row text whole, with its own
// values, and every other row arrives whole. The failing row breaks a unique index on name (an
// earlier row holds its name), which the upsert of its key does not cover.
struct TFailedLargeCase {
    TKind Kind;
    const char* LoadType;
    const char* Forced;  // the write method forced on the writer, "" for its own choice
    // Rows that may still fail (the writer's failure allowance, -1: no limit). 0 with rows in
    // flight: each row is answered in its own Write, and the failing one is retried from the
    // values its place in flight kept.
    int64_t Allowance;
    // The failure comes back as a group of one (rows in flight), not as the failure of the row
    // being written.
    bool Group;
};
void PrintTo(const TFailedLargeCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.Kind) << " " << ::testing::PrintToString(c.LoadType);
}

class FailedLargeRows : public test::TKindTargetTest<TFailedLargeCase> {};

TEST_P(FailedLargeRows, KeepTheirWholeValuesForTheRetryAndTheBadRows) {
    const TFailedLargeCase& c = GetParam();
    TWriterTarget& target = *Target;
    const std::string table = target.CreatePeople();
    const std::string index = "ux_" + table;
    WidenNote(target, table);
    target.Exec("create unique index " + index + " on " + target.Table(table) + " (" +
                target.Helper->QuoteName("name") + ")");
    target.Seed(table, 100, 100);
    const std::string failingName = test::PeopleRow(kFailingId)[1];
    target.Exec("update " + target.Table(table) + " set " + target.Helper->QuoteName("name") + " = '" +
                failingName + "'");
    // The message of the failing row's own statement names the index (SQLite: the constraint).
    const std::string named = std::string(c.Kind.DBType) == "SQLite" ? "UNIQUE constraint failed" : index;

    TTableStruct tableStruct;
    target.Describe(tableStruct, table, c.LoadType);
    DeclareWideNote(target, tableStruct);
    auto writer = test::MakeWriter(target.Connection, c.Forced);
    writer->SetTableStruct(&tableStruct);
    writer->BeforeWork();
    ASSERT_EQ(writer->WriteMethod, "one_by_one");

    std::map<int, std::string> expected;
    std::string failingRowText, badRows, messages;
    int64_t failedRows = 0;
    auto failed = [&](const Exception& e) {
        messages += e.Message() + "\n";
        if (writer->IsBatchWrite()) {
            failedRows += writer->GetErrorCount();
            badRows += writer->GetFailedRowsText();
            messages += writer->GetErrorsText();
        } else {
            failedRows += 1;
        }
    };
    for (int id = 1; id <= kRows; ++id) {
        std::vector<std::string> row = test::PeopleRow(id);
        const std::string plain = test::PeopleExpected(id);
        const std::string note = row[5] == "null" ? "-" : row[5];
        row[5] = LongNote(id);
        if (id != kFailingId) expected[id] = plain.substr(0, plain.size() - note.size()) + row[5];
        TStringList values;
        for (const std::string& v : row) values.Add(v);
        if (id == kFailingId) failingRowText = QuotedCommaList(values) + "\r\n";
        writer->NewRecord();
        for (size_t i = 0; i < row.size(); ++i) writer->SetValue(static_cast<int>(i), row[i]);
        writer->SetFailureAllowance(c.Allowance);
        try {
            writer->Write();
        } catch (const Exception& e) {
            failed(e);
        }
    }
    if (writer->IsBatchWrite()) {
        try {
            writer->Flush();
        } catch (const Exception& e) {
            failed(e);
        }
    }
    EXPECT_NO_THROW(writer->AfterWork());

    expected[100] = failingName + test::OldExpected().substr(3);
    EXPECT_EQ(test::CompareRows(expected, target.Rows(table)), "");
    EXPECT_EQ(failedRows, 1) << messages;
    EXPECT_NE(messages.find(named), std::string::npos) << messages.substr(0, 2000);
    // A failure of rows in flight: its bad-row text is the failing row's, whole.
    if (c.Group) {
        EXPECT_TRUE(badRows == failingRowText) << badRows.size() << " bytes: " << badRows.substr(0, 80);
    } else {
        EXPECT_EQ(badRows, "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    AllKinds, FailedLargeRows,
    ::testing::Values(
        // Rows in flight; the failure comes back with a later row's Write, as a group of one.
        TFailedLargeCase{test::kPostgres, "Append", "one_by_one", -1, true},
        TFailedLargeCase{test::kPostgres, "Upsert", "", -1, true},
        TFailedLargeCase{test::kPostgres, "Upsert", "", 0, false},
        // Rows kept for a replay until their commit (MariaDB: update, then insert).
        TFailedLargeCase{test::kSqlite, "Upsert", "", -1, false},
        TFailedLargeCase{test::kMysql, "Upsert", "", -1, false}),
    [](const ::testing::TestParamInfo<TFailedLargeCase>& info) {
        return std::string(info.param.Kind.DBType) + "_" + info.param.LoadType +
               (info.param.Allowance == 0 ? "_each_answered" : "");
    });

}  // namespace
}  // namespace quorlix
