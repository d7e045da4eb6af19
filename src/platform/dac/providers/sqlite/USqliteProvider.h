#pragma once
// The "SQLite" provider over the linked SQLite engine.
#include <memory>

#include "platform/dac/UUniProvider.h"

namespace quorlix {
std::unique_ptr<IProvider> CreateSqliteProvider();
}
