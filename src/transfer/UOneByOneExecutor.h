#pragma once
// TOneByOneExecutor: each row is one execution of a prepared, parameterised statement of the load
// type (INSERT, UPDATE, DELETE or the dialect's upsert), every value bound to its parameter with
// the type that suits the column. Where the dialect uses transactions, rows are committed every
// BatchSize rows (the dialect's commit interval). A row whose parameterised execution fails is
// tried once more as a statement with literal values; a failure of that retry is the row's error.
//
// A commit that fails re-executes nothing that was already executed: the rows of the failed
// transaction (kept since the last commit) are rolled back and replayed one by one outside a
// transaction; the ones that fail again are reported as a group failure (GroupFailed,
// FailedCount, FailedRowsText, FailedRowNos) by an exception "Write error at index: ...". When every
// replayed row succeeds, nothing is raised. A transaction the server ends itself in the middle
// (a deadlock victim, a lost session) is recovered the same way: its rows are replayed, the row
// being written keeps its own result (a failure of it joins the group), and a new transaction
// starts. A broken connection is the exception (see TDBWriteExecutor): nothing is replayed, a
// commit that got no answer leaves its rows in doubt, and so does a row that commits on its own
// (no transaction); the rows of an open transaction are surely lost with it.
#include <memory>
#include <string>
#include <vector>

#include "platform/dac/UFieldTypes.h"
#include "transfer/UDBWriteExecutor.h"
#include "transfer/URecordList.h"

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
    // The connection's provider name in lower case ("sql server", "dbf", "oracle", ...).
    std::string ProviderName;
    // Dialect of the connection's provider name.
    std::unique_ptr<TDBHelper> DBHelper;
    // Second query on the same connection, for the literal retry.
    std::unique_ptr<TUniQuery> RetryQuery;
    // Entry i: the parameter of Query for column i, null when the statement has none (not owned).
    std::vector<TParam*> Params;
    std::vector<TFieldType> FieldTypes;

    void SetValue(int index, const std::string& value) override;
    void Prepare() override;
    // Commits the rows since the last commit (the end of one item of a several-to-one run); a
    // failed commit is recovered and reported as at any commit.
    void Flush() override;
    void Close() override;
    void WriteRow(int64_t rowNo) override;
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
    // failure concerns and returns the text to raise, or empty when the row fails alone.
    std::string HandleLostConnection(const Exception& e);
    // Rows executed since the last commit, kept for a replay when the commit fails.
    TRecordList Pending;
};

}  // namespace quorlix
