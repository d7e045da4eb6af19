// The InterBase provider (InterBase and Firebird servers) over the legacy isc_* API of the fbclient
// library, loaded at run time (option "ClientLibrary" names the library file). The only file that
// includes <ibase.h>.
//
// Result columns map to field types by their SQL type through kIbTypes:
//   SQL_TEXT -> ftFixedChar (character set OCTETS -> ftBytes), SQL_VARYING -> ftString (OCTETS ->
//   ftVarBytes), SQL_SHORT -> ftSmallint, SQL_LONG -> ftInteger, SQL_INT64 -> ftLargeint (any of the
//   three with a scale -> ftFMTBcd, exact text), SQL_FLOAT/SQL_DOUBLE/SQL_D_FLOAT -> ftFloat,
//   SQL_TIMESTAMP -> ftDateTime, SQL_TYPE_DATE -> ftDate, SQL_TYPE_TIME -> ftTime, SQL_BLOB sub-type
//   1 (text) -> ftMemo, other blobs -> ftBlob, SQL_BOOLEAN -> ftBoolean.
//
// Outside StartTransaction each statement runs in a transaction of its own, committed when the
// statement ends (for a query: when its rows are read or the query closes). Parameters travel as
// text that the server converts to the parameter's type; blob parameters are written as blobs, and
// a number for a floating-point parameter as the double it reads as (the server's own reading of a
// text refuses the smallest doubles and rounds many texts of 16 or 17 digits to a neighbour).
// Options: "ClientLibrary" (a file named as InterbaseClientLibraryNames says), "Charset" (default UTF8),
// "Role", "ForceCreateDatabase" (create a database that cannot be opened), "ConnectionTimeout" (seconds, the
// bound of the connect: UConnectTimeout.h); "UseUnicode" is kept. A server with a port is addressed as
// host/port:database.
#include "platform/dac/providers/interbase/UInterbaseProvider.h"

#include <ibase.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>

#include "platform/dac/UClientLibrary.h"
#include "platform/dac/UConnectTimeout.h"
#include "platform/dac/UDBError.h"
#include "platform/dac/UServerWait.h"
#include "platform/dac/UTransactionGuard.h"
#include "platform/dac/UUniParams.h"
#include "platform/rtl/UNumberText.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

// Returns the accepted library file names for the "ClientLibrary" option. The list is a
// function-local static, built once on first call and handed out by reference. LoadIbApi passes it
// to TClientLibrary::LoadConfigured together with a second list of file names.
const std::vector<std::string>& InterbaseClientLibraryNames() {
    static const std::vector<std::string> names{"libfbclient.so", "libgds.so"};
    return names;
}

namespace {

// clang-format off
#define QX_IB_FUNCS(X)                                                                                     \
    X(isc_attach_database) X(isc_detach_database) X(isc_start_transaction) X(isc_commit_transaction)      \
    X(isc_rollback_transaction) X(isc_dsql_allocate_statement) X(isc_dsql_prepare) X(isc_dsql_describe_bind) \
    X(isc_dsql_describe) X(isc_dsql_execute) X(isc_dsql_execute2) X(isc_dsql_fetch) X(isc_dsql_free_statement) \
    X(isc_dsql_sql_info) X(isc_dsql_execute_immediate) X(fb_interpret) X(isc_sqlcode) X(isc_open_blob2)   \
    X(isc_get_segment) X(isc_close_blob) X(isc_create_blob2) X(isc_put_segment) X(isc_database_info)      \
    X(isc_get_client_version) X(isc_vax_integer) X(fb_shutdown_callback) X(fb_cancel_operation)
// clang-format on

struct TIbApi {
    // Declares one member per call named in QX_IB_FUNCS. ResolveIb expands the same list, so
    // adding a client call needs only a new X(...) entry in the macro.
    QX_IB_FUNCS(QX_CLIENT_CALL_DECL)
};

// Looks up every call of QX_IB_FUNCS in lib through QX_CLIENT_CALL_RESOLVE, filling the members
// that TIbApi declares from the same list.
void ResolveIb(const TClientLibrary& lib, TIbApi& api) { QX_IB_FUNCS(QX_CLIENT_CALL_RESOLVE) }

// The client library's own handler of SIGINT and SIGTERM shuts every attachment down (a statement
// in flight then fails with "connection shutdown"). The program stops at a row boundary itself
// (UStopSignal.h) and ends a wait for the server through fb_cancel_operation, so the library's
// shutdown by signal is refused; a shutdown for any other reason goes on.
int RefuseShutdownBySignal(const int reason, const int, void*) { return reason == fb_shutrsn_signal ? 1 : 0; }

// Returns the resolved call table of the configured library. It registers RefuseShutdownBySignal
// once for each distinct table, so connections that share a loaded library register the callback
// only once.
const TIbApi& LoadIbApi(const std::string& clientLibrary) {
    // The address of this table keys the set below. Two connections that load the same library get
    // the same table and so share one registration.
    const TIbApi& api = TClientLibrary::LoadConfigured(clientLibrary, InterbaseClientLibraryNames(),
                                                       {"libfbclient.so.2", "libfbclient.so"})
                            .Calls(ResolveIb);
    // The mutex and set are function-local statics shared by all threads that connect, so
    // concurrent first connects cannot both register the callback.
    static std::mutex lock;
    static std::set<const TIbApi*> guarded;
    std::lock_guard<std::mutex> hold(lock);
    // insert(...).second is true only for a table not seen before; the callback is added on that
    // first sight alone.
    if (guarded.insert(&api).second) {
        ISC_STATUS_ARRAY st;
        // The status of this registration is not examined; connecting goes on either way.
        api.fb_shutdown_callback(st, RefuseShutdownBySignal, fb_shut_confirmation, nullptr);
    }
    return api;
}

// Pairs a SQL type code, with its null flag bit cleared, with the field type that DescribeVar
// starts from before it applies scale, character set and blob sub-type rules.
struct TIbType {
    short SqlType;
    TFieldType Field;
};

// clang-format off
constexpr TIbType kIbTypes[] = {
    {SQL_TEXT, ftFixedChar},   {SQL_VARYING, ftString},      {SQL_SHORT, ftSmallint},  {SQL_LONG, ftInteger},
    {SQL_INT64, ftLargeint},   {SQL_FLOAT, ftFloat},         {SQL_DOUBLE, ftFloat},    {SQL_D_FLOAT, ftFloat},
    {SQL_TIMESTAMP, ftDateTime}, {SQL_TYPE_DATE, ftDate},    {SQL_TYPE_TIME, ftTime},  {SQL_BLOB, ftBlob},
    {SQL_BOOLEAN, ftBoolean},  {SQL_NULL, ftString},
};
// clang-format on

constexpr short kOctets = 1;             // character set id of OCTETS
// DescribeVar compares this id to turn a UTF8 byte length into a character count. ReadRow compares
// it to cut the padding of a UTF8 CHAR.
constexpr short kUtf8 = 4;               // character set id of UTF8
constexpr int kIscDateToDelphi = 15018;  // days from 1858-11-17 to 1899-12-30

// The one place where a status vector becomes an EDatabaseError.
std::string IbErrorText(const TIbApi& api, const ISC_STATUS* status) {
    // Builds the text by calling fb_interpret until it returns 0. Each call writes one message
    // into buf (at most 1024 bytes) and moves p past its cluster, and the messages are joined with
    // newlines. An empty result yields a fixed fallback text.
    std::string msg;
    char buf[1024];
    const ISC_STATUS* p = status;
    while (api.fb_interpret(buf, sizeof buf, &p)) {
        if (!msg.empty()) msg += "\n";
        msg += buf;
    }
    return msg.empty() ? std::string("unknown InterBase error") : msg;
}

// Codes of failures that every row meets (EDatabaseError::TargetUnusable): no such table or
// column, a read-only database or transaction, no permission on the table.
constexpr ISC_STATUS kIbTargetErrors[] = {isc_dsql_relation_err, isc_dsql_field_err, isc_read_only_database,
                                          isc_read_only_trans, isc_no_priv};

// True when the status vector holds one of those codes.
bool IsIbTargetFailure(const ISC_STATUS* status) {
    // The status vector is a run of clusters ending at isc_arg_end. An isc_arg_gds cluster carries
    // its error code in p[1], and only those codes are compared with kIbTargetErrors.
    for (const ISC_STATUS* p = status; *p != isc_arg_end;) {
        if (p[0] == isc_arg_gds)
            for (ISC_STATUS code : kIbTargetErrors)
                if (p[1] == code) return true;
        // isc_arg_cstring clusters take three slots (kind, length, pointer); every other kind
        // takes two. Example: {gds, X, string, ptr, end} is read as gds at 0 and string at 2, then
        // stops at 4.
        p += p[0] == isc_arg_cstring ? 3 : 2;
    }
    return false;
}

// Never returns. The numeric code is the SQLCODE that isc_sqlcode derives from the vector, the
// message comes from IbErrorText, and sql is attached as context (empty where no statement
// applies). TargetUnusable marks failures that every row would meet.
[[noreturn]] void RaiseIbError(const TIbApi& api, const ISC_STATUS* status, const std::string& sql) {
    int code = static_cast<int>(api.isc_sqlcode(status));
    EDatabaseError e(IbErrorText(api, status), sql, code);
    e.TargetUnusable = IsIbTargetFailure(status);
    throw e;
}

class TIbConnection;

// An XSQLDA with its buffers.
struct TSqlda {
    // Raw bytes holding the XSQLDA header and sqln XSQLVAR entries; Da() reinterprets them in
    // place.
    std::vector<char> Mem;
    // One output buffer per column. Each XSQLVAR's sqldata points into these, so AllocOut must set
    // the pointers again whenever the vectors are reassigned.
    std::vector<std::vector<char>> Data;
    // One null indicator per column, pointed to by the XSQLVARs' sqlind.
    std::vector<short> Ind;
    XSQLDA* Da() { return reinterpret_cast<XSQLDA*>(Mem.data()); }
    // Zero-fills the area for n variables, with at least one so Da() always points at a valid
    // header even for a statement with no columns or markers. It discards any earlier description,
    // so a describe call must follow. Example: Resize(0) gives sqln 1.
    void Resize(int n) {
        Mem.assign(XSQLDA_LENGTH(n > 0 ? n : 1), 0);
        Da()->version = SQLDA_VERSION1;
        Da()->sqln = static_cast<short>(n > 0 ? n : 1);
    }
};

class TIbCursor;

// A unit's own transaction goes through the client's calls (TIbConnection::UnitCalls). A new
// savepoint replaces an older one of the same name, so an undone unit needs no release.
const TTransactionStatements kIbUnit{
    "", "", "", "SAVEPOINT qx_unit", "ROLLBACK TO SAVEPOINT qx_unit", "RELEASE SAVEPOINT qx_unit ONLY"};
// One statement: a transaction of its own outside the caller's, else it runs bare in the caller's
// (a failed statement leaves nothing behind).
const TTransactionStatements kIbStatementUnit{};

// Holds the attachment (Db), the explicit transaction (Tr) and the set of open cursors.
// Statements, cursors and the loader keep a reference to it and reach the client calls through its
// Api, so it must outlive them.
class TIbConnection : public IProviderConnection {
public:
    // Disconnect detaches every open cursor, rolls back an explicit transaction and detaches from
    // the database.
    ~TIbConnection() override { Disconnect(); }

