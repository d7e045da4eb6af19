// The ODBC call-level engine shared by the ODBC, SQL Server, Access and DB2 providers. The only
// file that includes <sql.h>/<sqlext.h> (for the types and constants of the interface; the calls
// are resolved at run time from the library the kind's profile loads).
//
// Result columns map to field types by their SQL type through kCliTypes:
//   SQL_CHAR/SQL_WCHAR -> ftFixedChar, SQL_VARCHAR/SQL_WVARCHAR -> ftString (size: column size),
//   SQL_LONGVARCHAR/SQL_WLONGVARCHAR -> ftMemo, SQL_BIT -> ftBoolean, SQL_TINYINT/SQL_SMALLINT ->
//   ftSmallint, SQL_INTEGER -> ftInteger, SQL_BIGINT -> ftLargeint, SQL_REAL/SQL_FLOAT/SQL_DOUBLE
//   -> ftFloat, SQL_NUMERIC/SQL_DECIMAL -> ftFMTBcd (exact text), SQL_TYPE_DATE -> ftDate,
//   SQL_TYPE_TIME -> ftTime, SQL_TYPE_TIMESTAMP -> ftDateTime, SQL_BINARY -> ftBytes,
//   SQL_VARBINARY -> ftVarBytes, SQL_LONGVARBINARY -> ftBlob, SQL_GUID -> ftGuid; SQL Server's own
//   codes: xml (-152) and sql_variant (-150) -> ftMemo, time (-154) -> ftTime, datetimeoffset
//   (-155) -> ftDateTime; any other type -> ftString with the driver's text form.
//
// Parameters: one C type per marker and execution, chosen from the parameter's DataType and its
// values (integers SQL_C_SBIGINT, floats SQL_C_DOUBLE, Booleans SQL_C_BIT, dates and times
// SQL_C_TYPE_DATE/SQL_C_TYPE_TIMESTAMP, bytes SQL_C_BINARY, everything else text); array
// execution binds the rows column-wise with SQL_ATTR_PARAMSET_SIZE and reads the failing row from
// SQL_ATTR_PARAM_STATUS_PTR. Drivers that refuse parameter arrays get the rows one by one inside
// the same unit.
#include "platform/dac/providers/odbc/UOdbcEngine.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>

#include "platform/dac/UClientLibrary.h"
#include "platform/dac/UConnectTimeout.h"
#include "platform/dac/UDBError.h"
#include "platform/dac/UDBKind.h"
#include "platform/dac/UUniParams.h"
#include "platform/dac/UValueWarnings.h"
#include "platform/rtl/UScopeExit.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

// clang-format off
#define QX_CLI_FUNCS(X)                                                                                     \
    X(SQLAllocHandle) X(SQLFreeHandle) X(SQLSetEnvAttr) X(SQLSetConnectAttr) X(SQLConnect)                  \
    X(SQLDriverConnect) X(SQLDisconnect) X(SQLGetInfo) X(SQLGetDiagRec) X(SQLExecDirect) X(SQLPrepare)    \
    X(SQLExecute) X(SQLNumResultCols) X(SQLDescribeCol) X(SQLBindParameter) X(SQLFetch) X(SQLGetData)     \
    X(SQLRowCount) X(SQLMoreResults) X(SQLFreeStmt) X(SQLCloseCursor) X(SQLEndTran) X(SQLSetStmtAttr)     \
    X(SQLTables) X(SQLColumns) X(SQLStatistics) X(SQLPrimaryKeys) X(SQLGetTypeInfo) X(SQLColAttribute)    \
    X(SQLGetConnectAttr)
// clang-format on

// The calls of the interface, resolved from one library.
struct TCliApi {
    QX_CLI_FUNCS(QX_CLIENT_CALL_DECL)
    decltype(&::SQLDataSources) SQLDataSources = nullptr;  // driver managers only
    decltype(&::SQLDrivers) SQLDrivers = nullptr;
};

void ResolveCli(const TClientLibrary& lib, TCliApi& api) {
    QX_CLI_FUNCS(QX_CLIENT_CALL_RESOLVE)
    lib.TryResolve(api.SQLDataSources, "SQLDataSources");
    lib.TryResolve(api.SQLDrivers, "SQLDrivers");
}

const TCliApi& ResolveApi(TClientLibrary& lib) { return lib.Calls(ResolveCli); }

inline SQLCHAR* Chars(const std::string& s) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s.c_str()));
}

// The diagnostic records of a handle as one message (records joined by line breaks).
struct TCliDiag {
    std::string Message;
    std::string SqlState;
    int Native = 0;
};

TCliDiag ReadDiag(const TCliApi& api, SQLSMALLINT type, SQLHANDLE h) {
    TCliDiag d;
    for (SQLSMALLINT i = 1; i < 20; ++i) {
        SQLCHAR state[8] = {0};
        SQLINTEGER native = 0;
        std::vector<SQLCHAR> msg(4096);
        SQLSMALLINT len = 0;
        SQLRETURN rc = api.SQLGetDiagRec(type, h, i, state, &native, msg.data(),
                                         static_cast<SQLSMALLINT>(msg.size()), &len);
        if (!SQL_SUCCEEDED(rc)) break;
        if (i == 1) {
            d.SqlState = reinterpret_cast<char*>(state);
            d.Native = static_cast<int>(native);
        }
        std::string m(reinterpret_cast<char*>(msg.data()),
                      std::min<size_t>(static_cast<size_t>(std::max<SQLSMALLINT>(len, 0)), msg.size() - 1));
        if (!d.Message.empty()) d.Message += "\n";
        d.Message += m;
    }
    return d;
}

// SQLSTATEs of failures that every row meets (EDatabaseError::TargetUnusable): no such table or
// column (the ODBC states, and those of PostgreSQL that its driver passes on), no such schema or
// database, a read-only transaction, no permission on the table.
constexpr const char* kCliTargetStates[] = {"42S02", "42S22", "42P01", "42703",
                                            "3F000", "3D000", "25006", "42501"};

// The one place where a driver's diagnostics become an EDatabaseError (message: the diagnostics'
// own, or what to say when they are empty).
EDatabaseError CliError(const TCliDiag& d, const std::string& fallback, const std::string& sql) {
    EDatabaseError e(d.Message.empty() ? fallback : d.Message, sql, d.Native, d.SqlState);
    for (const char* state : kCliTargetStates)
        if (d.SqlState == state) e.TargetUnusable = true;
    return e;
}

[[noreturn]] void RaiseCli(const TCliApi& api, SQLSMALLINT type, SQLHANDLE h, const std::string& sql,
                           const std::string& fallback = "ODBC call failed") {
    throw CliError(ReadDiag(api, type, h), fallback, sql);
}

// The first diagnostic record of a statement that succeeded with information (SQL_SUCCESS_WITH_INFO)
// and that says a value was not stored as it was sent (UValueWarnings.h): an SQLSTATE of the
// standard's, or, from a driver of a MySQL or MariaDB server, the server's own number of such a
// warning (that driver reports the server's refusals whose SQLSTATE is of class 01 so, as 01000
// with the number: an ENUM member it does not have, a number text with digits an INT drops).
std::optional<TCliDiag> ReadValueDiag(const TCliApi& api, SQLHSTMT h, bool mysqlServer) {
    for (SQLSMALLINT i = 1; i < 20; ++i) {
        SQLCHAR state[8] = {0};
        SQLINTEGER native = 0;
        std::vector<SQLCHAR> msg(4096);
        SQLSMALLINT len = 0;
        if (!SQL_SUCCEEDED(api.SQLGetDiagRec(SQL_HANDLE_STMT, h, i, state, &native, msg.data(),
                                             static_cast<SQLSMALLINT>(msg.size()), &len)))
            break;
        TCliDiag d;
        d.SqlState = reinterpret_cast<char*>(state);
        d.Native = static_cast<int>(native);
        if (!IsCliValueState(d.SqlState) && !(mysqlServer && IsMysqlValueWarning(d.Native))) continue;
        d.Message.assign(
            reinterpret_cast<char*>(msg.data()),
            std::min<size_t>(static_cast<size_t>(std::max<SQLSMALLINT>(len, 0)), msg.size() - 1));
        return d;
    }
    return std::nullopt;
}

struct TCliType {
    SQLSMALLINT Sql;
    TFieldType Field;
};

// clang-format off
constexpr TCliType kCliTypes[] = {
    {SQL_CHAR, ftFixedChar},          {SQL_WCHAR, ftFixedChar},        {SQL_VARCHAR, ftString},
    {SQL_WVARCHAR, ftString},         {SQL_LONGVARCHAR, ftMemo},       {SQL_WLONGVARCHAR, ftMemo},
    {SQL_BIT, ftBoolean},             {SQL_TINYINT, ftSmallint},       {SQL_SMALLINT, ftSmallint},
    {SQL_INTEGER, ftInteger},         {SQL_BIGINT, ftLargeint},        {SQL_REAL, ftFloat},
    {SQL_FLOAT, ftFloat},             {SQL_DOUBLE, ftFloat},           {SQL_NUMERIC, ftFMTBcd},
    {SQL_DECIMAL, ftFMTBcd},          {SQL_TYPE_DATE, ftDate},         {SQL_DATE, ftDate},
    {SQL_TYPE_TIME, ftTime},          {SQL_TIME, ftTime},              {SQL_TYPE_TIMESTAMP, ftDateTime},
    {SQL_TIMESTAMP, ftDateTime},      {SQL_BINARY, ftBytes},           {SQL_VARBINARY, ftVarBytes},
    {SQL_LONGVARBINARY, ftBlob},      {SQL_GUID, ftGuid},              {-152, ftMemo},
    {-150, ftMemo},                   {-154, ftTime},                  {-155, ftDateTime},
};
// clang-format on

