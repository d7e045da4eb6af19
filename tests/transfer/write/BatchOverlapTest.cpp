// The values-array writer sends a full batch and goes back to the row loop; the batch is collected
// when the next one is full. These tests pin what that may not change: a failed batch is replayed
// row by row before the next batch reaches the table, a failure raised while a later row is being
// written names the rows of the failed batch only (the row in hand stays queued and is written
// later), and Flush and the writer's close finish what is outstanding.
#include <gtest/gtest.h>

#include "QxTestEnv.h"
#include "WriterTarget.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/table/UTableStruct.h"

namespace quorlix {
namespace {

using test::TKind;
using test::TWriterTarget;

// Rows per batch of the test table (6 columns: a date and a text column weigh more; see
// CalcBatchSizeOf).
constexpr int kBatch = 1000;

class BatchOverlap : public ::testing::TestWithParam<TKind> {
protected:
    void SetUp() override {
        QX_REQUIRE_KIND(GetParam());
        Target = std::make_unique<TWriterTarget>(GetParam());
        Table = Target->CreatePeople();
    }
    // An Append writer with the method the three targets' writers choose for it.
    void Open(test::TForcedWriter& writer, TTableStruct& tableStruct) {
        Target->Describe(tableStruct, Table, "Append");
        writer.Forced = "values_array";
        writer.SetConnection(&Target->Connection);
        writer.SetTableStruct(&tableStruct);
        writer.BeforeWork();
        ASSERT_EQ(writer.WriteMethod, "values_array");
    }
    static void Put(TDataWriter& writer, const std::vector<std::string>& row) {
        writer.NewRecord();
        for (size_t i = 0; i < row.size(); ++i) writer.SetValue(static_cast<int>(i), row[i]);
        writer.Write();
    }
    std::unique_ptr<TWriterTarget> Target;
    std::string Table;
};

std::string WithName(const std::string& expected, const std::string& name) {
    return name + expected.substr(expected.find('|'));
}

// Batch 0 holds a duplicate of a seeded key (id 5) and id 1500; batch 1 holds id 1500 again. Batch
// 0 fails and is replayed before batch 1 is written, so its 1500 is the one in the table and batch
// 1's is the bad row. Each failure is raised once, with its own rows: batch 0's when batch 1 is full
// (at the row that fills it, which is not failed), batch 1's at Flush; the rows the run counts as
// written are exactly the rows the table got.
TEST_P(BatchOverlap, FailedBatchIsReplayedBeforeTheNextOneIsWritten) {
    Target->Seed(Table, 5, 5);
    TTableStruct tableStruct;
    test::TForcedWriter writer;
    Open(writer, tableStruct);
    std::map<int, std::string> expected;
    struct TFailure {
        int AtRow;  // -1: Flush
        int64_t Count;
        std::string Rows;
    };
    std::vector<TFailure> failures;
    auto record = [&](int atRow) {
        ASSERT_TRUE(writer.IsBatchWrite());
        failures.push_back({atRow, writer.GetErrorCount(), writer.GetFailedRowsText()});
    };
    const int rows = 2 * kBatch + kBatch / 2;
    for (int n = 0; n < rows; ++n) {
        int id = n + 1;
        std::vector<std::string> row = test::PeopleRow(id);
        std::string name = row[1];
        if (n == kBatch / 2) {
            id = 1500;
            name = "first 1500";
        } else if (id == 1500) {
            name = "second 1500";
        }
        row = test::PeopleRow(id);
        row[1] = name;
        if (!expected.count(id)) expected[id] = WithName(test::PeopleExpected(id), name);
        try {
            Put(writer, row);
        } catch (const Exception&) {
            record(n);
        }
    }
    expected[5] = test::OldExpected();
    try {
        writer.Flush();
    } catch (const Exception&) {
        record(-1);
    }
    EXPECT_NO_THROW(writer.AfterWork());

    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].AtRow, 2 * kBatch - 1);
    EXPECT_EQ(failures[0].Count, 1);
    EXPECT_NE(failures[0].Rows.find("name 5"), std::string::npos) << failures[0].Rows;
    EXPECT_EQ(failures[0].Rows.find("1500"), std::string::npos) << failures[0].Rows;
    EXPECT_EQ(failures[1].AtRow, -1);
    EXPECT_EQ(failures[1].Count, 1);
    EXPECT_NE(failures[1].Rows.find("second 1500"), std::string::npos) << failures[1].Rows;
    EXPECT_EQ(test::CompareRows(expected, Target->Rows(Table)), "");
    // The row loop counts every handled row converted unless a failure counted it.
    const int64_t errors = failures[0].Count + failures[1].Count;
    EXPECT_EQ(Target->Count(Table) - 1, rows - errors);  // less the seeded row
}

