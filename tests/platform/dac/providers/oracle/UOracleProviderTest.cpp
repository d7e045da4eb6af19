// Oracle without an Oracle client on this machine: the missing-library error with every place
// looked in, the connect texts and the connect modes.
#include <gtest/gtest.h>

#include "QxTestEnv.h"
#include "platform/dac/UDBError.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/providers/oracle/UOracleProvider.h"

namespace quorlix::test {

TEST(OracleConnect, MissingLibraryNamesItAndEveryPlaceLookedIn) {
    TTempDir home;
    // ORACLE_HOME points at the temp directory, so the message must list its lib path beside the
    // bare library name, a versioned name and LD_LIBRARY_PATH.
    TScopedEnv oracleHome("ORACLE_HOME", home.Path().string());
    TUniConnection c;
    c.ProviderName = "Oracle";
    c.Server = "ORCL";
    c.Username = "scott";
    // A password is set so that the error text can be checked not to repeat it.
    c.Password = "tiger";
    try {
        c.Connect();
        FAIL() << "an Oracle client library was found";
    } catch (const EDatabaseError& e) {
        std::string m = e.what();
        EXPECT_NE(m.find("libclntsh.so"), std::string::npos) << m;
        EXPECT_NE(m.find(home.File("lib/libclntsh.so")), std::string::npos) << m;
        EXPECT_NE(m.find("libclntsh.so.19.1"), std::string::npos) << m;
        EXPECT_NE(m.find("LD_LIBRARY_PATH"), std::string::npos) << m;
        EXPECT_EQ(m.find("tiger"), std::string::npos) << m;
    }
    // A failed load leaves the connection closed, not half open.
    EXPECT_FALSE(c.Connected());
}

TEST(OracleConnect, OratabHomesAreLookedInAfterOracleHome) {
    TTempDir dir;
    // The oratab holds a comment, a blank line and a home with a trailing slash; the expected
    // candidates show the first two skipped and "/opt/xe/" joined without a doubled slash.
    WriteWholeFile(dir.File("oratab"), "# comment\nORCL:/u01/app/oracle/product/19c:N\n\nXE:/opt/xe/:Y\n");
    TScopedEnv oracleHome("ORACLE_HOME", "/opt/home");
    // Order: ORACLE_HOME first, then each oratab home in file order, then the bare name; ASSERT_GE
    // lets further candidates follow these four.
    std::vector<std::string> c = OracleLibraryCandidates(dir.File("oratab"));
    ASSERT_GE(c.size(), 4u);
    EXPECT_EQ(c[0], "/opt/home/lib/libclntsh.so");
    EXPECT_EQ(c[1], "/u01/app/oracle/product/19c/lib/libclntsh.so");
    EXPECT_EQ(c[2], "/opt/xe/lib/libclntsh.so");
    EXPECT_EQ(c[3], "libclntsh.so");
}

struct TOraTextCase {
    const char* Server;
    const char* Text;  // nullptr: refused
};
// Prints the expected connect text, so gtest names a failing case by it.
void PrintTo(const TOraTextCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Text); }
class OracleConnectTextTest : public ::testing::TestWithParam<TOraTextCase> {};
TEST_P(OracleConnectTextTest, TurnsServerTextsIntoConnectTexts) {
    const auto& c = GetParam();
    if (c.Text)
        EXPECT_EQ(OracleConnectText(c.Server), c.Text);
    else
        EXPECT_THROW(OracleConnectText(c.Server), EDatabaseError);
}
// Plain aliases pass unchanged; host:port:id, with optional sid= or sn=, becomes a TCP descriptor
// with SID or SERVICE_NAME; a non-numeric port, a parenthesis in any part, or an empty text is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, OracleConnectTextTest,
    ::testing::Values(
        TOraTextCase{"SALES", "SALES"}, TOraTextCase{"HR-DB.EXAMPLE", "HR-DB.EXAMPLE"},
        TOraTextCase{"db1:1521:ORCL",
                     "(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=db1)(PORT=1521))(CONNECT_DATA=(SID=ORCL)))"},
        TOraTextCase{"db1:1522:sid=XE",
                     "(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=db1)(PORT=1522))(CONNECT_DATA=(SID=XE)))"},
        TOraTextCase{"db1:1521:sn=orclpdb1",
                     "(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=db1)(PORT=1521))(CONNECT_DATA=(SERVICE_NAME="
                     "orclpdb1)))"},
        TOraTextCase{"db1:port:ORCL", nullptr}, TOraTextCase{"db1:1521:X)(SERVER=DEDICATED", nullptr},
        TOraTextCase{"h(x:1521:ORCL", nullptr}, TOraTextCase{"", nullptr}));

// With a bound of 15, a built descriptor gains CONNECT_TIMEOUT and TRANSPORT_CONNECT_TIMEOUT of 15
// ahead of ADDRESS.
TEST(OracleConnectText, DescriptorsCarryTheConnectBound) {
    EXPECT_EQ(
        OracleConnectText("db1:1521:ORCL", 15),
        "(DESCRIPTION=(CONNECT_TIMEOUT=15)(TRANSPORT_CONNECT_TIMEOUT=15)(ADDRESS=(PROTOCOL=TCP)(HOST=db1)"
        "(PORT=1521))(CONNECT_DATA=(SID=ORCL)))");
    EXPECT_EQ(OracleConnectText("SALES", 15), "SALES");  // the alias's own description holds its bounds
}

TEST(OracleConnectMode, KnowsTheModesOfTheLogon) {
    // Empty and cmNormal both give 0; names match regardless of case, and an unknown mode throws
    // instead of falling back to normal.
    EXPECT_EQ(OracleConnectMode(""), 0u);
    EXPECT_EQ(OracleConnectMode("cmNormal"), 0u);
    EXPECT_EQ(OracleConnectMode("cmsysdba"), 2u);
    EXPECT_EQ(OracleConnectMode("cmSYSOPER"), 4u);
    // Only checks that cmSYSASM maps to some mode other than normal.
    EXPECT_NE(OracleConnectMode("cmSYSASM"), 0u);
    EXPECT_THROW(OracleConnectMode("cmRoot"), EDatabaseError);
}

}  // namespace quorlix::test