TFieldType CliFieldType(SQLSMALLINT sqlType) {
    for (const auto& t : kCliTypes)
        if (t.Sql == sqlType) return t.Field;
    return ftString;
}

// Types a driver reports by an SQL type that is not theirs, told by their type name: the
// PostgreSQL driver's Booleans as texts (its default BoolsAsChar), the MariaDB driver's BIT(n) of
// more than one bit as binary (the number the column holds, as the MySQL provider reads it).
struct TCliNamedType {
    const char* TypeName;  // letter case ignored
    SQLSMALLINT Sql[3];    // the SQL types it comes as (0: none more)
    TFieldType Field;
};

// clang-format off
constexpr TCliNamedType kCliNamedTypes[] = {
    {"bool", {SQL_VARCHAR, SQL_CHAR, SQL_WVARCHAR}, ftBoolean},
    {"bit",  {SQL_BINARY, SQL_VARBINARY, 0},        ftLargeint},
};
// clang-format on

// The SQL types whose columns may be one of kCliNamedTypes (only they need their type name).
bool MayBeNamedType(SQLSMALLINT sqlType) {
    for (const auto& t : kCliNamedTypes)
        for (SQLSMALLINT s : t.Sql)
            if (s != 0 && s == sqlType) return true;
    return false;
}

TFieldType CliFieldType(SQLSMALLINT sqlType, const std::string& typeName) {
    for (const auto& t : kCliNamedTypes)
        if (SameText(typeName, t.TypeName))
            for (SQLSMALLINT s : t.Sql)
                if (s != 0 && s == sqlType) return t.Field;
    return CliFieldType(sqlType);
}

bool IsTextFieldType(TFieldType t) {
    return t == ftString || t == ftFixedChar || t == ftWideString || t == ftFixedWideChar || t == ftMemo ||
           t == ftWideMemo || t == ftFmtMemo || t == ftGuid;
}

// --- handles ----------------------------------------------------------------------------------

// A statement handle shared by a statement and the cursors over its results. Generation counts
// executions: a cursor of an earlier execution is over.
struct TCliStmt {
    const TCliApi* Api = nullptr;
    SQLHSTMT H = SQL_NULL_HSTMT;
    uint64_t Generation = 0;
    ~TCliStmt() {
        if (H != SQL_NULL_HSTMT) Api->SQLFreeHandle(SQL_HANDLE_STMT, H);
    }
};

class TCliCursor;

class TCliConnection : public IProviderConnection {
public:
    explicit TCliConnection(TCliProfile profile) : Profile(std::move(profile)), Unit(Profile.Unit) {}
    ~TCliConnection() override { Disconnect(); }

    void Connect(const TConnectParams& p) override;
    void Disconnect() noexcept override;
    std::unique_ptr<IProviderStatement> Prepare(const TParsedSql& sql, bool persistent) override;
    void StartTransaction() override {
        Release();
        SetAutoCommit(false);
        InBlock = true;
    }
    void Commit() override { EndTran(SQL_COMMIT); }
    void Rollback() override { EndTran(SQL_ROLLBACK); }
    // SQLSTATE class 40 ("transaction rollback": a deadlock victim, a serialization failure): the
    // server has rolled the transaction back; the driver is put back to auto-commit.
    // Also true for the failure of a statement whose changed value rolled the transaction back
    // (RefuseValueWarning).
    bool EndedTransaction(const EDatabaseError& e) override {
        if (UndidTransaction) {
            UndidTransaction = false;
            return true;
        }
        if (!InBlock || e.SqlState.rfind("40", 0) != 0) return false;
        try {
            EndTran(SQL_ROLLBACK);
        } catch (const EDatabaseError&) {
            // Nothing is left to roll back; InBlock is off already.
        }
        return true;
    }
    std::string ServerVersion() override {
        std::string name = Info(SQL_DBMS_NAME), ver = Info(SQL_DBMS_VER);
        return Trim(name + " " + ver);
    }
    std::string ClientVersion() override {
        std::string v = Info(SQL_DRIVER_NAME) + " " + Info(SQL_DRIVER_VER);
        return Trim(v);
    }
    std::vector<std::string> GetDatabaseNames() override;
    std::unique_ptr<IProviderCursor> OpenMetaData(const std::string& kind, const TStringList& r) override;
    std::unique_ptr<IProviderLoader> CreateLoader(const std::string& table,
                                                  const std::vector<TLoaderColumn>& cols) override;

    // Before a statement runs: a driver with one active result at a time gets the open result
    // buffered first.
    void Release();
    std::shared_ptr<TCliStmt> NewStmt() {
        auto s = std::make_shared<TCliStmt>();
        s->Api = Api;
        if (!SQL_SUCCEEDED(Api->SQLAllocHandle(SQL_HANDLE_STMT, Dbc, &s->H))) {
            s->H = SQL_NULL_HSTMT;
            RaiseCli(*Api, SQL_HANDLE_DBC, Dbc, std::string());
        }
        return s;
    }
    // Runs a statement without parameters or results.
    void Exec(const std::string& sql) {
        Release();
        auto s = NewStmt();
        SQLRETURN rc = Api->SQLExecDirect(s->H, Chars(sql), SQL_NTS);
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) RaiseCli(*Api, SQL_HANDLE_STMT, s->H, sql);
    }
    std::string Info(SQLUSMALLINT what) const {
        if (Dbc == SQL_NULL_HDBC) throw EDatabaseError("Connection is not connected");
        char buf[512] = {0};
        SQLSMALLINT len = 0;
        if (!SQL_SUCCEEDED(Api->SQLGetInfo(Dbc, what, buf, sizeof buf, &len))) return std::string();
        return std::string(
            buf, std::min<size_t>(static_cast<size_t>(std::max<SQLSMALLINT>(len, 0)), sizeof buf - 1));
    }
    // A number the driver reports as an SQLUSMALLINT (0 when it reports none). The buffer is
    // larger and zeroed: a driver that writes 4 bytes of it keeps within it, and 2 bytes of a
    // zeroed one read alike (the platforms here are little-endian).
    int SmallIntInfo(SQLUSMALLINT what) const {
        if (Dbc == SQL_NULL_HDBC) throw EDatabaseError("Connection is not connected");
        SQLUINTEGER value = 0;
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(Api->SQLGetInfo(Dbc, what, &value, sizeof value, &length))) return 0;
        return static_cast<int>(length == sizeof(SQLUSMALLINT) ? value & 0xFFFF : value);
    }
    // A bit mask the driver reports as an SQLUINTEGER (0 when it reports none).
    SQLUINTEGER MaskInfo(SQLUSMALLINT what) const {
        SQLUINTEGER value = 0;
        if (!SQL_SUCCEEDED(Api->SQLGetInfo(Dbc, what, &value, sizeof value, nullptr))) return 0;
        return value;
    }
    void SetAutoCommit(bool on) {
        SQLRETURN rc = Api->SQLSetConnectAttr(
            Dbc, SQL_ATTR_AUTOCOMMIT,
            reinterpret_cast<SQLPOINTER>(static_cast<uintptr_t>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)),
            SQL_IS_UINTEGER);
        if (!SQL_SUCCEEDED(rc)) RaiseCli(*Api, SQL_HANDLE_DBC, Dbc, std::string());
    }
    void EndTran(SQLSMALLINT how) {
        Release();
        InBlock = false;
        EndAndAutoCommit(how, "ODBC call failed");
    }
    // Ends the transaction and puts the driver back to auto-commit, also when the end fails.
    void EndAndAutoCommit(SQLSMALLINT how, const char* failure) {
        SQLRETURN rc = Api->SQLEndTran(SQL_HANDLE_DBC, Dbc, how);
        TCliDiag d;
        if (!SQL_SUCCEEDED(rc)) d = ReadDiag(*Api, SQL_HANDLE_DBC, Dbc);
        SetAutoCommit(true);
        if (!SQL_SUCCEEDED(rc)) throw CliError(d, failure, std::string());
    }
    // Runs work as one unit: a transaction of its own outside the caller's, else a savepoint.
    template <class F>
    void Atomic(F&& work) {
        TTransactionGuard unit = OpenUnit();
        {
            const TRestoreOnExit depth(UnitDepth, UnitDepth + 1);
            work();
        }
        unit.Commit();
    }
    // Runs an execution of options: one that refuses the server's warnings about values and would
    // commit on its own runs as a unit, so that what it wrote can be undone.
    template <class F>
    void Refusing(const TExecOptions& options, F&& work) {
        if (options.RefuseValueWarnings && !InBlock && UnitDepth == 0)
            Atomic(work);
        else
            work();
    }
    // After an execution on h that refuses value warnings succeeded with information: raises the
    // diagnostic about a value, if there is one, after undoing what the statement wrote where no
    // unit of ours undoes it: inside the caller's transaction (no savepoint before the statement)
    // the transaction is rolled back, as a server rolls back a deadlock victim's; a statement that
    // changed no row (the driver's report of a refusal) leaves it as it is.
    void RefuseValueWarning(SQLHSTMT h, const std::string& sql) {
        std::optional<TCliDiag> d = ReadValueDiag(*Api, h, MysqlServer);
        if (!d) return;
        SQLLEN affected = -1;
        if (!SQL_SUCCEEDED(Api->SQLRowCount(h, &affected))) affected = -1;
        Api->SQLFreeStmt(h, SQL_CLOSE);
        EDatabaseError e = CliError(*d, d->Message, sql);
        if (UnitDepth == 0 && InBlock && affected != 0) {
            try {
                EndTran(SQL_ROLLBACK);
            } catch (const EDatabaseError&) {
                // A session that cannot roll back is broken, and its transaction goes with it.
                InBlock = false;
            }
            UndidTransaction = true;
        }
        throw e;
    }
    // After an array execution on a MySQL or MariaDB server, which that driver answers as a success
    // with every row's status a success even where the server refused the rows (an error of class
    // 01 in strict mode: none stored) or stored one changed: the server's own record of the
    // statement (SHOW WARNINGS), its first error or warning about a value, with the row its text
    // names (counted from 0 within the array; -1 where it names none).
    std::optional<EDatabaseError> ServerArrayWarning(const std::string& sql);
    // The catalog (database) the session is in; empty where the driver has none.
    std::string CurrentCatalog() const {
        char buf[512] = {0};
        SQLINTEGER len = 0;
        if (!SQL_SUCCEEDED(Api->SQLGetConnectAttr(Dbc, SQL_ATTR_CURRENT_CATALOG, buf, sizeof buf - 1, &len)))
            return std::string();
        return std::string(
            buf, std::min<size_t>(static_cast<size_t>(std::max<SQLINTEGER>(len, 0)), sizeof buf - 1));
    }
    TTransactionGuard OpenUnit() {
        if (InBlock && !Unit.Savepoint.empty()) {
            try {
                return TTransactionGuard(Unit, UnitCalls, true);
            } catch (const EDatabaseError&) {
                // The data source has no savepoints: this unit and the later ones run without one.
                Unit.Savepoint.clear();
            }
        }
        return TTransactionGuard(Unit, UnitCalls, InBlock);
    }
    void CheckWritable(const std::string& sql) const {
        if (ReadOnlyDriver.empty()) return;
        if (StatementStartsWith(sql, {"select", "with"})) return;
        throw EDatabaseError("The " + Profile.KindName + " driver " + ReadOnlyDriver +
                                 " can only read; it cannot run this statement",
                             sql);
    }
    // The search pattern of a catalog call matching exactly this name.
    std::string Pattern(const std::string& name) const {
        if (Escape.empty()) return name;
        std::string out;
        for (char c : name) {
            if (c == '_' || c == '%' || Escape.find(c) == 0) out += Escape;
            out.push_back(c);
        }
        return out;
    }

    TCliProfile Profile;
    TTransactionStatements Unit;  // the profile's, without the savepoint once the data source refused it
    // A unit's own transaction: auto-commit off, then SQLEndTran; savepoints are texts.
    const TTransactionCalls UnitCalls = MakeUnitCalls();
    TTransactionCalls MakeUnitCalls() {
        TTransactionCalls c = TTransactionCalls::Texts([this](const std::string& sql) { Exec(sql); });
        c.Begin = [this] {
            Release();
            SetAutoCommit(false);
        };
        c.Commit = [this] {
            // A commit that fails leaves auto-commit off, since switching it on would commit what
            // is open; the guard rolls back.
            if (!SQL_SUCCEEDED(Api->SQLEndTran(SQL_HANDLE_DBC, Dbc, SQL_COMMIT))) {
                TCliDiag d = ReadDiag(*Api, SQL_HANDLE_DBC, Dbc);
                throw CliError(d, "Commit failed", std::string());
            }
            SetAutoCommit(true);
        };
        c.Rollback = [this] { EndAndAutoCommit(SQL_ROLLBACK, "Rollback failed"); };
        return c;
    }
    const TCliApi* Api = nullptr;
    SQLHENV Env = SQL_NULL_HENV;
    SQLHDBC Dbc = SQL_NULL_HDBC;
    bool Connected = false;
    bool InBlock = false;
    int UnitDepth = 0;              // units of ours (Atomic) open
    bool UndidTransaction = false;  // RefuseValueWarning rolled the caller's transaction back
    bool MysqlServer = false;       // the driver names a MySQL or MariaDB server
    std::string QuoteReported;      // the driver's SQL_IDENTIFIER_QUOTE_CHAR, trimmed
    // The driver's catalogs are the server's databases and it has no schemas (MariaDB's, which
    // refuses a schema argument): the schema a caller names is a catalog.
    bool SchemasAreCatalogs = false;
    bool OneActiveResult = false;
    bool PlainBinary =
        false;  // bind long bytes as SQL_VARBINARY (psqlODBC's LONGVARBINARY is a large object)
    std::string ReadOnlyDriver;
    std::string Escape;  // the catalog calls' search-pattern escape
    std::string QuoteChar = "\"";
    TCliCursor* Active = nullptr;  // not owned: the result being read
};

