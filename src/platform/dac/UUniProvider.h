#pragma once
// The provider interface: what one database kind implements behind TUniConnection, TUniQuery,
// TUniMetaData and TUniLoader. It is not SQL-only: a provider declares whether its command texts are
// SQL (then the shared lexer finds ":name" parameters and rewrites them for it) and hands out rows in
// blocks through a cursor whose columns it discovers itself (a MongoDB provider describes the fields
// of the documents it read).
//
// Threading: a provider connection and everything made from it is used from one thread at a time.
// Ownership: statements, cursors and loaders are owned by the caller and must be destroyed before
// the provider connection that made them (TUniConnection guarantees it).
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dac/UDBError.h"
#include "platform/dac/UDBValue.h"
#include "platform/dac/UFieldTypes.h"
#include "platform/dac/USqlLexer.h"

namespace quorlix {

class TStringList;
class TParams;
class IServerWaitBreaker;

// One column of a result.
struct TColumnDesc {
    std::string Name;
    TFieldType DataType = ftUnknown;  // from the provider's documented native-type table
    int Size = 0;            // characters of a sized text, bytes of a sized binary, scale of ftBCD/ftFMTBcd
    int Precision = 0;       // digits of a decimal
    int Scale = 0;           // decimals of a decimal
    bool Required = false;   // NOT NULL, when the client tells
    std::string NativeType;  // the client's own type name, for messages and logs ("int4", "VARCHAR")
    int DBType = 0;          // the provider's code of the type, for the data-type rules (0: none)
};

using TRow = std::vector<TDBValue>;

// Fields of the rows a cursor handed out that none of its columns holds (a cursor that takes its
// columns from its first rows meets the others later): each name with the rows that held it, in
// the order first met, at most kMaxNames of them; OtherRows counts the rows that held fields of
// further names.
struct TUnmappedFields {
    static constexpr size_t kMaxNames = 100;
    struct TField {
        std::string Name;
        int64_t Rows = 0;
    };
    std::vector<TField> Fields;
    int64_t OtherRows = 0;
    bool Empty() const { return Fields.empty() && OtherRows == 0; }
};

// Rows of one result, fetched forward only.
class IProviderCursor {
public:
    virtual ~IProviderCursor() = default;
    // Fills block[0..n) with up to maxRows rows (each sized to Columns()), growing the block when
    // needed and reusing its rows' buffers; returns n, 0 at the end. Columns() is valid after the
    // first call and does not change after it.
    virtual size_t Fetch(std::vector<TRow>& block, size_t maxRows) = 0;
    virtual const std::vector<TColumnDesc>& Columns() const = 0;
    // True when the rows handed out so far are all there are, known without another Fetch. A
    // block may come shorter than maxRows before the end (a cursor that bounds its blocks in
    // bytes), so a short block alone tells nothing [false: unknown].
    virtual bool Exhausted() const { return false; }
    // What of row `row` (0-based, in the order the rows were handed out) could not be read, naming
    // the field, for a row whose values hold only what could (a document with corrupt BSON); empty
    // for a row read whole [always empty]. Valid until the cursor is destroyed.
    virtual std::string_view RowFault(int64_t row) const {
        static_cast<void>(row);
        return {};
    }
    // The fields of the rows handed out so far that no column holds [none: every cursor whose
    // columns describe all its rows].
    virtual TUnmappedFields UnmappedFields() const { return {}; }
};

// Options of one execution, taken from the query.
struct TExecOptions {
    bool UniDirectional = false;
    int FetchRows = 25;
    const TStringList* QueryOptions = nullptr;  // the query's SpecificOptions ("FetchAll", ...)
    // The server's warnings and notes about a value (truncated, rounded, out of range, not
    // stored) fail the execution: it raises EDatabaseError with the server's text, and what it
    // wrote is undone (TUniDataSet::TOptions::RefuseValueWarnings; the kinds whose servers answer
    // so: MySQL, ODBC). Without a transaction the execution runs as a unit of its own for it;
    // inside the caller's transaction a statement that stored a changed value rolls the whole
    // transaction back (EndedTransaction answers true), as the server would for a deadlock.
    bool RefuseValueWarnings = false;
};

struct TExecResult {
    int64_t RowsAffected = -1;                // -1 when the statement reports none
    int64_t LastInsertId = 0;                 // the server's last generated id, 0 when none
    std::unique_ptr<IProviderCursor> Cursor;  // set when the statement returned a result set
};

// A prepared (or one-shot) statement. params holds the values by parameter index (TParsedSql::Names
// order); the statement maps its markers to them itself.
class IProviderStatement {
public:
    virtual ~IProviderStatement() = default;
    // Executes with row `row` of the parameter arrays (0 for scalar values).
    virtual void Execute(const TParams& params, size_t row, const TExecOptions& options,
                         TExecResult& result) = 0;
    // Executes rows [offset, offset + count) of the parameter arrays as one unit: when the connection
    // is not in a transaction, all rows are written or none; inside a transaction a failure leaves
    // the transaction usable and without any of these rows (a savepoint where the server needs one).
    // A failure raises EDatabaseError with FailedRow set to the absolute row when the client tells.
    // RowsAffected is the sum over the rows.
    virtual void ExecuteArray(const TParams& params, size_t count, size_t offset, const TExecOptions& options,
                              TExecResult& result) = 0;

