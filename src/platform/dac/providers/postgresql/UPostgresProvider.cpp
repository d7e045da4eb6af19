// The PostgreSQL provider over libpq, loaded at run time. The only file that includes <libpq-fe.h>.
//
// Result columns map to field types by their type OID through kPgTypes:
//   bool -> ftBoolean, bytea -> ftBlob, "char" -> ftFixedChar, name -> ftString, int8 -> ftLargeint,
//   int2 -> ftSmallint, int4 -> ftInteger, text -> ftMemo, oid -> ftLargeint, json/jsonb/xml -> ftMemo,
//   float4/float8 -> ftFloat, money -> ftCurrency (read as its text), bpchar -> ftFixedChar,
//   varchar -> ftString (size from the type modifier), date -> ftDate, time/timetz -> ftTime,
//   timestamp/timestamptz -> ftDateTime, interval -> ftString, numeric -> ftFMTBcd (precision and
//   scale from the type modifier, value kept as its exact text), uuid -> ftGuid;
//   any other type (enums, arrays, geometry, ...) -> ftString with the server's text form.
//   A column's database type for the data-type rules (TColumnDesc::DBType) is its type OID.
//
// Every session sets the settings the statements assume at its start (PinSession): its time zone
// is UTC.
// Texts travel as UTF-8 (client_encoding, unless option "Charset" names another). Parameters are
// sent as text with their type left to the server; bytes go in binary form.
// Rows are read in single-row mode, so a unidirectional query holds only its current block.
// Options: "SSLMode" (smDisable, smAllow, smPrefer, smRequire, smVerifyCA, smVerifyFull),
// "SSLCACert", "SSLCert", "SSLKey" (smVerifyCA and smVerifyFull check the server's certificate
// against SSLCACert, or without one against the system's trust store: USystemTrustStore.h),
// "SSLHostName" (the name smVerifyFull checks when Server is an address that stands for that host,
// such as the local end of a tunnel: libpq's host, with Server as its hostaddr),
// "Charset", "ConnectionTimeout" (seconds, the bound of the whole connect: UConnectTimeout.h),
// "ClientLibrary" (path of libpq); "UseUnicode" and "Direct" are kept.
#include "platform/dac/providers/postgresql/UPostgresProvider.h"

#include <libpq-fe.h>
#include <poll.h>
#include <sys/socket.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <thread>

#include "platform/dac/UClientLibrary.h"
#include "platform/dac/UConnectTimeout.h"
#include "platform/dac/UDBError.h"
#include "platform/dac/UDacLog.h"
#include "platform/dac/UServerWait.h"
#include "platform/dac/USessionSettings.h"
#include "platform/dac/USystemTrustStore.h"
#include "platform/dac/UTransactionGuard.h"
#include "platform/dac/UUniParams.h"
#include "platform/dac/UValueText.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"
#include "platform/rtl/UUtf8.h"

