// The Oracle provider over OCI, loaded at run time. No Oracle header exists on this machine: the few
// calls, types and constants used are declared here as the Oracle Call Interface documents them.
//
// The session runs in AL32UTF8 (texts are UTF-8 both ways) with NLS formats set at connect, so
// numbers and dates travel as texts the provider reads without guessing:
// NLS_NUMERIC_CHARACTERS '.,', NLS_DATE_FORMAT 'YYYY-MM-DD HH24:MI:SS', NLS_TIMESTAMP_FORMAT
// 'YYYY-MM-DD HH24:MI:SS.FF3'.
//
// Result columns map to field types by their describe type through kOraTypes:
//   VARCHAR2/NVARCHAR2 -> ftString (size in characters), CHAR/NCHAR -> ftFixedChar, NUMBER(p,0)
//   -> ftInteger (p <= 9) or ftLargeint (p <= 18), NUMBER(p,s) -> ftFMTBcd, NUMBER without precision
//   and FLOAT -> ftFloat, BINARY_FLOAT/BINARY_DOUBLE -> ftFloat, DATE -> ftDateTime, TIMESTAMP (any
//   zone form) -> ftTimeStamp (the writers then keep its fractions), LONG/CLOB/NCLOB -> ftMemo,
//   RAW -> ftVarBytes, LONG RAW/BLOB -> ftBlob, ROWID and INTERVAL -> ftString, SYS.XMLTYPE ->
//   ftMemo (read as its text, up to the server's string limit); any other type -> ftString with the
//   server's text form. Each column carries the database type code of UOracleProvider.h for the
//   connection's data-type rules.
//
// Parameters: the ":name" markers become positional ":1", ":2", ... and are bound as integers
// (SQLT_INT), doubles (SQLT_BDOUBLE), timestamps (SQLT_TIMESTAMP descriptors, milliseconds kept),
// texts (SQLT_CHR, SQLT_LNG over 4000 bytes) or bytes (SQLT_BIN, SQLT_LBI over 2000 bytes). Array
// execution hands all rows to one OCIStmtExecute; on a failure the rows processed tell the
// failing row. Outside a transaction each statement commits on success (OCI_COMMIT_ON_SUCCESS);
// a unit inside the caller's transaction is guarded by "SAVEPOINT qx_unit".
// Options: "ConnectMode" (cmNormal, cmSYSDBA, ...), "ConnectionTimeout" (seconds, the bound of
// reaching the instance: UConnectTimeout.h); "Direct", "CharLength" and "UseUnicode" are kept.
#include "platform/dac/providers/oracle/UOracleProvider.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/dac/UClientLibrary.h"
#include "platform/dac/UConnectTimeout.h"
#include "platform/dac/UDBError.h"
#include "platform/dac/UTransactionGuard.h"
#include "platform/dac/UUniParams.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

// --- the interface, as documented -------------------------------------------------------------

using sword = int;
using ub1 = unsigned char;
using sb1 = signed char;
using ub2 = unsigned short;
using sb2 = short;
using ub4 = unsigned int;
using sb4 = int;
using sb8 = long long;
using oraub8 = unsigned long long;
using OraText = unsigned char;

constexpr sword OCI_SUCCESS = 0, OCI_SUCCESS_WITH_INFO = 1, OCI_NO_DATA = 100, OCI_NEED_DATA = 99;
constexpr ub4 OCI_DEFAULT = 0, OCI_THREADED = 1;
constexpr ub4 OCI_HTYPE_ENV = 1, OCI_HTYPE_ERROR = 2, OCI_HTYPE_SVCCTX = 3, OCI_HTYPE_STMT = 4,
              OCI_HTYPE_SERVER = 8, OCI_HTYPE_SESSION = 9;
constexpr ub4 OCI_DTYPE_LOB = 50, OCI_DTYPE_PARAM = 53, OCI_DTYPE_TIMESTAMP = 68;
constexpr ub4 OCI_ATTR_DATA_SIZE = 1, OCI_ATTR_DATA_TYPE = 2, OCI_ATTR_NAME = 4, OCI_ATTR_PRECISION = 5,
              OCI_ATTR_SCALE = 6, OCI_ATTR_IS_NULL = 7, OCI_ATTR_SERVER = 6, OCI_ATTR_SESSION = 7,
              OCI_ATTR_ROW_COUNT = 9, OCI_ATTR_PREFETCH_ROWS = 11, OCI_ATTR_PARAM_COUNT = 18,
              OCI_ATTR_USERNAME = 22, OCI_ATTR_PASSWORD = 23, OCI_ATTR_STMT_TYPE = 24,
              OCI_ATTR_CHAR_SIZE = 286, OCI_ATTR_TYPE_NAME = 8;
constexpr ub4 OCI_CRED_RDBMS = 1;
constexpr ub4 OCI_SYSDBA = 0x2, OCI_SYSOPER = 0x4, OCI_SYSASM = 0x8000, OCI_SYSBKP = 0x20000,
              OCI_SYSDGD = 0x40000, OCI_SYSKMT = 0x80000;
constexpr ub4 OCI_NTV_SYNTAX = 1, OCI_COMMIT_ON_SUCCESS = 0x20;
constexpr ub2 OCI_FETCH_NEXT = 2;
constexpr ub2 OCI_STMT_SELECT = 1;
constexpr ub1 OCI_ONE_PIECE = 0;
// The same set id is passed to OCIEnvNlsCreate as both the character set and the national
// character set, so CHAR and NCHAR data both travel as UTF-8.
constexpr ub2 kAl32Utf8 = 873;
constexpr ub1 SQLCS_IMPLICIT = 1;
// External data types.
constexpr ub2 SQLT_NTY = 108;  // a named (object) type, XMLTYPE among them
constexpr ub2 SQLT_CHR = 1, SQLT_NUM = 2, SQLT_INT = 3, SQLT_FLT = 4, SQLT_STR = 5, SQLT_LNG = 8,
              SQLT_RID = 11, SQLT_DAT = 12, SQLT_BIN = 23, SQLT_LBI = 24, SQLT_AFC = 96, SQLT_IBFLOAT = 100,
              SQLT_IBDOUBLE = 101, SQLT_BDOUBLE = 22, SQLT_RDD = 104, SQLT_CLOB = 112, SQLT_BLOB = 113,
              SQLT_TIMESTAMP = 187, SQLT_TIMESTAMP_TZ = 188, SQLT_INTERVAL_YM = 189, SQLT_INTERVAL_DS = 190,
              SQLT_TIMESTAMP_LTZ = 232;

// A table of function pointers, filled once by ResolveOci from the loaded client library. Every
// call in this file goes through it, reached as Conn.Api or Api. OCIBindByPos2 and OCIDefineByPos2
// may stay null, and the callers check for that before they pick the 64 KB forms.
struct TOciApi {
    sword (*OCIEnvNlsCreate)(void**, ub4, void*, void*, void*, void*, size_t, void**, ub2, ub2) = nullptr;
    sword (*OCIHandleAlloc)(const void*, void**, ub4, size_t, void**) = nullptr;
    sword (*OCIHandleFree)(void*, ub4) = nullptr;
    sword (*OCIDescriptorAlloc)(const void*, void**, ub4, size_t, void**) = nullptr;
    sword (*OCIDescriptorFree)(void*, ub4) = nullptr;
    sword (*OCIServerAttach)(void*, void*, const OraText*, sb4, ub4) = nullptr;
    sword (*OCIServerDetach)(void*, void*, ub4) = nullptr;
    sword (*OCIAttrSet)(void*, ub4, void*, ub4, ub4, void*) = nullptr;
    sword (*OCIAttrGet)(const void*, ub4, void*, ub4*, ub4, void*) = nullptr;
    sword (*OCISessionBegin)(void*, void*, void*, ub4, ub4) = nullptr;
    sword (*OCISessionEnd)(void*, void*, void*, ub4) = nullptr;
    sword (*OCIStmtPrepare2)(void*, void**, void*, const OraText*, ub4, const OraText*, ub4, ub4,
                             ub4) = nullptr;
    sword (*OCIStmtRelease)(void*, void*, const OraText*, ub4, ub4) = nullptr;
    sword (*OCIBindByPos)(void*, void**, void*, ub4, void*, sb4, ub2, void*, ub2*, ub2*, ub4, ub4*,
                          ub4) = nullptr;
    sword (*OCIBindByPos2)(void*, void**, void*, ub4, void*, sb8, ub2, void*, ub4*, ub2*, ub4, ub4*,
                           ub4) = nullptr;
    sword (*OCIDefineByPos)(void*, void**, void*, ub4, void*, sb4, ub2, void*, ub2*, ub2*, ub4) = nullptr;
    sword (*OCIDefineByPos2)(void*, void**, void*, ub4, void*, sb8, ub2, void*, ub4*, ub2*, ub4) = nullptr;
    sword (*OCIStmtExecute)(void*, void*, void*, ub4, ub4, const void*, void*, ub4) = nullptr;
    sword (*OCIStmtFetch2)(void*, void*, ub4, ub2, sb4, ub4) = nullptr;
    sword (*OCIParamGet)(const void*, ub4, void*, void**, ub4) = nullptr;
    sword (*OCIErrorGet)(void*, ub4, OraText*, sb4*, OraText*, ub4, ub4) = nullptr;
    sword (*OCITransCommit)(void*, void*, ub4) = nullptr;
    sword (*OCITransRollback)(void*, void*, ub4) = nullptr;
    sword (*OCIServerVersion)(void*, void*, OraText*, ub4, ub1) = nullptr;
    void (*OCIClientVersion)(sword*, sword*, sword*, sword*, sword*) = nullptr;
    sword (*OCILobGetLength2)(void*, void*, void*, oraub8*) = nullptr;
    sword (*OCILobRead2)(void*, void*, void*, oraub8*, oraub8*, oraub8, void*, oraub8, ub1, void*, void*, ub2,
                         ub1) = nullptr;
    sword (*OCIDateTimeConstruct)(void*, void*, void*, sb2, ub1, ub1, ub1, ub1, ub1, ub4, OraText*,
                                  size_t) = nullptr;
};