    // Sent executions, for statements that return no rows. Send starts one execution - row `offset`
    // of the parameters as Execute runs it when count is 0, else rows [offset, offset + count) as one
    // unit as ExecuteArray runs them - and may return before the server has answered. Collect waits
    // for the oldest execution still outstanding and fills result, or raises its failure, exactly as
    // Execute/ExecuteArray would have. The values are taken during Send: the caller may change the
    // parameters right after it. While executions are outstanding the caller runs nothing else on
    // the connection (no other statement, no commit): it collects them all first. A statement
    // destroyed with executions outstanding waits for them and drops their outcomes.
    //
    // This default runs the execution inside Send and keeps its outcome for Collect, so nothing
    // overlaps; a provider whose client can go on without waiting overrides all four.
    virtual void Send(const TParams& params, size_t count, size_t offset, const TExecOptions& options);
    virtual void Collect(TExecResult& result);
    virtual size_t Outstanding() const { return SentOutcomes.size(); }
    // How many executions a caller may leave outstanding before it collects the oldest (1: one
    // execution overlaps with the caller's own work; the default's Send has already finished it).
    virtual size_t SendWindow() const { return 1; }

protected:
    // Runs the execution Send describes at once, in the caller's thread: its result (without rows)
    // or its failure.
    void RunNow(const TParams& params, size_t count, size_t offset, const TExecOptions& options,
                TExecResult& result, std::exception_ptr& error);

private:
    struct TSentOutcome {
        TExecResult Result;
        std::exception_ptr Error;
    };
    std::deque<TSentOutcome> SentOutcomes;  // the default's finished executions, oldest first
};

// One column of a bulk load.
struct TLoaderColumn {
    std::string Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;
    // A column of bits (MySQL's BIT(n)), which reads a text as its bytes: a number goes there as
    // the number.
    bool Bits = false;
};

// The bytes that a column of bits reads, bound, as number: most significant first, without
// leading zero bytes (one byte for 0).
std::string BitsColumnBytes(uint64_t number);

// The provider's bulk path for one table.
class IProviderLoader {
public:
    virtual ~IProviderLoader() = default;
    // Writes the rows as one unit (all or none, as ExecuteArray); raises EDatabaseError with
    // FailedRow (0-based index into rows) when the client tells which row failed.
    virtual void Load(const std::vector<TRow>& rows) = 0;
};

// What TUniConnection hands to Connect.
struct TConnectParams {
    std::string ProviderName;
    std::string Server;
    int Port = 0;
    std::string Database;
    std::string Username;
    std::string Password;
    const TStringList* Options = nullptr;  // the connection's SpecificOptions
};

class IProviderConnection {
public:
    virtual ~IProviderConnection() = default;
    // Raises EDatabaseError with the server's message when the connect fails.
    virtual void Connect(const TConnectParams& params) = 0;
    // Closes the session; never raises.
    virtual void Disconnect() noexcept = 0;

