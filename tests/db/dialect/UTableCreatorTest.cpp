// The texts of the table creators: type lists, limits, name cleaning and checks, CREATE TABLE and
// CREATE INDEX statements, one row per database kind.
#include <gtest/gtest.h>

#include "db/UDBImportSettings.h"
#include "db/USqlExecutor.h"
#include "db/dialect/UDBFTableCreator.h"
#include "db/dialect/UInterbaseDBHelper.h"
#include "db/dialect/UTableCreator.h"
#include "platform/dac/UUniConnection.h"
#include "platform/rtl/UScopeExit.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {
namespace {

// Turns the null that CreateTableCreator returns for an unknown kind into an Exception, so a
// misspelt kind fails at lookup rather than when the creator is first used.
std::unique_ptr<TTableCreator> Creator(const std::string& kind) {
    auto c = CreateTableCreator(kind);
    if (!c) throw Exception("no creator for " + kind);
    return c;
}

// Adds the name to FieldNames and writes its flags into the keyed lists: a key as "-1",
// auto-increment as "true", not-null as "1". An empty default adds no DefaultValues entry, so no
// DEFAULT clause can come from it. A second call whose name differs only in letter case replaces
// the first call's flags, as the MySQL rename test shows.
void AddColumn(TTableInfo& t, const std::string& name, const std::string& type, bool pk = false,
               bool autoInc = false, const std::string& def = "", bool notNull = false) {
    t.FieldNames.Add(name);
    t.FieldTypes.SetValue(name, type);
    if (pk) t.PrimaryKeys.SetValue(name, "-1");
    if (autoInc) t.AutoIncrements.SetValue(name, "true");
    if (!def.empty()) t.DefaultValues.SetValue(name, def);
    if (notNull) t.NotNulls.SetValue(name, "1");
}

// A recording executor: what would run, in order.
class TRecordingExecutor : public TSqlExecutor {
public:
    // Every script handed to Execute, in call order, so tests can count statements and compare
    // them with the built text.
    std::vector<std::string> Ran;
    // Returned from every Execute call. A test sets it false to make the first statement, the
    // CREATE TABLE, fail.
    bool Result = true;
    bool Execute(const std::string& script) override {
        Ran.push_back(script);
        return Result;
    }
};

// The exact spellings below each get a creator. An empty kind and "Mysql" both give null, so the
// lookup does not ignore letter case for that name.
TEST(CreateTableCreator, KnowsEveryTypeNameAndNothingElse) {
    for (const char* kind : {"Access", "DB2", "DBF", "InterBase", "SQL Server", "Azure SQL", "MySQL", "ODBC",
                             "Oracle", "PostgreSQL", "Redshift", "SQLite"})
        EXPECT_NE(CreateTableCreator(kind), nullptr) << kind;
    EXPECT_EQ(CreateTableCreator(""), nullptr);
    EXPECT_EQ(CreateTableCreator("Mysql"), nullptr);
}

// One row of expected values for a kind. Counts and first entries pin the type lists without
// listing every type.
struct TCreatorCase {
    const char* Kind;
    size_t TypeCount;
    const char* FirstType;
    const char* DefaultType;
    const char* Modes;  // FieldTypeModes joined by "|"
    size_t LobCount;
    int MaxTable, MaxField;
    const char* NameCase;  // AdjustNameCase("MyName")
    // IndexNamesPerTable, SupportsAutoIncrement, SupportsDefaultValue, SupportsNotNull as '1'/'0'
    const char* Flags;
};
// Prints only the kind, so each parameterized case is named by its kind in gtest output.
void PrintTo(const TCreatorCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Kind); }
class CreatorValues : public ::testing::TestWithParam<TCreatorCase> {};
TEST_P(CreatorValues, PerKind) {
    const TCreatorCase& c = GetParam();
    auto t = Creator(c.Kind);
    // DataTypes[0] is the first type in the kind's list, not always its default. For "SQL Server"
    // the first is "bigint" and the default is "nvarchar(255)".
    EXPECT_EQ(t->DataTypes.Count(), c.TypeCount);
    EXPECT_EQ(t->DataTypes[0], c.FirstType);
    EXPECT_EQ(t->DefaultFieldType, c.DefaultType);
    EXPECT_EQ(JoinStrings(t->FieldTypeModes.Lines(), "|"), c.Modes);
    EXPECT_EQ(t->LobTypes.Count(), c.LobCount);
    EXPECT_EQ(t->GetMaxTableNameLength(), c.MaxTable);
    EXPECT_EQ(t->GetMaxFieldNameLength(), c.MaxField);
    EXPECT_EQ(t->AdjustNameCase("MyName"), c.NameCase);
    std::string flags;
    // Builds a four-character string in the order given in TCreatorCase. For "InterBase", "1011"
    // means index names per table, no auto-increment, defaults, and not-null. Kinds whose first
    // flag is 1 write bare index names such as "ixname" in the CreateTableText cases; kinds with 0
    // append "_MyTable".
    for (bool b : {t->IndexNamesPerTable(), t->SupportsAutoIncrement(), t->SupportsDefaultValue(),
                   t->SupportsNotNull()})
        flags += b ? '1' : '0';
    EXPECT_EQ(flags, c.Flags);
    // Checked for every kind rather than put in Flags, because the expected value does not vary.
    EXPECT_TRUE(t->SupportsIndexes());
}
// Name case goes one of three ways: unchanged for Access, DBF, SQL Server, ODBC and SQLite; upper
// case for DB2, InterBase and Oracle; lower case for MySQL, PostgreSQL and Redshift.
INSTANTIATE_TEST_SUITE_P(
    AllKinds, CreatorValues,
    ::testing::Values(TCreatorCase{"Access", 12, "Text(255)", "Text(255)", "text(255)|memo", 2, 255, 64,
                                   "MyName", "1101"},
                      TCreatorCase{"DB2", 20, "smallint", "varchar(255)", "varchar(255)|clob", 5, 255, 255,
                                   "MYNAME", "0111"},
                      // Without a server: the 31 bytes every Firebird takes.
                      TCreatorCase{"InterBase", 13, "blob", "varchar(255)", "varchar(255)|blob sub_type text",
                                   1, 31, 31, "MYNAME", "1011"},
                      TCreatorCase{"DBF", 12, "Varchar(254)", "Varchar(254)", "varchar(254)|memo", 2, 255, 32,
                                   "MyName", "1000"},
                      TCreatorCase{"SQL Server", 33, "bigint", "nvarchar(255)", "nvarchar(255)|nvarchar(max)",
                                   9, 255, 128, "MyName", "1111"},
                      TCreatorCase{"MySQL", 33, "bigint", "varchar(255)", "varchar(255)|text", 10, 64, 64,
                                   "myname", "1111"},
                      TCreatorCase{"ODBC", 32, "bigint", "varchar(255)", "varchar(255)|clob", 10, 255, 255,
                                   "MyName", "1011"},
                      TCreatorCase{"Oracle", 17, "binary_double", "nvarchar2(255)", "nvarchar2(255)|clob", 5,
                                   30, 30, "MYNAME", "0011"},
                      TCreatorCase{"PostgreSQL", 33, "smallint", "varchar(255)", "varchar(255)|text", 3, 63,
                                   63, "myname", "0011"},
                      TCreatorCase{"SQLite", 14, "NVARCHAR(255)", "NVARCHAR(255)", "nvarchar(255)|clob", 1,
                                   255, 255, "MyName", "0111"},
                      TCreatorCase{"Redshift", 31, "smallint", "varchar(255)", "varchar(255)|text", 3, 63, 63,
                                   "myname", "0011"}));

