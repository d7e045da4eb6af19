#pragma once
// TServerDBLogonOption: the fields of the kinds that log on to a server by name: Username, Server,
// Port (text) and Database, with their section keys, command-line parameters and connection fields
// written once. A kind names its parameter prefix and port (ServerLogonNames) and adds only what is
// its own through the Kind* hooks; a kind whose keys or parameters come in another order overrides
// the whole operation and uses the building blocks.
//
// Section keys: the base keys, then "Server", "Port", "Username", "Database", then the kind's.
// Parameters: <prefix>_username, _password, _server, _database, _port (each falling back to the
// plain name when the kind has fallbacks), the kind's, then <prefix>_unicode.
#include <string>

#include "db/logon/UDBLogonOption.h"

namespace quorlix {

class TIniFile;

struct TServerLogonNames {
    const char* ParamPrefix;  // "mysql": "mysql_username", "mysql_server", ...
    bool PlainFallbacks;      // "username", "server", ... when the prefixed value is empty
    int DefaultPort;          // read for a missing "Port" key, applied for a port that is no number
};

class TServerDBLogonOption : public TDBLogonOption {
public:
    std::string Username;
    std::string Server;
    std::string Port;  // text; DefaultPort when applied and not a number
    std::string Database;

    // User, password, server, port (given, then a port), the kind's own (KindFault), the SSL keys
    // (SSLFault), then the tunnel's (SSHFault). The texts are the MySQL, PostgreSQL and InterBase ones.
    TLogonFault FindFault(const TLogonCheck& check) const override;
    void LoadFromIni(const std::string& fileName, const std::string& section) override;
    void SaveToIni(const std::string& fileName, const std::string& section) override;
    void LoadFromParams(const TStringList& params) override;
    // username, server, database, port, the kind's, unicode.
    std::string ToCmdLineParams() const override;
    // The four fields, the password and "UseUnicode", then LoadKindOptions.
    void LoadFromConnection(const TUniConnection& connection) override;
    // The four fields and the password, then ApplyKindOptions (which sets "UseUnicode" in the
    // place of the kind's options).
    void ApplyToConnection(TUniConnection& connection) override;

protected:
    virtual const TServerLogonNames& ServerLogonNames() const = 0;

    // The kind's rules between the port and the tunnel; none here.
    virtual TLogonFault KindFault(const TLogonCheck& check) const { return {}; }

    virtual void LoadKindKeys(TIniFile& ini, const std::string& section) {}
    virtual void SaveKindKeys(TIniFile& ini, const std::string& section) {}
    virtual void LoadKindParams(const TStringList& params) {}
    virtual std::string KindCmdLineParams() const { return std::string(); }
    virtual void LoadKindOptions(const TUniConnection& connection) {}
    // Sets "UseUnicode"; a kind with options of its own sets them in their place.
    virtual void ApplyKindOptions(TUniConnection& connection);

    // Building blocks.
    // "Server", "Port" (the default port's text when missing; a value that is no port raises,
    // PortNumber), "Username", "Database".
    void LoadServerKeys(TIniFile& ini, const std::string& section);
    // The four fields and the password from their parameters (the port checked, PortParam).
    void LoadServerParams(const TStringList& params);
    // "<prefix>_<name>" and the fallback name ("" without fallbacks).
    std::string ParamName(const char* name) const;
    std::string FallbackName(const char* name) const;
};

}  // namespace quorlix