    // persistent: the statement will be executed many times (TUniQuery::Prepare); otherwise the
    // provider may run it as a one-shot text.
    // The statement refers to sql instead of a copy of its own (a statement of many literal rows is
    // in memory once on our side): the caller keeps sql alive and unchanged for as long as the
    // statement, a cursor it returned or an execution it sent lives.
    virtual std::unique_ptr<IProviderStatement> Prepare(const TParsedSql& sql, bool persistent) = 0;

    virtual void StartTransaction() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    // Asked after a statement inside the open transaction failed with e: true when the server ended
    // the transaction with the failure (rolled it back). The session is then out of its
    // transaction, as after Rollback.
    virtual bool EndedTransaction(const EDatabaseError& e) {
        (void)e;
        return false;
    }

    // Asked after a statement or commit failed with e: true when the connection to the server is
    // broken, so that the outcome of what was sent is unknown.
    virtual bool LostConnection(const EDatabaseError& e) {
        (void)e;
        return false;
    }

    // What ends a call of this connection that waits for its server, from another thread
    // (UServerWait.h); null for kinds whose calls do not wait for a server or cannot be ended.
    // Valid while the connection is connected.
    virtual IServerWaitBreaker* WaitBreaker() { return nullptr; }

    virtual std::string ServerVersion() = 0;
    virtual std::string ClientVersion() = 0;
    // Database names of the server, empty for kinds without them.
    virtual std::vector<std::string> GetDatabaseNames() { return {}; }

    // kind: "Tables", "Columns", "Indexes", "IndexColumns", "SpecialColumns"; restrictions: name=value
    // with names unquoted by the caller. Result columns are those TUniMetaData documents.
    virtual std::unique_ptr<IProviderCursor> OpenMetaData(const std::string& kind,
                                                          const TStringList& restrictions) = 0;

