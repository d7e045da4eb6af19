#pragma once
// The "Access" provider: an .mdb or .accdb file through unixODBC and the installed Access driver.
#include <memory>
#include <string>

#include "platform/dac/UUniProvider.h"

namespace quorlix {

std::unique_ptr<IProvider> CreateAccessProvider();

// The connection string for driver (a registered driver name or the driver library's path) and
// the file in the connection's Database, with UID/PWD when a user name is given.
std::string AccessConnectionString(const TConnectParams& params, const std::string& driver);

}  // namespace quorlix