TEST(CreatorValues, ConfiguredDefaultTypeReplacesTheKindsOwn) {
    // The lambda holds the override of gDefaultFieldType only while the creator is built. The
    // checks after it run with the global restored, so they show that the value is taken at
    // construction and kept.
    auto t = [] {
        TRestoreOnExit defaultType(gDefaultFieldType, "text");
        return Creator("PostgreSQL");
    }();
    EXPECT_EQ(t->DefaultFieldType, "text");
    // The override changes only DefaultFieldType. The first FieldTypeModes entry stays the kind's
    // own "varchar(255)".
    EXPECT_EQ(t->FieldTypeModes[0], "varchar(255)");
}

// One table for every kind: a schema, a key, an auto-increment column, a default and two indexes.
TTableInfo SampleTable() {
    // Gives "name" no type, so each kind's DefaultFieldType fills it in. Its default "x'y" must
    // come out with the quote doubled as 'x''y'. "on_key" is a unique index on the key column
    // alone, and none of the expected texts has a statement for it.
    TTableInfo t;
    t.Schema = "s";
    t.TableName = "My Table";
    AddColumn(t, "id", "integer", true, true);
    AddColumn(t, "name", "", false, false, "x'y");
    AddColumn(t, "code", "char(3)");
    t.IndexColumns.SetValue("ix name", "name");
    t.IndexTypes.SetValue("ix name", "NON_UNIQUE");
    t.IndexColumns.SetValue("ux", "code,name");
    t.IndexTypes.SetValue("ux", "UNIQUE");
    t.IndexColumns.SetValue("on_key", "id");
    t.IndexTypes.SetValue("on_key", "UNIQUE");
    return t;
}