// --- reading values ---------------------------------------------------------------------------

// Reads column col (1-based) of the current row as its bytes (SQL_C_CHAR without the terminator,
// or SQL_C_BINARY); false for null.
bool GetLong(const TCliApi& api, SQLHSTMT h, SQLUSMALLINT col, bool binary, std::string& out,
             const std::string& sql) {
    out.clear();
    char buf[8192];
    SQLSMALLINT ctype = binary ? SQL_C_BINARY : SQL_C_CHAR;
    size_t term = binary ? 0 : 1;
    for (;;) {
        SQLLEN ind = 0;
        SQLRETURN rc = api.SQLGetData(h, col, ctype, buf, sizeof buf, &ind);
        if (rc == SQL_NO_DATA) return true;
        if (!SQL_SUCCEEDED(rc)) RaiseCli(api, SQL_HANDLE_STMT, h, sql);
        if (ind == SQL_NULL_DATA) return false;
        size_t got;
        if (rc == SQL_SUCCESS_WITH_INFO &&
            (ind == SQL_NO_TOTAL || static_cast<size_t>(ind) + term > sizeof buf))
            got = sizeof buf - term;  // truncated: more follows
        else
            got = static_cast<size_t>(ind);
        out.append(buf, got);
        if (rc == SQL_SUCCESS) return true;
        if (got < sizeof buf - term) return true;
    }
}

void ReadCliValue(const TCliApi& api, SQLHSTMT h, SQLUSMALLINT col, const TColumnDesc& d, SQLSMALLINT sqlType,
                  TDBValue& v, std::string& scratch, const std::string& sql) {
    SQLLEN ind = 0;
    SQLRETURN rc;
    switch (d.DataType) {
        case ftBoolean: {
            unsigned char b = 0;
            rc = api.SQLGetData(h, col, SQL_C_BIT, &b, sizeof b, &ind);
            if (!SQL_SUCCEEDED(rc)) RaiseCli(api, SQL_HANDLE_STMT, h, sql);
            if (ind == SQL_NULL_DATA)
                v.Clear();
            else
                v.SetBoolean(b != 0);
            return;
        }
        case ftSmallint:
        case ftInteger:
        case ftLargeint: {
            if (sqlType == SQL_BINARY || sqlType == SQL_VARBINARY) {
                // A BIT(n) column: its bytes, the most significant first.
                if (!GetLong(api, h, col, true, scratch, sql)) {
                    v.Clear();
                    return;
                }
                uint64_t bits = 0;
                for (unsigned char c : scratch) bits = (bits << 8) | c;
                v.SetInteger(static_cast<int64_t>(bits));
                return;
            }
            SQLBIGINT x = 0;
            rc = api.SQLGetData(h, col, SQL_C_SBIGINT, &x, sizeof x, &ind);
            if (!SQL_SUCCEEDED(rc)) RaiseCli(api, SQL_HANDLE_STMT, h, sql);
            if (ind == SQL_NULL_DATA)
                v.Clear();
            else
                v.SetInteger(static_cast<int64_t>(x));
            return;
        }
        case ftFloat: {
            double x = 0;
            rc = api.SQLGetData(h, col, SQL_C_DOUBLE, &x, sizeof x, &ind);
            if (!SQL_SUCCEEDED(rc)) RaiseCli(api, SQL_HANDLE_STMT, h, sql);
            if (ind == SQL_NULL_DATA)
                v.Clear();
            else
                v.SetFloat(x);
            return;
        }
        case ftDate:
        case ftDateTime:
            if (sqlType != -155) {
                SQL_TIMESTAMP_STRUCT ts{};
                rc = api.SQLGetData(h, col, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind);
                if (!SQL_SUCCEEDED(rc)) RaiseCli(api, SQL_HANDLE_STMT, h, sql);
                if (ind == SQL_NULL_DATA) {
                    v.Clear();
                    return;
                }
                TDateTime x = 0;
                if (TryEncodeDateTime(ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second,
                                      static_cast<int>(std::lround(ts.fraction / 1000000.0)) % 1000, x))
                    v.SetDateTime(x);
                else
                    v.SetText(Format("%04d-%02d-%02d %02d:%02d:%02d", ts.year, ts.month, ts.day, ts.hour,
                                     ts.minute, ts.second));
                return;
            }
            break;
        case ftTime: {
            // As text: SQL_C_TYPE_TIME drops the fraction.
            if (!GetLong(api, h, col, false, scratch, sql)) {
                v.Clear();
                return;
            }
            TDateTime x = 0;
            if (ParseDbDateTime(scratch, x))
                v.SetDateTime(x);
            else
                v.SetText(scratch);
            return;
        }
        default: break;
    }
    bool binary = IsBinaryFieldType(d.DataType);
    if (!GetLong(api, h, col, binary, scratch, sql)) {
        v.Clear();
        return;
    }
    if (binary)
        v.SetBytes(scratch);
    else if (d.DataType == ftDateTime) {
        TDateTime x = 0;
        if (ParseDbDateTime(scratch, x))
            v.SetDateTime(x);
        else
            v.SetText(scratch);
    } else
        v.SetText(scratch);
}

// --- results ----------------------------------------------------------------------------------

