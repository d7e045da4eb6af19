#include "db/logon/UAccessDBLogonOption.h"

#include "platform/dac/UUniConnection.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

TLogonFault TAccessDBLogonOption::FindFault(const TLogonCheck& check) const {
    if (Database.empty()) return {"Database", "Please input Access file name."};
    // The logon window makes a missing file.
    if (check.Complete && !FileExists(Database)) return {"Database", "File " + Database + " not exists."};
    return {};
}

void TAccessDBLogonOption::LoadFromIni(const std::string& fileName, const std::string& section) {
    TDBLogonOption::LoadFromIni(fileName, section);
    auto ini = OpenIniForLoad(fileName);
    Username = ini->ReadString(section, "Username", "");
    Database = ini->ReadString(section, "Database", "");
}

void TAccessDBLogonOption::SaveToIni(const std::string& fileName, const std::string& section) {
    TDBLogonOption::SaveToIni(fileName, section);
    auto ini = OpenIniForSave(fileName);
    ini->WriteString(section, "Username", Username);
    ini->WriteString(section, "Database", Database);
}

void TAccessDBLogonOption::LoadFromParams(const TStringList& params) {
    Username = ParamValue(params, "access_username", "username");
    Password = ParamPassword(params, "access_password", "password");
    Database = ParamValue(params, "access_database", "database");
    UseUnicode = UnicodeParam(params, "access_unicode", "", true);
}

std::string TAccessDBLogonOption::ToCmdLineParams() const {
    return CmdLinePair("access_username", Username) + CmdLinePair("access_database", Database) +
           CmdLinePair("access_unicode", UseUnicode);
}

void TAccessDBLogonOption::LoadFromConnection(const TUniConnection& connection) {
    Username = connection.Username;
    Password = connection.Password;
    Database = connection.Database;
    UseUnicode = GetOption(connection, "UseUnicode");
}

void TAccessDBLogonOption::ApplyToConnection(TUniConnection& connection) {
    connection.Database = Database;
    connection.Username = Username;
    connection.Password = Password;
    SetOption(connection, "UseUnicode", UseUnicode);
    SetOption(connection, "DriverVersion",
              LowerCase(ExtractFileExt(Database)) == ".accdb" ? "dvAccdb" : "dvAuto");
}

}  // namespace quorlix