    virtual std::unique_ptr<IProviderLoader> CreateLoader(const std::string& tableName,
                                                          const std::vector<TLoaderColumn>& columns) = 0;
};

// Static facts of a provider kind.
struct TProviderInfo {
    std::string Name;  // "PostgreSQL", "MySQL", ...
    TParamStyle ParamStyle = TParamStyle::psQuestion;
    TSqlLexRules Lex;
    bool SqlText = true;  // command texts are SQL (record counting by a count query is possible)
    // A connection is closed and opened again after a script ran on it, so that it sees the files
    // written since (ReconnectIfDBF).
    bool ReopenAfterScript = false;
};

class IProvider {
public:
    virtual ~IProvider() = default;
    virtual const TProviderInfo& Info() const = 0;
    virtual std::unique_ptr<IProviderConnection> CreateConnection() = 0;
};

using TProviderCreator = std::function<std::unique_ptr<IProvider>()>;

// The provider serving a provider name (letter case ignored); "Redshift" is served by the PostgreSQL
// provider. Raises EDatabaseError naming the provider when none is registered.
IProvider& GetProvider(const std::string& providerName);
// True when a provider serves the name.
bool HasProvider(const std::string& providerName);
// Adds (or replaces) a provider for a name; the built-in ones are registered on first use.
void RegisterProvider(const std::string& providerName, TProviderCreator creator);

// A cursor over rows held in memory (metadata results, provider-built results).
class TMemoryCursor : public IProviderCursor {
public:
    explicit TMemoryCursor(std::vector<TColumnDesc> columns) : Cols(std::move(columns)) {}
    void AddRow(TRow row) { Rows.push_back(std::move(row)); }
    size_t RowCount() const { return Rows.size(); }
    size_t Fetch(std::vector<TRow>& block, size_t maxRows) override;
    const std::vector<TColumnDesc>& Columns() const override { return Cols; }

private:
    std::vector<TColumnDesc> Cols;
    std::vector<TRow> Rows;
    size_t Pos = 0;
};

// A cursor over a result the session streams row by row. When the session must run another
// statement before the rows are read, Detach reads the rest into memory; Fetch hands out those
// buffered rows first.
class TStreamingCursor : public IProviderCursor {
public:
    size_t Fetch(std::vector<TRow>& block, size_t maxRows) final;
    // Reads the remaining rows into memory, so the session can run another statement.
    void Detach();

protected:
    // True while the result may still deliver rows.
    virtual bool Streaming() const = 0;
    // Reads the next row of the result into row (sized to Columns() by the implementation); false at
    // the end. Raises EDatabaseError when the client fails.
    virtual bool ReadRow(TRow& row) = 0;

private:
    std::deque<TRow> Buffered;
};

// Runs step(row) for rows [offset, offset + count) in order, for providers that execute an array
// or a load one row at a time inside their own unit. An EDatabaseError from a step leaves with
// FailedRow set to that row. step returns the rows it affected (negative when not reported);
// the result is the sum of those reported.
template <class TStep>
int64_t ForEachArrayRow(size_t offset, size_t count, TStep&& step) {
    int64_t total = 0;
    for (size_t r = offset; r < offset + count; ++r) {
        int64_t affected = 0;
        try {
            affected = step(r);
        } catch (EDatabaseError& e) {
            e.FailedRow = static_cast<int64_t>(r);
            throw;
        }
        if (affected > 0) total += affected;
    }
    return total;
}

// Array execution for statements that run one row at a time: rows [offset, offset + count)
// through statement.Execute, in the caller's unit and with FailedRow as ForEachArrayRow sets it.
// result gets the rows affected in all and the last insert id.
void ExecuteRowByRow(IProviderStatement& statement, const TParams& params, size_t count, size_t offset,
                     const TExecOptions& options, TExecResult& result);

// The bulk path of providers whose loader is the array execution of an insert (LoaderInsert):
// the rows become parameter arrays p0, p1, ... typed as the columns (a column of bits takes the
// digits of its numbers as their bytes, BitsColumnBytes), executed as one unit. A load
// refuses the server's warnings about a value (TExecOptions::RefuseValueWarnings), as every loader
// does: its rows count as written only when they were stored as sent.
void LoadThroughArray(IProviderStatement& insert, const std::vector<TLoaderColumn>& columns,
                      const std::vector<TRow>& rows);

// The INSERT of a provider's row-by-row bulk path: "insert into <table> (<columns>) values (?, ...)"
// with each column name between quote (an embedded quote doubled) and one "?" marker per column,
// marker i bound to parameter i ("p0", "p1", ...).
TParsedSql LoaderInsert(const std::string& table, const std::vector<TLoaderColumn>& columns,
                        const std::string& quote = "\"");

// A column of a metadata result.
TColumnDesc MetaColumn(const char* name, TFieldType type = ftString);
// The columns of every provider's "Columns" metadata, in their order: TABLE_CATALOG, TABLE_SCHEMA,
// TABLE_NAME, COLUMN_NAME, COLUMN_POSITION, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE,
// NULLABLE, DEFAULT_VALUE.
const std::vector<TColumnDesc>& ColumnsMetaColumns();

// Helpers for providers reading their options.
std::string ProviderOption(const TStringList* options, const std::string& name,
                           const std::string& def = std::string());
bool ProviderBoolOption(const TStringList* options, const std::string& name, bool def);

}  // namespace quorlix