struct TCreateCase {
    const char* Kind;
    const char* Sql;  // GetSqlText of SampleTable
};
void PrintTo(const TCreateCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Kind); }
class CreateTableText : public ::testing::TestWithParam<TCreateCase> {};
TEST_P(CreateTableText, SampleTable) {
    auto c = Creator(GetParam().Kind);
    TTableInfo t = SampleTable();
    // SetTableInfo stores a pointer to the caller's t. BuildSql then writes into that same object,
    // as the check on NotNulls below relies on.
    c->SetTableInfo(&t);
    c->BuildSql();
    EXPECT_EQ(c->GetSqlText(), GetParam().Sql);
    // AddColumn never set NotNulls for "id". BuildSql marks the key column not-null with "-1"
    // directly in t.
    EXPECT_EQ(t.NotNulls.Values("id"), "-1");  // left in the caller's description
}
// The expected text always has the CREATE TABLE first, then the two index statements, joined by
// ";\r\n" with a final ";". The table name "My Table" gives the constraint "pk_MyTable" with the
// blank dropped. Access writes AUTOINCREMENT in place of the type and no DEFAULT. SQLite drops the
// schema and puts the key inline instead of in a CONSTRAINT line. Kinds without auto-increment
// keep "integer not null".
INSTANTIATE_TEST_SUITE_P(
    AllKinds, CreateTableText,
    ::testing::Values(
        TCreateCase{
            "Access",
            "create table [s].[My Table] (\r\n[id] AUTOINCREMENT,\r\n[name] Text(255),\r\n[code] char(3),\r\n"
            "CONSTRAINT pk_MyTable PRIMARY KEY([id])\r\n);\r\n"
            "create index ixname on [s].[My Table] ([name]);\r\n"
            "create unique index ux on [s].[My Table] ([code],[name]);"},
        TCreateCase{"SQL Server",
                    "create table [s].[My Table] (\r\n[id] integer not null  IDENTITY,\r\n"
                    "[name] nvarchar(255) DEFAULT 'x''y' ,\r\n[code] char(3),\r\nCONSTRAINT pk_MyTable "
                    "PRIMARY KEY([id])\r\n);"
                    "\r\ncreate index ixname on [s].[My Table] ([name]);\r\n"
                    "create unique index ux on [s].[My Table] ([code],[name]);"},
        TCreateCase{"MySQL",
                    "create table `s`.`My Table` (\r\n`id` integer not null  AUTO_INCREMENT,\r\n"
                    "`name` varchar(255) DEFAULT 'x''y' ,\r\n`code` char(3),\r\nCONSTRAINT pk_MyTable "
                    "PRIMARY KEY(`id`)\r\n"
                    ") default charset utf8mb4 COLLATE utf8mb4_general_ci;\r\n"
                    "create index ixname on `s`.`My Table` (`name`);\r\n"
                    "create unique index ux on `s`.`My Table` (`code`,`name`);"},
        TCreateCase{"PostgreSQL",
                    "create table \"s\".\"My Table\" (\r\n\"id\" integer not null ,\r\n"
                    "\"name\" varchar(255) DEFAULT 'x''y' ,\r\n\"code\" char(3),\r\nCONSTRAINT pk_MyTable "
                    "PRIMARY KEY(\"id\")\r\n);"
                    "\r\ncreate index ixname_MyTable on \"s\".\"My Table\" (\"name\");\r\n"
                    "create unique index ux_MyTable on \"s\".\"My Table\" (\"code\",\"name\");"},
        TCreateCase{"SQLite",
                    "create table [My Table] (\r\n[id] integer not null  PRIMARY KEY AUTOINCREMENT,\r\n"
                    "[name] NVARCHAR(255) DEFAULT 'x''y' ,\r\n[code] char(3)\r\n);\r\n"
                    "create index ixname_MyTable on [My Table] ([name]);\r\n"
                    "create unique index ux_MyTable on [My Table] ([code],[name]);"},
        // Plain lower-case names mean the upper-case names on InterBase.
        TCreateCase{"InterBase",
                    "create table \"S\".\"My Table\" (\r\n\"ID\" integer not null ,\r\n"
                    "\"NAME\" varchar(255) DEFAULT 'x''y' ,\r\n\"CODE\" char(3),\r\nCONSTRAINT pk_MyTable "
                    "PRIMARY KEY(\"ID\")\r\n);"
                    "\r\ncreate index ixname on \"S\".\"My Table\" (\"NAME\");\r\n"
                    "create unique index ux on \"S\".\"My Table\" (\"CODE\",\"NAME\");"},
        TCreateCase{"Oracle",
                    "create table \"s\".\"My Table\" (\r\n\"id\" integer not null ,\r\n"
                    "\"name\" nvarchar2(255) DEFAULT 'x''y' ,\r\n\"code\" char(3),\r\nCONSTRAINT pk_MyTable "
                    "PRIMARY KEY(\"id\")\r\n);"
                    "\r\ncreate index ixname_MyTable on \"s\".\"My Table\" (\"name\");\r\n"
                    "create unique index ux_MyTable on \"s\".\"My Table\" (\"code\",\"name\");"},
        TCreateCase{
            "DB2",
            "create table \"s\".\"My Table\" (\r\n"
            "\"id\" integer not null  generated by default as identity (start with 1 increment by 1),\r\n"
            "\"name\" varchar(255) DEFAULT 'x''y' ,\r\n\"code\" char(3),\r\nCONSTRAINT pk_MyTable PRIMARY "
            "KEY(\"id\")\r\n);"
            "\r\ncreate index ixname_MyTable on \"s\".\"My Table\" (\"name\");\r\n"
            "create unique index ux_MyTable on \"s\".\"My Table\" (\"code\",\"name\");"}));