    // Builds a database parameter block of a version byte followed by tag, one-byte length and
    // value entries, then attaches. Empty values are left out, so no user name or role is sent
    // when none is given. On failure it either raises, reports an unanswered server, or creates
    // the database.
    void Connect(const TConnectParams& p) override {
        const TStringList* o = p.Options;
        Api = &LoadIbApi(ProviderOption(o, "ClientLibrary"));
        std::string dpb(1, static_cast<char>(isc_dpb_version1));
        auto add = [&](char tag, const std::string& v) {
            if (v.empty()) return;
            dpb.push_back(tag);
            dpb.push_back(static_cast<char>(v.size()));
            dpb += v;
        };
        add(isc_dpb_user_name, p.Username);
        add(isc_dpb_password, p.Password);
        std::string charset = Trim(ProviderOption(o, "Charset"));
        // Charset defaults to UTF8, and the same default names the character set of a database
        // that ForceCreateDatabase creates.
        add(isc_dpb_lc_ctype, charset.empty() ? "UTF8" : charset);
        add(isc_dpb_sql_role_name, Trim(ProviderOption(o, "Role")));
        // The remote client waits this long for the TCP connect and for the server's answer to it;
        // the bound ends with the handshake, not with the session.
        const TConnectDeadline deadline(ConnectTimeoutSeconds(o) * 1000);
        // The bound goes to the server in whole seconds, cut from the deadline's milliseconds:
        // 15000 gives 15 and 2500 gives 2.
        const int32_t bound = deadline.Milliseconds() / 1000;
        // The timeout entry has a fixed length of 4 and its value follows least significant byte
        // first. Example: 15 seconds is written as 0F 00 00 00.
        dpb.push_back(static_cast<char>(isc_dpb_connect_timeout));
        dpb.push_back(4);
        for (int shift = 0; shift < 32; shift += 8) dpb.push_back(static_cast<char>((bound >> shift) & 0xff));
        // Example: server "db1", port 3051 and database "/data/a.fdb" give "db1/3051:/data/a.fdb";
        // without a port, "db1:/data/a.fdb"; without a server, the database text alone as a local
        // path.
        std::string path = p.Database;
        if (!p.Server.empty())
            path = p.Server + (p.Port > 0 ? "/" + std::to_string(p.Port) : "") + ":" + p.Database;
        ISC_STATUS_ARRAY st;
        // On success the client fills Db with the attachment handle used by every later call.
        if (Api->isc_attach_database(st, 0, path.c_str(), &Db, static_cast<short>(dpb.size()), dpb.data())) {
            // Clears any partial handle so that Disconnect and WaitBreaker treat the connection as
            // unattached.
            Db = 0;
            // The client gave up waiting: no database is created on a server that did not answer.
            if (deadline.UsedUp())
                throw NoAnswerError(
                    p.Server.empty() ? path : ServerAddress(p.Server, p.Port > 0 ? p.Port : 3050),
                    deadline.Milliseconds(), IbErrorText(*Api, st));
            // Without ForceCreateDatabase the attach failure is raised with an empty statement
            // text.
            if (!ProviderBoolOption(o, "ForceCreateDatabase", false)) RaiseIbError(*Api, st, std::string());
            // "ForceCreateDatabase": a database that cannot be opened is created (as for the file kinds).
            std::string sql = "CREATE DATABASE " + QuotedStr(path) + " USER " + QuotedStr(p.Username) +
                              " PASSWORD " + QuotedStr(p.Password) + " DEFAULT CHARACTER SET " +
                              (charset.empty() ? "UTF8" : charset);
            // CREATE DATABASE runs with no transaction handle and dialect 3. On success the call
            // leaves the new attachment in Db, so the connection goes on as if the attach had
            // worked.
            isc_tr_handle none = 0;
            ISC_STATUS_ARRAY cst;
            if (Api->isc_dsql_execute_immediate(cst, &Db, &none, 0, sql.c_str(), 3, nullptr)) {
                Db = 0;
                // The statement text attached to the error names only the path, so the user name
                // and password are not carried into the message.
                RaiseIbError(*Api, cst, "CREATE DATABASE " + QuotedStr(path));
            }
        }
        // The breaker gets its own copies of Api and Db, so the stop watcher's thread reads only
        // these fields and never the connection's. Disconnect clears Breaker.Db before anything
        // else is torn down.
        Breaker.Api = Api;
        Breaker.Db = Db;
        Breaker.Server = p.ProviderName + " server " +
                         (p.Server.empty() ? path : ServerAddress(p.Server, p.Port > 0 ? p.Port : 3050));
    }

    void Disconnect() noexcept override;
    std::unique_ptr<IProviderStatement> Prepare(const TParsedSql& sql, bool persistent) override;