class TCliCursor : public TStreamingCursor {
public:
    TCliCursor(TCliConnection& conn, std::shared_ptr<TCliStmt> stmt, SQLSMALLINT cols, const std::string& sql)
        : Conn(conn), Stmt(std::move(stmt)), Gen(Stmt->Generation), Sql(sql) {
        for (SQLSMALLINT i = 1; i <= cols; ++i) {
            SQLCHAR name[512] = {0};
            SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            if (!SQL_SUCCEEDED(Conn.Api->SQLDescribeCol(Stmt->H, static_cast<SQLUSMALLINT>(i), name,
                                                        sizeof name, &nameLen, &type, &size, &digits,
                                                        &nullable)))
                RaiseCli(*Conn.Api, SQL_HANDLE_STMT, Stmt->H, sql);
            TColumnDesc d;
            d.Name.assign(
                reinterpret_cast<char*>(name),
                std::min<size_t>(static_cast<size_t>(std::max<SQLSMALLINT>(nameLen, 0)), sizeof name - 1));
            std::string typeName;
            if (MayBeNamedType(type)) {
                char tn[128] = {0};
                SQLSMALLINT tl = 0;
                if (SQL_SUCCEEDED(Conn.Api->SQLColAttribute(Stmt->H, static_cast<SQLUSMALLINT>(i),
                                                            SQL_DESC_TYPE_NAME, tn, sizeof tn - 1, &tl,
                                                            nullptr)))
                    typeName = tn;
            }
            d.DataType = CliFieldType(type, typeName);
            d.Required = nullable == SQL_NO_NULLS;
            d.NativeType = std::to_string(type);
            if (d.DataType == ftFMTBcd) {
                d.Precision = static_cast<int>(size);
                d.Scale = digits;
                d.Size = digits;
            } else if (d.DataType == ftString || d.DataType == ftFixedChar || d.DataType == ftBytes ||
                       d.DataType == ftVarBytes) {
                d.Size = size > 0x7fffffff ? 0 : static_cast<int>(size);
            }
            Cols.push_back(d);
            Types.push_back(type);
        }
        Open = true;
        Conn.Active = this;
    }
    ~TCliCursor() override { Finish(); }
    const std::vector<TColumnDesc>& Columns() const override { return Cols; }

private:
    bool Streaming() const override { return Open; }
    bool ReadRow(TRow& row) override {
        if (Stmt->Generation != Gen) {  // the statement ran again: this result is gone
            Finish();
            return false;
        }
        SQLRETURN rc = Conn.Api->SQLFetch(Stmt->H);
        if (rc == SQL_NO_DATA) {
            Finish();
            return false;
        }
        if (!SQL_SUCCEEDED(rc)) {
            TCliDiag d = ReadDiag(*Conn.Api, SQL_HANDLE_STMT, Stmt->H);
            Finish();
            throw CliError(d, d.Message, Sql);
        }
        row.resize(Cols.size());
        for (size_t i = 0; i < Cols.size(); ++i)
            ReadCliValue(*Conn.Api, Stmt->H, static_cast<SQLUSMALLINT>(i + 1), Cols[i], Types[i], row[i],
                         Scratch, Sql);
        return true;
    }
    void Finish() {
        if (!Open) return;
        Open = false;
        if (Stmt->Generation == Gen) Conn.Api->SQLFreeStmt(Stmt->H, SQL_CLOSE);
        if (Conn.Active == this) Conn.Active = nullptr;
    }
    TCliConnection& Conn;
    std::shared_ptr<TCliStmt> Stmt;
    uint64_t Gen;
    std::string Sql;
    std::vector<TColumnDesc> Cols;
    std::vector<SQLSMALLINT> Types;
    std::string Scratch;
    bool Open = false;
};

void TCliConnection::Release() {
    if (Active && OneActiveResult) Active->Detach();
}

// Reads every row of a catalog call's result as texts (nullopt for null).
using TTextRows = std::vector<std::vector<std::optional<std::string>>>;

TTextRows ReadTextRows(const TCliApi& api, SQLHSTMT h, const std::string& what) {
    TTextRows rows;
    SQLSMALLINT n = 0;
    api.SQLNumResultCols(h, &n);
    std::string s;
    for (;;) {
        SQLRETURN rc = api.SQLFetch(h);
        if (rc == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(rc)) RaiseCli(api, SQL_HANDLE_STMT, h, what);
        std::vector<std::optional<std::string>> row(static_cast<size_t>(n));
        for (SQLSMALLINT i = 1; i <= n; ++i)
            if (GetLong(api, h, static_cast<SQLUSMALLINT>(i), false, s, what))
                row[static_cast<size_t>(i - 1)] = s;
        rows.push_back(std::move(row));
    }
    api.SQLFreeStmt(h, SQL_CLOSE);
    return rows;
}

std::optional<EDatabaseError> TCliConnection::ServerArrayWarning(const std::string& sql) {
    static const std::string kShow = "SHOW WARNINGS";
    Release();
    auto s = NewStmt();
    if (!SQL_SUCCEEDED(Api->SQLExecDirect(s->H, Chars(kShow), SQL_NTS)))
        RaiseCli(*Api, SQL_HANDLE_STMT, s->H, kShow);
    for (const auto& row : ReadTextRows(*Api, s->H, kShow)) {
        if (row.size() < 3 || !row[0] || !row[1]) continue;
        const int code = StrToIntDef(*row[1], 0);
        if (!SameText(*row[0], "Error") && !IsMysqlValueWarning(code)) continue;
        const std::string message = row[2] ? *row[2] : std::string();
        EDatabaseError e(message, sql, code);
        e.FailedRow = RowOfMysqlMessage(message);
        return e;
    }
    return std::nullopt;
}

// The names of a result's columns, in order.
std::vector<std::string> ResultColumnNames(const TCliApi& api, SQLHSTMT h) {
    SQLSMALLINT n = 0;
    api.SQLNumResultCols(h, &n);
    std::vector<std::string> names;
    for (SQLSMALLINT i = 1; i <= n; ++i) {
        SQLCHAR name[256] = {0};
        SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        if (!SQL_SUCCEEDED(api.SQLDescribeCol(h, static_cast<SQLUSMALLINT>(i), name, sizeof name, &nameLen,
                                              &type, &size, &digits, &nullable)))
            nameLen = 0;
        names.emplace_back(
            reinterpret_cast<char*>(name),
            std::min<size_t>(static_cast<size_t>(std::max<SQLSMALLINT>(nameLen, 0)), sizeof name - 1));
    }
    return names;
}

// --- parameters -------------------------------------------------------------------------------

enum class TBindKind { Text, Integer, Float, Boolean, Date, Timestamp, Binary };

// The buffers of one marker for `count` rows, bound column-wise.
struct TBindColumn {
    TBindKind Kind = TBindKind::Text;
    SQLLEN Stride = 0;
    std::vector<char> Data;
    std::vector<SQLLEN> Ind;
};

TBindKind ChooseKind(const TParam& p, size_t offset, size_t count) {
    if (IsBinaryFieldType(p.DataType)) return TBindKind::Binary;
    if (IsTextFieldType(p.DataType)) {
        for (size_t r = offset; r < offset + count; ++r)
            if (p.Items(r).Value().Kind() == TValueKind::vkBytes && p.DataType != ftMemo &&
                p.DataType != ftWideMemo && p.DataType != ftString)
                return TBindKind::Binary;
        return TBindKind::Text;
    }
    bool any = false, ints = true, floats = true, bools = true, dates = true, bytes = false;
    for (size_t r = offset; r < offset + count; ++r) {
        TValueKind k = p.Items(r).Value().Kind();
        if (k == TValueKind::vkNull) continue;
        any = true;
        ints = ints && k == TValueKind::vkInteger;
        floats = floats && (k == TValueKind::vkFloat || k == TValueKind::vkInteger);
        bools = bools && k == TValueKind::vkBoolean;
        dates = dates && k == TValueKind::vkDateTime;
        bytes = bytes || k == TValueKind::vkBytes;
    }
    if (bytes) return TBindKind::Binary;
    if (!any) {
        switch (p.DataType) {
            case ftSmallint:
            case ftInteger:
            case ftWord:
            case ftLargeint:
            case ftAutoInc: return TBindKind::Integer;
            case ftFloat:
            case ftCurrency: return TBindKind::Float;
            case ftBoolean: return TBindKind::Boolean;
            case ftDate: return TBindKind::Date;
            case ftDateTime:
            case ftTimeStamp: return TBindKind::Timestamp;
            default: return TBindKind::Text;
        }
    }
    if (ints) return TBindKind::Integer;
    if (floats) return TBindKind::Float;
    if (bools) return TBindKind::Boolean;
    if (dates && p.DataType != ftTime) return p.DataType == ftDate ? TBindKind::Date : TBindKind::Timestamp;
    return TBindKind::Text;
}

std::string TextOf(const TDBValue& v, TFieldType type) {
    switch (v.Kind()) {
        case TValueKind::vkText:
        case TValueKind::vkBytes: return v.RawText();
        case TValueKind::vkBoolean: return v.RawInteger() ? "1" : "0";
        case TValueKind::vkDateTime: return DateTimeBindText(v.RawFloat(), type);
        default: return v.AsString();
    }
}

class TCliStatement : public IProviderStatement {
public:
    TCliStatement(TCliConnection& conn, const TParsedSql& sql, bool persistent)
        : Conn(conn), Parsed(sql), Persistent(persistent) {}

    void Execute(const TParams& params, size_t row, const TExecOptions& options,
                 TExecResult& result) override {
        Conn.CheckWritable(Parsed.NativeSql);
        Conn.Refusing(options, [&] { ExecuteOnce(params, row, options, result); });
    }

    void ExecuteArray(const TParams& params, size_t count, size_t offset, const TExecOptions& options,
                      TExecResult& result) override {
        Conn.CheckWritable(Parsed.NativeSql);
        try {
            RunArray(params, count, offset, options, result);
        } catch (EDatabaseError& e) {
            // Drivers differ in what their row status arrays say after a failure (some mark every
            // row, some the last one processed): the failing row is found by running the rows one
            // by one in a unit that is always undone.
            if (count > 1 && ArrayFailed) e.FailedRow = ProbeFailedRow(params, count, offset, options);
            throw;
        }
    }

private:
    void ExecuteOnce(const TParams& params, size_t row, const TExecOptions& options, TExecResult& result) {
        Begin();
        SQLRETURN rc;
        if (Parsed.Slots.empty() && !Persistent) {
            rc = Conn.Api->SQLExecDirect(Stmt->H, Chars(Parsed.NativeSql), SQL_NTS);
        } else {
            EnsurePrepared();
            Bind(params, 1, row);
            rc = Conn.Api->SQLExecute(Stmt->H);
        }
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
            RaiseCli(*Conn.Api, SQL_HANDLE_STMT, Stmt->H, Parsed.NativeSql);
        if (rc == SQL_SUCCESS_WITH_INFO && options.RefuseValueWarnings)
            Conn.RefuseValueWarning(Stmt->H, Parsed.NativeSql);
        CollectResults(result);
    }

