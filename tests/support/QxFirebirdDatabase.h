#pragma once
// A Firebird database file of its own below the test server's database folder (QX_TEST_FB_DBDIR),
// created empty; the caller removes the file. Header only: the tests that use it link the
// data-access layer themselves.
#include <string>

#include "QxTestEnv.h"
#include "platform/dac/UUniConnection.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix::test {

inline std::string MakeFirebirdDatabase(const std::string& prefix) {
    const std::string file = ServiceVar("FB", "DBDIR") + "/" + UniqueName(prefix) + ".fdb";
    TUniConnection create;
    create.ProviderName = "InterBase";
    create.Server = ServiceVar("FB", "HOST");
    create.Port = StrToInt(ServiceVar("FB", "PORT"));
    create.Username = ServiceVar("FB", "USER");
    create.Password = ServiceVar("FB", "PASSWORD");
    create.Database = file;
    create.SpecificOptions.SetValue("ForceCreateDatabase", "True");
    create.Connect();
    create.Disconnect();
    return file;
}

}  // namespace quorlix::test
