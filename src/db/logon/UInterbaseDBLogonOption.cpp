#include "db/logon/UInterbaseDBLogonOption.h"

#include "platform/dac/UUniConnection.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

const TServerLogonNames& TInterbaseDBLogonOption::ServerLogonNames() const {
    static constexpr TServerLogonNames kNames{"interbase", false, 3050};
    return kNames;
}

void TInterbaseDBLogonOption::LoadKindKeys(TIniFile& ini, const std::string& section) {
    ClientLibrary = ini.ReadString(section, "ClientLibrary", "");
}

void TInterbaseDBLogonOption::SaveKindKeys(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "ClientLibrary", ClientLibrary);
}

void TInterbaseDBLogonOption::LoadKindParams(const TStringList& params) {
    ClientLibrary = ParamValue(params, "interbase_client_library");
}

std::string TInterbaseDBLogonOption::KindCmdLineParams() const {
    return CmdLinePair("interbase_client_library", ClientLibrary);
}

void TInterbaseDBLogonOption::LoadKindOptions(const TUniConnection& connection) {
    ClientLibrary = GetOption(connection, "ClientLibrary");
}

void TInterbaseDBLogonOption::ApplyKindOptions(TUniConnection& connection) {
    SetOption(connection, "ClientLibrary", ClientLibrary);
    TServerDBLogonOption::ApplyKindOptions(connection);
}

void TInterbaseDBLogonOption::LoadFromConnectionWithSSH(const TUniConnection& connection,
                                                        const TSSHConnection& ssh) {
    TDBLogonOption::LoadFromConnectionWithSSH(connection, ssh);
    TakeTunnelDestination(ssh, Server, Port);
}

std::string TInterbaseDBLogonOption::GetConnectionDescription(const TUniConnection& connection) const {
    if (UseSSH) return SSHDescription(Username, Port, Database);
    return TDBLogonOption::GetConnectionDescription(connection);
}

}  // namespace quorlix
