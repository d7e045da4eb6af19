#pragma once
// The logon option of Amazon Redshift: one endpoint text host:port/database and the user.
#include "db/logon/ULogonKeys.h"

namespace quorlix {

class TRedshiftDBLogonOption : public TKeyedLogon<TRedshiftDBLogonOption> {
public:
    std::string Endpoint;  // host ":" port "/" database
    std::string Username;

    std::string GetDBType() const override { return "Redshift"; }
    // Endpoint, user, password.
    TLogonFault FindFault(const TLogonCheck& check) const override;
    // The option's own check asks for no password (its logon window does).
    bool Validate() override { return ValidateWithoutPassword(); }
    // Parameters "redshift_*" only. The endpoint is the connection's server, port and database;
    // its port is converted strictly: a missing or non-numeric port raises EConvertError.
    static const TLogonKeys<TRedshiftDBLogonOption>& LogonKeys();
};

}  // namespace quorlix
