/*
 * Checks lenient flag reading and flag writing, lookups in a table description's name=value lists,
 * the per-server column type map that SetDBType selects, and the reading of config.ini's
 * [DBImport] section into gDefaultFieldType and gDecimalSeparator. The config tests work inside a
 * TTempConfigHome and write config.ini under its ConfigPath, calling LoadDBImportSettings again
 * after each write. The last test spawns a separate probe program twice, with the same config
 * home, to see what a fresh process holds before and after it loads the settings.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include "QxTestEnv.h"
#include "db/UDBImportSettings.h"
#include "db/UTableInfo.h"
#include "db/dialect/UDataSetFieldTypeMap.h"
#include "db/dialect/UDialectKindTable.h"
#include "platform/rtl/UScopeExit.h"
#include "platform/rtl/USysUtils.h"

// The spawned probe gets this process's environment, and the test expects it to find the
// config.ini written here.
extern char** environ;

namespace quorlix {
namespace {

// True forms include any nonzero number, even with blanks around it or a fraction, and "true" in
// any case. "yes", "x1", "0.0" and the empty text are false. FlagText writes true as "-1", the
// same marker the key lists hold.
TEST(ReadFlag, LenientForms) {
    for (const char* t : {"1", "-1", "TRUE", "true", " 2 ", "1.0"}) EXPECT_TRUE(ReadFlag(t)) << t;
    for (const char* t : {"0", "false", "No", "", "yes", "0.0", "x1"}) EXPECT_FALSE(ReadFlag(t)) << t;
    EXPECT_EQ(FlagText(true), "-1");
    EXPECT_EQ(FlagText(false), "0");
}

// A missing entry reads as false or empty. The key stored as "A" is found as "a", so list names
// match without regard to case.
TEST(TableInfo, AbsentEntriesAreFalseAndEmpty) {
    TTableInfo t;
    t.FieldNames.Add("a");
    t.PrimaryKeys.SetValue("A", "-1");
    EXPECT_FALSE(TTableInfo::Flag(t.NotNulls, "a"));
    EXPECT_TRUE(TTableInfo::Flag(t.PrimaryKeys, "a"));
    EXPECT_EQ(t.FieldTypes.Values("a"), "");
}

// One row per server kind, giving the expected column type for each dataset field type name.
struct TMapCase {
    const char* DBType;
    const char* Integer;
    const char* Bytes;
    const char* Memo;
    const char* Smallint;  // falls to "unknown"
    const char* Guid;
    const char* Float;     // a double precision type wherever the server has one
    const char* DateTime;  // keeps fractions of a second wherever the server has such a type
    const char* Timestamp;
    const char* Largeint;  // holds every 64-bit integer wherever the server has such a type
};
// Prints only the kind name, so a failing row is named by its server.
void PrintTo(const TMapCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.DBType); }
class DataSetFieldTypeMap : public ::testing::TestWithParam<TMapCase> {};
// "FTBYTES" in capitals shows that the field type names match without regard to case.
TEST_P(DataSetFieldTypeMap, PerTable) {
    TDataSetFieldTypeMap map;
    map.SetDBType(GetParam().DBType);
    EXPECT_EQ(map.GetColumnType("ftInteger"), GetParam().Integer);
    EXPECT_EQ(map.GetColumnType("FTBYTES"), GetParam().Bytes);
    EXPECT_EQ(map.GetColumnType("ftMemo"), GetParam().Memo);
    EXPECT_EQ(map.GetColumnType("ftSmallint"), GetParam().Smallint);
    EXPECT_EQ(map.GetColumnType("ftGuid"), GetParam().Guid);
    EXPECT_EQ(map.GetColumnType("ftFloat"), GetParam().Float);
    EXPECT_EQ(map.GetColumnType("ftDateTime"), GetParam().DateTime);
    EXPECT_EQ(map.GetColumnType("ftTimeStamp"), GetParam().Timestamp);
    EXPECT_EQ(map.GetColumnType("ftLargeint"), GetParam().Largeint);
}
// Azure SQL gives the same answers as SQL Server, and Redshift the same as PostgreSQL, in every
// column.
INSTANTIATE_TEST_SUITE_P(
    AllTables, DataSetFieldTypeMap,
    ::testing::Values(TMapCase{"Access", "integer", "longbinary", "memo", "text(255)", "text(255)", "number",
                               "datetime", "timestamp", "number"},
                      TMapCase{"SQL Server", "int", "binary", "varchar(MAX)", "varchar(255)",
                               "uniqueidentifier", "float", "datetime2", "datetime2", "bigint"},
                      TMapCase{"Azure SQL", "int", "binary", "varchar(MAX)", "varchar(255)",
                               "uniqueidentifier", "float", "datetime2", "datetime2", "bigint"},
                      TMapCase{"Oracle", "number", "blob", "clob", "varchar2(255)", "varchar2(255)", "number",
                               "timestamp", "timestamp", "number"},
                      TMapCase{"MySQL", "bigint", "binary", "longtext", "varchar(255)", "varchar(255)",
                               "double", "datetime(6)", "timestamp(6)", "bigint"},
                      TMapCase{"DB2", "integer", "graphic(127)", "blob", "varchar(255)", "varchar(255)",
                               "double", "timestamp", "timestamp", "bigint"},
                      TMapCase{"PostgreSQL", "integer", "bit(127)", "text", "varchar(255)", "varchar(255)",
                               "numeric", "timestamp", "timestamp", "bigint"},
                      TMapCase{"Redshift", "integer", "bit(127)", "text", "varchar(255)", "varchar(255)",
                               "numeric", "timestamp", "timestamp", "bigint"},
                      TMapCase{"SQLite", "integer", "string", "text", "varchar(255)", "varchar(255)",
                               "double", "datetime", "timestamp", "bigint"},
                      TMapCase{"DBF", "integer", "varchar(254)", "memo", "varchar(254)", "varchar(254)",
                               "double", "datetime", "datetime", "bigint"},
                      TMapCase{"InterBase", "integer", "blob", "blob sub_type text", "varchar(255)",
                               "varchar(255)", "double precision", "timestamp", "timestamp", "bigint"}));

// With no kind set, or with only "ODBC", there is no table, so the result is empty. "ODBC" set
// after "MySQL" keeps MySQL's table.
TEST(DataSetFieldTypeMap, SelectionRules) {
    TDataSetFieldTypeMap map;
    EXPECT_EQ(map.GetColumnType("ftString"), "");
    map.SetDBType("ODBC");
    EXPECT_EQ(map.GetColumnType("ftString"), "");
    map.SetDBType("MySQL");
    map.SetDBType("ODBC");
    EXPECT_EQ(map.GetColumnType("ftWideString"), "varchar(255)");
    // The lower-case "sql server" does not select SQL Server, whose row gives "int". MySQL's table
    // stays, and it gives "bigint".
    map.SetDBType("sql server");
    EXPECT_EQ(map.GetColumnType("ftInteger"), "bigint");
    // gDefaultFieldType is "text" for the rest of this test. It replaces ftString's mapping, while
    // ftMemo still gets MySQL's "longtext".
    TRestoreOnExit defaultType(gDefaultFieldType, "text");
    EXPECT_EQ(map.GetColumnType("ftString"), "text");
    EXPECT_EQ(map.GetColumnType("ftMemo"), "longtext");
}

// A line that leaves out a table's cell is refused at compile time; kNoType is the explicit way to
// leave a table to its fallback line.
struct TTextsRow {
    TFieldTypeTexts Types;
};
// A row whose every cell is kNoType still counts as whole.
constexpr TFieldTypeTexts kAllNoType{.Access = kNoType,
                                     .MsSql = kNoType,
                                     .Oracle = kNoType,
                                     .Mysql = kNoType,
                                     .DB2 = kNoType,
                                     .Postgres = kNoType,
                                     .Sqlite = kNoType,
                                     .DBF = kNoType,
                                     .Interbase = kNoType};
constexpr TTextsRow kWhole[] = {{kAllNoType}};
// Only the Interbase cell is left out, so IsWhole refuses the row.
constexpr TTextsRow kLastCellMissing[] = {{{.Access = "a",
                                            .MsSql = "b",
                                            .Oracle = "c",
                                            .Mysql = "d",
                                            .DB2 = "e",
                                            .Postgres = "f",
                                            .Sqlite = "g",
                                            .DBF = "h"}}};
// IsWhole is constexpr, so both rows are judged at compile time.
static_assert(IsWhole(kWhole));
static_assert(!IsWhole(kLastCellMissing));

// With no config.ini the default field type is empty. The locale's separator is saved first to
// compare against later.
TEST(DBImportSettings, ReadFromConfigIni) {
    test::TTempConfigHome home;
    LoadDBImportSettings();
    EXPECT_EQ(gDefaultFieldType, "");
    char localeSeparator = gDecimalSeparator;
    std::filesystem::create_directories(home.ConfigPath());
    // Only the [DBImport] section counts, so [Other]'s DefaultFieldType=no is ignored. The
    // separator ",;" yields ','.
    test::WriteWholeFile(
        home.ConfigPath() + "config.ini",
        "[Other]\r\nDefaultFieldType=no\r\n[DBImport]\r\nDefaultFieldType=text\r\nDecimalSeparator=,;\r\n");
    LoadDBImportSettings();
    EXPECT_EQ(gDefaultFieldType, "text");
    EXPECT_EQ(gDecimalSeparator, ',');
    // Each load resets what the file leaves out. With no DefaultFieldType and an empty
    // DecimalSeparator, the type goes back to empty and the separator back to the locale's.
    test::WriteWholeFile(home.ConfigPath() + "config.ini", "[DBImport]\nDecimalSeparator=\n");
    LoadDBImportSettings();
    EXPECT_EQ(gDefaultFieldType, "");
    EXPECT_EQ(gDecimalSeparator, localeSeparator);
}

// Runs the settings probe (with "load" when asked) in the current environment; its output, or
// empty when it did not end well.
std::string RunSettingsProbe(const test::TTempDir& dir, bool load) {
    // The probe's standard output goes to this file in the temporary directory.
    const std::string out = dir.File("probe.out");
    // These strings are not const so that data() gives the char* that argv needs.
    std::string exe = QX_START_SETTINGS_PROBE, arg = "load";
    std::vector<char*> argv = {exe.data()};
    if (load) argv.push_back(arg.data());
    // posix_spawn needs an argv that ends in a null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 is reopened onto the output file with O_TRUNC. Without it, the second run would
    // read text left by the first.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // A failed spawn returns empty, which no expected output matches.
    if (rc != 0) return "";
    int status = 0;
    // Output is returned only after a normal exit with status 0. A crash or an error status gives
    // empty.
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? test::ReadWholeFile(out) : "";
}

// "start=" with nothing after it shows that the probe holds no config value when main begins. The
// "loaded=" line shows that the value arrives once the probe calls LoadDBImportSettings.
TEST(DBImportSettings, AProgramSeesConfigIniOnlyWhenItAsks) {
    test::TTempConfigHome home;
    std::filesystem::create_directories(home.ConfigPath());
    test::WriteWholeFile(home.ConfigPath() + "config.ini", "[DBImport]\nDefaultFieldType=odd_type(7)\n");
    test::TTempDir dir;
    EXPECT_EQ(RunSettingsProbe(dir, false), "start=\n");
    EXPECT_EQ(RunSettingsProbe(dir, true), "start=\nloaded=odd_type(7)\n");
}

}  // namespace
}  // namespace quorlix
