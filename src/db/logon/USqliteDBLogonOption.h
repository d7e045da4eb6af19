#pragma once
// The logon option of SQLite: the database file; the password is its encryption password.
#include "db/logon/ULogonKeys.h"

namespace quorlix {

class TSqliteDBLogonOption : public TKeyedLogon<TSqliteDBLogonOption> {
public:
    std::string Database;  // the database file

    std::string GetDBType() const override { return "SQLite"; }
    // A file is named and, when the check is Complete, exists when the check runs.
    TLogonFault FindFault(const TLogonCheck& check) const override;
    // Parameters "sqlite_*".
    static const TLogonKeys<TSqliteDBLogonOption>& LogonKeys();
    // "Direct" True, "NativeDate" False, "LockingMode" lmNormal.
    void InitConnection(TUniConnection& connection) override;
};

}  // namespace quorlix
