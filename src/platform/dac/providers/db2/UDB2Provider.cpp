// The DB2 provider: the ODBC call-level engine (UOdbcEngine.cpp documents the type table,
// parameters and array execution) over the DB2 CLI, whose library exports the same calls with the
// same signatures as the 64-bit ODBC interface.
//
// A unit inside the caller's transaction is guarded by "SAVEPOINT qx_unit ON ROLLBACK RETAIN
// CURSORS"; the generated id of an insert is IDENTITY_VAL_LOCAL(). Options: "ConnectionTimeout"
// (seconds); "UseUnicode" is kept.
#include "platform/dac/providers/db2/UDB2Provider.h"

#include <mutex>

#include "platform/dac/UClientLibrary.h"
#include "platform/dac/UConnectTimeout.h"
#include "platform/dac/UDBError.h"
#include "platform/dac/providers/odbc/UOdbcEngine.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

// Guards gCliDriverFolder, which is set for the whole process and read each time the library
// candidates are built.
std::mutex gFolderLock;
std::string gCliDriverFolder;

// An empty folder leaves the bare name for the library path; a trailing '/' is not doubled:
// "/opt/clidriver/" gives "/opt/clidriver/lib/libdb2.so".
std::string JoinFolder(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

TCliProfile DB2Profile() {
    TCliProfile p;
    p.KindName = "DB2";
    // The candidate list is built when a connection loads the library, not when the profile is
    // made, so a folder set in between is used.
    p.LoadLibrary = [](const TConnectParams&) -> TClientLibrary& {
        return LoadClientLibraryFrom("the DB2 CLI driver library libdb2.so", DB2LibraryCandidates());
    };
    p.Target = [](const TConnectParams& c) {
        TDB2Target d = DB2ConnectTarget(c);
        TCliConnectTarget t;
        // Only one way is filled by DB2ConnectTarget: the alias for a catalogued database, the
        // connection string for TCP/IP.
        t.Dsn = d.Alias;
        t.Username = c.Username;
        t.Password = c.Password;
        t.ConnectionString = d.ConnectionString;
        t.Server = d.Server;
        return t;
    };
    p.Unit.Savepoint = "SAVEPOINT qx_unit ON ROLLBACK RETAIN CURSORS";
    p.Unit.ReleaseAfterRollback = false;  // a new savepoint replaces one of the same name
    // SYSIBM.SYSDUMMY1 has one row, so the select returns a single value.
    p.LastIdentitySql = "SELECT IDENTITY_VAL_LOCAL() FROM SYSIBM.SYSDUMMY1";
    return p;
}

class TDB2Provider : public IProvider {
public:
    TDB2Provider() {
        Desc.Name = "DB2";
        Desc.ParamStyle = TParamStyle::psQuestion;
    }
    const TProviderInfo& Info() const override { return Desc; }
    std::unique_ptr<IProviderConnection> CreateConnection() override {
        return CreateCliConnection(DB2Profile());
    }

private:
    TProviderInfo Desc;
};

}  // namespace

void SetDB2CliDriverFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(gFolderLock);
    // Stored trimmed: a folder of only blanks becomes empty and leaves only the bare library
    // names.
    gCliDriverFolder = Trim(folder);
}

std::string GetDB2CliDriverFolder() {
    std::lock_guard<std::mutex> lock(gFolderLock);
    return gCliDriverFolder;
}

std::vector<std::string> DB2LibraryCandidates() {
    std::vector<std::string> out;
    std::string folder = GetDB2CliDriverFolder();
    // For "/opt/clidriver": "/opt/clidriver/lib/libdb2.so", ".../lib64/libdb2.so",
    // "/opt/clidriver/libdb2.so", then "libdb2.so.1" and "libdb2.so".
    if (!folder.empty())
        for (const char* sub : {"lib/libdb2.so", "lib64/libdb2.so", "libdb2.so"})
            out.push_back(JoinFolder(folder, sub));
    out.push_back("libdb2.so.1");
    out.push_back("libdb2.so");
    return out;
}

TDB2Target DB2ConnectTarget(const TConnectParams& params) {
    std::string host = Trim(params.Server), database = Trim(params.Database), protocol = "TCPIP";
    // A port of 0 or below stays empty, so a Port pair or the default 50000 supplies it.
    std::string port = params.Port > 0 ? IntToStr(params.Port) : std::string();
    // Hostname always replaces host, so pairs without one give an empty host and the
    // catalogued-alias way; Database and Port replace their values only when given.
    if (host.find('=') != std::string::npos) {
        TStringList pairs;
        for (const auto& part : SplitString(host, ";"))
            if (!Trim(part).empty()) pairs.Add(Trim(part));
        host = Trim(pairs.Values("Hostname"));
        if (!Trim(pairs.Values("Database")).empty()) database = Trim(pairs.Values("Database"));
        if (!Trim(pairs.Values("Port")).empty()) port = Trim(pairs.Values("Port"));
        // "Database=SAMPLE;Protocol=Standard" clears the host and gives Alias "SAMPLE".
        if (SameText(Trim(pairs.Values("Protocol")), "Standard")) host.clear();
    }
    // Both ways need a database name.
    if (database.empty()) throw EDatabaseError("DB2: no database given");
    TDB2Target t;
    if (host.empty()) {
        t.Alias = database;
        t.Server = "of the catalogued database " + database;
        return t;
    }
    if (port.empty()) port = "50000";
    // The protocol is always TCPIP, and UID and PWD are written even when empty.
    t.ConnectionString = "DATABASE=" + CliConnectValue(database) + ";HOSTNAME=" + CliConnectValue(host) +
                         ";PORT=" + CliConnectValue(port) + ";PROTOCOL=" + protocol +
                         ";UID=" + CliConnectValue(params.Username) +
                         ";PWD=" + CliConnectValue(params.Password) + ";";
    // The message address reads the port as a number, 50000 when its text is not one.
    t.Server = ServerAddress(host, StrToIntDef(port, 50000));
    return t;
}

std::unique_ptr<IProvider> CreateDB2Provider() { return std::make_unique<TDB2Provider>(); }

}  // namespace quorlix
