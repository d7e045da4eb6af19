#include "db/logon/URedshiftDBLogonOption.h"

#include "app/UStringUtils.h"
#include "platform/dac/UUniConnection.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

TLogonFault TRedshiftDBLogonOption::FindFault(const TLogonCheck& check) const {
    if (Endpoint.empty()) return {"Endpoint", "Please input End Point."};
    if (Username.empty()) return {"Username", "Please input Username."};
    if (check.Password && Password.empty()) return {"Password", "Please input Password."};
    return {};
}

void TRedshiftDBLogonOption::LoadFromIni(const std::string& fileName, const std::string& section) {
    TDBLogonOption::LoadFromIni(fileName, section);
    auto ini = OpenIniForLoad(fileName);
    Endpoint = ini->ReadString(section, "Endpoint", "");
    Username = ini->ReadString(section, "Username", "");
}

void TRedshiftDBLogonOption::SaveToIni(const std::string& fileName, const std::string& section) {
    TDBLogonOption::SaveToIni(fileName, section);
    auto ini = OpenIniForSave(fileName);
    ini->WriteString(section, "Endpoint", Endpoint);
    ini->WriteString(section, "Username", Username);
}

void TRedshiftDBLogonOption::LoadFromParams(const TStringList& params) {
    Endpoint = ParamValue(params, "redshift_endpoint");
    Username = ParamValue(params, "redshift_username");
    Password = ParamPassword(params, "redshift_password");
    UseUnicode = UnicodeParam(params, "redshift_unicode", "", true);
}

std::string TRedshiftDBLogonOption::ToCmdLineParams() const {
    return CmdLinePair("redshift_endpoint", Endpoint) + CmdLinePair("redshift_username", Username) +
           CmdLinePair("redshift_unicode", UseUnicode);
}

void TRedshiftDBLogonOption::LoadFromConnection(const TUniConnection& connection) {
    Endpoint = connection.Server + ":" + IntToStr(connection.Port) + "/" + connection.Database;
    Username = connection.Username;
    Password = connection.Password;
}

void TRedshiftDBLogonOption::ApplyToConnection(TUniConnection& connection) {
    connection.Server = TextBefore(Endpoint, ":");
    connection.Port = StrToInt(TextBetween(Endpoint, ":", "/"));
    connection.Database = TextAfter(Endpoint, "/");
    connection.Username = Username;
    connection.Password = Password;
}

}  // namespace quorlix
