#include "db/logon/UOracleDBLogonOption.h"

#include "app/UStringUtils.h"
#include "platform/dac/UDBError.h"
#include "platform/dac/UUniConnection.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

TLogonFault TOracleDBLogonOption::FindFault(const TLogonCheck& check) const {
    if (Username.empty()) return {"Username", "Please enter Oracle Username"};
    if (check.Password && Password.empty()) return {"Password", "Please enter Oracle Password"};
    if (UsesTcpIp()) {
        if (Server.empty()) return {"Server", "Please enter Oracle Server IP"};
        if (Trim(Port).empty()) return {"Port", "Please enter Oracle Port"};
        if (TLogonFault fault = PortSettingFault("Port", Port, check)) return fault;
        if (Database.empty()) return {"Database", "Please enter Oracle Database"};
        if (Username.find('[') != std::string::npos && Username.find(']') != std::string::npos)
            return {"Username", "Only \"OCI Connect\" suport Proxy User"};
    } else if (Database.empty()) {
        return {"Database", Protocol.empty() ? "Please enter Database." : "Please select or input Database"};
    }
    if (TLogonFault fault = SSHFault(check)) return fault;
    // A net service name is resolved by the Oracle client itself: a tunnel cannot stand in for it.
    if (UseSSH && !UsesTcpIp()) return {"Protocol", "SSH tunneling needs the protocol \"TCP/IP Connect\"."};
    return {};
}

const TServerLogonNames& TOracleDBLogonOption::ServerLogonNames() const {
    static constexpr TServerLogonNames kNames{"oracle", true, 1521};
    return kNames;
}

void TOracleDBLogonOption::LoadKindKeys(TIniFile& ini, const std::string& section) {
    Protocol = ini.ReadString(section, "Protocol", "");
    Mode = ini.ReadString(section, "Mode", "");
}

void TOracleDBLogonOption::SaveToIni(const std::string& fileName, const std::string& section) {
    // The server option's keys are written below, in this kind's own order.
    TDBLogonOption::SaveToIni(fileName, section);  // NOLINT(bugprone-parent-virtual-call)
    auto ini = OpenIniForSave(fileName);
    ini->WriteString(section, "Username", Username);
    ini->WriteString(section, "Protocol", Protocol);
    ini->WriteString(section, "Server", Server);
    ini->WriteString(section, "Port", Port);
    ini->WriteString(section, "Database", Database);
    ini->WriteString(section, "Mode", Mode);
}

void TOracleDBLogonOption::LoadFromParams(const TStringList& params) {
    // Parameters name the database only: an alias or host:port:sid as the server text.
    Protocol.clear();
    Server.clear();
    Port.clear();
    Username = ParamValue(params, "oracle_username", "username");
    Password = ParamPassword(params, "oracle_password", "password");
    Database = ParamValue(params, "oracle_database", "database");
    Mode = LowerParamValue(params, "oracle_mode", "mode", false);
    UseUnicode = UnicodeParam(params, "oracle_unicode", "unicode", true, false);
}

std::string TOracleDBLogonOption::ToCmdLineParams() const {
    return CmdLinePair("oracle_username", Username) + CmdLinePair("oracle_database", GetServerText()) +
           CmdLinePair("oracle_mode", Mode) + CmdLinePair("oracle_unicode", UseUnicode);
}

std::string TOracleDBLogonOption::GetServerText() const {
    if (Protocol == "OCI Connect" || Protocol.empty()) return Database;
    return Server + ":" + Port + ":" + Database;
}

void TOracleDBLogonOption::LoadFromConnection(const TUniConnection& connection) {
    Username = connection.Username;
    Password = connection.Password;
    Server.clear();
    Port.clear();
    Database.clear();
    const std::string text = connection.Server;
    if (Pos(":", text) == 0) {
        Protocol = "OCI Connect";
        Database = text;
    } else {
        Protocol = "TCP/IP Connect";
        const std::vector<std::string> parts = SplitString(text, ":");
        Server = parts[0];
        Port = parts.size() >= 2 ? parts[1] : "1521";
        Database = parts.size() >= 3 ? parts[2] : "ORCL";
    }
    Mode = LowerCase(TextAfter(GetOption(connection, "ConnectMode"), "cm"));
    if (Mode.empty()) Mode = "normal";
    UseUnicode = GetOption(connection, "UseUnicode");
}

void TOracleDBLogonOption::ApplyToConnection(TUniConnection& connection) {
    connection.Username = Username;
    connection.Password = Password;
    connection.Server = CountSubText(":", Database) >= 2 ? Database : GetServerText();
    if (CountSubText(":", connection.Server) > 1) SetOption(connection, "Direct", "True");
    SetOption(connection, "UseUnicode", UseUnicode);
    SetOption(connection, "CharLength", LowerCase(UseUnicode) == "true" ? "1" : "0");
    SetOption(connection, "ConnectMode", Mode.empty() ? std::string("cmNormal") : "cm" + Mode);
}

bool IsOracleError(const std::exception& e, int code) {
    const auto* db = dynamic_cast<const EDatabaseError*>(&e);
    return db && db->ErrorCode == code;
}

bool IsOracleConnectFinal(const std::exception& e) {
    return IsOracleError(e, kOraDatabaseNotOpen) || IsOracleError(e, kOraLogonDenied);
}

void TOracleDBLogonOption::RetryConnect(TUniConnection& connection, const std::exception& error) {
    // Only "listener does not know the SID" is retried: the name may be a service name.
    if (!IsOracleError(error, kOraUnknownSid)) throw Exception(error.what());
    connection.Server = Server + ":" + Port + ":sn=" + Database;
    try {
        connection.Connect();
        return;
    } catch (const Exception& e) {
        // Database not open, or wrong user name or password: a SID attempt would fail the same way.
        if (IsOracleConnectFinal(e)) throw Exception(e.Message());
    }
    connection.Server = Server + ":" + Port + ":sid=" + Database;
    connection.Connect();
}

}  // namespace quorlix
