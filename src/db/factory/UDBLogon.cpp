/*
 * Implements one database logon, which owns its connection, SSH tunnel, logon option and a logon
 * form made on first request. The constructor gets the connection and the option from
 * TDBObjectFactory's creators, then lets the option initialize the connection. Both logon paths
 * follow the same steps: disconnect, load and check the option, apply it to the connection and the
 * tunnel, then connect through ConnectOrRaise. ConnectOrRaise gives the option one retry before it
 * raises a formatted message. SetDatabase reconnects only for kinds whose row sets
 * SwitchesDatabase.
 */
#include "db/factory/UDBLogon.h"

#include "db/factory/UDBKindTable.h"
#include "db/factory/UDBObjectFactory.h"
#include "db/logon/UDBLogonOption.h"
#include "db/logon/ULogonOption.h"
#include "db/logon/USSHServerKeyPrompt.h"
#include "platform/dac/UUniConnection.h"
#include "platform/net/USSHConnection.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

// The connection is made first because InitConnection needs it. For a type with no option, the
// connection stays as CreateConnection built it.
TDBLogon::TDBLogon(const std::string& dbType) : DBType(dbType) {
    Connection = TDBObjectFactory::CreateConnection(dbType);
    SSHConnection = std::make_unique<TSSHConnection>();
    PrepareSSHConnection(*SSHConnection);
    LogonOption = TDBObjectFactory::CreateDBLogonOption(dbType);
    if (LogonOption) LogonOption->InitConnection(*Connection);
}

// The form and the option are released before the tunnel closes and the connection is freed,
// because the form holds raw pointers to the tunnel, the option and the connection.
TDBLogon::~TDBLogon() {
    LogonForm.reset();
    LogonOption.reset();
    if (SSHConnection) SSHConnection->CloseTunnel();
    SSHConnection.reset();
    Connection.reset();
}

IDBLogonForm* TDBLogon::GetLogonForm() {
    // The form is made only once, but SetConnection runs on every call, so the form refills its
    // controls from the connection each time it is requested.
    if (!LogonForm) {
        // This is checked before CreateLogonForm so that a run with no registered creator gets its
        // own message instead of the no-form message.
        if (!TDBObjectFactory::HasLogonFormCreator())
            throw Exception("The logon form of " + DBType + " is not available: this run has no window.");
        LogonForm = TDBObjectFactory::CreateLogonForm(DBType);
        if (!LogonForm) throw Exception("There is no logon form for the database type \"" + DBType + "\".");
        LogonForm->SetSSHConnection(SSHConnection.get());
        LogonForm->SetDBLogonOption(LogonOption.get());
    }
    LogonForm->SetConnection(Connection.get());
    return LogonForm.get();
}

// LogonFromIni and LogonFromParams both call this before Logoff, so a type without an option
// raises before anything is disconnected or loaded.
TDBLogonOption& TDBLogon::Option() const {
    if (!LogonOption) throw Exception("There is no logon option for the database type \"" + DBType + "\".");
    return *LogonOption;
}

// Each format takes four strings in order: provider name, server, database and error text.
void TDBLogon::ConnectOrRaise(const char* retryFormat, const char* failFormat,
                              const char* emptyPasswordFormat) {
    TUniConnection& c = *Connection;
    try {
        c.Connect();
        return;
    } catch (const std::exception& e) {
        const std::string message = e.what();
        // There is only one retry. If RetryConnect also raises, its message is reported and the
        // first error is dropped.
        if (Option().CanRetryConnect()) {
            try {
                Option().RetryConnect(c, e);
                return;
            } catch (const std::exception& retry) {
                throw Exception(
                    Format(retryFormat, c.ProviderName, c.Server, c.Database, std::string(retry.what())));
            }
        }
        // The empty-password text is used when such a format is given and the password is blank
        // after trimming; for example, a password of "  " selects it. LogonFromParams passes
        // nullptr here, so it always reports failFormat.
        const char* format =
            emptyPasswordFormat && Trim(c.Password).empty() ? emptyPasswordFormat : failFormat;
        throw Exception(Format(format, c.ProviderName, c.Server, c.Database, message));
    }
}

bool TDBLogon::LogonFromIni(const std::string& fileName, const std::string& section) {
    TDBLogonOption& option = Option();
    // Settings change only on a closed connection (and a closed tunnel is reopened below).
    Logoff();
    option.LoadFromIni(fileName, section);
    // The expanded path is captured once and handed, with each key, to IniKeyPlace when a check
    // places a setting.
    const std::string file = ExpandFileName(fileName);
    const TDBLogonOption::TSettingPlace place = [&](const std::string& key, const std::string&) {
        return IniKeyPlace(file, section, key);
    };
    option.CheckSettings(place);
    option.CheckSSLSettings(place);
    option.ApplyToConnectionWithSSH(*Connection, *SSHConnection);
    if (option.UseSSH) {
        try {
            // The database is reached under the name the option gives it, as the SSH server sees it.
            SSHConnection->DestHost = Connection->Server;
            SSHConnection->DestPort = Connection->Port;
            SSHConnection->OpenTunnel();
            Connection->Server = "127.0.0.1";
            Connection->Port = SSHConnection->LocalPort;
        } catch (const std::exception& e) {
            // Tunnel failures are rewrapped here so the message names the database; they never
            // reach ConnectOrRaise.
            throw Exception("Can not via ini login database " + Connection->Database +
                            ". At SSH connect: " + e.what());
        }
    }
    ConnectOrRaise("Can not via ini login (re-try) %s database %s %s. %s",
                   "Can not via ini login %s database %s %s. %s",
                   "Can not via ini login %s database %s %s (Empty Password). %s");
    // The connected state is read before AfterConnect runs.
    const bool result = Connection->Connected();
    option.AfterConnect(*Connection);
    return result;
}

bool TDBLogon::LogonFromParams(const TStringList& params) {
    TDBLogonOption& option = Option();
    Logoff();
    option.LoadFromParams(params);
    // Command-line checks place a setting by its parameter name through ParamPlace, and the key
    // argument is ignored.
    option.CheckSettings([](const std::string&, const std::string& param) { return ParamPlace(param); });
    // Unlike LogonFromIni, no OpenTunnel call follows, even when the option sets UseSSH.
    option.ApplyToConnectionWithSSH(*Connection, *SSHConnection);
    ConnectOrRaise("Can not via cmd login (re-try) %s database %s %s. %s",
                   "Can not via cmd login %s database %s %s. %s", nullptr);
    const bool result = Connection->Connected();
    option.AfterConnect(*Connection);
    return result;
}

void TDBLogon::Logoff() {
    // The connection is closed before the tunnel it may be running through.
    Connection->Disconnect();
    SSHConnection->CloseTunnel();
}

bool TDBLogon::IsConnected() const { return Connection->Connected(); }

void TDBLogon::SetDatabase(const std::string& name) {
    const std::optional<TDBKind> kind = FindDBKind(Connection->ProviderName);
    // An unknown provider, or a kind without SwitchesDatabase, returns with Database left
    // unchanged.
    if (!kind || !DBKindRow(*kind).SwitchesDatabase) return;
    // The database of an open session changes only by connecting again (the tunnel stays).
    const bool wasConnected = Connection->Connected();
    // A closed connection just gets the new name, which its next Connect will use.
    if (wasConnected) Connection->Disconnect();
    Connection->Database = name;
    if (wasConnected) Connection->Connect();
}

std::string TDBLogon::GetConnectionDescription() const {
    if (!LogonOption) return std::string();
    return LogonOption->GetConnectionDescription(*Connection);
}

}  // namespace quorlix
