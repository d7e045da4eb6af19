// The ODBC provider's own behaviour: the data-source list and connect errors. The drivers are
// registered in a temp folder (OdbcTestDsn.h); the system's /etc files are never read or written.
#include <gtest/gtest.h>

#include "OdbcTestDsn.h"
#include "platform/dac/UDBError.h"
#include "platform/dac/UUniQuery.h"
#include "platform/dac/providers/odbc/UOdbcEngine.h"
#include "platform/dac/providers/odbc/UOdbcProvider.h"

namespace quorlix::test {

// The expected list keeps the system file's entries in their order, then the user file's entries,
// so ten names in all: qx_sqlite is in both files and appears twice, because names are not merged.
TEST(OdbcDataSources, ListsSystemSourcesThenTheUsersAndNamesInBothTwice) {
    OdbcTestConfig();  // system: qx_pg, qx_maria, qx_maria_ansi, qx_sqlite, then the default and zoned ones
    TTempDir user;
    WriteWholeFile(user.File("odbc.ini"),
                   "[qx_user_only]\nDriver=QxSQLite3\nDatabase=/nonexistent\n\n"
                   "[qx_sqlite]\nDriver=QxSQLite3\nDatabase=/nonexistent\n");
    // The system file is the one in ODBCSYSINI; ODBCINI names the user's.
    std::vector<std::string> names = [&] {
        // The variable is set only around the call made inside this lambda, and names takes the
        // lambda's return value.
        TScopedEnv userFile("ODBCINI", user.File("odbc.ini"));
        return GetOdbcDataSourceNames();
    }();
    EXPECT_EQ(names, (std::vector<std::string>{"qx_pg", "qx_maria", "qx_maria_ansi", "qx_sqlite",
                                               "qx_pg_default", "qx_maria_default", "qx_pg_zoned",
                                               "qx_maria_zoned", "qx_user_only", "qx_sqlite"}));
}

// A name the driver manager does not know fails with SQLSTATE IM002 and its "not found" text. An
// empty Server fails too, with a message that mentions DSN. Neither attempt leaves the connection
// open.
TEST(OdbcConnect, UnknownOrMissingDataSourceNamesFailWithTheManagersMessage) {
    OdbcTestConfig();
    TUniConnection c;
    c.ProviderName = "ODBC";
    c.Server = "qx_no_such_dsn";
    try {
        c.Connect();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("Data source name not found"), std::string::npos) << e.what();
        EXPECT_EQ(e.SqlState, "IM002");
    }
    c.Server = "";
    try {
        c.Connect();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("DSN"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(c.Connected());
}

TEST(OdbcConnect, ReportsDriverAndDataSourceAndRunsQueriesOnSqlite) {
    OdbcTestConfig();
    TUniConnection c;
    // This connects to the SQLite data source registered by OdbcTestConfig, with an empty second
    // argument.
    ConfigureOdbc(c, "qx_sqlite", "");
    c.Connect();
    EXPECT_NE(c.ServerVersion().find("SQLite"), std::string::npos) << c.ServerVersion();
    EXPECT_NE(c.ClientVersion().find("sqlite3odbc"), std::string::npos) << c.ClientVersion();
    TUniQuery q(&c);
    // The first value holds a semicolon and reaches the query intact as data. In SQLite, ||
    // concatenates, so the integer 7 joins as text: "x;y" || '-' || 7 gives "x;y-7".
    q.SetSQL("select :a || '-' || :b as t");
    q.ParamByName("a").SetAsString("x;y");
    q.ParamByName("b").SetAsInteger(7);
    q.Open();
    EXPECT_EQ(q.FieldByName("t").AsString(), "x;y-7");
}

struct TConnectValueCase {
    const char* In;
    const char* Out;
};
// Each case is printed by its input only, so a failing parameter shows which value went wrong.
void PrintTo(const TConnectValueCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.In); }
class CliConnectValueTest : public ::testing::TestWithParam<TConnectValueCase> {};
// Plain and empty values pass through unchanged. A value holding ';' or '}', starting with a
// space, or starting with '{' is wrapped in braces, and each '}' inside it is doubled; for example
// "a}b" becomes "{a}}b}".
TEST_P(CliConnectValueTest, BracesEveryValueThatCouldAddAttributes) {
    EXPECT_EQ(CliConnectValue(GetParam().In), GetParam().Out);
}
INSTANTIATE_TEST_SUITE_P(Values, CliConnectValueTest,
                         ::testing::Values(TConnectValueCase{"plain", "plain"}, TConnectValueCase{"", ""},
                                           TConnectValueCase{"a;PWD=x", "{a;PWD=x}"},
                                           TConnectValueCase{"a}b", "{a}}b}"},
                                           TConnectValueCase{" pad", "{ pad}"},
                                           TConnectValueCase{"{x}", "{{x}}}"}));

}  // namespace quorlix::test
