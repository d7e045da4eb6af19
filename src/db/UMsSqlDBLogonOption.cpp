/*
 * Moves SQL Server logon settings between a saved-logon file, command-line parameters and the
 * connection, and turns the chosen authentication into connection options. ServerLogonNames
 * answers the prefix "mssql", a flag and port 1433, and LoadKindKeys reads only the authentication
 * and encryption keys. On apply, SQL Server authentication passes the username and password. Any
 * other choice uses Windows authentication and clears both.
 */
#include "db/UMsSqlDBLogonOption.h"

#include "platform/dac/UUniConnection.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

bool TMsSqlDBLogonOption::Validate() {
    // Server, Database and Authentication are checked in that order, and the first empty one sets
    // the message. Username is not checked.
    if (Server.empty()) ValidateMessage = "Please choose Server.";
    else if (Database.empty()) ValidateMessage = "Please choose Database.";
    else if (Authentication.empty()) ValidateMessage = "Please choose Authentication.";
    else return true;
    return false;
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
    TDBLogonOption::SaveToIni(fileName, section);
    auto ini = OpenIniForSave(fileName);
    ini->WriteString(section, "Server", Server);
    ini->WriteString(section, "Port", Port);
    ini->WriteString(section, "Authentication", Authentication);
    ini->WriteString(section, "Username", Username);
    ini->WriteString(section, "Database", Database);
    // The value written comes from EncryptsConnection, the same call that ApplyToConnection and
    // ToCmdLineParams use, rather than from SSLEncrypt directly.
    ini->WriteBool(section, "SSLEncrypt", EncryptsConnection());
}

void TMsSqlDBLogonOption::LoadFromParams(const TStringList& params) {
    LoadServerParams(params);
    // "mssql_auth" is read with "auth" as the fallback name, and the value is lower-cased.
    Authentication = LowerParamValue(params, "mssql_auth", "auth", false);
    const std::string encrypt = LowerParamValue(params, "mssql_ssl_encrypt");
    // A missing parameter means no encryption.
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
    // PortText is given the text "1433" for the connection's port.
    Port = PortText(connection.Port, "1433");
    Database = connection.Database;
    // Only "auServer" maps to SQL Server Authentication. Any other value, including empty, maps to
    // Windows Authentication.
    Authentication =
        GetOption(connection, "Authentication") == "auServer" ? "SQL Server Authentication" : "Windows Authentication";
}

bool TMsSqlDBLogonOption::IsServerAuthentication() const {
    // The command line lower-cases "mssql_auth", so the form's own word must match in any case.
    const std::string auth = Trim(Authentication);
    // Both the form's wording and the command-line word "server" count as SQL Server
    // authentication.
    return SameText(auth, "SQL Server Authentication") || SameText(auth, "server");
}

void TMsSqlDBLogonOption::ApplyToConnection(TUniConnection& connection) {
    connection.Server = Server;
    // Trimmed port text is parsed, and empty or non-numeric text gives 1433.
    connection.Port = StrToIntDef(Trim(Port), 1433);
    connection.Database = Database;
    // The provider is always set to prDirect, whatever the connection had before.
    SetOption(connection, "Provider", "prDirect");
    SetOption(connection, "Encrypt", BoolToStr(EncryptsConnection()));
    if (IsServerAuthentication()) {
        SetOption(connection, "Authentication", "auServer");
        connection.Username = Username;
        connection.Password = Password;
    } else {
        SetOption(connection, "Authentication", "auWindows");
        // The credentials are cleared so that a previous logon's username and password are not
        // sent under Windows authentication.
        connection.Username.clear();
        connection.Password.clear();
    }
}

}  // namespace quorlix
