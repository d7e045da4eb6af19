// The SQLite provider. The only file that includes <sqlite3.h>.
//
// Declared column types map to field types through kSqliteTypes (first exact match of the type name
// without its size, letter case ignored); a type not listed falls back to SQLite's affinity rules
// (a name containing INT -> ftLargeint, CHAR/CLOB/TEXT -> ftMemo, or ftString when sized,
// REAL/FLOA/DOUB -> ftFloat, anything else -> ftFMTBcd). A column declared without a type, and a
// STRICT table's ANY column, hold every value as it is given: ftVariant (bound by each value's own
// kind: an integer as an integer, bytes as a blob, a text as a text). A result column that is no
// table's column (an expression) takes the storage class of its first value (INTEGER ->
// ftLargeint, FLOAT -> ftFloat, TEXT -> ftMemo, BLOB -> ftBlob, NULL -> ftString).
//
// Values: dates and times are stored as text ("yyyy-mm-dd", "hh:nn:ss[.zzz]",
// "yyyy-mm-dd hh:nn:ss[.zzz]") and read back as date-times from columns typed as such (a text that
// is no date stays text). Options: "ForceCreateDatabase" (create a missing file; otherwise a missing
// file is an error), "LockingMode" (lmNormal / lmExclusive), "Direct", "NativeDate", "UseUnicode"
// are kept. This build has no encryption: a password or "EncryptionKey" is refused, since silently
// writing a plain file would betray the user's intent.
//
// Sent executions (IProviderStatement::Send) run on the connection's writer thread, so SQLite's
// in-process work overlaps with the caller's: Send hands the thread the execution with its own copy
// of the parameter rows (a one-shot statement's text is compiled there too), Collect waits for it.
// One execution is in flight per connection. The connection is opened without SQLite's own
// locking (one thread at a time uses it): every call of this provider that touches the handle
// waits for the thread first (Settle), so the handle is never used by two threads at once.
#include "platform/dac/providers/sqlite/USqliteProvider.h"

#include <sqlite3.h>

#include <condition_variable>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/dac/UDBError.h"
#include "platform/dac/UTransactionGuard.h"
#include "platform/dac/UUniParams.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

// SQLite's savepoints of one name stack, so a unit undone inside a transaction releases its own.
const TTransactionStatements kSqliteUnit{
    "BEGIN", "COMMIT", "ROLLBACK", "SAVEPOINT qx_unit", "ROLLBACK TO qx_unit", "RELEASE qx_unit", true};

struct TSqliteType {
    const char* Name;
    TFieldType Field;
};

// clang-format off
constexpr TSqliteType kSqliteTypes[] = {
    {"INTEGER", ftInteger},        {"INT", ftInteger},          {"MEDIUMINT", ftInteger},
    {"SMALLINT", ftSmallint},      {"TINYINT", ftSmallint},     {"INT2", ftSmallint},
    {"BIGINT", ftLargeint},        {"INT8", ftLargeint},        {"UNSIGNED BIG INT", ftLargeint},
    {"BOOLEAN", ftBoolean},        {"BOOL", ftBoolean},         {"BIT", ftBoolean},
    {"REAL", ftFloat},             {"DOUBLE", ftFloat},         {"DOUBLE PRECISION", ftFloat},
    {"FLOAT", ftFloat},            {"NUMERIC", ftFMTBcd},       {"DECIMAL", ftFMTBcd},
    {"MONEY", ftCurrency},         {"CHAR", ftFixedChar},       {"NCHAR", ftFixedChar},
    {"CHARACTER", ftFixedChar},    {"VARCHAR", ftString},       {"NVARCHAR", ftString},
    {"VARCHAR2", ftString},        {"NVARCHAR2", ftString},     {"VARYING CHARACTER", ftString},
    {"NATIVE CHARACTER", ftString}, {"STRING", ftString},       {"VARGRAPHIC", ftString},
    {"TEXT", ftMemo},              {"CLOB", ftMemo},            {"MEMO", ftMemo},
    {"LONGTEXT", ftMemo},          {"BLOB", ftBlob},            {"BINARY", ftBytes},
    {"VARBINARY", ftVarBytes},     {"IMAGE", ftBlob},           {"DATE", ftDate},
    {"TIME", ftTime},              {"DATETIME", ftDateTime},    {"TIMESTAMP", ftTimeStamp},
    {"GUID", ftGuid},              {"UNIQUEIDENTIFIER", ftGuid}, {"ANY", ftVariant},
};
// clang-format on

