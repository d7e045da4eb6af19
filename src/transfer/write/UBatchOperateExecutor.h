#pragma once
// TBatchOperateExecutor: rows go through the array execution of the data-access layer: one INSERT
// whose parameters hold arrays of values, executed once per batch (up to 1000 rows, fewer for wide
// tables, and as soon as the rows held pass kBatchBytes of values). The rows of the batch are kept; when the
// array execution fails (it writes all rows or none), the batch is rolled back where a transaction was used
// and replayed row by row through a one-by-one executor, so only the bad rows fail. Their values, count and
// run numbers are reported by an exception "Write error at index: ..." (see TDBWriteExecutor). The replay
// stops at the failure that passes the error limit (PassesErrorLimit): the rows after it are not written.
#include <memory>
#include <vector>

#include "platform/dac/UFieldTypes.h"
#include "transfer/write/UDBWriteExecutor.h"
#include "transfer/write/URecordList.h"

namespace quorlix {

class TOneByOneExecutor;
class TParam;
class TUniQuery;

// Rows per batch for a column list: weights 2 for a date/time column, 5 for a LOB column, 1 for
// any other; below 20 -> 1000, 20-24 -> 800, 25-29 -> 600, 30-34 -> 500, 35-39 -> 400,
// 40-44 -> 300, 45-49 -> 200, 50 and more -> 100.
int64_t CalcBatchSizeOf(const std::vector<TFieldType>& fieldTypes);

class TBatchOperateExecutor : public TDBWriteExecutor {
public:
    TBatchOperateExecutor();
    ~TBatchOperateExecutor() override;

    std::vector<TFieldType> FieldTypes;
    std::unique_ptr<TUniQuery> ReplayQuery;
    TRecordList RecordList;
    std::unique_ptr<TOneByOneExecutor> OneByOne;

    void SetValue(int index, const std::string& value) override;
    void Flush() override;
    void Prepare() override;
    // Nothing is left to write; the failure description of the last batch is cleared.
    void Close() override { ClearFailure(); }
    void WriteRow(int64_t rowNo) override;
    // The rows of the batch being filled.
    TUnsettledRows UnsettledRows() const override { return {RecordList.Count(), 0}; }

    // Whether the batches run in a transaction (ArrayBatchesInTransaction of the row of the
    // connection's provider name, UDialectTraits.h), as set by Prepare.
    bool UsesTransaction() const { return InTransaction; }
    void InitParams();
    void CalcBatchSize();
    void ExecureBatch(int64_t count);
    void RunOneByOne();

private:
    void SetElement(int index, const std::string& value);
    void RecordFailedRow(int64_t i, const std::exception& error, std::string& numbers);
    // Parameter of column i (not owned).
    std::vector<TParam*> Params;
    bool InTransaction = false;
    std::string Bytes;     // a decoded binary value, kept for its buffer
    std::string DateText;  // a date text, kept for its buffer
};

}  // namespace quorlix
