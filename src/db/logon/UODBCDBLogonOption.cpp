/*
 * Provides the ODBC logon option, whose only required field is the data source name kept in
 * Server. Helpers for the logon form list unixODBC data sources, locate and create the user's
 * odbc.ini, and find a graphical ODBC administrator on PATH.
 */
#include "db/logon/UODBCDBLogonOption.h"

#include <unistd.h>

#include <cstdlib>

#include "app/ULog.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/providers/odbc/UOdbcProvider.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

TLogonFault TODBCDBLogonOption::FindFault(const TLogonCheck&) const {
    if (Server.empty()) return {"Server", "Please choice DSN."};
    return {};
}

namespace {

using O = TODBCDBLogonOption;
using K = TLogonKey<O>;

// Username and Server go straight to the connection's fields, and an empty Unicode setting is
// taken as "False".
constexpr K kRows[] = {
    K("Username", &O::Username).Param("username").OrPlain().Field(&TUniConnection::Username),
    PasswordKey<O>().OrPlain(),
    K("Server", &O::Server).Param("server").OrPlain().Field(&TUniConnection::Server),
    UnicodeKey<O>().OrPlain().WhenEmpty("False"),
};
constexpr TLogonKeys<O> kKeys{"ODBC", kRows};
static_assert(LogonKeysComplete(kKeys));

}  // namespace

const TLogonKeys<TODBCDBLogonOption>& TODBCDBLogonOption::LogonKeys() { return kKeys; }

std::vector<std::string> ListOdbcDataSources() {
    try {
        // Any exception from the driver manager gives an empty list and a debug log line.
        return GetOdbcDataSourceNames();
    } catch (const std::exception& e) {
        // Without the driver manager there are no data sources to offer; the connect says why.
        TLog::Global().Debug(std::string("ListOdbcDataSources: ") + e.what());
        return {};
    }
}

std::string GetUserOdbcIniFileName() {
    const char* env = std::getenv("ODBCINI");
    if (env && *env) return env;
    const char* home = std::getenv("HOME");
    // Example: HOME=/home/u gives /home/u/.odbc.ini; with HOME unset or empty the result is
    // /.odbc.ini.
    return IncludeTrailingPathDelimiter(home && *home ? home : "/") + ".odbc.ini";
}

std::string PrepareUserOdbcIniFile() {
    const std::string file = GetUserOdbcIniFileName();
    // An existing file is never rewritten. A new one holds only comment lines and gets mode 0600.
    if (!FileExists(file))
        WriteFileBytes(file,
                       "; ODBC data sources of this user, one section per data source, for example:\n"
                       "; [my_dsn]\n; Driver=PostgreSQL Unicode\n; Servername=localhost\n; Database=mydb\n",
                       0600);
    return file;
}

std::string FindOdbcAdministrator() {
    const char* path = std::getenv("PATH");
    if (!path) return std::string();
    // Q5 is searched for in every PATH folder before Q4 is tried, so Q5 wins wherever both are
    // installed.
    for (const char* program : {"ODBCManageDataSourcesQ5", "ODBCManageDataSourcesQ4"}) {
        std::string dirs = path;
        size_t start = 0;
        // The <= lets the entry after the last colon be read. Empty entries, as in
        // "/usr/bin::/opt/bin" or a trailing colon, are skipped.
        while (start <= dirs.size()) {
            size_t end = dirs.find(':', start);
            if (end == std::string::npos) end = dirs.size();
            std::string dir = dirs.substr(start, end - start);
            if (!dir.empty()) {
                std::string candidate = IncludeTrailingPathDelimiter(dir) + program;
                // Only a file the user may execute counts.
                if (::access(candidate.c_str(), X_OK) == 0) return candidate;
            }
            start = end + 1;
        }
    }
    return std::string();
}

}  // namespace quorlix
