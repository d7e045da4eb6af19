#pragma once
// The logon option of PostgreSQL; may use SSL. After a logon from a session or the command line a
// UTF8 database gets the client encoding UTF8.
#include "db/UDBLogonOption.h"

namespace quorlix {

class TPostgresDBLogonOption : public TDBLogonOption {
public:
    std::string Username;
    std::string Server;
    std::string Database;
    std::string Port;  // text; 5432 when applied and not a number

    std::string GetDBType() const override { return "PostgreSQL"; }
    bool Validate() override;
    void LoadFromIni(const std::string& fileName, const std::string& section) override;
    void SaveToIni(const std::string& fileName, const std::string& section) override;
    void LoadFromParams(const TStringList& params) override;
    std::string ToCmdLineParams() const override;
    void LoadFromConnection(const TUniConnection& connection) override;
    void ApplyToConnection(TUniConnection& connection) override;
    // On an open connection: AdjustClientEncoding; nothing of it reaches the caller.
    void AfterConnect(TUniConnection& connection) override;

    // Sets the client encoding to the database's when that is "UTF8"; steps logged at debug level.
    void AdjustClientEncoding(TUniConnection& connection);
};

}  // namespace quorlix