    // Every statement started after this runs in Tr, the caller's transaction, until Commit or
    // Rollback.
    void StartTransaction() override { Tr = Begin(); }
    // Cursors reading in Tr are detached first, because their remaining rows must be read while
    // the transaction is still open. Tr is cleared only after a successful commit, so after a
    // failed commit the caller can still roll back.
    void Commit() override {
        DetachCursors(Tr);
        ISC_STATUS_ARRAY st;
        if (Api->isc_commit_transaction(st, &Tr)) RaiseIbError(*Api, st, "COMMIT");
        Tr = 0;
    }
    // Tr is cleared even when the rollback fails, so the connection never stays marked as inside a
    // transaction it could not end.
    void Rollback() override {
        DetachCursors(Tr);
        ISC_STATUS_ARRAY st;
        if (Api->isc_rollback_transaction(st, &Tr)) {
            Tr = 0;
            RaiseIbError(*Api, st, "ROLLBACK");
        }
        Tr = 0;
    }
    // Asks for isc_info_firebird_version and returns the first string of the reply. The length
    // byte sits at buf[4] and the text starts at buf[5]. If the reply does not start with the
    // requested item, the result is empty.
    std::string ServerVersion() override {
        char item = isc_info_firebird_version;
        char buf[512] = {};
        ISC_STATUS_ARRAY st;
        if (Api->isc_database_info(st, &Db, 1, &item, sizeof buf, buf)) RaiseIbError(*Api, st, std::string());
        // item, length(2), count(1), then count strings each with a length byte
        if (buf[0] != isc_info_firebird_version) return std::string();
        int len = static_cast<unsigned char>(buf[4]);
        return std::string(buf + 5, static_cast<size_t>(len));
    }
    // The client library writes its version text into the zeroed buffer.
    std::string ClientVersion() override {
        char buf[256] = {};
        Api->isc_get_client_version(buf);
        return buf;
    }
    std::unique_ptr<IProviderCursor> OpenMetaData(const std::string& kind, const TStringList& r) override;
    std::unique_ptr<IProviderLoader> CreateLoader(const std::string& table,
                                                  const std::vector<TLoaderColumn>& cols) override;

    // Starts a new transaction on Db: read-write, read committed with record versions, waiting on
    // lock conflicts. Each call returns a fresh handle, and any failure is raised.
    isc_tr_handle Begin() {
        static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                   isc_tpb_rec_version, isc_tpb_wait};
        isc_tr_handle t = 0;
        ISC_STATUS_ARRAY st;
        if (Api->isc_start_transaction(st, &t, 1, &Db, static_cast<unsigned short>(sizeof tpb), tpb))
            RaiseIbError(*Api, st, std::string());
        return t;
    }
    // Ends t and always leaves it 0; a 0 handle is a no-op. A failed commit is followed by a
    // rollback, and then the commit's own status is raised. A failed rollback raises nothing.
    void End(isc_tr_handle& t, bool commit) {
        if (!t) return;
        ISC_STATUS_ARRAY st;
        ISC_STATUS rc = commit ? Api->isc_commit_transaction(st, &t) : Api->isc_rollback_transaction(st, &t);
        if (rc) {
            if (commit) {
                ISC_STATUS_ARRAY st2;
                Api->isc_rollback_transaction(st2, &t);
                t = 0;
                RaiseIbError(*Api, st, "COMMIT");
            }
        }
        t = 0;
    }
    // Runs one parameterless statement in t with dialect 3 and raises on failure with the
    // statement as context.
    void ExecImmediate(isc_tr_handle t, const std::string& sql) {
        ISC_STATUS_ARRAY st;
        if (Api->isc_dsql_execute_immediate(st, &Db, &t, 0, sql.c_str(), 3, nullptr))
            RaiseIbError(*Api, st, sql);
    }
    // The calls of a unit (TTransactionGuard): its own transaction is started into own and ended
    // through the client; savepoint statements run in the caller's transaction. own must outlive
    // the guard; it holds 0 while no own transaction is open.
    TTransactionCalls UnitCalls(isc_tr_handle& own) {
        // Exec always runs in Tr, because savepoints belong to the caller's transaction. Begin,
        // Commit and Rollback act only on own, which the lambdas capture by reference.
        TTransactionCalls c;
        c.Exec = [this](const std::string& sql) { ExecImmediate(Tr, sql); };
        c.Begin = [this, &own] { own = Begin(); };
        c.Commit = [this, &own] {
            ISC_STATUS_ARRAY st;
            if (Api->isc_commit_transaction(st, &own))
                RaiseIbError(*Api, st, "COMMIT");  // still open: rolled back
            own = 0;
        };
        // own is cleared before the error is raised, so nothing tries to roll the same handle back
        // a second time.
        c.Rollback = [this, &own] {
            ISC_STATUS_ARRAY st;
            ISC_STATUS rc = Api->isc_rollback_transaction(st, &own);
            own = 0;
            if (rc) RaiseIbError(*Api, st, "ROLLBACK");
        };
        return c;
    }
    // Runs work as one unit: own transaction, or a savepoint in the caller's.
    void Atomic(const std::function<void(isc_tr_handle)>& work) {
        isc_tr_handle own = 0;
        const TTransactionCalls calls = UnitCalls(own);
        TTransactionGuard unit(kIbUnit, calls, Tr != 0);
        work(unit.Own() ? own : Tr);
        unit.Commit();
    }
    // Runs a catalog query with text parameters; each row as texts (null -> null value).
    std::vector<TRow> Rows(const std::string& sql, const std::vector<std::string>& params);
    void DetachCursors(isc_tr_handle t);

    // Returns no breaker while unattached, so nothing tries to cancel a wait on a closed
    // connection.
    IServerWaitBreaker* WaitBreaker() override { return Db ? &Breaker : nullptr; }

    const TIbApi* Api = nullptr;
    isc_db_handle Db = 0;
    isc_tr_handle Tr = 0;          // the explicit transaction, 0 outside one
    // Cursors add themselves in their constructor and remove themselves in Finish. DetachCursors
    // and Disconnect walk this set.
    std::set<TIbCursor*> Cursors;  // not owned: open cursors

    // Ends a wait of the attachment from the stop watcher's thread, as the client library allows
    // while a call of the attachment runs: the operation is cancelled (fb_cancel_raise), then
    // the attachment's connection is closed on the client's side (fb_cancel_abort).
    struct TBreaker : IServerWaitBreaker {
        // The server text set in Connect, provider name plus address or path.
        std::string WaitServer() const override { return Server; }
        void CancelWait() noexcept override { Cancel(fb_cancel_raise); }
        void AbortWait() noexcept override { Cancel(fb_cancel_abort); }
        // Copies Db into a local because fb_cancel_operation takes a handle pointer. Once
        // Disconnect has cleared Db, the call is skipped and cancelling does nothing.
        void Cancel(unsigned short kind) const noexcept {
            ISC_STATUS_ARRAY st;
            isc_db_handle db = Db;
            if (db) Api->fb_cancel_operation(st, &db, kind);
        }
        const TIbApi* Api = nullptr;
        isc_db_handle Db = 0;
        std::string Server;
    } Breaker;
};

// --- values -------------------------------------------------------------------------------------

std::string ScaledText(int64_t v, int scale) {
    // Turns a scaled integer into exact decimal text. The digits are padded with zeros so at least
    // one stays before the point. Example: 12345 with scale -2 gives "123.45"; -5 with scale -2
    // gives "005", then "-0.05". A scale of 0 or more gives the plain integer.
    if (scale >= 0) return IntToStr(v);
    bool neg = v < 0;
    // Negates as -(v+1)+1 in unsigned arithmetic, so the smallest int64 is turned positive without
    // overflowing a signed value.
    uint64_t u = neg ? static_cast<uint64_t>(-(v + 1)) + 1 : static_cast<uint64_t>(v);
    std::string digits = std::to_string(u);
    size_t s = static_cast<size_t>(-scale);
    if (digits.size() <= s) digits = std::string(s - digits.size() + 1, '0') + digits;
    return (neg ? "-" : "") + digits.substr(0, digits.size() - s) + "." + digits.substr(digits.size() - s);
}

