#pragma once
// The logon option of Oracle: a TNS alias ("OCI Connect") or host, port and SID or service name
// ("TCP/IP Connect"), the connect mode and Unicode. A connect refused with ORA-12505 is retried
// with the database as service name, then as SID.
#include <exception>

#include "db/logon/UServerDBLogonOption.h"

namespace quorlix {

// The Oracle errors a connect is told by (ORA-nnnnn, the code the provider puts on EDatabaseError).
inline constexpr int kOraUnknownSid = 12505;      // the listener does not know the SID
inline constexpr int kOraDatabaseNotOpen = 1109;  // the database is not open
inline constexpr int kOraLogonDenied = 1017;      // invalid user name or password

// True when e is a database error with that Oracle code.
bool IsOracleError(const std::exception& e, int code);
// True when a connect answered with 01109 or 01017: a SID attempt would fail the same way.
bool IsOracleConnectFinal(const std::exception& e);

// Port 1521. Database is the TNS alias (OCI Connect) or the SID / service name; its section keys,
// parameters and connection text are its own: the parameters name the database only (the server
// text), and the connection's server is that text (the provider options "Direct", "UseUnicode",
// "CharLength" and "ConnectMode" beside it).
class TOracleDBLogonOption : public TKeyedLogon<TOracleDBLogonOption, TServerDBLogonOption> {
public:
    std::string Protocol;  // "OCI Connect" or "TCP/IP Connect"; empty after command-line parameters
    std::string Mode;      // "Normal", "SYSDBA", ... (lower-case from the command line)

    std::string GetDBType() const override { return "Oracle"; }
    // User, password; over TCP/IP the server, port, SID or service name and no proxy user, else
    // the alias (or, without a protocol, the server text); then the tunnel, which needs TCP/IP.
    TLogonFault FindFault(const TLogonCheck& check) const override;
    // "oracle_database" carries the server text in the command-line text.
    static const TLogonKeys<TOracleDBLogonOption>& LogonKeys();
    bool CanRetryConnect() const override { return true; }
    void RetryConnect(TUniConnection& connection, const std::exception& error) override;

    // The connection's server text: Database for "OCI Connect" and for an option from the command
    // line (no protocol: an alias, or host:port:sid as given); otherwise Server:Port:Database.
    std::string GetServerText() const;

private:
    // Connects to Server:Port:Database rather than to the alias or server text in Database.
    bool UsesTcpIp() const { return !(Protocol == "OCI Connect" || Protocol.empty()); }
};

}  // namespace quorlix
