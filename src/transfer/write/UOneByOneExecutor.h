#pragma once
// TOneByOneExecutor: each row is one execution of a prepared, parameterised statement of the load
// type (INSERT, UPDATE, DELETE or the dialect's upsert), every value bound to its parameter with
// the type that suits the column. Where the dialect uses transactions, rows are committed every
// BatchSize rows (the dialect's commit interval), or sooner once the rows since the last commit
// hold kBatchBytes of values. A row whose parameterised execution fails is
// tried once more as a statement with literal values; a failure of that retry is the row's error.
//
// A commit that fails re-executes nothing that was already executed: the rows of the failed
// transaction (kept since the last commit) are rolled back and replayed one by one outside a
// transaction; the ones that fail again are reported as a group failure (GroupFailed,
// FailedCount, FailedRowsText, FailedRowNos) by an exception "Write error at index: ...". When every
// replayed row succeeds, nothing is raised. The replay stops at the failure that passes the error
// limit (PassesErrorLimit): the rows after it are not written (see RecordPastErrorLimit). A transaction the
// server ends itself in the middle (a deadlock victim, a lost session) is recovered the same way: its rows
// are replayed, the row being written keeps its own result (a failure of it joins the group), and a new
// transaction starts. A broken connection is the exception (see TDBWriteExecutor): nothing is replayed, a
// commit that got no answer leaves its rows in doubt, and so does a row that commits on its own
// (no transaction); the rows of an open transaction are surely lost with it.
//
// Update then insert (SqlCreator->UpdateThenInsert, load type Upsert): each row is the UPDATE of
// its key, followed by the INSERT of the row when the UPDATE changed none (both prepared and
// bound alike, and so is their literal retry); a row is then one unit of every rule above. Such
// rows are never pipelined: the INSERT waits for the answer of the UPDATE.
//
// Pipelined rows (PipelineRows): where the connection is not in a transaction and the statement
// lets several executions stay outstanding (TUniQuery::SendWindow, PostgreSQL), each row is sent
// without waiting for its answer; the oldest is collected when the window is full, and all of
// them at Flush and Close. Each row keeps its own statement, result and commit. A row whose answer
// comes back failed is no longer the current row: it is reported as a group failure of exactly
// that row (or rows), and its literal retry runs after every row that was in flight then has been
// collected, so it lands after them. No more rows stay in flight than the run may still see fail
// before its error limit stops it (FailureAllowance): it stops at the same row, and no row after
// that one is written, as when each row waits for its answer. The values of the rows in flight
// are kept (a ring reused from row to row) for the retry and the bad-row file; they hold at most
// about kBatchBytes (a row is collected before one that would pass it is sent, and a large row's
// values are let go once it is answered). A broken
// connection leaves every row in flight in doubt; the row in hand is then not sent and surely
// fails. A value that does not convert fails its row, which is never sent, alone as before (the
// rows in flight are collected first; when one of them failed too, this row joins their group).
// A target that takes no rows (see TDBWriteExecutor) fails its rows without a retry or replay;
// once a row in flight showed it, the rows after it are not sent.
#include <memory>
#include <string>
#include <vector>

#include "platform/dac/UDBError.h"
#include "platform/dac/UFieldTypes.h"
#include "transfer/write/UDBWriteExecutor.h"
#include "transfer/write/URecordList.h"

namespace quorlix {

class Exception;
class TDBHelper;
class TParam;
class TUniQuery;

class TOneByOneExecutor : public TDBWriteExecutor {
public:
    TOneByOneExecutor();
    ~TOneByOneExecutor() override;

    char SystemDecimalSeparator = '.';
    // Dialect of the connection's provider name.
    std::unique_ptr<TDBHelper> DBHelper;
    // Second query on the same connection, for the literal retry.
    std::unique_ptr<TUniQuery> RetryQuery;
    // The INSERT of the update-then-insert form; null for every other statement.
    std::unique_ptr<TUniQuery> InsertQuery;
    // Entry i: the parameter of Query for column i, null when the statement has none (not owned);
    // InsertParams the same of InsertQuery (empty without it).
    std::vector<TParam*> Params;
    std::vector<TParam*> InsertParams;
    std::vector<TFieldType> FieldTypes;
    // Rows may be pipelined (see above). The writer's own executor allows it; a batch method's
    // replay does not, so that each replayed row fails at once with its own message.
    bool PipelineRows = false;
    // Values is the writer's row, which nothing reads once WriteRow is done with it: the rows kept
    // for a replay and the rows in flight take its large texts over instead of copying them
    // (MoveValues: Values is left empty there). The writer's own executor; a batch method's replay
    // points Values at rows its caller keeps.
    bool TakeValues = false;