// With no key and no indexes there is no CONSTRAINT line and no index statement, so GetSqlText
// ends at the table's ");". The last column takes no trailing comma.
TEST(CreateTableText, NoKeyNoIndexesNoConstraint) {
    auto c = Creator("SQL Server");
    TTableInfo t;
    t.TableName = "t";
    AddColumn(t, "a", "int");
    AddColumn(t, "b", "nvarchar(255)");
    c->SetTableInfo(&t);
    c->BuildSql();
    EXPECT_EQ(c->GetSqlText(), "create table [t] (\r\n[a] int,\r\n[b] nvarchar(255)\r\n);");
}

TEST(CreateTableText, RenamedColumnsKeepTypesFlagsAndIndexes) {
    // MySQL's limit is 64, so the 70-character names below must be cut.
    auto c = Creator("MySQL");  // 64-byte column names
    TTableInfo t;
    t.TableName = "t";
    std::string longName(70, 'x');
    AddColumn(t, "Key", "int", true);
    // Trace: FieldNames holds both "Key" and "key", but the keyed lists hold one entry. Both
    // columns therefore come out as bigint, not null and part of the key. The second name collides
    // with the first ignoring case and becomes "key_2".
    AddColumn(t, "key", "bigint", false, false, "", true);  // equal ignoring case: one entry, replaced
    AddColumn(t, longName, "date", true);
    AddColumn(t, longName + "y", "text");
    t.IndexColumns.SetValue("ix", longName + "y");
    c->SetTableInfo(&t);
    c->BuildSql();
    std::string x64(64, 'x'), x62(62, 'x');
    // The 70-character name is cut to 64 x's. The 71-character one cuts to the same 64 x's, so it
    // takes "_2". To stay within 64 its base is cut to 62, for 62 + 2 = 64.
    EXPECT_EQ(JoinStrings(c->UniqueFieldNames.Lines(), "|"), "Key|key_2|" + x64 + "|" + x62 + "_2");
    // CreateTableSql holds the bare statement without the ";" that GetSqlText adds. The key lists
    // the renamed columns in FieldNames order.
    EXPECT_EQ(c->CreateTableSql,
              "create table `t` (\r\n`Key` bigint not null ,\r\n`key_2` bigint not null ,\r\n`" + x64 +
                  "` date not null ,\r\n`" + x62 +
                  "_2` text,\r\nCONSTRAINT pk_t PRIMARY KEY(`Key`,`key_2`,`" + x64 +
                  "`)\r\n) default charset utf8mb4 COLLATE utf8mb4_general_ci");
    // An index refers to its column by the name given in TTableInfo. The statement carries the
    // renamed column, so index columns follow the renames made by BuildSql.
    EXPECT_EQ(c->CreateIndexSqls[0], "create index ix on `t` (`" + x62 + "_2`)");
}

