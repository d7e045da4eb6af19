#include "db/logon/UDBFDBLogonOption.h"

#include "platform/dac/UUniConnection.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

TLogonFault TDBFDBLogonOption::FindFault(const TLogonCheck&) const {
    if (Database.empty()) return {"Database", "Please choose DBF path."};
    if (!DirectoryExists(Database)) return {"Database", "Path " + Database + " not exists."};
    return {};
}

void TDBFDBLogonOption::LoadFromIni(const std::string& fileName, const std::string& section) {
    TDBLogonOption::LoadFromIni(fileName, section);
    auto ini = OpenIniForLoad(fileName);
    Username = ini->ReadString(section, "Username", "");
    Database = ini->ReadString(section, "Database", "");
    DBFFormat = ini->ReadString(section, "DBFFormat", "dfdBaseVII");
    CodePage = ini->ReadString(section, "CodePage", "dpDefault");
}

void TDBFDBLogonOption::SaveToIni(const std::string& fileName, const std::string& section) {
    TDBLogonOption::SaveToIni(fileName, section);
    auto ini = OpenIniForSave(fileName);
    ini->WriteString(section, "Username", Username);
    ini->WriteString(section, "Database", Database);
    ini->WriteString(section, "DBFFormat", DBFFormat);
    ini->WriteString(section, "CodePage", CodePage);
}

void TDBFDBLogonOption::LoadFromParams(const TStringList& params) {
    Username = ParamValue(params, "dbf_username");
    Password = ParamPassword(params, "dbf_password");
    Database = ParamValue(params, "dbf_database");
    DBFFormat = ParamValue(params, "dbf_format");
    CodePage = ParamValue(params, "dbf_codepage");
    UseUnicode = UnicodeParam(params, "dbf_unicode", "", true);
}

std::string TDBFDBLogonOption::ToCmdLineParams() const {
    return CmdLinePair("dbf_username", Username) + CmdLinePair("dbf_database", Database) +
           CmdLinePair("dbf_format", DBFFormat) + CmdLinePair("dbf_codepage", CodePage) +
           CmdLinePair("dbf_unicode", UseUnicode);
}

void TDBFDBLogonOption::LoadFromConnection(const TUniConnection& connection) {
    Username = connection.Username;
    Password = connection.Password;
    Database = connection.Database;
    DBFFormat = GetOption(connection, "DBFFormat");
    CodePage = GetOption(connection, "CodePage");
    UseUnicode = GetOption(connection, "UseUnicode");
}

void TDBFDBLogonOption::ApplyToConnection(TUniConnection& connection) {
    connection.Database = Database;
    connection.Username = Username;
    connection.Password = Password;
    SetOption(connection, "DBFFormat", DBFFormat);
    SetOption(connection, "CodePage", CodePage);
    SetOption(connection, "UseUnicode", UseUnicode);
    for (const char* name :
         {"IgnoreDataErrors", "IgnoreMetadataErrors", "IgnoreBrokenTables", "AllFieldsAsNullable", "Direct"})
        SetOption(connection, name, "True");
}

std::string TDBFDBLogonOption::ToLogString() const {
    return TDBLogonOption::ToLogString() + Format(", DBFFormat: %s, CodePage: %s", DBFFormat, CodePage);
}

}  // namespace quorlix
