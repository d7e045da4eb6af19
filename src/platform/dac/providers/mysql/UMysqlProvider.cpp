// The MySQL provider (MySQL and MariaDB servers) over MariaDB Connector/C, loaded at run time. The
// only file that includes <mysql.h>.
//
// Result columns map to field types by the protocol's column type through kMysqlTypes:
//   TINY -> ftSmallint (TINYINT(1) too, which BOOLEAN declares: it holds -128..127, so a 7 is 7
//   and no Boolean; true and false are 1 and 0), SHORT -> ftSmallint,
//   INT24/LONG -> ftInteger, LONGLONG -> ftLargeint (unsigned types widen one step), FLOAT/DOUBLE ->
//   ftFloat, DECIMAL/NEWDECIMAL -> ftFMTBcd (exact text), DATE -> ftDate, TIME -> ftTime,
//   DATETIME/TIMESTAMP -> ftDateTime, YEAR -> ftSmallint, VARCHAR/VAR_STRING -> ftString,
//   STRING (CHAR) -> ftFixedChar, ENUM/SET -> ftString, the BLOB types -> ftMemo, JSON -> ftMemo,
//   BIT -> ftLargeint, GEOMETRY -> ftBlob; text types with the binary character set are bytes:
//   VARBINARY -> ftVarBytes, BINARY -> ftBytes, BLOB -> ftBlob.
//
// Statements without Prepare run over the text protocol with their parameters written into the
// text as literals escaped by the client library for the session's character set; prepared
// statements and array execution use the binary protocol (MariaDB's bulk execution where the server
// has it). Rows stream from the server; a second command while a result is open first buffers the
// rest of that result. The session is opened with CLIENT_FOUND_ROWS, so an UPDATE reports the rows
// it matched, not only those whose values changed. Its time zone is UTC (time_zone '+00:00').
//
// Warnings about values (TExecOptions::RefuseValueWarnings; kMysqlValueWarnings): the server keeps
// a statement that cut, rounded or replaced a value and only counts a warning or a note in its
// answer (also in strict mode: a number rounded into a DECIMAL; outside it: texts cut, ENUM and SET
// members replaced by ''). After such a statement the warnings are read (SHOW WARNINGS, only when
// the answer counts some) and the first about a value fails the execution with its text and number;
// what the statement wrote is undone: it ran in a unit of its own (outside a transaction), or the
// unit it is part of rolls back (arrays, loads), or the caller's transaction is rolled back
// (EndedTransaction then answers true) where it changed rows.
//
// Server is a host name or address reached by TCP at Port (3306 when 0), "localhost" too; an
// absolute path is the server's Unix socket. A failed connect's message ends with what was tried.
//
// LOAD DATA LOCAL: the client serves only the loader's own rows, written as text while the server
// reads them; a server that asks for any other file is refused. Options: "Protocol" (mpSSL requires
// TLS and verifies the server's certificate and host name against "SSLCACert", or without one
// against the system's trust store: USystemTrustStore.h; a session that is not encrypted after the
// connect is closed and refused), "SSLCert", "SSLKey", "SSLCipherList" (the TLS ciphers offered),
// "Charset" (default utf8mb4), "ConnectionTimeout" (seconds, the bound of the connect:
// UConnectTimeout.h), "ClientLibrary"; "UseUnicode" and "Direct" are kept.
#include "platform/dac/providers/mysql/UMysqlProvider.h"

#include <mysql.h>
#include <sys/socket.h>

#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <optional>

#include "platform/dac/UClientLibrary.h"
#include "platform/dac/UConnectTimeout.h"
#include "platform/dac/UDBError.h"
#include "platform/dac/UServerWait.h"
#include "platform/dac/USessionSettings.h"
#include "platform/dac/USystemTrustStore.h"
#include "platform/dac/UTransactionGuard.h"
#include "platform/dac/UUniParams.h"
#include "platform/dac/UValueText.h"
#include "platform/dac/UValueWarnings.h"
#include "platform/rtl/UScopeExit.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

// clang-format off
#define QX_MY_FUNCS(X)                                                                                     \
    X(mysql_init) X(mysql_options) X(mysql_real_connect) X(mysql_close) X(mysql_error) X(mysql_errno)      \
    X(mysql_sqlstate) X(mysql_real_query) X(mysql_use_result) X(mysql_store_result) X(mysql_free_result)  \
    X(mysql_fetch_row) X(mysql_fetch_lengths) X(mysql_num_fields) X(mysql_fetch_fields)                   \
    X(mysql_field_count) X(mysql_affected_rows) X(mysql_insert_id) X(mysql_next_result)                  \
    X(mysql_more_results) X(mysql_real_escape_string) X(mysql_get_server_info) X(mysql_get_client_info)  \
    X(mysql_warning_count) X(mysql_set_local_infile_handler) X(mysql_ssl_set)                             \
    X(mysql_get_character_set_info) X(mariadb_get_infov) X(mysql_stmt_init) X(mysql_stmt_prepare)         \
    X(mysql_stmt_bind_param) X(mysql_stmt_execute) X(mysql_stmt_close) X(mysql_stmt_error)                \
    X(mysql_stmt_errno) X(mysql_stmt_sqlstate) X(mysql_stmt_result_metadata) X(mysql_stmt_bind_result)    \
    X(mysql_stmt_fetch) X(mysql_stmt_fetch_column) X(mysql_stmt_affected_rows) X(mysql_stmt_insert_id)    \
    X(mysql_stmt_attr_set) X(mysql_stmt_free_result) X(mysql_stmt_reset) X(mysql_stmt_store_result)  \
    X(mysql_send_query) X(mysql_read_query_result) X(mysql_get_socket) X(mysql_thread_id)                \
    X(mysql_stmt_warning_count)
// clang-format on

struct TMyApi {
    QX_MY_FUNCS(QX_CLIENT_CALL_DECL)
};

void ResolveMy(const TClientLibrary& lib, TMyApi& api) { QX_MY_FUNCS(QX_CLIENT_CALL_RESOLVE) }

const TMyApi& LoadMyApi(const std::string& clientLibrary) {
    return TClientLibrary::LoadConfigured(clientLibrary, {"libmariadb.so"},
                                          {"libmariadb.so.3", "libmariadb.so"})
        .Calls(ResolveMy);
}

struct TMyType {
    enum_field_types Type;
    TFieldType Field;
    TFieldType Binary;  // with the binary character set
};

// clang-format off
constexpr TMyType kMysqlTypes[] = {
    {MYSQL_TYPE_TINY, ftSmallint, ftSmallint},       {MYSQL_TYPE_SHORT, ftSmallint, ftSmallint},
    {MYSQL_TYPE_INT24, ftInteger, ftInteger},        {MYSQL_TYPE_LONG, ftInteger, ftInteger},
    {MYSQL_TYPE_LONGLONG, ftLargeint, ftLargeint},   {MYSQL_TYPE_FLOAT, ftFloat, ftFloat},
    {MYSQL_TYPE_DOUBLE, ftFloat, ftFloat},           {MYSQL_TYPE_DECIMAL, ftFMTBcd, ftFMTBcd},
    {MYSQL_TYPE_NEWDECIMAL, ftFMTBcd, ftFMTBcd},     {MYSQL_TYPE_DATE, ftDate, ftDate},
    {MYSQL_TYPE_NEWDATE, ftDate, ftDate},            {MYSQL_TYPE_TIME, ftTime, ftTime},
    {MYSQL_TYPE_DATETIME, ftDateTime, ftDateTime},   {MYSQL_TYPE_TIMESTAMP, ftDateTime, ftDateTime},
    {MYSQL_TYPE_YEAR, ftSmallint, ftSmallint},       {MYSQL_TYPE_VARCHAR, ftString, ftVarBytes},
    {MYSQL_TYPE_VAR_STRING, ftString, ftVarBytes},   {MYSQL_TYPE_STRING, ftFixedChar, ftBytes},
    {MYSQL_TYPE_ENUM, ftString, ftString},           {MYSQL_TYPE_SET, ftString, ftString},
    {MYSQL_TYPE_TINY_BLOB, ftMemo, ftBlob},          {MYSQL_TYPE_BLOB, ftMemo, ftBlob},
    {MYSQL_TYPE_MEDIUM_BLOB, ftMemo, ftBlob},        {MYSQL_TYPE_LONG_BLOB, ftMemo, ftBlob},
    {MYSQL_TYPE_JSON, ftMemo, ftMemo},               {MYSQL_TYPE_BIT, ftLargeint, ftLargeint},
    {MYSQL_TYPE_GEOMETRY, ftBlob, ftBlob},           {MYSQL_TYPE_NULL, ftString, ftString},
};
// clang-format on