// Each name in the macro list must resolve through lib.Resolve. The two "2" forms are looked up
// with TryResolve, which may leave them null.
void ResolveOci(const TClientLibrary& lib, TOciApi& a) {
    // clang-format off
#define QX_OCI(f) lib.Resolve(a.f, #f);
    QX_OCI(OCIEnvNlsCreate) QX_OCI(OCIHandleAlloc) QX_OCI(OCIHandleFree) QX_OCI(OCIDescriptorAlloc)
    QX_OCI(OCIDescriptorFree) QX_OCI(OCIServerAttach) QX_OCI(OCIServerDetach) QX_OCI(OCIAttrSet) QX_OCI(OCIAttrGet)
    QX_OCI(OCISessionBegin) QX_OCI(OCISessionEnd) QX_OCI(OCIStmtPrepare2) QX_OCI(OCIStmtRelease) QX_OCI(OCIBindByPos)
    QX_OCI(OCIDefineByPos) QX_OCI(OCIStmtExecute) QX_OCI(OCIStmtFetch2) QX_OCI(OCIParamGet) QX_OCI(OCIErrorGet)
    QX_OCI(OCITransCommit) QX_OCI(OCITransRollback) QX_OCI(OCIServerVersion) QX_OCI(OCIClientVersion)
    QX_OCI(OCILobGetLength2) QX_OCI(OCILobRead2) QX_OCI(OCIDateTimeConstruct)
#undef QX_OCI
        // clang-format on
        // Clients from 12c on take lengths beyond 64 KB.
        lib.TryResolve(a.OCIBindByPos2, "OCIBindByPos2");
    lib.TryResolve(a.OCIDefineByPos2, "OCIDefineByPos2");
}

// LoadFirstOf tries the OracleLibraryCandidates paths in order and resolves the table on the first
// library that loads. Connect keeps the returned address in Api.
const TOciApi& LoadOciApi() {
    return TClientLibrary::LoadFirstOf("the Oracle client library libclntsh.so", OracleLibraryCandidates())
        .Calls(ResolveOci);
}

// The one place where an OCI error becomes an EDatabaseError ("ORA-nnnnn: ..." verbatim, the number
// nnnnn as its ErrorCode).
[[noreturn]] void RaiseOci(const TOciApi& api, void* err, sword rc, const std::string& sql) {
    // The message buffer is zeroed, so the text stays empty when OCIErrorGet writes nothing. In
    // that case the "failed with code" text takes its place.
    OraText buf[3072] = {0};
    sb4 code = 0;
    // For rc -2 the error handle is not consulted at all, and only a fixed message is raised.
    if (rc == -2) throw EDatabaseError("OCI: invalid handle", sql);
    // Reads record 1, the first error on the handle, together with its ORA number into code. The
    // number stays 0 when none is reported.
    api.OCIErrorGet(err, 1, nullptr, &code, buf, sizeof buf, OCI_HTYPE_ERROR);
    std::string msg = TrimRight(reinterpret_cast<char*>(buf));
    if (msg.empty()) msg = "OCI call failed with code " + IntToStr(rc);
    throw EDatabaseError(msg, sql, code);
}

// OCI_SUCCESS_WITH_INFO counts as success everywhere in this file, so warnings never raise.
inline bool Ok(sword rc) { return rc == OCI_SUCCESS || rc == OCI_SUCCESS_WITH_INFO; }

// --- types ------------------------------------------------------------------------------------

struct TOraType {
    ub2 Type;
    TFieldType Field;
    TOracleDBType DBType;
};
// TOraCursor scans this table by the column's describe type. A type missing from the table keeps
// ftString. SQLT_NUM starts as ftFMTBcd and is narrowed afterwards by precision and scale.
constexpr TOraType kOraTypes[] = {
    {SQLT_CHR, ftString, odtVarchar},
    {SQLT_AFC, ftFixedChar, odtChar},
    {SQLT_NUM, ftFMTBcd, odtNumber},
    {SQLT_IBFLOAT, ftFloat, odtBinaryFloat},
    {SQLT_IBDOUBLE, ftFloat, odtBinaryDouble},
    {SQLT_DAT, ftDateTime, odtDate},
    {SQLT_TIMESTAMP, ftTimeStamp, odtTimeStamp},
    {SQLT_TIMESTAMP_TZ, ftTimeStamp, odtTimeStampTZ},
    {SQLT_TIMESTAMP_LTZ, ftTimeStamp, odtTimeStampLTZ},
    {SQLT_LNG, ftMemo, odtLong},
    {SQLT_CLOB, ftMemo, odtClob},
    {SQLT_BIN, ftVarBytes, odtRaw},
    {SQLT_LBI, ftBlob, odtLongRaw},
    {SQLT_BLOB, ftBlob, odtBlob},
    {SQLT_RDD, ftString, odtRowId},
    {SQLT_RID, ftString, odtRowId},
    {SQLT_INTERVAL_YM, ftString, odtIntervalYM},
    {SQLT_INTERVAL_DS, ftString, odtIntervalDS},
};
// XMLTYPE values come as text up to the server's longest string (32767 bytes).
constexpr size_t kXmlTextBytes = 32768;

// --- connection -------------------------------------------------------------------------------

class TOraConnection;

// Reads a SELECT's rows from a statement handle that TOraStatement owns. The constructor describes
// and defines every column once, and Fetch then pulls rows one at a time into those define
// buffers.
class TOraCursor : public IProviderCursor {
public:
    // The fetchRows argument is not used here. The prefetch count is set on the statement by
    // TOraStatement::Execute before the execute.
    TOraCursor(TOraConnection& conn, void* stmt, const std::string& sql, int fetchRows);
    ~TOraCursor() override;
    const std::vector<TColumnDesc>& Columns() const override { return Cols; }
    size_t Fetch(std::vector<TRow>& block, size_t maxRows) override;

private:
    // The output area for one column. Buf receives text or bytes, Lob holds a LOB locator instead
    // for CLOB and BLOB, and Ind is -1 for NULL. Len is filled by OCIDefineByPos2 and Len2 by the
    // older OCIDefineByPos.
    struct TDefine {
        ub2 Type = SQLT_STR;
        std::vector<char> Buf;
        void* Lob = nullptr;
        sb2 Ind = 0;
        ub4 Len = 0;
        ub2 Len2 = 0;
    };
    // Held by reference, so a cursor must not outlive its connection.
    TOraConnection& Conn;
    void* Stmt;  // not owned: the statement's
    std::string Sql;
    std::vector<TColumnDesc> Cols;
    std::vector<TDefine> Defs;
    // Set once OCI_NO_DATA is seen. Later Fetch calls then return 0 without calling OCIStmtFetch2
    // again.
    bool Done = false;
};

// A transaction begins with the first change and ends through OCI (TOraConnection::UnitCalls); a
// new savepoint replaces one of the same name, and savepoints have no release.
const TTransactionStatements kOraUnit{"", "", "", "SAVEPOINT qx_unit", "ROLLBACK TO SAVEPOINT qx_unit", ""};

