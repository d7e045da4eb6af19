#include "db/logon/USqliteDBLogonOption.h"

#include "platform/dac/UUniConnection.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

TLogonFault TSqliteDBLogonOption::FindFault(const TLogonCheck& check) const {
    if (Database.empty()) return {"Database", "Please input Sqlite file name."};
    // The logon window makes a missing file.
    if (check.Complete && !FileExists(Database)) return {"Database", "File " + Database + " not exists."};
    return {};
}

void TSqliteDBLogonOption::LoadFromIni(const std::string& fileName, const std::string& section) {
    TDBLogonOption::LoadFromIni(fileName, section);
    auto ini = OpenIniForLoad(fileName);
    Database = ini->ReadString(section, "Database", "");
}

void TSqliteDBLogonOption::SaveToIni(const std::string& fileName, const std::string& section) {
    TDBLogonOption::SaveToIni(fileName, section);
    auto ini = OpenIniForSave(fileName);
    ini->WriteString(section, "Database", Database);
}

void TSqliteDBLogonOption::LoadFromParams(const TStringList& params) {
    Database = ParamValue(params, "sqlite_database", "database");
    Password = ParamPassword(params, "sqlite_password", "password");
    UseUnicode = UnicodeParam(params, "sqlite_unicode", "", true);
}

std::string TSqliteDBLogonOption::ToCmdLineParams() const {
    return CmdLinePair("sqlite_database", Database) + CmdLinePair("sqlite_unicode", UseUnicode);
}

void TSqliteDBLogonOption::LoadFromConnection(const TUniConnection& connection) {
    Database = connection.Database;
    Password = connection.Password;
    UseUnicode = GetOption(connection, "UseUnicode");
}

void TSqliteDBLogonOption::ApplyToConnection(TUniConnection& connection) {
    connection.Database = Database;
    connection.Password = Password;
    SetOption(connection, "UseUnicode", UseUnicode);
}

void TSqliteDBLogonOption::InitConnection(TUniConnection& connection) {
    SetOption(connection, "Direct", "True");
    SetOption(connection, "NativeDate", "False");
    SetOption(connection, "LockingMode", "lmNormal");
}

}  // namespace quorlix