    int64_t ProbeFailedRow(const TParams& params, size_t count, size_t offset, const TExecOptions& options) {
        struct TUndo {};
        int64_t found = -1;
        try {
            Conn.Atomic([&] {
                for (size_t r = offset; r < offset + count; ++r) {
                    TExecResult one;
                    try {
                        Execute(params, r, options, one);
                    } catch (const EDatabaseError&) {
                        found = static_cast<int64_t>(r);
                        break;
                    }
                }
                throw TUndo{};
            });
        } catch (const TUndo&) {
            // the probe's rows are undone
        } catch (const EDatabaseError&) {
            // the session cannot tell: the row stays unknown
        }
        return found;
    }

    void RunArray(const TParams& params, size_t count, size_t offset, const TExecOptions& options,
                  TExecResult& result) {
        ArrayFailed = false;
        int64_t total = 0;
        Conn.Atomic([&] {
            Begin();
            EnsurePrepared();
            if (!Parsed.Slots.empty() && count > 1 && ArraysWork) {
                std::vector<SQLUSMALLINT> status(count, SQL_PARAM_UNUSED);
                SQLULEN processed = 0;
                bool ok = SQL_SUCCEEDED(
                    Conn.Api->SQLSetStmtAttr(Stmt->H, SQL_ATTR_PARAMSET_SIZE,
                                             reinterpret_cast<SQLPOINTER>(static_cast<uintptr_t>(count)), 0));
                if (ok) {
                    Conn.Api->SQLSetStmtAttr(Stmt->H, SQL_ATTR_PARAM_STATUS_PTR, status.data(), 0);
                    Conn.Api->SQLSetStmtAttr(Stmt->H, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0);
                    Bind(params, count, offset);
                    SQLRETURN rc = Conn.Api->SQLExecute(Stmt->H);
                    bool failed = !SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA;
                    // Inside the unit: a diagnostic about a value fails (and undoes) every row.
                    std::optional<TCliDiag> valueDiag;
                    if (!failed && rc == SQL_SUCCESS_WITH_INFO && options.RefuseValueWarnings) {
                        valueDiag = ReadValueDiag(*Conn.Api, Stmt->H, Conn.MysqlServer);
                        failed = valueDiag.has_value();
                    }
                    int64_t bad = -1;
                    for (size_t i = 0; i < count && i < processed; ++i)
                        if (status[i] == SQL_PARAM_ERROR ||
                            (valueDiag && status[i] == SQL_PARAM_SUCCESS_WITH_INFO)) {
                            bad = static_cast<int64_t>(i);
                            break;
                        }
                    if (!failed && bad >= 0) failed = true;
                    if (failed) {
                        ArrayFailed = true;
                        TCliDiag d = valueDiag ? *valueDiag : ReadDiag(*Conn.Api, SQL_HANDLE_STMT, Stmt->H);
                        if (bad < 0 && processed > 0 && processed <= count)
                            bad = static_cast<int64_t>(processed) - 1;
                        ResetArray();
                        EDatabaseError e = CliError(d, "Array execution failed", Parsed.NativeSql);
                        e.FailedRow = bad >= 0 ? static_cast<int64_t>(offset) + bad : -1;
                        throw e;
                    }
                    TExecResult one;
                    CollectResults(one);
                    ResetArray();
                    if (options.RefuseValueWarnings && Conn.MysqlServer) {
                        if (std::optional<EDatabaseError> e = Conn.ServerArrayWarning(Parsed.NativeSql)) {
                            ArrayFailed = true;
                            if (e->FailedRow >= static_cast<int64_t>(count)) e->FailedRow = -1;
                            if (e->FailedRow >= 0) e->FailedRow += static_cast<int64_t>(offset);
                            throw *e;
                        }
                    }
                    total = one.RowsAffected >= 0 ? one.RowsAffected : static_cast<int64_t>(count);
                    result.LastInsertId = one.LastInsertId;
                    return;
                }
                ArraysWork = false;  // the driver takes one row per execution
            }
            TExecResult rows;
            ExecuteRowByRow(*this, params, count, offset, options, rows);
            total = rows.RowsAffected;
            result.LastInsertId = rows.LastInsertId;
        });
        result.RowsAffected = total;
    }

    // A fresh start for an execution: the session free for it, the earlier result closed.
    void Begin() {
        Conn.Release();
        if (!Stmt) Stmt = Conn.NewStmt();
        ++Stmt->Generation;
        Conn.Api->SQLFreeStmt(Stmt->H, SQL_CLOSE);
    }
    void EnsurePrepared() {
        if (Prepared) return;
        if (!SQL_SUCCEEDED(Conn.Api->SQLPrepare(Stmt->H, Chars(Parsed.NativeSql), SQL_NTS)))
            RaiseCli(*Conn.Api, SQL_HANDLE_STMT, Stmt->H, Parsed.NativeSql);
        Prepared = true;
    }
    void ResetArray() {
        Conn.Api->SQLSetStmtAttr(Stmt->H, SQL_ATTR_PARAMSET_SIZE,
                                 reinterpret_cast<SQLPOINTER>(static_cast<uintptr_t>(1)), 0);
        Conn.Api->SQLSetStmtAttr(Stmt->H, SQL_ATTR_PARAM_STATUS_PTR, nullptr, 0);
        Conn.Api->SQLSetStmtAttr(Stmt->H, SQL_ATTR_PARAMS_PROCESSED_PTR, nullptr, 0);
    }

    void CollectResults(TExecResult& result) {
        SQLSMALLINT cols = 0;
        Conn.Api->SQLNumResultCols(Stmt->H, &cols);
        if (cols > 0) {
            result.Cursor = std::make_unique<TCliCursor>(Conn, Stmt, cols, Parsed.NativeSql);
            return;
        }
        // A batch reports one count per statement (or per parameter row): the sum is the answer.
        int64_t total = -1;
        for (;;) {
            SQLLEN n = -1;
            if (SQL_SUCCEEDED(Conn.Api->SQLRowCount(Stmt->H, &n)) && n >= 0)
                total = (total < 0 ? 0 : total) + n;
            SQLRETURN rc = Conn.Api->SQLMoreResults(Stmt->H);
            if (rc == SQL_NO_DATA || rc == SQL_INVALID_HANDLE) break;
            if (!SQL_SUCCEEDED(rc)) RaiseCli(*Conn.Api, SQL_HANDLE_STMT, Stmt->H, Parsed.NativeSql);
            SQLSMALLINT more = 0;
            Conn.Api->SQLNumResultCols(Stmt->H, &more);
            if (more > 0) {
                Conn.Api->SQLFreeStmt(Stmt->H, SQL_CLOSE);
                break;
            }
        }
        Conn.Api->SQLFreeStmt(Stmt->H, SQL_CLOSE);
        result.RowsAffected = total;
        if (!Conn.Profile.LastIdentitySql.empty() && StatementStartsWith(Parsed.NativeSql, {"insert"}) &&
            total > 0) {
            auto s = Conn.NewStmt();
            if (SQL_SUCCEEDED(Conn.Api->SQLExecDirect(s->H, Chars(Conn.Profile.LastIdentitySql), SQL_NTS))) {
                TTextRows rows = ReadTextRows(*Conn.Api, s->H, Conn.Profile.LastIdentitySql);
                if (!rows.empty() && !rows[0].empty() && rows[0][0])
                    result.LastInsertId = static_cast<int64_t>(std::llround(std::atof(rows[0][0]->c_str())));
            }
        }
    }