// One OCI session. Connect builds the environment, error, server, service-context and session
// handles. Statements, cursors, metadata and loaders all reach the session through Api, Env, Err
// and Svc. Disconnect releases everything in reverse.
class TOraConnection : public IProviderConnection {
public:
    ~TOraConnection() override { Disconnect(); }
    void Connect(const TConnectParams& p) override;
    void Disconnect() noexcept override;
    std::unique_ptr<IProviderStatement> Prepare(const TParsedSql& sql, bool persistent) override;
    // Only marks the block. No statement is sent, and Execute reads InBlock to stop committing
    // each statement on its own.
    void StartTransaction() override { InBlock = true; }
    void Commit() override {
        // InBlock is cleared before the call. If the commit fails, the connection is still out of
        // the block and later statements commit on their own again.
        InBlock = false;
        sword rc = Api->OCITransCommit(Svc, Err, OCI_DEFAULT);
        if (!Ok(rc)) RaiseOci(*Api, Err, rc, "COMMIT");
    }
    void Rollback() override {
        InBlock = false;
        sword rc = Api->OCITransRollback(Svc, Err, OCI_DEFAULT);
        if (!Ok(rc)) RaiseOci(*Api, Err, rc, "ROLLBACK");
    }
    std::string ServerVersion() override {
        // The return code is not checked. The zeroed buffer makes the result an empty string when
        // nothing is written.
        OraText buf[512] = {0};
        Api->OCIServerVersion(Svc, Err, buf, sizeof buf, static_cast<ub1>(OCI_HTYPE_SVCCTX));
        return reinterpret_cast<char*>(buf);
    }
    std::string ClientVersion() override {
        sword a = 0, b = 0, c = 0, d = 0, e = 0;
        Api->OCIClientVersion(&a, &b, &c, &d, &e);
        // The client reports five numbers, which are joined with dots. For example, 19, 3, 0, 0, 0
        // becomes "19.3.0.0.0".
        return Format("%d.%d.%d.%d.%d", a, b, c, d, e);
    }
    std::unique_ptr<IProviderCursor> OpenMetaData(const std::string& kind, const TStringList& r) override;
    std::unique_ptr<IProviderLoader> CreateLoader(const std::string& table,
                                                  const std::vector<TLoaderColumn>& cols) override;

    // Runs a statement without parameters; mode adds commit-on-success outside a transaction.
    void Exec(const std::string& sql);
    // Runs work(inTransaction) as one unit: a transaction of its own, or a savepoint in the caller's.
    template <class F>
    void Atomic(F&& work) {
        // kOraUnit has no begin, commit or release texts, only the savepoint and the rollback to
        // it. The guard is built from those texts, UnitCalls and InBlock, and work receives the
        // negation of unit.Own().
        TTransactionGuard unit(kOraUnit, UnitCalls, InBlock);
        work(!unit.Own());
        unit.Commit();
    }

    // Api and the five handles are set by Connect. Env, Err, Srv, Svc and Ses are owned here and
    // freed only by Disconnect.
    const TOciApi* Api = nullptr;
    void* Env = nullptr;
    void* Err = nullptr;
    void* Srv = nullptr;
    void* Svc = nullptr;
    void* Ses = nullptr;
    // Attached and SessionOn record how far Connect got, so that Disconnect detaches or ends the
    // session only when that step succeeded.
    bool Attached = false, SessionOn = false, InBlock = false;
    // The member is built during construction, but its lambdas read Api, Svc and Err only when
    // they run. They therefore see the handles Connect sets later.
    const TTransactionCalls UnitCalls = MakeUnitCalls();
    TTransactionCalls MakeUnitCalls() {
        // Savepoint texts run through Exec. Commit and rollback go straight to OCITransCommit and
        // OCITransRollback rather than as SQL text.
        TTransactionCalls c = TTransactionCalls::Texts([this](const std::string& sql) { Exec(sql); });
        c.Commit = [this] {
            sword rc = Api->OCITransCommit(Svc, Err, OCI_DEFAULT);
            if (!Ok(rc)) RaiseOci(*Api, Err, rc, "COMMIT");
        };
        c.Rollback = [this] {
            sword rc = Api->OCITransRollback(Svc, Err, OCI_DEFAULT);
            if (!Ok(rc)) RaiseOci(*Api, Err, rc, "ROLLBACK");
        };
        return c;
    }
};

void TOraConnection::Connect(const TConnectParams& p) {
    // The library is loaded before anything else, so a missing client fails before any handle
    // exists.
    Api = &LoadOciApi();
    // An unknown ConnectMode throws here, before the environment is created, so there is nothing
    // to free yet.
    unsigned mode = OracleConnectMode(ProviderOption(p.Options, "ConnectMode"));
    // The option is in seconds and the deadline in milliseconds. For example, 15 seconds becomes
    // 15000 ms.
    const TConnectDeadline deadline(ConnectTimeoutSeconds(p.Options) * 1000);
    // The deadline is turned back into whole seconds for the descriptor's CONNECT_TIMEOUT. For
    // example, 15000 ms gives 15, and a value of 0 adds no timeout clauses at all.
    std::string connect = OracleConnectText(p.Server, deadline.Milliseconds() / 1000);
    // OCI_THREADED with AL32UTF8 for both character sets makes all texts UTF-8 in both directions.
    sword rc = Api->OCIEnvNlsCreate(&Env, OCI_THREADED, nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                                    kAl32Utf8, kAl32Utf8);
    // This throw happens before the try below. Env is null at this point, so Disconnect has
    // nothing to do.
    if (!Ok(rc) || !Env)
        throw EDatabaseError("Oracle: the client cannot create an environment (OCIEnvNlsCreate failed)");
    // Every later call reports its failures through Err, which is why the error handle is
    // allocated first.
    Api->OCIHandleAlloc(Env, &Err, OCI_HTYPE_ERROR, 0, nullptr);
    Api->OCIHandleAlloc(Env, &Srv, OCI_HTYPE_SERVER, 0, nullptr);
    Api->OCIHandleAlloc(Env, &Svc, OCI_HTYPE_SVCCTX, 0, nullptr);
    Api->OCIHandleAlloc(Env, &Ses, OCI_HTYPE_SESSION, 0, nullptr);
    try {
        // Attaches to the instance with the text from OracleConnectText, either a net service name
        // or a full descriptor.
        rc = Api->OCIServerAttach(Srv, Err, reinterpret_cast<const OraText*>(connect.data()),
                                  static_cast<sb4>(connect.size()), OCI_DEFAULT);
        if (!Ok(rc)) {
            try {
                // The error is raised and caught at once, so that its ORA number can decide
                // between a timeout and the original message.
                RaiseOci(*Api, Err, rc, std::string());
            } catch (const EDatabaseError& e) {
                // ORA-12170: Oracle Net's connect timeout.
                if (e.ErrorCode == 12170 || deadline.UsedUp())
                    throw NoAnswerError(Trim(p.Server), deadline.Milliseconds(), e.what());
                throw;
            }
        }
        Attached = true;
        // The service context is tied to the server handle before the session begins.
        Api->OCIAttrSet(Svc, OCI_HTYPE_SVCCTX, Srv, 0, OCI_ATTR_SERVER, Err);
        Api->OCIAttrSet(Ses, OCI_HTYPE_SESSION, const_cast<char*>(p.Username.data()),
                        static_cast<ub4>(p.Username.size()), OCI_ATTR_USERNAME, Err);
        Api->OCIAttrSet(Ses, OCI_HTYPE_SESSION, const_cast<char*>(p.Password.data()),
                        static_cast<ub4>(p.Password.size()), OCI_ATTR_PASSWORD, Err);
        // The mode from ConnectMode (OCI_DEFAULT or one of the SYS privileges) is passed with
        // database credentials.
        rc = Api->OCISessionBegin(Svc, Err, Ses, OCI_CRED_RDBMS, mode);
        if (!Ok(rc)) RaiseOci(*Api, Err, rc, std::string());
        SessionOn = true;
        // The session is set on the service context only after it began. From here on, Svc carries
        // both the server and the session.
        Api->OCIAttrSet(Svc, OCI_HTYPE_SVCCTX, Ses, 0, OCI_ATTR_SESSION, Err);
        // This runs through Exec and is not inside a block, so it commits on its own. The NLS
        // formats fix how numbers, dates and timestamps look as text for Fetch and for text binds.
        Exec(
            "ALTER SESSION SET NLS_NUMERIC_CHARACTERS = '.,' NLS_DATE_FORMAT = 'YYYY-MM-DD HH24:MI:SS' "
            "NLS_TIMESTAMP_FORMAT = 'YYYY-MM-DD HH24:MI:SS.FF3' NLS_TIMESTAMP_TZ_FORMAT = 'YYYY-MM-DD "
            "HH24:MI:SS.FF3 TZH:TZM'");
    } catch (...) {
        // Any failure after the handles were allocated frees them through Disconnect, which undoes
        // only the steps whose flags are set, and then rethrows the error.
        Disconnect();
        throw;
    }
}

