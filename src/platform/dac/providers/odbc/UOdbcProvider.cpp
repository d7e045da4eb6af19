// The ODBC provider over unixODBC's driver manager. Connects with SQLConnect to the data-source
// name in Server, with Username and Password; everything else is the shared call-level engine
// (UOdbcEngine.cpp documents the type table, parameters and array execution).
//
// The connect's bound (UConnectTimeout.h) is the login timeout the engine sets. MariaDB's driver
// does not take that one: for a data source of that driver which sets no CONN_TIMEOUT of its own,
// the connect goes through SQLDriverConnect with the data source, the login and CONN_TIMEOUT.
// A data source of MariaDB's driver is always connected so, with the flag FOUND_ROWS (2) added to
// its OPTION: an UPDATE then counts the rows it matched, also those it left as they were, as
// every other server does (an upsert's INSERT follows an UPDATE that matched no row).
//
// A unit inside the caller's transaction is guarded by "SAVEPOINT qx_unit" where the data source
// accepts it; the generated id of an insert is not known (LastInsertId stays 0). Options:
// "ConnectionTimeout" (seconds, the connect's bound); "UseUnicode" is kept.
//
// A session of a server the program knows sets, first, what its statements assume, whatever the
// data source and the server's defaults say (SessionStatementsOfDbms, by the DBMS name the driver
// reports): the settings the native connections of that server pin (USessionSettings.h: the time
// zone UTC, backslash escapes as the ODBC dialect writes its literals for those servers, MariaDB's
// strict mode, so that a value a column cannot hold is refused, which the driver reports, instead
// of being cut or replaced, which it does not, and PostgreSQL's date order).
#include "platform/dac/providers/odbc/UOdbcProvider.h"

#include <odbcinst.h>

#include <span>
#include <string_view>

#include "platform/dac/UClientLibrary.h"
#include "platform/dac/UConnectTimeout.h"
#include "platform/dac/UDBError.h"
#include "platform/dac/UDBKind.h"
#include "platform/dac/USessionSettings.h"
#include "platform/dac/providers/odbc/UOdbcEngine.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

#define QX_ODBCINST_FUNCS(X) X(SQLGetPrivateProfileString)

struct TOdbcInstApi {
    QX_ODBCINST_FUNCS(QX_CLIENT_CALL_DECL)
};

void ResolveOdbcInst(const TClientLibrary& lib, TOdbcInstApi& api){QX_ODBCINST_FUNCS(QX_CLIENT_CALL_RESOLVE)}

// One setting of the driver manager's configuration (file "odbc.ini": the data sources, the
// user's before the system's; "odbcinst.ini": the drivers); empty when it is not set or the
// configuration library is missing.
std::string OdbcSetting(const std::string& section, const char* key, const char* file) {
    const TOdbcInstApi* api = nullptr;
    try {
        api = &TClientLibrary::LoadFirstOf("the ODBC configuration library libodbcinst.so.2",
                                           {"libodbcinst.so.2", "libodbcinst.so"})
                   .Calls(ResolveOdbcInst);
    } catch (const EDatabaseError&) {
        return std::string();  // the settings are only read for messages and the MariaDB timeout
    }
    char value[1024] = {};
    int n = api->SQLGetPrivateProfileString(section.c_str(), key, "", value, sizeof value, file);
    return n > 0 ? Trim(std::string(value, static_cast<size_t>(n))) : std::string();
}

// What the connect needs to know of a data source beyond its name.
struct TOdbcDataSource {
    std::string Server;  // "host:port" (empty host: "localhost"); "of data source <name>" when unknown
    bool MariaDBDriver = false;
    bool HasTimeout = false;  // CONN_TIMEOUT set in the data source
    int64_t Options = 0;      // its OPTION flags
};

TOdbcDataSource ReadDataSource(const std::string& dsn) {
    TOdbcDataSource d;
    std::string host;
    for (const char* key : {"Server", "Servername", "Host"}) {
        host = OdbcSetting(dsn, key, "odbc.ini");
        if (!host.empty()) break;
    }
    const std::string port = OdbcSetting(dsn, "Port", "odbc.ini");
    d.Server =
        host.empty() && port.empty() ? "of data source " + dsn : ServerAddress(host, StrToIntDef(port, 0));
    // The driver: a library path, or the name of a driver whose library odbcinst.ini gives.
    std::string driver = OdbcSetting(dsn, "Driver", "odbc.ini");
    if (!driver.empty() && driver.find('/') == std::string::npos)
        driver = OdbcSetting(driver, "Driver", "odbcinst.ini");
    d.MariaDBDriver = ContainsText(ExtractFileName(driver), "maodbc");
    d.HasTimeout = !OdbcSetting(dsn, "CONN_TIMEOUT", "odbc.ini").empty();
    for (const char* key : {"OPTION", "Options"})
        if (const std::string o = OdbcSetting(dsn, key, "odbc.ini"); !o.empty())
            d.Options = StrToInt64Def(o, 0);
    return d;
}

// The settings the native connections of a server of our kinds pin (USessionSettings.h), by the
// DBMS name the driver reports.
std::span<const std::string_view> SessionStatementsOfDbms(const std::string& dbmsName) {
    switch (DBKindOfDbmsName(dbmsName).value_or(TDBKind::dkODBC)) {
        case TDBKind::dkPostgreSQL: return kPostgresSessionSql;
        case TDBKind::dkMySQL: return kMysqlSessionSql;
        default: return {};
    }
}

TCliProfile OdbcProfile() {
    TCliProfile p;
    p.KindName = "ODBC";
    p.LoadLibrary = [](const TConnectParams&) -> TClientLibrary& { return LoadOdbcDriverManager(); };
    p.Target = [](const TConnectParams& c) {
        std::string dsn = Trim(c.Server);
        if (dsn.empty()) throw EDatabaseError("ODBC: no data source name (DSN) given");
        const TOdbcDataSource source = ReadDataSource(dsn);
        TCliConnectTarget t;
        t.Server = source.Server;
        if (source.MariaDBDriver) {
            constexpr int64_t kFoundRows = 2;
            t.ConnectionString = "DSN=" + CliConnectValue(dsn) + ";UID=" + CliConnectValue(c.Username) +
                                 ";PWD=" + CliConnectValue(c.Password) +
                                 ";OPTION=" + IntToStr(source.Options | kFoundRows);
            if (!source.HasTimeout)
                t.ConnectionString += ";CONN_TIMEOUT=" + IntToStr(ConnectTimeoutSeconds(c.Options));
            return t;
        }
        t.Dsn = dsn;
        t.Username = c.Username;
        t.Password = c.Password;
        return t;
    };
    p.SessionStatements = [](const std::string& dbmsName) {
        const std::span<const std::string_view> statements = SessionStatementsOfDbms(dbmsName);
        return std::vector<std::string>(statements.begin(), statements.end());
    };
    return p;
}

class TOdbcProvider : public IProvider {
public:
    TOdbcProvider() {
        Desc.Name = "ODBC";
        Desc.ParamStyle = TParamStyle::psQuestion;
    }
    const TProviderInfo& Info() const override { return Desc; }
    std::unique_ptr<IProviderConnection> CreateConnection() override {
        return CreateCliConnection(OdbcProfile());
    }

private:
    TProviderInfo Desc;
};

}  // namespace

std::unique_ptr<IProvider> CreateOdbcProvider() { return std::make_unique<TOdbcProvider>(); }

std::vector<std::string> GetOdbcDataSourceNames() { return ListCliDataSources(LoadOdbcDriverManager()); }

}  // namespace quorlix
