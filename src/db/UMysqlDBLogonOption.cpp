/*
 * Moves MySQL logon settings between a saved-logon file, command-line parameters and the
 * connection, and tries to raise the server's max_allowed_packet after a connect. Port is text in
 * the option and becomes a number only on apply, defaulting to 3306. SSL is expressed through the
 * connection's Protocol option together with the SSL files. AfterConnect runs the packet raise and
 * then reopens the connection, so the new session starts after the global value has been set.
 */
#include "db/UMysqlDBLogonOption.h"

#include <cstdint>

#include "app/ULog.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {
// 524288000 is 500 × 1024 × 1024 bytes.
constexpr int64_t kWantedMaxAllowedPacket = 524288000;  // 500 MiB
}  // namespace

bool TMysqlDBLogonOption::Validate() {
    return ValidateServerLogon(Username, Server, Port);
}

void TMysqlDBLogonOption::LoadFromIni(const std::string& fileName, const std::string& section) {
    TDBLogonOption::LoadFromIni(fileName, section);
    auto ini = OpenIniForLoad(fileName);
    Server = ini->ReadString(section, "Server", "");
    Port = ini->ReadString(section, "Port", "3306");
    Username = ini->ReadString(section, "Username", "");
    Database = ini->ReadString(section, "Database", "");
}

void TMysqlDBLogonOption::SaveToIni(const std::string& fileName, const std::string& section) {
    TDBLogonOption::SaveToIni(fileName, section);
    auto ini = OpenIniForSave(fileName);
    ini->WriteString(section, "Server", Server);
    ini->WriteString(section, "Port", Port);
    ini->WriteString(section, "Username", Username);
    ini->WriteString(section, "Database", Database);
}

void TMysqlDBLogonOption::LoadFromParams(const TStringList& params) {
    // Each setting takes its mysql_ name first and its plain name as the fallback.
    Username = ParamValue(params, "mysql_username", "username");
    Password = ParamPassword(params, "mysql_password", "password");
    Server = ParamValue(params, "mysql_server", "server");
    Database = ParamValue(params, "mysql_database", "database");
    Port = ParamValue(params, "mysql_port", "port");
    UseUnicode = UnicodeParam(params, "mysql_unicode", "unicode", false);
}

std::string TMysqlDBLogonOption::ToCmdLineParams() const {
    return CmdLinePair("mysql_username", Username) + CmdLinePair("mysql_server", Server) +
           CmdLinePair("mysql_database", Database) + CmdLinePair("mysql_port", Port) +
           CmdLinePair("mysql_unicode", UseUnicode);
}

void TMysqlDBLogonOption::LoadFromConnection(const TUniConnection& connection) {
    Server = connection.Server;
    Port = IntToStr(connection.Port);
    Username = connection.Username;
    Password = connection.Password;
    Database = connection.Database;
    UseUnicode = GetOption(connection, "UseUnicode");
    // SSL counts as on only when Protocol is exactly "mpSSL".
    UseSSL = GetOption(connection, "Protocol") == "mpSSL";
    LoadSSLFiles(connection);
}

void TMysqlDBLogonOption::ApplyToConnection(TUniConnection& connection) {
    connection.Server = Server;
    connection.Port = StrToIntDef(Trim(Port), 3306);
    connection.Username = Username;
    connection.Password = Password;
    connection.Database = Database;
    SetOption(connection, "UseUnicode", UseUnicode);
    // Protocol is reset to mpDefault first so that a connection left on SSL does not keep it when
    // UseSSL is off.
    SetOption(connection, "Protocol", "mpDefault");
    if (UseSSL) {
        SetOption(connection, "Protocol", "mpSSL");
        ApplySSLFiles(connection);
    }
}

void TMysqlDBLogonOption::LoadFromConnectionWithSSH(const TUniConnection& connection, const TSSHConnection& ssh) {
    TDBLogonOption::LoadFromConnectionWithSSH(connection, ssh);
    TakeTunnelDestination(ssh, Server, Port);
}

void TMysqlDBLogonOption::RaiseMaxAllowedPacket(TUniConnection& connection) {
    int64_t current = 0;
    {
        // The query lives in its own block, so it is closed and destroyed before the SET runs on
        // the same connection.
        TUniQuery query;
        query.SetConnection(&connection);
        try {
            query.SetSQL("SHOW VARIABLES LIKE '%max_allowed_packet%'");
            query.Open();
            // The second column holds the value. An empty result, a single column or non-numeric
            // text all leave 0.
            if (!query.Eof() && query.FieldCount() > 1) current = StrToInt64Def(Trim(query.Fields()[1].AsString()), 0);
            query.Close();
        } catch (const Exception&) {
            // An unreadable value counts as 0: the SET below is tried anyway.
            current = 0;
        }
    }
    // Nothing is done when the server is already at 500 MiB or above. For example, a server at
    // 67108864 (64 MiB) gets the SET.
    if (current >= kWantedMaxAllowedPacket) return;
    try {
        // A failing SET GLOBAL is caught below, and it is logged together with the value read and
        // the error message, not raised.
        connection.ExecSQL("set global max_allowed_packet = " + IntToStr(kWantedMaxAllowedPacket));
        TLog::Global().Debug("set max_allowed_packet to " + IntToStr(kWantedMaxAllowedPacket));
    } catch (const Exception& e) {
        TLog::Global().Debug("max_allowed_packet system value: " + IntToStr(current));
        TLog::Global().Debug("max_allowed_packet set exception: " + e.Message());
    }
}

void TMysqlDBLogonOption::AfterConnect(TUniConnection& connection) {
    // Without a live connection nothing runs, not even the reopen.
    if (!connection.Connected()) return;
    try {
        RaiseMaxAllowedPacket(connection);
    } catch (const std::exception&) {
        // The larger packet only helps big rows; a logon never fails for it.
    }
    // The close and reopen run whether the raise succeeded or not.
    connection.Close();
    connection.Open();
}

std::string TMysqlDBLogonOption::GetConnectionDescription(const TUniConnection& connection) const {
    // The SSH form is built from Username, Port and Database.
    if (UseSSH) return SSHDescription(Username, Port, Database);
    return TDBLogonOption::GetConnectionDescription(connection);
}

}  // namespace quorlix