// noexcept, and no return code is checked. Every step is done as far as the flags allow.
void TOraConnection::Disconnect() noexcept {
    // Env is null when never connected or already disconnected, which makes a repeated call do
    // nothing.
    if (!Env) return;
    if (SessionOn) {
        // A block still open is rolled back before the session ends.
        if (InBlock) Api->OCITransRollback(Svc, Err, OCI_DEFAULT);
        Api->OCISessionEnd(Svc, Err, Ses, OCI_DEFAULT);
    }
    if (Attached) Api->OCIServerDetach(Srv, Err, OCI_DEFAULT);
    // Frees the child handles first and the environment last. Handles that were never allocated
    // stay null and are skipped.
    for (auto [h, t] : {std::pair{Ses, OCI_HTYPE_SESSION},
                        {Svc, OCI_HTYPE_SVCCTX},
                        {Srv, OCI_HTYPE_SERVER},
                        {Err, OCI_HTYPE_ERROR}})
        if (h) Api->OCIHandleFree(h, t);
    Api->OCIHandleFree(Env, OCI_HTYPE_ENV);
    // After the reset, a second call returns early at the Env check.
    Env = Err = Srv = Svc = Ses = nullptr;
    Attached = SessionOn = InBlock = false;
}

// --- statements -------------------------------------------------------------------------------

// The text with "?" markers turned into ":1", ":2", ... (one per marker, bound by position).
std::string PositionalSql(const TParsedSql& p) {
    // The caller's Positions must be ascending offsets of one-character "?" markers in NativeSql.
    // For example, "a = ? and b = ?" becomes "a = :1 and b = :2".
    std::string out;
    size_t from = 0;
    for (size_t k = 0; k < p.Positions.size(); ++k) {
        out.append(p.NativeSql, from, p.Positions[k] - from);
        out += ":" + std::to_string(k + 1);
        // Skips the "?" itself, which is one character.
        from = p.Positions[k] + 1;
    }
    // Copies the text after the last marker. When there are no markers, the whole text is copied.
    out.append(p.NativeSql, from, std::string::npos);
    return out;
}

// A prepared OCI statement. Execute binds one parameter row and either commits on success or opens
// a TOraCursor. ExecuteArray binds many rows and runs them in one OCIStmtExecute inside the
// connection's unit.
class TOraStatement : public IProviderStatement {
public:
    TOraStatement(TOraConnection& conn, const TParsedSql& sql)
        : Conn(conn), Parsed(sql), Sql(PositionalSql(sql)) {
        // OCIStmtPrepare2 allocates the statement handle into Stmt. A failure raises the error
        // with the positional text.
        sword rc =
            Conn.Api->OCIStmtPrepare2(Conn.Svc, &Stmt, Conn.Err, reinterpret_cast<const OraText*>(Sql.data()),
                                      static_cast<ub4>(Sql.size()), nullptr, 0, OCI_NTV_SYNTAX, OCI_DEFAULT);
        if (!Ok(rc)) RaiseOci(*Conn.Api, Conn.Err, rc, Sql);
        ub4 size = 0;
        // The statement type is read once here. Execute uses it to tell a SELECT from everything
        // else.
        Conn.Api->OCIAttrGet(Stmt, OCI_HTYPE_STMT, &Type, &size, OCI_ATTR_STMT_TYPE, Conn.Err);
    }
    ~TOraStatement() override {
        FreeBinds();
        // Stmt stays null when the prepare failed, and then nothing is released.
        if (Stmt) Conn.Api->OCIStmtRelease(Stmt, Conn.Err, nullptr, 0, OCI_DEFAULT);
    }

    void Execute(const TParams& params, size_t row, const TExecOptions& options,
                 TExecResult& result) override {
        // Binds a single row at offset row. A statement without slots binds nothing.
        Bind(params, 1, row);
        bool select = Type == OCI_STMT_SELECT;
        // Changes outside a block commit in the same round trip. A SELECT, or anything inside a
        // block, leaves the commit to the caller.
        ub4 mode = (!select && !Conn.InBlock) ? OCI_COMMIT_ON_SUCCESS : OCI_DEFAULT;
        if (select) {
            // The prefetch count is at least 1, even when FetchRows is 0 or negative.
            ub4 prefetch = static_cast<ub4>(std::max(1, options.FetchRows));
            Conn.Api->OCIAttrSet(Stmt, OCI_HTYPE_STMT, &prefetch, 0, OCI_ATTR_PREFETCH_ROWS, Conn.Err);
        }
        // A SELECT executes with 0 iterations, so its rows come later through the cursor's defines
        // and Fetch. Other statements run exactly once.
        sword rc =
            Conn.Api->OCIStmtExecute(Conn.Svc, Stmt, Conn.Err, select ? 0 : 1, 0, nullptr, nullptr, mode);
        // OCI_NO_DATA is not treated as a failure here.
        if (!Ok(rc) && rc != OCI_NO_DATA) RaiseOci(*Conn.Api, Conn.Err, rc, Sql);
        if (select) {
            // The cursor uses this statement's handle, so the statement must stay alive while the
            // cursor is read.
            result.Cursor = std::make_unique<TOraCursor>(Conn, Stmt, Sql, options.FetchRows);
            return;
        }
        ub4 rows = 0, size = 0;
        // The size argument is ignored. OCI_ATTR_ROW_COUNT gives the rows the statement processed.
        Conn.Api->OCIAttrGet(Stmt, OCI_HTYPE_STMT, &rows, &size, OCI_ATTR_ROW_COUNT, Conn.Err);
        result.RowsAffected = rows;
    }

