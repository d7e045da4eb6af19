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
#include <cstdint>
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
    const std::string& SQL() const { return SqlText; }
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

    // Rows affected by the last execution (-1 when the statement reports none).
    int64_t RowsAffected() const { return Affected; }
    // The id the server generated for the last insert on this query (0 when none).
    int64_t LastInsertId() const { return InsertId; }

    void Close() override;
    int64_t RecordCount() const override;

protected:
    std::unique_ptr<IProviderCursor> OpenCursor() override;

private:
    void EnsureStatement();
    // A statement that is neither prepared nor auto-prepared lives for one execution.
    bool OneShot() const { return !KeepPrepared && !Options.AutoPrepare; }
    // Runs one execution that fills result; a failure drops a one-shot statement. Keeps the
    // result's row count and insert id.
    template <class F>
    void Run(F&& execute, const TExecResult& result);
    TExecOptions MakeOptions() const;
    void CountRecords();
    std::string SqlText;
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