namespace quorlix {

namespace {

// clang-format off
#define QX_PG_FUNCS(X)                                                                                   \
    X(PQconnectdbParams) X(PQstatus) X(PQerrorMessage) X(PQfinish) X(PQexec) X(PQexecParams)            \
    X(PQprepare) X(PQexecPrepared) X(PQsendQueryParams) X(PQsendQueryPrepared) X(PQsendPrepare) X(PQsetSingleRowMode)     \
    X(PQgetResult) X(PQresultStatus) X(PQresultErrorMessage) X(PQresultErrorField) X(PQclear)           \
    X(PQntuples) X(PQnfields) X(PQfname) X(PQftype) X(PQfmod) X(PQgetvalue) X(PQgetlength)              \
    X(PQgetisnull) X(PQcmdTuples) X(PQparameterStatus) X(PQlibVersion) X(PQserverVersion)               \
    X(PQputCopyData) X(PQputCopyEnd) X(PQenterPipelineMode) X(PQexitPipelineMode) X(PQpipelineSync)     \
    X(PQgetCancel) X(PQcancel) X(PQfreeCancel) X(PQtransactionStatus) X(PQsendFlushRequest)            \
    X(PQconnectionUsedPassword) X(PQsocket) X(PQconnectStartParams) X(PQconnectPoll) X(PQhost) X(PQport)  \
    X(PQsslInUse) X(PQsetNoticeProcessor)
// clang-format on

struct TPgApi {
    QX_PG_FUNCS(QX_CLIENT_CALL_DECL)
};

void ResolvePg(const TClientLibrary& lib, TPgApi& api) { QX_PG_FUNCS(QX_CLIENT_CALL_RESOLVE) }

const TPgApi& LoadPgApi(const std::string& clientLibrary) {
    return TClientLibrary::LoadConfigured(clientLibrary, {"libpq.so"}, {"libpq.so.5", "libpq.so"})
        .Calls(ResolvePg);
}

struct TPgType {
    Oid Id;
    TFieldType Field;
};

// clang-format off
constexpr TPgType kPgTypes[] = {
    {16, ftBoolean},    {17, ftBlob},     {18, ftFixedChar}, {19, ftString},     {20, ftLargeint},
    {21, ftSmallint},   {23, ftInteger},  {25, ftMemo},      {26, ftLargeint},   {114, ftMemo},
    {142, ftMemo},      {700, ftFloat},   {701, ftFloat},    {790, ftCurrency},  {1042, ftFixedChar},
    {1043, ftString},   {1082, ftDate},   {1083, ftTime},    {1114, ftDateTime}, {1184, ftDateTime},
    {1186, ftString},   {1266, ftTime},   {1700, ftFMTBcd},  {2950, ftGuid},     {3802, ftMemo},
};
// clang-format on

TFieldType PgFieldType(Oid oid) {
    for (const auto& t : kPgTypes)
        if (t.Id == oid) return t.Field;
    return ftString;
}

// Savepoints of one name stack in PostgreSQL: an undone unit releases its own.
const TTransactionStatements kPgUnit{"BEGIN",
                                     "COMMIT",
                                     "ROLLBACK",
                                     "SAVEPOINT qx_unit",
                                     "ROLLBACK TO SAVEPOINT qx_unit",
                                     "RELEASE SAVEPOINT qx_unit",
                                     true};

std::string TrimMessage(const char* m) { return TrimRight(m ? m : ""); }

// SQLSTATEs of failures that every row meets (EDatabaseError::TargetUnusable): the table, a
// column, the schema or the database is not there, the transaction or server is read-only, the
// user may not write the table.
constexpr const char* kPgTargetStates[] = {"42P01", "42703", "3F000", "3D000", "25006", "42501"};

bool IsPgTargetState(const std::string& state) {
    for (const char* s : kPgTargetStates)
        if (state == s) return true;
    return false;
}

// The one place where a libpq error becomes an EDatabaseError (res is cleared).
EDatabaseError PgError(const TPgApi& pq, PGconn* conn, PGresult* res, const std::string& sql) {
    std::string msg = TrimMessage(res ? pq.PQresultErrorMessage(res) : nullptr);
    if (msg.empty()) msg = TrimMessage(pq.PQerrorMessage(conn));
    if (msg.empty()) msg = "the connection to the server was lost";
    std::string state;
    if (res)
        if (const char* s = pq.PQresultErrorField(res, PG_DIAG_SQLSTATE)) state = s;
    EDatabaseError e(msg, sql, 0, state);
    e.TargetUnusable = IsPgTargetState(state);
    if (res) pq.PQclear(res);
    return e;
}

[[noreturn]] void RaisePgError(const TPgApi& pq, PGconn* conn, PGresult* res, const std::string& sql) {
    throw PgError(pq, conn, res, sql);
}

void HexDecode(const char* p, size_t n, TDBValue& v) {
    // bytea output "\x0a1b..."
    std::string out;
    out.resize(n > 2 ? (n - 2) / 2 : 0);
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return 0;
    };
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(hex(p[2 + 2 * i]) * 16 + hex(p[3 + 2 * i]));
    v.SetBytes(out);
}

void ReadPgValue(const char* p, size_t n, TFieldType t, TDBValue& v) {
    switch (t) {
        case ftBoolean: v.SetBoolean(n > 0 && (p[0] == 't' || p[0] == 'T')); return;
        case ftBlob:
            if (n >= 2 && p[0] == '\\' && p[1] == 'x')
                HexDecode(p, n, v);
            else
                v.SetBytes(p, n);
            return;
        default: SetValueFromText(v, p, n, t); return;  // infinity and BC dates stay texts
    }
}

class TPgConnection;

std::vector<TColumnDesc> DescribePg(const TPgApi& pq, PGresult* res) {
    int n = pq.PQnfields(res);
    std::vector<TColumnDesc> cols(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        TColumnDesc& d = cols[static_cast<size_t>(i)];
        d.Name = pq.PQfname(res, i);
        Oid oid = pq.PQftype(res, i);
        int mod = pq.PQfmod(res, i);
        d.DataType = PgFieldType(oid);
        d.NativeType = std::to_string(oid);
        d.DBType = static_cast<int>(oid);
        if ((oid == 1043 || oid == 1042) && mod > 4) d.Size = mod - 4;
        if (oid == 18) d.Size = 1;
        if (oid == 19) d.Size = 63;
        if (oid == 1700 && mod > 4) {
            d.Precision = ((mod - 4) >> 16) & 0xffff;
            d.Scale = (mod - 4) & 0xffff;
            d.Size = d.Scale;
        }
    }
    return cols;
}

// Rows of one result in single-row mode. While it is open the session is busy: the connection asks
// it to buffer the rest (Detach) before it sends anything else.
class TPgCursor : public TStreamingCursor {
public:
    TPgCursor(TPgConnection& conn, PGresult* first, const std::string& sql);
    ~TPgCursor() override;
    const std::vector<TColumnDesc>& Columns() const override { return Cols; }

private:
    bool Streaming() const override { return Pending != nullptr || StreamOpen; }
    bool ReadRow(TRow& row) override;
    bool NextResult(PGresult*& res);  // false at the end
    void Store(PGresult* res, TRow& row);
    TPgConnection& Conn;
    std::string Sql;
    std::vector<TColumnDesc> Cols;
    std::vector<TFieldType> Types;  // Cols' types, read once per value
    PGresult* Pending = nullptr;    // a fetched single-row result not handed out yet
    bool StreamOpen = true;         // the session still delivers rows for this cursor
};

// Executions that may wait in the pipeline for their results: enough to keep the server busy while
// the caller reads its next rows. The answer to one is a few dozen bytes (a failed one's message a
// few hundred), and libpq reads them while it waits to write, so the server is never left blocked
// writing answers while the client is blocked writing rows.
constexpr size_t kPgSendWindow = 1000;

// Sent executions (Send/Collect) go through libpq's pipeline mode outside a transaction: each one
// is a Bind/Execute of the named statement (a one-shot statement is parsed with it) followed by its
// own Sync, so it is its own implicit transaction - it commits alone and fails alone, and the
// executions queued behind it are not touched. An array unit is its rows followed by one Sync: one
// implicit transaction, all rows or none, FailedRow from the row whose result failed. An array the
// synchronous path writes by COPY or multi-row statements (a plain INSERT), and everything inside
// the caller's transaction (where one failure aborts the transaction for every statement queued
// behind it), runs at once in Send as Execute/ExecuteArray run it, its outcome kept for Collect.
// The connection stays in blocking mode: while libpq waits to write it reads what the server sends
// into its own buffer, and the window bounds how much that can be. When the session breaks, every
// execution whose results (up to its Sync) had not come is failed with ConnectionLost: it may or
// may not have committed. Before the session runs anything else, the pipeline is read to its end
// and left (TPgConnection::Release).
class TPgStatement : public IProviderStatement {
public:
    TPgStatement(TPgConnection& conn, const TParsedSql& sql, bool persistent);
    ~TPgStatement() override;
    void Execute(const TParams& params, size_t row, const TExecOptions& options,
                 TExecResult& result) override;
    void ExecuteArray(const TParams& params, size_t count, size_t offset, const TExecOptions& options,
                      TExecResult& result) override;
    void Send(const TParams& params, size_t count, size_t offset, const TExecOptions& options) override;
    void Collect(TExecResult& result) override;
    size_t Outstanding() const override { return Sent.size(); }
    size_t SendWindow() const override;
    // Reads the results of every execution still in the pipeline and leaves pipeline mode, so that
    // the session can run something else; the outcomes wait for Collect. Never raises.
    void Settle() noexcept;

private:
    struct TSentExecution {
        size_t Count = 0;  // rows of an array unit; 0: one execution of row Offset
        size_t Offset = 0;
        bool Done = false;  // its outcome is known (its results are read, or it ran at once)
        int64_t Affected = -1;
        std::exception_ptr Error;
    };
    void SendAtOnce(const TParams& params, size_t count, size_t offset, const TExecOptions& options);
    void SendPipelined(const TParams& params, size_t count, size_t offset);
    // Reads the results of the oldest execution still in the pipeline.
    void ReadOldestSent() noexcept;
    void LeavePipeline() noexcept;
    // Parameter values of one or more rows as libpq takes them. Texts and bytes are sent from the
    // parameters' own strings; Texts holds only the texts written for other values, and keeps its
    // strings' capacity from row to row.
    struct TBound {
        std::vector<std::string> Texts;
        std::vector<const char*> Values;
        std::vector<int> Lengths, Formats;
        void Resize(size_t n) {
            Texts.resize(n);
            Values.resize(n);
            Lengths.resize(n);
            Formats.resize(n);
        }
    };
    // Binds row `row` of the parameters into b's slots [at, at + markers).
    void BindRow(const TParams& params, size_t row, TBound& b, size_t at = 0) const;
    void ExecutePipelined(const TParams& params, size_t count, size_t offset, TExecResult& result);
    bool ExecuteMultiRow(const TParams& params, size_t count, size_t offset, TExecResult& result);
    bool SplitInsert();
    TPgConnection& Conn;
    const TParsedSql& Parsed;  // the caller's (see IProviderConnection::Prepare)
    std::string Name;          // server-side name of a persistent statement
    // A plain INSERT ... VALUES (...): its head and row tuple, for multi-row statements.
    int InsertShape = -1;  // -1 not looked at, 0 not plain, 1 plain
    std::string InsertHead, InsertTuple;
    std::string CopySql;                          // COPY ... FROM STDIN for a parameters-only INSERT
    std::string CopyRelation;                     // its table as the server names it in errors
    std::vector<size_t> CopyMarkers;              // parameter index of each column of that COPY
    std::map<size_t, std::string> MultiRowNames;  // rows per statement -> server-side name
    TBound Scratch;                               // the values of the last execution
    std::deque<TSentExecution> Sent;              // sent and not collected, oldest first
    size_t InPipeline = 0;  // the newest entries of Sent, whose results the session still owes
};

// How a driven connect ended.
enum class TPgConnectEnd { Made, Failed, NoAnswer };

// A failed connect attempt of an "allow" or "prefer" SSL mode. ReachedLogon: the attempt got past
// the SSL negotiation, so its message is the server's word on the logon itself (an attempt that
// asked for SSL of a server without it never did).
struct TPgFailedAttempt {
    std::string SslMode;
    std::string Message;
    bool ReachedLogon = false;
};

// The message of a failed connect: the first attempt's that reached the logon ("role ... does not
// exist"), with the other one's after it when that reached the logon too and said something else;
// without such an attempt, the last one's.
std::string PgConnectFailureText(const std::vector<TPgFailedAttempt>& attempts) {
    const TPgFailedAttempt* first = nullptr;
    for (const TPgFailedAttempt& a : attempts)
        if (a.ReachedLogon && !first) first = &a;
    if (!first) return attempts.empty() ? std::string() : attempts.back().Message;
    std::string text = first->Message;
    for (const TPgFailedAttempt& a : attempts)
        if (&a != first && a.ReachedLogon && a.Message != first->Message)
            text +=
                " (" + std::string(a.SslMode == "disable" ? "without" : "with") + " SSL: " + a.Message + ")";
    return text;
}

// What the provider's readers assume of a server that has the settings (PostgreSQL 9.0 and
// later): bytea printed in hexadecimal (HexDecode), and doubles in digits that read back as the
// same double (the shortest ones from PostgreSQL 12 on, 17 before).
constexpr std::string_view kPgReadSessionSql[] = {"set bytea_output to 'hex'", "set extra_float_digits to 3"};

class TPgConnection : public IProviderConnection {
public:
    // sessionSql: the statements each session runs at its start (USessionSettings.h); not owned,
    // a constant.
    explicit TPgConnection(std::span<const std::string_view> sessionSql) : SessionSql(sessionSql) {}
    ~TPgConnection() override { Disconnect(); }

