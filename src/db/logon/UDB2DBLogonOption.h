#pragma once
// The logon option of DB2: a catalogued database ("Standard") or a TCP/IP host, port and database.
// Creating one puts the DB2 CLI driver folder the user configured on the library path.
#include "db/logon/ULogonKeys.h"

namespace quorlix {

class TDB2DBLogonOption : public TKeyedLogon<TDB2DBLogonOption> {
public:
    TDB2DBLogonOption();

    std::string Username;
    std::string Database;  // the catalogued database (the command line calls it "server")
    std::string Protocol;  // "Standard" or "TCPIP"
    std::string Hostname;  // TCPIP only
    std::string Port;      // TCPIP only; text until applied

    std::string GetDBType() const override { return "DB2"; }
    // Over TCP/IP the host and port; then the database, the user and the password.
    TLogonFault FindFault(const TLogonCheck& check) const override;
    // The connection's server is the host name, read back also from the ";"-separated
    // Database=...;Protocol=...;Hostname=...;Port=... form; a bare host name is taken as a TCPIP
    // host with the connection's port and database, an empty one as a catalogued database. The
    // port is applied strictly: a text that is no integer raises EConvertError; an empty one is
    // the default port 50000 (also what parameters without a port give).
    static const TLogonKeys<TDB2DBLogonOption>& LogonKeys();
    std::string GetConnectionDescription(const TUniConnection& connection) const override;
};

}  // namespace quorlix
