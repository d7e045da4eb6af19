#pragma once
// TDBLogon: one target database logon: its connection, SSH tunnel, logon option and, once a window
// asks for it, its logon form. A command-line or session run logs on from a session section
// (LogonFromIni) or from parameters (LogonFromParams) without any form.
//
// The logon owns everything it holds. Not thread-safe: used from the GUI thread.
#include <memory>
#include <string>

namespace quorlix {

class TDBLogonOption;
class TSSHConnection;
class TStringList;
class TUniConnection;

// What the database layer needs of a logon form; the window layer's logon forms implement it and
// register their creator with TDBObjectFactory::SetLogonFormCreator.
class IDBLogonForm {
public:
    virtual ~IDBLogonForm() = default;
    // The connection the form edits and connects (not owned); the form then fills its controls.
    virtual void SetConnection(TUniConnection* connection) = 0;
    // Set once, when the logon creates the form (not owned).
    virtual void SetSSHConnection(TSSHConnection* sshConnection) = 0;
    virtual void SetDBLogonOption(TDBLogonOption* option) = 0;
};

class TDBLogon {
public:
    // The connection, tunnel and option of a database type name ("SQL Server", "SQLite", ...); a
    // name outside the known types gets a connection and tunnel but no option.
    explicit TDBLogon(const std::string& dbType);
    ~TDBLogon();
    TDBLogon(const TDBLogon&) = delete;
    TDBLogon& operator=(const TDBLogon&) = delete;

    std::string DBType;
    // The providers are served by name by the data-access layer, so the logon holds none itself.
    std::unique_ptr<TSSHConnection> SSHConnection;
    std::unique_ptr<IDBLogonForm> LogonForm;  // made on the first GetLogonForm
    std::unique_ptr<TDBLogonOption> LogonOption;
    std::unique_ptr<TUniConnection> Connection;

    // The logon form with its connection set. The form is made on the first call; raises Exception
    // when there is none (no window layer in this run, or no form for the type).
    IDBLogonForm* GetLogonForm();
    TDBLogonOption* GetLogonOption() const { return LogonOption.get(); }
    TUniConnection* GetConnection() const { return Connection.get(); }

    // Loads the option from a session-file section, checks it (CheckSettings: a setting that
    // cannot be used raises, naming its key, before anything connects), applies it, opens the SSH
    // tunnel when the option says so, connects and runs the option's after-connect step; returns
    // the connected state. Failures to connect raise Exception with the texts "Can not via ini
    // login ...".
    bool LogonFromIni(const std::string& fileName, const std::string& section);
    // The same from command-line name=value pairs (never through SSH; a check names the
    // parameter): "Can not via cmd login ...".
    bool LogonFromParams(const TStringList& params);
    // Disconnects, then closes the tunnel.
    void Logoff();
    bool IsConnected() const;
    // Switches the connection to another database (reconnecting an open connection) where the
    // provider name's kind has SwitchesDatabase in the database layer's kind table (MySQL);
    // other providers are left alone.
    void SetDatabase(const std::string& name);
    std::string GetConnectionDescription() const;

private:
    TDBLogonOption& Option() const;
    // Connects; a failure goes to the option's RetryConnect when it may, else raises the text.
    void ConnectOrRaise(const char* retryFormat, const char* failFormat, const char* emptyPasswordFormat);
};

}  // namespace quorlix