    void ExecuteArray(const TParams& params, size_t count, size_t offset, const TExecOptions&,
                      TExecResult& result) override {
        // All rows run in one unit: a transaction of its own, or a savepoint inside the caller's
        // block. That is why the execute below uses OCI_DEFAULT and does not commit each
        // statement.
        Conn.Atomic([&](bool) {
            Bind(params, count, offset);
            // Runs count iterations over the bound arrays in one call. Row r of every bind is item
            // offset + r of its parameter.
            sword rc = Conn.Api->OCIStmtExecute(Conn.Svc, Stmt, Conn.Err, static_cast<ub4>(count), 0, nullptr,
                                                nullptr, OCI_DEFAULT);
            ub4 rows = 0, size = 0;
            // The row count is read before the error check, because a failed run still reports how
            // many rows it processed.
            Conn.Api->OCIAttrGet(Stmt, OCI_HTYPE_STMT, &rows, &size, OCI_ATTR_ROW_COUNT, Conn.Err);
            if (!Ok(rc)) {
                try {
                    RaiseOci(*Conn.Api, Conn.Err, rc, Sql);
                } catch (EDatabaseError& e) {
                    // Execution stops at the failing row: the rows before it were processed.
                    if (rows < count) e.FailedRow = static_cast<int64_t>(offset + rows);
                    throw;
                }
            }
            result.RowsAffected = rows;
        });
    }

private:
    // The arrays for one bound slot, each with count entries. Data holds Stride bytes per row, and
    // Ind holds 0 or -1 for NULL. Len is used with OCIBindByPos2 and Len2 with OCIBindByPos.
    struct TBindBuf {
        ub2 Type = SQLT_CHR;
        sb8 Stride = 0;
        std::vector<char> Data;
        std::vector<sb2> Ind;
        std::vector<ub4> Len;
        std::vector<ub2> Len2;
        std::vector<void*> Stamps;  // timestamp descriptors, owned
    };
    // Timestamp descriptors are freed here, before the next Bind and in the destructor. The bound
    // buffers must stay alive until the execute has read them, which is why they are members.
    void FreeBinds() {
        for (auto& b : Binds)
            for (void* d : b.Stamps)
                if (d) Conn.Api->OCIDescriptorFree(d, OCI_DTYPE_TIMESTAMP);
        Binds.clear();
    }
    // Builds one TBindBuf per slot of Parsed. Slots maps the marker order to parameter indexes, so
    // a parameter used twice is bound twice.
    void Bind(const TParams& params, size_t count, size_t offset) {
        FreeBinds();
        Binds.resize(Parsed.Slots.size());
        for (size_t k = 0; k < Parsed.Slots.size(); ++k) {
            const TParam& p = params[static_cast<size_t>(Parsed.Slots[k])];
            TBindBuf& b = Binds[k];
            // Every row starts as non-NULL. NULL rows are set to -1 in the copy loop below.
            b.Ind.assign(count, 0);
            // One external type for all rows, from the parameter's type and its values.
            bool ints = true, floats = true, dates = true, bytes = IsBinaryFieldType(p.DataType), any = false;
            // Starts at 1 so that an all-NULL slot still gets a one-byte stride.
            size_t longest = 1;
            for (size_t r = 0; r < count; ++r) {
                const TDBValue& v = p.Items(offset + r).Value();
                if (v.IsNull()) continue;
                any = true;
                // Booleans count as integers, and integers also count as floats. Example: the
                // values 1 and 2.5 turn ints off and leave floats on, which gives SQLT_BDOUBLE.
                ints = ints && (v.Kind() == TValueKind::vkInteger || v.Kind() == TValueKind::vkBoolean);
                floats = floats && (v.Kind() == TValueKind::vkFloat || v.Kind() == TValueKind::vkInteger);
                dates = dates && v.Kind() == TValueKind::vkDateTime;
                bytes = bytes ||
                        (v.Kind() == TValueKind::vkBytes && p.DataType != ftMemo && p.DataType != ftString);
                if (v.Kind() == TValueKind::vkText || v.Kind() == TValueKind::vkBytes)
                    longest = std::max(longest, v.RawText().size());
                else
                    longest = std::max<size_t>(longest, 40);
            }
            // A slot whose values are all NULL gets neither integer, float nor timestamp, and is
            // bound as a one-byte text of NULLs.
            if (!any) ints = floats = dates = false;
            if (bytes) {
                // Byte values longer than 2000 switch to SQLT_LBI. Texts longer than 4000 switch
                // to SQLT_LNG below.
                b.Type = longest > 2000 ? SQLT_LBI : SQLT_BIN;
            } else if (ints) {
                b.Type = SQLT_INT;
            } else if (floats) {
                b.Type = SQLT_BDOUBLE;
            } else if (dates) {
                b.Type = SQLT_TIMESTAMP;
            } else {
                b.Type = longest > 4000 ? SQLT_LNG : SQLT_CHR;
            }
            // Text and bytes use the longest value as the stride for every row. Example: "ab" and
            // "abcde" give a stride of 5 and a 10-byte Data. Timestamps store one descriptor
            // pointer per row.
            b.Stride = b.Type == SQLT_INT         ? 8
                       : b.Type == SQLT_BDOUBLE   ? 8
                       : b.Type == SQLT_TIMESTAMP ? sizeof(void*)
                                                  : static_cast<sb8>(longest);
            b.Data.assign(static_cast<size_t>(b.Stride) * count, 0);
            b.Len.assign(count, 0);
            b.Len2.assign(count, 0);
            // One descriptor slot per row. NULL rows keep a null pointer, which FreeBinds skips.
            if (b.Type == SQLT_TIMESTAMP) b.Stamps.assign(count, nullptr);
            for (size_t r = 0; r < count; ++r) {
                const TDBValue& v = p.Items(offset + r).Value();
                char* dst = b.Data.data() + static_cast<size_t>(b.Stride) * r;
                if (v.IsNull()) {
                    b.Ind[r] = -1;
                    continue;
                }
                size_t len = 0;
                switch (b.Type) {
                    case SQLT_INT: {
                        long long x = v.AsLargeInt();
                        // The 8-byte integer is bound as SQLT_INT with a size of 8.
                        std::memcpy(dst, &x, 8);
                        len = 8;
                        break;
                    }
                    case SQLT_BDOUBLE: {
                        double x = v.AsFloat();
                        std::memcpy(dst, &x, 8);
                        len = 8;
                        break;
                    }
                    case SQLT_TIMESTAMP: {
                        TDateTime t = v.AsDateTime();
                        int y, mo, d, h, mi, s, ms;
                        DecodeDate(t, y, mo, d);
                        DecodeTime(t, h, mi, s, ms);
                        // The descriptor is stored in Stamps before it is constructed, so
                        // FreeBinds frees it even if the construct raises.
                        void*& desc = b.Stamps[r];
                        Conn.Api->OCIDescriptorAlloc(Conn.Env, &desc, OCI_DTYPE_TIMESTAMP, 0, nullptr);
                        sword rc = Conn.Api->OCIDateTimeConstruct(
                            Conn.Env, Conn.Err, desc, static_cast<sb2>(y), static_cast<ub1>(mo),
                            static_cast<ub1>(d), static_cast<ub1>(h), static_cast<ub1>(mi),
                            static_cast<ub1>(s), static_cast<ub4>(ms) * 1000000u, nullptr, 0);
                        if (!Ok(rc)) RaiseOci(*Conn.Api, Conn.Err, rc, Sql);
                        // The data row holds the descriptor's address, not the date itself.
                        std::memcpy(dst, &desc, sizeof(void*));
                        len = sizeof(void*);
                        break;
                    }
                    default: {
                        // Mixed or unmatched values travel as text. Booleans become "1" or "0",
                        // date-times go through DateTimeBindText with the parameter's type, and
                        // other kinds use AsString.
                        std::string t =
                            v.Kind() == TValueKind::vkText || v.Kind() == TValueKind::vkBytes ? v.RawText()
                            : v.Kind() == TValueKind::vkBoolean  ? std::string(v.RawInteger() ? "1" : "0")
                            : v.Kind() == TValueKind::vkDateTime ? DateTimeBindText(v.RawFloat(), p.DataType)
                                                                 : v.AsString();
                        std::memcpy(dst, t.data(), t.size());
                        len = t.size();
                        break;
                    }
                }
                b.Len[r] = static_cast<ub4>(len);
                // The 16-bit length array is capped at 65535 for the older bind call, which
                // refuses longer strides anyway.
                b.Len2[r] = static_cast<ub2>(std::min<size_t>(len, 65535));
            }
            void* handle = nullptr;
            sword rc;
            // The 64-bit-size call is preferred when the client has it, and it reads the 32-bit
            // Len array.
            if (Conn.Api->OCIBindByPos2) {
                rc = Conn.Api->OCIBindByPos2(Stmt, &handle, Conn.Err, static_cast<ub4>(k + 1), b.Data.data(),
                                             b.Stride, b.Type, b.Ind.data(), b.Len.data(), nullptr, 0,
                                             nullptr, OCI_DEFAULT);
            } else {
                // Without OCIBindByPos2, a stride over 65535 cannot be passed, so the bind fails
                // before it is attempted.
                if (b.Stride > 65535)
                    throw EDatabaseError(
                        "Oracle: a parameter value is longer than this client can bind (64 KB)", Sql);
                rc = Conn.Api->OCIBindByPos(Stmt, &handle, Conn.Err, static_cast<ub4>(k + 1), b.Data.data(),
                                            static_cast<sb4>(b.Stride), b.Type, b.Ind.data(), b.Len2.data(),
                                            nullptr, 0, nullptr, OCI_DEFAULT);
            }
            if (!Ok(rc)) RaiseOci(*Conn.Api, Conn.Err, rc, Sql);
        }
    }

    TOraConnection& Conn;
    // Only a reference is held, so the caller's TParsedSql must outlive the statement. The Slots
    // are read again on every Bind.
    const TParsedSql& Parsed;  // the caller's (see IProviderConnection::Prepare)
    std::string Sql;
    void* Stmt = nullptr;
    ub2 Type = 0;
    std::vector<TBindBuf> Binds;
};

// Runs a text without parameters. The empty TParsedSql has no Positions or Slots, so the text goes
// out unchanged and nothing is bound.
void TOraConnection::Exec(const std::string& sql) {
    TParsedSql p;
    p.NativeSql = sql;
    TOraStatement st(*this, p);
    TParams none;
    TExecOptions o;
    TExecResult r;
    // Execute with row 0 and no slots. Outside a block, a change commits on success.
    st.Execute(none, 0, o, r);
}

// The persistent flag has no effect here. Every statement is prepared the same way.
std::unique_ptr<IProviderStatement> TOraConnection::Prepare(const TParsedSql& sql, bool) {
    // A statement can only be prepared once the session has begun.
    if (!SessionOn) throw EDatabaseError("Connection is not connected");
    return std::make_unique<TOraStatement>(*this, sql);
}

// --- results ----------------------------------------------------------------------------------