// Derives a column description from a described output variable. The low bit of sqltype is the
// nullable flag: the column is Required when it is clear. Codes missing from kIbTypes stay
// ftString.
TColumnDesc DescribeVar(const XSQLVAR& v) {
    TColumnDesc d;
    d.Name = std::string(v.aliasname, static_cast<size_t>(v.aliasname_length));
    short type = static_cast<short>(v.sqltype & ~1);
    d.DataType = ftString;
    for (const auto& t : kIbTypes)
        if (t.SqlType == type) d.DataType = t.Field;
    d.Required = (v.sqltype & 1) == 0;
    // Scaled integers become ftFMTBcd with precision 4, 9 or 18 by storage size and Size equal to
    // the scale. Example: NUMERIC(9,2) stored as SQL_LONG with scale -2 gives precision 9, scale
    // 2.
    if ((type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64) && v.sqlscale < 0) {
        d.DataType = ftFMTBcd;
        d.Scale = -v.sqlscale;
        d.Precision = type == SQL_SHORT ? 4 : type == SQL_LONG ? 9 : 18;
        d.Size = d.Scale;
    }
    // Size is the byte length; for UTF8 it is divided by four to count characters. Example:
    // VARCHAR(10) in UTF8 has sqllen 40, giving Size 10. A length under 4 is kept as it is.
    if (type == SQL_TEXT || type == SQL_VARYING) {
        bool octets = (v.sqlsubtype & 0xff) == kOctets;
        if (octets) d.DataType = type == SQL_TEXT ? ftBytes : ftVarBytes;
        d.Size = v.sqllen;  // bytes; for UTF8 four per character
        if (!octets && (v.sqlsubtype & 0xff) == kUtf8) d.Size = v.sqllen / 4 > 0 ? v.sqllen / 4 : v.sqllen;
    }
    // Blob sub-type 1 is text (ftMemo); any other sub-type is binary.
    if (type == SQL_BLOB) d.DataType = v.sqlsubtype == 1 ? ftMemo : ftBlob;
    d.NativeType = std::to_string(type);
    return d;
}

// Detach reads the rest into memory before the cursor's transaction ends.
class TIbCursor : public TStreamingCursor {
public:
    // Describes the columns from Out, which the statement filled at prepare, and registers with
    // the connection. St and Out belong to the statement, so the statement must outlive the
    // cursor, and fetching writes into the statement's own buffers.
    TIbCursor(TIbConnection& conn, isc_stmt_handle st, TSqlda& out, isc_tr_handle tr, bool ownTr,
              const std::string& sql)
        : Conn(conn), St(st), Out(out), Tr(tr), OwnTr(ownTr), Sql(sql) {
        XSQLDA* da = Out.Da();
        for (int i = 0; i < da->sqld; ++i) Cols.push_back(DescribeVar(da->sqlvar[i]));
        Conn.Cursors.insert(this);
    }
    // Closes the server cursor and, for an own transaction, commits it, unless Finish has run
    // already.
    ~TIbCursor() override { Finish(false); }
    const std::vector<TColumnDesc>& Columns() const override { return Cols; }
    isc_tr_handle Transaction() const { return Tr; }

private:
    // Reports Open, which Finish clears once the cursor is closed and its rows are no longer read
    // from the server.
    bool Streaming() const override { return Open; }
    bool ReadRow(TRow& row) override;
    void ReadBlob(ISC_QUAD id, bool text, TDBValue& v);
    // Runs at most once, guarded by Open. DSQL_close closes only the server cursor, so the
    // statement stays prepared and can be run again. An own transaction is committed; a failure of
    // that commit is swallowed.
    void Finish(bool commit) {
        if (!Open) return;
        Open = false;
        ISC_STATUS_ARRAY st;
        Conn.Api->isc_dsql_free_statement(st, &St, DSQL_close);
        if (OwnTr) {
            try {
                Conn.End(Tr, true);
            } catch (const EDatabaseError&) {
                // a read-only use of the transaction: nothing to lose
            }
        }
        Conn.Cursors.erase(this);
        (void)commit;
    }
    TIbConnection& Conn;
    isc_stmt_handle St;  // not owned: the statement's
    TSqlda& Out;         // not owned: the statement's output area
    isc_tr_handle Tr;
    bool OwnTr;
    std::string Sql;
    std::vector<TColumnDesc> Cols;
    bool Open = true;
};

// Opens the blob in the cursor's transaction and appends segments of up to 32768 bytes. A status
// of isc_segment means a segment did not fit the buffer, but the bytes read still count.
// isc_segstr_eof ends the read. Any other failure closes the blob, then raises.
void TIbCursor::ReadBlob(ISC_QUAD id, bool text, TDBValue& v) {
    ISC_STATUS_ARRAY st;
    isc_blob_handle b = 0;
    if (Conn.Api->isc_open_blob2(st, &Conn.Db, &Tr, &b, &id, 0, nullptr)) RaiseIbError(*Conn.Api, st, Sql);
    std::string out;
    char buf[32768];
    unsigned short got = 0;
    for (;;) {
        ISC_STATUS rc = Conn.Api->isc_get_segment(st, &b, &got, sizeof buf, buf);
        if (rc == 0 || st[1] == isc_segment) {
            out.append(buf, got);
            continue;
        }
        if (st[1] == isc_segstr_eof) break;
        Conn.Api->isc_close_blob(st, &b);
        RaiseIbError(*Conn.Api, st, Sql);
    }
    Conn.Api->isc_close_blob(st, &b);
    if (text)
        v.SetText(out);
    else
        v.SetBytes(out);
}

// Fetches one row into the statement's output area and converts each column. The return value 100
// means no more rows, and the cursor then finishes, committing an own transaction.
bool TIbCursor::ReadRow(TRow& row) {
    ISC_STATUS_ARRAY st;
    ISC_STATUS rc = Conn.Api->isc_dsql_fetch(st, &St, 1, Out.Da());
    if (rc == 100) {
        Finish(true);
        return false;
    }
    // The error is captured first so Finish can close the cursor and end an own transaction before
    // the exception leaves.
    if (rc) {
        EDatabaseError e("");
        try {
            RaiseIbError(*Conn.Api, st, Sql);
        } catch (EDatabaseError& err) {
            e = err;
        }
        Finish(false);
        throw e;
    }
    XSQLDA* da = Out.Da();
    row.resize(Cols.size());
    for (size_t i = 0; i < Cols.size(); ++i) {
        XSQLVAR& var = da->sqlvar[i];
        TDBValue& v = row[i];
        // A value is null only when the column is nullable and its indicator is negative.
        if ((var.sqltype & 1) && *var.sqlind < 0) {
            v.Clear();
            continue;
        }
        short type = static_cast<short>(var.sqltype & ~1);
        const char* p = var.sqldata;
        switch (type) {
            case SQL_TEXT: {
                size_t len = static_cast<size_t>(var.sqllen);
                // OCTETS CHAR keeps its full declared length as bytes.
                if (IsBinaryFieldType(Cols[i].DataType)) {
                    v.SetBytes(p, len);
                    break;
                }
                // Walks n lead bytes to find where n characters end. Example: UTF8 CHAR(3) holding
                // "aé" arrives as 12 bytes; 'a' (1), 'é' (2) and a pad space (1) give pos 4, so
                // "aé " is kept.
                if ((var.sqlsubtype & 0xff) == kUtf8 && Cols[i].Size > 0) {
                    // UTF8 CHAR(n) is padded to four bytes per character: keep n characters.
                    size_t pos = 0;
                    for (int chars = 0; chars < Cols[i].Size && pos < len; ++chars) {
                        unsigned char c = static_cast<unsigned char>(p[pos]);
                        pos += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
                    }
                    len = std::min(pos, len);
                }
                v.SetText(p, len);
                break;
            }
            case SQL_VARYING: {
                short len;
                // A VARYING value starts with a 2-byte length in native order, followed by that
                // many bytes.
                std::memcpy(&len, p, 2);
                if (IsBinaryFieldType(Cols[i].DataType))
                    v.SetBytes(p + 2, static_cast<size_t>(len));
                else
                    v.SetText(p + 2, static_cast<size_t>(len));
                break;
            }
            case SQL_SHORT:
            case SQL_LONG:
            // Each width is widened to int64. A negative scale yields exact text through
            // ScaledText instead of an integer. Example: SQL_LONG 12345 with scale -2 becomes
            // "123.45".
            case SQL_INT64: {
                int64_t x = 0;
                if (type == SQL_SHORT) {
                    short s;
                    std::memcpy(&s, p, 2);
                    x = s;
                } else if (type == SQL_LONG) {
                    ISC_LONG l;
                    std::memcpy(&l, p, 4);
                    x = l;
                } else {
                    std::memcpy(&x, p, 8);
                }
                if (var.sqlscale < 0)
                    v.SetText(ScaledText(x, var.sqlscale));
                else
                    v.SetInteger(x);
                break;
            }
            case SQL_FLOAT: {
                float f;
                std::memcpy(&f, p, 4);
                v.SetFloat(f);
                break;
            }
            case SQL_DOUBLE:
            case SQL_D_FLOAT: {
                double d;
                std::memcpy(&d, p, 8);
                v.SetFloat(d);
                break;
            }
            case SQL_TYPE_DATE: {
                ISC_DATE d;
                std::memcpy(&d, p, 4);
                // The ISC day number is shifted by kIscDateToDelphi, so ISC day 15018 becomes 0.0.
                v.SetDateTime(static_cast<double>(d - kIscDateToDelphi));
                break;
            }
            case SQL_TYPE_TIME: {
                ISC_TIME t;
                std::memcpy(&t, p, 4);
                // ISC_TIME counts ten-thousandths of a second. Dividing by 10 and rounding gives
                // milliseconds, then a fraction of a day. Example: 12:00 is 432000000, giving
                // 43200000 ms, or 0.5.
                v.SetDateTime(std::round(t / 10.0) / kMSecsPerDay);
                break;
            }
            case SQL_TIMESTAMP: {
                ISC_TIMESTAMP ts;
                std::memcpy(&ts, p, sizeof ts);
                double day = static_cast<double>(ts.timestamp_date - kIscDateToDelphi);
                double frac = std::round(ts.timestamp_time / 10.0) / kMSecsPerDay;
                // Before day 0 the time part is subtracted, as negative date-times carry their
                // time away from zero. Example: the day before the epoch at 06:00 gives -1 - 0.25
                // = -1.25.
                v.SetDateTime(day < 0 ? day - frac : day + frac);
                break;
            }
            // A Boolean arrives as one byte; any nonzero value is true.
            case SQL_BOOLEAN: v.SetBoolean(*p != 0); break;
            case SQL_BLOB: {
                ISC_QUAD id;
                std::memcpy(&id, p, sizeof id);
                // The column holds only the blob id; the content is read now, within the cursor's
                // transaction.
                ReadBlob(id, var.sqlsubtype == 1, v);
                break;
            }
            // Types without a case, such as SQL_NULL, yield a null value.
            default: v.Clear(); break;
        }
    }
    return true;
}