    void Connect(const TConnectParams& p) override {
        const TStringList* o = p.Options;
        Api = &LoadPgApi(ProviderOption(o, "ClientLibrary"));
        std::vector<std::pair<std::string, std::string>> kv;
        const std::string sslHost = Trim(ProviderOption(o, "SSLHostName"));
        if (!sslHost.empty() && !p.Server.empty()) {
            kv.emplace_back("host", sslHost);
            kv.emplace_back("hostaddr", p.Server);
        } else if (!p.Server.empty()) {
            kv.emplace_back("host", p.Server);
        }
        if (p.Port > 0) kv.emplace_back("port", std::to_string(p.Port));
        if (!p.Database.empty()) kv.emplace_back("dbname", p.Database);
        if (!p.Username.empty()) kv.emplace_back("user", p.Username);
        kv.emplace_back("password", p.Password);
        std::string charset = Trim(ProviderOption(o, "Charset"));
        kv.emplace_back("client_encoding", charset.empty() ? "UTF8" : charset);
        // A server that is gone is noticed by the keepalive, not waited on for ever.
        kv.emplace_back("keepalives", "1");
        kv.emplace_back("keepalives_idle", std::to_string(kKeepAliveIdleSeconds));
        kv.emplace_back("keepalives_interval", std::to_string(kKeepAliveIntervalSeconds));
        kv.emplace_back("keepalives_count", std::to_string(kKeepAliveProbes));
        static const std::pair<const char*, const char*> kModes[] = {
            {"smDisable", "disable"}, {"smAllow", "allow"},        {"smPrefer", "prefer"},
            {"smRequire", "require"}, {"smVerifyCA", "verify-ca"}, {"smVerifyFull", "verify-full"}};
        std::string mode = Trim(ProviderOption(o, "SSLMode"));
        std::string sslmode;
        for (auto& m : kModes)
            if (SameText(mode, m.first)) sslmode = m.second;
        std::string rootCert = Trim(ProviderOption(o, "SSLCACert"));
        if (rootCert.empty() && (sslmode == "verify-ca" || sslmode == "verify-full")) {
            // libpq 15 would look for ~/.postgresql/root.crt instead.
            rootCert = SystemTrustStoreFile();
            if (rootCert.empty()) throw EDatabaseError(NoSystemTrustStoreText());
        }
        if (!rootCert.empty()) kv.emplace_back("sslrootcert", rootCert);
        if (!Trim(ProviderOption(o, "SSLCert")).empty())
            kv.emplace_back("sslcert", Trim(ProviderOption(o, "SSLCert")));
        if (!Trim(ProviderOption(o, "SSLKey")).empty())
            kv.emplace_back("sslkey", Trim(ProviderOption(o, "SSLKey")));
        // libpq's own connect_timeout is per host address and counts each attempt anew; the connect
        // is driven here instead, with one bound for every address and attempt.
        const TConnectDeadline deadline(ConnectTimeoutSeconds(o) * 1000);
        // libpq's own "allow" and "prefer" try once more after any refusal, a wrong password
        // included, so one logon would count two failed logins. The other way is tried here only
        // when the first attempt ended before the password was asked for; when both fail, the
        // reason reported is that of the attempt the server answered as a logon
        // (PgConnectFailureText), not "SSL was required" of the other.
        std::vector<std::string> attempts{sslmode};
        if (sslmode == "allow") attempts = {"disable", "require"};
        if (sslmode == "prefer") attempts = {"require", "disable"};
        std::vector<TPgFailedAttempt> failed;
        for (const std::string& attempt : attempts) {
            std::vector<const char*> keys, values;
            for (auto& [k, v] : kv) {
                keys.push_back(k.c_str());
                values.push_back(v.c_str());
            }
            if (!attempt.empty()) {
                keys.push_back("sslmode");
                values.push_back(attempt.c_str());
            }
            keys.push_back(nullptr);
            values.push_back(nullptr);
            PGconn* c = Api->PQconnectStartParams(keys.data(), values.data(), 0);
            // The server's notices go to the log, each once and cut short, never to stderr.
            if (c) Api->PQsetNoticeProcessor(c, &TPgConnection::LogNotice, &Notices);
            bool sslUsed = false;
            const TPgConnectEnd end = c ? ConnectWithin(c, deadline, sslUsed) : TPgConnectEnd::Failed;
            if (end == TPgConnectEnd::Made) {
                Conn = c;
                PinSession();
                const char* host = Api->PQhost(c);
                const char* port = Api->PQport(c);
                Breaker.Api = Api;
                Breaker.SetCancel(Api->PQgetCancel(c));
                Breaker.Socket = Api->PQsocket(c);
                Breaker.Server = p.ProviderName + " server " +
                                 ServerAddress(host && *host ? std::string(host) : p.Server,
                                               port && *port ? StrToIntDef(port, p.Port) : p.Port);
                return;
            }
            if (end == TPgConnectEnd::NoAnswer) {
                const char* host = Api->PQhost(c);
                const char* port = Api->PQport(c);
                const std::string server = ServerAddress(host && *host ? std::string(host) : p.Server,
                                                         port && *port ? StrToIntDef(port, p.Port) : p.Port);
                Api->PQfinish(c);
                throw NoAnswerError(server, deadline.Milliseconds());
            }
            const std::string msg = c ? TrimMessage(Api->PQerrorMessage(c)) : std::string("out of memory");
            const bool passwordUsed = c && Api->PQconnectionUsedPassword(c);
            if (c) Api->PQfinish(c);
            // Only "require" asks for SSL among the attempts of "allow" and "prefer".
            failed.push_back({attempt, msg, attempt != "require" || sslUsed});
            if (passwordUsed) break;
        }
        throw EDatabaseError(PgConnectFailureText(failed));
    }