constexpr unsigned kBinaryCharset = 63;

TColumnDesc DescribeMy(const MYSQL_FIELD& f, unsigned mbmaxlen) {
    TColumnDesc d;
    d.Name = f.name ? f.name : "";
    d.DataType = ftString;
    bool binary = f.charsetnr == kBinaryCharset;
    for (const auto& t : kMysqlTypes)
        if (t.Type == f.type) d.DataType = binary ? t.Binary : t.Field;
    bool isUnsigned = (f.flags & UNSIGNED_FLAG) != 0;
    if (isUnsigned) {
        if (d.DataType == ftSmallint && f.type == MYSQL_TYPE_SHORT)
            d.DataType = ftInteger;
        else if (d.DataType == ftInteger)
            d.DataType = ftLargeint;
    }
    d.Required = (f.flags & NOT_NULL_FLAG) != 0;
    if (d.DataType == ftFMTBcd) {
        d.Scale = static_cast<int>(f.decimals);
        d.Precision = static_cast<int>(f.length) - (f.decimals > 0 ? 1 : 0) - (isUnsigned ? 0 : 1);
        d.Size = d.Scale;
    } else if (d.DataType == ftString || d.DataType == ftFixedChar) {
        d.Size = static_cast<int>(f.length / (mbmaxlen ? mbmaxlen : 1));
    } else if (d.DataType == ftBytes || d.DataType == ftVarBytes) {
        d.Size = static_cast<int>(f.length);
    }
    d.NativeType = std::to_string(static_cast<int>(f.type));
    return d;
}

void ReadMyValue(const char* p, size_t n, const TColumnDesc& d, enum_field_types type, TDBValue& v) {
    if (type == MYSQL_TYPE_BIT) {  // big-endian bytes
        int64_t x = 0;
        for (size_t i = 0; i < n; ++i) x = (x << 8) | static_cast<unsigned char>(p[i]);
        v.SetInteger(x);
    } else if (IsBinaryFieldType(d.DataType)) {
        v.SetBytes(p, n);
    } else {
        SetValueFromText(v, p, n, d.DataType);  // zero dates and times beyond 24 hours stay texts
    }
}

class TMyConnection;
class TMyStatement;

// A new savepoint replaces an older one of the same name, so an undone unit needs no release.
const TTransactionStatements kMyUnit{
    "START TRANSACTION",        "COMMIT", "ROLLBACK", "SAVEPOINT qx_unit", "ROLLBACK TO SAVEPOINT qx_unit",
    "RELEASE SAVEPOINT qx_unit"};

// Error numbers of failures that every row meets (EDatabaseError::TargetUnusable): no such table
// (1146), column (1054) or database (1049), the table or server read-only (1036, 1290, 1792), the
// user may not write the table or database (1142, 1044).
constexpr unsigned kMyTargetErrors[] = {1146, 1054, 1049, 1036, 1290, 1792, 1142, 1044};

// The one place where a client error becomes an EDatabaseError.
EDatabaseError MyError(const std::string& message, const std::string& sql, unsigned code,
                       const char* state = nullptr) {
    EDatabaseError e(message, sql, static_cast<int>(code), state ? state : "");
    for (unsigned c : kMyTargetErrors)
        if (code == c) e.TargetUnusable = true;
    return e;
}
[[noreturn]] void RaiseMyError(const TMyApi& api, MYSQL* my, const std::string& sql) {
    throw MyError(api.mysql_error(my), sql, api.mysql_errno(my), api.mysql_sqlstate(my));
}
EDatabaseError StmtError(const TMyApi& api, MYSQL_STMT* st, const std::string& sql) {
    return MyError(api.mysql_stmt_error(st), sql, api.mysql_stmt_errno(st), api.mysql_stmt_sqlstate(st));
}
[[noreturn]] void RaiseStmtError(const TMyApi& api, MYSQL_STMT* st, const std::string& sql) {
    throw StmtError(api, st, sql);
}

class TMyConnection : public IProviderConnection {
public:
    ~TMyConnection() override { Disconnect(); }

    void Connect(const TConnectParams& p) override;
    void Disconnect() noexcept override {
        if (Active) Active->Detach();
        SettleSent();
        Breaker.Socket = -1;
        if (My) Api->mysql_close(My);
        My = nullptr;
    }
    IServerWaitBreaker* WaitBreaker() override { return My ? &Breaker : nullptr; }
    std::unique_ptr<IProviderStatement> Prepare(const TParsedSql& sql, bool persistent) override;
    void StartTransaction() override {
        Exec(kMyUnit.Begin);
        InBlock = true;
    }
    void Commit() override {
        InBlock = false;
        Exec(kMyUnit.Commit);
    }
    void Rollback() override {
        InBlock = false;
        Exec(kMyUnit.Rollback);
    }
    // The server rolls the whole transaction back for a deadlock victim (SQLSTATE class 40) and,
    // when innodb_rollback_on_timeout is set, for a lock wait timeout; a lost session loses it too.
    bool ServerEndedTransaction(const EDatabaseError& e) {
        if (!InBlock) return false;
        bool ended = e.SqlState.rfind("40", 0) == 0 || e.ErrorCode == 2006 || e.ErrorCode == 2013;
        if (!ended && e.ErrorCode == 1205) {
            try {
                Query("select @@innodb_rollback_on_timeout",
                      [&](MYSQL_ROW row, unsigned long*) { ended = row[0] && std::string(row[0]) == "1"; });
            } catch (const EDatabaseError&) {
                // A server that cannot say keeps its default: only the statement was rolled back.
            }
        }
        if (ended) InBlock = false;
        return ended;
    }
    // After a statement that stored a changed value rolled the caller's transaction back
    // (RefuseValueWarning) the answer is true for its failure.
    bool EndedTransaction(const EDatabaseError& e) override;
    // "MySQL server has gone away", "Lost connection to server during query", "... at reading".
    bool LostConnection(const EDatabaseError& e) override {
        return e.ErrorCode == 2006 || e.ErrorCode == 2013 || e.ErrorCode == 2055;
    }
    std::string ServerVersion() override { return Api->mysql_get_server_info(My); }
    std::string ClientVersion() override { return Api->mysql_get_client_info(); }
    std::vector<std::string> GetDatabaseNames() override {
        std::vector<std::string> out;
        Query("SHOW DATABASES", [&](MYSQL_ROW row, unsigned long*) { out.push_back(row[0]); });
        return out;
    }
    std::unique_ptr<IProviderCursor> OpenMetaData(const std::string& kind, const TStringList& r) override;
    std::unique_ptr<IProviderLoader> CreateLoader(const std::string& table,
                                                  const std::vector<TLoaderColumn>& cols) override;

