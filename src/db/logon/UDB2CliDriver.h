#pragma once
// The DB2 CLI driver folder the user configured: kept as "CLIDriverFolder" in section "App" of the
// application settings and handed to the DB2 provider before the first DB2 connect.
#include <string>

namespace quorlix {

std::string GetCLIDriverFolder();
void SetCLIDriverFolder(const std::string& folder);
// With a folder configured: the DB2 provider loads its library from there, and the folder's "lib"
// goes first on the library search path of the programs this process starts. Nothing without one.
void AddCLIDriverFolderToPath();

}  // namespace quorlix
