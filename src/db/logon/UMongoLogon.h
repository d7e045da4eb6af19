#pragma once
// One MongoDB logon: the connection (provider "MongoDB"), its logon option and, once a window
// asks for it, its logon form. A command-line or session run logs on from a session section or
// from parameters without any form.
#include <functional>
#include <memory>
#include <string>

#include "db/logon/UMongoLogonOption.h"
#include "platform/dac/UUniConnection.h"

namespace quorlix {

class TMongoLogonForm;  // the MongoDB page of the logon dialog (window code)

class TMongoLogon {
public:
    TMongoLogon();
    ~TMongoLogon();
    TMongoLogon(const TMongoLogon&) = delete;
    TMongoLogon& operator=(const TMongoLogon&) = delete;

    // Makes the logon form of a logon; the window code sets it at start-up. The form it returns
    // has its connection and option set to the logon's.
    using TFormCreator = std::function<std::shared_ptr<TMongoLogonForm>(TMongoLogon&)>;
    static TFormCreator FormCreator;

    // The logon form, created on the first call (so a run without windows never makes one).
    // Raises Exception "The MongoDB logon form is not available without the window" when no
    // creator is set.
    TMongoLogonForm& GetLogonForm();
    // Frees the form (a window, which must go while the window system still runs); the next
    // GetLogonForm makes a new one.
    void ReleaseLogonForm() { LogonForm.reset(); }
    TMongoLogonOption& GetLogonOption() { return *LogonOption; }
    TUniConnection& GetConnection() { return *Connection; }

    // Load the option, check what a run needs (TMongoLogonOption::CheckRunSettings: a connection
    // string that names the server and a database), apply it to the connection and connect. A
    // setting that cannot work raises before anything connects, naming the key or parameter; a
    // failed connect raises Exception
    // "Can not via ini login database <database>. <message>" (or "Can not via cmd login database
    // ..."); returns whether the connection is open.
    bool LogonFromIni(const std::string& fileName, const std::string& section);
    bool LogonFromParams(const TStringList& params);
    void Logoff();
    bool IsConnected() const { return Connection->Connected(); }
    // Works on database from here on: the connection reconnects to it (an error leaves the
    // connection's database as it was and raises), and the option names it, so that what is saved
    // from the logon (a session's "SourceDB") reads the same database.
    void SwitchDatabase(const std::string& database);
    std::string GetConnectionDescription() const;

private:
    // Connects; a failure raises prefix + the database + ". " + the error + note.
    bool ConnectOrRaise(const std::string& prefix, const std::string& note = std::string());

    std::unique_ptr<TMongoLogonOption> LogonOption;
    std::unique_ptr<TUniConnection> Connection;
    std::shared_ptr<TMongoLogonForm> LogonForm;  // made by FormCreator on demand
};

}  // namespace quorlix
