#pragma once
// TDBLogonOption: the stored options of one database logon (the base of every per-database option
// and of the MongoDB one): the password keys of TLogonOption, Unicode, the SSH tunnel and SSL
// settings, and the operations that move the settings to and from a connection.
//
// Calling order: the logon object creates the option with its connection and calls InitConnection
// once; a logon from a session section or from parameters loads the option (LoadFromIni /
// LoadFromParams), applies it (ApplyToConnectionWithSSH), connects, hands a failed connect to
// RetryConnect when CanRetryConnect, and calls AfterConnect. Parameters never switch SSH on.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/logon/ULogonOption.h"
#include "db/logon/USSHConnectionOption.h"
#include "db/logon/USSLConnectionOption.h"

namespace quorlix {

class TSSHConnection;
class TStringList;
class TUniConnection;

// A setting a logon check refused: the key it has in a logon section ("Server", "Port",
// "SSHHost", ...), by which a logon form finds the control that shows it, and the message. Without
// a message nothing was refused.
struct TLogonFault {
    std::string Key;
    std::string Message;
    explicit operator bool() const { return !Message.empty(); }
};

// What a caller asks of a logon check where the callers differ; every other rule of a kind holds
// for all of them.
struct TLogonCheck {
    // The password is given. A logon written for a later run may lack it (a server that trusts
    // the user), and so may the logon windows of the kinds whose servers can.
    bool Password = true;
    // Everything a later run connects with is named: the user, server and port of a MySQL,
    // PostgreSQL or InterBase logon, the database of a SQL Server or MongoDB logon, an Access or
    // SQLite file that exists. A logon window leaves the first to the client's defaults and makes
    // a missing file; a listing of the server's databases needs no database.
    bool Complete = true;
    // Where a setting was given, for the messages that name it (a port that is no port;
    // FieldPlace in a logon window). Without it such ports are not looked at here: the loads of
    // files and parameters refuse them (PortNumber).
    std::function<std::string(const std::string& key)> Place;
};

class TDBLogonOption : public TLogonOption {
public:
    TDBLogonOption();
    ~TDBLogonOption() override;

    // "True" or "False" (a lower-case word when it came from the command line); empty until set.
    std::string UseUnicode;
    bool UseSSH = false;
    bool UseSSL = false;
    std::unique_ptr<TSSHConnectionOption> SSHOption;  // owned
    std::unique_ptr<TSSLConnectionOption> SSLOption;  // owned

    // The first setting the check refuses, in the kind's order of its fields, or no fault. This is
    // the one place of a kind's rules: the logon forms check what the user typed through it.
    // Never raises.
    virtual TLogonFault FindFault(const TLogonCheck& check) const = 0;
    // FindFault of every rule, or of all but the password's; its message into ValidateMessage.
    bool Validate() override;
    bool ValidateWithoutPassword() override;

    // The short name of GetDBType ("SQL Server" -> "MsSql", "PostgreSQL" -> "Postgres").
    std::string GetStoreName() const override;
    std::string GetDBTypeName() const override { return GetDBType(); }
    // The password keys, then "UseUnicode", "UseSSH", "UseSSL" (default false) and the SSH and SSL
    // keys when those are switched on.
    void LoadFromIni(const std::string& fileName, const std::string& section) override;
    // The password keys, "UseUnicode", "UseSSH", "UseSSL", "DBType", then the SSH and SSL keys when
    // those are switched on.
    void SaveToIni(const std::string& fileName, const std::string& section) override;
    // "DBType: <type>, UseSSH: -1|0, UseUnicode: <text>".
    std::string ToLogString() const override;
    // The names of the command-line parameters LoadFromParams reads, in the order it reads them
    // (each prefixed name, then its plain fallback), taken from a LoadFromParams without
    // parameters: every LoadFromParams reads all its names whatever the values are. Loads the
    // defaults into this option.
    std::vector<std::string> ReadParamNames();
    // LoadFromParams(params), returning the names of the parameters it read (as ReadParamNames;
    // a mode that reads fewer, such as the MongoDB URI mode, gives fewer). Raises as LoadFromParams.
    std::vector<std::string> LoadFromParamsNoting(const TStringList& params);

