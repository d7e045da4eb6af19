// The local Oracle client configuration, the DB2 CLI driver folder and the DB2 record counter.
#include "QxTestEnv.h"
#include "db/UDB2RecordCounter.h"
#include "db/logon/UDB2CliDriver.h"
#include "db/logon/UDB2DBLogonOption.h"
#include "db/logon/UOracleClient.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/providers/db2/UDB2Provider.h"
#include "platform/rtl/UEnvironment.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UScopeExit.h"
#include "platform/rtl/UStringList.h"

namespace quorlix::test {

namespace {

// Copies the list's lines into a vector so that EXPECT_EQ can compare them with a vector literal
// and print both sides.
std::vector<std::string> Items(const TStringList& list) { return list.Lines(); }

}  // namespace

TEST(OracleClient, JoinPathAddsOneSeparator) {
    // An empty folder gives the bare file name, and a folder with or without a trailing slash
    // gives exactly one separator.
    EXPECT_EQ(JoinPath("", "tnsnames.ora"), "tnsnames.ora");
    EXPECT_EQ(JoinPath("/opt/admin/", "tnsnames.ora"), "/opt/admin/tnsnames.ora");
    EXPECT_EQ(JoinPath("/opt/admin", "tnsnames.ora"), "/opt/admin/tnsnames.ora");
}

TEST(OracleClient, ServiceNamesOfTnsNames) {
    TStringList list;
    ParseTnsNamesAliases(
        "# a comment = (x)\n"
        "   # an indented comment line\n"
        "SALES.WORLD = (DESCRIPTION = (ADDRESS = (PROTOCOL = TCP)(HOST = h1)(PORT = 1521))\n"
        "  (CONNECT_DATA = (SID = ORCL)))\n"
        "HR-DB.EXAMPLE=(DESCRIPTION=(ADDRESS=(HOST=h2)(PORT=1522))(CONNECT_DATA=(SERVICE_NAME=hr)))\n"
        "db1 = (DESCRIPTION = (ADDRESS = (HOST = h3)))  # trailing comment\n",
        list);
    // Comment lines, including indented ones and trailing comments, add no alias. "SALES.WORLD =
    // ..." comes back as "SALES", while "HR-DB.EXAMPLE=..." is kept whole.
    EXPECT_EQ(Items(list), (std::vector<std::string>{"SALES", "HR-DB.EXAMPLE", "db1"}));
    // Parsing empty text leaves the list empty, so the three aliases from the previous parse are
    // not kept.
    ParseTnsNamesAliases("", list);
    EXPECT_EQ(list.Count(), 0u);
}

TEST(OracleClient, TnsNamesFoundThroughTnsAdminHomeAndOratab) {
    TTempDir dir;
    const std::string admin = dir.File("admin");
    ForceDirectories(admin);
    WriteWholeFile(admin + "/tnsnames.ora", "VIA_ADMIN = (DESCRIPTION = (ADDRESS = (HOST = a)))\n");
    const std::string home = dir.File("home");
    ForceDirectories(home + "/network/admin");
    WriteWholeFile(home + "/network/admin/tnsnames.ora", "VIA_HOME = (DESCRIPTION = ())\n");
    const std::string oratab = dir.File("oratab");
    WriteWholeFile(oratab, "# comment\n\nXE:" + home + ":N\nOTHER:/nowhere:N\n");
    // The oratab lookup is pointed at a file that does not exist, so only the two environment
    // variables decide the first blocks. The scope exit restores the default path when the test
    // ends.
    SetOratabFileName(dir.File("no-oratab"));
    TScopeExit defaultOratab([] { SetOratabFileName("/etc/oratab"); });

    {
        // TNS_ADMIN, even with a trailing slash, is looked at before ORACLE_HOME.
        TScopedEnv a("TNS_ADMIN", (admin + "/").c_str());
        TScopedEnv h("ORACLE_HOME", home.c_str());
        EXPECT_EQ(FindTnsNamesFile(), admin + "/tnsnames.ora");  // no doubled separator
        TStringList list;
        GetTnsNamesAliases(list);
        EXPECT_EQ(Items(list), std::vector<std::string>{"VIA_ADMIN"});
    }
    {
        // A TNS_ADMIN folder without a tnsnames.ora falls through to ORACLE_HOME/network/admin.
        TScopedEnv a("TNS_ADMIN", dir.File("empty-admin").c_str());
        TScopedEnv h("ORACLE_HOME", home.c_str());
        EXPECT_EQ(FindTnsNamesFile(), home + "/network/admin/tnsnames.ora");
    }
    {
        // Passing nullptr unsets both variables, so neither a home nor a file can be found.
        TScopedEnv a("TNS_ADMIN", nullptr);
        TScopedEnv h("ORACLE_HOME", nullptr);
        EXPECT_EQ(GetOracleHome(), "");
        EXPECT_EQ(FindTnsNamesFile(), "");
        TStringList list;
        // A list that already holds an entry is cleared even when no tnsnames.ora exists.
        list.Add("stale");
        GetTnsNamesAliases(list);
        EXPECT_EQ(list.Count(), 0u);
        // With the environment empty, the home comes from the oratab's "XE:<home>:N" entry. The
        // comment and blank lines before it are skipped.
        SetOratabFileName(oratab);
        EXPECT_EQ(GetOracleHome(), home);
        EXPECT_EQ(GetOracleRegistryValue("TNS_ADMIN"), "");
        EXPECT_EQ(FindTnsNamesFile(), home + "/network/admin/tnsnames.ora");
        // The older client layout.
        const std::string old = dir.File("old");
        ForceDirectories(old + "/net80/admin");
        WriteWholeFile(old + "/net80/admin/tnsnames.ora", "OLD = ()\n");
        // ORACLE_HOME set again takes over from the oratab. The net80/admin folder is searched
        // when network/admin is absent.
        TScopedEnv h2("ORACLE_HOME", old.c_str());
        EXPECT_EQ(FindTnsNamesFile(), old + "/net80/admin/tnsnames.ora");
    }
}

TEST(DB2CliDriver, ConfiguredFolderReachesTheProvider) {
    TTempConfigHome home;
    const std::string oldFolder = GetDB2CliDriverFolder();
    // The driver folder is a global setting, so the test puts back the value it found.
    TScopeExit restoreFolder([&] { SetDB2CliDriverFolder(oldFolder); });
    TScopedEnv path("LD_LIBRARY_PATH", "/usr/lib/qx-existing");
    EXPECT_EQ(GetCLIDriverFolder(), "");
    AddCLIDriverFolderToPath();  // nothing configured: nothing changes
    EXPECT_EQ(GetEnvVar("LD_LIBRARY_PATH"), "/usr/lib/qx-existing");

    SetCLIDriverFolder("/opt/clidriver");
    EXPECT_EQ(GetCLIDriverFolder(), "/opt/clidriver");
    // The global is cleared so that the next line can show where it is filled: creating the option
    // copies the configured folder.
    SetDB2CliDriverFolder("");
    TDB2DBLogonOption option;  // creating a DB2 option applies the folder
    EXPECT_EQ(GetDB2CliDriverFolder(), "/opt/clidriver");
    // The folder's lib subfolder goes in front of the existing path, joined by ":".
    EXPECT_EQ(GetEnvVar("LD_LIBRARY_PATH"), "/opt/clidriver/lib:/usr/lib/qx-existing");
    AddCLIDriverFolderToPath();  // once only on the path
    EXPECT_EQ(GetEnvVar("LD_LIBRARY_PATH"), "/opt/clidriver/lib:/usr/lib/qx-existing");
}

TEST(DB2RecordCounter, CountsAndVersionNeverRaise) {
    TTempDir dir;
    TUniConnection c;
    c.ProviderName = "SQLite";
    c.Database = dir.File("c.db");
    c.SpecificOptions.SetValue("ForceCreateDatabase", "True");
    // ForceCreateDatabase lets Connect create the SQLite file that the counter queries.
    c.Connect();
    TDB2RecordCounter counter;
    counter.SetConnection(&c);
    EXPECT_EQ(counter.CountRecords("select 1 union all select 2 union all select 3"), 3);
    // A query that fails counts as 0 records instead of raising.
    EXPECT_EQ(counter.CountRecords("select * from no_such_table"), 0);
    EXPECT_FALSE(counter.IsVersion6());  // no sysibm catalog here: empty version
    EXPECT_EQ(counter.Version, "");
    counter.Version = "06.01";
    // Only the form "6.1.0" is taken as version 6; "06.01", with its leading zero, is not.
    EXPECT_FALSE(counter.IsVersion6());
    counter.Version = "6.1.0";
    EXPECT_TRUE(counter.IsVersion6());
}

}  // namespace quorlix::test