// Iterates over a copy because a cursor that reads to its end reaches Finish, which erases it from
// Cursors. Only cursors in transaction t are detached; a cursor with its own transaction has a
// different handle.
void TIbConnection::DetachCursors(isc_tr_handle t) {
    std::vector<TIbCursor*> list(Cursors.begin(), Cursors.end());
    for (TIbCursor* c : list)
        if (c->Transaction() == t) c->Detach();
}

// Clears the breaker's handle first, so a cancel from the watcher's thread does nothing once
// teardown starts. Then it detaches every cursor, swallowing failures, rolls back an explicit
// transaction and detaches. Nothing is raised.
void TIbConnection::Disconnect() noexcept {
    if (!Db) return;
    Breaker.Db = 0;
    std::vector<TIbCursor*> list(Cursors.begin(), Cursors.end());
    for (TIbCursor* c : list) {
        try {
            c->Detach();
        } catch (const std::exception&) {
            // the session is closing
        }
    }
    ISC_STATUS_ARRAY st;
    if (Tr) Api->isc_rollback_transaction(st, &Tr);
    Tr = 0;
    Api->isc_detach_database(st, &Db);
    Db = 0;
}

// --- statements ---------------------------------------------------------------------------------

class TIbStatement : public IProviderStatement {
public:
    // Allocates a statement handle, prepares with room for 20 columns, and describes again when
    // there are more. It then sets up output buffers, describes the markers, and reads the
    // statement type.
    TIbStatement(TIbConnection& conn, const TParsedSql& sql) : Conn(conn), Parsed(sql) {
        ISC_STATUS_ARRAY st;
        if (conn.Api->isc_dsql_allocate_statement(st, &conn.Db, &St))
            RaiseIbError(*conn.Api, st, sql.NativeSql);
        Out.Resize(20);
        // Preparing needs a transaction. Outside an explicit one, a short transaction is started
        // and committed right after, whether or not the prepare worked.
        isc_tr_handle t = conn.Tr ? conn.Tr : conn.Begin();
        ISC_STATUS rc = conn.Api->isc_dsql_prepare(st, &t, &St, 0, Parsed.NativeSql.c_str(), 3, Out.Da());
        if (!conn.Tr) {
            try {
                conn.End(t, true);
            } catch (const EDatabaseError&) {
                // nothing was written by a prepare
            }
        }
        // A failed prepare drops the handle and clears St before raising, so nothing is left
        // allocated on the server.
        if (rc) {
            ISC_STATUS_ARRAY st2;
            conn.Api->isc_dsql_free_statement(st2, &St, DSQL_drop);
            St = 0;
            RaiseIbError(*conn.Api, st, Parsed.NativeSql);
        }
        // Example: 25 result columns report sqld 25 above sqln 20, so the area is resized to 25
        // and described again.
        if (Out.Da()->sqld > Out.Da()->sqln) {
            Out.Resize(Out.Da()->sqld);
            conn.Api->isc_dsql_describe(st, &St, 1, Out.Da());
        }
        AllocOut();
        // The input area is sized by the parser's marker count, then described by the server.
        In.Resize(static_cast<int>(Parsed.Slots.size()));
        if (!Parsed.Slots.empty()) {
            if (conn.Api->isc_dsql_describe_bind(st, &St, 1, In.Da()))
                RaiseIbError(*conn.Api, st, Parsed.NativeSql);
            if (In.Da()->sqld > In.Da()->sqln) {
                In.Resize(In.Da()->sqld);
                conn.Api->isc_dsql_describe_bind(st, &St, 1, In.Da());
            }
            // The described type and length are saved because BindValues overwrites sqltype and
            // sqllen with the form each value is sent in.
            InTypes.clear();
            InLengths.clear();
            for (int i = 0; i < In.Da()->sqld; ++i) {
                InTypes.push_back(static_cast<short>(In.Da()->sqlvar[i].sqltype & ~1));
                InLengths.push_back(In.Da()->sqlvar[i].sqllen);
            }
        }
        // The reply holds the item, a 2-byte length and the value, all read with isc_vax_integer.
        // StmtType stays 0 if the request fails, and then the statement counts as neither a select
        // nor an insert.
        char item = isc_info_sql_stmt_type;
        char buf[16];
        if (!conn.Api->isc_dsql_sql_info(st, &St, 1, &item, sizeof buf, buf) &&
            buf[0] == isc_info_sql_stmt_type) {
            short len = static_cast<short>(conn.Api->isc_vax_integer(buf + 1, 2));
            StmtType = static_cast<int>(conn.Api->isc_vax_integer(buf + 3, len));
        }
        // Example: "insert into t values (?)" gives true, while "insert into t select ..." gives
        // false and its count is asked of the server.
        std::string lower = LowerCase(Parsed.NativeSql);
        SingleRowInsert = StmtType == isc_info_sql_stmt_insert && lower.find("select") == std::string::npos &&
                          lower.find("values") != std::string::npos;
    }
    ~TIbStatement() override {
        if (St) {
            ISC_STATUS_ARRAY st;
            Conn.Api->isc_dsql_free_statement(st, &St, DSQL_drop);
        }
    }

