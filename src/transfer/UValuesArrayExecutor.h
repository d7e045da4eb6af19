#pragma once
// TValuesArrayExecutor: a batch of rows is one INSERT statement with a list of literal value rows
// ("insert into T (...) values (...), (...), ..."; Oracle: "insert all into ... into ... select 1
// from dual"). The literals come from the SQL creator. When the statement of a batch fails, its rows
// are executed one statement at a time so that only the bad rows fail; they are reported by an
// exception "Write error at index: ..." with their count, run numbers and literals (see
// TDBWriteExecutor). No row is skipped silently: duplicates and other refusals are failures.
// The executor starts no transaction of its own. A batch statement that breaks the connection is
// not replayed: its rows are in doubt (it commits on its own), those of later batches surely
// failed (see TDBWriteExecutor).
#include <memory>
#include <string>
#include <vector>

#include "transfer/UDBWriteExecutor.h"
#include "transfer/USqlCreator.h"

namespace quorlix {

class TUniQuery;

class TValuesArrayExecutor : public TDBWriteExecutor {
public:
    TValuesArrayExecutor();
    ~TValuesArrayExecutor() override;

    // Written once per batch.
    std::string Head;
    // One row with the parameters of every column.
    std::string RowTemplate;
    std::string CurrentRow;
    // The rows of the current batch, joined.
    std::string Collected;
    // The connection's provider name in lower case.
    std::string ProviderName;
    std::unique_ptr<TUniQuery> ReplayQuery;

    void SetValue(int index, const std::string& value) override;
    void Flush() override;
    void Prepare() override;
    // Nothing is left to write; the failure description of the last batch is cleared.
    void Close() override { ClearFailure(); }
    void WriteRow(int64_t rowNo) override;

    void CalcBatchSize();
    void RunBatchSql();
    void RunOneByOne();
    std::string MakeSingleSql(const std::string& row) const;
    void ExecuteSingle(const std::string& sql, const std::string& row);
    // A row text's literals, as the bad-row file keeps them.
    std::string RowLiterals(const std::string& row) const;
    // Rows held for the next batch.
    int64_t RowCount() const { return static_cast<int64_t>(RowStarts.size()); }

private:
    void ClearBatch();
    std::string RowText(size_t i) const;
    TSqlTemplate Template;
    // Where each row begins in Collected, and its number in the run.
    std::vector<size_t> RowStarts;
    std::vector<int64_t> RowNos;
    // Where the value list begins in a row text (after "into T (...)" for Oracle).
    size_t ValuesOffset = 0;
};

}  // namespace quorlix