    virtual void LoadFromConnection(const TUniConnection& connection) = 0;
    // Sets server, port, database, user, password and the provider options on the connection.
    virtual void ApplyToConnection(TUniConnection& connection) = 0;
    // "Access", "SQL Server", "MongoDB", ...; stored as "DBType".
    virtual std::string GetDBType() const = 0;
    // UseSSH := the tunnel is open; the SSH settings from the tunnel; then LoadFromConnection.
    virtual void LoadFromConnectionWithSSH(const TUniConnection& connection, const TSSHConnection& ssh);
    // The SSH settings to the tunnel (always), then ApplyToConnection.
    virtual void ApplyToConnectionWithSSH(TUniConnection& connection, TSSHConnection& ssh);
    // Where a setting was read, for a message: the section key or the command-line parameter of
    // the setting (IniKeyPlace / ParamPlace).
    using TSettingPlace = std::function<std::string(const std::string& key, const std::string& param)>;
    // Raises Exception naming the place when a loaded setting cannot be used; the logon calls it
    // after LoadFromIni / LoadFromParams, before anything connects or is loaded. Nothing to check
    // in the base.
    virtual void CheckSettings(const TSettingPlace& place) const {}
    // With UseSSL: raises SSLFault's message with the places of the keys (a no-op without).
    void CheckSSLSettings(const TSettingPlace& place) const;
    // With UseSSL, what the kind cannot do as asked, named by its key: UseSSL on a kind without TLS,
    // an SSL key the kind does not apply (AppliedSSLKeys), SSLKey without SSLCert, or a CA,
    // certificate or key file that does not exist. place: where a key was given; none leaves the
    // place out (the window's messages, whose control is shown).
    TLogonFault SSLFault(const std::function<std::string(const std::string& key)>& place = {}) const;
    // Prepares a new connection once, right after the logon object made it.
    virtual void InitConnection(TUniConnection& connection) {}
    // Runs after a logon from a session section or parameters opened the connection.
    virtual void AfterConnect(TUniConnection& connection) {}
    // Whether a failed connect from a session section or parameters goes to RetryConnect.
    virtual bool CanRetryConnect() const { return false; }
    // Further connect attempts after a failed one (error: what the failed connect raised); raises
    // when they fail.
    virtual void RetryConnect(TUniConnection& connection, const std::exception& error) {}
    // The description a logon is saved and listed under: user@server:port:database, parts that
    // are not set left out.
    virtual std::string GetConnectionDescription(const TUniConnection& connection) const;

protected:
    // What a kind does with UseSSL: TLS to a verified server (the CA file, else the system's trust
    // store), with the client's certificate and key files, the cipher list and the subject the
    // server's certificate must have where it applies them. Nothing in the base: UseSSL is refused.
    struct TSSLKeys {
        bool Tls = false;
        bool ClientFiles = false;
        bool CipherList = false;
        bool ServerCertDN = false;
    };
    virtual TSSLKeys AppliedSSLKeys() const { return {}; }

    // A port setting (key) that is no port (PortFault), named at check.Place; none without a place.
    static TLogonFault PortSettingFault(const std::string& key, const std::string& text,
                                        const TLogonCheck& check);
    // With UseSSH: the SSH host, port, user name and password of the tunnel ("SSHHost", "SSHPort",
    // "SSHUserName", "SSHPassword"; a password of blanks is one).
    TLogonFault SSHFault(const TLogonCheck& check) const;
    // Through an open tunnel the connection points at its local end: server and port are the
    // tunnel's destination instead.
    static void TakeTunnelDestination(const TSSHConnection& ssh, std::string& server, std::string& port);
    // "SSH user@sshhost:port:database".
    std::string SSHDescription(const std::string& username, const std::string& port,
                               const std::string& database) const;

private:
    // LoadFromParams(params) with the names it reads appended to names (also when it raises).
    void LoadNotingNames(const TStringList& params, std::vector<std::string>& names);
};

}  // namespace quorlix