    // A select opens a cursor in the chosen transaction, and an own transaction is handed to that
    // cursor. Any other statement runs, counts its rows and ends the unit. kIbStatementUnit holds
    // no statements, so inside the caller's transaction the statement runs bare.
    void Execute(const TParams& params, size_t row, const TExecOptions&, TExecResult& result) override {
        bool isSelect = StmtType == isc_info_sql_stmt_select || StmtType == isc_info_sql_stmt_select_for_upd;
        isc_tr_handle own = 0;
        const TTransactionCalls calls = Conn.UnitCalls(own);
        TTransactionGuard unit(kIbStatementUnit, calls, Conn.Tr != 0);
        isc_tr_handle t = unit.Own() ? own : Conn.Tr;
        if (isSelect) {
            Run(t, params, row, false);
            // The cursor shares the statement's handle and output area, so it must be read or
            // closed before the statement is run again or destroyed.
            result.Cursor = std::make_unique<TIbCursor>(Conn, St, Out, t, unit.Own(), Parsed.NativeSql);
            unit.Dismiss();  // an own transaction is the cursor's now: it ends with the rows
            return;
        }
        Run(t, params, row, Out.Da()->sqld > 0);
        result.RowsAffected = AffectedRows();
        unit.Commit();
        // The output values of EXECUTE PROCEDURE / RETURNING are not handed out as rows.
    }

    // Runs each row in one unit through Atomic, so the whole array shares one transaction or one
    // savepoint. The total is what ForEachArrayRow returns from the per-row counts.
    void ExecuteArray(const TParams& params, size_t count, size_t offset, const TExecOptions&,
                      TExecResult& result) override {
        int64_t total = 0;
        Conn.Atomic([&](isc_tr_handle t) {
            total = ForEachArrayRow(offset, count, [&](size_t r) {
                Run(t, params, r, Out.Da()->sqld > 0);
                return AffectedRows();
            });
        });
        result.RowsAffected = total;
    }

    // Binds one row of values (by marker) and executes.
    void RunValues(isc_tr_handle t, const std::vector<const TDBValue*>& values,
                   const std::vector<TFieldType>& types) {
        BindValues(t, values, types);
        ISC_STATUS_ARRAY st;
        ISC_STATUS rc =
            Out.Da()->sqld > 0 && StmtType != isc_info_sql_stmt_select
                ? Conn.Api->isc_dsql_execute2(st, &t, &St, 1, Parsed.Slots.empty() ? nullptr : In.Da(),
                                              Out.Da())
                : Conn.Api->isc_dsql_execute(st, &t, &St, 1, Parsed.Slots.empty() ? nullptr : In.Da());
        if (rc) RaiseIbError(*Conn.Api, st, Parsed.NativeSql);
    }

    // Handle and Output let Rows build a cursor on a statement it runs itself.
    isc_stmt_handle Handle() const { return St; }
    TSqlda& Output() { return Out; }
    bool IsSelect() const {
        return StmtType == isc_info_sql_stmt_select || StmtType == isc_info_sql_stmt_select_for_upd;
    }

private:
    // Gives each column a buffer of sqllen bytes, 2 more for a VARYING length prefix, plus 8
    // spare. The pointers are set after the vectors are assigned, because assigning may move their
    // storage.
    void AllocOut() {
        XSQLDA* da = Out.Da();
        Out.Data.assign(static_cast<size_t>(da->sqld), {});
        Out.Ind.assign(static_cast<size_t>(da->sqld), 0);
        for (int i = 0; i < da->sqld; ++i) {
            XSQLVAR& v = da->sqlvar[i];
            short type = static_cast<short>(v.sqltype & ~1);
            size_t len = static_cast<size_t>(v.sqllen) + (type == SQL_VARYING ? 2 : 0);
            Out.Data[static_cast<size_t>(i)].assign(len + 8, 0);
            v.sqldata = Out.Data[static_cast<size_t>(i)].data();
            v.sqlind = &Out.Ind[static_cast<size_t>(i)];
        }
    }
    // Returns the sum of the insert, update and delete counts the server reports for the last
    // execution, or -1 when the request fails. Example: an UPDATE touching 3 rows reports update
    // count 3 and zero for the others, giving 3.
    int64_t AffectedRows() {
        // An INSERT ... VALUES writes exactly one row; asking the server would cost a round trip.
        if (SingleRowInsert) return 1;
        char item = isc_info_sql_records;
        char buf[64];
        ISC_STATUS_ARRAY st;
        if (Conn.Api->isc_dsql_sql_info(st, &St, 1, &item, sizeof buf, buf) || buf[0] != isc_info_sql_records)
            return -1;
        int64_t total = 0;
        // Skips the item byte and its 2-byte length. Each cluster that follows is a code, a 2-byte
        // length and a value, up to isc_info_end.
        char* p = buf + 3;
        while (*p != isc_info_end) {
            char code = *p++;
            short len = static_cast<short>(Conn.Api->isc_vax_integer(p, 2));
            p += 2;
            int64_t n = Conn.Api->isc_vax_integer(p, len);
            p += len;
            if (code == isc_info_req_insert_count || code == isc_info_req_update_count ||
                code == isc_info_req_delete_count)
                total += n;
        }
        return total;
    }
    // Parsed.Slots maps each marker, in order, to a parameter index, so a parameter used twice is
    // bound twice. Each value is taken from that parameter's item at row.
    void Run(isc_tr_handle t, const TParams& params, size_t row, bool) {
        std::vector<const TDBValue*> values;
        std::vector<TFieldType> types;
        for (int slot : Parsed.Slots) {
            const TParam& p = params[static_cast<size_t>(slot)];
            values.push_back(&p.Items(row).Value());
            types.push_back(p.DataType);
        }
        RunValues(t, values, types);
    }
    // Rewrites every input variable into the form its value is sent in, and stops at whichever is
    // shorter, the described markers or the given values. InData and InInd keep each buffer alive
    // until the execute that follows reads it.
    void BindValues(isc_tr_handle t, const std::vector<const TDBValue*>& values,
                    const std::vector<TFieldType>& types) {
        XSQLDA* da = In.Da();
        InData.resize(static_cast<size_t>(da->sqld));
        InInd.assign(static_cast<size_t>(da->sqld), 0);
        for (int i = 0; i < da->sqld && static_cast<size_t>(i) < values.size(); ++i) {
            XSQLVAR& var = da->sqlvar[i];
            const TDBValue& v = *values[static_cast<size_t>(i)];
            short described = InTypes[static_cast<size_t>(i)];
            var.sqlind = &InInd[static_cast<size_t>(i)];
            std::string& buf = InData[static_cast<size_t>(i)];
            // The buffer is at least 16 bytes and never shorter than the described length plus 2.
            if (v.IsNull()) {
                // The described type with its own length: an earlier row of a prepared statement
                // left the length of its text here, and the server lays out the message by it.
                InInd[static_cast<size_t>(i)] = -1;
                var.sqltype = static_cast<short>(described | 1);
                var.sqllen = InLengths[static_cast<size_t>(i)];
                buf.assign(std::max<size_t>(16, static_cast<size_t>(var.sqllen) + 2), '\0');
                var.sqldata = buf.data();
                continue;
            }
            std::string text;
            // Every value is first made text. Booleans become TRUE or FALSE, and date-times go
            // through DateTimeBindText with the parameter's declared type. Text and bytes are
            // taken raw; other kinds use AsString.
            switch (v.Kind()) {
                case TValueKind::vkBoolean: text = v.RawInteger() ? "TRUE" : "FALSE"; break;
                case TValueKind::vkDateTime:
                    text = DateTimeBindText(v.RawFloat(), types[static_cast<size_t>(i)]);
                    break;
                case TValueKind::vkText:
                case TValueKind::vkBytes: text = v.RawText(); break;
                default: text = v.AsString(); break;
            }
            // A blob marker receives the text written as a new blob in t; only the blob id is
            // bound.
            if (described == SQL_BLOB) {
                ISC_QUAD id = WriteBlob(t, text);
                buf.assign(reinterpret_cast<const char*>(&id), sizeof id);
                var.sqltype = SQL_BLOB | 1;
                var.sqllen = sizeof(ISC_QUAD);
                var.sqldata = buf.data();
                continue;
            }
            // A float value is bound as its own double, and a text is parsed first. Example: "abc"
            // fails to parse, becomes NaN, is not finite, and falls through to the text path,
            // where the server reports the conversion.
            if (described == SQL_DOUBLE || described == SQL_FLOAT || described == SQL_D_FLOAT) {
                double d = 0;
                if (v.Kind() == TValueKind::vkFloat)
                    d = v.RawFloat();
                else if (!TryStrToFloat(text, d))
                    d = std::nan("");
                // A text that is no finite number goes as text: the server names what it refuses.
                if (std::isfinite(d)) {
                    buf.assign(reinterpret_cast<const char*>(&d), sizeof d);
                    var.sqltype = SQL_DOUBLE | 1;
                    var.sqllen = sizeof d;
                    var.sqlscale = 0;
                    var.sqlsubtype = 0;
                    var.sqldata = buf.data();
                    continue;
                }
            }
            // A value that is not Boolean is read through the text's AsBoolean.
            if (described == SQL_BOOLEAN) {
                // The server converts texts to most types, but a Boolean wants its own form.
                bool b = v.Kind() == TValueKind::vkBoolean ? v.RawInteger() != 0
                                                           : TDBValue::Text(text).AsBoolean();
                buf.assign(1, b ? 1 : 0);
                var.sqltype = SQL_BOOLEAN | 1;
                var.sqllen = 1;
                var.sqldata = buf.data();
                continue;
            }
            // Any other type travels as text (SQL_VARYING, 2-byte length prefix).
            short len = static_cast<short>(std::min<size_t>(text.size(), 32765));
            buf.assign(2 + static_cast<size_t>(len), '\0');
            std::memcpy(buf.data(), &len, 2);
            std::memcpy(buf.data() + 2, text.data(), static_cast<size_t>(len));
            var.sqltype = SQL_VARYING | 1;
            var.sqllen = len;
            var.sqlsubtype = 0;
            var.sqlscale = 0;
            var.sqldata = buf.data();
        }
    }
    // Creates a blob in t, writes it in segments of at most 32768 bytes, and closes it. Example:
    // 70000 bytes go as 32768, 32768 and 4464. Empty data writes no segment and yields an empty
    // blob. On a write failure the blob is closed before raising.
    ISC_QUAD WriteBlob(isc_tr_handle t, const std::string& data) {
        ISC_STATUS_ARRAY st;
        isc_blob_handle b = 0;
        ISC_QUAD id{};
        if (Conn.Api->isc_create_blob2(st, &Conn.Db, &t, &b, &id, 0, nullptr))
            RaiseIbError(*Conn.Api, st, Parsed.NativeSql);
        for (size_t pos = 0; pos < data.size(); pos += 32768) {
            unsigned short n = static_cast<unsigned short>(std::min<size_t>(32768, data.size() - pos));
            if (Conn.Api->isc_put_segment(st, &b, n, data.data() + pos)) {
                ISC_STATUS_ARRAY st2;
                Conn.Api->isc_close_blob(st2, &b);
                RaiseIbError(*Conn.Api, st, Parsed.NativeSql);
            }
        }
        if (Conn.Api->isc_close_blob(st, &b)) RaiseIbError(*Conn.Api, st, Parsed.NativeSql);
        return id;
    }