TOraCursor::TOraCursor(TOraConnection& conn, void* stmt, const std::string& sql, int)
    : Conn(conn), Stmt(stmt), Sql(sql) {
    const TOciApi& a = *Conn.Api;
    ub4 n = 0, size = 0;
    // Reads the number of select-list columns, which gives one TDefine and one TColumnDesc per
    // column.
    a.OCIAttrGet(Stmt, OCI_HTYPE_STMT, &n, &size, OCI_ATTR_PARAM_COUNT, Conn.Err);
    Defs.resize(n);
    for (ub4 i = 1; i <= n; ++i) {
        void* param = nullptr;
        // A failed OCIParamGet raises with -1 as the return code, so the text is read from the
        // error handle.
        if (!Ok(a.OCIParamGet(Stmt, OCI_HTYPE_STMT, Conn.Err, &param, i))) RaiseOci(a, Conn.Err, -1, Sql);
        ub2 type = 0, dataSize = 0, charSize = 0;
        sb2 precision = 0;
        sb1 scale = 0;
        ub1 isNull = 1;
        OraText* name = nullptr;
        ub4 nameLen = 0;
        a.OCIAttrGet(param, OCI_DTYPE_PARAM, &type, nullptr, OCI_ATTR_DATA_TYPE, Conn.Err);
        a.OCIAttrGet(param, OCI_DTYPE_PARAM, &name, &nameLen, OCI_ATTR_NAME, Conn.Err);
        a.OCIAttrGet(param, OCI_DTYPE_PARAM, &dataSize, nullptr, OCI_ATTR_DATA_SIZE, Conn.Err);
        a.OCIAttrGet(param, OCI_DTYPE_PARAM, &precision, nullptr, OCI_ATTR_PRECISION, Conn.Err);
        a.OCIAttrGet(param, OCI_DTYPE_PARAM, &scale, nullptr, OCI_ATTR_SCALE, Conn.Err);
        a.OCIAttrGet(param, OCI_DTYPE_PARAM, &isNull, nullptr, OCI_ATTR_IS_NULL, Conn.Err);
        a.OCIAttrGet(param, OCI_DTYPE_PARAM, &charSize, nullptr, OCI_ATTR_CHAR_SIZE, Conn.Err);
        TColumnDesc d;
        d.Name.assign(reinterpret_cast<char*>(name), nameLen);
        d.DataType = ftString;
        // The last matching row of kOraTypes wins. No match leaves ftString with the server's text
        // form.
        for (const auto& t : kOraTypes)
            if (t.Type == type) {
                d.DataType = t.Field;
                d.DBType = t.DBType;
            }
        bool xml = false;
        if (type == SQLT_NTY) {
            OraText* typeName = nullptr;
            ub4 typeNameLen = 0;
            a.OCIAttrGet(param, OCI_DTYPE_PARAM, &typeName, &typeNameLen, OCI_ATTR_TYPE_NAME, Conn.Err);
            // Only a named type called exactly "XMLTYPE" is read as text. Other object types keep
            // the defaults set above.
            xml = typeName && std::string(reinterpret_cast<char*>(typeName), typeNameLen) == "XMLTYPE";
            if (xml) {
                d.DataType = ftMemo;
                d.DBType = odtXmlType;
            }
        }
        if (type == SQLT_NUM) {
            // The NUMBER case is narrowed by precision and scale. NUMBER(5,0) becomes ftInteger,
            // NUMBER(12,0) ftLargeint, NUMBER(12,2) stays ftFMTBcd, and NUMBER or FLOAT becomes
            // ftFloat.
            if (precision == 0 || scale == -127)
                d.DataType = ftFloat;  // NUMBER without precision, FLOAT
            else if (scale == 0 && precision <= 9)
                d.DataType = ftInteger;
            else if (scale == 0 && precision <= 18)
                d.DataType = ftLargeint;
            d.Precision = precision;
            // The scale is signed (-127 marks a FLOAT).
            d.Scale = scale;                             // NOLINT(bugprone-signed-char-misuse)
            if (d.DataType == ftFMTBcd) d.Size = scale;  // NOLINT(bugprone-signed-char-misuse)
        }
        // For character columns the size comes from the character count, with the byte size used
        // when the character count is 0.
        if (d.DataType == ftString || d.DataType == ftFixedChar) d.Size = charSize ? charSize : dataSize;
        if (d.DataType == ftVarBytes) d.Size = dataSize;
        // OCI_ATTR_IS_NULL 0 means the column does not allow NULL.
        d.Required = isNull == 0;
        // NativeType is the describe code as decimal text, or "XMLTYPE" for XML columns.
        d.NativeType = xml ? std::string("XMLTYPE") : std::to_string(type);
        a.OCIDescriptorFree(param, OCI_DTYPE_PARAM);
        Cols.push_back(d);

        TDefine& def = Defs[i - 1];
        size_t buf = 0;
        // CLOB and BLOB are defined through a locator. The value is read afterwards in Fetch with
        // OCILobRead2.
        if (type == SQLT_CLOB || type == SQLT_BLOB) {
            def.Type = type;
            a.OCIDescriptorAlloc(Conn.Env, &def.Lob, OCI_DTYPE_LOB, 0, nullptr);
        } else if (type == SQLT_BIN) {
            def.Type = SQLT_BIN;
            // For RAW, the buffer is the declared byte size, or 2000 when the describe gives 0.
            buf = dataSize ? dataSize : 2000;
        } else if (type == SQLT_LBI || type == SQLT_LNG) {
            def.Type = type;
            // LONG and LONG RAW are fetched whole into one buffer. It is 16 MB with the 64-bit
            // define and 65535 bytes without it.
            buf = a.OCIDefineByPos2 ? (1u << 24) : 65535;  // LONG values up to 16 MB
        } else {
            def.Type = SQLT_CHR;
            // AL32UTF8: up to 4 bytes a character.
            buf = xml ? kXmlTextBytes : std::max<size_t>(static_cast<size_t>(dataSize) * 4, 128);
        }
        def.Buf.assign(buf, 0);
        void* handle = nullptr;
        sword rc;
        // For a LOB, the define target is the address of the locator pointer, sized as one
        // pointer.
        void* target = def.Lob ? static_cast<void*>(&def.Lob) : def.Buf.data();
        sb8 targetSize = def.Lob ? static_cast<sb8>(sizeof(void*)) : static_cast<sb8>(def.Buf.size());
        if (a.OCIDefineByPos2)
            rc = a.OCIDefineByPos2(Stmt, &handle, Conn.Err, i, target, targetSize, def.Type, &def.Ind,
                                   &def.Len, nullptr, OCI_DEFAULT);
        else
            rc = a.OCIDefineByPos(Stmt, &handle, Conn.Err, i, target, static_cast<sb4>(targetSize), def.Type,
                                  &def.Ind, &def.Len2, nullptr, OCI_DEFAULT);
        if (!Ok(rc)) RaiseOci(a, Conn.Err, rc, Sql);
    }
}

// Frees the LOB locators that the constructor allocated. The statement handle is left to its
// TOraStatement.
TOraCursor::~TOraCursor() {
    for (auto& d : Defs)
        if (d.Lob) Conn.Api->OCIDescriptorFree(d.Lob, OCI_DTYPE_LOB);
}

// Fetches one row per OCIStmtFetch2 into block, up to maxRows, and returns how many rows were
// filled. Rows already in block are reused and overwritten, and block only grows when it is
// shorter.
size_t TOraCursor::Fetch(std::vector<TRow>& block, size_t maxRows) {
    const TOciApi& a = *Conn.Api;
    size_t n = 0;
    while (n < maxRows && !Done) {
        sword rc = a.OCIStmtFetch2(Stmt, Conn.Err, 1, OCI_FETCH_NEXT, 0, OCI_DEFAULT);
        if (rc == OCI_NO_DATA) {
            Done = true;
            break;
        }
        if (!Ok(rc)) RaiseOci(a, Conn.Err, rc, Sql);
        if (block.size() <= n) block.emplace_back();
        TRow& row = block[n++];
        row.resize(Cols.size());
        for (size_t i = 0; i < Cols.size(); ++i) {
            TDefine& d = Defs[i];
            TDBValue& v = row[i];
            // An indicator of -1 means NULL. The value is cleared so that a reused row keeps no
            // old value.
            if (d.Ind == -1) {
                v.Clear();
                continue;
            }
            // The length comes from whichever define call filled it: Len for OCIDefineByPos2, Len2
            // for the older one.
            size_t len = a.OCIDefineByPos2 ? d.Len : d.Len2;
            if (d.Lob) {
                oraub8 total = 0;
                // For CLOB the length counts characters, and for BLOB it counts bytes.
                a.OCILobGetLength2(Conn.Svc, Conn.Err, d.Lob, &total);
                std::string data;
                if (total > 0) {
                    // CLOB lengths count characters: room for four bytes each in AL32UTF8.
                    data.resize(static_cast<size_t>(d.Type == SQLT_CLOB ? total * 4 : total));
                    // For a CLOB, the amount is given in characters and the byte count starts at
                    // 0. For a BLOB, the byte count is the total. After the read, bytes holds what
                    // was actually delivered.
                    oraub8 bytes = d.Type == SQLT_CLOB ? 0 : total, chars = d.Type == SQLT_CLOB ? total : 0;
                    sword lr = a.OCILobRead2(Conn.Svc, Conn.Err, d.Lob, &bytes, &chars, 1, data.data(),
                                             data.size(), OCI_ONE_PIECE, nullptr, nullptr, 0, SQLCS_IMPLICIT);
                    // OCI_NEED_DATA is accepted. What was read so far is kept.
                    if (!Ok(lr) && lr != OCI_NEED_DATA) RaiseOci(a, Conn.Err, lr, Sql);
                    // Trims the four-bytes-per-character reserve down to the bytes actually
                    // delivered.
                    data.resize(static_cast<size_t>(bytes));
                }
                if (d.Type == SQLT_BLOB)
                    v.SetBytes(data);
                else
                    v.SetText(data);
                continue;
            }
            const char* p = d.Buf.data();
            // Timestamps read as date-times (their milliseconds kept), as dates do.
            const TFieldType ft = Cols[i].DataType == ftTimeStamp ? ftDateTime : Cols[i].DataType;
            // RAW and LONG RAW are returned as bytes. Everything else is parsed from its text form
            // by the column's field type.
            if (d.Type == SQLT_BIN || d.Type == SQLT_LBI)
                v.SetBytes(p, len);
            else
                SetValueFromText(v, p, len, ft);
        }
    }
    return n;
}

