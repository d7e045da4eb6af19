/*
 * Access logon option: FindFault needs a file name and, on a Complete check, an existing file. The
 * key table maps the user, password, database and Unicode keys to "access_*" or plain parameters
 * and to connection fields. It also sets the provider's DriverVersion from the file's extension.
 */
#include "db/logon/UAccessDBLogonOption.h"

#include "platform/dac/UUniConnection.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

TLogonFault TAccessDBLogonOption::FindFault(const TLogonCheck& check) const {
    // An empty name is a fault on every check, Complete or not.
    if (Database.empty()) return {"Database", "Please input Access file name."};
    // The logon window makes a missing file.
    if (check.Complete && !FileExists(Database)) return {"Database", "File " + Database + " not exists."};
    return {};
}

namespace {

using O = TAccessDBLogonOption;
using K = TLogonKey<O>;

// ExtractFileExt keeps the dot and the text is lowered, so "Sales.ACCDB" gives "dvAccdb", while
// "Sales.mdb" or a name without an extension gives "dvAuto".
void ApplyDriverVersion(O& o, TUniConnection& connection) {
    logon_keys::SetOption(connection, "DriverVersion",
                          LowerCase(ExtractFileExt(o.Database)) == ".accdb" ? "dvAccdb" : "dvAuto");
}

constexpr K kRows[] = {
    K("Username", &O::Username).Param("username").OrPlain().Field(&TUniConnection::Username),
    PasswordKey<O>().OrPlain(),
    K("Database", &O::Database).Param("database").OrPlain().Field(&TUniConnection::Database),
    UnicodeKey<O>().WhenEmpty("False"),
    K("DriverVersion").AppliedBy(ApplyDriverVersion).NotReadBack("follows from the file's extension"),
};
constexpr TLogonKeys<O> kKeys{"access", kRows};
static_assert(LogonKeysComplete(kKeys));

}  // namespace

const TLogonKeys<TAccessDBLogonOption>& TAccessDBLogonOption::LogonKeys() { return kKeys; }

}  // namespace quorlix
