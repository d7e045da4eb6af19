#pragma once
// The logon option of Oracle: a TNS alias ("OCI Connect") or host, port and SID or service name
// ("TCP/IP Connect"), the connect mode and Unicode. A connect refused with ORA-12505 is retried
// with the database as service name, then as SID.
#include "db/logon/UServerDBLogonOption.h"

namespace quorlix {

// Port 1521. Database is the TNS alias (OCI Connect) or the SID / service name; its section keys,
// parameters and connection text are its own.
class TOracleDBLogonOption : public TServerDBLogonOption {
public:
    std::string Protocol;  // "OCI Connect" or "TCP/IP Connect"; empty after command-line parameters
    std::string Mode;      // "Normal", "SYSDBA", ... (lower-case from the command line)

    std::string GetDBType() const override { return "Oracle"; }
    bool Validate() override;
    bool ValidateWithoutPassword() override;
    void SaveToIni(const std::string& fileName, const std::string& section) override;
    void LoadFromParams(const TStringList& params) override;
    // "oracle_database" carries the server text.
    std::string ToCmdLineParams() const override;
    void LoadFromConnection(const TUniConnection& connection) override;
    void ApplyToConnection(TUniConnection& connection) override;
    bool CanRetryConnect() const override { return true; }
    void RetryConnect(TUniConnection& connection, const std::string& errorMessage) override;

    // The connection's server text: Database for "OCI Connect" and for an option from the command
    // line (no protocol: an alias, or host:port:sid as given); otherwise Server:Port:Database.
    std::string GetServerText() const;

protected:
    const TServerLogonNames& ServerLogonNames() const override;
    void LoadKindKeys(TIniFile& ini, const std::string& section) override;

private:
    // User, the password when passwordNeeded, database.
    bool ValidateLogon(bool passwordNeeded);
};

}  // namespace quorlix
