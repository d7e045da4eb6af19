/*
 * Checks the provider helpers shared by every provider, using classes that record calls instead of
 * reaching a server. TCountingCursor returns consecutive integers and counts its reads, showing
 * how a streaming cursor serves buffered rows first and how Detach pulls the rest into memory.
 * ForEachArrayRow is checked for summing reported counts and for tagging a failure with its
 * absolute row. TRecordingStatement captures what ExecuteRowByRow and LoadThroughArray hand to a
 * statement: rows, last insert ids, parameter names, types and values.
 */
#include <gtest/gtest.h>

#include "platform/dac/UDBError.h"
#include "platform/dac/UUniParams.h"
#include "platform/dac/UUniProvider.h"

namespace quorlix {
namespace {

// A result of `total` rows (one integer column) that the test reads in turns with Detach.
class TCountingCursor : public TStreamingCursor {
public:
    explicit TCountingCursor(int total) : Total(total) { Cols.push_back(MetaColumn("N", ftInteger)); }
    const std::vector<TColumnDesc>& Columns() const override { return Cols; }
    int Reads = 0;
    int FailAt = -1;

private:
    // Rows remain on the connection while Next has not reached Total.
    bool Streaming() const override { return Next < Total; }
    // Every call is counted, the failing one too, and the row at FailAt throws before Next
    // advances.
    bool ReadRow(TRow& row) override {
        ++Reads;
        if (Next == FailAt) throw EDatabaseError("read failed");
        row.resize(1);
        row[0].SetInteger(Next++);
        return true;
    }
    std::vector<TColumnDesc> Cols;
    int Total;
    int Next = 0;
};

// Fetches blocks until Fetch returns 0. Only the first n rows of block hold this round's data,
// whatever its size.
std::vector<int64_t> Drain(IProviderCursor& c, size_t blockSize) {
    std::vector<int64_t> out;
    std::vector<TRow> block;
    while (size_t n = c.Fetch(block, blockSize))
        for (size_t i = 0; i < n; ++i) out.push_back(block[i][0].AsLargeInt());
    return out;
}

TEST(StreamingCursor, HandsOutBufferedRowsFirstThenStreamsTheRest) {
    TCountingCursor c(7);
    std::vector<TRow> block;
    ASSERT_EQ(c.Fetch(block, 2), 2u);
    EXPECT_EQ(block[1][0].AsInteger(), 1);
    c.Detach();  // the session needs the connection: rows 2..6 go to memory
    // The 2 rows fetched and the 5 Detach read add up to 7, so each row was read exactly once.
    EXPECT_EQ(c.Reads, 7);
    EXPECT_EQ(Drain(c, 3), (std::vector<int64_t>{2, 3, 4, 5, 6}));
    EXPECT_EQ(c.Fetch(block, 3), 0u);
    c.Detach();  // nothing left: harmless
    // A second Detach reads no further row.
    EXPECT_EQ(c.Reads, 7);
}

TEST(StreamingCursor, ReadErrorsReachTheCaller) {
    TCountingCursor c(5);
    // The first fetch of 2 gets rows 0 and 1. The next fetch reaches row 3 and its error passes
    // through Fetch.
    c.FailAt = 3;
    std::vector<TRow> block;
    EXPECT_EQ(c.Fetch(block, 2), 2u);
    EXPECT_THROW(c.Fetch(block, 5), EDatabaseError);
}

// The callback runs for rows offset .. offset+count-1, and a negative count it returns adds
// nothing. Rows 10, 12 and 13 give 3 × 2 = 6. A database error thrown for a row gets that absolute
// row as FailedRow and keeps its message. A count of 0 makes no calls and sums to 0.
TEST(ForEachArrayRow, SumsReportedRowsAndNamesTheFailingRow) {
    std::vector<size_t> seen;
    int64_t total = ForEachArrayRow(10, 4, [&](size_t r) -> int64_t {
        seen.push_back(r);
        return r == 11 ? -1 : 2;  // row 11 reports no count
    });
    EXPECT_EQ(seen, (std::vector<size_t>{10, 11, 12, 13}));
    EXPECT_EQ(total, 6);
    try {
        ForEachArrayRow(5, 10, [&](size_t r) -> int64_t {
            if (r == 8) throw EDatabaseError("duplicate key");
            return 1;
        });
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.FailedRow, 8);
        EXPECT_STREQ(e.what(), "duplicate key");
    }
    EXPECT_EQ(ForEachArrayRow(0, 0, [](size_t) -> int64_t { return 1; }), 0);
}

// Records what the shared array paths hand to a statement.
class TRecordingStatement : public IProviderStatement {
public:
    // A negative id throws, row 2 reports no count (-1), and each row leaves 100 + row as its
    // insert id.
    void Execute(const TParams& params, size_t row, const TExecOptions&, TExecResult& result) override {
        if (params[0].Items(row).AsInteger() < 0) throw EDatabaseError("negative id");
        Rows.push_back(row);
        result.RowsAffected = row == 2 ? -1 : 1;
        result.LastInsertId = static_cast<int64_t>(100 + row);
    }
    // Records the names and types of both parameters, and the values of the second, for rows
    // offset .. offset+count-1.
    void ExecuteArray(const TParams& params, size_t count, size_t offset, const TExecOptions&,
                      TExecResult&) override {
        ASSERT_EQ(params.Count(), 2u);
        Names = {params[0].Name, params[1].Name};
        Types = {params[0].DataType, params[1].DataType};
        for (size_t r = offset; r < offset + count; ++r) Values.push_back(params[1].Items(r).Value());
    }
    std::vector<size_t> Rows;
    std::vector<std::string> Names;
    std::vector<TFieldType> Types;
    std::vector<TDBValue> Values;
};

TEST(ExecuteRowByRow, RunsEachRowAndKeepsTheLastInsertId) {
    TParams p;
    p.Add("id");
    p.SetArraySize(6);
    for (size_t i = 0; i < 6; ++i) p[0].Items(i).SetAsInteger(static_cast<int>(i));
    TRecordingStatement st;
    TExecResult r;
    // A count of 4 from offset 1 runs rows 1 to 4. The counts are 1, -1, 1 and 1, and the -1 is
    // left out, giving 3. The insert id is the last row's, 100 + 4 = 104.
    ExecuteRowByRow(st, p, 4, 1, TExecOptions(), r);
    EXPECT_EQ(st.Rows, (std::vector<size_t>{1, 2, 3, 4}));
    EXPECT_EQ(r.RowsAffected, 3);  // row 2 reported no count
    EXPECT_EQ(r.LastInsertId, 104);
    p[0].Items(5).SetAsInteger(-1);
    try {
        // Rows 1 to 5 run, and row 5 now holds -1, so the failure names row 5.
        ExecuteRowByRow(st, p, 5, 1, TExecOptions(), r);
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.FailedRow, 5);
    }
}

// Parameters are named p0, p1 by column position and typed from the loader columns. A default
// TDBValue in a row arrives as a null array item.
TEST(LoadThroughArray, RowsBecomeTypedParameterArrays) {
    std::vector<TLoaderColumn> cols{{"id", ftInteger, 0}, {"data", ftBlob, 0}};
    std::vector<TRow> rows{{TDBValue::Integer(1), TDBValue::Bytes("a")}, {TDBValue::Integer(2), TDBValue()}};
    TRecordingStatement st;
    LoadThroughArray(st, cols, rows);
    EXPECT_EQ(st.Names, (std::vector<std::string>{"p0", "p1"}));
    EXPECT_EQ(st.Types, (std::vector<TFieldType>{ftInteger, ftBlob}));
    ASSERT_EQ(st.Values.size(), 2u);
    EXPECT_EQ(st.Values[0], TDBValue::Bytes("a"));
    EXPECT_TRUE(st.Values[1].IsNull());
}

}  // namespace
}  // namespace quorlix
