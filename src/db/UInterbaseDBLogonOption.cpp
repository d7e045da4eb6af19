/*
 * Moves InterBase and Firebird logon settings between a saved-logon file section, command-line
 * parameters and the connection object, using the same key names in each direction. LoadFromIni
 * and SaveToIni run the base class's step first and then read or write this class's own keys. Port
 * stays text in the option and becomes a number only when it is applied to a connection.
 */
#include "db/UInterbaseDBLogonOption.h"

#include "platform/dac/UUniConnection.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

bool TInterbaseDBLogonOption::Validate() {
    return ValidateServerLogon(Username, Server, Port);
}

void TInterbaseDBLogonOption::LoadFromIni(const std::string& fileName, const std::string& section) {
    TDBLogonOption::LoadFromIni(fileName, section);
    auto ini = OpenIniForLoad(fileName);
    Server = ini->ReadString(section, "Server", "");
    // A missing key gives the text "3050", so a freshly loaded option shows the usual port.
    Port = ini->ReadString(section, "Port", "3050");
    Username = ini->ReadString(section, "Username", "");
    Database = ini->ReadString(section, "Database", "");
    ClientLibrary = ini->ReadString(section, "ClientLibrary", "");
}

void TInterbaseDBLogonOption::SaveToIni(const std::string& fileName, const std::string& section) {
    TDBLogonOption::SaveToIni(fileName, section);
    auto ini = OpenIniForSave(fileName);
    ini->WriteString(section, "Server", Server);
    ini->WriteString(section, "Port", Port);
    ini->WriteString(section, "Username", Username);
    ini->WriteString(section, "Database", Database);
    ini->WriteString(section, "ClientLibrary", ClientLibrary);
}

// Unlike LoadFromIni, this does not call the base. Only the interbase_* names are read, and
// Unicode defaults to false when no parameter is given.
void TInterbaseDBLogonOption::LoadFromParams(const TStringList& params) {
    Username = ParamValue(params, "interbase_username");
    Password = ParamPassword(params, "interbase_password");
    Server = ParamValue(params, "interbase_server");
    Database = ParamValue(params, "interbase_database");
    Port = ParamValue(params, "interbase_port");
    ClientLibrary = ParamValue(params, "interbase_client_library");
    UseUnicode = UnicodeParam(params, "interbase_unicode", "", false);
}

// No password pair is written, so the generated parameter text never carries the password.
std::string TInterbaseDBLogonOption::ToCmdLineParams() const {
    return CmdLinePair("interbase_username", Username) + CmdLinePair("interbase_server", Server) +
           CmdLinePair("interbase_database", Database) + CmdLinePair("interbase_port", Port) +
           CmdLinePair("interbase_client_library", ClientLibrary) + CmdLinePair("interbase_unicode", UseUnicode);
}

void TInterbaseDBLogonOption::LoadFromConnection(const TUniConnection& connection) {
    Server = connection.Server;
    // The connection's numeric port is turned into text, for example 3050 becomes "3050".
    Port = IntToStr(connection.Port);
    Username = connection.Username;
    Password = connection.Password;
    Database = connection.Database;
    ClientLibrary = GetOption(connection, "ClientLibrary");
    UseUnicode = GetOption(connection, "UseUnicode");
}

void TInterbaseDBLogonOption::ApplyToConnection(TUniConnection& connection) {
    connection.Server = Server;
    // The text is trimmed before parsing, so " 3051 " gives 3051, while empty or non-numeric text
    // falls back to 3050.
    connection.Port = StrToIntDef(Trim(Port), 3050);
    connection.Username = Username;
    connection.Password = Password;
    connection.Database = Database;
    SetOption(connection, "ClientLibrary", ClientLibrary);
    SetOption(connection, "UseUnicode", UseUnicode);
}

// The tunnel destination is taken after the base step, so Server and Port end up holding it rather
// than the tunnel's local end.
void TInterbaseDBLogonOption::LoadFromConnectionWithSSH(const TUniConnection& connection, const TSSHConnection& ssh) {
    TDBLogonOption::LoadFromConnectionWithSSH(connection, ssh);
    TakeTunnelDestination(ssh, Server, Port);
}

std::string TInterbaseDBLogonOption::GetConnectionDescription(const TUniConnection& connection) const {
    // The SSH form is built from Username, Port and Database, not from the connection's own
    // fields.
    if (UseSSH) return SSHDescription(Username, Port, Database);
    return TDBLogonOption::GetConnectionDescription(connection);
}

}  // namespace quorlix
