#pragma once
// The logon option of Access: the ".mdb" or ".accdb" file.
#include "db/logon/UDBLogonOption.h"

namespace quorlix {

class TAccessDBLogonOption : public TDBLogonOption {
public:
    std::string Username;
    std::string Database;  // the database file

    std::string GetDBType() const override { return "Access"; }
    // A file is named and, when the check is Complete, exists when the check runs.
    TLogonFault FindFault(const TLogonCheck& check) const override;
    void LoadFromIni(const std::string& fileName, const std::string& section) override;
    void SaveToIni(const std::string& fileName, const std::string& section) override;
    void LoadFromParams(const TStringList& params) override;
    std::string ToCmdLineParams() const override;
    void LoadFromConnection(const TUniConnection& connection) override;
    // "DriverVersion" is "dvAccdb" for an ".accdb" file (any letter case), else "dvAuto".
    void ApplyToConnection(TUniConnection& connection) override;
};

}  // namespace quorlix
