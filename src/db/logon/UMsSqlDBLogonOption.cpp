#include "db/logon/UMsSqlDBLogonOption.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/dac/UDBError.h"
#include "platform/dac/UUniConnection.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UProcess.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

TLogonFault TMsSqlDBLogonOption::FindFault(const TLogonCheck& check) const {
    if (Server.empty()) return {"Server", "Please input Server."};
    if (TLogonFault fault = PortSettingFault("Port", Port, check)) return fault;
    // Without one the login's default database is used: the logon window may leave it empty.
    if (check.Complete && Database.empty()) return {"Database", "Please choose Database."};
    if (Authentication.empty()) return {"Authentication", "Please choose Authentication."};
    return {};
}

const TServerLogonNames& TMsSqlDBLogonOption::ServerLogonNames() const {
    static constexpr TServerLogonNames kNames{"mssql", true, 1433};
    return kNames;
}

void TMsSqlDBLogonOption::LoadKindKeys(TIniFile& ini, const std::string& section) {
    Authentication = ini.ReadString(section, "Authentication", "");
    SSLEncrypt = ini.ReadBool(section, "SSLEncrypt", false);
}

void TMsSqlDBLogonOption::SaveToIni(const std::string& fileName, const std::string& section) {
    // The server option's keys are written below, in this kind's own order.
    TDBLogonOption::SaveToIni(fileName, section);  // NOLINT(bugprone-parent-virtual-call)
    auto ini = OpenIniForSave(fileName);
    ini->WriteString(section, "Server", Server);
    ini->WriteString(section, "Port", Port);
    ini->WriteString(section, "Authentication", Authentication);
    ini->WriteString(section, "Username", Username);
    ini->WriteString(section, "Database", Database);
    ini->WriteBool(section, "SSLEncrypt", EncryptsConnection());
}

void TMsSqlDBLogonOption::LoadFromParams(const TStringList& params) {
    LoadServerParams(params);
    Authentication = LowerParamValue(params, "mssql_auth", "auth", false);
    const std::string encrypt = LowerParamValue(params, "mssql_ssl_encrypt");
    SSLEncrypt = encrypt.empty() ? false : StrToBool(encrypt);
}

std::string TMsSqlDBLogonOption::ToCmdLineParams() const {
    return CmdLinePair("mssql_username", Username) + CmdLinePair("mssql_server", Server) +
           CmdLinePair("mssql_port", Port) + CmdLinePair("mssql_database", Database) +
           CmdLinePair("mssql_auth", Authentication) +
           CmdLinePair("mssql_ssl_encrypt", BoolToStr(EncryptsConnection()));
}

void TMsSqlDBLogonOption::LoadFromConnection(const TUniConnection& connection) {
    Username = connection.Username;
    Password = connection.Password;
    Server = connection.Server;
    SSLEncrypt = StrToBoolDef(Trim(GetOption(connection, "Encrypt")), false);
    Port = PortText(connection.Port, "1433");
    Database = connection.Database;
    Authentication = GetOption(connection, "Authentication") == "auServer" ? "SQL Server Authentication"
                                                                           : "Windows Authentication";
}

bool TMsSqlDBLogonOption::IsServerAuthentication() const {
    // The command line lower-cases "mssql_auth", so the form's own word must match in any case.
    const std::string auth = Trim(Authentication);
    return SameText(auth, "SQL Server Authentication") || SameText(auth, "server");
}

void TMsSqlDBLogonOption::ApplyToConnection(TUniConnection& connection) {
    connection.Server = Server;
    connection.Port = StrToIntDef(Trim(Port), 1433);
    connection.Database = Database;
    SetOption(connection, "Provider", "prDirect");
    SetOption(connection, "Encrypt", BoolToStr(EncryptsConnection()));
    if (IsServerAuthentication()) {
        SetOption(connection, "Authentication", "auServer");
        connection.Username = Username;
        connection.Password = Password;
    } else {
        SetOption(connection, "Authentication", "auWindows");
        connection.Username.clear();
        connection.Password.clear();
    }
}

bool IsMsSqlLoginRefused(const std::exception& error) {
    const auto* db = dynamic_cast<const EDatabaseError*>(&error);
    return db && (db->ErrorCode == 18456 || db->SqlState == "28000");
}

const char* const kNoKerberosTicketText =
    "Windows Authentication signs on with a Kerberos ticket on this system, and none was found. Get a "
    "ticket with kinit (for example: kinit user@EXAMPLE.COM), or choose SQL Server Authentication.";

bool KerberosTicketFound() {
    try {
        std::string output;
        return RunProcess("klist", {"-s"}, output) == 0;
    } catch (const std::exception&) {
        // klist is not installed: look at the credential cache itself.
    }
    const char* env = std::getenv("KRB5CCNAME");
    std::string cache = env && *env ? env : "FILE:/tmp/krb5cc_" + std::to_string(::getuid());
    if (StartsStr("FILE:", cache)) return FileExists(cache.substr(5));
    if (StartsStr("DIR:", cache)) return DirectoryExists(cache.substr(4));
    if (cache.find(':') == std::string::npos) return FileExists(cache);
    return true;
}

}  // namespace quorlix
