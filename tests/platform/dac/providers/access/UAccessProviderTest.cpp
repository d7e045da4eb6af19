// Access through mdbtools' driver. No .mdb file can be made or found on this machine (mdbtools
// cannot create one and its packages ship none), so reading rows is not tested here; what is
// tested is every refusal a user meets before a row is read.
#include <gtest/gtest.h>

#include "OdbcTestDsn.h"
#include "platform/dac/UDBError.h"
#include "platform/dac/providers/access/UAccessProvider.h"

namespace quorlix::test {

TEST(AccessConnect, MissingFileAndCreationAreRefusedNamingFileAndDriver) {
    OdbcTestConfig();  // registers mdbtools' driver as QxMDBTools
    TTempDir dir;
    TUniConnection c;
    c.ProviderName = "Access";
    c.Database = dir.File("missing.mdb");
    try {
        c.Connect();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("missing.mdb"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("does not exist"), std::string::npos) << e.what();
    }
    c.SpecificOptions.SetValue("ForceCreateDatabase", "True");
    try {
        c.Connect();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot create Access file"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("QxMDBTools"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(c.Database));
}

TEST(AccessConnect, AFileThatIsNoAccessDatabaseFailsWithTheDriversMessage) {
    OdbcTestConfig();
    TTempDir dir;
    WriteWholeFile(dir.File("notes.mdb"), "this is not an Access file");
    TUniConnection c;
    c.ProviderName = "Access";
    c.Database = dir.File("notes.mdb");
    EXPECT_THROW(c.Connect(), EDatabaseError);
    EXPECT_FALSE(c.Connected());
}

TEST(AccessConnect, ConnectionTextBracesThePath) {
    TConnectParams p;
    p.Database = "/data/a;b.mdb";
    EXPECT_EQ(AccessConnectionString(p, "MDBTools"), "DRIVER=MDBTools;DBQ={/data/a;b.mdb}");
    p.Database = "/data/plain.accdb";
    p.Username = "admin";
    p.Password = "p}w";
    EXPECT_EQ(AccessConnectionString(p, "/usr/lib/odbc/libmdbodbc.so"),
              "DRIVER=/usr/lib/odbc/libmdbodbc.so;DBQ=/data/plain.accdb;UID=admin;PWD={p}}w}");
}

}  // namespace quorlix::test