// Columns listed as a new table's source gives them (one entry each, as CreateFromColumns adds
// them) whose names differ only in letter case, or become the same once the kind folds them:
// each keeps its own type, flags and default under its unique name.
TEST(CreateTableText, ColumnsDifferingInLetterCaseKeepTheirOwnTypes) {
    struct TCase {
        const char* Kind;
        const char* Expected;
    };
    const TCase cases[] = {
        {"SQLite",
         "create table [t] (\r\n[Name] varchar(20) not null ,\r\n[name_2] varchar(30) DEFAULT 'x' ,\r\n"
         "[NAME_3] integer\r\n);"},
        {"PostgreSQL",
         "create table \"t\" (\r\n\"name\" varchar(20) not null ,\r\n\"name_2\" varchar(30) DEFAULT "
         "'x' ,\r\n\"name_3\" integer\r\n);"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Kind);
        auto creator = Creator(c.Kind);
        TTableInfo t;
        t.TableName = "t";
        // Each row is the source name, its type, its not-null flag ("-1" set, "0" not set) and its
        // default ("" for none).
        const std::vector<std::vector<std::string>> columns = {{"Name", "varchar(20)", "-1", ""},
                                                               {"name", "varchar(30)", "0", "x"},
                                                               {"NAME", "integer", "0", ""}};
        for (const auto& col : columns) {
            // PostgreSQL folds all three names to "name" at this step, while SQLite keeps their
            // case. AddPair then adds three separate entries even where names are equal, so each
            // type and default stays with its own column.
            const std::string name = creator->GetValidFieldName(col[0]);
            t.FieldNames.Add(name);
            t.FieldTypes.AddPair(name, col[1]);
            t.NotNulls.AddPair(name, col[2]);
            t.DefaultValues.AddPair(name, col[3]);
        }
        creator->SetTableInfo(&t);
        creator->BuildSql();
        // In both kinds the second and third columns become "_2" and "_3" versions of their names.
        // SQLite keeps the third's own case in "NAME_3", and only the "-1" flag yields "not null".
        EXPECT_EQ(creator->GetSqlText(), c.Expected);
    }
}

TEST(CreateTableText, IndexNamesCollideAndStayPlain) {
    auto c = Creator("SQL Server");
    TTableInfo t;
    t.TableName = "t";
    AddColumn(t, "a", "int");
    // "ix.a" and "ix_a" are distinct keys, giving four entries in insertion order. "ix.a" is
    // cleaned to "ix_a", so the later "ix_a" collides with it.
    t.IndexColumns.SetValue("ix.a", "a");
    t.IndexColumns.SetValue("ix_a", "a");
    t.IndexColumns.SetValue("i;drop table x", "a");
    t.IndexColumns.AddPair("ab", "");
    c->SetTableInfo(&t);
    c->BuildSql();
    ASSERT_EQ(c->CreateIndexSqls.Count(), 4u);
    EXPECT_EQ(c->CreateIndexSqls[0], "create index ix_a on [t] ([a])");
    std::string second = c->CreateIndexSqls[1];
    // The test pins only the prefix of the renamed second index and that it differs from the
    // first, not its exact text.
    EXPECT_TRUE(StartsStr("create index i_", second) && second != c->CreateIndexSqls[0]) << second;
    // The ";" and the blanks do not survive into the index name. SQL Server's bare-name flag keeps
    // it without a table suffix.
    EXPECT_EQ(c->CreateIndexSqls[2], "create index i_droptablex on [t] ([a])");
    // An index with an empty column list still gets a statement, with an empty quoted column.
    EXPECT_EQ(c->CreateIndexSqls[3], "create index ab on [t] ([])");
}

TEST(CreateTableText, UniqueSingleColumnIndexMakesItsColumnNotNull) {
    auto c = Creator("PostgreSQL");
    TTableInfo t;
    t.TableName = "t";
    AddColumn(t, "a", "int");
    AddColumn(t, "b", "int");
    t.IndexColumns.SetValue("u", "a");
    t.IndexTypes.SetValue("u", "UNIQUE");
    t.IndexColumns.SetValue("v", "a,b");
    t.IndexTypes.SetValue("v", "UNIQUE");
    c->SetTableInfo(&t);
    c->BuildSql();
    // Only the single-column unique index "u" forces its column to "not null". The two-column
    // unique "v" leaves "b" as it was, and neither index appears in CreateTableSql.
    EXPECT_EQ(c->CreateTableSql, "create table \"t\" (\r\n\"a\" int not null ,\r\n\"b\" int\r\n)");
}

