#pragma once
// The logon option of Amazon Redshift: one endpoint text host:port/database and the user.
#include "db/logon/UDBLogonOption.h"

namespace quorlix {

class TRedshiftDBLogonOption : public TDBLogonOption {
public:
    std::string Endpoint;  // host ":" port "/" database
    std::string Username;

    std::string GetDBType() const override { return "Redshift"; }
    // Endpoint, user, password.
    TLogonFault FindFault(const TLogonCheck& check) const override;
    // The option's own check asks for no password (its logon window does).
    bool Validate() override { return ValidateWithoutPassword(); }
    void LoadFromIni(const std::string& fileName, const std::string& section) override;
    void SaveToIni(const std::string& fileName, const std::string& section) override;
    void LoadFromParams(const TStringList& params) override;
    std::string ToCmdLineParams() const override;
    void LoadFromConnection(const TUniConnection& connection) override;
    // The endpoint's port is converted strictly: a missing or non-numeric port raises EConvertError.
    void ApplyToConnection(TUniConnection& connection) override;
};

}  // namespace quorlix