// Declared type text -> column description (type, size, precision, scale).
void DescribeDeclared(const std::string& declared, TColumnDesc& d) {
    std::string t = UpperCase(Trim(declared));
    std::string base = t;
    std::string args;
    size_t open = t.find('(');
    if (open != std::string::npos) {
        base = Trim(t.substr(0, open));
        size_t close = t.find(')', open);
        args = t.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    }
    int a = 0, b = 0;
    if (!args.empty()) {
        auto parts = SplitString(args, ",");
        a = StrToIntDef(Trim(parts[0]), 0);
        if (parts.size() > 1) b = StrToIntDef(Trim(parts[1]), 0);
    }
    d.NativeType = declared;
    d.DataType = ftUnknown;
    for (const auto& row : kSqliteTypes)
        if (base == row.Name) {
            d.DataType = row.Field;
            break;
        }
    if (d.DataType == ftUnknown) {
        if (base.find("INT") != std::string::npos)
            d.DataType = ftLargeint;
        else if (base.find("CHAR") != std::string::npos || base.find("CLOB") != std::string::npos ||
                 base.find("TEXT") != std::string::npos)
            d.DataType = a > 0 ? ftString : ftMemo;
        else if (base.find("BLOB") != std::string::npos)
            d.DataType = ftBlob;
        else if (base.find("REAL") != std::string::npos || base.find("FLOA") != std::string::npos ||
                 base.find("DOUB") != std::string::npos)
            d.DataType = ftFloat;
        else
            d.DataType = ftFMTBcd;
    }
    if (d.DataType == ftFMTBcd || d.DataType == ftBCD) {
        d.Precision = a;
        d.Scale = b;
        d.Size = b;
    } else if (d.DataType == ftString || d.DataType == ftFixedChar || d.DataType == ftBytes ||
               d.DataType == ftVarBytes) {
        d.Size = a;
    }
}

// The one place where an SQLite result becomes an EDatabaseError. Failures that every row meets
// (EDatabaseError::TargetUnusable): the file or its folder is read-only or its journal cannot be
// made (SQLITE_READONLY, SQLITE_CANTOPEN, with their extended codes), its disk is full or refuses
// to grow the file (SQLITE_FULL; SQLITE_IOERR, which a write past the process's file size limit
// gives), or the statement's table or column is not there - SQLite has no code of its own for
// that, only its fixed message.
EDatabaseError SqliteError(const std::string& message, const std::string& sql, int code) {
    EDatabaseError e(message, sql, code);
    const int primary = code & 0xff;
    e.TargetUnusable =
        primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_FULL ||
        primary == SQLITE_IOERR ||
        (primary == SQLITE_ERROR &&
         (message.rfind("no such table:", 0) == 0 || message.rfind("no such column:", 0) == 0 ||
          (message.rfind("table ", 0) == 0 && message.find(" has no column named ") != std::string::npos)));
    return e;
}

[[noreturn]] void RaiseSqliteError(sqlite3* db, int rc, const std::string& sql) {
    std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    throw SqliteError(msg, sql, db ? sqlite3_extended_errcode(db) : rc);
}