    void Bind(const TParams& params, size_t count, size_t offset) {
        Conn.Api->SQLFreeStmt(Stmt->H, SQL_RESET_PARAMS);
        size_t n = Parsed.Slots.size();
        Columns.assign(n, TBindColumn{});
        for (size_t k = 0; k < n; ++k) {
            const TParam& p = params[static_cast<size_t>(Parsed.Slots[k])];
            TBindColumn& c = Columns[k];
            c.Kind = ChooseKind(p, offset, count);
            c.Ind.assign(count, 0);
            SQLSMALLINT ctype = SQL_C_CHAR, stype = SQL_VARCHAR, digits = 0;
            SQLULEN colSize = 0;
            switch (c.Kind) {
                case TBindKind::Integer:
                    c.Stride = sizeof(SQLBIGINT);
                    ctype = SQL_C_SBIGINT;
                    stype = SQL_BIGINT;
                    colSize = 19;
                    break;
                case TBindKind::Float:
                    c.Stride = sizeof(double);
                    ctype = SQL_C_DOUBLE;
                    stype = SQL_DOUBLE;
                    colSize = 15;
                    break;
                case TBindKind::Boolean:
                    c.Stride = 1;
                    ctype = SQL_C_BIT;
                    stype = SQL_BIT;
                    colSize = 1;
                    break;
                case TBindKind::Date:
                    c.Stride = sizeof(SQL_DATE_STRUCT);
                    ctype = SQL_C_TYPE_DATE;
                    stype = SQL_TYPE_DATE;
                    colSize = 10;
                    break;
                case TBindKind::Timestamp:
                    c.Stride = sizeof(SQL_TIMESTAMP_STRUCT);
                    ctype = SQL_C_TYPE_TIMESTAMP;
                    stype = SQL_TYPE_TIMESTAMP;
                    colSize = 23;
                    digits = 3;
                    break;
                case TBindKind::Text:
                case TBindKind::Binary: {
                    size_t longest = 0;
                    for (size_t r = 0; r < count; ++r) {
                        const TDBValue& v = p.Items(offset + r).Value();
                        if (!v.IsNull()) longest = std::max(longest, TextOf(v, p.DataType).size());
                    }
                    bool bin = c.Kind == TBindKind::Binary;
                    c.Stride = static_cast<SQLLEN>(longest + (bin ? 0 : 1));
                    if (c.Stride == 0) c.Stride = 1;
                    ctype = bin ? SQL_C_BINARY : SQL_C_CHAR;
                    bool isLong = longest > (bin ? 8000u : 4000u);
                    if (bin)
                        stype = isLong && !Conn.PlainBinary ? SQL_LONGVARBINARY : SQL_VARBINARY;
                    else if (Conn.Profile.WideTextParams)
                        stype = isLong ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
                    else
                        stype = isLong ? SQL_LONGVARCHAR : SQL_VARCHAR;
                    colSize = std::max<size_t>(longest, 1);
                    break;
                }
            }
            c.Data.assign(static_cast<size_t>(c.Stride) * count, 0);
            for (size_t r = 0; r < count; ++r) {
                const TDBValue& v = p.Items(offset + r).Value();
                char* dst = c.Data.data() + static_cast<size_t>(c.Stride) * r;
                if (v.IsNull()) {
                    c.Ind[r] = SQL_NULL_DATA;
                    continue;
                }
                switch (c.Kind) {
                    case TBindKind::Integer: {
                        SQLBIGINT x = v.Kind() == TValueKind::vkInteger ? v.RawInteger() : v.AsLargeInt();
                        std::memcpy(dst, &x, sizeof x);
                        c.Ind[r] = sizeof x;
                        break;
                    }
                    case TBindKind::Float: {
                        double x = v.AsFloat();
                        std::memcpy(dst, &x, sizeof x);
                        c.Ind[r] = sizeof x;
                        break;
                    }
                    case TBindKind::Boolean:
                        *dst = v.AsBoolean() ? 1 : 0;
                        c.Ind[r] = 1;
                        break;
                    case TBindKind::Date:
                    case TBindKind::Timestamp: {
                        TDateTime t = v.AsDateTime();
                        int y, mo, d, h, mi, s, ms;
                        DecodeDate(t, y, mo, d);
                        DecodeTime(t, h, mi, s, ms);
                        if (c.Kind == TBindKind::Date) {
                            SQL_DATE_STRUCT x{static_cast<SQLSMALLINT>(y), static_cast<SQLUSMALLINT>(mo),
                                              static_cast<SQLUSMALLINT>(d)};
                            std::memcpy(dst, &x, sizeof x);
                            c.Ind[r] = sizeof x;
                        } else {
                            SQL_TIMESTAMP_STRUCT x{};
                            x.year = static_cast<SQLSMALLINT>(y);
                            x.month = static_cast<SQLUSMALLINT>(mo);
                            x.day = static_cast<SQLUSMALLINT>(d);
                            x.hour = static_cast<SQLUSMALLINT>(h);
                            x.minute = static_cast<SQLUSMALLINT>(mi);
                            x.second = static_cast<SQLUSMALLINT>(s);
                            x.fraction = static_cast<SQLUINTEGER>(ms) * 1000000u;
                            std::memcpy(dst, &x, sizeof x);
                            c.Ind[r] = sizeof x;
                        }
                        break;
                    }
                    case TBindKind::Text:
                    case TBindKind::Binary: {
                        std::string t = TextOf(v, p.DataType);
                        std::memcpy(dst, t.data(), t.size());
                        c.Ind[r] = static_cast<SQLLEN>(t.size());
                        break;
                    }
                }
            }
            SQLRETURN rc =
                Conn.Api->SQLBindParameter(Stmt->H, static_cast<SQLUSMALLINT>(k + 1), SQL_PARAM_INPUT, ctype,
                                           stype, colSize, digits, c.Data.data(), c.Stride, c.Ind.data());
            if (!SQL_SUCCEEDED(rc)) RaiseCli(*Conn.Api, SQL_HANDLE_STMT, Stmt->H, Parsed.NativeSql);
        }
        if (count > 1)
            Conn.Api->SQLSetStmtAttr(
                Stmt->H, SQL_ATTR_PARAM_BIND_TYPE,
                reinterpret_cast<SQLPOINTER>(static_cast<uintptr_t>(SQL_PARAM_BIND_BY_COLUMN)), 0);
    }

    TCliConnection& Conn;
    const TParsedSql& Parsed;  // the caller's (see IProviderConnection::Prepare)
    bool Persistent;
    std::shared_ptr<TCliStmt> Stmt;
    bool Prepared = false;
    bool ArraysWork = true;
    bool ArrayFailed = false;  // the last failure came from a parameter array, not a single row
    std::vector<TBindColumn> Columns;
};

// --- connection -------------------------------------------------------------------------------

void TCliConnection::Connect(const TConnectParams& p) {
    TClientLibrary& lib = Profile.LoadLibrary(p);
    Api = &ResolveApi(lib);
    TCliConnectTarget target = Profile.Target(p);
    if (!SQL_SUCCEEDED(Api->SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &Env))) {
        Env = SQL_NULL_HENV;
        throw EDatabaseError(Profile.KindName + ": cannot allocate an environment handle in " + lib.Path());
    }
    Api->SQLSetEnvAttr(Env, SQL_ATTR_ODBC_VERSION,
                       reinterpret_cast<SQLPOINTER>(static_cast<uintptr_t>(SQL_OV_ODBC3)), 0);
    if (!SQL_SUCCEEDED(Api->SQLAllocHandle(SQL_HANDLE_DBC, Env, &Dbc))) {
        Dbc = SQL_NULL_HDBC;
        TCliDiag d = ReadDiag(*Api, SQL_HANDLE_ENV, Env);
        Api->SQLFreeHandle(SQL_HANDLE_ENV, Env);
        Env = SQL_NULL_HENV;
        throw EDatabaseError(d.Message.empty() ? Profile.KindName + ": cannot allocate a connection handle"
                                               : d.Message);
    }
    // The login timeout covers the driver's whole connect and ends with it; the connection timeout
    // (SQL_ATTR_CONNECTION_TIMEOUT) is left alone, as it would stay on every later statement.
    const TConnectDeadline deadline(ConnectTimeoutSeconds(p.Options) * 1000);
    Api->SQLSetConnectAttr(
        Dbc, SQL_ATTR_LOGIN_TIMEOUT,
        reinterpret_cast<SQLPOINTER>(static_cast<uintptr_t>(deadline.Milliseconds() / 1000)), 0);
    SQLRETURN rc;
    if (!target.Dsn.empty()) {
        rc = Api->SQLConnect(Dbc, Chars(target.Dsn), SQL_NTS, Chars(target.Username), SQL_NTS,
                             Chars(target.Password), SQL_NTS);
    } else {
        std::vector<SQLCHAR> out(2048);
        SQLSMALLINT outLen = 0;
        rc = Api->SQLDriverConnect(Dbc, nullptr, Chars(target.ConnectionString), SQL_NTS, out.data(),
                                   static_cast<SQLSMALLINT>(out.size()), &outLen, SQL_DRIVER_NOPROMPT);
    }
    if (!SQL_SUCCEEDED(rc)) {
        TCliDiag d = ReadDiag(*Api, SQL_HANDLE_DBC, Dbc);
        Api->SQLFreeHandle(SQL_HANDLE_DBC, Dbc);
        Api->SQLFreeHandle(SQL_HANDLE_ENV, Env);
        Dbc = SQL_NULL_HDBC;
        Env = SQL_NULL_HENV;
        const std::string message = d.Message.empty() ? Profile.KindName + ": the connect failed" : d.Message;
        // HYT00/HYT01: the driver's own timeout; a driver may report it otherwise, but it gives up
        // only when the bound has passed.
        if (!target.Server.empty() && (d.SqlState == "HYT00" || d.SqlState == "HYT01" || deadline.UsedUp()))
            throw NoAnswerError(target.Server, deadline.Milliseconds(), message);
        throw EDatabaseError(message, std::string(), d.Native, d.SqlState);
    }
    Connected = true;
    InBlock = false;
    SQLUSMALLINT active = 0;
    if (SQL_SUCCEEDED(Api->SQLGetInfo(Dbc, SQL_MAX_CONCURRENT_ACTIVITIES, &active, sizeof active, nullptr)))
        OneActiveResult = active == 1;
    std::string driver = Info(SQL_DRIVER_NAME);
    PlainBinary = ContainsText(driver, "psqlodbc");
    Escape = Info(SQL_SEARCH_PATTERN_ESCAPE);
    QuoteReported = Trim(Info(SQL_IDENTIFIER_QUOTE_CHAR));
    QuoteChar = QuoteReported.empty() ? std::string("\"") : QuoteReported;
    SchemasAreCatalogs = MaskInfo(SQL_SCHEMA_USAGE) == 0 && MaskInfo(SQL_CATALOG_USAGE) != 0;
    ReadOnlyDriver.clear();
    for (const auto& ro : Profile.ReadOnlyDrivers)
        if (ContainsText(driver, ro)) ReadOnlyDriver = driver;
    const std::string dbms = Trim(Info(SQL_DBMS_NAME));
    MysqlServer = DBKindOfDbmsName(dbms) == TDBKind::dkMySQL;
    UndidTransaction = false;
    UnitDepth = 0;
    if (Profile.SessionStatements) {
        try {
            for (const std::string& sql : Profile.SessionStatements(dbms)) Exec(sql);
        } catch (const EDatabaseError&) {
            Disconnect();
            throw;
        }
    }
}