    // Before the session runs anything else: the rest of a streamed result is read into memory and
    // the answer to a sent execution is read and kept for its Collect.
    void Release() {
        if (Active) Active->Detach();
        SettleSent();
    }
    void SettleSent() noexcept;
    void Exec(const std::string& sql) {
        Release();
        if (Api->mysql_real_query(My, sql.data(), sql.size())) RaiseMyError(*Api, My, sql);
        DrainResults();
    }
    void DrainResults() {
        for (;;) {
            if (MYSQL_RES* r = Api->mysql_store_result(My)) Api->mysql_free_result(r);
            if (!Api->mysql_more_results(My)) break;
            if (Api->mysql_next_result(My) > 0) RaiseMyError(*Api, My, std::string());
        }
    }
    void Query(const std::string& sql, const std::function<void(MYSQL_ROW, unsigned long*)>& each) {
        Release();
        if (Api->mysql_real_query(My, sql.data(), sql.size())) RaiseMyError(*Api, My, sql);
        MYSQL_RES* r = Api->mysql_store_result(My);
        if (r) {
            while (MYSQL_ROW row = Api->mysql_fetch_row(r)) each(row, Api->mysql_fetch_lengths(r));
            Api->mysql_free_result(r);
        }
        DrainResults();
    }
    std::string Literal(const std::string& s) const {
        std::string out(s.size() * 2 + 1, '\0');
        unsigned long n = Api->mysql_real_escape_string(My, out.data(), s.data(), s.size());
        out.resize(n);
        return "'" + out + "'";
    }
    std::string ValueLiteral(const TDBValue& v, TFieldType type) const {
        switch (v.Kind()) {
            case TValueKind::vkNull: return "NULL";
            case TValueKind::vkInteger: return IntToStr(v.RawInteger());
            case TValueKind::vkBoolean: return v.RawInteger() ? "1" : "0";
            case TValueKind::vkFloat: return v.AsString();
            case TValueKind::vkDateTime: return "'" + DateTimeBindText(v.RawFloat(), type) + "'";
            case TValueKind::vkText:
                if (!IsBinaryFieldType(type)) return Literal(v.RawText());
                [[fallthrough]];
            case TValueKind::vkBytes: {
                if (type == ftMemo || type == ftWideMemo || type == ftString) return Literal(v.RawText());
                if (v.RawText().empty()) return "''";
                std::string out = "X'";
                AppendHex(out, v.RawText(), true);
                return out + "'";
            }
        }
        return "NULL";
    }
    // Runs work as one unit (transaction of its own, or a savepoint in the caller's).
    template <class F>
    void Atomic(F&& work) {
        TTransactionGuard unit(kMyUnit, UnitCalls, InBlock);
        {
            const TRestoreOnExit depth(UnitDepth, UnitDepth + 1);
            work();
        }
        unit.Commit();
    }
    // Runs an execution of options: one that refuses the server's warnings about values and
    // would commit on its own runs as a unit, so that what it wrote can be undone.
    template <class F>
    void Refusing(const TExecOptions& options, F&& work) {
        if (options.RefuseValueWarnings && !InBlock && UnitDepth == 0)
            Atomic(work);
        else
            work();
    }
    // The first of the last statement's warnings that is about a value (with everyWarning: or any
    // that is no note, as a load's skipped row), as the error of sql (its row within the statement
    // in FailedRow, where the text names one); nothing when warnings, the number the statement's
    // answer counted, is 0 or none is such a warning.
    std::optional<EDatabaseError> ValueWarning(const std::string& sql, unsigned warnings, bool everyWarning);
    // After a statement that refuses value warnings (affected: the rows it changed, -1 unknown):
    // raises the warning about a value, if any, after undoing what the statement wrote where no
    // unit of ours undoes it (see the header).
    void RefuseValueWarning(const std::string& sql, unsigned warnings, int64_t affected,
                            bool everyWarning = false);
    bool BulkSupported() const {
        unsigned long caps = 0;
        if (Api->mariadb_get_infov(My, MARIADB_CONNECTION_EXTENDED_SERVER_CAPABILITIES, &caps)) return false;
        return (caps & (MARIADB_CLIENT_STMT_BULK_OPERATIONS >> 32)) != 0;
    }

    const TMyApi* Api = nullptr;
    MYSQL* My = nullptr;
    int UnitDepth = 0;                   // units of ours (Atomic) open
    bool UndidTransaction = false;       // RefuseValueWarning rolled the caller's transaction back
    TStreamingCursor* Active = nullptr;  // not owned: the result the session is streaming
    TMyStatement* Sending = nullptr;     // not owned: the statement whose sent text awaits its answer
    bool InBlock = false;
    unsigned MbMaxLen = 4;
    // LOAD DATA LOCAL: the running load's data, written as the server reads it (fills up to n bytes,
    // 0 at the end); empty token when no load runs.
    std::string LoadToken;
    std::function<size_t(char*, size_t)> LoadRead;
    std::string LoadFailure;  // why the running load's data stopped, when it did
    const TTransactionCalls UnitCalls =
        TTransactionCalls::Texts([this](const std::string& sql) { Exec(sql); });

    // Ends a wait of the session from the stop watcher's thread: the server is told to end the
    // session's statement (KILL QUERY over a short connection of its own, as the same user), then
    // the socket is shut down, which ends the client's read at once.
    struct TBreaker : IServerWaitBreaker {
        std::string WaitServer() const override { return Server; }
        void CancelWait() noexcept override {
            MYSQL* k = Api->mysql_init(nullptr);
            if (!k) return;
            unsigned int bound = 2;
            Api->mysql_options(k, MYSQL_OPT_CONNECT_TIMEOUT, &bound);
            Api->mysql_options(k, MYSQL_OPT_READ_TIMEOUT, &bound);
            Api->mysql_options(k, MYSQL_OPT_WRITE_TIMEOUT, &bound);
            if (Api->mysql_real_connect(k, Host.empty() ? nullptr : Host.c_str(), User.c_str(),
                                        Password.c_str(), nullptr, Port, nullptr, 0)) {
                const std::string kill = "KILL QUERY " + std::to_string(ThreadId);
                Api->mysql_real_query(k, kill.data(), kill.size());
            }
            Api->mysql_close(k);
        }
        void AbortWait() noexcept override {
            if (Socket >= 0) ::shutdown(Socket, SHUT_RDWR);
        }
        const TMyApi* Api = nullptr;
        int Socket = -1;
        unsigned long ThreadId = 0;
        std::string Host, User, Password;
        unsigned Port = 0;
        std::string Server;
    } Breaker;
};

bool TMyConnection::EndedTransaction(const EDatabaseError& e) {
    if (UndidTransaction) {
        UndidTransaction = false;
        return true;
    }
    return ServerEndedTransaction(e);
}

std::optional<EDatabaseError> TMyConnection::ValueWarning(const std::string& sql, unsigned warnings,
                                                          bool everyWarning) {
    std::optional<EDatabaseError> found;
    if (warnings == 0) return found;
    Query("SHOW WARNINGS", [&](MYSQL_ROW w, unsigned long*) {
        if (found || !w[1]) return;
        const int code = StrToIntDef(w[1], 0);
        if (!IsMysqlValueWarning(code) && !(everyWarning && w[0] && !SameText(w[0], "Note"))) return;
        const std::string message = w[2] ? w[2] : "";
        found.emplace(message, sql, code);
        found->FailedRow = RowOfMysqlMessage(message);
    });
    return found;
}

void TMyConnection::RefuseValueWarning(const std::string& sql, unsigned warnings, int64_t affected,
                                       bool everyWarning) {
    std::optional<EDatabaseError> e = ValueWarning(sql, warnings, everyWarning);
    if (!e) return;
    if (UnitDepth == 0 && InBlock && affected != 0) {
        // The changed rows are in the caller's transaction, with no savepoint before them: the
        // transaction is rolled back, as the server rolls back a deadlock victim's.
        try {
            Exec(kMyUnit.Rollback);
        } catch (const EDatabaseError&) {
            // A session that cannot roll back is broken, and its transaction goes with it.
        }
        InBlock = false;
        UndidTransaction = true;
    }
    throw *e;
}