    void SetValue(int index, const std::string& value) override;
    void Prepare() override;
    // Commits the rows since the last commit (the end of one item of a several-to-one run); a
    // failed commit is recovered and reported as at any commit.
    void Flush() override;
    void Close() override;
    void WriteRow(int64_t rowNo) override;
    bool HoldsRows() const override { return SentCount > 0; }
    // The rows of the open transaction and the rows in flight.
    TUnsettledRows UnsettledRows() const override {
        return {0, Pending.Count() + static_cast<int64_t>(SentCount)};
    }
    void SetQuery(TUniQuery* query) override;

    void InitParams();
    void InitFieldTypes();
    void RollbackPendingTransaction();
    bool NeedsPrepare() const;
    void RetryWithLiteralSql();
    void SetIntegerParam(TParam& param, const std::string& text);
    void SetFloatParam(TParam& param, const std::string& text);

private:
    bool UsesTransaction() const;
    // The statement's text with every parameter replaced by its literal of the current row.
    std::string LiteralSql(const std::string& sql);
    void UnPrepareStatements();
    void BindValue(TParam& param, int index, const std::string& value);
    // Commits the rows since the last commit; on failure recovers them (see above). Starts the
    // next transaction unless last.
    void CommitPending(bool last);
    void ReplayPending(const std::string& reason, const std::string& message);
    // After a row: when the server ended the open transaction itself (a deadlock victim, a lost
    // session), the rows since the last commit are replayed (see above) and a new transaction
    // starts; true then.
    bool RecoverEndedTransaction();
    // Starts the transaction of the rows to come; a failure is logged (see RecoverEndedTransaction).
    void StartNextTransaction();
    // Raises "Write error at index: ..." with the rows of the failure.
    [[noreturn]] void RaiseGroupFailure();
    void ExecuteCurrentRow();
    // The row's statement failed on a broken connection (or after one): describes the rows that
    // failure concerns (in doubt, or lost with the connection) and returns the text to raise.
    std::string HandleLostConnection(const Exception& e);
    // Rows executed since the last commit, kept for a replay when the commit fails.
    TRecordList Pending;
    // Of those, the rows that changed no row (see CountsUnmatched): counted at their commit.
    int64_t PendingUnmatched = 0;
    // A row's statement ran and changed affected rows (-1: the target does not tell): counted
    // when it changed none, at once or, inside a transaction, with its commit.
    void NoteRowsAffected(int64_t affected);

    // Pipelined rows (see above).
    struct TSentRow {
        TStringList Values;
        std::vector<bool> Nulls;  // its null marks (see TDBWriteExecutor::Nulls)
        int64_t RowNo = 0;
        // The failure of its parameterised execution, with its code and flags (a failure that is
        // no database error: its message).
        EDatabaseError Failure{std::string()};
        bool Refused = false;  // that failure is one of the whole target (no retry)
        size_t Bytes = 0;      // of its values
    };
    bool SendsRows() const;
    // Rows that may be in flight after this one is sent: the window, or fewer when the run allows
    // fewer failures before it stops.
    size_t RowsAllowedInFlight() const;
    void WriteSentRow();
    // Sends the current row; a refusal to send is handled as a failed execution of it.
    void SendCurrentRow();
    // Collects the oldest row in flight; a failure is kept for FinishSent.
    void CollectOldestSent();
    // Collects every row in flight, then records the rows in doubt and retries the failed ones
    // with literal values; the failures describe a group (see TDBWriteExecutor).
    void FinishSent();
    void AddFailedRow(const TStringList& values, int64_t rowNo, const std::exception& error);
    size_t Window = 1;               // rows that may be in flight; 1: every row waits for its answer
    std::vector<TSentRow> SentRows;  // ring of Window slots
    size_t SentHead = 0, SentCount = 0;
    size_t SentBytes = 0;  // of the values of the rows in flight
    // Slots of collected rows: failed, and lost with the connection.
    std::vector<size_t> FailedSent, LostSent;
    std::string LostMessage;
    std::string Bytes;     // BindValue's decoded binary value, kept for its buffer
    std::string DateText;  // BindValue's date text, kept for its buffer
};

}  // namespace quorlix