    // Drives a started connect (PQconnectStartParams) until it is made or fails, waiting on the
    // connection's socket at most until the deadline. sslUsed: the connection used SSL at some
    // step (the server took the SSL request).
    TPgConnectEnd ConnectWithin(PGconn* c, const TConnectDeadline& deadline, bool& sslUsed) const {
        if (Api->PQstatus(c) == CONNECTION_BAD) return TPgConnectEnd::Failed;
        // The first wait is for the socket to take data, as if the poll had asked to write.
        PostgresPollingStatusType state = PGRES_POLLING_WRITING;
        for (;;) {
            if (Api->PQsslInUse(c)) sslUsed = true;
            if (state == PGRES_POLLING_OK) return TPgConnectEnd::Made;
            if (state == PGRES_POLLING_FAILED) return TPgConnectEnd::Failed;
            // The socket may change from one poll to the next (another address, the SSL retry).
            pollfd pfd{Api->PQsocket(c),
                       static_cast<short>(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
            if (pfd.fd < 0) return TPgConnectEnd::Failed;
            const int left = deadline.Remaining();
            if (left <= 0) return TPgConnectEnd::NoAnswer;
            const int ready = ::poll(&pfd, 1, left);
            if (ready == 0) return TPgConnectEnd::NoAnswer;
            // A failed wait leaves the rest to the poll, which reads the socket's state itself.
            if (ready > 0 || errno != EINTR) state = Api->PQconnectPoll(c);
        }
    }

    void Disconnect() noexcept override {
        if (Active) Active->Detach();
        if (Piping) Piping->Settle();
        Breaker.SetCancel(nullptr);
        Breaker.Socket = -1;
        if (Conn) Api->PQfinish(Conn);
        Conn = nullptr;
    }

    IServerWaitBreaker* WaitBreaker() override { return Conn ? &Breaker : nullptr; }

    std::unique_ptr<IProviderStatement> Prepare(const TParsedSql& sql, bool persistent) override {
        Release();
        return std::make_unique<TPgStatement>(*this, sql, persistent);
    }

    void StartTransaction() override {
        Exec(kPgUnit.Begin);
        InBlock = true;
    }
    void Commit() override {
        InBlock = false;
        Exec(kPgUnit.Commit);
    }
    void Rollback() override {
        InBlock = false;
        Exec(kPgUnit.Rollback);
    }
    bool LostConnection(const EDatabaseError&) override {
        return Conn && Api->PQstatus(Conn) == CONNECTION_BAD;
    }

    std::string ServerVersion() override {
        const char* v = Api->PQparameterStatus(Conn, "server_version");
        return v ? v : "";
    }
    std::string ClientVersion() override {
        int v = Api->PQlibVersion();
        return v >= 100000 ? Format("%d.%d", v / 10000, v % 10000)
                           : Format("%d.%d.%d", v / 10000, v / 100 % 100, v % 100);
    }
    std::vector<std::string> GetDatabaseNames() override {
        std::vector<std::string> out;
        Query("SELECT datname FROM pg_database WHERE datistemplate = false ORDER BY datname", {},
              [&](PGresult* r, int row) { out.push_back(Api->PQgetvalue(r, row, 0)); });
        return out;
    }

    std::unique_ptr<IProviderCursor> OpenMetaData(const std::string& kind, const TStringList& r) override;
    std::unique_ptr<IProviderLoader> CreateLoader(const std::string& table,
                                                  const std::vector<TLoaderColumn>& cols) override;

    // Frees the session of an open streaming result and of a pipeline before another command.
    void Release() {
        if (Active) Active->Detach();
        if (Piping) Piping->Settle();
    }
    // The settings the statements and readers assume, whatever the server, database or role sets
    // (USessionSettings.h). The zone is UTC: a date-time text without a zone (every date-time the
    // program writes, in UTC) is that instant in a timestamptz, and a timestamptz reads as its UTC
    // wall time.
    void PinSession() {
        std::string sql;
        auto add = [&](std::string_view statement) { sql.append(sql.empty() ? "" : "; ").append(statement); };
        for (const std::string_view statement : SessionSql) add(statement);
        if (Api->PQserverVersion(Conn) >= 90000)
            for (const std::string_view statement : kPgReadSessionSql) add(statement);
        try {
            if (!sql.empty()) Exec(sql);
        } catch (...) {
            Disconnect();
            throw;
        }
    }
    void Exec(const std::string& sql) {
        Release();
        PGresult* r = Api->PQexec(Conn, sql.c_str());
        ExecStatusType st = Api->PQresultStatus(r);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) RaisePgError(*Api, Conn, r, sql);
        Api->PQclear(r);
    }
    // Runs a catalog query with text parameters and calls each(result, row).
    void Query(const std::string& sql, const std::vector<std::string>& params,
               const std::function<void(PGresult*, int)>& each) {
        Release();
        std::vector<const char*> v;
        for (auto& p : params) v.push_back(p.c_str());
        PGresult* r = Api->PQexecParams(Conn, sql.c_str(), static_cast<int>(v.size()), nullptr, v.data(),
                                        nullptr, nullptr, 0);
        if (Api->PQresultStatus(r) != PGRES_TUPLES_OK) RaisePgError(*Api, Conn, r, sql);
        for (int i = 0; i < Api->PQntuples(r); ++i) each(r, i);
        Api->PQclear(r);
    }
    bool InTransaction() const { return Api->PQtransactionStatus(Conn) != PQTRANS_IDLE; }
    std::string NextStatementName() { return "qx_s" + std::to_string(++StatementNo); }

    // The notices a session has logged (a statement with a long name draws the same notice for
    // every row), bounded: after kMaxNotices different ones the rest are counted only.
    struct TNotices {
        std::set<std::string> Seen;
        int64_t Dropped = 0;
    };
    static constexpr size_t kMaxNotices = 100;
    static constexpr size_t kNoticeChars = 300;
    static void LogNotice(void* arg, const char* message) {
        auto& notices = *static_cast<TNotices*>(arg);
        try {
            std::string text = TrimMessage(message);
            if (const std::string_view head = Utf8Head(text, kNoticeChars); head.size() < text.size())
                text = std::string(head) + "... (" + std::to_string(text.size()) + " bytes)";
            if (notices.Seen.count(text)) return;
            if (notices.Seen.size() >= kMaxNotices) {
                if (++notices.Dropped == 1)
                    DacLog("PostgreSQL: further notices of the server are not logged.");
                return;
            }
            notices.Seen.insert(text);
            DacLog("PostgreSQL notice: " + text);
        } catch (...) {
            // A notice never ends the statement that drew it.
        }
    }

    const TPgApi* Api = nullptr;
    PGconn* Conn = nullptr;
    std::span<const std::string_view> SessionSql;
    TNotices Notices;
    TPgCursor* Active = nullptr;     // not owned: the cursor the session is streaming for
    TPgStatement* Piping = nullptr;  // not owned: the statement whose executions are in the pipeline
    std::string CopyBuffer;          // COPY data on its way out; kept to keep its capacity
    bool InBlock = false;            // inside StartTransaction .. Commit/Rollback
    int StatementNo = 0;
    const TTransactionCalls UnitCalls =
        TTransactionCalls::Texts([this](const std::string& sql) { Exec(sql); });

    // A cancel request of the session, shared by its breaker and the thread that sends it. libpq's
    // request (PQcancel) has no time limit: it connects to the server and waits until the server
    // closes that connection, which a server or network that stopped answering never does.
    // The request keeps its own copies of the two calls: a request still held when the program
    // ends must not read the library's table of calls, which static destruction frees (the library
    // itself stays loaded).
    struct TCancelRequest {
        TCancelRequest(const TPgApi* api, PGcancel* handle)
            : Send(api->PQcancel), Free(api->PQfreeCancel), Handle(handle) {}
        ~TCancelRequest() { Free(Handle); }
        TCancelRequest(const TCancelRequest&) = delete;
        TCancelRequest& operator=(const TCancelRequest&) = delete;
        decltype(TPgApi::PQcancel) Send;
        decltype(TPgApi::PQfreeCancel) Free;
        PGcancel* Handle;
        std::mutex Lock;
        std::condition_variable Ended;
        bool Running = false;  // a request is under way (guarded by Lock)
    };

    // Ends a wait of the session from the stop watcher's thread: the server is asked to cancel
    // the statement (PQcancel, on a connection of its own), then the socket is shut down, which
    // ends libpq's wait at once - also a write that blocks because the server (or the network)
    // takes no more. The request runs on a thread of its own and is waited for at most
    // kStopCancelRequestMs, so that the cut comes on time when the request is held as well; a
    // request still under way keeps what it uses until it ends, also past the session's end.
    struct TBreaker : IServerWaitBreaker {
        std::string WaitServer() const override { return Server; }
        void CancelWait() noexcept override {
            const std::shared_ptr<TCancelRequest> request = Cancel;
            if (!request) return;
            std::unique_lock<std::mutex> lock(request->Lock);
            // An earlier request has not ended: the server takes none now.
            if (request->Running) return;
            request->Running = true;
            try {
                std::thread([request] {
                    char err[256];
                    request->Send(request->Handle, err, sizeof err);
                    const std::lock_guard<std::mutex> done(request->Lock);
                    request->Running = false;
                    request->Ended.notify_all();
                }).detach();
            } catch (const std::exception&) {
                request->Running = false;  // no request: the cut that follows ends the wait
                return;
            }
            request->Ended.wait_for(lock, std::chrono::milliseconds(kStopCancelRequestMs),
                                    [&] { return !request->Running; });
        }
        void AbortWait() noexcept override {
            if (Socket >= 0) ::shutdown(Socket, SHUT_RDWR);
        }
        // Takes handle (PQgetCancel's, null: none) as the session's cancel request.
        void SetCancel(PGcancel* handle) {
            Cancel.reset();
            if (!handle) return;
            try {
                Cancel = std::make_shared<TCancelRequest>(Api, handle);
            } catch (...) {
                Api->PQfreeCancel(handle);
                throw;
            }
        }
        const TPgApi* Api = nullptr;
        std::shared_ptr<TCancelRequest> Cancel;
        int Socket = -1;
        std::string Server;
    } Breaker;
};

void CopyRows(TPgConnection& conn, const std::string& copySql, const std::string& relation, size_t count,
              const std::function<void(size_t, std::string&)>& row);
void AppendCopyValue(std::string& buf, const TDBValue& v, TFieldType type);

// --- cursor -------------------------------------------------------------------------------------

TPgCursor::TPgCursor(TPgConnection& conn, PGresult* first, const std::string& sql) : Conn(conn), Sql(sql) {
    Cols = DescribePg(*conn.Api, first);
    for (const TColumnDesc& d : Cols) Types.push_back(d.DataType);
    if (conn.Api->PQresultStatus(first) == PGRES_SINGLE_TUPLE) {
        Pending = first;
        Conn.Active = this;
    } else {
        // PGRES_TUPLES_OK: an empty result; the session has finished it.
        conn.Api->PQclear(first);
        PGresult* r;
        while ((r = conn.Api->PQgetResult(conn.Conn)) != nullptr) conn.Api->PQclear(r);
        StreamOpen = false;
    }
}

TPgCursor::~TPgCursor() {
    if (Pending) Conn.Api->PQclear(Pending);
    if (StreamOpen && Conn.Conn) {
        // Not read to its end. Outside a transaction block the server is told to stop sending;
        // inside one a cancel would abort the caller's transaction, so the rest is read and dropped.
        if (!Conn.InBlock)
            if (PGcancel* c = Conn.Api->PQgetCancel(Conn.Conn)) {
                char err[256];
                Conn.Api->PQcancel(c, err, sizeof err);
                Conn.Api->PQfreeCancel(c);
            }
        PGresult* r;
        while ((r = Conn.Api->PQgetResult(Conn.Conn)) != nullptr) Conn.Api->PQclear(r);
    }
    if (Conn.Active == this) Conn.Active = nullptr;
}

bool TPgCursor::NextResult(PGresult*& res) {
    if (Pending) {
        res = Pending;
        Pending = nullptr;
        return true;
    }
    if (!StreamOpen) return false;
    PGresult* r = Conn.Api->PQgetResult(Conn.Conn);
    if (!r) {
        StreamOpen = false;
        if (Conn.Active == this) Conn.Active = nullptr;
        return false;
    }
    ExecStatusType st = Conn.Api->PQresultStatus(r);
    if (st == PGRES_SINGLE_TUPLE) {
        res = r;
        return true;
    }
    if (st == PGRES_TUPLES_OK) {
        Conn.Api->PQclear(r);
        while ((r = Conn.Api->PQgetResult(Conn.Conn)) != nullptr) Conn.Api->PQclear(r);
        StreamOpen = false;
        if (Conn.Active == this) Conn.Active = nullptr;
        return false;
    }
    StreamOpen = false;
    if (Conn.Active == this) Conn.Active = nullptr;
    PGresult* rest;
    while ((rest = Conn.Api->PQgetResult(Conn.Conn)) != nullptr) Conn.Api->PQclear(rest);
    RaisePgError(*Conn.Api, Conn.Conn, r, Sql);
}

void TPgCursor::Store(PGresult* res, TRow& row) {
    const TPgApi& pq = *Conn.Api;
    const size_t n = Types.size();
    if (row.size() != n) row.resize(n);
    TDBValue* out = row.data();
    for (size_t i = 0; i < n; ++i) {
        const int c = static_cast<int>(i);
        const char* p = pq.PQgetvalue(res, 0, c);
        const int length = pq.PQgetlength(res, 0, c);
        // A NULL reads as an empty text: only an empty value needs the null test.
        if (length == 0 && pq.PQgetisnull(res, 0, c)) {
            out[i].Clear();
            continue;
        }
        ReadPgValue(p, static_cast<size_t>(length), Types[i], out[i]);
    }
}

bool TPgCursor::ReadRow(TRow& row) {
    PGresult* r = nullptr;
    if (!NextResult(r)) return false;
    Store(r, row);
    Conn.Api->PQclear(r);
    return true;
}

// --- statements ---------------------------------------------------------------------------------

TPgStatement::TPgStatement(TPgConnection& conn, const TParsedSql& sql, bool persistent)
    : Conn(conn), Parsed(sql) {
    if (!persistent) return;
    Name = conn.NextStatementName();
    PGresult* r = conn.Api->PQprepare(conn.Conn, Name.c_str(), Parsed.NativeSql.c_str(),
                                      static_cast<int>(Parsed.Names.size()), nullptr);
    if (conn.Api->PQresultStatus(r) != PGRES_COMMAND_OK) {
        Name.clear();
        RaisePgError(*conn.Api, conn.Conn, r, Parsed.NativeSql);
    }
    conn.Api->PQclear(r);
}

TPgStatement::~TPgStatement() {
    if (InPipeline > 0) Settle();
    for (auto& [rows, name] : MultiRowNames) {
        try {
            if (Conn.Conn) Conn.Exec("DEALLOCATE " + name);
        } catch (const EDatabaseError&) {
            // dies with the session
        }
    }
    if (!Name.empty() && Conn.Conn) {
        try {
            Conn.Exec("DEALLOCATE " + Name);
        } catch (const EDatabaseError&) {
            // The session may be in a failed transaction; the name dies with the session then.
        }
    }
}

void TPgStatement::BindRow(const TParams& params, size_t row, TBound& b, size_t at) const {
    size_t n = Parsed.Names.size();
    if (b.Values.size() < at + n) b.Resize(at + n);
    for (size_t i = 0; i < n; ++i) {
        size_t k = at + i;
        b.Values[k] = nullptr;
        b.Lengths[k] = 0;
        b.Formats[k] = 0;
        const TParam* p = i < params.Count() ? &params[i] : nullptr;
        if (!p) continue;
        const TDBValue& v = p->Items(row).Value();
        const std::string* text = &v.RawText();
        switch (v.Kind()) {
            case TValueKind::vkNull: continue;
            case TValueKind::vkBytes:
                if (!(p->DataType == ftMemo || p->DataType == ftWideMemo || p->DataType == ftString))
                    b.Formats[k] = 1;
                break;
            case TValueKind::vkText:
                if (IsBinaryFieldType(p->DataType)) b.Formats[k] = 1;
                break;
            default: {
                std::string& t = b.Texts[k];
                t.clear();
                AppendBindText(t, v, p->DataType, "t", "f");
                text = &t;
                break;
            }
        }
        // A text-format value is read up to its NUL by libpq, as the server could not store a NUL.
        b.Values[k] = text->c_str();
        b.Lengths[k] = static_cast<int>(text->size());
    }
}

void TPgStatement::Execute(const TParams& params, size_t row, const TExecOptions&, TExecResult& result) {
    const TPgApi& pq = *Conn.Api;
    Conn.Release();
    TBound& b = Scratch;
    BindRow(params, row, b);
    int n = static_cast<int>(Parsed.Names.size());
    int ok = Name.empty() ? pq.PQsendQueryParams(Conn.Conn, Parsed.NativeSql.c_str(), n, nullptr,
                                                 b.Values.data(), b.Lengths.data(), b.Formats.data(), 0)
                          : pq.PQsendQueryPrepared(Conn.Conn, Name.c_str(), n, b.Values.data(),
                                                   b.Lengths.data(), b.Formats.data(), 0);
    if (!ok) RaisePgError(pq, Conn.Conn, nullptr, Parsed.NativeSql);
    pq.PQsetSingleRowMode(Conn.Conn);
    PGresult* r = pq.PQgetResult(Conn.Conn);
    ExecStatusType st = pq.PQresultStatus(r);
    if (st == PGRES_SINGLE_TUPLE || st == PGRES_TUPLES_OK) {
        result.Cursor = std::make_unique<TPgCursor>(Conn, r, Parsed.NativeSql);
        return;
    }
    // Drain the rest of this command (and of any further commands in the text).
    PGresult* failed = nullptr;
    int64_t affected = -1;
    for (; r; r = pq.PQgetResult(Conn.Conn)) {
        ExecStatusType s = pq.PQresultStatus(r);
        if (s == PGRES_COMMAND_OK) {
            const char* c = pq.PQcmdTuples(r);
            if (c && *c) affected = (affected < 0 ? 0 : affected) + StrToInt64Def(c, 0);
            pq.PQclear(r);
        } else if (s == PGRES_EMPTY_QUERY) {
            pq.PQclear(r);
        } else if (!failed) {
            failed = r;
        } else {
            pq.PQclear(r);
        }
    }
    if (failed) RaisePgError(pq, Conn.Conn, failed, Parsed.NativeSql);
    result.RowsAffected = affected;
}

void TPgStatement::ExecuteArray(const TParams& params, size_t count, size_t offset, const TExecOptions&,
                                TExecResult& result) {
    // A plain INSERT of parameters only goes through COPY, which names a failing row itself; other
    // plain INSERTs go as multi-row statements (one unit), and when such a batch fails, the pipelined
    // path runs the rows again so that the error names the failing row.
    if (SplitInsert() && !CopyMarkers.empty()) {
        try {
            CopyRows(Conn, CopySql, CopyRelation, count, [&](size_t r, std::string& buf) {
                for (size_t k = 0; k < CopyMarkers.size(); ++k) {
                    if (k) buf.push_back('\t');
                    const TParam& p = params[CopyMarkers[k]];
                    AppendCopyValue(buf, p.Items(offset + r).Value(), p.DataType);
                }
            });
        } catch (EDatabaseError& e) {
            // The server counts the COPY's lines; the caller counts rows of the whole array.
            if (e.FailedRow >= 0) e.FailedRow += static_cast<int64_t>(offset);
            throw;
        }
        result.RowsAffected = static_cast<int64_t>(count);
        return;
    }
    if (ExecuteMultiRow(params, count, offset, result)) return;
    ExecutePipelined(params, count, offset, result);
}

bool TPgStatement::SplitInsert() {
    if (InsertShape >= 0) return InsertShape == 1;
    InsertShape = 0;
    const std::string& sql = Parsed.NativeSql;
    if (!StatementStartsWith(sql, {"insert"}) || Parsed.Names.empty()) return false;
    std::string lower = LowerCase(sql);
    size_t v = std::string::npos;
    for (size_t p = lower.find("values"); p != std::string::npos; p = lower.find("values", p + 1)) {
        bool before = p > 0 && (lower[p - 1] == ' ' || lower[p - 1] == ')' || lower[p - 1] == '\n' ||
                                lower[p - 1] == '\t');
        size_t after = lower.find_first_not_of(" \t\r\n", p + 6);
        if (before && after != std::string::npos && lower[after] == '(') {
            v = after;
            break;
        }
    }
    if (v == std::string::npos) return false;
    size_t end = lower.find_last_not_of(" \t\r\n;");
    if (end == std::string::npos || lower[end] != ')') return false;
    std::string tuple = sql.substr(v, end - v + 1);
    // Only markers, literals and simple expressions: no nested query, no quotes that could hide parens.
    std::string lt = LowerCase(tuple);
    if (lt.find("select") != std::string::npos || lt.find('\'') != std::string::npos ||
        lt.find('"') != std::string::npos)
        return false;
    int depth = 0;
    for (size_t i = 0; i < tuple.size(); ++i) {
        if (tuple[i] == '(') ++depth;
        if (tuple[i] == ')' && --depth == 0 && i + 1 != tuple.size()) return false;  // several tuples already
    }
    InsertHead = sql.substr(0, v);
    InsertTuple = tuple;
    InsertShape = 1;
    // Parameters only, into a named table: the rows can go through COPY.
    std::string inner = tuple.substr(1, tuple.size() - 2);
    std::vector<size_t> markers;
    for (auto& part : SplitString(inner, ",")) {
        std::string t = Trim(part);
        if (t.size() < 2 || t[0] != '$' || t.find_first_not_of("0123456789", 1) != std::string::npos) {
            markers.clear();
            break;
        }
        markers.push_back(static_cast<size_t>(std::stoul(t.substr(1))) - 1);
    }
    std::string head = Trim(InsertHead);
    std::string lh = LowerCase(head);
    if (!markers.empty() && StartsText("insert into ", lh) && EndsText("values", lh) &&
        lh.find(" as ") == std::string::npos && lh.find("overriding") == std::string::npos) {
        std::string target = Trim(head.substr(12, head.size() - 12 - 6));
        CopySql = "COPY " + target + " FROM STDIN";
        CopyRelation = PgCopyRelationName(target);
        CopyMarkers = markers;
    }
    return true;
}

bool TPgStatement::ExecuteMultiRow(const TParams& params, size_t count, size_t offset, TExecResult& result) {
    if (!SplitInsert()) return false;
    const TPgApi& pq = *Conn.Api;
    Conn.Release();
    const size_t perRow = Parsed.Names.size();
    const size_t chunk = std::max<size_t>(1, std::min<size_t>(1000, 30000 / perRow));
    auto nameFor = [&](size_t rows) -> const std::string& {
        auto it = MultiRowNames.find(rows);
        if (it != MultiRowNames.end()) return it->second;
        std::string text = InsertHead;
        for (size_t r = 0; r < rows; ++r) {
            if (r) text += ",";
            // $n of the tuple becomes $(r * perRow + n)
            const std::string& t = InsertTuple;
            for (size_t i = 0; i < t.size(); ++i) {
                if (t[i] == '$' && i + 1 < t.size() && std::isdigit(static_cast<unsigned char>(t[i + 1]))) {
                    size_t j = i + 1;
                    while (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j]))) ++j;
                    size_t n = static_cast<size_t>(std::stoul(t.substr(i + 1, j - i - 1)));
                    text += "$" + std::to_string(r * perRow + n);
                    i = j - 1;
                } else {
                    text.push_back(t[i]);
                }
            }
        }
        std::string name = Conn.NextStatementName();
        PGresult* r =
            pq.PQprepare(Conn.Conn, name.c_str(), text.c_str(), static_cast<int>(rows * perRow), nullptr);
        if (pq.PQresultStatus(r) != PGRES_COMMAND_OK) RaisePgError(pq, Conn.Conn, r, text);
        pq.PQclear(r);
        return MultiRowNames[rows] = name;
    };
    // On a failure the unit is undone on the way out and the pipelined path runs the rows again to
    // find and report the failing row.
    TTransactionGuard unit(kPgUnit, Conn.UnitCalls, Conn.InTransaction());
    int64_t total = 0;
    try {
        TBound all;
        for (size_t start = offset; start < offset + count; start += chunk) {
            size_t rows = std::min(chunk, offset + count - start);
            const std::string& name = nameFor(rows);
            all.Resize(rows * perRow);
            for (size_t r = 0; r < rows; ++r) BindRow(params, start + r, all, r * perRow);
            PGresult* res = pq.PQexecPrepared(Conn.Conn, name.c_str(), static_cast<int>(all.Values.size()),
                                              all.Values.data(), all.Lengths.data(), all.Formats.data(), 0);
            if (pq.PQresultStatus(res) != PGRES_COMMAND_OK) {
                pq.PQclear(res);
                return false;
            }
            total += StrToInt64Def(pq.PQcmdTuples(res), 0);
            pq.PQclear(res);
        }
    } catch (const EDatabaseError&) {
        return false;
    }
    unit.Commit();
    result.RowsAffected = total;
    return true;
}

