/*
 * Checks, stores and applies the SQL Server logon option. FindFault reports the first missing
 * field. A constexpr key table maps each field to its section key, its "mssql_*" parameter and its
 * provider option, with ApplyAuthentication and ReadAuthentication turning the authentication
 * choice into the provider's auServer or auWindows and back. Free functions tell a refused login
 * apart from other connect errors and check whether a Kerberos ticket exists for Windows
 * authentication.
 */
#include "db/logon/UMsSqlDBLogonOption.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/dac/UDBError.h"
#include "platform/dac/UUniConnection.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UProcess.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

// The checks run in this order and the first failure is returned; an empty fault means the option
// can be used.
TLogonFault TMsSqlDBLogonOption::FindFault(const TLogonCheck& check) const {
    if (Server.empty()) return {"Server", "Please input Server."};
    if (TLogonFault fault = PortSettingFault("Port", Port, check)) return fault;
    // Without one the login's default database is used: the logon window may leave it empty.
    if (check.Complete && Database.empty()) return {"Database", "Please choose Database."};
    if (Authentication.empty()) return {"Authentication", "Please choose Authentication."};
    return {};
}

namespace {

using O = TMsSqlDBLogonOption;
using K = TLogonKey<O>;
using logon_keys::SetOption;

// Windows authentication clears the connection's user and password, so only SQL Server
// authentication sends them.
void ApplyAuthentication(O& o, TUniConnection& connection) {
    const bool server = o.IsServerAuthentication();
    SetOption(connection, "Authentication", server ? "auServer" : "auWindows");
    connection.Username = server ? o.Username : std::string();
    connection.Password = server ? o.Password : std::string();
}

// Any stored value other than auServer, including none, reads back as Windows authentication.
void ReadAuthentication(O& o, const TUniConnection& connection) {
    o.Authentication = logon_keys::GetOption(connection, "Authentication") == "auServer"
                           ? "SQL Server Authentication"
                           : "Windows Authentication";
}

// SSLEncrypt is saved through EncryptsConnection, so an Azure SQL option stores true even when
// SSLEncrypt itself is false.
constexpr auto kRows = JoinKeys(ServerKeys<O>(1433, true, true),
                                std::array{ConstantOption<O>("Provider", "prDirect"),
                                           K("Authentication", &O::Authentication)
                                               .Param("auth")
                                               .OrPlain()
                                               .LowerPrefixed()
                                               .AppliedBy(ApplyAuthentication)
                                               .ReadBackBy(ReadAuthentication),
                                           K("SSLEncrypt", &O::SSLEncrypt)
                                               .Param("ssl_encrypt")
                                               .WrittenAs([](const O& o) { return o.EncryptsConnection(); })
                                               .Option("Encrypt")});
constexpr const char* kSectionLead[] = {"Server", "Port", "Authentication", "Username", "Database"};
constexpr const char* kCmdLineLead[] = {"Username", "Server", "Port", "Database"};
constexpr TLogonKeys<O> kKeys{"mssql", kRows, kSectionLead, kCmdLineLead};
// Compilation fails unless LogonKeysComplete accepts this table.
static_assert(LogonKeysComplete(kKeys));

}  // namespace

const TLogonKeys<TMsSqlDBLogonOption>& TMsSqlDBLogonOption::LogonKeys() { return kKeys; }

bool TMsSqlDBLogonOption::IsServerAuthentication() const {
    // The command line lower-cases "mssql_auth", so the form's own word must match in any case.
    const std::string auth = Trim(Authentication);
    // Example: " server " trims to "server" and selects SQL Server authentication; "Windows
    // Authentication" or any other word selects Windows authentication.
    return SameText(auth, "SQL Server Authentication") || SameText(auth, "server");
}

bool IsMsSqlLoginRefused(const std::exception& error) {
    const auto* db = dynamic_cast<const EDatabaseError*>(&error);
    // An exception that is not a database error is never counted as a refused login.
    return db && (db->ErrorCode == 18456 || db->SqlState == "28000");
}

const char* const kNoKerberosTicketText =
    "Windows Authentication signs on with a Kerberos ticket on this system, and none was found. Get a "
    "ticket with kinit (for example: kinit user@EXAMPLE.COM), or choose SQL Server Authentication.";

bool KerberosTicketFound() {
    try {
        std::string output;
        // klist -s exits with 0 when the cache holds a valid ticket, and any other exit code is
        // taken as no ticket. Only a failure to run klist at all falls through to the cache check
        // below.
        return RunProcess("klist", {"-s"}, output) == 0;
    } catch (const std::exception&) {
        // klist is not installed: look at the credential cache itself.
    }
    const char* env = std::getenv("KRB5CCNAME");
    // Example: with KRB5CCNAME unset or empty and uid 1000, the cache is FILE:/tmp/krb5cc_1000, so
    // /tmp/krb5cc_1000 must exist.
    std::string cache = env && *env ? env : "FILE:/tmp/krb5cc_" + std::to_string(::getuid());
    if (StartsStr("FILE:", cache)) return FileExists(cache.substr(5));
    if (StartsStr("DIR:", cache)) return DirectoryExists(cache.substr(4));
    // A name without a type prefix is a plain file path. Any other type, such as a keyring, is
    // left to the driver and counts as present.
    if (cache.find(':') == std::string::npos) return FileExists(cache);
    return true;
}

}  // namespace quorlix
