/*
 * Checks and maps the SQLite logon option. FindFault needs a file name and, on a Complete check, a
 * file that exists. The key rows map the database file, with a plain fallback, the password and a
 * Unicode row defaulting to "False". InitConnection sets three fixed provider options on every
 * connection.
 */
#include "db/logon/USqliteDBLogonOption.h"

#include "platform/dac/UUniConnection.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

TLogonFault TSqliteDBLogonOption::FindFault(const TLogonCheck& check) const {
    if (Database.empty()) return {"Database", "Please input Sqlite file name."};
    // The logon window makes a missing file.
    if (check.Complete && !FileExists(Database)) return {"Database", "File " + Database + " not exists."};
    return {};
}

namespace {

using O = TSqliteDBLogonOption;
using K = TLogonKey<O>;

constexpr K kRows[] = {
    K("Database", &O::Database).Param("database").OrPlain().Field(&TUniConnection::Database),
    PasswordKey<O>().OrPlain(),
    UnicodeKey<O>().WhenEmpty("False"),
};
constexpr TLogonKeys<O> kKeys{"sqlite", kRows};
static_assert(LogonKeysComplete(kKeys));

}  // namespace

const TLogonKeys<TSqliteDBLogonOption>& TSqliteDBLogonOption::LogonKeys() { return kKeys; }

void TSqliteDBLogonOption::InitConnection(TUniConnection& connection) {
    // These values are the same on every connection, whatever the option's fields hold.
    logon_keys::SetOption(connection, "Direct", "True");
    logon_keys::SetOption(connection, "NativeDate", "False");
    logon_keys::SetOption(connection, "LockingMode", "lmNormal");
}

}  // namespace quorlix