void TPgStatement::ExecutePipelined(const TParams& params, size_t count, size_t offset, TExecResult& result) {
    const TPgApi& pq = *Conn.Api;
    Conn.Release();
    // Pipelined: the rows go out in chunks, each chunk followed by a sync; an explicit transaction
    // (or a savepoint inside the caller's) makes the whole array one unit.
    TTransactionGuard unit(kPgUnit, Conn.UnitCalls, Conn.InTransaction());
    if (!pq.PQenterPipelineMode(Conn.Conn)) RaisePgError(pq, Conn.Conn, nullptr, Parsed.NativeSql);
    std::string stmt = Name;
    int64_t total = 0;
    std::string errorMsg;
    EDatabaseError failure("");
    bool failed = false;
    auto fail = [&](PGresult* r, size_t rowIndex) {
        if (failed) {
            if (r) pq.PQclear(r);
            return;
        }
        failed = true;
        failure = EDatabaseError(
            TrimMessage(r ? pq.PQresultErrorMessage(r) : pq.PQerrorMessage(Conn.Conn)), Parsed.NativeSql, 0,
            r && pq.PQresultErrorField(r, PG_DIAG_SQLSTATE) ? pq.PQresultErrorField(r, PG_DIAG_SQLSTATE)
                                                            : "");
        failure.FailedRow = static_cast<int64_t>(rowIndex);
        if (r) pq.PQclear(r);
    };
    if (stmt.empty()) {
        pq.PQsendPrepare(Conn.Conn, "", Parsed.NativeSql.c_str(), static_cast<int>(Parsed.Names.size()),
                         nullptr);
    }
    const size_t chunk = 256;
    TBound b;
    bool prepareChecked = !stmt.empty();
    for (size_t start = offset; start < offset + count && !failed; start += chunk) {
        size_t end = std::min(offset + count, start + chunk);
        for (size_t r = start; r < end; ++r) {
            BindRow(params, r, b);
            pq.PQsendQueryPrepared(Conn.Conn, stmt.c_str(), static_cast<int>(b.Values.size()),
                                   b.Values.data(), b.Lengths.data(), b.Formats.data(), 0);
        }
        pq.PQpipelineSync(Conn.Conn);
        if (!prepareChecked) {
            PGresult* pr = pq.PQgetResult(Conn.Conn);
            if (pq.PQresultStatus(pr) != PGRES_COMMAND_OK)
                fail(pr, start);
            else
                pq.PQclear(pr);
            while ((pr = pq.PQgetResult(Conn.Conn)) != nullptr) pq.PQclear(pr);
            prepareChecked = true;
        }
        for (size_t r = start; r < end; ++r) {
            PGresult* res = pq.PQgetResult(Conn.Conn);
            ExecStatusType st = pq.PQresultStatus(res);
            if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) {
                const char* c = pq.PQcmdTuples(res);
                if (c && *c) total += StrToInt64Def(c, 0);
                pq.PQclear(res);
            } else if (st == PGRES_PIPELINE_ABORTED) {
                pq.PQclear(res);
            } else {
                fail(res, r);
            }
            while ((res = pq.PQgetResult(Conn.Conn)) != nullptr) pq.PQclear(res);  // end of this command
        }
        PGresult* sync = pq.PQgetResult(Conn.Conn);  // PGRES_PIPELINE_SYNC
        if (sync) pq.PQclear(sync);
    }
    pq.PQexitPipelineMode(Conn.Conn);
    if (failed) throw failure;  // the unit is undone on the way out
    unit.Commit();
    result.RowsAffected = total;
}