// lend: the statement reads its parameters only in the step of the call that binds them (it
// writes and returns no rows, see LendsValues), so a text or bytes value is bound from v's own
// buffer instead of a copy the library would make. Every execution binds all its parameters again
// before it steps.
void BindValue(sqlite3* db, sqlite3_stmt* st, int index, const TDBValue& v, TFieldType type,
               const std::string& sql, bool lend) {
    int rc = SQLITE_OK;
    switch (v.Kind()) {
        case TValueKind::vkNull: rc = sqlite3_bind_null(st, index); break;
        case TValueKind::vkText:
        case TValueKind::vkBytes: {
            const std::string& s = v.RawText();
            bool binary = v.Kind() == TValueKind::vkBytes ? !(type == ftMemo || type == ftWideMemo ||
                                                              type == ftString || type == ftWideString)
                                                          : IsBinaryFieldType(type);
            const auto keep = lend ? SQLITE_STATIC : SQLITE_TRANSIENT;
            if (binary)
                rc = sqlite3_bind_blob64(st, index, s.data(), s.size(), keep);
            else
                rc = sqlite3_bind_text64(st, index, s.data(), s.size(), keep, SQLITE_UTF8);
            break;
        }
        case TValueKind::vkInteger: rc = sqlite3_bind_int64(st, index, v.RawInteger()); break;
        case TValueKind::vkBoolean: rc = sqlite3_bind_int(st, index, v.RawInteger() ? 1 : 0); break;
        case TValueKind::vkFloat: rc = sqlite3_bind_double(st, index, v.RawFloat()); break;
        case TValueKind::vkDateTime: {
            std::string s = DateTimeBindText(v.RawFloat(), type);
            rc = sqlite3_bind_text64(st, index, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
    }
    if (rc != SQLITE_OK) RaiseSqliteError(db, rc, sql);
}

// True when the statement writes and returns no rows: all of its work, and every read of its
// parameters, is done in the step that runs it (a query reads them again as its rows are fetched).
bool LendsValues(sqlite3_stmt* st) { return !sqlite3_stmt_readonly(st) && sqlite3_column_count(st) == 0; }

// The connection's writer thread: runs one job at a time, handed over by Run.
class TSqliteWorker {
public:
    TSqliteWorker() : Thread([this] { Loop(); }) {}
    ~TSqliteWorker() {
        {
            std::unique_lock<std::mutex> lock(M);
            Idle.wait(lock, [&] { return !Busy; });
            Stopping = true;
        }
        Wake.notify_all();
        Thread.join();
    }
    TSqliteWorker(const TSqliteWorker&) = delete;
    TSqliteWorker& operator=(const TSqliteWorker&) = delete;

    // Waits for the job in hand, then hands over job (which must not raise).
    void Run(std::function<void()> job) {
        {
            std::unique_lock<std::mutex> lock(M);
            Idle.wait(lock, [&] { return !Busy; });
            Job = std::move(job);
            Busy = true;
        }
        Wake.notify_all();
    }
    // Returns when no job runs; at once on the thread itself (a job's own calls).
    void Wait() {
        if (std::this_thread::get_id() == Thread.get_id()) return;
        std::unique_lock<std::mutex> lock(M);
        Idle.wait(lock, [&] { return !Busy; });
    }

private:
    void Loop() {
        std::unique_lock<std::mutex> lock(M);
        for (;;) {
            Wake.wait(lock, [&] { return Busy || Stopping; });
            if (!Busy) return;
            std::function<void()> job = std::move(Job);
            lock.unlock();
            job();
            job = nullptr;
            lock.lock();
            Busy = false;
            Idle.notify_all();
        }
    }
    std::mutex M;
    std::condition_variable Wake, Idle;
    std::function<void()> Job;
    bool Busy = false;
    bool Stopping = false;
    std::thread Thread;  // last: started when the rest is ready
};

class TSqliteConnection;
// Waits for the connection's writer thread (see TSqliteConnection::Settle).
void SettleConnection(TSqliteConnection& conn);

// A stepped statement's rows. The first row is already stepped when the cursor is made.
class TSqliteCursor : public IProviderCursor {
public:
    TSqliteCursor(TSqliteConnection& conn, sqlite3* db, sqlite3_stmt* st, const std::string& sql, bool hasRow)
        : Conn(conn), Db(db), St(st), Sql(sql), HasRow(hasRow) {
        int n = sqlite3_column_count(st);
        Cols.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            TColumnDesc& d = Cols[static_cast<size_t>(i)];
            const char* name = sqlite3_column_name(st, i);
            d.Name = name ? name : "";
            const char* decl = sqlite3_column_decltype(st, i);
            if (decl && *decl) {
                DescribeDeclared(decl, d);
            } else if (sqlite3_column_origin_name(st, i)) {
                d.DataType = ftVariant;  // a table's column declared without a type
            } else {
                switch (sqlite3_column_type(st, i)) {
                    case SQLITE_INTEGER: d.DataType = ftLargeint; break;
                    case SQLITE_FLOAT: d.DataType = ftFloat; break;
                    case SQLITE_TEXT: d.DataType = ftMemo; break;
                    case SQLITE_BLOB: d.DataType = ftBlob; break;
                    default: d.DataType = ftString; break;
                }
            }
        }
    }
    ~TSqliteCursor() override {
        SettleConnection(Conn);
        if (St) sqlite3_reset(St);
    }

    const std::vector<TColumnDesc>& Columns() const override { return Cols; }

    size_t Fetch(std::vector<TRow>& block, size_t maxRows) override {
        SettleConnection(Conn);
        size_t n = 0;
        while (n < maxRows && HasRow) {
            if (block.size() <= n) block.emplace_back();
            TRow& row = block[n];
            row.resize(Cols.size());
            for (size_t i = 0; i < Cols.size(); ++i) ReadValue(static_cast<int>(i), row[i]);
            ++n;
            int rc = sqlite3_step(St);
            if (rc == SQLITE_DONE) {
                HasRow = false;
            } else if (rc != SQLITE_ROW) {
                HasRow = false;
                RaiseSqliteError(Db, rc, Sql);
            }
        }
        return n;
    }

private:
    void ReadValue(int i, TDBValue& v) {
        const TColumnDesc& d = Cols[static_cast<size_t>(i)];
        switch (sqlite3_column_type(St, i)) {
            case SQLITE_NULL: v.Clear(); break;
            case SQLITE_INTEGER:
                if (d.DataType == ftBoolean)
                    v.SetBoolean(sqlite3_column_int64(St, i) != 0);
                else
                    v.SetInteger(sqlite3_column_int64(St, i));
                break;
            case SQLITE_FLOAT: v.SetFloat(sqlite3_column_double(St, i)); break;
            case SQLITE_BLOB: {
                const void* p = sqlite3_column_blob(St, i);
                int len = sqlite3_column_bytes(St, i);
                if (d.DataType == ftMemo || d.DataType == ftString || d.DataType == ftFixedChar)
                    v.SetText(static_cast<const char*>(p), static_cast<size_t>(len));
                else
                    v.SetBytes(static_cast<const char*>(p), static_cast<size_t>(len));
                break;
            }
            default: {
                const char* p = reinterpret_cast<const char*>(sqlite3_column_text(St, i));
                int len = sqlite3_column_bytes(St, i);
                if (d.DataType == ftDate || d.DataType == ftTime || d.DataType == ftDateTime ||
                    d.DataType == ftTimeStamp) {
                    TDateTime dt = 0;
                    if (ParseDbDateTime(std::string_view(p, static_cast<size_t>(len)), dt)) {
                        v.SetDateTime(dt);
                        break;
                    }
                }
                if (d.DataType == ftBoolean) {
                    std::string_view t(p, static_cast<size_t>(len));
                    if (SameText(t, "true") || t == "1") {
                        v.SetBoolean(true);
                        break;
                    }
                    if (SameText(t, "false") || t == "0") {
                        v.SetBoolean(false);
                        break;
                    }
                }
                if (IsBinaryFieldType(d.DataType))
                    v.SetBytes(p, static_cast<size_t>(len));
                else
                    v.SetText(p, static_cast<size_t>(len));
                break;
            }
        }
    }

    TSqliteConnection& Conn;
    sqlite3* Db;
    sqlite3_stmt* St;        // not owned: the statement's
    const std::string& Sql;  // the text of the statement, kept by its caller while the cursor lives
    bool HasRow;
    std::vector<TColumnDesc> Cols;
};

// A statement's text is compiled when it is made (persistent) or at its first execution (one-shot:
// on the writer thread when it is sent).
class TSqliteStatement : public IProviderStatement {
public:
    TSqliteStatement(TSqliteConnection& conn, const TParsedSql& sql, bool persistent);
    ~TSqliteStatement() override {
        SettleConnection(Conn);
        for (auto* s : Parts) sqlite3_finalize(s);
    }
    void Execute(const TParams& params, size_t row, const TExecOptions& options,
                 TExecResult& result) override;
    void ExecuteArray(const TParams& params, size_t count, size_t offset, const TExecOptions& options,
                      TExecResult& result) override;
    void Send(const TParams& params, size_t count, size_t offset, const TExecOptions& options) override;
    void Collect(TExecResult& result) override;
    size_t Outstanding() const override { return SentList.size(); }
    size_t SendWindow() const override { return 1; }

private:
    struct TSent {
        TParams Values;  // the rows of the execution, from row 0
        size_t Count = 0;
        size_t Offset = 0;
        TExecOptions Options;
        TExecResult Result;
        std::exception_ptr Error;
    };
    void Compile();
    void Run(TSent& sent) noexcept;
    void Bind(size_t part, const TParams& params, size_t row);
    TSqliteConnection& Conn;
    const std::string& Sql;  // the caller's (see IProviderConnection::Prepare)
    bool Compiled = false;
    std::deque<std::unique_ptr<TSent>> SentList;  // oldest first; the newest may be running
    std::vector<sqlite3_stmt*> Parts;             // the statements of the text, in order
    std::vector<std::vector<size_t>> ParamMaps;   // per part: parameter index of each marker
    size_t ParamCount;
};

// Once, before the library's first use in the process: its memory statistics (which nothing here
// reads) take a process-wide mutex on every allocation, and compiling a statement of many rows
// allocates for every value. Once the library is in use the call is refused and changes nothing.
void ConfigureLibrary() {
    static const int configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    (void)configured;
}

class TSqliteConnection : public IProviderConnection {
public:
    ~TSqliteConnection() override { Disconnect(); }

    void Connect(const TConnectParams& p) override {
        const TStringList* o = p.Options;
        if (!Trim(p.Password).empty() || !Trim(ProviderOption(o, "EncryptionKey")).empty())
            throw EDatabaseError("SQLite database \"" + p.Database +
                                 "\": encrypted databases are not supported by this SQLite library");
        if (Trim(p.Database).empty()) throw EDatabaseError("SQLite database file name is empty");
        int flags = SQLITE_OPEN_READWRITE;
        if (ProviderBoolOption(o, "ForceCreateDatabase", false))
            flags |= SQLITE_OPEN_CREATE;
        else if (p.Database != ":memory:" && !std::filesystem::exists(p.Database))
            throw EDatabaseError("SQLite database file \"" + p.Database + "\" does not exist");
        // One thread uses a connection (the layer's contract), so SQLite's per-call locking is not needed.
        flags |= SQLITE_OPEN_NOMUTEX;
        ConfigureLibrary();
        int rc = sqlite3_open_v2(p.Database.c_str(), &Db, flags, nullptr);
        if (rc != SQLITE_OK) {
            std::string msg = Db ? sqlite3_errmsg(Db) : sqlite3_errstr(rc);
            sqlite3_close_v2(Db);
            Db = nullptr;
            throw EDatabaseError(msg + ": " + p.Database, std::string(), rc);
        }
        sqlite3_extended_result_codes(Db, 1);
        sqlite3_busy_timeout(Db, 5000);
        if (SameText(Trim(ProviderOption(o, "LockingMode")), "lmExclusive"))
            Exec("PRAGMA locking_mode=EXCLUSIVE");
    }

    void Disconnect() noexcept override {
        Settle();  // no job may be running when the thread goes
        Worker.reset();
        if (Db) sqlite3_close_v2(Db);
        Db = nullptr;
    }

    std::unique_ptr<IProviderStatement> Prepare(const TParsedSql& sql, bool persistent) override {
        Settle();
        return std::make_unique<TSqliteStatement>(*this, sql, persistent);
    }

    void StartTransaction() override { Exec(kSqliteUnit.Begin); }
    void Commit() override { Exec(kSqliteUnit.Commit); }
    void Rollback() override { Exec(kSqliteUnit.Rollback); }
    // A full disk, an I/O error or an "on conflict rollback" clause ends the transaction.
    bool EndedTransaction(const EDatabaseError&) override { return !InTransaction(); }

    // Returns when the writer thread runs nothing: the caller's thread may use the handle.
    void Settle() {
        if (Worker) Worker->Wait();
    }
    TSqliteWorker& Writer() {
        if (!Worker) Worker = std::make_unique<TSqliteWorker>();
        return *Worker;
    }
    std::string ServerVersion() override { return sqlite3_libversion(); }
    std::string ClientVersion() override { return sqlite3_libversion(); }

    std::unique_ptr<IProviderCursor> OpenMetaData(const std::string& kind, const TStringList& r) override;
    std::unique_ptr<IProviderLoader> CreateLoader(const std::string& table,
                                                  const std::vector<TLoaderColumn>& columns) override;

    void Exec(const std::string& sql) {
        Settle();
        char* err = nullptr;
        int rc = sqlite3_exec(Db, sql.c_str(), nullptr, nullptr, &err);
        if (rc != SQLITE_OK) {
            std::string msg = err ? err : sqlite3_errstr(rc);
            sqlite3_free(err);
            throw SqliteError(msg, sql, sqlite3_extended_errcode(Db));
        }
    }
    bool InTransaction() {
        Settle();
        return sqlite3_get_autocommit(Db) == 0;
    }

    // Runs work as one unit: in a transaction of its own, or a savepoint inside the caller's.
    template <class F>
    void Atomic(F&& work) {
        TTransactionGuard unit(kSqliteUnit, UnitCalls, InTransaction());
        work();
        unit.Commit();
    }

    sqlite3* Db = nullptr;
    const TTransactionCalls UnitCalls =
        TTransactionCalls::Texts([this](const std::string& sql) { Exec(sql); });

private:
    std::unique_ptr<TSqliteWorker> Worker;  // made at the first sent execution
};

void SettleConnection(TSqliteConnection& conn) { conn.Settle(); }

TSqliteStatement::TSqliteStatement(TSqliteConnection& conn, const TParsedSql& sql, bool persistent)
    : Conn(conn), Sql(sql.NativeSql), ParamCount(sql.Names.size()) {
    if (persistent) Compile();
}

void TSqliteStatement::Compile() {
    if (Compiled) return;
    Compiled = true;
    TSqliteConnection& conn = Conn;
    const char* p = Sql.c_str();
    const char* end = p + Sql.size();
    while (p < end) {
        sqlite3_stmt* st = nullptr;
        const char* tail = nullptr;
        // The length counts the terminating zero (c_str: the text ends in one), so the library
        // compiles the text in place instead of a copy made for that; it still keeps its own copy
        // of each statement's text, as sqlite3_prepare_v2 does.
        int rc = sqlite3_prepare_v2(conn.Db, p, static_cast<int>(end - p + 1), &st, &tail);
        if (rc != SQLITE_OK) {
            for (auto* s : Parts) sqlite3_finalize(s);
            Parts.clear();
            ParamMaps.clear();
            Compiled = false;
            RaiseSqliteError(conn.Db, rc, Sql);
        }
        if (st) {  // null for a text of blanks and comments only
            Parts.push_back(st);
            // Markers are "?N": parameter N-1 of the list.
            std::vector<size_t> map;
            int n = sqlite3_bind_parameter_count(st);
            for (int i = 1; i <= n; ++i) {
                const char* name = sqlite3_bind_parameter_name(st, i);
                map.push_back(name && name[0] == '?' ? static_cast<size_t>(std::atoi(name + 1)) - 1
                                                     : static_cast<size_t>(i - 1));
            }
            ParamMaps.push_back(std::move(map));
        }
        if (!tail || tail == p) break;
        p = tail;
    }
}

void TSqliteStatement::Bind(size_t part, const TParams& params, size_t row) {
    sqlite3_stmt* st = Parts[part];
    sqlite3_reset(st);
    const auto& map = ParamMaps[part];
    const bool lend = LendsValues(st);
    for (size_t i = 0; i < map.size(); ++i) {
        if (map[i] >= params.Count()) {
            sqlite3_bind_null(st, static_cast<int>(i) + 1);
            continue;
        }
        const TParam& prm = params[map[i]];
        BindValue(Conn.Db, st, static_cast<int>(i) + 1, prm.Items(row).Value(), prm.DataType, Sql, lend);
    }
}

void TSqliteStatement::Execute(const TParams& params, size_t row, const TExecOptions&, TExecResult& result) {
    Conn.Settle();
    Compile();
    result.RowsAffected = 0;
    for (size_t k = 0; k < Parts.size(); ++k) {
        sqlite3_stmt* st = Parts[k];
        Bind(k, params, row);
        const sqlite3_int64 totalBefore = sqlite3_total_changes64(Conn.Db);
        int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            result.Cursor = std::make_unique<TSqliteCursor>(Conn, Conn.Db, st, Sql, true);
            return;
        }
        if (rc != SQLITE_DONE) {
            sqlite3_reset(st);
            RaiseSqliteError(Conn.Db, rc, Sql);
        }
        if (sqlite3_column_count(st) > 0 && k + 1 == Parts.size()) {
            // A query without rows still describes its columns.
            result.Cursor = std::make_unique<TSqliteCursor>(Conn, Conn.Db, st, Sql, false);
            return;
        }
        // sqlite3_changes keeps the count of the last INSERT, UPDATE or DELETE: a statement that
        // changed nothing (a pragma, a CREATE) reports none of its own.
        if (sqlite3_total_changes64(Conn.Db) != totalBefore)
            result.RowsAffected += sqlite3_changes64(Conn.Db);
        result.LastInsertId = sqlite3_last_insert_rowid(Conn.Db);
        sqlite3_reset(st);
    }
}

