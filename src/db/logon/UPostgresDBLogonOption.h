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

// Parameters "postgres_*" with plain fallbacks; port 5432.
class TPostgresDBLogonOption : public TServerDBLogonOption {
public:
    std::string GetDBType() const override { return "PostgreSQL"; }
    // Refuses a logon that names no server (see KindFault).
    void CheckSettings(const TSettingPlace& place) const override;
    // On an open connection: AdjustClientEncoding; nothing of it reaches the caller.
    void AfterConnect(TUniConnection& connection) override;

    // Sets the client encoding to the database's when that is "UTF8"; steps logged at debug level.
    void AdjustClientEncoding(TUniConnection& connection);

protected:
    const TServerLogonNames& ServerLogonNames() const override;
    // A server is named: without one libpq would take its default Unix socket, another server
    // than the window or file asked for.
    TLogonFault KindFault(const TLogonCheck& check) const override;
    // UseSSL from "SSLMode" (smRequire, smVerifyCA or smVerifyFull) and the SSL files.
    void LoadKindOptions(const TUniConnection& connection) override;
    // "UseUnicode", then "SSLMode" smAllow, or with SSL smVerifyFull (see above), the SSL files and
    // "SSLHostName" (the server's name through a tunnel, else empty).
    void ApplyKindOptions(TUniConnection& connection) override;
    TSSLKeys AppliedSSLKeys() const override { return {.Tls = true, .ClientFiles = true}; }
};

}  // namespace quorlix