// --- metadata ---------------------------------------------------------------------------------

std::unique_ptr<IProviderCursor> TOraConnection::OpenMetaData(const std::string& kind, const TStringList& r) {
    // Builds a dictionary query from the restriction values. An empty TABLE_SCHEMA means the
    // session's current schema, and empty filters are left out of the query.
    std::string owner = r.Values("TABLE_SCHEMA"), table = r.Values("TABLE_NAME");
    std::string ownerCond = owner.empty() ? "SYS_CONTEXT('USERENV','CURRENT_SCHEMA')" : ":o";
    std::string sql;
    std::vector<TColumnDesc> cols;
    // Each marker's value is pushed in the same order as the marker is written into sql. The
    // conversion at the end relies on that order.
    std::vector<std::string> values;  // bound in order of the markers
    auto bindOwner = [&] {
        if (!owner.empty()) values.push_back(owner);
    };
    // Adds the table filter and its value only when TABLE_NAME is given.
    auto tableCond = [&](const char* column) -> std::string {
        if (table.empty()) return std::string();
        values.push_back(table);
        return std::string(" and ") + column + " = :t";
    };
    // For "Tables", type "VIEW" lists only views, an empty type lists tables and views joined by
    // union all, and any other type lists only tables. Example: owner HR, table EMP and no type
    // give the values HR, EMP, HR, EMP for the markers :o, :t, :o, :t.
    if (kind == "Tables") {
        std::string type = UpperCase(r.Values("TABLE_TYPE"));
        if (type != "VIEW") {
            sql = "select null, OWNER, TABLE_NAME, 'TABLE' from ALL_TABLES where OWNER = " + ownerCond;
            bindOwner();
            sql += tableCond("TABLE_NAME");
        }
        if (type.empty() || type == "VIEW") {
            std::string views =
                "select null, OWNER, VIEW_NAME, 'VIEW' from ALL_VIEWS where OWNER = " + ownerCond;
            bindOwner();
            views += tableCond("VIEW_NAME");
            sql = sql.empty() ? views : sql + " union all " + views;
        }
        sql += " order by 3";
        cols = {MetaColumn("TABLE_CATALOG"), MetaColumn("TABLE_SCHEMA"), MetaColumn("TABLE_NAME"),
                MetaColumn("TABLE_TYPE")};
    } else if (kind == "Columns") {
        // Only character types get a length. NULLABLE 'Y' becomes 1, otherwise 0.
        sql =
            "select null, OWNER, TABLE_NAME, COLUMN_NAME, COLUMN_ID, lower(DATA_TYPE), "
            "case when DATA_TYPE like '%CHAR%' then CHAR_LENGTH end, DATA_PRECISION, DATA_SCALE, "
            "case when NULLABLE = 'Y' then 1 else 0 end, DATA_DEFAULT from ALL_TAB_COLUMNS where OWNER = " +
            ownerCond;
        bindOwner();
        sql += tableCond("TABLE_NAME");
        std::string col = r.Values("COLUMN_NAME");
        if (!col.empty()) {
            sql += " and COLUMN_NAME = :c";
            values.push_back(col);
        }
        sql += " order by TABLE_NAME, COLUMN_ID";
        cols = ColumnsMetaColumns();
    } else if (kind == "Indexes" || kind == "IndexColumns") {
        bool columns = kind == "IndexColumns";
        // IndexColumns joins each index to its columns and returns DESCEND as SORT_ORDER. Indexes
        // returns one row per index with UNIQUE as 1 or 0.
        sql = columns ? "select null, i.TABLE_OWNER, i.TABLE_NAME, i.INDEX_NAME, c.COLUMN_NAME, "
                        "c.COLUMN_POSITION, c.DESCEND "
                        "from ALL_INDEXES i join ALL_IND_COLUMNS c on c.INDEX_OWNER = i.OWNER and "
                        "c.INDEX_NAME = i.INDEX_NAME "
                        "where i.TABLE_OWNER = "
                      : "select null, i.TABLE_OWNER, i.TABLE_NAME, i.INDEX_NAME, case when i.UNIQUENESS = "
                        "'UNIQUE' then 1 else 0 end "
                        "from ALL_INDEXES i where i.TABLE_OWNER = ";
        sql += ownerCond;
        bindOwner();
        sql += tableCond("i.TABLE_NAME");
        std::string idx = r.Values("INDEX_NAME");
        if (!idx.empty()) {
            sql += " and i.INDEX_NAME = :i";
            values.push_back(idx);
        }
        sql += columns ? " order by 3, 4, 6" : " order by 3, 4";
        cols = columns ? std::vector<TColumnDesc>{MetaColumn("TABLE_CATALOG"),
                                                  MetaColumn("TABLE_SCHEMA"),
                                                  MetaColumn("TABLE_NAME"),
                                                  MetaColumn("INDEX_NAME"),
                                                  MetaColumn("COLUMN_NAME"),
                                                  MetaColumn("COLUMN_POSITION", ftInteger),
                                                  MetaColumn("SORT_ORDER")}
                       : std::vector<TColumnDesc>{MetaColumn("TABLE_CATALOG"), MetaColumn("TABLE_SCHEMA"),
                                                  MetaColumn("TABLE_NAME"), MetaColumn("INDEX_NAME"),
                                                  MetaColumn("UNIQUE", ftInteger)};
    } else {
        // Any other kind is answered with the primary-key columns ('P' constraints), ordered by
        // table and position.
        sql =
            "select null, c.OWNER, c.TABLE_NAME, k.COLUMN_NAME, k.POSITION from ALL_CONSTRAINTS c join "
            "ALL_CONS_COLUMNS k "
            "on k.OWNER = c.OWNER and k.CONSTRAINT_NAME = c.CONSTRAINT_NAME and k.TABLE_NAME = c.TABLE_NAME "
            "where c.CONSTRAINT_TYPE = 'P' and c.OWNER = " +
            ownerCond;
        bindOwner();
        sql += tableCond("c.TABLE_NAME");
        sql += " order by 3, 5";
        cols = {MetaColumn("TABLE_CATALOG"), MetaColumn("TABLE_SCHEMA"), MetaColumn("TABLE_NAME"),
                MetaColumn("COLUMN_NAME"), MetaColumn("COLUMN_POSITION", ftInteger)};
    }
    TParams params;
    // Every value is bound as a string, under a generated name, in the order the values were
    // collected.
    for (size_t i = 0; i < values.size(); ++i) params.Add("m" + std::to_string(i)).SetAsString(values[i]);
    // The ":o", ":t", ... markers become positional ones, bound in the order their values were added.
    TParsedSql q;
    size_t from = 0;
    int k = 0;
    // A colon followed by a letter counts as a marker. Each marker is exactly two characters, so
    // from skips the colon and the one letter.
    for (size_t pos = sql.find(':'); pos != std::string::npos; pos = sql.find(':', pos + 1)) {
        if (pos + 1 >= sql.size() || !std::isalpha(static_cast<unsigned char>(sql[pos + 1]))) continue;
        q.NativeSql.append(sql, from, pos - from);
        q.Positions.push_back(q.NativeSql.size());
        q.NativeSql += "?";
        // The slots are simply 0, 1, 2, … in the order the markers appear, matching the order of
        // params.
        q.Slots.push_back(k++);
        from = pos + 2;
    }
    q.NativeSql.append(sql, from, std::string::npos);
    // The statement refers to q, which lives in this method until the rows are copied.
    TOraStatement bound(*this, q);
    TExecOptions o;
    o.FetchRows = 200;
    TExecResult res;
    bound.Execute(params, 0, o, res);
    // The rows are copied into a memory cursor, so the OCI statement and its cursor can be
    // released when this method returns.
    auto cursor = std::make_unique<TMemoryCursor>(cols);
    std::vector<TRow> block;
    for (;;) {
        size_t n = res.Cursor->Fetch(block, 200);
        if (n == 0) break;
        for (size_t i = 0; i < n; ++i) {
            TRow out(cols.size());
            // Columns the query returns beyond cols are dropped, and NULLs are left as empty
            // values.
            for (size_t c = 0; c < cols.size() && c < block[i].size(); ++c) {
                const TDBValue& v = block[i][c];
                if (v.IsNull()) continue;
                // Integer columns are stored as integers. All other columns are stored as
                // right-trimmed text, which strips the blank padding of CHAR values.
                if (cols[c].DataType == ftInteger)
                    out[c].SetInteger(v.AsLargeInt());
                else
                    out[c].SetText(TrimRight(v.AsString()));
            }
            cursor->AddRow(std::move(out));
        }
    }
    return cursor;
}

