// The SQL Server provider: the ODBC call-level engine over unixODBC and FreeTDS's driver
// (UOdbcEngine.cpp documents the type table, parameters and array execution).
//
// The driver is the one registered under a name containing "FreeTDS", else the libtdsodbc.so of
// the system's ODBC driver folder. Texts are bound as national types (nvarchar), so no character is
// lost to the server's code page. A unit inside the caller's transaction is guarded by
// SAVE TRANSACTION; the generated id of an insert is @@IDENTITY. The session allows one active
// result: a second statement first reads the open result into memory.
// Options: "Authentication" (auServer / auWindows), "Encrypt", "ConnectionTimeout" (seconds);
// "Provider" and "UseUnicode" are kept.
#include "platform/dac/providers/sqlserver/UMsSqlProvider.h"

#include <filesystem>

#include "platform/dac/UClientLibrary.h"
#include "platform/dac/UConnectTimeout.h"
#include "platform/dac/UDBError.h"
#include "platform/dac/UDBKind.h"
#include "platform/dac/providers/odbc/UOdbcEngine.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

// The FreeTDS driver: its registered name, else its library file.
std::string FindTdsDriver() {
    for (const auto& name : ListCliDrivers(LoadOdbcDriverManager()))
        if (ContainsText(name, "FreeTDS")) return name;
    for (const char* dir : {"/usr/lib/x86_64-linux-gnu/odbc/", "/usr/lib/aarch64-linux-gnu/odbc/",
                            "/usr/lib/odbc/", "/usr/lib64/", "/usr/local/lib/"}) {
        std::string p = std::string(dir) + "libtdsodbc.so";
        if (std::filesystem::exists(p)) return p;
    }
    throw EDatabaseError(
        "SQL Server: FreeTDS's ODBC driver (libtdsodbc.so) is not installed: no registered driver "
        "named FreeTDS and no libtdsodbc.so in the system's ODBC driver folders");
}

TCliProfile MsSqlProfile() {
    TCliProfile p;
    p.KindName = "SQL Server";
    p.LoadLibrary = [](const TConnectParams&) -> TClientLibrary& { return LoadOdbcDriverManager(); };
    p.Target = [](const TConnectParams& c) {
        TCliConnectTarget t;
        t.ConnectionString = MsSqlConnectionString(c, FindTdsDriver());
        t.Server = MsSqlServerAddress(c);
        return t;
    };
    p.Unit.Savepoint = "SAVE TRANSACTION qx_unit";
    p.Unit.RollbackTo = "ROLLBACK TRANSACTION qx_unit";
    p.Unit.Release.clear();  // T-SQL has no release: savepoints end with the transaction
    p.LastIdentitySql = "SELECT @@IDENTITY";
    p.WideTextParams = true;
    return p;
}

class TMsSqlProvider : public IProvider {
public:
    TMsSqlProvider() {
        Desc.Name = "SQL Server";
        Desc.ParamStyle = TParamStyle::psQuestion;
        Desc.Lex.Brackets = true;
    }
    const TProviderInfo& Info() const override { return Desc; }
    std::unique_ptr<IProviderConnection> CreateConnection() override {
        return CreateCliConnection(MsSqlProfile());
    }

private:
    TProviderInfo Desc;
};

}  // namespace

namespace {

// The server's host and port: "host,port" as SQL Server tools write it is split.
void MsSqlHostAndPort(const TConnectParams& params, std::string& host, int& port) {
    host = Trim(params.Server);
    if (host.empty()) throw EDatabaseError("SQL Server: no server given");
    port = params.Port;
    size_t comma = host.find(',');
    if (comma != std::string::npos) {
        port = StrToIntDef(Trim(host.substr(comma + 1)), port);
        host = Trim(host.substr(0, comma));
    }
}

}  // namespace

std::string MsSqlServerAddress(const TConnectParams& params) {
    std::string host;
    int port = 0;
    MsSqlHostAndPort(params, host, port);
    return ServerAddress(host, port > 0 ? port : 1433);
}

std::string MsSqlConnectionString(const TConnectParams& params, const std::string& driver) {
    std::string host;
    int port = 0;
    MsSqlHostAndPort(params, host, port);
    bool instance = host.find('\\') != std::string::npos;
    std::string s = "DRIVER=" + (driver.find_first_of("{};=") == std::string::npos &&
                                         driver.find(' ') == std::string::npos
                                     ? driver
                                     : "{" + ReplaceAll(driver, "}", "}}") + "}");
    s += ";SERVER=" + CliConnectValue(host);
    // A named instance is found through the server's browser unless a port other than the default
    // was given.
    if (port > 0 && !(instance && port == 1433)) s += ";PORT=" + IntToStr(port);
    if (!Trim(params.Database).empty()) s += ";DATABASE=" + CliConnectValue(Trim(params.Database));
    if (SameText(Trim(ProviderOption(params.Options, "Authentication")), "auServer")) {
        s += ";UID=" + CliConnectValue(params.Username) + ";PWD=" + CliConnectValue(params.Password);
    } else {
        s += ";Trusted_Connection=Yes";
    }
    bool encrypt = ProviderBoolOption(params.Options, "Encrypt", false) ||
                   SameText(params.ProviderName, DBKindTypeName(TDBKind::dkAzureSQL));
    s += std::string(";Encryption=") + (encrypt ? "require" : "request");
    s += ";ClientCharset=UTF-8;TDS_Version=7.4";
    return s;
}

std::unique_ptr<IProvider> CreateMsSqlProvider() { return std::make_unique<TMsSqlProvider>(); }

}  // namespace quorlix