void TCliConnection::Disconnect() noexcept {
    if (Active) {
        Active = nullptr;  // its statement handle goes with the connection
    }
    if (Dbc != SQL_NULL_HDBC) {
        if (Connected) {
            if (InBlock) Api->SQLEndTran(SQL_HANDLE_DBC, Dbc, SQL_ROLLBACK);
            Api->SQLDisconnect(Dbc);
        }
        Api->SQLFreeHandle(SQL_HANDLE_DBC, Dbc);
        Dbc = SQL_NULL_HDBC;
    }
    if (Env != SQL_NULL_HENV) {
        Api->SQLFreeHandle(SQL_HANDLE_ENV, Env);
        Env = SQL_NULL_HENV;
    }
    Connected = false;
    InBlock = false;
}

std::unique_ptr<IProviderStatement> TCliConnection::Prepare(const TParsedSql& sql, bool persistent) {
    if (!Connected) throw EDatabaseError("Connection is not connected");
    return std::make_unique<TCliStatement>(*this, sql, persistent);
}

std::vector<std::string> TCliConnection::GetDatabaseNames() {
    Release();
    auto s = NewStmt();
    std::string all = SQL_ALL_CATALOGS, none;
    if (!SQL_SUCCEEDED(
            Api->SQLTables(s->H, Chars(all), SQL_NTS, Chars(none), 0, Chars(none), 0, Chars(none), 0)))
        RaiseCli(*Api, SQL_HANDLE_STMT, s->H, "SQLTables");
    std::vector<std::string> out;
    for (auto& row : ReadTextRows(*Api, s->H, "SQLTables"))
        if (!row.empty() && row[0] && std::find(out.begin(), out.end(), *row[0]) == out.end())
            out.push_back(*row[0]);
    return out;
}

// --- metadata ---------------------------------------------------------------------------------

const std::vector<TColumnDesc>& MetaColumns(const std::string& kind) {
    static const std::map<std::string, std::vector<TColumnDesc>> cols = {
        {"Tables",
         {MetaColumn("TABLE_CATALOG"), MetaColumn("TABLE_SCHEMA"), MetaColumn("TABLE_NAME"),
          MetaColumn("TABLE_TYPE")}},
        {"Columns", ColumnsMetaColumns()},
        {"Indexes",
         {MetaColumn("TABLE_CATALOG"), MetaColumn("TABLE_SCHEMA"), MetaColumn("TABLE_NAME"),
          MetaColumn("INDEX_NAME"), MetaColumn("UNIQUE", ftInteger)}},
        {"IndexColumns",
         {MetaColumn("TABLE_CATALOG"), MetaColumn("TABLE_SCHEMA"), MetaColumn("TABLE_NAME"),
          MetaColumn("INDEX_NAME"), MetaColumn("COLUMN_NAME"), MetaColumn("COLUMN_POSITION", ftInteger),
          MetaColumn("SORT_ORDER")}},
        {"SpecialColumns",
         {MetaColumn("TABLE_CATALOG"), MetaColumn("TABLE_SCHEMA"), MetaColumn("TABLE_NAME"),
          MetaColumn("COLUMN_NAME"), MetaColumn("COLUMN_POSITION", ftInteger)}},
        {"DataTypes",
         {MetaColumn("TYPE_NAME"), MetaColumn("DATA_TYPE", ftInteger), MetaColumn("COLUMN_SIZE", ftLargeint),
          MetaColumn("CREATE_PARAMS"), MetaColumn("AUTO_UNIQUE_VALUE", ftInteger)}},
        {"ServerInfo",
         {MetaColumn("DBMS_NAME"), MetaColumn("MAX_TABLE_NAME_LENGTH", ftInteger),
          MetaColumn("MAX_COLUMN_NAME_LENGTH", ftInteger), MetaColumn("IDENTIFIER_QUOTE_CHAR")}},
    };
    return cols.at(kind);
}

TDBValue TextOrNull(const std::optional<std::string>& s) { return s ? TDBValue::Text(*s) : TDBValue(); }
TDBValue IntOrNull(const std::optional<std::string>& s) {
    if (!s || Trim(*s).empty()) return TDBValue();
    return TDBValue::Integer(StrToInt64Def(Trim(*s), 0));
}
const std::optional<std::string>& At(const std::vector<std::optional<std::string>>& row, size_t i) {
    static const std::optional<std::string> none;
    return i < row.size() ? row[i] : none;
}

std::unique_ptr<IProviderCursor> TCliConnection::OpenMetaData(const std::string& kind, const TStringList& r) {
    Release();
    std::string cat = r.Values("TABLE_CATALOG"), schema = r.Values("TABLE_SCHEMA"),
                table = r.Values("TABLE_NAME");
    // The schema of a server whose databases are the driver's catalogs is the database the caller
    // names (a session's DestSchema), whatever the connection's own database is.
    if (SchemasAreCatalogs && !schema.empty()) {
        cat = schema;
        schema.clear();
    }
    auto arg = [](const std::string& s) { return s.empty() ? nullptr : Chars(s); };
    auto len = [](const std::string& s) { return static_cast<SQLSMALLINT>(s.empty() ? 0 : SQL_NTS); };
    auto cursor = std::make_unique<TMemoryCursor>(MetaColumns(kind));
    if (kind == "ServerInfo") {
        cursor->AddRow({TDBValue::Text(Trim(Info(SQL_DBMS_NAME))),
                        TDBValue::Integer(SmallIntInfo(SQL_MAX_TABLE_NAME_LEN)),
                        TDBValue::Integer(SmallIntInfo(SQL_MAX_COLUMN_NAME_LEN)),
                        TDBValue::Text(QuoteReported)});
        return cursor;
    }
    auto s = NewStmt();
    if (kind == "DataTypes") {
        if (!SQL_SUCCEEDED(Api->SQLGetTypeInfo(s->H, SQL_ALL_TYPES)))
            RaiseCli(*Api, SQL_HANDLE_STMT, s->H, "SQLGetTypeInfo");
        for (auto& row : ReadTextRows(*Api, s->H, "SQLGetTypeInfo")) {
            if (!At(row, 0)) continue;
            cursor->AddRow({TDBValue::Text(*At(row, 0)), IntOrNull(At(row, 1)), IntOrNull(At(row, 2)),
                            TextOrNull(At(row, 5)), IntOrNull(At(row, 11))});
        }
        return cursor;
    }
    auto sameName = [](const std::optional<std::string>& got, const std::string& want) {
        return want.empty() || (got && *got == want);
    };
    // Without a catalog asked for, the objects of the session's own catalog: a driver whose
    // catalogs are the server's databases (MariaDB's) lists those of every database otherwise,
    // and a table of another database would be taken for the data source's own.
    const std::string own = cat.empty() ? CurrentCatalog() : std::string();
    auto inCatalog = [&](const std::optional<std::string>& got) {
        return own.empty() || !got || got->empty() || *got == own;
    };
    if (kind == "Tables" || kind == "Columns") {
        std::string ps = Pattern(schema), pt = table.empty() ? std::string("%") : Pattern(table);
        TTextRows rows;
        if (kind == "Tables") {
            std::string type = UpperCase(r.Values("TABLE_TYPE"));
            std::string types = type == "VIEW" ? "VIEW" : type.empty() ? "TABLE,VIEW" : "TABLE";
            if (!SQL_SUCCEEDED(Api->SQLTables(s->H, arg(cat), len(cat), arg(ps), len(ps), Chars(pt), SQL_NTS,
                                              Chars(types), SQL_NTS)))
                RaiseCli(*Api, SQL_HANDLE_STMT, s->H, "SQLTables");
            for (auto& row : ReadTextRows(*Api, s->H, "SQLTables")) {
                if (!inCatalog(At(row, 0)) || !sameName(At(row, 1), schema) || !sameName(At(row, 2), table))
                    continue;
                std::string t = UpperCase(At(row, 3).value_or(""));
                if (t == "BASE TABLE") t = "TABLE";
                if (t != "TABLE" && t != "VIEW") continue;
                cursor->AddRow({TextOrNull(At(row, 0)), TDBValue::Text(At(row, 1).value_or("")),
                                TextOrNull(At(row, 2)), TDBValue::Text(t)});
            }
            return cursor;
        }
        std::string col = r.Values("COLUMN_NAME");
        std::string pc = col.empty() ? std::string("%") : Pattern(col);
        if (!SQL_SUCCEEDED(Api->SQLColumns(s->H, arg(cat), len(cat), arg(ps), len(ps), Chars(pt), SQL_NTS,
                                           Chars(pc), SQL_NTS)))
            RaiseCli(*Api, SQL_HANDLE_STMT, s->H, "SQLColumns");
        int position = 0;
        std::string lastTable;
        // The PostgreSQL driver gives a type without a declared length or precision (varchar,
        // numeric, json) a size of its own defaults (255; 28 and 6), and tells it by its own
        // column TYPMOD, -1 for such a type, as the server's catalog does.
        const std::vector<std::string> resultNames = ResultColumnNames(*Api, s->H);
        size_t typmod = std::string::npos;
        for (size_t i = 0; i < resultNames.size(); ++i)
            if (SameText(resultNames[i], "TYPMOD")) typmod = i;
        for (auto& row : ReadTextRows(*Api, s->H, "SQLColumns")) {
            if (!inCatalog(At(row, 0)) || !sameName(At(row, 1), schema) || !sameName(At(row, 2), table) ||
                !sameName(At(row, 3), col))
                continue;
            std::string tname = At(row, 2).value_or("");
            if (tname != lastTable) {
                lastTable = tname;
                position = 0;
            }
            ++position;
            int sqlType = StrToIntDef(At(row, 4).value_or(""), 0);
            std::string typeName = At(row, 5).value_or("");
            // Drivers that report the declared text ("numeric(12,3)") are read by it: their sizes
            // follow the storage class, not the declaration.
            std::optional<std::string> declSize, declScale;
            size_t paren = typeName.find('(');
            if (paren != std::string::npos) {
                std::string inner = typeName.substr(paren + 1);
                inner = inner.substr(0, inner.find(')'));
                std::vector<std::string> parts = SplitString(inner, ",");
                int64_t number = 0;
                if (!parts.empty() && TryStrToInt64(Trim(parts[0]), number)) declSize = Trim(parts[0]);
                if (parts.size() > 1) declScale = Trim(parts[1]);
                typeName = Trim(typeName.substr(0, paren));
            }
            if (row.size() < 13) row.resize(13);
            if (declSize) row[6] = declSize;
            if (declScale) row[8] = declScale;
            const bool undeclared = typmod != std::string::npos && Trim(At(row, typmod).value_or("")) == "-1";
            if (undeclared) row[6] = row[8] = std::nullopt;
            TFieldType ft = CliFieldType(static_cast<SQLSMALLINT>(sqlType), typeName);
            std::string lowerType = LowerCase(typeName);
            // The declared length of texts and binary data (a varchar(n) that a driver reports
            // as a long text too), in the form the native kinds give it.
            bool sized = ft == ftString || ft == ftFixedChar || ft == ftBytes || ft == ftVarBytes ||
                         (ft == ftMemo && (lowerType == "varchar" || lowerType == "bpchar"));
            bool dec =
                ft == ftFMTBcd || lowerType == "numeric" || lowerType == "decimal" || lowerType == "number";
            // A date-time's or time's DECIMAL_DIGITS are the digits of a second it keeps.
            const bool fraction = sqlType == SQL_TYPE_TIMESTAMP || sqlType == SQL_TYPE_TIME ||
                                  sqlType == SQL_TIMESTAMP || sqlType == SQL_TIME;
            TDBValue pos = At(row, 16) ? IntOrNull(At(row, 16)) : TDBValue::Integer(position);
            int nullable = StrToIntDef(At(row, 10).value_or("1"), 1);
            cursor->AddRow({TextOrNull(At(row, 0)), TDBValue::Text(At(row, 1).value_or("")),
                            TextOrNull(At(row, 2)), TextOrNull(At(row, 3)), pos, TDBValue::Text(typeName),
                            sized ? IntOrNull(At(row, 6)) : TDBValue(),
                            dec ? IntOrNull(At(row, 6)) : TDBValue(),
                            dec || fraction ? IntOrNull(At(row, 8)) : TDBValue(),
                            TDBValue::Integer(nullable == SQL_NO_NULLS ? 0 : 1), TextOrNull(At(row, 12))});
        }
        return cursor;
    }
    if (table.empty())
        throw EDatabaseError("Metadata kind \"" + kind + "\" needs the restriction TABLE_NAME");
    if (kind == "SpecialColumns") {
        if (!SQL_SUCCEEDED(Api->SQLPrimaryKeys(s->H, arg(cat), len(cat), arg(schema), len(schema),
                                               Chars(table), SQL_NTS)))
            RaiseCli(*Api, SQL_HANDLE_STMT, s->H, "SQLPrimaryKeys");
        TTextRows rows = ReadTextRows(*Api, s->H, "SQLPrimaryKeys");
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
            return StrToIntDef(At(a, 4).value_or(""), 0) < StrToIntDef(At(b, 4).value_or(""), 0);
        });
        for (auto& row : rows)
            if (inCatalog(At(row, 0)))
                cursor->AddRow({TextOrNull(At(row, 0)), TDBValue::Text(At(row, 1).value_or("")),
                                TextOrNull(At(row, 2)), TextOrNull(At(row, 3)), IntOrNull(At(row, 4))});
        return cursor;
    }
    if (!SQL_SUCCEEDED(Api->SQLStatistics(s->H, arg(cat), len(cat), arg(schema), len(schema), Chars(table),
                                          SQL_NTS, SQL_INDEX_ALL, SQL_QUICK)))
        RaiseCli(*Api, SQL_HANDLE_STMT, s->H, "SQLStatistics");
    std::string wantIndex = r.Values("INDEX_NAME");
    std::vector<std::string> seen;
    for (auto& row : ReadTextRows(*Api, s->H, "SQLStatistics")) {
        if (StrToIntDef(At(row, 6).value_or("0"), 0) == SQL_TABLE_STAT || !At(row, 5) ||
            !inCatalog(At(row, 0)))
            continue;
        std::string index = *At(row, 5);
        if (!wantIndex.empty() && index != wantIndex) continue;
        if (kind == "Indexes") {
            if (std::find(seen.begin(), seen.end(), index) != seen.end()) continue;
            seen.push_back(index);
            bool unique = StrToIntDef(At(row, 3).value_or("1"), 1) == 0;
            cursor->AddRow({TextOrNull(At(row, 0)), TDBValue::Text(At(row, 1).value_or("")),
                            TextOrNull(At(row, 2)), TDBValue::Text(index),
                            TDBValue::Integer(unique ? 1 : 0)});
        } else {
            std::string order = UpperCase(At(row, 9).value_or("A")) == "D" ? "DESC" : "ASC";
            cursor->AddRow({TextOrNull(At(row, 0)), TDBValue::Text(At(row, 1).value_or("")),
                            TextOrNull(At(row, 2)), TDBValue::Text(index), TextOrNull(At(row, 8)),
                            IntOrNull(At(row, 7)), TDBValue::Text(order)});
        }
    }
    return cursor;
}

