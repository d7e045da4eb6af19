#pragma once
// The logon option of SQL Server (also used for Azure SQL): SQL Server or Windows authentication,
// optional encryption.
#include <exception>

#include "db/logon/UServerDBLogonOption.h"

namespace quorlix {

// Parameters "mssql_*" with plain fallbacks; port 1433. Its section keys and command-line text
// keep their own order (the authentication among the server fields) and it sets no "UseUnicode".
// The provider options: "Provider" prDirect, "Authentication" auServer (with the user and password)
// or auWindows (without), "Encrypt".
class TMsSqlDBLogonOption : public TKeyedLogon<TMsSqlDBLogonOption, TServerDBLogonOption> {
public:
    // "SQL Server Authentication" or "Windows Authentication" (forms), or a command-line word:
    // "server" (any letter case) also selects SQL Server authentication.
    std::string Authentication;
    bool SSLEncrypt = false;
    // Set for "Azure SQL" logons, which share this option (and its stored type "SQL Server"): they
    // always encrypt, and what they save says so, since a session re-run logs on as "SQL Server".
    bool IsAzure = false;

    std::string GetDBType() const override { return "SQL Server"; }
    // Server, port, database (Complete), authentication.
    TLogonFault FindFault(const TLogonCheck& check) const override;
    // "mssql_ssl_encrypt" must be empty, "true"/"false" or a number; other text raises EConvertError.
    static const TLogonKeys<TMsSqlDBLogonOption>& LogonKeys();

    // True when Authentication selects SQL Server authentication (letter case ignored).
    bool IsServerAuthentication() const;
    // Whether the connection is encrypted: SSLEncrypt, or always for Azure SQL.
    bool EncryptsConnection() const { return SSLEncrypt || IsAzure; }
};

// True when a connect error says the server refused the user or password (SQL Server's error
// 18456, "Login failed for user ...", or SQLSTATE 28000): trying once more would only count
// another failed login.
bool IsMsSqlLoginRefused(const std::exception& error);

// Windows authentication on this system means a Kerberos ticket. True when the credential cache
// holds one (klist -s when klist is installed; otherwise the file or folder that KRB5CCNAME, or
// the default /tmp/krb5cc_<uid>, names exists; a cache kept elsewhere, such as a kernel keyring,
// counts as present and is left to the driver).
bool KerberosTicketFound();
// The error of a Windows-authentication connect without a ticket.
extern const char* const kNoKerberosTicketText;

}  // namespace quorlix
