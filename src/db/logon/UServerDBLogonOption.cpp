#include "db/logon/UServerDBLogonOption.h"

#include "platform/dac/UUniConnection.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

TLogonFault TServerDBLogonOption::FindFault(const TLogonCheck& check) const {
    if (check.Complete && Username.empty()) return {"Username", "Please enter Username."};
    if (check.Password && Password.empty()) return {"Password", "Please enter Password."};
    if (check.Complete && Server.empty()) return {"Server", "Please enter Server (hostname or ip)."};
    if (check.Complete && Port.empty()) return {"Port", "Please enter Port."};
    if (TLogonFault fault = PortSettingFault("Port", Port, check)) return fault;
    if (TLogonFault fault = KindFault(check)) return fault;
    if (TLogonFault fault = SSLFault()) return fault;
    return SSHFault(check);
}

void TServerDBLogonOption::LoadFromIni(const std::string& fileName, const std::string& section) {
    TDBLogonOption::LoadFromIni(fileName, section);
    auto ini = OpenIniForLoad(fileName);
    LoadServerKeys(*ini, section);
    LoadKindKeys(*ini, section);
}

void TServerDBLogonOption::SaveToIni(const std::string& fileName, const std::string& section) {
    TDBLogonOption::SaveToIni(fileName, section);
    auto ini = OpenIniForSave(fileName);
    ini->WriteString(section, "Server", Server);
    ini->WriteString(section, "Port", Port);
    ini->WriteString(section, "Username", Username);
    ini->WriteString(section, "Database", Database);
    SaveKindKeys(*ini, section);
}

void TServerDBLogonOption::LoadFromParams(const TStringList& params) {
    LoadServerParams(params);
    LoadKindParams(params);
    UseUnicode = UnicodeParam(params, ParamName("unicode"), FallbackName("unicode"), false);
}

std::string TServerDBLogonOption::ToCmdLineParams() const {
    return CmdLinePair(ParamName("username"), Username) + CmdLinePair(ParamName("server"), Server) +
           CmdLinePair(ParamName("database"), Database) + CmdLinePair(ParamName("port"), Port) +
           KindCmdLineParams() + CmdLinePair(ParamName("unicode"), UseUnicode);
}

void TServerDBLogonOption::LoadFromConnection(const TUniConnection& connection) {
    Server = connection.Server;
    Port = IntToStr(connection.Port);
    Username = connection.Username;
    Password = connection.Password;
    Database = connection.Database;
    UseUnicode = GetOption(connection, "UseUnicode");
    LoadKindOptions(connection);
}

void TServerDBLogonOption::ApplyToConnection(TUniConnection& connection) {
    connection.Server = Server;
    connection.Port = StrToIntDef(Trim(Port), ServerLogonNames().DefaultPort);
    connection.Username = Username;
    connection.Password = Password;
    connection.Database = Database;
    ApplyKindOptions(connection);
}

void TServerDBLogonOption::ApplyKindOptions(TUniConnection& connection) {
    SetOption(connection, "UseUnicode", UseUnicode);
}

void TServerDBLogonOption::LoadServerKeys(TIniFile& ini, const std::string& section) {
    Server = ini.ReadString(section, "Server", "");
    Port = ini.ReadString(section, "Port", IntToStr(ServerLogonNames().DefaultPort));
    PortNumber(Port, ServerLogonNames().DefaultPort, IniKeyPlace(ini.FileName(), section, "Port"));
    Username = ini.ReadString(section, "Username", "");
    Database = ini.ReadString(section, "Database", "");
}

void TServerDBLogonOption::LoadServerParams(const TStringList& params) {
    Username = ParamValue(params, ParamName("username"), FallbackName("username"));
    Password = ParamPassword(params, ParamName("password"), FallbackName("password"));
    Server = ParamValue(params, ParamName("server"), FallbackName("server"));
    Database = ParamValue(params, ParamName("database"), FallbackName("database"));
    Port = PortParam(params, ParamName("port"), FallbackName("port"));
}

std::string TServerDBLogonOption::ParamName(const char* name) const {
    return std::string(ServerLogonNames().ParamPrefix) + "_" + name;
}

std::string TServerDBLogonOption::FallbackName(const char* name) const {
    return ServerLogonNames().PlainFallbacks ? std::string(name) : std::string();
}

}  // namespace quorlix
