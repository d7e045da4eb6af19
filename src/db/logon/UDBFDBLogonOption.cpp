/*
 * DBF logon option: FindFault needs an existing folder. The keys are "dbf_*" names only. Format
 * and code page go to provider options with their own defaults, and five tolerant-reading provider
 * options are set to "True" on every connection. ToLogString extends the base line with the format
 * and code page.
 */
#include "db/logon/UDBFDBLogonOption.h"

#include "platform/dac/UUniConnection.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

// The check is ignored, so the folder must exist even when a check is not Complete.
TLogonFault TDBFDBLogonOption::FindFault(const TLogonCheck&) const {
    if (Database.empty()) return {"Database", "Please choose DBF path."};
    if (!DirectoryExists(Database)) return {"Database", "Path " + Database + " not exists."};
    return {};
}

namespace {

using O = TDBFDBLogonOption;
using K = TLogonKey<O>;

constexpr K kRows[] = {
    K("Username", &O::Username).Param("username").Field(&TUniConnection::Username),
    PasswordKey<O>(),
    K("Database", &O::Database).Param("database").Field(&TUniConnection::Database),
    K("DBFFormat", &O::DBFFormat, "dfdBaseVII").Param("format").Option("DBFFormat"),
    K("CodePage", &O::CodePage, "dpDefault").Param("codepage").Option("CodePage"),
    UnicodeKey<O>().WhenEmpty("False"),
    // The provider's tolerant reading, always.
    ConstantOption<O>("IgnoreDataErrors", "True"),
    ConstantOption<O>("IgnoreMetadataErrors", "True"),
    ConstantOption<O>("IgnoreBrokenTables", "True"),
    ConstantOption<O>("AllFieldsAsNullable", "True"),
    ConstantOption<O>("Direct", "True"),
};
constexpr TLogonKeys<O> kKeys{"dbf", kRows};
static_assert(LogonKeysComplete(kKeys));

}  // namespace

const TLogonKeys<TDBFDBLogonOption>& TDBFDBLogonOption::LogonKeys() { return kKeys; }

// For example: "DBType: DBF, UseSSH: 0, UseUnicode: False, DBFFormat: dfdBaseVII, CodePage:
// dpDefault".
std::string TDBFDBLogonOption::ToLogString() const {
    return TDBLogonOption::ToLogString() + Format(", DBFFormat: %s, CodePage: %s", DBFFormat, CodePage);
}

}  // namespace quorlix