// --- loader -------------------------------------------------------------------------------------

// The bulk path: one prepared INSERT executed over the rows as a parameter array.
class TCliLoader : public IProviderLoader {
public:
    TCliLoader(TCliConnection& conn, const std::string& table, const std::vector<TLoaderColumn>& cols)
        : Conn(conn), Cols(cols), Parsed(LoaderInsert(table, cols, conn.QuoteChar)) {}
    void Load(const std::vector<TRow>& rows) override {
        TCliStatement st(Conn, Parsed, true);
        LoadThroughArray(st, Cols, rows);
    }

private:
    TCliConnection& Conn;
    std::vector<TLoaderColumn> Cols;
    TParsedSql Parsed;
};

std::unique_ptr<IProviderLoader> TCliConnection::CreateLoader(const std::string& table,
                                                              const std::vector<TLoaderColumn>& cols) {
    CheckWritable("insert into " + table);
    return std::make_unique<TCliLoader>(*this, table, cols);
}

// A temporary environment of the driver manager, for the listing calls.
struct TEnvGuard {
    const TCliApi& Api;
    SQLHENV Env = SQL_NULL_HENV;
    explicit TEnvGuard(const TCliApi& api) : Api(api) {
        if (!SQL_SUCCEEDED(Api.SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &Env))) {
            Env = SQL_NULL_HENV;
            throw EDatabaseError("ODBC: cannot allocate an environment handle");
        }
        Api.SQLSetEnvAttr(Env, SQL_ATTR_ODBC_VERSION,
                          reinterpret_cast<SQLPOINTER>(static_cast<uintptr_t>(SQL_OV_ODBC3)), 0);
    }
    ~TEnvGuard() {
        if (Env != SQL_NULL_HENV) Api.SQLFreeHandle(SQL_HANDLE_ENV, Env);
    }
};

}  // namespace

std::unique_ptr<IProviderConnection> CreateCliConnection(const TCliProfile& profile) {
    return std::make_unique<TCliConnection>(profile);
}

std::string CliConnectValue(const std::string& value) {
    bool plain = !value.empty() && value.find_first_of(";{}=") == std::string::npos && Trim(value) == value;
    if (plain || value.empty()) return value;
    return "{" + ReplaceAll(value, "}", "}}") + "}";
}

TClientLibrary& LoadClientLibraryFrom(const std::string& library,
                                      const std::vector<std::string>& candidates) {
    return TClientLibrary::LoadFirstOf(library, candidates);
}

TClientLibrary& LoadOdbcDriverManager() {
    return LoadClientLibraryFrom("the ODBC driver manager libodbc.so.2", {"libodbc.so.2", "libodbc.so"});
}

std::vector<std::string> ListCliDataSources(TClientLibrary& library) {
    const TCliApi& api = ResolveApi(library);
    if (!api.SQLDataSources) throw EDatabaseError("Library " + library.Path() + " cannot list data sources");
    TEnvGuard env(api);
    std::vector<std::string> out;
    for (SQLUSMALLINT first : {static_cast<SQLUSMALLINT>(SQL_FETCH_FIRST_SYSTEM),
                               static_cast<SQLUSMALLINT>(SQL_FETCH_FIRST_USER)}) {
        SQLUSMALLINT dir = first;
        for (;;) {
            SQLCHAR name[512], desc[1024];
            SQLSMALLINT nl = 0, dl = 0;
            SQLRETURN rc = api.SQLDataSources(env.Env, dir, name, sizeof name, &nl, desc, sizeof desc, &dl);
            if (!SQL_SUCCEEDED(rc)) break;
            out.emplace_back(reinterpret_cast<char*>(name));
            dir = SQL_FETCH_NEXT;
        }
    }
    return out;
}

std::vector<std::string> ListCliDrivers(TClientLibrary& library) {
    const TCliApi& api = ResolveApi(library);
    if (!api.SQLDrivers) return {};
    TEnvGuard env(api);
    std::vector<std::string> out;
    SQLUSMALLINT dir = SQL_FETCH_FIRST;
    for (;;) {
        SQLCHAR name[512], attrs[2048];
        SQLSMALLINT nl = 0, al = 0;
        SQLRETURN rc = api.SQLDrivers(env.Env, dir, name, sizeof name, &nl, attrs, sizeof attrs, &al);
        if (!SQL_SUCCEEDED(rc)) break;
        out.emplace_back(reinterpret_cast<char*>(name));
        dir = SQL_FETCH_NEXT;
    }
    return out;
}

}  // namespace quorlix