// --- LOAD DATA LOCAL handler: serves only the running load's own rows ----------------------------

int InfileInit(void** ptr, const char* filename, void* userdata) {
    auto* conn = static_cast<TMyConnection*>(userdata);
    *ptr = conn;
    if (!conn->LoadRead || conn->LoadToken.empty() || conn->LoadToken != filename) {
        *ptr = nullptr;
        return 1;
    }
    return 0;
}
int InfileRead(void* ptr, char* buf, unsigned int len) {
    auto* conn = static_cast<TMyConnection*>(ptr);
    if (!conn || !conn->LoadRead) return -1;
    // Called from inside the client library: nothing may leave as an exception.
    try {
        return static_cast<int>(conn->LoadRead(buf, len));
    } catch (const std::exception& e) {
        conn->LoadFailure = e.what();
        return -1;
    }
}
void InfileEnd(void*) {}
int InfileError(void* ptr, char* msg, unsigned int len) {
    std::snprintf(msg, len, "%s", ptr ? "error reading load data" : "the client refuses to send local files");
    return 2000;
}

void TMyConnection::Connect(const TConnectParams& p) {
    const TStringList* o = p.Options;
    Api = &LoadMyApi(ProviderOption(o, "ClientLibrary"));
    My = Api->mysql_init(nullptr);
    if (!My) throw EDatabaseError("MySQL client: out of memory");
    std::string charset = Trim(ProviderOption(o, "Charset"));
    if (charset.empty()) charset = "utf8mb4";
    Api->mysql_options(My, MYSQL_SET_CHARSET_NAME, charset.c_str());
    unsigned int on = 1;
    Api->mysql_options(My, MYSQL_OPT_LOCAL_INFILE, &on);
    // The session settings the statements assume, whatever the server's defaults (the zone UTC,
    // backslash escapes, strict mode: USessionSettings.h); the client runs them again after a
    // reconnect.
    for (const std::string_view statement : kMysqlSessionSql)
        Api->mysql_options(My, MYSQL_INIT_COMMAND, std::string(statement).c_str());
    // Connector/C waits at most this long for the TCP connect and for each read and write of the
    // handshake and the login; once the session is up it applies the session's own read and write
    // timeouts (none are set), so no later statement is cut by the bound.
    const TConnectDeadline deadline(ConnectTimeoutSeconds(o) * 1000);
    unsigned int bound = static_cast<unsigned>(deadline.Milliseconds() / 1000);
    Api->mysql_options(My, MYSQL_OPT_CONNECT_TIMEOUT, &bound);
    const bool tls = SameText(Trim(ProviderOption(o, "Protocol")), "mpSSL");
    if (tls) {
        std::string ca = Trim(ProviderOption(o, "SSLCACert")), cert = Trim(ProviderOption(o, "SSLCert")),
                    key = Trim(ProviderOption(o, "SSLKey")),
                    ciphers = Trim(ProviderOption(o, "SSLCipherList"));
        if (ca.empty()) ca = SystemTrustStoreFile();
        if (ca.empty()) {
            Api->mysql_close(My);
            My = nullptr;
            throw MyError(NoSystemTrustStoreText(), std::string(), 0, "");
        }
        Api->mysql_ssl_set(My, key.empty() ? nullptr : key.c_str(), cert.empty() ? nullptr : cert.c_str(),
                           ca.c_str(), nullptr, ciphers.empty() ? nullptr : ciphers.c_str());
        my_bool enforce = 1;
        Api->mysql_options(My, MYSQL_OPT_SSL_ENFORCE, &enforce);
        my_bool verify = 1;
        Api->mysql_options(My, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &verify);
    }
    // The client takes the host "localhost" for its Unix socket and then ignores the port: the
    // server is reached by TCP at the host and port given, by a socket only when Server names one
    // (an absolute path).
    const std::string server = Trim(p.Server);
    const bool bySocket = StartsStr("/", server);
    const std::string host = bySocket         ? std::string("localhost")
                             : server.empty() ? std::string("localhost")
                                              : server;
    unsigned int protocol = bySocket ? MYSQL_PROTOCOL_SOCKET : MYSQL_PROTOCOL_TCP;
    Api->mysql_options(My, MYSQL_OPT_PROTOCOL, &protocol);
    const int port = p.Port > 0 ? p.Port : 3306;
    if (!Api->mysql_real_connect(My, host.c_str(), p.Username.c_str(), p.Password.c_str(),
                                 p.Database.empty() ? nullptr : p.Database.c_str(),
                                 static_cast<unsigned>(port), bySocket ? server.c_str() : nullptr,
                                 CLIENT_MULTI_RESULTS | CLIENT_FOUND_ROWS)) {
        // The client's message names a host at most: what was tried is said after it.
        const std::string tried = bySocket ? "the Unix socket " + server : "TCP " + ServerAddress(host, port);
        EDatabaseError e = MyError(std::string(Api->mysql_error(My)) + " (tried " + tried + ")",
                                   std::string(), Api->mysql_errno(My), Api->mysql_sqlstate(My));
        Api->mysql_close(My);
        My = nullptr;
        // The client gave up waiting for the server (it ends about when the bound has passed).
        if (deadline.UsedUp())
            throw NoAnswerError(bySocket ? server : ServerAddress(host, port), deadline.Milliseconds(),
                                e.what());
        throw e;
    }
    // A server without TLS must not get the session in the clear, whatever the client library
    // made of the enforcement.
    if (tls) {
        const char* cipher = nullptr;
        if (Api->mariadb_get_infov(My, MARIADB_CONNECTION_SSL_CIPHER, &cipher) || !cipher || !*cipher) {
            Api->mysql_close(My);
            My = nullptr;
            throw MyError("The server at " + (bySocket ? server : ServerAddress(host, port)) +
                              " offers no TLS: UseSSL asks for an encrypted connection, and none is made "
                              "in the clear.",
                          std::string(), 0, "");
        }
    }
    // A server that is gone is noticed by the keepalive, not waited on for ever.
    SetServerKeepAlive(static_cast<int>(Api->mysql_get_socket(My)));
    Breaker.Api = Api;
    Breaker.Socket = static_cast<int>(Api->mysql_get_socket(My));
    Breaker.ThreadId = Api->mysql_thread_id(My);
    Breaker.Host = p.Server;
    Breaker.Port = static_cast<unsigned>(p.Port);
    Breaker.User = p.Username;
    Breaker.Password = p.Password;
    Breaker.Server = "MySQL server " + ServerAddress(p.Server, p.Port > 0 ? p.Port : 3306);
    Api->mysql_set_local_infile_handler(My, InfileInit, InfileRead, InfileEnd, InfileError, this);
    MY_CHARSET_INFO cs{};
    Api->mysql_get_character_set_info(My, &cs);
    MbMaxLen = cs.mbmaxlen ? cs.mbmaxlen : 1;
}

// --- text-protocol results ----------------------------------------------------------------------

