#pragma once
// TValuesArrayExecutor: a batch of rows is one INSERT statement with a list of literal value rows
// ("insert into T (...) values (...), (...), ..."; where the dialect writes its rows by INSERT ALL,
// as Oracle's does: "insert all into ... into ... select 1 from dual"). The literals come from the
// SQL creator. When the statement of a batch fails, its rows are executed one statement at a time
// so that only the bad rows fail; they are reported by an exception "Write error at index: ..."
// with their count, run numbers and literals (see TDBWriteExecutor). No row is skipped silently:
// duplicates and other refusals are failures.
// The executor starts no transaction of its own. A batch statement that breaks the connection is
// not replayed: its rows are in doubt (it commits on its own), those of later batches surely
// failed (see TDBWriteExecutor).
//
// Overlap: a full batch is sent (TUniQuery::Send) and the executor returns to the row loop, so the
// rows of the next batch are read and converted while the target works. When the next batch is
// full, its statement is built, then the sent batch is collected - a failed one is replayed row by
// row right then, before anything after it is written - and only then the next batch is sent.
// A failure raised by WriteRow therefore describes the rows of the earlier batch (FailedCount,
// FailedRowNos, FailedRowsText); the row being written is not failed, it waits in its own batch.
// Flush sends what is left and collects everything; Close collects as well. At most one batch is
// outstanding. Under an error limit (FailureAllowance) a batch with more rows than may still fail
// is collected right after it is sent, at the row that filled it, as without the overlap; its
// replay stops at the failure that passes the limit, and its rows after that one, with the rows
// held for later batches, are not written (a group "Not written, the error limit was passed"), so
// the table holds what the row-by-row method leaves there.
//
// Size: a batch is full at BatchSize rows or as soon as its text passes kBatchBytes, whichever
// comes first, so a batch of large rows goes out with fewer rows (one row alone when it is larger
// than that). The rows' text is the statement itself (the head, then the rows): each row is in
// memory once per batch, in the batch being filled, the one built and the one sent (whose text
// the query holds).
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/USysUtils.h"
#include "transfer/write/UDBWriteExecutor.h"
#include "transfer/write/USqlCreator.h"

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
    // The connection's kind writes its rows by INSERT ALL (its row's InsertsLiteralRowsByInsertAll).
    bool InsertAll = false;
    std::unique_ptr<TUniQuery> ReplayQuery;

    void SetValue(int index, const std::string& value) override;
    void Flush() override;
    void Prepare() override;
    // Collects what is still outstanding (as Flush does); the failure description is cleared first.
    void Close() override;
    void WriteRow(int64_t rowNo) override;
    // The batches being filled and built, and the batch sent.
    TUnsettledRows UnsettledRows() const override {
        return {static_cast<int64_t>(Filling.Count() + (HasReady ? Ready.Count() : 0)),
                static_cast<int64_t>(HasSent ? Sent.Count() : 0)};
    }

    void CalcBatchSize();
    // A batch of rows: the statement that writes them (the head, the rows, and once built the end
    // of the statement), where each row begins in it and where the rows end, their run numbers.
    struct TBatch {
        std::string Sql;
        // Once sent, the statement is the query's text (not owned), and Sql is empty.
        const std::string* SentSql = nullptr;
        std::vector<size_t> RowStarts;
        size_t RowsEnd = 0;
        std::vector<int64_t> RowNos;
        size_t Count() const { return RowStarts.size(); }
        const std::string& Text() const { return SentSql ? *SentSql : Sql; }
        // Row i's text (the last row without its trailing ",").
        std::string RowText(size_t i) const;
        void Clear();
    };
    // Replays the rows of a failed batch one statement each; raises for the rows that failed.
    void RunOneByOne(const TBatch& batch);
    std::string MakeSingleSql(const std::string& row) const;
    void ExecuteSingle(const std::string& sql, const std::string& row);
    // A row text's literals, as the bad-row file keeps them.
    std::string RowLiterals(const std::string& row) const;
    // Rows held for the next batch.
    int64_t RowCount() const { return static_cast<int64_t>(Filling.Count()); }

private:
    // The batch being filled holds BatchSize rows or passed kBatchBytes.
    bool FillingFull() const;
    // Moves the rows being collected into the ready batch and builds its statement.
    void BuildReady();
    // Builds, collects and sends as far as it can without waiting for more rows (final: also the
    // last, partial batch, and collects everything). Failures of several batches met on the way
    // are described together and raised once, after the later batches were written.
    void Pump(bool final);
    void SendReady();
    void CollectSent();
    // A batch's statement failed with e (at its send or its collect): replayed, or in doubt or lost
    // with the connection. Raises the outcome.
    void FailBatch(TBatch& batch, const Exception& e);
    TSqlTemplate Template;
    // The batch whose rows are being collected (its Sql is the head and the rows so far), the
    // full batch whose statement is built and not yet sent, and the batch sent and not yet
    // collected.
    TBatch Filling;
    TBatch Ready;
    TBatch Sent;
    bool HasReady = false;
    bool HasSent = false;
    // Where the value list begins in a row text (after "into T (...)" for Oracle).
    size_t ValuesOffset = 0;
    // A replay passed the error limit: the rows held then or handed over before the run stops
    // come after the row the run stops at and are not written (see LeaveHeldRows). Cleared by
    // Flush.
    bool PastErrorLimit = false;
    // Records the rows of the ready batch (and, withFilling, of the one being filled) as not
    // written past the error limit and drops them; the text to raise, empty when none was held.
    std::string LeaveHeldRows(bool withFilling);
};

}  // namespace quorlix
