#pragma once
// The stored options of a MongoDB logon: separate settings (server, port, database, user,
// password) or a connection-string URI ("mongodb://" or "mongodb+srv://"). They are read from and
// written to a saved-logon file or a session file section, read from command-line parameters, and
// applied to the MongoDB connection.
//
// The password keys, "UseUnicode", "UseSSH", "UseSSL", "DBType", the SSH and SSL keys, the saved
// logons (MongoDB_<time stamp>.ini, recent_mongodb_list.txt) and the log line come from
// TDBLogonOption. The MongoDB side opens no SSH tunnel: a run refuses UseSSH (CheckRunSettings).
// UseSSL makes the connection use TLS with the CA file and client certificate of the SSL keys, in
// either mode, with the server's certificate and host name checked (a connection string's own TLS
// options stand, but none that switches TLS off or weakens that check: tlsInsecure,
// tls/sslAllowInvalidCertificates, tls/sslAllowInvalidHostnames,
// tlsDisableCertificateRevocationCheck, tlsDisableOCSPEndpointCheck, each unless it says false).
//
// User names and passwords are held as they are; inside a URI they are percent-encoded. The
// "Password" key holds the password itself, also for a URI's "<password>".
#include <functional>
#include <string>

#include "db/logon/ULogonKeys.h"

namespace quorlix {

class TStringList;
class TUniConnection;

class TMongoLogonOption : public TKeyedLogon<TMongoLogonOption> {
public:
    // "Options" or "URI". Anything but "Options" is the URI mode for loading, saving, parameters
    // and descriptions; ApplyToConnection parses the URI only for "URI".
    std::string ConnectType = "Options";
    std::string URI;     // as the user typed it (with the real password)
    std::string Server;  // a host, or the host list of a several-host or SRV URI
    int Port = 27017;
    std::string Database;
    std::string Username;
    // Options mode: the database the user is defined in, which the logon authenticates against;
    // empty for Database itself (as a URI with a database and no authSource does).
    std::string AuthDatabase;
    std::string ConnectionOptions;  // the query part of the URI

    std::string GetDBType() const override { return "MongoDB"; }

    // Options: the server, the port, the database (Complete); URI: one is given, it is a
    // "mongodb" one, and (Complete) it names a database, kUriWithoutDatabaseMessage: a run reads one
    // database, and the server's first one would be another than the user's.
    TLogonFault FindFault(const TLogonCheck& check) const override;
    static constexpr const char* kUriWithoutDatabaseMessage =
        "The URI names no database: write the database after the server, as in "
        "mongodb://host:port/database.";
    // Whether the connection string names a database (its path after the hosts).
    static bool UriNamesDatabase(const std::string& uri);
    // The inherited keys, then "ConnectType" and either "URI" (its "<password>" replaced by the
    // stored password, when there is one) or "Server" (else "Host"), "Port", "Username", "Database",
    // "AuthDatabase" (written only when not empty). In URI mode the URI is stored with "<password>"
    // in place of its password; the password itself goes to the enciphered "Password" key only when
    // SavePassword is set.
    // Parameters: mongo_connect_type, mongo_uri, mongo_username/Username, mongo_password/Password
    // (taken as given), mongo_server/mongo_host, mongo_port/Port, mongo_database/Database,
    // mongo_auth_database. The password flags are left alone. URI mode reads only
    // mongo_connect_type and mongo_uri; a mongo_uri given in Options mode raises, naming it.
    // The command-line text: " name=\"value\"" per setting; never a password (a URI's is masked).
    // Applied to the connection: URI mode: ParseUri first (an SRV host is looked up here and may
    // raise); Options mode with a user name: "authSource" is AuthDatabase, or Database when that is
    // empty. With UseSSL the options get "tls=true", "tlsCAFile" (SSLCACert) and
    // "tlsCertificateKeyFile" (SSLCert) where they lack them; options that switch TLS off or weaken
    // its check raise, naming the option. Then the connection's settings and its options
    // "MongoDB.ConnectionOptions", "MongoDB.BSONLibrary", "MongoDB.ClientLibrary".
    static const TLogonKeys<TMongoLogonOption>& LogonKeys();
    // The logon now works on database: Database names it, and in URI mode so does the URI's path.
    // A user keeps being authenticated where it was: against the database before, when neither
    // AuthDatabase nor the URI's authSource named one.
    void FollowDatabase(const std::string& database);
    // URI mode: the URI without its password; otherwise user@server:port:database.
    std::string GetConnectionDescription(const TUniConnection& connection) const override;

    // The settings a run logs on with, checked before it connects: ConnectType is "Options" or
    // "URI"; UseSSH is off (there is no tunnel to go through); with UseSSL the SSL keys are ones
    // the MongoDB client can apply (no separate SSLKey, no SSLCipherList or SSLServerCertDN); in
    // URI mode the URI is a MongoDB connection string (CheckMongoUri) that names a database, in
    // "Options" mode a database is named (a run reads one database); with UseSSL the URI has no
    // option that switches TLS off or weakens its check (after CheckMongoUri, so that no piece of a
    // password can be in the message). place(key) says where the
    // setting of key ("ConnectType", "UseSSH", "SSLKey", "URI", "Database", ...) was read
    // (IniKeyPlace, ParamPlace); the Exception raised names it.
    void CheckRunSettings(const std::function<std::string(const std::string& key)>& place) const;

    // Raises (CheckMongoUri) when URI names no server to connect to; otherwise fills Server, Port,
    // Database, Username, Password and ConnectionOptions from URI. The user and password are
    // percent-decoded (the connection holds them as they are). A "mongodb+srv" URI resolves its host list and
    // uses TLS unless its options name "tls" or "ssl" themselves; a URI with credentials and a
    // database but no "authSource" authenticates against that database, as the URI says.
    void ParseUri();

    // Connects by the separate settings; anything but "Options" is the URI mode.
    bool IsOptionsMode() const { return ConnectType == "Options"; }

private:
    void CheckTlsSettings(const std::function<std::string(const std::string& key)>& place) const;
};

}  // namespace quorlix
