#pragma once
// TServerDBLogonOption: the fields of the kinds that log on to a server by name: Username, Server,
// Port (text) and Database, their check, and their key rows (ServerKeys), with which such a kind's
// table begins.
//
// Section keys: the base keys, then "Server", "Port", "Username", "Database" (kServerSectionLead),
// then the kind's. Parameters: <prefix>_username, _password, _server, _database, _port (each falling
// back to the plain name when the kind has fallbacks), then the kind's.
#include <array>
#include <string>

#include "db/logon/ULogonKeys.h"

namespace quorlix {

class TServerDBLogonOption : public TDBLogonOption {
public:
    std::string Username;
    std::string Server;
    std::string Port;  // text; the kind's default port when applied and not a number
    std::string Database;

    // User, password, server, port (given, then a port), the kind's own (KindFault), the SSL keys
    // (SSLFault), then the tunnel's (SSHFault). The texts are the MySQL, PostgreSQL and InterBase ones.
    TLogonFault FindFault(const TLogonCheck& check) const override;

protected:
    // The kind's rules between the port and the tunnel; none here.
    virtual TLogonFault KindFault(const TLogonCheck& check) const { return {}; }
};

// The rows of the user, the password, the server, the database and the port, in the order the
// parameters are read; each the connection's field of that name. The port: defaultPort when a
// section has none and when it is no number, and with zeroPortReadsDefault a connection's port 0
// reads back as it.
template <class O>
constexpr std::array<TLogonKey<O>, 5> ServerKeys(int defaultPort, bool plainFallbacks,
                                                 bool zeroPortReadsDefault = false) {
    using K = TLogonKey<O>;
    auto plain = [&](K key) { return plainFallbacks ? key.OrPlain() : key; };
    K port = plain(K("Port", &O::Port).Port(defaultPort).Param("port").PortField());
    return {plain(K("Username", &O::Username).Param("username").Field(&TUniConnection::Username)),
            plain(PasswordKey<O>()),
            plain(K("Server", &O::Server).Param("server").Field(&TUniConnection::Server)),
            plain(K("Database", &O::Database).Param("database").Field(&TUniConnection::Database)),
            zeroPortReadsDefault ? port.ZeroReadsDefault() : port};
}
// The order in which a section writes the rows of ServerKeys.
inline constexpr const char* kServerSectionLead[] = {"Server", "Port", "Username", "Database"};

// UseSSL on a connection, as the kind's functions apply it and read it back (parameters never ask
// for SSL; its keys are every logon's).
template <class O>
constexpr TLogonKey<O> SslKey(typename TLogonKey<O>::TApplyFn apply,
                              typename TLogonKey<O>::TReadBackFn read) {
    return TLogonKey<O>("UseSSL", &O::UseSSL)
        .NotInSection("a key of every logon")
        .NoParam("parameters never switch SSL on")
        .AppliedBy(apply)
        .ReadBackBy(read);
}

}  // namespace quorlix