    TIbConnection& Conn;
    // The parsed text is referenced, not held, so the caller's TParsedSql must outlive the
    // statement.
    const TParsedSql& Parsed;  // the caller's (see IProviderConnection::Prepare)
    isc_stmt_handle St = 0;
    // Out holds the result description and buffers, shared with cursors. In holds the marker
    // description rewritten per row.
    TSqlda Out, In;
    std::vector<short> InTypes;
    std::vector<short> InLengths;  // as described, per marker
    std::vector<std::string> InData;
    std::vector<short> InInd;
    int StmtType = 0;
    bool SingleRowInsert = false;
};

// Each call prepares a new server statement; the persistent flag is not used here.
std::unique_ptr<IProviderStatement> TIbConnection::Prepare(const TParsedSql& sql, bool) {
    return std::make_unique<TIbStatement>(*this, sql);
}

// Binds params as text to markers in order, runs the query in the caller's transaction or one of
// its own, and reads every row in blocks of 100. The unit ends only after the rows are read.
std::vector<TRow> TIbConnection::Rows(const std::string& sql, const std::vector<std::string>& params) {
    TParsedSql p;
    p.NativeSql = sql;
    for (size_t i = 0; i < params.size(); ++i) p.Slots.push_back(static_cast<int>(i));
    TIbStatement stmt(*this, p);
    std::vector<TDBValue> values;
    for (auto& s : params) values.push_back(TDBValue::Text(s));
    std::vector<const TDBValue*> ptrs;
    for (auto& v : values) ptrs.push_back(&v);
    std::vector<TFieldType> types(params.size(), ftString);
    isc_tr_handle own = 0;
    const TTransactionCalls calls = UnitCalls(own);
    TTransactionGuard unit(kIbStatementUnit, calls, Tr != 0);
    isc_tr_handle t = unit.Own() ? own : Tr;
    std::vector<TRow> out;
    {
        stmt.RunValues(t, ptrs, types);
        // The cursor is created with false for owning the transaction, so its Finish leaves t to
        // the unit. It is destroyed inside the braces, before unit.Commit.
        TIbCursor cursor(*this, stmt.Handle(), stmt.Output(), t, false, sql);
        std::vector<TRow> block;
        size_t n;
        while ((n = cursor.Fetch(block, 100)) > 0)
            for (size_t i = 0; i < n; ++i) out.push_back(block[i]);
    }
    unit.Commit();
    return out;
}

// --- metadata -----------------------------------------------------------------------------------

std::string IbTypeName(int64_t type, int64_t subType, int64_t scale) {
    if ((type == 7 || type == 8 || type == 16) && (subType == 1 || subType == 2 || scale < 0))
        return subType == 2 ? "DECIMAL" : "NUMERIC";
    switch (type) {
        case 7: return "SMALLINT";
        case 8: return "INTEGER";
        case 16: return "BIGINT";
        case 10: return "FLOAT";
        case 27: return "DOUBLE PRECISION";
        case 12: return "DATE";
        case 13: return "TIME";
        case 35: return "TIMESTAMP";
        case 14: return "CHAR";
        case 37: return "VARCHAR";
        case 261: return subType == 1 ? "BLOB SUB_TYPE TEXT" : "BLOB";
        case 23: return "BOOLEAN";
        default: return "UNKNOWN";
    }
}