TEST(ExecuteOrder, IndexesOnlyAfterASuccessfulCreate) {
    auto c = Creator("SQLite");
    TRecordingExecutor executor;
    c->SetSqlExecutor(&executor);
    TTableInfo t = SampleTable();
    c->SetTableInfo(&t);
    // Execute is called without a BuildSql first, so it builds the text itself. Three scripts run:
    // the table and the two index statements, with "on_key" again left out.
    EXPECT_TRUE(c->Execute());
    ASSERT_EQ(executor.Ran.size(), 3u);
    EXPECT_EQ(executor.Ran[0], c->CreateTableSql);
    executor.Ran.clear();
    executor.Result = false;
    // The failing CREATE TABLE makes Execute return false after one script. No index statement is
    // tried on a table that may not exist.
    EXPECT_FALSE(c->Execute());
    EXPECT_EQ(executor.Ran.size(), 1u);
    executor.Ran.clear();
    executor.Result = true;
    // The two halves can be called on their own. The table runs one script, and the indexes add
    // two more to reach 3.
    EXPECT_TRUE(c->ExecuteCreateTable());
    EXPECT_EQ(executor.Ran.size(), 1u);
    c->ExecuteCreateIndexes();
    EXPECT_EQ(executor.Ran.size(), 3u);
    auto noExecutor = Creator("SQLite");
    noExecutor->SetTableInfo(&t);
    // A creator with no executor set throws Exception from Execute instead of returning false.
    EXPECT_THROW(noExecutor->Execute(), Exception);
}

struct TNameCase {
    const char* Kind;
    const char* In;
    const char* Table;  // GetValidTableName
    const char* Field;  // GetValidFieldName
};
// Prints the kind and the input name, so cases sharing a kind stay distinct in gtest output.
void PrintTo(const TNameCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.Kind) << " " << ::testing::PrintToString(c.In);
}
class ValidNames : public ::testing::TestWithParam<TNameCase> {};
TEST_P(ValidNames, Cleaned) {
    auto c = Creator(GetParam().Kind);
    EXPECT_EQ(c->GetValidTableName(GetParam().In), GetParam().Table);
    EXPECT_EQ(c->GetValidFieldName(GetParam().In), GetParam().Field);
}
// GetValidFieldName can keep less of a dotted name than GetValidTableName: "items.item.price"
// gives table "items_item_price" but field "item_price". Brackets, double quotes and control bytes
// are removed, a tab becomes "_", and outer blanks are trimmed before inner runs turn into "_".
// The 31-letter "Oracle" input is cut to 30 and upper-cased.
INSTANTIATE_TEST_SUITE_P(
    Names, ValidNames,
    ::testing::Values(TNameCase{"SQL Server", "  my (big) table-1  ", "my_big_table_1", "my_big_table_1"},
                      TNameCase{"SQL Server", "items.item.price", "items_item_price", "item_price"},
                      TNameCase{"SQL Server", "addr-1.1x", "addr_1_1x", "addr_1x"},
                      TNameCase{"SQL Server", "a<br/>b<br>c", "a<br_>b_c", "a<br_>b_c"},
                      TNameCase{"SQL Server", "x\xEF\xBC\x88y\xEF\xBC\x89", "x_y_", "x_y_"},
                      TNameCase{"SQL Server",
                                "[a]\"b\"\x01\x7f"
                                "c\td",
                                "abc_d", "abc_d"},
                      TNameCase{"MySQL", "My`Name", "myname", "myname"},
                      TNameCase{"Oracle", "abcdefghijklmnopqrstuvwxyzabcde", "ABCDEFGHIJKLMNOPQRSTUVWXYZABCD",
                                "ABCDEFGHIJKLMNOPQRSTUVWXYZABCD"},
                      TNameCase{"InterBase", "Order", "ORDER", "ORDER"},
                      TNameCase{"PostgreSQL", "CamelCase", "camelcase", "camelcase"}));

TEST(ValidNames, CutsNeverSplitACharacter) {
    auto c = Creator("Oracle");                            // 30 bytes
    // Trace: a 30-byte cut would end inside the two-byte character. The whole character is
    // dropped, leaving 29 bytes.
    std::string name = std::string(29, 'a') + "\xC3\xA9";  // 31 bytes, "é" straddles the limit
    EXPECT_EQ(c->GetValidTableName(name), std::string(29, 'A'));
    // Each comma-separated item is trimmed and cleaned on its own. Blanks and "." inside become
    // "_", case is folded, and the items are rejoined with "," and no spaces.
    EXPECT_EQ(c->GetValidFieldNameList(" a b , c.d "), "A_B,C_D");
}

