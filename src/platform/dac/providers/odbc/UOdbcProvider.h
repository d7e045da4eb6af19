#pragma once
// The "ODBC" provider: any data source of unixODBC's driver manager (libodbc.so.2, loaded at run
// time), addressed by its data-source name in the connection's Server.
#include <memory>
#include <string>
#include <vector>

#include "platform/dac/UUniProvider.h"

namespace quorlix {

std::unique_ptr<IProvider> CreateOdbcProvider();

// The data-source names the driver manager knows: the system ones first, then the user's (from
// the odbc.ini files that ODBCSYSINI and ODBCINI point at, or unixODBC's defaults). A name defined
// in both is listed twice. Raises EDatabaseError when libodbc cannot be loaded.
std::vector<std::string> GetOdbcDataSourceNames();

}  // namespace quorlix
