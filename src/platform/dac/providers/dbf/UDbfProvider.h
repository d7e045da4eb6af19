#pragma once
// The "DBF" provider: a folder of DBF table files (one folder = one database, one .dbf file = one
// table), read and written by our own code.
#include <memory>

#include "platform/dac/UUniProvider.h"

namespace quorlix {

std::unique_ptr<IProvider> CreateDbfProvider();

}  // namespace quorlix
