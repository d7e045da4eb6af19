#include "db/logon/UDB2DBLogonOption.h"

#include "db/logon/UDB2CliDriver.h"
#include "platform/dac/UUniConnection.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {
constexpr const char* kDefaultPort = "50000";
}  // namespace

TDB2DBLogonOption::TDB2DBLogonOption() { AddCLIDriverFolderToPath(); }

TLogonFault TDB2DBLogonOption::FindFault(const TLogonCheck& check) const {
    if (Protocol.find("TCP") != std::string::npos) {
        if (Hostname.empty()) return {"Hostname", "Please input Hostname."};
        if (Port.empty()) return {"Port", "Please input Port."};
        if (TLogonFault fault = PortSettingFault("Port", Port, check)) return fault;
    }
    if (Database.empty()) return {"Database", "Please enter Database."};
    if (Username.empty()) return {"Username", "Please enter Username."};
    if (check.Password && Password.empty()) return {"Password", "Please enter Password."};
    return {};
}

void TDB2DBLogonOption::LoadFromIni(const std::string& fileName, const std::string& section) {
    TDBLogonOption::LoadFromIni(fileName, section);
    auto ini = OpenIniForLoad(fileName);
    Hostname = ini->ReadString(section, "Hostname", "");
    Port = ini->ReadString(section, "Port", kDefaultPort);
    PortNumber(Port, 0, IniKeyPlace(ini->FileName(), section, "Port"));
    Username = ini->ReadString(section, "Username", "");
    Database = ini->ReadString(section, "Database", "");
    Protocol = ini->ReadString(section, "Protocol", "");
}

void TDB2DBLogonOption::SaveToIni(const std::string& fileName, const std::string& section) {
    TDBLogonOption::SaveToIni(fileName, section);
    auto ini = OpenIniForSave(fileName);
    ini->WriteString(section, "Hostname", Hostname);
    ini->WriteString(section, "Port", Port);
    ini->WriteString(section, "Username", Username);
    ini->WriteString(section, "Database", Database);
    ini->WriteString(section, "Protocol", Protocol);
}

void TDB2DBLogonOption::LoadFromParams(const TStringList& params) {
    Username = ParamValue(params, "db2_username", "username");
    Password = ParamPassword(params, "db2_password", "password");
    Database = ParamValue(params, "db2_server", "server");
    Protocol = ParamValue(params, "db2_protocol", "protocol");
    if (Protocol.empty()) Protocol = "Standard";
    Hostname = ParamValue(params, "db2_hostname", "hostname");
    Port = PortParam(params, "db2_port", "port");
    if (Trim(Port).empty()) Port = kDefaultPort;
    UseUnicode = UnicodeParam(params, "db2_unicode", "", true);
}

std::string TDB2DBLogonOption::ToCmdLineParams() const {
    return CmdLinePair("db2_username", Username) + CmdLinePair("db2_server", Database) +
           CmdLinePair("db2_protocol", Protocol) + CmdLinePair("db2_hostname", Hostname) +
           CmdLinePair("db2_port", Port) + CmdLinePair("db2_unicode", UseUnicode);
}

void TDB2DBLogonOption::LoadFromConnection(const TUniConnection& connection) {
    Username = connection.Username;
    Password = connection.Password;
    UseUnicode = GetOption(connection, "UseUnicode");
    if (Pos("=", connection.Server) > 0) {
        TStringList pairs;
        for (const std::string& item : SplitString(connection.Server, ";")) pairs.Add(Trim(item));
        Database = pairs.Values("Database");
        Protocol = pairs.Values("Protocol");
        Hostname = pairs.Values("Hostname");
        Port = pairs.Values("Port");
    } else {
        // What ApplyToConnection leaves there: the bare host name (empty for a catalogued database).
        Hostname = connection.Server;
        Database = connection.Database;
        Protocol = Hostname.empty() ? "Standard" : "TCPIP";
        Port = connection.Port != 0 ? IntToStr(connection.Port) : std::string();
    }
}

void TDB2DBLogonOption::ApplyToConnection(TUniConnection& connection) {
    connection.Server = Hostname;
    // No port at all is the default one (a catalogued database needs none); a text that is no
    // number is still an error.
    connection.Port = StrToInt(Trim(Port).empty() ? std::string(kDefaultPort) : Port);
    connection.Database = Database;
    connection.Username = Username;
    connection.Password = Password;
    SetOption(connection, "UseUnicode", UseUnicode);
}

std::string TDB2DBLogonOption::GetConnectionDescription(const TUniConnection& connection) const {
    if (Protocol == "Standard") return Username + "@" + Database;
    return Username + "@" + Hostname + ":" + Port + ":" + Database;
}

}  // namespace quorlix
