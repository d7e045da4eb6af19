/*
 * Moves a PostgreSQL logon, including the SSL mode and SSL files, between the INI file,
 * command-line parameters and a TUniConnection. After connecting, it switches the session's client
 * encoding to the database's when that encoding is UTF8. AfterConnect acts only on an open
 * connection and calls AdjustClientEncoding. That method queries pg_database for the current
 * database and runs a set statement. Each failure in that path is either logged or swallowed, so
 * the logon itself stands.
 */
#include "db/UPostgresDBLogonOption.h"

#include "app/ULog.h"
#include "app/USystemUtils.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

bool TPostgresDBLogonOption::Validate() {
    return ValidateServerLogon(Username, Server, Port);
}

void TPostgresDBLogonOption::LoadFromIni(const std::string& fileName, const std::string& section) {
    TDBLogonOption::LoadFromIni(fileName, section);
    auto ini = OpenIniForLoad(fileName);
    Server = ini->ReadString(section, "Server", "");
    // A missing Port key reads as 5432; the other keys read as empty.
    Port = ini->ReadString(section, "Port", "5432");
    Username = ini->ReadString(section, "Username", "");
    Database = ini->ReadString(section, "Database", "");
}

void TPostgresDBLogonOption::SaveToIni(const std::string& fileName, const std::string& section) {
    TDBLogonOption::SaveToIni(fileName, section);
    auto ini = OpenIniForSave(fileName);
    ini->WriteString(section, "Server", Server);
    ini->WriteString(section, "Port", Port);
    ini->WriteString(section, "Username", Username);
    ini->WriteString(section, "Database", Database);
}

void TPostgresDBLogonOption::LoadFromParams(const TStringList& params) {
    Username = ParamValue(params, "postgres_username", "username");
    Password = ParamPassword(params, "postgres_password", "password");
    Server = ParamValue(params, "postgres_server", "server");
    Database = ParamValue(params, "postgres_database", "database");
    Port = ParamValue(params, "postgres_port", "port");
    UseUnicode = UnicodeParam(params, "postgres_unicode", "unicode", false);
}

std::string TPostgresDBLogonOption::ToCmdLineParams() const {
    return CmdLinePair("postgres_username", Username) + CmdLinePair("postgres_server", Server) +
           CmdLinePair("postgres_database", Database) + CmdLinePair("postgres_port", Port) +
           CmdLinePair("postgres_unicode", UseUnicode);
}

void TPostgresDBLogonOption::LoadFromConnection(const TUniConnection& connection) {
    Username = connection.Username;
    Password = connection.Password;
    Server = connection.Server;
    Database = connection.Database;
    // The numeric port is kept as text, e.g. 5433 becomes "5433".
    Port = IntToStr(connection.Port);
    UseUnicode = GetOption(connection, "UseUnicode");
    // Only smRequire counts as SSL; the smAllow that ApplyToConnection sets without SSL reads back
    // as false, so a round trip keeps UseSSL.
    UseSSL = GetOption(connection, "SSLMode") == "smRequire";
    LoadSSLFiles(connection);
}

void TPostgresDBLogonOption::ApplyToConnection(TUniConnection& connection) {
    connection.Username = Username;
    connection.Password = Password;
    connection.Server = Server;
    connection.Database = Database;
    // Blanks are trimmed and text that is not a number falls back to 5432: " 5433 " gives 5433,
    // "abc" gives 5432.
    connection.Port = StrToIntDef(Trim(Port), 5432);
    SetOption(connection, "UseUnicode", UseUnicode);
    // smAllow is set first, so a connection that had smRequire before loses it when UseSSL is off.
    SetOption(connection, "SSLMode", "smAllow");
    if (UseSSL) {
        SetOption(connection, "SSLMode", "smRequire");
        ApplySSLFiles(connection);
    }
}

void TPostgresDBLogonOption::AdjustClientEncoding(TUniConnection& connection) {
    TUniQuery query;
    query.SetConnection(&connection);
    std::string serverEncoding;
    try {
        // Reads the encoding name of the connection's database, e.g. UTF8; no row, or a failed
        // query, leaves serverEncoding empty and the step does nothing.
        query.SetSQL("select pg_encoding_to_char(encoding) from pg_database where datname = :datname");
        query.ParamByName("datname").SetAsString(connection.Database);
        query.Open();
        if (!query.Eof() && query.FieldCount() > 0) serverEncoding = query.Fields()[0].AsString();
        query.Close();
    } catch (const Exception&) {
        serverEncoding.clear();
    }
    const std::string clientEncoding;  // not asked: the client's own setting counts as unknown
    TLogger& log = TLog::Global();
    log.Debug("server encoding " + serverEncoding + ".");
    log.Debug("client encoding " + clientEncoding + ".");
    log.Debug("system language " + GetUILanguage() + ".");
    log.Debug("use unicode " + UseUnicode + ".");
    // With clientEncoding always empty, this holds exactly when the server reports UTF8; any other
    // encoding leaves the session unchanged.
    if (serverEncoding == "UTF8" && serverEncoding != clientEncoding) {
        const std::string change = "set client_encoding from " + clientEncoding + " to " + serverEncoding;
        // A refused set is logged at debug level, and the connection keeps its earlier encoding.
        try {
            connection.ExecSQL("set client_encoding to " + serverEncoding);
            log.Debug(change + ", ok.");
        } catch (const Exception&) {
            log.Debug(change + ", failed.");
        }
    }
}

void TPostgresDBLogonOption::AfterConnect(TUniConnection& connection) {
    // A closed connection gets no encoding step, since the query needs the session.
    if (!connection.Connected()) return;
    try {
        AdjustClientEncoding(connection);
    } catch (const std::exception&) {
        // The encoding step only tunes the session; a logon never fails for it.
    }
}

}  // namespace quorlix
