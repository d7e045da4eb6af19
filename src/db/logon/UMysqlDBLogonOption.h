#pragma once
// The logon option of MySQL and MariaDB; may go through an SSH tunnel or use SSL. After a logon
// from a session or the command line it raises the server's max_allowed_packet for big rows.
//
// UseSSL is TLS to a verified server: the certificate checked against the CA file, or without one
// against the system's trust store, and the host name the connection names (through a tunnel that
// is 127.0.0.1, which the server's certificate must then name); a server without TLS is refused.
// The client certificate and key files and SSLCipherList are applied; SSLServerCertDN cannot be
// and is refused (SSLFault).
#include "db/logon/UServerDBLogonOption.h"

namespace quorlix {

// Parameters "mysql_*" with plain fallbacks; port 3306. UseSSL is the provider option "Protocol"
// mpSSL with the SSL files and "SSLCipherList" (else mpDefault).
class TMysqlDBLogonOption : public TKeyedLogon<TMysqlDBLogonOption, TServerDBLogonOption> {
public:
    std::string GetDBType() const override { return "MySQL"; }
    static const TLogonKeys<TMysqlDBLogonOption>& LogonKeys();
    // Through an open tunnel server and port are the tunnel's destination.
    void LoadFromConnectionWithSSH(const TUniConnection& connection, const TSSHConnection& ssh) override;
    // On an open connection: RaiseMaxAllowedPacket (errors only logged), then reconnect so the
    // session sees the new global value.
    void AfterConnect(TUniConnection& connection) override;
    std::string GetConnectionDescription(const TUniConnection& connection) const override;

    // Sets the global max_allowed_packet to 500 MiB when it is smaller; a refused SET is logged at
    // debug level and dropped.
    void RaiseMaxAllowedPacket(TUniConnection& connection);

protected:
    TSSLKeys AppliedSSLKeys() const override {
        return {.Tls = true, .ClientFiles = true, .CipherList = true};
    }
};

}  // namespace quorlix
