#pragma once
// The stored options of a MongoDB logon: separate settings (server, port, database, user,
// password) or a connection-string URI ("mongodb://" or "mongodb+srv://"). They are read from and
// written to a saved-logon file or a session file section, read from command-line parameters, and
// applied to the MongoDB connection.
//
// The general logon-option fields (password and its flags, Unicode, SSH and SSL switches) are kept
// here with the keys every logon option uses, so a MongoDB logon works on its own; the MongoDB side
// has no SSH tunnel and no SSL settings of its own (TLS is a connection option of the URI).
#include <string>

namespace quorlix {

class TStringList;
class TUniConnection;

class TMongoLogonOption {
public:
    TMongoLogonOption() = default;
    virtual ~TMongoLogonOption() = default;

    // General logon-option fields.
    std::string Password;            // plain in memory
    bool SavePassword = false;
    bool PasswordEncrypted = false;  // the stored password text is enciphered
    std::string ValidateMessage;     // why Validate returned false
    std::string UseUnicode;          // "True" / "False", empty until set
    bool UseSSH = false;             // kept and stored; never used by the MongoDB side
    bool UseSSL = false;

    // "Options" or "URI". Anything but "Options" is the URI mode for loading, saving, parameters
    // and descriptions; ApplyToConnection parses the URI only for "URI".
    std::string ConnectType = "Options";
    std::string URI;                 // as the user typed it (with the real password)
    std::string Server;              // a host, or the host list of a several-host or SRV URI
    int Port = 27017;
    std::string Database;
    std::string Username;
    std::string ConnectionOptions;   // the query part of the URI

    virtual std::string GetStoreName() const { return "MongoDB"; }
    virtual std::string GetDBType() const { return "MongoDB"; }
    std::string GetDBTypeName() const { return GetDBType(); }

    // Options: "Please choose Server." / "Please choose Database."; URI: "Please input URI.".
    virtual bool Validate();
    virtual void LoadFromIni(const std::string& fileName, const std::string& section);
    // In URI mode the URI is stored with "<password>" in place of its password; the password itself
    // goes to the enciphered "Password" key only when SavePassword is set.
    virtual void SaveToIni(const std::string& fileName, const std::string& section);
    // name=value pairs: mongo_connect_type, mongo_uri, mongo_username/Username,
    // mongo_password/Password, mongo_server/mongo_host, mongo_port/Port, mongo_database/Database.
    virtual void LoadFromParams(const TStringList& params);
    // " name=\"value\"" per setting; never a password.
    virtual std::string ToCmdLineParams() const;
    // "DBType: MongoDB, UseSSH: 0, UseUnicode: False".
    virtual std::string ToLogString() const;
    virtual void LoadFromConnection(const TUniConnection& connection);
    // URI mode: ParseUri first (an SRV host is looked up here and may raise). Then the connection's
    // settings and its options "MongoDB.ConnectionOptions", "MongoDB.BSONLibrary",
    // "MongoDB.ClientLibrary".
    virtual void ApplyToConnection(TUniConnection& connection);
    // URI mode: the URI without its password; otherwise user@server:port:database.
    virtual std::string GetConnectionDescription(const TUniConnection& connection) const;

    // Fills Server, Port, Database, Username, Password and ConnectionOptions from URI. The user and
    // password stay percent-encoded, as in the URI. A "mongodb+srv" URI resolves its host list and
    // always uses TLS; a URI with credentials and a database but no "authSource" authenticates
    // against that database, as the URI says.
    void ParseUri();

private:
    bool IsOptionsMode() const { return ConnectType == "Options"; }
};

}  // namespace quorlix