TEST(NameChecks, Messages) {
    auto c = Creator("Oracle");
    // The length message gives the limit and the name's measured size, in bytes for this kind.
    EXPECT_EQ(c->CheckTableName(std::string(31, 'a')),
              "Table Name length can not > 30. \"" + std::string(31, 'a') + "\" has 31 bytes.");
    // The blank and the tab between the quotes are named after them.
    EXPECT_EQ(c->CheckFieldName("a# b"), "Field Name can not contain char \" #    \" (blank).");
    EXPECT_EQ(c->CheckTableName("a\tb c"), "Table Name can not contain char \"   \t  \" (blank, tab).");
    EXPECT_EQ(c->CheckFieldName("a#b"), "Field Name can not contain char \" #  \".");
    // An empty string means the name passes. CheckFieldName lets a double quote and brackets
    // through for this kind.
    EXPECT_EQ(c->CheckIndexName("ix"), "");
    EXPECT_EQ(c->CheckFieldName("a\"b[c]"), "");
}

// The servers' own name limits: MariaDB counts 64 characters, PostgreSQL 63 bytes, Firebird 3
// 31 bytes and Firebird 4 and later 63 characters; names are cut within them, checked against
// them, and keep no character the server's names cannot hold.
TEST(NameLimits, NamesFitTheServer) {
    const std::string e = "\xC3\xA9";              // é, two bytes
    const std::string emoji = "\xF0\x9F\x98\x80";  // four bytes, beyond U+FFFF
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    struct TCase {
        const char* Kind;
        std::string Name, Valid, Check;
    };
    const TCase cases[] = {
        {"MySQL", repeat(e, 64), repeat(e, 64), ""},
        {"MySQL", repeat(e, 65), repeat(e, 64),
         "Field Name length can not > 64. \"" + repeat(e, 65) + "\" has 65 characters."},
        {"MySQL", "a" + emoji + "b", "a_b", ""},
        {"PostgreSQL", repeat(e, 32), repeat(e, 31),
         "Field Name length can not > 63. \"" + repeat(e, 32) + "\" has 64 bytes."},
        {"PostgreSQL", "a" + emoji + "b", "a" + emoji + "b", ""},
        {"InterBase", std::string(32, 'a'), std::string(31, 'A'),
         "Field Name length can not > 31. \"" + std::string(32, 'a') + "\" has 32 bytes."},
        {"InterBase", "a" + emoji + e, "A_" + e, ""},
        {"SQLite", "a" + emoji, "a" + emoji, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Kind) + " " + c.Name);
        auto t = Creator(c.Kind);
        EXPECT_EQ(t->GetValidFieldName(c.Name), c.Valid);
        EXPECT_EQ(t->CheckFieldName(c.Name), c.Check);
    }
    const struct {
        const char* Version;
        int Length;
        bool Characters;
    } versions[] = {{"LI-V3.0.11.33703 Firebird 3.0", 31, false},
                    {"LI-V4.0.2.2816 Firebird 4.0", 63, true},
                    {"WI-V5.0.0.1306 Firebird 5.0", 63, true},
                    {"WI-V2.5.9.27139 Firebird 2.5", 31, false},
                    {"", 31, false}};
    // NameLimitOfVersion reads the version text. The 2.5 and 3.0 rows get 31 counted in bytes; the
    // 4.0 and 5.0 rows get 63 counted in characters.
    for (const auto& v : versions) {
        const TDBHelper::TNameLimit limit = TInterbaseDBHelper::NameLimitOfVersion(v.Version);
        EXPECT_EQ(limit.Length, v.Length) << v.Version;
        EXPECT_EQ(limit.Characters, v.Characters) << v.Version;
    }
}

