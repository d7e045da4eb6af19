#pragma once
// The logon option of PostgreSQL; may use SSL. After a logon from a session or the command line a
// UTF8 database gets the client encoding UTF8.
//
// SSL with a CA file verifies the server's certificate chain and its host name (smVerifyFull).
// Through an SSH tunnel the connection names the tunnel's local end, 127.0.0.1, which no server
// certificate names, so there only the chain is verified (smVerifyCA) and the logon's description
// says so. SSL without a CA file encrypts without verifying (smRequire).
#include "db/logon/UServerDBLogonOption.h"

namespace quorlix {

// Parameters "postgres_*" with plain fallbacks; port 5432.
class TPostgresDBLogonOption : public TServerDBLogonOption {
public:
    std::string GetDBType() const override { return "PostgreSQL"; }
    // On an open connection: AdjustClientEncoding; nothing of it reaches the caller.
    void AfterConnect(TUniConnection& connection) override;

    // Sets the client encoding to the database's when that is "UTF8"; steps logged at debug level.
    void AdjustClientEncoding(TUniConnection& connection);
    // The inherited description, followed by " (SSL verify-ca)" when the connection verifies only
    // the server's certificate chain.
    std::string GetConnectionDescription(const TUniConnection& connection) const override;

protected:
    const TServerLogonNames& ServerLogonNames() const override;
    // UseSSL from "SSLMode" (smRequire, smVerifyCA or smVerifyFull) and the SSL files.
    void LoadKindOptions(const TUniConnection& connection) override;
    // "UseUnicode", then "SSLMode" smAllow, or with SSL smRequire, smVerifyFull or smVerifyCA (see
    // above) and the SSL files.
    void ApplyKindOptions(TUniConnection& connection) override;
};

}  // namespace quorlix
