/*
 * Maps an ODBC logon between the INI file, command-line parameters and a TUniConnection, with the
 * DSN held in Server. Every reading and writing here covers the same three values: Username,
 * Server and the unicode choice. The password is read from parameters and from a connection, but
 * ToCmdLineParams does not write it.
 */
#include "db/UODBCDBLogonOption.h"

#include "platform/dac/UUniConnection.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

// Only the DSN is checked, so an empty Username passes.
bool TODBCDBLogonOption::Validate() {
    if (Server.empty()) {
        ValidateMessage = "Please enter DSN.";
        return false;
    }
    return true;
}

// The base reading runs first, then the two ODBC keys; a missing key reads as empty.
void TODBCDBLogonOption::LoadFromIni(const std::string& fileName, const std::string& section) {
    TDBLogonOption::LoadFromIni(fileName, section);
    auto ini = OpenIniForLoad(fileName);
    Username = ini->ReadString(section, "Username", "");
    Server = ini->ReadString(section, "Server", "");
}

void TODBCDBLogonOption::SaveToIni(const std::string& fileName, const std::string& section) {
    TDBLogonOption::SaveToIni(fileName, section);
    auto ini = OpenIniForSave(fileName);
    ini->WriteString(section, "Username", Username);
    ini->WriteString(section, "Server", Server);
}

// Each value is looked up under the ODBC_ key and the plain key; the unicode default passed here
// is true, where PostgreSQL passes false.
void TODBCDBLogonOption::LoadFromParams(const TStringList& params) {
    Username = ParamValue(params, "ODBC_username", "username");
    Password = ParamPassword(params, "ODBC_password", "password");
    Server = ParamValue(params, "ODBC_server", "server");
    UseUnicode = UnicodeParam(params, "ODBC_unicode", "unicode", true);
}

// No password pair is written, although LoadFromParams reads one.
std::string TODBCDBLogonOption::ToCmdLineParams() const {
    return CmdLinePair("ODBC_username", Username) + CmdLinePair("ODBC_server", Server) +
           CmdLinePair("ODBC_unicode", UseUnicode);
}

void TODBCDBLogonOption::LoadFromConnection(const TUniConnection& connection) {
    Username = connection.Username;
    Password = connection.Password;
    Server = connection.Server;
    UseUnicode = GetOption(connection, "UseUnicode");
}

void TODBCDBLogonOption::ApplyToConnection(TUniConnection& connection) {
    connection.Username = Username;
    connection.Password = Password;
    connection.Server = Server;
    SetOption(connection, "UseUnicode", UseUnicode);
}

}  // namespace quorlix
