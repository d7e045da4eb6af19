#pragma once
// The logon option of ODBC: a data source name (DSN) and the user.
#include <vector>

#include "db/logon/ULogonKeys.h"

namespace quorlix {

class TODBCDBLogonOption : public TKeyedLogon<TODBCDBLogonOption> {
public:
    std::string Username;
    std::string Server;  // the DSN

    std::string GetDBType() const override { return "ODBC"; }
    // A data source is named.
    TLogonFault FindFault(const TLogonCheck& check) const override;
    // Parameters "ODBC_*" with plain fallbacks; the DSN is the connection's server.
    static const TLogonKeys<TODBCDBLogonOption>& LogonKeys();
};

// The data sources of unixODBC's driver manager: the system ones, then the user's (a name in both
// is listed twice). Empty when the driver manager cannot be loaded.
std::vector<std::string> ListOdbcDataSources();
// The user's data-source file: $ODBCINI, else ~/.odbc.ini.
std::string GetUserOdbcIniFileName();
// The user's data-source file, made (readable by the user only) when missing so that it can be
// opened for editing; returns its name.
std::string PrepareUserOdbcIniFile();
// A graphical ODBC administrator on PATH (unixODBC's ODBCManageDataSourcesQ5 or Q4); empty when
// none is installed.
std::string FindOdbcAdministrator();

}  // namespace quorlix
