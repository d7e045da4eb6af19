#pragma once
// The logon option of PostgreSQL; may use SSL. After a logon from a session or the command line a
// UTF8 database gets the client encoding UTF8.
#include "db/UServerDBLogonOption.h"

namespace quorlix {

// Parameters "postgres_*" with plain fallbacks; port 5432.
class TPostgresDBLogonOption : public TServerDBLogonOption {
public:
    std::string GetDBType() const override { return "PostgreSQL"; }
    // On an open connection: AdjustClientEncoding; nothing of it reaches the caller.
    void AfterConnect(TUniConnection& connection) override;

    // Sets the client encoding to the database's when that is "UTF8"; steps logged at debug level.
    void AdjustClientEncoding(TUniConnection& connection);

protected:
    const TServerLogonNames& ServerLogonNames() const override;
    // "SSLMode" smRequire and the SSL files.
    void LoadKindOptions(const TUniConnection& connection) override;
    // "UseUnicode", then "SSLMode" smAllow, or smRequire with the SSL files.
    void ApplyKindOptions(TUniConnection& connection) override;
};

}  // namespace quorlix
