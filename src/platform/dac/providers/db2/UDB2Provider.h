#pragma once
// The "DB2" provider over the DB2 CLI driver library (libdb2.so), loaded at run time when a
// connection connects.
#include <memory>
#include <string>
#include <vector>

#include "platform/dac/UUniProvider.h"

namespace quorlix {

std::unique_ptr<IProvider> CreateDB2Provider();

// The folder of the DB2 CLI driver the user configured ("clidriver", holding lib/libdb2.so), for
// the whole process; empty: only the system's library path. The logon code calls it with the
// application setting before the first DB2 connect.
void SetDB2CliDriverFolder(const std::string& folder);
std::string GetDB2CliDriverFolder();
// Where the library is looked for, in order: the configured folder's lib/, lib64/ and the folder
// itself, then the bare names along the system's library path.
std::vector<std::string> DB2LibraryCandidates();

// What a DB2 connection connects with. Server empty: the catalogued database alias in Database
// (SQLConnect with Username and Password). Otherwise a TCP/IP connection string to Server:Port
// (50000 when 0) and Database. A Server of name=value pairs separated by ";" ("Database=...;
// Protocol=...;Hostname=...;Port=...") is read by those names. Values are braced when needed.
struct TDB2Target {
    std::string Alias;             // SQLConnect
    std::string ConnectionString;  // SQLDriverConnect
    std::string Server;            // for messages: host ":" port, or the catalogued database
};
TDB2Target DB2ConnectTarget(const TConnectParams& params);

}  // namespace quorlix
