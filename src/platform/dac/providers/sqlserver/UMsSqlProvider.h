#pragma once
// The "SQL Server" provider, also serving "Azure SQL": unixODBC with FreeTDS's ODBC driver.
#include <memory>
#include <string>

#include "platform/dac/UUniProvider.h"

namespace quorlix {

// Serves both names; a connection whose ProviderName is "Azure SQL" always asks for encryption.
// (Logons of Azure SQL name "SQL Server"; their logon option sets "Encrypt" to "True".)
std::unique_ptr<IProvider> CreateMsSqlProvider();

// The connection string for driver (a registered driver name or the driver library's path) from
// the connection's settings: SERVER and PORT (an instance name "host\inst" without an explicit
// port is looked up by the driver, "host,port" is split), DATABASE, the login by the option
// "Authentication" ("auServer": UID/PWD; otherwise the user's Kerberos ticket), the option
// "Encrypt" ("True": Encryption=require, else request; Azure SQL always require), UTF-8 texts.
// Every value is braced when it could add attributes of its own.
std::string MsSqlConnectionString(const TConnectParams& params, const std::string& driver);
// The server as messages name it: host ":" port (1433 when none is given; an instance name
// "host\inst" stays in the host).
std::string MsSqlServerAddress(const TConnectParams& params);

}  // namespace quorlix