class TMyTextCursor : public TStreamingCursor {
public:
    TMyTextCursor(TMyConnection& conn, MYSQL_RES* res, const std::string& sql)
        : Conn(conn), Res(res), Sql(sql) {
        unsigned n = conn.Api->mysql_num_fields(res);
        MYSQL_FIELD* f = conn.Api->mysql_fetch_fields(res);
        for (unsigned i = 0; i < n; ++i) {
            Cols.push_back(DescribeMy(f[i], conn.MbMaxLen));
            Types.push_back(f[i].type);
        }
        Conn.Active = this;
    }
    ~TMyTextCursor() override { Finish(); }
    const std::vector<TColumnDesc>& Columns() const override { return Cols; }

private:
    bool Streaming() const override { return Res != nullptr; }
    bool ReadRow(TRow& row) override {
        MYSQL_ROW r = Conn.Api->mysql_fetch_row(Res);
        if (!r) {
            bool failed = Conn.Api->mysql_errno(Conn.My) != 0;
            EDatabaseError e =
                MyError(failed ? Conn.Api->mysql_error(Conn.My) : "", Sql, Conn.Api->mysql_errno(Conn.My));
            Finish();
            if (failed) throw e;
            return false;
        }
        unsigned long* len = Conn.Api->mysql_fetch_lengths(Res);
        row.resize(Cols.size());
        for (size_t i = 0; i < Cols.size(); ++i) {
            if (!r[i])
                row[i].Clear();
            else
                ReadMyValue(r[i], len[i], Cols[i], Types[i], row[i]);
        }
        return true;
    }
    void Finish() {
        if (!Res) return;
        Conn.Api->mysql_free_result(Res);  // reads and drops rows not fetched
        Res = nullptr;
        if (Conn.Active == this) Conn.Active = nullptr;
        try {
            Conn.DrainResults();
        } catch (const EDatabaseError&) {
            // a failing trailing result of a procedure call; the rows read are kept
        }
    }
    TMyConnection& Conn;
    MYSQL_RES* Res;
    std::string Sql;
    std::vector<TColumnDesc> Cols;
    std::vector<enum_field_types> Types;
};

// --- binary-protocol results --------------------------------------------------------------------

class TMyStmtCursor : public TStreamingCursor {
public:
    TMyStmtCursor(TMyConnection& conn, MYSQL_STMT* st, MYSQL_RES* meta, const std::string& sql)
        : Conn(conn), St(st), Sql(sql) {
        unsigned n = conn.Api->mysql_num_fields(meta);
        MYSQL_FIELD* f = conn.Api->mysql_fetch_fields(meta);
        for (unsigned i = 0; i < n; ++i) {
            Cols.push_back(DescribeMy(f[i], conn.MbMaxLen));
            Types.push_back(f[i].type);
        }
        conn.Api->mysql_free_result(meta);
        Binds.resize(n);
        Buffers.assign(n, std::string(256, '\0'));
        Lengths.assign(n, 0);
        Nulls.assign(n, 0);
        for (unsigned i = 0; i < n; ++i) {
            MYSQL_BIND& b = Binds[i];
            std::memset(&b, 0, sizeof b);
            // Every column comes as text; the client converts numbers and dates to their text forms.
            b.buffer_type = (Types[i] == MYSQL_TYPE_BIT || IsBinaryFieldType(Cols[i].DataType))
                                ? MYSQL_TYPE_BLOB
                                : MYSQL_TYPE_STRING;
            b.buffer = Buffers[i].data();
            b.buffer_length = Buffers[i].size();
            b.length = &Lengths[i];
            b.is_null = &Nulls[i];
        }
        if (conn.Api->mysql_stmt_bind_result(st, Binds.data())) RaiseStmtError(*conn.Api, st, sql);
        Open = true;
        Conn.Active = this;
    }
    ~TMyStmtCursor() override { Finish(); }
    const std::vector<TColumnDesc>& Columns() const override { return Cols; }

private:
    bool Streaming() const override { return Open; }
    bool ReadRow(TRow& row) override {
        int rc = Conn.Api->mysql_stmt_fetch(St);
        if (rc == MYSQL_NO_DATA) {
            Finish();
            return false;
        }
        if (rc == 1) {
            EDatabaseError e = MyError(Conn.Api->mysql_stmt_error(St), Sql, Conn.Api->mysql_stmt_errno(St));
            Finish();
            throw e;
        }
        row.resize(Cols.size());
        for (size_t i = 0; i < Cols.size(); ++i) {
            if (Nulls[i]) {
                row[i].Clear();
                continue;
            }
            if (Lengths[i] > Buffers[i].size()) {
                std::string big(Lengths[i], '\0');
                MYSQL_BIND b = Binds[i];
                b.buffer = big.data();
                b.buffer_length = big.size();
                Conn.Api->mysql_stmt_fetch_column(St, &b, static_cast<unsigned>(i), 0);
                ReadMyValue(big.data(), big.size(), Cols[i], Types[i], row[i]);
            } else {
                ReadMyValue(Buffers[i].data(), Lengths[i], Cols[i], Types[i], row[i]);
            }
        }
        return true;
    }
    void Finish() {
        if (!Open) return;
        Open = false;
        Conn.Api->mysql_stmt_free_result(St);
        if (Conn.Active == this) Conn.Active = nullptr;
    }
    TMyConnection& Conn;
    MYSQL_STMT* St;  // not owned: the statement's
    std::string Sql;
    std::vector<TColumnDesc> Cols;
    std::vector<enum_field_types> Types;
    std::vector<MYSQL_BIND> Binds;
    std::vector<std::string> Buffers;
    std::vector<unsigned long> Lengths;
    std::vector<my_bool> Nulls;
    bool Open = false;
};

// --- statements ---------------------------------------------------------------------------------

class TMyStatement : public IProviderStatement {
public:
    TMyStatement(TMyConnection& conn, const TParsedSql& sql, bool persistent) : Conn(conn), Parsed(sql) {
        if (persistent) PrepareServerSide();
    }
    ~TMyStatement() override {
        if (Conn.Sending == this) Conn.SettleSent();
        if (St) Conn.Api->mysql_stmt_close(St);
    }

    // A one-shot text (the batch statements of the writers) goes out with mysql_send_query and its
    // answer is read in Collect (or when the session must run something else first, see Release):
    // one execution on the wire per session. Prepared statements and arrays run inside Send as
    // Execute/ExecuteArray run them, in their unit, and keep their outcome for Collect.
    void Send(const TParams& params, size_t count, size_t offset, const TExecOptions& options) override {
        Conn.Release();
        TSent sent;
        if (count == 0 && !St) {
            std::string buffer;
            const std::string& sql = TextOf(params, offset, buffer);
            sent.Refuse = options.RefuseValueWarnings;
            if (sent.Refuse && !Conn.InBlock && Conn.UnitDepth == 0) {
                // Its own unit, ended when the answer is read (see Refusing).
                Conn.Exec(kMyUnit.Begin);
                sent.OwnUnit = true;
                ++Conn.UnitDepth;
            }
            if (Conn.Api->mysql_send_query(Conn.My, sql.data(), static_cast<unsigned long>(sql.size()))) {
                const EDatabaseError e =
                    MyError(Conn.Api->mysql_error(Conn.My), Parsed.NativeSql, Conn.Api->mysql_errno(Conn.My),
                            Conn.Api->mysql_sqlstate(Conn.My));
                if (sent.OwnUnit) EndOwnUnit(false);
                throw e;
            }
            sent.OnWire = true;
            SentList.push_back(std::move(sent));
            Conn.Sending = this;
            return;
        }
        RunNow(params, count, offset, options, sent.Result, sent.Error);
        SentList.push_back(std::move(sent));
    }
    void Collect(TExecResult& result) override {
        if (SentList.empty()) throw EDatabaseError("No sent execution to collect");
        if (SentList.front().OnWire) Conn.SettleSent();
        TSent sent = std::move(SentList.front());
        SentList.pop_front();
        if (sent.Error) std::rethrow_exception(sent.Error);
        result = std::move(sent.Result);
    }
    size_t Outstanding() const override { return SentList.size(); }
    size_t SendWindow() const override { return 1; }