// Under an error limit that one batch could use up, the batch is answered before the row loop
// goes on: its failure is raised at the row that filled it, and no later row is sent; with room
// for a whole batch of failures it overlaps again.
TEST_P(BatchOverlap, ErrorLimitAnswersTheBatchAtTheRowThatFilledIt) {
    struct TCase {
        int64_t Allowance;
        int FailsAtRow;
    };
    for (const TCase c : {TCase{3, kBatch - 1}, TCase{kBatch, 2 * kBatch - 1}}) {
        Target->Exec("delete from " + Target->Table(Table));
        Target->Seed(Table, 5, 5);
        TTableStruct tableStruct;
        test::TForcedWriter writer;
        Open(writer, tableStruct);
        int failedAt = -2;
        for (int n = 0; n < 2 * kBatch && failedAt < 0; ++n) {
            writer.SetFailureAllowance(c.Allowance);
            try {
                Put(writer, test::PeopleRow(n + 1));
            } catch (const Exception&) {
                failedAt = n;
                EXPECT_EQ(writer.GetErrorCount(), 1);
                EXPECT_NE(writer.GetFailedRowsText().find("name 5"), std::string::npos);
            }
        }
        EXPECT_EQ(failedAt, c.FailsAtRow) << c.Allowance;
        if (c.Allowance < kBatch) {
            // Stopped there: the rows of batch 0 but the seeded key are in, nothing of a later batch.
            EXPECT_EQ(Target->Count(Table), kBatch);
        }
        writer.Flush();
        EXPECT_NO_THROW(writer.AfterWork());
    }
}

// The failures found while a row is written count against the allowance told before it: batch 0's
// failure, collected when batch 1 is full, leaves less room than batch 1 has rows, so batch 1 is
// answered in the same call and its failure is raised with batch 0's.
TEST_P(BatchOverlap, FailuresOfTheSameCallUseUpTheAllowance) {
    Target->Seed(Table, 5, 5);
    Target->Seed(Table, kBatch + 5, kBatch + 5);
    TTableStruct tableStruct;
    test::TForcedWriter writer;
    Open(writer, tableStruct);
    int failedAt = -1;
    int64_t failedCount = 0;
    for (int n = 0; n < 2 * kBatch; ++n) {
        writer.SetFailureAllowance(kBatch);
        try {
            Put(writer, test::PeopleRow(n + 1));
        } catch (const Exception&) {
            failedAt = n;
            failedCount = writer.GetErrorCount();
        }
    }
    EXPECT_EQ(failedAt, 2 * kBatch - 1);
    EXPECT_EQ(failedCount, 2);
    writer.Flush();
    EXPECT_NO_THROW(writer.AfterWork());
    EXPECT_EQ(Target->Count(Table), 2 * kBatch);  // the two seeded rows and 1998 written
}

// Whatever the run stops at - a full batch just sent, or a row boundary inside a batch - the rows
// handed to the writer are in the table once it is flushed (when the loop ran to a Flush) and closed.
TEST_P(BatchOverlap, FlushAndCloseFinishTheOutstandingBatch) {
    struct TStop {
        int Rows;
        bool Flush;
    };
    for (const TStop stop :
         {TStop{kBatch, false}, TStop{kBatch + kBatch / 2, true}, TStop{2 * kBatch, true}}) {
        Target->Exec("delete from " + Target->Table(Table));
        TTableStruct tableStruct;
        test::TForcedWriter writer;
        Open(writer, tableStruct);
        std::map<int, std::string> expected;
        for (int id = 1; id <= stop.Rows; ++id) {
            Put(writer, test::PeopleRow(id));
            expected[id] = test::PeopleExpected(id);
        }
        if (stop.Flush) writer.Flush();
        EXPECT_NO_THROW(writer.AfterWork()) << stop.Rows;
        EXPECT_EQ(test::CompareRows(expected, Target->Rows(Table)), "") << stop.Rows;
    }
}

INSTANTIATE_TEST_SUITE_P(AllKinds, BatchOverlap,
                         ::testing::Values(test::kSqlite, test::kPostgres, test::kMysql),
                         [](const ::testing::TestParamInfo<TKind>& info) {
                             return std::string(info.param.DBType);
                         });

}  // namespace
}  // namespace quorlix
