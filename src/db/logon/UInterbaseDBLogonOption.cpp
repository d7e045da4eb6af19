/*
 * Builds the InterBase/Firebird key table from the shared server rows (port 3050), the client
 * library row and the Unicode row. Rows are read in that order, and the section writes the server
 * lead first. The same rules are checked twice. KindFault returns a fault for the logon windows,
 * while CheckSettings raises a message that names the key or parameter after a load. Through an
 * SSH tunnel, server and port are corrected to the tunnel's destination.
 */
#include "db/logon/UInterbaseDBLogonOption.h"

#include "platform/dac/UClientLibrary.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/providers/interbase/UInterbaseProvider.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

using O = TInterbaseDBLogonOption;
using K = TLogonKey<O>;

constexpr auto kRows =
    JoinKeys(ServerKeys<O>(3050, false),
             std::array{K("ClientLibrary", &O::ClientLibrary).Param("client_library").Option("ClientLibrary"),
                        UnicodeKey<O>()});
constexpr TLogonKeys<O> kKeys{"interbase", kRows, kServerSectionLead};
// Compilation fails if any row lacks a section key, parameter or connection target and gives no
// reason for the gap.
static_assert(LogonKeysComplete(kKeys));

}  // namespace

const TLogonKeys<TInterbaseDBLogonOption>& TInterbaseDBLogonOption::LogonKeys() { return kKeys; }

TLogonFault TInterbaseDBLogonOption::KindFault(const TLogonCheck&) const {
    // The database is checked before the library, so a form shows this fault first.
    if (Trim(Database).empty()) return {"Database", "Please enter Database."};
    const std::string library = Trim(ClientLibrary);
    // An empty library leaves the choice of client library to the provider and is no fault.
    if (library.empty()) return {};
    // When the library is allowed, the message is empty, so this fault still tests false despite
    // its key.
    return {"ClientLibrary", ClientLibraryFault(library)};
}

void TInterbaseDBLogonOption::CheckSettings(const TSettingPlace& place) const {
    // Raised before anything connects; the place names the section key or the "interbase_database"
    // parameter.
    if (Trim(Database).empty())
        throw Exception(
            "No database is named (" + place("Database", "interbase_database") +
            "): an InterBase or Firebird logon needs the database's path or alias on the server.");
    if (Trim(ClientLibrary).empty()) return;
    const std::string fault =
        ClientLibraryFault(ClientLibrary, place("ClientLibrary", "interbase_client_library"));
    if (!fault.empty()) throw Exception(fault);
}

std::string TInterbaseDBLogonOption::ClientLibraryFault(const std::string& library,
                                                        const std::string& place) {
    return TClientLibrary::LibraryNameFault(library, InterbaseClientLibraryNames(), place);
}

void TInterbaseDBLogonOption::LoadFromConnectionWithSSH(const TUniConnection& connection,
                                                        const TSSHConnection& ssh) {
    // The base's LoadFromConnection reads the tunnel's local end from the connection, so the
    // tunnel's destination must overwrite server and port afterwards.
    TDBLogonOption::LoadFromConnectionWithSSH(connection, ssh);
    TakeTunnelDestination(ssh, Server, Port);
}

std::string TInterbaseDBLogonOption::GetConnectionDescription(const TUniConnection& connection) const {
    // Through SSH the description names the SSH host rather than the database server.
    if (UseSSH) return SSHDescription(Username, Port, Database);
    return TDBLogonOption::GetConnectionDescription(connection);
}

}  // namespace quorlix