    // Reads the answer to the text on the wire (the newest sent execution) into its outcome.
    void ReadSentAnswer() noexcept {
        TSent& sent = SentList.back();
        sent.OnWire = false;
        try {
            if (Conn.Api->mysql_read_query_result(Conn.My))
                RaiseMyError(*Conn.Api, Conn.My, Parsed.NativeSql);
            unsigned warnings = 0;
            if (Conn.Api->mysql_field_count(Conn.My) > 0) {
                // Rows nobody asked for: read and dropped, as a sent statement returns none.
                if (MYSQL_RES* res = Conn.Api->mysql_store_result(Conn.My)) Conn.Api->mysql_free_result(res);
            } else {
                sent.Result.RowsAffected = static_cast<int64_t>(Conn.Api->mysql_affected_rows(Conn.My));
                sent.Result.LastInsertId = static_cast<int64_t>(Conn.Api->mysql_insert_id(Conn.My));
                warnings = Conn.Api->mysql_warning_count(Conn.My);
            }
            Conn.DrainResults();
            if (sent.Refuse) Conn.RefuseValueWarning(Parsed.NativeSql, warnings, sent.Result.RowsAffected);
            if (sent.OwnUnit) EndOwnUnit(true);
        } catch (...) {
            sent.Error = std::current_exception();
            if (sent.OwnUnit) EndOwnUnit(false);
        }
        sent.OwnUnit = false;
    }

    void Execute(const TParams& params, size_t row, const TExecOptions& options,
                 TExecResult& result) override {
        Conn.Release();
        Conn.Refusing(options, [&] { ExecuteOnce(params, row, options, result); });
    }

    void ExecuteArray(const TParams& params, size_t count, size_t offset, const TExecOptions& options,
                      TExecResult& result) override {
        Conn.Release();
        if (!St) PrepareServerSide();
        int64_t total = 0;
        Conn.Atomic([&] {
            if (Conn.BulkSupported() && !Parsed.Slots.empty()) {
                BindBulk(params, count, offset);
                unsigned int size = static_cast<unsigned>(count);
                Conn.Api->mysql_stmt_attr_set(St, STMT_ATTR_ARRAY_SIZE, &size);
                int rc = Conn.Api->mysql_stmt_execute(St);
                unsigned int one = 0;
                Conn.Api->mysql_stmt_attr_set(St, STMT_ATTR_ARRAY_SIZE, &one);
                if (rc) RaiseStmtError(*Conn.Api, St, Parsed.NativeSql);
                total = static_cast<int64_t>(Conn.Api->mysql_stmt_affected_rows(St));
                result.LastInsertId = static_cast<int64_t>(Conn.Api->mysql_stmt_insert_id(St));
                // Inside the unit: a warning about a value undoes every row of the array.
                if (options.RefuseValueWarnings) {
                    try {
                        Conn.RefuseValueWarning(Parsed.NativeSql, Conn.Api->mysql_stmt_warning_count(St),
                                                total);
                    } catch (EDatabaseError& e) {
                        e.FailedRow = -1;  // the server's row number is not the array's
                        throw;
                    }
                }
                return;
            }
            TExecResult rows;
            ExecuteRowByRow(*this, params, count, offset, options, rows);
            total = rows.RowsAffected;
            result.LastInsertId = rows.LastInsertId;
        });
        result.RowsAffected = total;
    }

private:
    void ExecuteOnce(const TParams& params, size_t row, const TExecOptions& options, TExecResult& result) {
        if (!St) {
            ExecuteText(params, row, options, result);
            return;
        }
        BindScalar(params, row);
        if (Conn.Api->mysql_stmt_execute(St)) RaiseStmtError(*Conn.Api, St, Parsed.NativeSql);
        if (MYSQL_RES* meta = Conn.Api->mysql_stmt_result_metadata(St)) {
            result.Cursor = std::make_unique<TMyStmtCursor>(Conn, St, meta, Parsed.NativeSql);
            return;
        }
        result.RowsAffected = static_cast<int64_t>(Conn.Api->mysql_stmt_affected_rows(St));
        result.LastInsertId = static_cast<int64_t>(Conn.Api->mysql_stmt_insert_id(St));
        if (options.RefuseValueWarnings)
            Conn.RefuseValueWarning(Parsed.NativeSql, Conn.Api->mysql_stmt_warning_count(St),
                                    result.RowsAffected);
    }

    // Ends the unit a sent execution opened for itself: committed when what it wrote stands, else
    // rolled back (a failure of the rollback leaves a broken session, which drops it).
    void EndOwnUnit(bool commit) noexcept {
        --Conn.UnitDepth;
        try {
            Conn.Exec(commit ? kMyUnit.Commit : kMyUnit.Rollback);
        } catch (const EDatabaseError&) {
            if (!commit) return;
            try {
                Conn.Exec(kMyUnit.Rollback);
            } catch (const EDatabaseError&) {
                // see above
            }
        }
    }

    void PrepareServerSide() {
        St = Conn.Api->mysql_stmt_init(Conn.My);
        if (!St) RaiseMyError(*Conn.Api, Conn.My, Parsed.NativeSql);
        if (Conn.Api->mysql_stmt_prepare(St, Parsed.NativeSql.data(), Parsed.NativeSql.size())) {
            EDatabaseError e = StmtError(*Conn.Api, St, Parsed.NativeSql);
            Conn.Api->mysql_stmt_close(St);
            St = nullptr;
            throw e;
        }
    }

    struct TSent {
        bool OnWire = false;   // sent with mysql_send_query, its answer not read yet
        bool Refuse = false;   // refuses the server's warnings about values
        bool OwnUnit = false;  // runs in a unit opened for it, ended when its answer is read
        TExecResult Result;
        std::exception_ptr Error;
    };

    // The statement text with the parameters of row written in as literals, built in buffer; the
    // text itself when it has no parameters (a statement of many literal rows is sent from it).
    const std::string& TextOf(const TParams& params, size_t row, std::string& buffer) const {
        if (Parsed.Slots.empty()) return Parsed.NativeSql;
        std::string& sql = buffer;
        sql.clear();
        size_t from = 0;
        for (size_t k = 0; k < Parsed.Slots.size(); ++k) {
            size_t pos = Parsed.Positions[k];
            sql.append(Parsed.NativeSql, from, pos - from);
            size_t idx = static_cast<size_t>(Parsed.Slots[k]);
            const TParam& p = params[idx];
            sql += Conn.ValueLiteral(p.Items(row).Value(), p.DataType);
            from = pos + 1;
        }
        sql.append(Parsed.NativeSql, from, std::string::npos);
        return sql;
    }

    void ExecuteText(const TParams& params, size_t row, const TExecOptions& options, TExecResult& result) {
        std::string buffer;
        const std::string& sql = TextOf(params, row, buffer);
        if (Conn.Api->mysql_real_query(Conn.My, sql.data(), sql.size()))
            RaiseMyError(*Conn.Api, Conn.My, Parsed.NativeSql);
        if (Conn.Api->mysql_field_count(Conn.My) > 0) {
            MYSQL_RES* res = Conn.Api->mysql_use_result(Conn.My);
            if (!res) RaiseMyError(*Conn.Api, Conn.My, Parsed.NativeSql);
            result.Cursor = std::make_unique<TMyTextCursor>(Conn, res, Parsed.NativeSql);
            return;
        }
        result.RowsAffected = static_cast<int64_t>(Conn.Api->mysql_affected_rows(Conn.My));
        result.LastInsertId = static_cast<int64_t>(Conn.Api->mysql_insert_id(Conn.My));
        const unsigned warnings = Conn.Api->mysql_warning_count(Conn.My);
        Conn.DrainResults();
        if (options.RefuseValueWarnings)
            Conn.RefuseValueWarning(Parsed.NativeSql, warnings, result.RowsAffected);
    }