// --- sent executions ----------------------------------------------------------------------------

size_t TPgStatement::SendWindow() const {
    if (!Conn.Conn || Conn.InBlock) return 1;
    // While this or another statement is in the pipeline the session reports itself busy; a
    // pipeline is only started outside a transaction.
    if (!Conn.Piping && Conn.InTransaction()) return 1;
    return kPgSendWindow;
}

void TPgStatement::Send(const TParams& params, size_t count, size_t offset, const TExecOptions& options) {
    if (SendWindow() > 1 && !(count > 0 && SplitInsert()))
        SendPipelined(params, count, offset);
    else
        SendAtOnce(params, count, offset, options);
}

void TPgStatement::SendAtOnce(const TParams& params, size_t count, size_t offset,
                              const TExecOptions& options) {
    Conn.Release();  // this statement's own pipeline first: the outcomes stay in order
    TSentExecution e;
    e.Count = count;
    e.Offset = offset;
    e.Done = true;
    try {
        TExecResult r;
        if (count == 0)
            Execute(params, offset, options, r);
        else
            ExecuteArray(params, count, offset, options, r);
        e.Affected = r.RowsAffected;
    } catch (...) {
        e.Error = std::current_exception();
    }
    Sent.push_back(std::move(e));
}

void TPgStatement::SendPipelined(const TParams& params, size_t count, size_t offset) {
    const TPgApi& pq = *Conn.Api;
    if (Conn.Active) Conn.Active->Detach();
    if (Conn.Piping && Conn.Piping != this) Conn.Piping->Settle();
    // A caller that leaves more outstanding than the window still gets a bounded pipeline.
    while (InPipeline >= kPgSendWindow) ReadOldestSent();
    if (Conn.Piping != this) {
        if (!pq.PQenterPipelineMode(Conn.Conn)) RaisePgError(pq, Conn.Conn, nullptr, Parsed.NativeSql);
        Conn.Piping = this;
    }
    const int n = static_cast<int>(Parsed.Names.size());
    const size_t rows = count == 0 ? 1 : count;
    TBound& b = Scratch;
    for (size_t i = 0; i < rows; ++i) {
        BindRow(params, offset + i, b);
        const int ok = Name.empty()
                           ? pq.PQsendQueryParams(Conn.Conn, Parsed.NativeSql.c_str(), n, nullptr,
                                                  b.Values.data(), b.Lengths.data(), b.Formats.data(), 0)
                           : pq.PQsendQueryPrepared(Conn.Conn, Name.c_str(), n, b.Values.data(),
                                                    b.Lengths.data(), b.Formats.data(), 0);
        if (ok) continue;
        if (i == 0) {
            // Nothing of this execution is queued: it fails here, the ones before it stay sent.
            EDatabaseError e = PgError(pq, Conn.Conn, nullptr, Parsed.NativeSql);
            if (InPipeline == 0) LeavePipeline();
            throw e;
        }
        // A later row of a unit refused (libpq out of memory, or the session gone): the rows queued
        // must never commit without the rest, so the session is ended before any Sync goes out -
        // the server rolls the unit back - and everything outstanding is reported lost.
        ::shutdown(pq.PQsocket(Conn.Conn), SHUT_RDWR);
        break;
    }
    // Its own Sync (which also pushes it to the server): the execution's implicit transaction ends
    // here. A Sync that cannot go out means the session broke while the execution went out (the
    // server went away, or a stop cut a send the server took no more of): the execution fails
    // here, under this call's wait, never having committed; those sent before it stay sent, and
    // reading their results tells of the broken session.
    if (!pq.PQpipelineSync(Conn.Conn)) {
        EDatabaseError e = PgError(pq, Conn.Conn, nullptr, Parsed.NativeSql);
        if (InPipeline == 0) LeavePipeline();
        throw e;
    }
    TSentExecution e;
    e.Count = count;
    e.Offset = offset;
    Sent.push_back(std::move(e));
    ++InPipeline;
}

