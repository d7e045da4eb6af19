#pragma once
// The logon option of DBF: the folder that holds the tables, the DBF format and code page words of
// the provider ("dfdBaseVII", "dpDefault", ...).
#include "db/logon/ULogonKeys.h"

namespace quorlix {

class TDBFDBLogonOption : public TKeyedLogon<TDBFDBLogonOption> {
public:
    std::string Username;
    std::string Database;   // the folder of the tables
    std::string DBFFormat;  // "dfdBaseVII" when a file lacks the key
    std::string CodePage;   // "dpDefault" when a file lacks the key

    std::string GetDBType() const override { return "DBF"; }
    // A folder is named and exists when the check runs.
    TLogonFault FindFault(const TLogonCheck& check) const override;
    // dbf_* names only (no plain fallbacks); the connection also gets the provider's tolerant
    // reading ("IgnoreDataErrors", ... "Direct").
    static const TLogonKeys<TDBFDBLogonOption>& LogonKeys();
    // The inherited line + ", DBFFormat: <format>, CodePage: <code page>".
    std::string ToLogString() const override;
};

}  // namespace quorlix