void TSqliteStatement::ExecuteArray(const TParams& params, size_t count, size_t offset,
                                    const TExecOptions& options, TExecResult& result) {
    Conn.Settle();
    Compile();
    Conn.Atomic([&] { ExecuteRowByRow(*this, params, count, offset, options, result); });
}

void TSqliteStatement::Send(const TParams& params, size_t count, size_t offset, const TExecOptions& options) {
    Conn.Settle();
    auto sent = std::make_unique<TSent>();
    // The execution's own rows: the caller may change its parameters as soon as Send returns.
    const size_t rows = count == 0 ? 1 : count;
    for (size_t i = 0; i < params.Count(); ++i) {
        const TParam& from = params[i];
        sent->Values.Add(from.Name).DataType = from.DataType;
    }
    sent->Values.SetArraySize(rows);
    for (size_t i = 0; i < params.Count(); ++i)
        for (size_t r = 0; r < rows; ++r)
            sent->Values[i].Items(r).SetValue(params[i].Items(offset + r).Value());
    sent->Count = count;
    sent->Offset = offset;
    sent->Options = options;
    sent->Options.QueryOptions = nullptr;  // the caller's; not read by this provider
    TSent* job = sent.get();
    SentList.push_back(std::move(sent));
    // A library built without thread support runs the execution here, as the default does.
    if (sqlite3_threadsafe() == 0)
        Run(*job);
    else
        Conn.Writer().Run([this, job] { Run(*job); });
}

