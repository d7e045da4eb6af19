/*
 * Checks and maps the Redshift logon option. FindFault wants an endpoint and a user name, and a
 * password only when the check asks for one. The key rows split the one Endpoint text into the
 * connection's server, port and database and rebuild it on read-back. They also map the user name
 * and password, plus a Unicode row that defaults to "False" and never touches the connection.
 */
#include "db/logon/URedshiftDBLogonOption.h"

#include "app/UStringUtils.h"
#include "platform/dac/UUniConnection.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

TLogonFault TRedshiftDBLogonOption::FindFault(const TLogonCheck& check) const {
    if (Endpoint.empty()) return {"Endpoint", "Please input End Point."};
    if (Username.empty()) return {"Username", "Please input Username."};
    if (check.Password && Password.empty()) return {"Password", "Please input Password."};
    return {};
}

namespace {

using O = TRedshiftDBLogonOption;
using K = TLogonKey<O>;

void ApplyEndpoint(O& o, TUniConnection& connection) {
    // Example: "h:5439/dev" gives Server "h", Port 5439 and Database "dev"; StrToInt raises on a
    // port text that is not a number.
    connection.Server = TextBefore(o.Endpoint, ":");
    connection.Port = StrToInt(TextBetween(o.Endpoint, ":", "/"));
    connection.Database = TextAfter(o.Endpoint, "/");
}

void ReadEndpoint(O& o, const TUniConnection& connection) {
    // The text is rebuilt from the numeric port, so "h:05439/dev" applied and read back becomes
    // "h:5439/dev".
    o.Endpoint = connection.Server + ":" + IntToStr(connection.Port) + "/" + connection.Database;
}

constexpr K kRows[] = {
    K("Endpoint", &O::Endpoint).Param("endpoint").AppliedBy(ApplyEndpoint).ReadBackBy(ReadEndpoint),
    K("Username", &O::Username).Param("username").Field(&TUniConnection::Username),
    PasswordKey<O>(),
    UnicodeKey<O>().WhenEmpty("False").NoConnection("the Redshift provider takes no UseUnicode"),
};
constexpr TLogonKeys<O> kKeys{"redshift", kRows};
static_assert(LogonKeysComplete(kKeys));

}  // namespace

const TLogonKeys<TRedshiftDBLogonOption>& TRedshiftDBLogonOption::LogonKeys() { return kKeys; }

}  // namespace quorlix
