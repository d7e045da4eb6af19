#pragma once
// The logon option of ODBC: a data source name (DSN) and the user.
#include "db/UDBLogonOption.h"

namespace quorlix {

class TODBCDBLogonOption : public TDBLogonOption {
public:
    std::string Username;
    std::string Server;  // the DSN

    std::string GetDBType() const override { return "ODBC"; }
    bool Validate() override;
    void LoadFromIni(const std::string& fileName, const std::string& section) override;
    void SaveToIni(const std::string& fileName, const std::string& section) override;
    void LoadFromParams(const TStringList& params) override;
    std::string ToCmdLineParams() const override;
    void LoadFromConnection(const TUniConnection& connection) override;
    void ApplyToConnection(TUniConnection& connection) override;
};

}  // namespace quorlix