    // Texts and bytes are bound from the parameter's own string; store holds the text written for
    // other values.
    void SetBindValue(MYSQL_BIND& b, const TDBValue& v, TFieldType type, std::string& store) {
        std::memset(&b, 0, sizeof b);
        const std::string* text = &v.RawText();
        switch (v.Kind()) {
            case TValueKind::vkNull: b.buffer_type = MYSQL_TYPE_NULL; return;
            case TValueKind::vkBytes:
            case TValueKind::vkText:
                b.buffer_type = (v.Kind() == TValueKind::vkBytes || IsBinaryFieldType(type)) &&
                                        !(type == ftMemo || type == ftWideMemo || type == ftString)
                                    ? MYSQL_TYPE_BLOB
                                    : MYSQL_TYPE_STRING;
                break;
            default:
                store.clear();
                AppendBindText(store, v, type, "1", "0");
                text = &store;
                b.buffer_type = MYSQL_TYPE_STRING;
                break;
        }
        b.buffer = const_cast<char*>(text->data());  // the client only reads it
        b.buffer_length = text->size();
    }

    void BindScalar(const TParams& params, size_t row) {
        size_t n = Parsed.Slots.size();
        Binds.resize(n);
        Stores.resize(n);
        for (size_t k = 0; k < n; ++k) {
            const TParam& p = params[static_cast<size_t>(Parsed.Slots[k])];
            SetBindValue(Binds[k], p.Items(row).Value(), p.DataType, Stores[k]);
        }
        if (n && Conn.Api->mysql_stmt_bind_param(St, Binds.data()))
            RaiseStmtError(*Conn.Api, St, Parsed.NativeSql);
    }

    // Column-wise arrays: per marker, one text per row plus lengths and null indicators. Texts and
    // bytes are bound from the parameters' own strings; BulkTexts holds the texts written for other
    // values and keeps its strings' capacity from one execution to the next.
    void BindBulk(const TParams& params, size_t count, size_t offset) {
        size_t n = Parsed.Slots.size();
        Binds.assign(n, MYSQL_BIND{});
        BulkTexts.resize(n);
        BulkPtrs.resize(n);
        BulkLens.resize(n);
        BulkInd.resize(n);
        for (size_t k = 0; k < n; ++k) {
            const TParam& p = params[static_cast<size_t>(Parsed.Slots[k])];
            bool blob = IsBinaryFieldType(p.DataType);
            BulkTexts[k].resize(count);
            BulkPtrs[k].assign(count, nullptr);
            BulkLens[k].assign(count, 0);
            BulkInd[k].assign(count, STMT_INDICATOR_NONE);
            for (size_t r = 0; r < count; ++r) {
                const TDBValue& v = p.Items(offset + r).Value();
                const std::string* text = &v.RawText();
                switch (v.Kind()) {
                    case TValueKind::vkNull: BulkInd[k][r] = STMT_INDICATOR_NULL; continue;
                    case TValueKind::vkText: break;
                    case TValueKind::vkBytes:
                        blob = blob ||
                               !(p.DataType == ftMemo || p.DataType == ftString || p.DataType == ftWideMemo);
                        break;
                    default: {
                        std::string& t = BulkTexts[k][r];
                        t.clear();
                        AppendBindText(t, v, p.DataType, "1", "0");
                        text = &t;
                        break;
                    }
                }
                BulkPtrs[k][r] = const_cast<char*>(text->data());  // the client only reads it
                BulkLens[k][r] = text->size();
            }
            MYSQL_BIND& b = Binds[k];
            b.buffer_type = blob ? MYSQL_TYPE_BLOB : MYSQL_TYPE_STRING;
            b.buffer = BulkPtrs[k].data();
            b.length = BulkLens[k].data();
            b.u.indicator = BulkInd[k].data();
        }
        if (Conn.Api->mysql_stmt_bind_param(St, Binds.data()))
            RaiseStmtError(*Conn.Api, St, Parsed.NativeSql);
    }

    TMyConnection& Conn;
    const TParsedSql& Parsed;  // the caller's (see IProviderConnection::Prepare)
    MYSQL_STMT* St = nullptr;
    std::vector<MYSQL_BIND> Binds;
    std::vector<std::string> Stores;
    std::vector<std::vector<std::string>> BulkTexts;
    std::vector<std::vector<char*>> BulkPtrs;
    std::vector<std::vector<unsigned long>> BulkLens;
    std::vector<std::vector<char>> BulkInd;
    std::deque<TSent> SentList;  // oldest first
};

void TMyConnection::SettleSent() noexcept {
    if (!Sending) return;
    TMyStatement* statement = Sending;
    Sending = nullptr;
    statement->ReadSentAnswer();
}

std::unique_ptr<IProviderStatement> TMyConnection::Prepare(const TParsedSql& sql, bool persistent) {
    Release();
    return std::make_unique<TMyStatement>(*this, sql, persistent);
}

// --- metadata -----------------------------------------------------------------------------------

std::unique_ptr<IProviderCursor> TMyConnection::OpenMetaData(const std::string& kind, const TStringList& r) {
    std::string schema = r.Values("TABLE_SCHEMA");
    if (schema.empty()) schema = r.Values("TABLE_CATALOG");
    std::string schemaCond = schema.empty() ? "database()" : Literal(schema);
    std::string table = r.Values("TABLE_NAME");
    std::string tableCond = table.empty() ? "" : " and TABLE_NAME = " + Literal(table);
    std::string sql;
    std::vector<TColumnDesc> cols;
    if (kind == "Tables") {
        std::string type = UpperCase(r.Values("TABLE_TYPE"));
        std::string typeCond = type == "VIEW" ? " and TABLE_TYPE = 'VIEW'"
                               : type.empty() ? ""
                                              : " and TABLE_TYPE = 'BASE TABLE'";
        sql =
            "select TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, case when TABLE_TYPE = 'VIEW' then 'VIEW' else "
            "'TABLE' end "
            "from information_schema.TABLES where TABLE_SCHEMA = " +
            schemaCond + tableCond + typeCond + " order by TABLE_NAME";
        cols = {MetaColumn("TABLE_CATALOG"), MetaColumn("TABLE_SCHEMA"), MetaColumn("TABLE_NAME"),
                MetaColumn("TABLE_TYPE")};
    } else if (kind == "Columns") {
        std::string col = r.Values("COLUMN_NAME");
        sql =
            "select TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION, "
            "lower(DATA_TYPE), "
            "CHARACTER_MAXIMUM_LENGTH, case when DATA_TYPE in ('decimal','numeric') then NUMERIC_PRECISION "
            "end, "
            "case when DATA_TYPE in ('decimal','numeric') then NUMERIC_SCALE end, "
            "case when IS_NULLABLE = 'YES' then 1 else 0 end, COLUMN_DEFAULT from information_schema.COLUMNS "
            "where TABLE_SCHEMA = " +
            schemaCond + tableCond + (col.empty() ? "" : " and COLUMN_NAME = " + Literal(col)) +
            " order by TABLE_NAME, ORDINAL_POSITION";
        cols = ColumnsMetaColumns();
    } else {
        std::string idx = r.Values("INDEX_NAME");
        std::string where = " from information_schema.STATISTICS where TABLE_SCHEMA = " + schemaCond +
                            tableCond + (idx.empty() ? "" : " and INDEX_NAME = " + Literal(idx));
        if (kind == "Indexes") {
            sql =
                "select distinct TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, INDEX_NAME, case when NON_UNIQUE = "
                "0 then 1 else 0 end" +
                where + " order by TABLE_NAME, INDEX_NAME";
            cols = {MetaColumn("TABLE_CATALOG"), MetaColumn("TABLE_SCHEMA"), MetaColumn("TABLE_NAME"),
                    MetaColumn("INDEX_NAME"), MetaColumn("UNIQUE", ftInteger)};
        } else if (kind == "IndexColumns") {
            sql =
                "select TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, INDEX_NAME, COLUMN_NAME, SEQ_IN_INDEX, "
                "case when COLLATION = 'D' then 'DESC' else 'ASC' end" +
                where + " order by TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX";
            cols = {MetaColumn("TABLE_CATALOG"), MetaColumn("TABLE_SCHEMA"),
                    MetaColumn("TABLE_NAME"),    MetaColumn("INDEX_NAME"),
                    MetaColumn("COLUMN_NAME"),   MetaColumn("COLUMN_POSITION", ftInteger),
                    MetaColumn("SORT_ORDER")};
        } else {
            sql = "select TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, SEQ_IN_INDEX" + where +
                  " and INDEX_NAME = 'PRIMARY' order by TABLE_NAME, SEQ_IN_INDEX";
            cols = {MetaColumn("TABLE_CATALOG"), MetaColumn("TABLE_SCHEMA"), MetaColumn("TABLE_NAME"),
                    MetaColumn("COLUMN_NAME"), MetaColumn("COLUMN_POSITION", ftInteger)};
        }
    }
    auto c = std::make_unique<TMemoryCursor>(cols);
    Query(sql, [&](MYSQL_ROW row, unsigned long* len) {
        TRow out(cols.size());
        for (size_t i = 0; i < cols.size(); ++i) {
            if (!row[i]) continue;
            if (cols[i].DataType == ftInteger)
                out[i].SetInteger(StrToInt64Def(std::string(row[i], len[i]), 0));
            else
                out[i].SetText(row[i], len[i]);
        }
        c->AddRow(std::move(out));
    });
    return c;
}