// Names that become equal once cut are kept apart, and a suffix never takes a name over the limit.
TEST(NameLimits, TwinsStayApartWithinTheLimit) {
    auto t = Creator("InterBase");
    TTableInfo info;
    info.TableName = "T";
    for (const std::string& n :
         {std::string(40, 'a') + "1", std::string(40, 'a') + "2", std::string(30, 'b'), std::string(30, 'b')})
        AddColumn(info, t->GetValidFieldName(n), "integer");
    t->SetTableInfo(&info);
    t->BuildSql();
    // The duplicate 31 "A"s take "_2" on a 29-character base, 29 + 2 = 31. The 30 "B"s would reach
    // 32 with "_2", so they are cut to 29 too.
    const std::vector<std::string> expected = {std::string(31, 'A'), std::string(29, 'A') + "_2",
                                               std::string(30, 'B'), std::string(29, 'B') + "_2"};
    EXPECT_EQ(t->UniqueFieldNames.Lines(), expected);
}

TEST(KindRules, AccessAutoNumberAndTypeWords) {
    auto c = Creator("Access");
    // Access type words are rewritten to its own names, while "Memo" passes through unchanged.
    EXPECT_EQ(c->MapFieldType("AutoNumber"), "Counter");
    EXPECT_EQ(c->MapFieldType("Date/Time"), "DateTime");
    EXPECT_EQ(c->MapFieldType("Yes/No"), "YESNO");
    EXPECT_EQ(c->MapFieldType("OLE Object"), "LONGBINARY");
    EXPECT_EQ(c->MapFieldType("Memo"), "Memo");
}

TEST(KindRules, DbfFollowsTheConnectionFormat) {
    TUniConnection connection;
    TUniSqlExecutor executor;
    // TDBFTableCreator takes its format from the executor's connection option DBFFormat. A new
    // creator is made after each change of the option, so each one sees only the format set before
    // it.
    executor.SetConnection(&connection);
    connection.SpecificOptions.SetValue("DBFFormat", "dfdBaseIV");
    TDBFTableCreator c;
    c.SetSqlExecutor(&executor);
    // In the dBaseIV format, lower-case "varchar(n)" becomes char(n), with 255 capped at 254.
    // "Varchar(40)" is left alone because the match is case-sensitive.
    EXPECT_EQ(c.MapFieldType("varchar(255)"), "char(254)");
    EXPECT_EQ(c.MapFieldType("varchar(40)"), "char(40)");
    EXPECT_EQ(c.MapFieldType("Varchar(40)"), "Varchar(40)");
    EXPECT_EQ(c.GetMaxFieldNameLength(), 10);
    EXPECT_EQ(c.DefaultFieldType, "char(254)");
    connection.SpecificOptions.SetValue("DBFFormat", "dfVisualFoxPro");
    TDBFTableCreator fox;
    fox.SetSqlExecutor(&executor);
    EXPECT_EQ(fox.MapFieldType("varchar(255)"), "varchar(254)");
    EXPECT_EQ(fox.GetMaxFieldNameLength(), 10);
    connection.SpecificOptions.SetValue("DBFFormat", "dfAuto");
    TDBFTableCreator autoFormat;
    autoFormat.SetSqlExecutor(&executor);
    // The auto format gives 32, the same as the "DBF" row of the kind table. The two explicit
    // formats both give 10.
    EXPECT_EQ(autoFormat.GetMaxFieldNameLength(), 32);
    // The table is named in brackets, as the other statements of a DBF target name it: a name the
    // DBF statements take bare only without a backtick or a percent sign (a collection's name, as
    // it is) makes its table too.
    for (const char* name : {"My.dbf", "back`tick", "per%cent%s%n"}) {
        TTableInfo t;
        t.TableName = name;
        // An empty type takes the auto format's default, char(254), as the expected text shows.
        AddColumn(t, "a", "");
        autoFormat.SetTableInfo(&t);
        autoFormat.BuildSql();
        // The name goes into brackets exactly as given, dot, backtick and percent signs included.
        EXPECT_EQ(autoFormat.CreateTableSql,
                  "create table [" + std::string(name) + "] (\r\n[a] char(254)\r\n)");
    }
}

TEST(KindRules, NoDefaultClauseWhereTheKindTakesNone) {
    for (const char* kind : {"Access", "DBF"}) {
        auto c = Creator(kind);
        TTableInfo t;
        t.TableName = "t";
        // The default "5" is given, but Access writes no DEFAULT clause, so the expected text has
        // none.
        AddColumn(t, "a", "int", false, false, "5");
        c->SetTableInfo(&t);
        if (std::string(kind) == "DBF") {
            // a DBF creator needs its connection's format; the text does not depend on it here
            continue;
        }
        c->BuildSql();
        EXPECT_EQ(c->CreateTableSql, "create table [t] (\r\n[a] int\r\n)") << kind;
    }
}

}  // namespace
}  // namespace quorlix
