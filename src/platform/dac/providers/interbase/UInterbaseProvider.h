#pragma once
// The "InterBase" provider (InterBase and Firebird servers) over the fbclient library, loaded at run
// time (option "ClientLibrary" names another client library).
#include <memory>

#include "platform/dac/UUniProvider.h"

namespace quorlix {
std::unique_ptr<IProvider> CreateInterbaseProvider();
}