// --- loader -------------------------------------------------------------------------------------

// LOAD DATA's escapes: those of its default FIELDS ESCAPED BY '\\', NUL included.
constexpr TBackslashEscapes kLoadEscapes(true);

// The rows of a load in LOAD DATA's text form (tab-separated, "\N" for null, bytes of binary
// columns as hexadecimal), written piece by piece as the server reads them: the server parses the
// first rows while the rest are written, and the text of the whole load is never held at once.
class TLoadText {
public:
    TLoadText(const std::vector<TRow>& rows, const std::vector<TLoaderColumn>& cols,
              const std::vector<bool>& hex)
        : Rows(rows), Cols(cols), Hex(hex) {}

    size_t Read(char* buf, size_t len) {
        if (Pending.size() - Pos < len && Next < Rows.size()) {
            Pending.erase(0, Pos);
            Pos = 0;
            while (Pending.size() < len && Next < Rows.size()) AppendRow(Rows[Next++]);
        }
        size_t n = std::min(len, Pending.size() - Pos);
        std::memcpy(buf, Pending.data() + Pos, n);
        Pos += n;
        return n;
    }

private:
    void AppendRow(const TRow& row) {
        for (size_t i = 0; i < Cols.size(); ++i) {
            if (i) Pending.push_back('\t');
            const TDBValue& v = row[i];
            if (v.IsNull()) {
                Pending += "\\N";
            } else if (Hex[i]) {
                if (v.Kind() == TValueKind::vkText || v.Kind() == TValueKind::vkBytes)
                    AppendHex(Pending, v.RawText(), true);
                else
                    AppendHex(Pending, v.AsBytes(), true);
            } else if (v.Kind() == TValueKind::vkText || v.Kind() == TValueKind::vkBytes) {
                AppendEscaped(Pending, v.RawText(), kLoadEscapes);
            } else {
                // Numbers, Booleans and date-times have no byte to escape.
                AppendBindText(Pending, v, Cols[i].DataType, "1", "0");
            }
        }
        Pending.push_back('\n');
    }
    const std::vector<TRow>& Rows;
    const std::vector<TLoaderColumn>& Cols;
    const std::vector<bool>& Hex;
    size_t Next = 0;      // the next row to write
    std::string Pending;  // text written and not yet read, from Pos
    size_t Pos = 0;
};

class TMyLoader : public IProviderLoader {
public:
    TMyLoader(TMyConnection& conn, const std::string& table, const std::vector<TLoaderColumn>& cols)
        : Conn(conn), Table(table), Cols(cols) {}

    void Load(const std::vector<TRow>& rows) override {
        std::vector<bool> hex(Cols.size());
        std::string list, sets;
        for (size_t i = 0; i < Cols.size(); ++i) {
            std::string q = "`" + ReplaceAll(Cols[i].Name, "`", "``") + "`";
            hex[i] = IsBinaryFieldType(Cols[i].DataType);
            if (i) list += ", ";
            if (hex[i] || Cols[i].Bits) {
                // Bytes travel as hexadecimal text and are turned back on the server; a number
                // into a column of bits as its digits, read as the number there (the text itself
                // would be its bytes).
                std::string var = "@qx_v" + std::to_string(i);
                list += var;
                sets += std::string(sets.empty() ? " SET " : ", ") + q + " = " +
                        (hex[i] ? "UNHEX(" + var + ")" : "cast(" + var + " as unsigned)");
            } else {
                list += q;
            }
        }
        static int counter = 0;
        std::string token = "qx_load_" + std::to_string(++counter);
        std::string sql = "LOAD DATA LOCAL INFILE '" + token + "' INTO TABLE " + Table +
                          " CHARACTER SET utf8mb4 FIELDS TERMINATED BY '\\t' ESCAPED BY '\\\\' LINES "
                          "TERMINATED BY '\\n' (" +
                          list + ")" + sets;
        Conn.Atomic([&] {
            TLoadText text(rows, Cols, hex);
            Conn.LoadToken = token;
            Conn.LoadRead = [&](char* buf, size_t len) { return text.Read(buf, len); };
            Conn.LoadFailure.clear();
            int rc = Conn.Api->mysql_real_query(Conn.My, sql.data(), sql.size());
            Conn.LoadToken.clear();
            Conn.LoadRead = nullptr;
            if (rc) {
                EDatabaseError e = MyError(
                    Conn.LoadFailure.empty() ? std::string(Conn.Api->mysql_error(Conn.My)) : Conn.LoadFailure,
                    sql, Conn.Api->mysql_errno(Conn.My), Conn.Api->mysql_sqlstate(Conn.My));
                e.FailedRow = RowOfMysqlMessage(e.what());
                throw e;
            }
            const unsigned warnings = Conn.Api->mysql_warning_count(Conn.My);
            Conn.DrainResults();
            // A value the server cut, rounded or replaced, or a row it skipped (a load from the
            // client skips a row whose key or constraint it breaks, with a warning), fails the load
            // (inside its unit: none of its rows stay), at the row the warning names.
            Conn.RefuseValueWarning(sql, warnings, -1, true);
        });
    }

private:
    TMyConnection& Conn;
    std::string Table;
    std::vector<TLoaderColumn> Cols;
};

std::unique_ptr<IProviderLoader> TMyConnection::CreateLoader(const std::string& table,
                                                             const std::vector<TLoaderColumn>& cols) {
    return std::make_unique<TMyLoader>(*this, table, cols);
}

class TMyProvider : public IProvider {
public:
    TMyProvider() {
        Desc.Name = "MySQL";
        Desc.ParamStyle = TParamStyle::psQuestion;
        Desc.Lex.Backticks = true;
        Desc.Lex.HashComments = true;
        Desc.Lex.BackslashEscapes = true;
        Desc.Lex.DelimiterCommand = true;
    }
    const TProviderInfo& Info() const override { return Desc; }
    std::unique_ptr<IProviderConnection> CreateConnection() override {
        return std::make_unique<TMyConnection>();
    }

private:
    TProviderInfo Desc;
};

}  // namespace

std::unique_ptr<IProvider> CreateMysqlProvider() { return std::make_unique<TMyProvider>(); }

}  // namespace quorlix
