#pragma once
// The logon option of PostgreSQL; may use SSL. After a logon from a session or the command line a
// UTF8 database gets the client encoding UTF8.
//
// UseSSL is TLS to a verified server (smVerifyFull): the certificate checked against the CA file,
// or without one against the system's trust store, and the host name the logon names (through an
// SSH tunnel too: the connection reaches the tunnel's local end, "SSLHostName" keeps the name to
// check). A server without TLS is refused. The client certificate and key files are applied;
// SSLCipherList and SSLServerCertDN cannot be and are refused (SSLFault).
#include "db/logon/UServerDBLogonOption.h"

namespace quorlix {

// Parameters "postgres_*" with plain fallbacks; port 5432. UseSSL is the provider option "SSLMode"
// smVerifyFull (see above) with the SSL files and "SSLHostName" (the server's name through a
// tunnel, else empty); without it smAllow. smRequire and smVerifyCA read back as UseSSL too.
class TPostgresDBLogonOption : public TKeyedLogon<TPostgresDBLogonOption, TServerDBLogonOption> {
public:
    std::string GetDBType() const override { return "PostgreSQL"; }
    static const TLogonKeys<TPostgresDBLogonOption>& LogonKeys();
    // Refuses a logon that names no server (see KindFault).
    void CheckSettings(const TSettingPlace& place) const override;
    // On an open connection: AdjustClientEncoding; nothing of it reaches the caller.
    void AfterConnect(TUniConnection& connection) override;

    // Sets the client encoding to the database's when that is "UTF8"; steps logged at debug level.
    void AdjustClientEncoding(TUniConnection& connection);

protected:
    // A server is named: without one libpq would take its default Unix socket, another server
    // than the window or file asked for.
    TLogonFault KindFault(const TLogonCheck& check) const override;
    TSSLKeys AppliedSSLKeys() const override { return {.Tls = true, .ClientFiles = true}; }
};

}  // namespace quorlix