// --- loader -------------------------------------------------------------------------------------

class TOraLoader : public IProviderLoader {
public:
    // The INSERT is built once from the table and the columns. It is kept in Parsed because each
    // statement refers to it.
    TOraLoader(TOraConnection& conn, const std::string& table, const std::vector<TLoaderColumn>& cols)
        : Conn(conn), Cols(cols), Parsed(LoaderInsert(table, cols)) {}
    // Prepares a fresh statement for each call and hands the rows to LoadThroughArray, which is
    // how they reach the statement's array execution.
    void Load(const std::vector<TRow>& rows) override {
        TOraStatement st(Conn, Parsed);
        LoadThroughArray(st, Cols, rows);
    }

private:
    // Held by reference, so the loader must not outlive its connection.
    TOraConnection& Conn;
    std::vector<TLoaderColumn> Cols;
    TParsedSql Parsed;
};

std::unique_ptr<IProviderLoader> TOraConnection::CreateLoader(const std::string& table,
                                                              const std::vector<TLoaderColumn>& cols) {
    return std::make_unique<TOraLoader>(*this, table, cols);
}

class TOraProvider : public IProvider {
public:
    // The "?" style matches TParsedSql's Positions, which PositionalSql turns into Oracle's ":n"
    // markers.
    TOraProvider() {
        Desc.Name = "Oracle";
        Desc.ParamStyle = TParamStyle::psQuestion;
    }
    const TProviderInfo& Info() const override { return Desc; }
    std::unique_ptr<IProviderConnection> CreateConnection() override {
        // Each connection is a new TOraConnection. Nothing is loaded or attached until Connect
        // runs.
        return std::make_unique<TOraConnection>();
    }

private:
    TProviderInfo Desc;
};

// Rejects empty parts and parts with parentheses, equals signs, quotes or white space, because
// those would break the descriptor they are pasted into.
bool PlainPart(const std::string& s) {
    return !s.empty() && s.find_first_of("()=\"' \t\r\n") == std::string::npos;
}

}  // namespace

// The candidate list is ORACLE_HOME first, then the homes listed in the oratab file, then bare
// library names for the system loader's search path.
std::vector<std::string> OracleLibraryCandidates(const std::string& oratab) {
    std::vector<std::string> out;
    auto addHome = [&](std::string home) {
        home = Trim(home);
        if (home.empty()) return;
        // The trailing slash is dropped so that "/opt/ora/" and "/opt/ora" produce the same path
        // and are added only once.
        if (home.back() == '/') home.pop_back();
        std::string p = home + "/lib/libclntsh.so";
        if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
    };
    if (const char* h = std::getenv("ORACLE_HOME")) addHome(h);
    // An oratab file that cannot be opened yields no lines, so only the environment home and the
    // bare names remain.
    std::ifstream tab(oratab);
    for (std::string line; std::getline(tab, line);) {
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        // Fields are separated by colons, and the second field is the home. For example,
        // "ORCL:/opt/ora:N" adds "/opt/ora/lib/libclntsh.so".
        std::vector<std::string> parts = SplitString(line, ":");
        if (parts.size() >= 2) addHome(parts[1]);
    }
    // Bare names come last, the unversioned one first and then the versioned ones from newest to
    // oldest.
    for (const char* name : {"libclntsh.so", "libclntsh.so.23.1", "libclntsh.so.21.1", "libclntsh.so.19.1",
                             "libclntsh.so.18.1", "libclntsh.so.12.1", "libclntsh.so.11.1"})
        out.emplace_back(name);
    return out;
}

std::string OracleConnectText(const std::string& server, int connectTimeout) {
    std::string s = Trim(server);
    if (s.empty()) throw EDatabaseError("Oracle: no server (net service name or host:port:sid) given");
    std::vector<std::string> parts = SplitString(s, ":");
    // Fewer than three colon-separated parts means the text is passed on unchanged. The timeout
    // bound then does not appear in the connect text.
    if (parts.size() < 3) return s;  // a net service name, resolved by the client's tnsnames.ora
    std::string host = Trim(parts[0]), port = Trim(parts[1]);
    // Everything after the second colon is kept, including any further colons. Its length is taken
    // from the untrimmed first two parts, which is why they are counted before trimming.
    std::string rest = Trim(s.substr(parts[0].size() + parts[1].size() + 2));
    std::string key = "SID", name = rest;
    // The "sn=" and "sid=" prefixes are matched without regard to case. A value with neither
    // prefix is taken as a SID.
    if (StartsText("sn=", rest)) {
        key = "SERVICE_NAME";
        name = Trim(rest.substr(3));
    } else if (StartsText("sid=", rest)) {
        name = Trim(rest.substr(4));
    }
    int portNo = 0;
    // The host and the name must be plain parts, and the port must be a positive integer. Anything
    // else raises, quoting the whole server text.
    if (!PlainPart(host) || !TryStrToInt(port, portNo) || portNo <= 0 || !PlainPart(name))
        throw EDatabaseError("Oracle: server text \"" + s +
                             "\" is not host:port:sid, host:port:sid=SID or host:port:sn=SERVICE");
    // Both bounds take the same seconds. Example: "db1:1521:sn=ORCL" with 15 gives
    // "(DESCRIPTION=(CONNECT_TIMEOUT=15)(TRANSPORT_CONNECT_TIMEOUT=15)(ADDRESS=(PROTOCOL=TCP)(HOST=db1)(PORT=1521))(CONNECT_DATA=(SERVICE_NAME=ORCL)))".
    const std::string bounds = connectTimeout > 0
                                   ? "(CONNECT_TIMEOUT=" + IntToStr(connectTimeout) +
                                         ")(TRANSPORT_CONNECT_TIMEOUT=" + IntToStr(connectTimeout) + ")"
                                   : std::string();
    return "(DESCRIPTION=" + bounds + "(ADDRESS=(PROTOCOL=TCP)(HOST=" + host + ")(PORT=" + IntToStr(portNo) +
           "))(CONNECT_DATA=(" + key + "=" + name + ")))";
}

// Names are matched without regard to case after trimming, and an empty option means a normal
// connect. An unknown name raises, quoting the option as it was given.
unsigned OracleConnectMode(const std::string& option) {
    struct TMode {
        const char* Name;
        unsigned Mode;
    };
    static const TMode kModes[] = {{"cmNormal", OCI_DEFAULT},   {"cmSYSDBA", OCI_SYSDBA},
                                   {"cmSYSOPER", OCI_SYSOPER},  {"cmSYSASM", OCI_SYSASM},
                                   {"cmSYSBACKUP", OCI_SYSBKP}, {"cmSYSDG", OCI_SYSDGD},
                                   {"cmSYSKM", OCI_SYSKMT}};
    std::string o = Trim(option);
    if (o.empty()) return OCI_DEFAULT;
    for (const auto& m : kModes)
        if (SameText(o, m.Name)) return m.Mode;
    throw EDatabaseError("Oracle: unknown connect mode \"" + option + "\"");
}

// Each call returns a new provider. Its connections load the client library only on Connect.
std::unique_ptr<IProvider> CreateOracleProvider() { return std::make_unique<TOraProvider>(); }

}  // namespace quorlix
