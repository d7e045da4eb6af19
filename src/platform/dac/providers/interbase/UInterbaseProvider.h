#pragma once
// The "InterBase" provider (InterBase and Firebird servers) over the fbclient library, loaded at run
// time (option "ClientLibrary" names another client library).
#include <memory>
#include <string>
#include <vector>

#include "platform/dac/UUniProvider.h"

namespace quorlix {
std::unique_ptr<IProvider> CreateInterbaseProvider();
// The file names of the client libraries of InterBase and Firebird ("libfbclient.so",
// "libgds.so"): the "ClientLibrary" option is taken only for a file of one of these names, alone or
// with a version after it (TClientLibrary::IsLibraryFileName).
const std::vector<std::string>& InterbaseClientLibraryNames();
}  // namespace quorlix
