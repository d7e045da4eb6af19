#pragma once
// The logon option of DBF: the folder that holds the tables, the DBF format and code page words of
// the provider ("dfdBaseVII", "dpDefault", ...).
#include "db/logon/UDBLogonOption.h"

namespace quorlix {

class TDBFDBLogonOption : public TDBLogonOption {
public:
    std::string Username;
    std::string Database;   // the folder of the tables
    std::string DBFFormat;  // "dfdBaseVII" when a file lacks the key
    std::string CodePage;   // "dpDefault" when a file lacks the key

    std::string GetDBType() const override { return "DBF"; }
    // A folder is named and exists when the check runs.
    TLogonFault FindFault(const TLogonCheck& check) const override;
    void LoadFromIni(const std::string& fileName, const std::string& section) override;
    void SaveToIni(const std::string& fileName, const std::string& section) override;
    // dbf_* names only (no plain fallbacks).
    void LoadFromParams(const TStringList& params) override;
    std::string ToCmdLineParams() const override;
    void LoadFromConnection(const TUniConnection& connection) override;
    // Also switches on the provider's tolerant reading ("IgnoreDataErrors", ... "Direct").
    void ApplyToConnection(TUniConnection& connection) override;
    // The inherited line + ", DBFFormat: <format>, CodePage: <code page>".
    std::string ToLogString() const override;
};

}  // namespace quorlix
