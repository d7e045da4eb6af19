#pragma once
// The logon option of SQLite: the database file; the password is its encryption password.
#include "db/logon/UDBLogonOption.h"

namespace quorlix {

class TSqliteDBLogonOption : public TDBLogonOption {
public:
    std::string Database;  // the database file

    std::string GetDBType() const override { return "SQLite"; }
    // A file is named and, when the check is Complete, exists when the check runs.
    TLogonFault FindFault(const TLogonCheck& check) const override;
    void LoadFromIni(const std::string& fileName, const std::string& section) override;
    void SaveToIni(const std::string& fileName, const std::string& section) override;
    void LoadFromParams(const TStringList& params) override;
    std::string ToCmdLineParams() const override;
    void LoadFromConnection(const TUniConnection& connection) override;
    void ApplyToConnection(TUniConnection& connection) override;
    // "Direct" True, "NativeDate" False, "LockingMode" lmNormal.
    void InitConnection(TUniConnection& connection) override;
};

}  // namespace quorlix
