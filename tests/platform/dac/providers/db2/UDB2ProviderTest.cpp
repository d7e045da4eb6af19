// DB2 without a DB2 client on this machine: the missing-library error and the connection targets.
#include <gtest/gtest.h>

#include "QxTestEnv.h"
#include "platform/dac/UDBError.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/providers/db2/UDB2Provider.h"
#include "platform/rtl/UScopeExit.h"

namespace quorlix::test {

// Points the driver folder at an empty temp folder so no client library can load; the error must
// name the library, the lib and lib64 paths under that folder, the versioned name and
// LD_LIBRARY_PATH.
TEST(DB2Connect, MissingLibraryNamesItAndEveryPlaceLookedIn) {
    TTempDir folder;
    SetDB2CliDriverFolder(folder.Path().string());
    // Resets the folder on every exit, including when FAIL() returns early, so later tests search
    // the default places.
    TScopeExit noFolder([] { SetDB2CliDriverFolder(""); });
    TUniConnection c;
    c.ProviderName = "DB2";
    c.Database = "SAMPLE";
    try {
        c.Connect();
        FAIL() << "a DB2 client library was found";
    } catch (const EDatabaseError& e) {
        std::string m = e.what();
        EXPECT_NE(m.find("libdb2.so"), std::string::npos) << m;
        EXPECT_NE(m.find(folder.File("lib/libdb2.so")), std::string::npos) << m;
        EXPECT_NE(m.find(folder.File("lib64/libdb2.so")), std::string::npos) << m;
        EXPECT_NE(m.find("libdb2.so.1"), std::string::npos) << m;
        EXPECT_NE(m.find("LD_LIBRARY_PATH"), std::string::npos) << m;
    }
    EXPECT_FALSE(c.Connected());
    // With no folder set, only the two bare library names are tried, the versioned one first.
    SetDB2CliDriverFolder("");
    EXPECT_EQ(DB2LibraryCandidates(), (std::vector<std::string>{"libdb2.so.1", "libdb2.so"}));
}

// One target case: Alias and Text are the expected alias and connection string, "" where the
// target has none.
struct TDB2Case {
    const char* Name;
    const char* Server;
    int Port;
    const char* Database;
    const char* Password;
    const char* Alias;
    const char* Text;
};
// Prints just the case name, so failures show the name instead of the struct's bytes.
void PrintTo(const TDB2Case& c, std::ostream* os) { *os << ::testing::PrintToString(c.Name); }
class DB2Target : public ::testing::TestWithParam<TDB2Case> {};
TEST_P(DB2Target, AddressesCataloguedOrTcpDatabases) {
    const auto& c = GetParam();
    TConnectParams p;
    p.Server = c.Server;
    p.Port = c.Port;
    p.Database = c.Database;
    p.Username = "db2inst1";
    p.Password = c.Password;
    TDB2Target t = DB2ConnectTarget(p);
    EXPECT_EQ(t.Alias, c.Alias);
    EXPECT_EQ(t.ConnectionString, c.Text);
}
// Without a server the database is a catalogued alias; with a host, a TCP string, port 0 becoming
// 50000 and a ';' in the password braced; key=value pairs in Server override Database, and
// Protocol=Standard means an alias.
INSTANTIATE_TEST_SUITE_P(
    Targets, DB2Target,
    ::testing::Values(
        TDB2Case{"Catalogued", "", 0, "SAMPLE", "pw", "SAMPLE", ""},
        TDB2Case{"Tcp", "db2host", 50001, "SAMPLE", "pw", "",
                 "DATABASE=SAMPLE;HOSTNAME=db2host;PORT=50001;PROTOCOL=TCPIP;UID=db2inst1;PWD=pw;"},
        TDB2Case{"TcpDefaultPortAndBracedPassword", "db2host", 0, "SAMPLE", "a;b", "",
                 "DATABASE=SAMPLE;HOSTNAME=db2host;PORT=50000;PROTOCOL=TCPIP;UID=db2inst1;PWD={a;b};"},
        TDB2Case{"PairsInServer", "Database=PROD;Protocol=TCPIP;Hostname=h2;Port=50100", 0, "", "pw", "",
                 "DATABASE=PROD;HOSTNAME=h2;PORT=50100;PROTOCOL=TCPIP;UID=db2inst1;PWD=pw;"},
        TDB2Case{"PairsWithStandardProtocol", "Database=PROD;Protocol=Standard;Hostname=;Port=", 0, "", "pw",
                 "PROD", ""}),
    [](const auto& info) { return std::string(info.param.Name); });

// A server alone, with Database empty, is refused.
TEST(DB2Target, DatabaseIsRequired) {
    TConnectParams p;
    p.Server = "h";
    EXPECT_THROW(DB2ConnectTarget(p), EDatabaseError);
}

}  // namespace quorlix::test
