#pragma once
// The logon option of Access: the ".mdb" or ".accdb" file.
#include "db/logon/ULogonKeys.h"

namespace quorlix {

class TAccessDBLogonOption : public TKeyedLogon<TAccessDBLogonOption> {
public:
    std::string Username;
    std::string Database;  // the database file

    std::string GetDBType() const override { return "Access"; }
    // A file is named and, when the check is Complete, exists when the check runs.
    TLogonFault FindFault(const TLogonCheck& check) const override;
    // Parameters "access_*"; the provider option "DriverVersion" is "dvAccdb" for an ".accdb" file
    // (any letter case), else "dvAuto".
    static const TLogonKeys<TAccessDBLogonOption>& LogonKeys();
};

}  // namespace quorlix