void TPgStatement::ReadOldestSent() noexcept {
    const TPgApi& pq = *Conn.Api;
    TSentExecution& e = Sent[Sent.size() - InPipeline];
    const size_t rows = e.Count == 0 ? 1 : e.Count;
    int64_t total = 0;
    bool counted = false, broken = !Conn.Conn;
    std::exception_ptr failure;
    for (size_t i = 0; i < rows && !broken; ++i) {
        PGresult* r = pq.PQgetResult(Conn.Conn);
        if (!r) {
            broken = true;  // a result was due: the session is gone
            break;
        }
        const ExecStatusType st = pq.PQresultStatus(r);
        if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) {
            const char* c = pq.PQcmdTuples(r);
            if (c && *c) {
                total += StrToInt64Def(c, 0);
                counted = true;
            }
            pq.PQclear(r);
        } else if (st == PGRES_PIPELINE_ABORTED) {
            pq.PQclear(r);  // a row of a unit after its failed row: not run
        } else if (pq.PQstatus(Conn.Conn) == CONNECTION_BAD) {
            pq.PQclear(r);
            broken = true;
            break;
        } else if (failure) {
            pq.PQclear(r);
        } else {
            EDatabaseError err = PgError(pq, Conn.Conn, r, Parsed.NativeSql);
            if (e.Count > 0) err.FailedRow = static_cast<int64_t>(e.Offset + i);
            failure = std::make_exception_ptr(err);
        }
        while ((r = pq.PQgetResult(Conn.Conn)) != nullptr) pq.PQclear(r);  // the end of this command
    }
    if (!broken) {
        // The Sync's answer: only now is the execution's commit (or rollback) done.
        PGresult* sync = pq.PQgetResult(Conn.Conn);
        broken = !sync || pq.PQresultStatus(sync) != PGRES_PIPELINE_SYNC;
        if (sync) pq.PQclear(sync);
    }
    if (broken) {
        EDatabaseError lost = PgError(pq, Conn.Conn, nullptr, Parsed.NativeSql);
        lost.ConnectionLost = true;
        e.Error = std::make_exception_ptr(lost);
    } else if (failure) {
        e.Error = failure;
    } else {
        e.Affected = counted ? total : -1;
    }
    e.Done = true;
    if (--InPipeline == 0) LeavePipeline();
}

void TPgStatement::LeavePipeline() noexcept {
    if (Conn.Piping != this) return;
    Conn.Piping = nullptr;
    // Fails only on a broken session, which runs nothing any more.
    if (Conn.Conn) Conn.Api->PQexitPipelineMode(Conn.Conn);
}

void TPgStatement::Settle() noexcept {
    while (InPipeline > 0) ReadOldestSent();
    LeavePipeline();
}

void TPgStatement::Collect(TExecResult& result) {
    if (Sent.empty()) throw EDatabaseError("No sent execution to collect", Parsed.NativeSql);
    if (!Sent.front().Done) ReadOldestSent();
    TSentExecution e = std::move(Sent.front());
    Sent.pop_front();
    if (e.Error) std::rethrow_exception(e.Error);
    result.RowsAffected = e.Affected;
    result.LastInsertId = 0;
}

// --- metadata -----------------------------------------------------------------------------------

std::unique_ptr<IProviderCursor> TPgConnection::OpenMetaData(const std::string& kind, const TStringList& r) {
    // Every catalog statement takes the names as bound parameters ($1 schema, $2 table, $3 more).
    std::string schema = r.Values("TABLE_SCHEMA");
    std::string table = r.Values("TABLE_NAME");
    std::string schemaCond = "n.nspname = coalesce(nullif($1::text, ''), current_schema())";
    std::vector<std::string> params{schema, table};
    std::string sql;
    std::vector<TColumnDesc> cols;
    if (kind == "Tables") {
        std::string type = UpperCase(r.Values("TABLE_TYPE"));
        std::string kinds =
            type == "VIEW" ? "'v','m'" : (type.empty() ? "'r','p','v','m','f'" : "'r','p','f'");
        sql =
            "select current_database(), n.nspname, c.relname, case when c.relkind in ('v','m') then 'VIEW' "
            "else 'TABLE' end "
            "from pg_class c join pg_namespace n on n.oid = c.relnamespace where c.relkind in (" +
            kinds + ") and " + schemaCond + " and ($2::text = '' or c.relname = $2) order by c.relname";
        cols = {MetaColumn("TABLE_CATALOG"), MetaColumn("TABLE_SCHEMA"), MetaColumn("TABLE_NAME"),
                MetaColumn("TABLE_TYPE")};
    } else if (kind == "Columns") {
        params.push_back(r.Values("COLUMN_NAME"));
        std::string sc = "c.table_schema = coalesce(nullif($1::text, ''), current_schema())";
        sql =
            "select c.table_catalog, c.table_schema, c.table_name, c.column_name, c.ordinal_position, "
            "case c.data_type when 'character varying' then 'varchar' when 'character' then 'char' "
            "when 'USER-DEFINED' then c.udt_name when 'ARRAY' then c.udt_name else c.data_type end, "
            "c.character_maximum_length, "
            "case when c.data_type in ('numeric','decimal') then c.numeric_precision end, "
            "case when c.data_type in ('numeric','decimal') then c.numeric_scale end, "
            "case when c.is_nullable = 'YES' then 1 else 0 end, c.column_default "
            "from information_schema.columns c where " +
            sc +
            " and ($2::text = '' or c.table_name = $2) "
            "and ($3::text = '' or c.column_name = $3) order by c.table_name, c.ordinal_position";
        cols = ColumnsMetaColumns();
    } else if (kind == "Indexes" || kind == "IndexColumns" || kind == "SpecialColumns") {
        params.push_back(r.Values("INDEX_NAME"));
        std::string from =
            " from pg_index x join pg_class t on t.oid = x.indrelid join pg_class i on i.oid = x.indexrelid "
            "join pg_namespace n on n.oid = t.relnamespace ";
        std::string where = " where " + schemaCond +
                            " and ($2::text = '' or t.relname = $2) and ($3::text = '' or i.relname = $3) ";
        if (kind == "Indexes") {
            sql =
                "select current_database(), n.nspname, t.relname, i.relname, case when x.indisunique then 1 "
                "else 0 end" +
                from + where + "order by t.relname, i.relname";
            cols = {MetaColumn("TABLE_CATALOG"), MetaColumn("TABLE_SCHEMA"), MetaColumn("TABLE_NAME"),
                    MetaColumn("INDEX_NAME"), MetaColumn("UNIQUE", ftInteger)};
        } else {
            std::string k = "select current_database(), n.nspname, t.relname, " +
                            std::string(kind == "IndexColumns" ? "i.relname, " : "") +
                            "a.attname, k.ord::int" +
                            (kind == "IndexColumns"
                                 ? ", case when x.indoption[k.ord - 1] & 1 = 1 then 'DESC' else 'ASC' end"
                                 : "") +
                            from +
                            "cross join lateral unnest(x.indkey) with ordinality as k(attnum, ord) "
                            "join pg_attribute a on a.attrelid = t.oid and a.attnum = k.attnum" +
                            where + (kind == "SpecialColumns" ? "and x.indisprimary " : "") +
                            "order by t.relname, i.relname, k.ord";
            sql = k;
            if (kind == "IndexColumns")
                cols = {MetaColumn("TABLE_CATALOG"), MetaColumn("TABLE_SCHEMA"),
                        MetaColumn("TABLE_NAME"),    MetaColumn("INDEX_NAME"),
                        MetaColumn("COLUMN_NAME"),   MetaColumn("COLUMN_POSITION", ftInteger),
                        MetaColumn("SORT_ORDER")};
            else
                cols = {MetaColumn("TABLE_CATALOG"), MetaColumn("TABLE_SCHEMA"), MetaColumn("TABLE_NAME"),
                        MetaColumn("COLUMN_NAME"), MetaColumn("COLUMN_POSITION", ftInteger)};
        }
    }
    auto c = std::make_unique<TMemoryCursor>(cols);
    Query(sql, params, [&](PGresult* res, int row) {
        TRow out(cols.size());
        for (size_t i = 0; i < cols.size(); ++i) {
            int f = static_cast<int>(i);
            if (Api->PQgetisnull(res, row, f)) continue;
            const char* v = Api->PQgetvalue(res, row, f);
            if (cols[i].DataType == ftInteger)
                out[i].SetInteger(StrToInt64Def(v, 0));
            else
                out[i].SetText(v);
        }
        c->AddRow(std::move(out));
    });
    return c;
}

