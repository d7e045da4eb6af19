#pragma once
// TUniQuery: one SQL statement (or, for a non-SQL provider, one command text) with named parameters.
//
// SetSQL parses the ":name" markers into Params (ParamCheck). Open runs a statement that returns
// rows; ExecSQL/Execute run any statement (one that returns rows opens the data set, as Open does).
// Without Prepare each execution prepares and drops the statement; Prepare keeps it until UnPrepare,
// a new SQL text or a disconnect.
//
// Array execution: set Params().SetArraySize(n), fill Params()[i].Items(j), then Execute(n) or
// Execute(count, offset). The rows run as one unit (see IProviderStatement::ExecuteArray): on a
// failure none of them is written, and the EDatabaseError names the failing row in FailedRow when
// the client tells, so a caller can replay the rows one by one.
//
// Changed rows (TUniDataSet editing) are written to the one table of a plain single-table select
// (ParseSelectTarget), found in the catalog: UPDATE and DELETE find the row by its key (KeyFields,
// else the table's primary key, else a unique index over NOT NULL columns, else every column that
// compares exactly, which must then match exactly one row), INSERT writes the columns that are not
// NULL. A change that finds no row raises "Update failed. Found 0 records" (or "Delete failed.").
// Only columns of the table that the select list names plainly (or by "*") can be changed.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dac/UUniDataSet.h"
#include "platform/dac/UUniParams.h"

namespace quorlix {

class TUniQuery : public TUniDataSet {
public:
    explicit TUniQuery(TUniConnection* connection = nullptr);
    ~TUniQuery() override;

    void SetConnection(TUniConnection* connection) override;

    // A new text closes the data set and unprepares; parameters that keep their name keep their value.
    void SetSQL(const std::string& sql);
    // The same, taking the text's buffer.
    void SetSQL(std::string&& sql);
    const std::string& SQL() const { return Plain.NativeSql; }
    // Find ":name" parameters in the text (on by default).
    bool ParamCheck = true;

    TParams& Params() { return ParamList; }
    TParam& ParamByName(std::string_view name) { return ParamList.ParamByName(name); }
    TParam* FindParam(std::string_view name) { return ParamList.FindParam(name); }
    size_t ParamCount() const { return ParamList.Count(); }

    void Prepare();
    void UnPrepare();
    bool Prepared() const { return Statement != nullptr && KeepPrepared; }

    void ExecSQL() { Execute(); }
    void Execute();
    void Execute(size_t iters, size_t offset = 0);

    // Sent executions of a statement that returns no rows (see IProviderStatement::Send): Send()
    // runs the scalar parameters, Send(count, offset) rows of the parameter arrays as one unit; the
    // call may return before the server has answered, and the parameters may be changed right
    // after it. Collect waits for the oldest outstanding execution: RowsAffected and LastInsertId
    // are then its own, and its failure is raised as Execute would raise it. Everything sent must be
    // collected before the query or its connection runs anything else: while executions are
    // outstanding, SetSQL, Prepare (of an unprepared query), UnPrepare, SetConnection, Execute and
    // Open raise EDatabaseError ("... executions sent and not collected") and change nothing, and so
    // do the executions of the connection's other queries and its transaction calls. Close keeps
    // them. Only destroying the query or disconnecting drops them (reported to DacLog).
    void Send();
    void Send(size_t count, size_t offset);
    void Collect();
    size_t Outstanding() const { return Statement ? Statement->Outstanding() : 0; }
    // Executions that may stay outstanding before the oldest is collected (1 without a statement).
    size_t SendWindow();

    // Rows affected by the last execution (-1 when the statement reports none).
    int64_t RowsAffected() const { return Affected; }
    // The id the server generated for the last insert on this query (0 when none).
    int64_t LastInsertId() const { return InsertId; }

    void Close() override;
    int64_t RecordCount() const override;

    // The table changed rows are written to, as SQL text; empty: the table of the statement.
    std::string UpdatingTable;
    // The key columns (comma-separated) that find a changed row; empty: from the catalog.
    std::string KeyFields;
    bool CanModifyField(int column) const override;

protected:
    std::unique_ptr<IProviderCursor> OpenCursor() override;
    bool CanWriteRows() const override;
    void PrepareEdit() override;
    bool ApplyUpdate(TCachedUpdate& u) override;

private:
    void EnsureStatement();
    // EDatabaseError when this query has executions outstanding (action names what was refused).
    void CheckNoneSent(const char* action) const;
    // EDatabaseError when another query of the connection has executions outstanding.
    void CheckConnectionFree() const;
    // Drops outstanding executions without their outcomes (destruction, disconnect).
    void DropSent(const char* why) noexcept;
    friend class TUniConnection;
    // A statement that is neither prepared nor auto-prepared lives for one execution.
    bool OneShot() const { return !KeepPrepared && !Options.AutoPrepare; }
    // Runs one execution that fills result; a failure drops a one-shot statement. Keeps the
    // result's row count and insert id.
    template <class F>
    void Run(F&& execute, const TExecResult& result);
    TExecOptions MakeOptions() const;
    void SendRows(size_t count, size_t offset);
    // Runs one step of a sent execution (Send or Collect): a failure is noted on the connection,
    // and a one-shot statement is dropped once nothing of it is outstanding.
    template <class F>
    void RunSent(F&& step);
    void CountRecords();
    struct TUpdateInfo;
    const TUpdateInfo* Target() const;
    void ResolveUpdateInfo();
    // The text as it stands (NativeSql only): what a statement without parameters is prepared
    // from. The statement refers to Plain or Parsed (IProviderConnection::Prepare): both change
    // only while there is no Statement (SetSQL unprepares first, EnsureStatement parses only
    // without one), and Statement is declared after them, so that it goes first. The data set's
    // cursor is closed by the destructor before any of them goes.
    TParsedSql Plain;
    mutable std::unique_ptr<TUpdateInfo> UpdInfo;  // parsed on demand, reset with the text
    TParams ParamList;
    TParsedSql Parsed;
    bool ParsedForProvider = false;
    std::string ParsedProvider;
    std::unique_ptr<IProviderStatement> Statement;
    bool KeepPrepared = false;
    int64_t Affected = -1;
    int64_t InsertId = 0;
};

}  // namespace quorlix