void TSqliteStatement::Run(TSent& sent) noexcept {
    try {
        if (sent.Count == 0) {
            Execute(sent.Values, 0, sent.Options, sent.Result);
        } else {
            try {
                ExecuteArray(sent.Values, sent.Count, 0, sent.Options, sent.Result);
            } catch (EDatabaseError& e) {
                if (e.FailedRow >= 0)
                    e.FailedRow += static_cast<int64_t>(sent.Offset);  // a row of the caller's arrays
                throw;
            }
        }
        sent.Result.Cursor.reset();  // sent statements return no rows
    } catch (...) {
        sent.Result.Cursor.reset();
        sent.Error = std::current_exception();
    }
}

void TSqliteStatement::Collect(TExecResult& result) {
    if (SentList.empty()) throw EDatabaseError("No sent execution to collect");
    Conn.Settle();
    std::unique_ptr<TSent> sent = std::move(SentList.front());
    SentList.pop_front();
    if (sent->Error) std::rethrow_exception(sent->Error);
    result = std::move(sent->Result);
}

// --- metadata ------------------------------------------------------------------------------------

std::string QuoteLiteral(const std::string& s) { return QuotedStr(s); }

std::unique_ptr<IProviderCursor> TSqliteConnection::OpenMetaData(const std::string& kind,
                                                                 const TStringList& r) {
    Settle();
    auto query = [&](const std::string& sql, const std::function<void(sqlite3_stmt*)>& each) {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(Db, sql.c_str(), -1, &st, nullptr);
        if (rc != SQLITE_OK) RaiseSqliteError(Db, rc, sql);
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) each(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) RaiseSqliteError(Db, rc, sql);
    };
    auto text = [](sqlite3_stmt* st, int i) {
        const unsigned char* p = sqlite3_column_text(st, i);
        return p ? std::string(reinterpret_cast<const char*>(p)) : std::string();
    };
    auto tableNames = [&](bool tables, bool views) {
        std::vector<std::pair<std::string, std::string>> out;
        std::string filter = r.Values("TABLE_NAME");
        query("select name, type from sqlite_master where type in ('table','view') order by name",
              [&](sqlite3_stmt* st) {
                  std::string name = text(st, 0), type = text(st, 1);
                  if (!filter.empty() && name != filter) return;
                  if ((type == "table" && tables) || (type == "view" && views)) out.emplace_back(name, type);
              });
        return out;
    };
    std::string db = "main";
    if (kind == "Tables") {
        auto c = std::make_unique<TMemoryCursor>(
            std::vector<TColumnDesc>{MetaColumn("TABLE_CATALOG"), MetaColumn("TABLE_SCHEMA"),
                                     MetaColumn("TABLE_NAME"), MetaColumn("TABLE_TYPE")});
        std::string type = UpperCase(r.Values("TABLE_TYPE"));
        bool tables = type.empty() || type == "TABLE" || type == "BASE TABLE";
        bool views = type.empty() || type == "VIEW";
        for (auto& [name, t] : tableNames(tables, views))
            c->AddRow({TDBValue::Text(db), TDBValue(), TDBValue::Text(name),
                       TDBValue::Text(t == "view" ? "VIEW" : "TABLE")});
        return c;
    }
    if (kind == "Columns") {
        auto c = std::make_unique<TMemoryCursor>(ColumnsMetaColumns());
        std::string colFilter = r.Values("COLUMN_NAME");
        for (auto& [table, t] : tableNames(true, true)) {
            int pos = 0;
            query("select name, type, \"notnull\", dflt_value from pragma_table_info(" + QuoteLiteral(table) +
                      ")",
                  [&](sqlite3_stmt* st) {
                      ++pos;
                      std::string name = text(st, 0);
                      if (!colFilter.empty() && name != colFilter) return;
                      TColumnDesc d;
                      std::string declared = text(st, 1);
                      DescribeDeclared(declared.empty() ? "ANY" : declared, d);
                      std::string base = Trim(declared.substr(0, declared.find('(')));
                      TDBValue len, prec, scale;
                      if (d.DataType == ftFMTBcd && declared.find('(') != std::string::npos) {
                          prec = TDBValue::Integer(d.Precision);
                          scale = TDBValue::Integer(d.Scale);
                      } else if (d.Size > 0) {
                          len = TDBValue::Integer(d.Size);
                      }
                      TDBValue def;
                      if (sqlite3_column_type(st, 3) != SQLITE_NULL) def = TDBValue::Text(text(st, 3));
                      c->AddRow({TDBValue::Text(db), TDBValue(), TDBValue::Text(table), TDBValue::Text(name),
                                 TDBValue::Integer(pos), TDBValue::Text(LowerCase(base)), len, prec, scale,
                                 TDBValue::Integer(sqlite3_column_int(st, 2) ? 0 : 1), def});
                  });
        }
        return c;
    }
    if (kind == "Indexes" || kind == "IndexColumns") {
        bool cols = kind == "IndexColumns";
        std::vector<TColumnDesc> desc{MetaColumn("TABLE_CATALOG"), MetaColumn("TABLE_SCHEMA"),
                                      MetaColumn("TABLE_NAME"), MetaColumn("INDEX_NAME")};
        if (cols) {
            desc.push_back(MetaColumn("COLUMN_NAME"));
            desc.push_back(MetaColumn("COLUMN_POSITION", ftInteger));
            desc.push_back(MetaColumn("SORT_ORDER"));
        } else {
            desc.push_back(MetaColumn("UNIQUE", ftInteger));
        }
        auto c = std::make_unique<TMemoryCursor>(desc);
        std::string idxFilter = r.Values("INDEX_NAME");
        for (auto& [table, t] : tableNames(true, false)) {
            std::vector<std::pair<std::string, int>> indexes;
            query("select name, \"unique\" from pragma_index_list(" + QuoteLiteral(table) + ") order by name",
                  [&](sqlite3_stmt* st) { indexes.emplace_back(text(st, 0), sqlite3_column_int(st, 1)); });
            for (auto& [idx, unique] : indexes) {
                if (!idxFilter.empty() && idx != idxFilter) continue;
                if (!cols) {
                    c->AddRow({TDBValue::Text(db), TDBValue(), TDBValue::Text(table), TDBValue::Text(idx),
                               TDBValue::Integer(unique)});
                    continue;
                }
                query("select seqno, name, \"desc\" from pragma_index_xinfo(" + QuoteLiteral(idx) +
                          ") where key = 1 order by seqno",
                      [&](sqlite3_stmt* st) {
                          c->AddRow({TDBValue::Text(db), TDBValue(), TDBValue::Text(table),
                                     TDBValue::Text(idx), TDBValue::Text(text(st, 1)),
                                     TDBValue::Integer(sqlite3_column_int(st, 0) + 1),
                                     TDBValue::Text(sqlite3_column_int(st, 2) ? "DESC" : "ASC")});
                      });
            }
        }
        return c;
    }
    // SpecialColumns: the primary-key columns.
    auto c = std::make_unique<TMemoryCursor>(std::vector<TColumnDesc>{
        MetaColumn("TABLE_CATALOG"), MetaColumn("TABLE_SCHEMA"), MetaColumn("TABLE_NAME"),
        MetaColumn("COLUMN_NAME"), MetaColumn("COLUMN_POSITION", ftInteger)});
    for (auto& [table, t] : tableNames(true, false))
        query("select name, pk from pragma_table_info(" + QuoteLiteral(table) + ") where pk > 0 order by pk",
              [&](sqlite3_stmt* st) {
                  c->AddRow({TDBValue::Text(db), TDBValue(), TDBValue::Text(table),
                             TDBValue::Text(text(st, 0)), TDBValue::Integer(sqlite3_column_int(st, 1))});
              });
    return c;
}

