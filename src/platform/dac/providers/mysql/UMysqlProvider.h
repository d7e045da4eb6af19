#pragma once
// The "MySQL" provider (MySQL and MariaDB servers) over MariaDB Connector/C, loaded at run time.
#include <memory>

#include "platform/dac/UUniProvider.h"

namespace quorlix {
std::unique_ptr<IProvider> CreateMysqlProvider();
}