// Answers a metadata request from catalog queries. Each filter passes its restriction twice, and
// an empty one matches every row. Example: an empty TABLE_NAME lists all tables. Catalog and
// schema are always null, and txt trims the names. Kinds other than the four named fall to the
// primary-key listing.
std::unique_ptr<IProviderCursor> TIbConnection::OpenMetaData(const std::string& kind, const TStringList& r) {
    std::string table = r.Values("TABLE_NAME");
    const std::string tcond = "(cast(? as varchar(255)) = '' or %s = cast(? as varchar(255)))";
    auto cond = [&](const char* col) { return ReplaceAll(tcond, "%s", col); };
    std::unique_ptr<TMemoryCursor> c;
    auto txt = [](const TDBValue& v) { return TDBValue::Text(Trim(v.AsString())); };
    if (kind == "Tables") {
        // Example: TABLE_TYPE "VIEW" lists views only, an empty value lists both, and any other
        // value lists tables only.
        std::string type = UpperCase(r.Values("TABLE_TYPE"));
        std::string typeCond = type == "VIEW" ? " and rdb$view_blr is not null"
                               : type.empty() ? ""
                                              : " and rdb$view_blr is null";
        c = std::make_unique<TMemoryCursor>(
            std::vector<TColumnDesc>{MetaColumn("TABLE_CATALOG"), MetaColumn("TABLE_SCHEMA"),
                                     MetaColumn("TABLE_NAME"), MetaColumn("TABLE_TYPE")});
        for (auto& row : Rows("select rdb$relation_name, case when rdb$view_blr is null then 'TABLE' else "
                              "'VIEW' end from rdb$relations "
                              "where coalesce(rdb$system_flag, 0) = 0 and " +
                                  cond("rdb$relation_name") + typeCond + " order by rdb$relation_name",
                              {table, table}))
            c->AddRow({TDBValue(), TDBValue(), txt(row[0]), txt(row[1])});
        return c;
    }
    if (kind == "Columns") {
        std::string col = r.Values("COLUMN_NAME");
        c = std::make_unique<TMemoryCursor>(ColumnsMetaColumns());
        auto rows = Rows(
            "select rf.rdb$relation_name, rf.rdb$field_name, rf.rdb$field_position, f.rdb$field_type, "
            "f.rdb$field_sub_type, f.rdb$character_length, f.rdb$field_precision, f.rdb$field_scale, "
            "coalesce(rf.rdb$null_flag, f.rdb$null_flag, 0), coalesce(rf.rdb$default_source, "
            "f.rdb$default_source) "
            "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
            "join rdb$relations rl on rl.rdb$relation_name = rf.rdb$relation_name "
            "where coalesce(rl.rdb$system_flag, 0) = 0 and " +
                cond("rf.rdb$relation_name") + " and " + cond("rf.rdb$field_name") +
                " order by rf.rdb$relation_name, rf.rdb$field_position",
            {table, table, col, col});
        for (auto& row : rows) {
            // Positions are zero-based in the catalog, so 1 is added. NULLABLE is 1 when no null
            // flag is set. A default such as "DEFAULT 0" becomes "0". Length is given only for
            // CHAR and VARCHAR; precision and scale only for NUMERIC and DECIMAL, with the scale
            // negated so -2 becomes 2.
            int64_t type = row[3].AsLargeInt(), sub = row[4].AsLargeInt(), scale = row[7].AsLargeInt();
            std::string name = IbTypeName(type, sub, scale);
            TDBValue len, prec, sc;
            if (name == "CHAR" || name == "VARCHAR") len = TDBValue::Integer(row[5].AsLargeInt());
            if (name == "NUMERIC" || name == "DECIMAL") {
                prec = TDBValue::Integer(row[6].AsLargeInt());
                sc = TDBValue::Integer(-scale);
            }
            TDBValue def;
            if (!row[9].IsNull()) {
                std::string d = Trim(row[9].AsString());
                if (StartsText("DEFAULT ", d)) d = Trim(d.substr(8));
                def = TDBValue::Text(d);
            }
            c->AddRow({TDBValue(), TDBValue(), txt(row[0]), txt(row[1]),
                       TDBValue::Integer(row[2].AsLargeInt() + 1), TDBValue::Text(name), len, prec, sc,
                       TDBValue::Integer(row[8].AsLargeInt() ? 0 : 1), def});
        }
        return c;
    }
    // The index restriction is read once and used by both the Indexes and IndexColumns queries.
    std::string idx = r.Values("INDEX_NAME");
    if (kind == "Indexes") {
        c = std::make_unique<TMemoryCursor>(std::vector<TColumnDesc>{
            MetaColumn("TABLE_CATALOG"), MetaColumn("TABLE_SCHEMA"), MetaColumn("TABLE_NAME"),
            MetaColumn("INDEX_NAME"), MetaColumn("UNIQUE", ftInteger)});
        for (auto& row :
             Rows("select rdb$relation_name, rdb$index_name, coalesce(rdb$unique_flag, 0) from rdb$indices "
                  "where coalesce(rdb$system_flag, 0) = 0 and " +
                      cond("rdb$relation_name") + " and " + cond("rdb$index_name") +
                      " order by rdb$relation_name, rdb$index_name",
                  {table, table, idx, idx}))
            c->AddRow(
                {TDBValue(), TDBValue(), txt(row[0]), txt(row[1]), TDBValue::Integer(row[2].AsLargeInt())});
        return c;
    }
    if (kind == "IndexColumns") {
        c = std::make_unique<TMemoryCursor>(std::vector<TColumnDesc>{
            MetaColumn("TABLE_CATALOG"), MetaColumn("TABLE_SCHEMA"), MetaColumn("TABLE_NAME"),
            MetaColumn("INDEX_NAME"), MetaColumn("COLUMN_NAME"), MetaColumn("COLUMN_POSITION", ftInteger),
            MetaColumn("SORT_ORDER")});
        // An index type of 1 is reported as DESC and anything else as ASC; field positions become
        // one-based.
        for (auto& row :
             Rows("select i.rdb$relation_name, i.rdb$index_name, s.rdb$field_name, s.rdb$field_position, "
                  "coalesce(i.rdb$index_type, 0) from rdb$indices i join rdb$index_segments s on "
                  "s.rdb$index_name = i.rdb$index_name where coalesce(i.rdb$system_flag, 0) = 0 and " +
                      cond("i.rdb$relation_name") + " and " + cond("i.rdb$index_name") +
                      " order by i.rdb$relation_name, i.rdb$index_name, s.rdb$field_position",
                  {table, table, idx, idx}))
            c->AddRow({TDBValue(), TDBValue(), txt(row[0]), txt(row[1]), txt(row[2]),
                       TDBValue::Integer(row[3].AsLargeInt() + 1),
                       TDBValue::Text(row[4].AsLargeInt() == 1 ? "DESC" : "ASC")});
        return c;
    }
    // Lists primary-key columns with one-based positions, filtered only by table.
    c = std::make_unique<TMemoryCursor>(std::vector<TColumnDesc>{
        MetaColumn("TABLE_CATALOG"), MetaColumn("TABLE_SCHEMA"), MetaColumn("TABLE_NAME"),
        MetaColumn("COLUMN_NAME"), MetaColumn("COLUMN_POSITION", ftInteger)});
    for (auto& row :
         Rows("select rc.rdb$relation_name, s.rdb$field_name, s.rdb$field_position from "
              "rdb$relation_constraints rc "
              "join rdb$index_segments s on s.rdb$index_name = rc.rdb$index_name where "
              "rc.rdb$constraint_type = "
              "'PRIMARY KEY' and " +
                  cond("rc.rdb$relation_name") + " order by rc.rdb$relation_name, s.rdb$field_position",
              {table, table}))
        c->AddRow(
            {TDBValue(), TDBValue(), txt(row[0]), txt(row[1]), TDBValue::Integer(row[2].AsLargeInt() + 1)});
    return c;
}

// --- loader: a prepared insert in one transaction ------------------------------------------------

class TIbLoader : public IProviderLoader {
public:
    // The insert text is built once by LoaderInsert from the table and columns, and prepared again
    // on each Load.
    TIbLoader(TIbConnection& conn, const std::string& table, const std::vector<TLoaderColumn>& cols)
        : Conn(conn), Cols(cols), Sql(LoaderInsert(table, cols)) {}
    // Prepares the insert, then binds each row's values by pointer in column order and runs all
    // rows of one call in one Atomic unit. Each row must hold at least as many values as there are
    // columns. No counts are kept.
    void Load(const std::vector<TRow>& rows) override {
        TIbStatement stmt(Conn, Sql);
        std::vector<TFieldType> types;
        for (auto& c : Cols) types.push_back(c.DataType);
        std::vector<const TDBValue*> ptrs(Cols.size());
        Conn.Atomic([&](isc_tr_handle t) {
            ForEachArrayRow(0, rows.size(), [&](size_t r) {
                for (size_t i = 0; i < Cols.size(); ++i) ptrs[i] = &rows[r][i];
                stmt.RunValues(t, ptrs, types);
                return int64_t(0);
            });
        });
    }

private:
    TIbConnection& Conn;
    std::vector<TLoaderColumn> Cols;
    TParsedSql Sql;
};

std::unique_ptr<IProviderLoader> TIbConnection::CreateLoader(const std::string& table,
                                                             const std::vector<TLoaderColumn>& cols) {
    return std::make_unique<TIbLoader>(*this, table, cols);
}

class TIbProvider : public IProvider {
public:
    // Describes the provider as "InterBase" with question-mark parameter markers, the form
    // TParsedSql.Slots is matched against.
    TIbProvider() {
        Desc.Name = "InterBase";
        Desc.ParamStyle = TParamStyle::psQuestion;
    }
    const TProviderInfo& Info() const override { return Desc; }
    // Each connection starts unattached; Connect loads the client library and attaches.
    std::unique_ptr<IProviderConnection> CreateConnection() override {
        return std::make_unique<TIbConnection>();
    }

private:
    TProviderInfo Desc;
};

}  // namespace

// Creates a new provider object for each call.
std::unique_ptr<IProvider> CreateInterbaseProvider() { return std::make_unique<TIbProvider>(); }

}  // namespace quorlix