// --- loader --------------------------------------------------------------------------------------

class TSqliteLoader : public IProviderLoader {
public:
    TSqliteLoader(TSqliteConnection& conn, const std::string& table, const std::vector<TLoaderColumn>& cols)
        : Conn(conn), Cols(cols), Sql(LoaderInsert(table, cols).NativeSql) {}

    void Load(const std::vector<TRow>& rows) override {
        Conn.Settle();
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(Conn.Db, Sql.c_str(), -1, &st, nullptr);
        if (rc != SQLITE_OK) RaiseSqliteError(Conn.Db, rc, Sql);
        std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> guard(st, &sqlite3_finalize);
        Conn.Atomic([&] {
            ForEachArrayRow(0, rows.size(), [&](size_t r) {
                sqlite3_reset(st);
                for (size_t i = 0; i < Cols.size(); ++i)
                    BindValue(Conn.Db, st, static_cast<int>(i) + 1, rows[r][i], Cols[i].DataType, Sql, true);
                int step = sqlite3_step(st);
                if (step != SQLITE_DONE) RaiseSqliteError(Conn.Db, step, Sql);
                return int64_t(0);
            });
        });
    }

private:
    TSqliteConnection& Conn;
    std::vector<TLoaderColumn> Cols;
    std::string Sql;
};

std::unique_ptr<IProviderLoader> TSqliteConnection::CreateLoader(const std::string& table,
                                                                 const std::vector<TLoaderColumn>& columns) {
    return std::make_unique<TSqliteLoader>(*this, table, columns);
}

class TSqliteProvider : public IProvider {
public:
    TSqliteProvider() {
        Desc.Name = "SQLite";
        Desc.ParamStyle = TParamStyle::psNumberedQuestion;
        Desc.Lex.Brackets = true;
        Desc.Lex.Backticks = true;
        Desc.Lex.TriggerBlocks = true;
    }
    const TProviderInfo& Info() const override { return Desc; }
    std::unique_ptr<IProviderConnection> CreateConnection() override {
        return std::make_unique<TSqliteConnection>();
    }

private:
    TProviderInfo Desc;
};

}  // namespace

std::unique_ptr<IProvider> CreateSqliteProvider() { return std::make_unique<TSqliteProvider>(); }

}  // namespace quorlix
