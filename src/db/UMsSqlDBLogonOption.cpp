#include "db/UMsSqlDBLogonOption.h"

#include "platform/dac/UUniConnection.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

bool TMsSqlDBLogonOption::Validate() {
    if (Server.empty()) ValidateMessage = "Please choose Server.";
    else if (Database.empty()) ValidateMessage = "Please choose Database.";
    else if (Authentication.empty()) ValidateMessage = "Please choose Authentication.";
    else return true;
    return false;
}

void TMsSqlDBLogonOption::LoadFromIni(const std::string& fileName, const std::string& section) {
    TDBLogonOption::LoadFromIni(fileName, section);
    auto ini = OpenIniForLoad(fileName);
    Server = ini->ReadString(section, "Server", "");
    Port = ini->ReadString(section, "Port", "1433");
    Authentication = ini->ReadString(section, "Authentication", "");
    Username = ini->ReadString(section, "Username", "");
    Database = ini->ReadString(section, "Database", "");
    SSLEncrypt = ini->ReadBool(section, "SSLEncrypt", false);
}

void TMsSqlDBLogonOption::SaveToIni(const std::string& fileName, const std::string& section) {
    TDBLogonOption::SaveToIni(fileName, section);
    auto ini = OpenIniForSave(fileName);
    ini->WriteString(section, "Server", Server);
    ini->WriteString(section, "Port", Port);
    ini->WriteString(section, "Authentication", Authentication);
    ini->WriteString(section, "Username", Username);
    ini->WriteString(section, "Database", Database);
    ini->WriteBool(section, "SSLEncrypt", SSLEncrypt);
}

void TMsSqlDBLogonOption::LoadFromParams(const TStringList& params) {
    Username = ParamValue(params, "mssql_username", "username");
    Password = ParamPassword(params, "mssql_password", "password");
    Server = ParamValue(params, "mssql_server", "server");
    Port = ParamValue(params, "mssql_port", "port");
    Database = ParamValue(params, "mssql_database", "database");
    Authentication = LowerParamValue(params, "mssql_auth", "auth", false);
    const std::string encrypt = LowerParamValue(params, "mssql_ssl_encrypt");
    SSLEncrypt = encrypt.empty() ? false : StrToBool(encrypt);
}

std::string TMsSqlDBLogonOption::ToCmdLineParams() const {
    return CmdLinePair("mssql_username", Username) + CmdLinePair("mssql_server", Server) +
           CmdLinePair("mssql_port", Port) + CmdLinePair("mssql_database", Database) +
           CmdLinePair("mssql_auth", Authentication) + CmdLinePair("mssql_ssl_encrypt", BoolToStr(SSLEncrypt));
}

void TMsSqlDBLogonOption::LoadFromConnection(const TUniConnection& connection) {
    Username = connection.Username;
    Password = connection.Password;
    Server = connection.Server;
    SSLEncrypt = StrToBoolDef(Trim(GetOption(connection, "Encrypt")), false);
    Port = PortText(connection.Port, "1433");
    Database = connection.Database;
    Authentication =
        GetOption(connection, "Authentication") == "auServer" ? "SQL Server Authentication" : "Windows Authentication";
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
    SetOption(connection, "Encrypt", BoolToStr(SSLEncrypt));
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

}  // namespace quorlix