// --- loader -------------------------------------------------------------------------------------

bool IsCopyTextType(TFieldType t) {
    return t == ftString || t == ftWideString || t == ftFixedChar || t == ftMemo || t == ftWideMemo;
}

// COPY's text format has no escape for NUL: the server refuses a NUL in a text itself.
constexpr TBackslashEscapes kCopyEscapes(false);

// One value in COPY's text format.
void AppendCopyValue(std::string& buf, const TDBValue& v, TFieldType type) {
    switch (v.Kind()) {
        case TValueKind::vkNull: buf += "\\N"; break;
        case TValueKind::vkBytes:
            if (IsCopyTextType(type)) {
                AppendEscaped(buf, v.RawText(), kCopyEscapes);
            } else {
                buf += "\\\\x";
                AppendHex(buf, v.RawText(), false);
            }
            break;
        case TValueKind::vkText: AppendEscaped(buf, v.RawText(), kCopyEscapes); break;
        // Numbers, Booleans and date-times have no byte to escape.
        default: AppendBindText(buf, v, type, "t", "f"); break;
    }
}

// Sends COPY data for rows produced by `row(i, buf)` as one unit, all or none; raises with
// FailedRow from the input line the server's context names (relation: the table as it names it).
// Outside a transaction the COPY is a unit by itself. Inside one the unit is a savepoint sent in
// one query text with the COPY and the savepoint's release, so that a unit costs the two round
// trips of a bare COPY. The data goes out in pieces while the rows are written, so the server
// reads the first rows while the client writes the rest.
void CopyRows(TPgConnection& conn, const std::string& copySql, const std::string& relation, size_t count,
              const std::function<void(size_t, std::string&)>& row) {
    const TPgApi& pq = *conn.Api;
    conn.Release();
    const bool inTx = conn.InTransaction();
    const std::string query = inTx ? kPgUnit.Savepoint + "; " + copySql + "; " + kPgUnit.Release : copySql;
    std::optional<TTransactionGuard> unit;
    if (inTx) unit.emplace(kPgUnit, conn.UnitCalls, true, TTransactionGuard::TOpening::AlreadySent);
    auto fail = [&](PGresult* res) {
        // A SAVEPOINT refused in an aborted transaction (25P02) made no savepoint to return to.
        const char* state = res ? pq.PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
        if (unit && state && std::strcmp(state, "25P02") == 0) unit->Dismiss();
        const char* context = res ? pq.PQresultErrorField(res, PG_DIAG_CONTEXT) : nullptr;
        const int64_t line = context ? PgCopyContextLine(context, relation) : 0;
        try {
            RaisePgError(pq, conn.Conn, res, copySql);
        } catch (EDatabaseError& e) {
            e.FailedRow = line - 1;
            throw;  // the savepoint is undone on the way out
        }
    };
    PGresult* r = pq.PQexec(conn.Conn, query.c_str());
    if (pq.PQresultStatus(r) != PGRES_COPY_IN) fail(r);
    pq.PQclear(r);
    constexpr size_t kPiece = 1 << 15;
    std::string& buf = conn.CopyBuffer;
    buf.clear();
    bool sendFailed = false;
    for (size_t i = 0; i < count && !sendFailed; ++i) {
        row(i, buf);
        buf.push_back('\n');
        if (buf.size() >= kPiece) {
            if (pq.PQputCopyData(conn.Conn, buf.data(), static_cast<int>(buf.size())) != 1) sendFailed = true;
            buf.clear();
        }
    }
    if (!buf.empty() && !sendFailed)
        if (pq.PQputCopyData(conn.Conn, buf.data(), static_cast<int>(buf.size())) != 1) sendFailed = true;
    buf.clear();
    pq.PQputCopyEnd(conn.Conn, sendFailed ? "client failed to send data" : nullptr);
    // The COPY's result, then the release's; after a failed COPY the server skips the release.
    PGresult* failed = nullptr;
    while (PGresult* res = pq.PQgetResult(conn.Conn)) {
        if (!failed && pq.PQresultStatus(res) != PGRES_COMMAND_OK)
            failed = res;
        else
            pq.PQclear(res);
    }
    if (failed) fail(failed);
    if (unit) unit->Dismiss();  // its release went out with the COPY
}

class TPgLoader : public IProviderLoader {
public:
    TPgLoader(TPgConnection& conn, const std::string& table, const std::vector<TLoaderColumn>& cols)
        : Conn(conn), Cols(cols) {
        std::string names;
        for (size_t i = 0; i < cols.size(); ++i) {
            if (i) names += ", ";
            names += "\"" + ReplaceAll(cols[i].Name, "\"", "\"\"") + "\"";
        }
        Sql = "COPY " + table + " (" + names + ") FROM STDIN";
        Relation = PgCopyRelationName(table);
    }

    void Load(const std::vector<TRow>& rows) override {
        CopyRows(Conn, Sql, Relation, rows.size(), [&](size_t r, std::string& buf) {
            for (size_t i = 0; i < Cols.size(); ++i) {
                if (i) buf.push_back('\t');
                AppendCopyValue(buf, rows[r][i], Cols[i].DataType);
            }
        });
    }

private:
    TPgConnection& Conn;
    std::vector<TLoaderColumn> Cols;
    std::string Sql;
    std::string Relation;
};

std::unique_ptr<IProviderLoader> TPgConnection::CreateLoader(const std::string& table,
                                                             const std::vector<TLoaderColumn>& cols) {
    return std::make_unique<TPgLoader>(*this, table, cols);
}

class TPgProvider : public IProvider {
public:
    TPgProvider(const std::string& name, std::span<const std::string_view> sessionSql)
        : SessionSql(sessionSql) {
        Desc.Name = name;
        Desc.ParamStyle = TParamStyle::psDollar;
        Desc.Lex.DollarQuotes = true;
    }
    const TProviderInfo& Info() const override { return Desc; }
    std::unique_ptr<IProviderConnection> CreateConnection() override {
        return std::make_unique<TPgConnection>(SessionSql);
    }

private:
    TProviderInfo Desc;
    std::span<const std::string_view> SessionSql;
};

}  // namespace

std::unique_ptr<IProvider> CreatePostgresProvider(const std::string& name,
                                                  std::span<const std::string_view> sessionSql) {
    return std::make_unique<TPgProvider>(name, sessionSql);
}

std::string PgCopyRelationName(const std::string& target) {
    std::string last;
    size_t i = target.find_first_not_of(" \t\r\n");
    while (i != std::string::npos && i < target.size()) {
        last.clear();
        if (target[i] == '"') {
            for (++i; i < target.size(); ++i) {
                if (target[i] == '"') {
                    if (i + 1 < target.size() && target[i + 1] == '"')
                        ++i;
                    else
                        break;
                }
                last.push_back(target[i]);
            }
            ++i;
        } else {
            // The server folds an unquoted name's ASCII letters only.
            for (; i < target.size(); ++i) {
                unsigned char c = static_cast<unsigned char>(target[i]);
                if (!(std::isalnum(c) || c == '_' || c == '$' || c >= 0x80)) break;
                last.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
            }
        }
        size_t next = target.find_first_not_of(" \t\r\n", i);
        if (next == std::string::npos || target[next] != '.') break;
        i = target.find_first_not_of(" \t\r\n", next + 1);
    }
    return last;
}

int64_t PgCopyContextLine(const std::string& context, const std::string& relation) {
    if (relation.empty()) return 0;
    size_t end = context.find_last_not_of("\r\n");
    if (end == std::string::npos) return 0;
    size_t begin = context.rfind('\n', end);
    begin = begin == std::string::npos ? 0 : begin + 1;
    // Only "COPY " (or nothing) stands before the table, so its first occurrence is the table.
    size_t at = context.find(relation, begin);
    if (at == std::string::npos || at > end) return 0;
    size_t digits = context.find_first_of("0123456789", at + relation.size());
    if (digits == std::string::npos || digits > end) return 0;
    size_t stop = context.find_first_not_of("0123456789", digits);
    return StrToInt64Def(
        context.substr(digits, stop == std::string::npos ? std::string::npos : stop - digits), 0);
}

}  // namespace quorlix
