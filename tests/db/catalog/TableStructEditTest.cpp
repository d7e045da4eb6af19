// The edit-table dialog's statements below the window: what the differences between the loaded
// table and the rows become on each kind, and what is refused.
#include <gtest/gtest.h>

#include "db/catalog/UTableStructEdit.h"
#include "db/dialect/UDBHelper.h"
#include "db/dialect/UTableCreator.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {
namespace {

// A table with a composite key, a name with a blank beside a real "my_col", a mixed-case column
// with a default and an index.
TTableInfo LoadedTable() {
    TTableInfo t;
    t.Schema = "s";
    t.TableName = "Mixed Tab";
    // Every column gets a NotNulls entry, "-1" for key columns and "0" otherwise. PrimaryKeys and
    // DefaultValues get entries only when a value is given.
    auto add = [&](const char* name, const char* type, const char* pk, const char* def) {
        t.FieldNames.Add(name);
        t.FieldTypes.SetValue(name, type);
        if (*pk) t.PrimaryKeys.SetValue(name, pk);
        if (*def) t.DefaultValues.SetValue(name, def);
        t.NotNulls.SetValue(name, *pk ? "-1" : "0");
    };
    add("Id", "integer", "-1", "");
    // A key value of "2" is this column's position in the composite key; the load must still read
    // it as a key.
    add("Sub Id", "integer", "2", "");
    add("my col", "varchar(20)", "", "");
    add("my_col", "varchar(20)", "", "");
    add("Amount", "numeric(10,2)", "", "0");
    t.IndexColumns.SetValue("ix_amount", "Amount");
    t.IndexTypes.SetValue("ix_amount", "NON_UNIQUE");
    return t;
}

class StructEdit : public ::testing::Test {
protected:
    // Each call makes a new creator, helper and edit for the kind and reloads the table. The MySQL
    // test calls it twice, and its single expected statement shows that none of the first round's
    // edits survive.
    void Use(const std::string& kind) {
        Creator = CreateTableCreator(kind);
        Helper = CreateDBHelper(kind);
        // Edit is built from the dereferenced creator and helper. Because it is declared after
        // them, it is destroyed before them.
        Edit = std::make_unique<TTableStructEdit>(*Creator, *Helper);
        TTableInfo t = LoadedTable();
        // SQLite and InterBase address tables without a schema, so their expected statements name
        // "Mixed Tab" alone.
        if (kind == "SQLite" || kind == "InterBase") t.Schema.clear();
        Schema = t.Schema;
        Edit->Load(t, Design);
    }
    // Rows are found by their current name, so after a rename a test looks the row up by the new
    // one. A wrong name throws, which fails the test instead of reading past the rows.
    TDesignColumn& Row(const std::string& name) {
        for (TDesignColumn& c : Design.Columns)
            if (c.Name == name) return c;
        throw Exception("no row " + name);
    }
    // The default table name equals the loaded one, so no table rename is built.
    std::string Check(const std::string& table = "Mixed Tab") {
        auto e = Edit->Validate(table, Design);
        return e ? e->Message : "";
    }
    std::string Sql(const std::string& table = "Mixed Tab") {
        return Edit->BuildAlterSql(Schema, table, Design);
    }
    // Returns the refusal's message, or a marker when building succeeds. A case that is not
    // refused then fails on the comparison.
    std::string Refusal(const std::string& table = "Mixed Tab") {
        try {
            Sql(table);
        } catch (const Exception& e) {
            return e.what();
        }
        return "<no refusal>";
    }
    // The edit must hear the row's ColumnId before the row is erased, because afterwards the id is
    // gone and no drop could be built.
    void DeleteRow(size_t i) {
        Edit->ColumnRowDeleted(Design.Columns[i].ColumnId);
        Design.Columns.erase(Design.Columns.begin() + static_cast<long>(i));
    }

    std::unique_ptr<TTableCreator> Creator;
    std::unique_ptr<TDBHelper> Helper;
    std::unique_ptr<TTableStructEdit> Edit;
    TTableDesign Design;
    std::string Schema;
};

TEST_F(StructEdit, LoadsNamesAsStoredAndKeepsACompositeKey) {
    Use("PostgreSQL");
    ASSERT_EQ(Design.Columns.size(), 5u);
    EXPECT_EQ(Design.Columns[2].Name, "my col");
    EXPECT_EQ(Design.Columns[3].Name, "my_col");
    EXPECT_EQ(Design.Columns[0].PrimaryKey, "1");
    EXPECT_EQ(Design.Columns[1].PrimaryKey, "1");
    // Loaded rows carry ids, "0" for the first column and the first index. Rows the tests push
    // keep a default ColumnId.
    EXPECT_EQ(Design.Columns[0].ColumnId, "0");
    EXPECT_EQ(Design.Indexes[0].Columns, "Amount");
    EXPECT_EQ(Design.Indexes[0].IndexId, "0");
    // Nothing changed: both key columns pass, nothing is built.
    EXPECT_EQ(Check(), "");
    EXPECT_EQ(Sql(), "");
}

TEST_F(StructEdit, StatementsAddressColumnsByTheirStoredNames) {
    Use("PostgreSQL");
    Row("my col").Name = "renamed";
    Row("my_col").DataType = "varchar(40)";
    Row("Amount").DefaultValue = "5";
    EXPECT_EQ(Check(), "");
    // Every statement names a column by its stored name, quoted, blank included. Statements are
    // joined by ";\r\n", and PostgreSQL's default of 5 goes unquoted.
    EXPECT_EQ(Sql(),
              "ALTER TABLE \"s\".\"Mixed Tab\" RENAME COLUMN \"my col\" TO \"renamed\";\r\n"
              "ALTER TABLE \"s\".\"Mixed Tab\" ALTER COLUMN \"my_col\" TYPE varchar(40);\r\n"
              "ALTER TABLE \"s\".\"Mixed Tab\" ALTER COLUMN \"Amount\" SET DEFAULT 5;");
}

TEST_F(StructEdit, TheKeyCannotMoveOrShrink) {
    Use("PostgreSQL");
    // The key cannot gain a column: validation refuses it, naming the column.
    Row("my_col").PrimaryKey = "1";
    EXPECT_EQ(Check(), "cannot set primary key to column my_col");
    Row("my_col").PrimaryKey = "0";
    // Dropping a key column passes validation but is refused when the statements are built.
    Row("Sub Id").PrimaryKey = "0";
    EXPECT_EQ(Check(), "");
    EXPECT_EQ(Refusal(),
              "Operation is not supported: change column \"Sub Id\" \"Primary Key\"/\"Auto Increament\".");
    TDesignColumn added;
    added.Name = "extra";
    added.DataType = "integer";
    added.PrimaryKey = "1";
    Design.Columns.push_back(added);
    // With the key restored, a new row flagged as key is still refused by validation.
    Row("Sub Id").PrimaryKey = "1";
    EXPECT_EQ(Check(), "cannot set primary key to column extra");
}

TEST_F(StructEdit, NewNamesAreCheckedLoadedOnesAreNot) {
    Use("PostgreSQL");
    // Only names that differ from the loaded ones are checked, so the stored "my col" passes
    // despite its blank.
    EXPECT_EQ(Check(), "");  // "my col" holds a blank, as the table already has it
    Row("my_col").Name = "My Col";
    EXPECT_EQ(Check(), "Field Name can not contain char \"    \" (blank). Row: 4");
    Row("My Col").Name = "MY COL";
    // Renaming back to the stored name takes the row out of the name checks again.
    Row("MY COL").Name = "my_col";
    TDesignColumn added;
    added.Name = "AMOUNT";
    added.DataType = "integer";
    Design.Columns.push_back(added);
    // A new "AMOUNT" collides with the loaded "Amount" regardless of case, reported as one-based
    // rows 5 and 6.
    EXPECT_EQ(Check(), "Duplicate column name \"AMOUNT\" at row 5 and row 6");
}

TEST_F(StructEdit, RenameTableComesFirstAndLaterStepsUseTheNewName) {
    Use("PostgreSQL");
    TDesignColumn added;
    added.Name = "Extra";
    added.DataType = "integer";
    Design.Columns.push_back(added);
    // The table rename comes first and later statements use the new name. The added column is
    // lower-cased, while loaded columns keep their stored names.
    EXPECT_EQ(Sql(" NewT "),
              "ALTER TABLE \"s\".\"Mixed Tab\" RENAME TO \"newt\";\r\n"
              "ALTER TABLE \"s\".\"newt\" ADD \"extra\" integer;");
    // A new name is trimmed and lower-cased. The loaded name passed back comes back unchanged,
    // which means no rename.
    EXPECT_EQ(Edit->TableNameAfter(" NewT "), "newt");
    EXPECT_EQ(Edit->TableNameAfter("Mixed Tab"), "Mixed Tab");
}

TEST_F(StructEdit, AReplacedIndexIsDroppedBeforeItIsCreated) {
    Use("PostgreSQL");
    // Marking the loaded index deleted and then reusing its name builds a drop followed by a
    // create. The column list "amount, my col" is matched to the stored "Amount" and "my col"
    // regardless of case.
    Edit->IndexRowDeleted(Design.Indexes[0].IndexId);
    Design.Indexes[0] = {"ix_amount", "amount, my col", "UNIQUE", ""};
    EXPECT_EQ(Sql(),
              "DROP INDEX \"s\".\"ix_amount\";\r\n"
              "CREATE UNIQUE INDEX \"ix_amount\" ON \"s\".\"Mixed Tab\" (\"Amount\",\"my col\");");
    Design.Indexes[0] = {"ix_amount", "Amount", "UNIQUE", "0"};
    // Clearing the deleted ids undoes the deletion. The row, with id "0", is then a loaded index
    // changed in place, which is refused.
    Edit->DeletedIndexIds.Clear();
    EXPECT_EQ(Refusal(), "Operation is not supported: alter index \"ix_amount\".");
}

TEST_F(StructEdit, MysqlMakesTheWholeChangeOneStatement) {
    // The clauses of one ALTER TABLE see the columns as renamed: a new column goes after its
    // neighbour's new name, and a column renamed and changed is one CHANGE COLUMN.
    Use("MySQL");
    TDesignColumn added;
    added.Name = "X";
    added.DataType = "int";
    // Inserting at position 3 leaves "Sub Id" at index 1, which DeleteRow(1) below relies on.
    Design.Columns.insert(Design.Columns.begin() + 3, added);
    Row("my col").Name = "c2";
    Row("my_col").Name = "c3";
    Row("c3").DataType = "varchar(40)";
    Row("Amount").NotNull = "1";
    DeleteRow(1);  // "Sub Id"
    Edit->IndexRowDeleted(Design.Indexes[0].IndexId);
    Design.Indexes[0] = {"ix_amount", "Amount, c3", "UNIQUE", ""};
    // Clauses are joined by ",\r\n  " in this order: table rename, index drop, column add, column
    // drop, rename, change, modify, index add. MODIFY restates the whole definition, including the
    // stored default '0'.
    EXPECT_EQ(Sql("t2"),
              "ALTER TABLE `s`.`Mixed Tab` RENAME TO `s`.`t2`,\r\n"
              "  DROP INDEX `ix_amount`,\r\n"
              "  ADD `x` int AFTER `c2`,\r\n"
              "  DROP COLUMN `Sub Id`,\r\n"
              "  RENAME COLUMN `my col` TO `c2`,\r\n"
              "  CHANGE COLUMN `my_col` `c3` varchar(40),\r\n"
              "  MODIFY COLUMN `Amount` numeric(10,2) DEFAULT '0'  not null ,\r\n"
              "  ADD UNIQUE INDEX `ix_amount` (`Amount`,`c3`);");
    // An identity on a key column is carried by the column's definition.
    Use("MySQL");
    Row("Id").AutoIncrement = "1";
    EXPECT_EQ(Sql(), "ALTER TABLE `s`.`Mixed Tab` MODIFY COLUMN `Id` integer not null  AUTO_INCREMENT;");
}

TEST_F(StructEdit, IndexesAreDroppedBeforeTheColumnsTheyHold) {
    // Firebird and SQLite refuse to drop a column an index holds; PostgreSQL drops the index with
    // it, so that a later DROP INDEX would fail.
    Use("PostgreSQL");
    // No rows were added, so index 4 is still "Amount".
    DeleteRow(4);  // "Amount", held by ix_amount
    Edit->IndexRowDeleted(Design.Indexes[0].IndexId);
    Design.Indexes.clear();
    EXPECT_EQ(Sql(),
              "DROP INDEX \"s\".\"ix_amount\";\r\n"
              "ALTER TABLE \"s\".\"Mixed Tab\" DROP COLUMN \"Amount\";");
}

TEST_F(StructEdit, FirebirdDropsRenamesAndChangesNotNullInItsOwnForms) {
    Use("InterBase");
    DeleteRow(4);  // "Amount"
    Row("my col").Name = "renamed";
    // Firebird drops without COLUMN and renames with ALTER COLUMN ... TO. The new name comes out
    // upper-cased, "RENAMED".
    EXPECT_EQ(Sql(),
              "ALTER TABLE \"Mixed Tab\" DROP \"Amount\";\r\n"
              "ALTER TABLE \"Mixed Tab\" ALTER COLUMN \"my col\" TO \"RENAMED\";");
    // Not-null changes need a server that takes them (Firebird 3 and later): without one the
    // kind alone says no.
    Row("my_col").NotNull = "1";
    EXPECT_EQ(Refusal(), "Operation is not supported: change column \"my_col\" nullable.");
}

// One refusal case: the kind to load, which edit to make and the message expected.
struct TRefusalCase {
    const char* Kind;
    const char* Change;
    const char* Message;
};
// Gives gtest a readable description of a case in failure output.
void PrintTo(const TRefusalCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.Kind) << " " << ::testing::PrintToString(c.Change);
}
class Refusals : public StructEdit, public ::testing::WithParamInterface<TRefusalCase> {};
TEST_P(Refusals, SayWhatCannotBeDone) {
    Use(GetParam().Kind);
    const std::string change = GetParam().Change;
    // Exactly one of these edits matches each Change in the cases below.
    if (change == "drop") DeleteRow(2);
    if (change == "rename") Row("my col").Name = "c2";
    if (change == "notnull") Row("my_col").NotNull = "1";
    if (change == "default") Row("Amount").DefaultValue = "7";
    if (change == "type") Row("my_col").DataType = "varchar(30)";
    if (change == "auto") Row("Amount").AutoIncrement = "1";
    EXPECT_EQ(Refusal(), GetParam().Message);
}
INSTANTIATE_TEST_SUITE_P(
    Kinds, Refusals,
    ::testing::Values(
        TRefusalCase{"SQLite", "type", "Operation is not supported: alter column \"my_col\"."},
        TRefusalCase{"SQLite", "default", "Operation is not supported: alter column \"Amount\"."},
        TRefusalCase{"Redshift", "notnull", "Operation is not supported: change column \"my_col\" nullable."},
        TRefusalCase{"InterBase", "notnull",
                     "Operation is not supported: change column \"my_col\" nullable."},
        TRefusalCase{"SQL Server", "default",
                     "Operation is not supported: change column \"Amount\" default value."},
        // DB2's column change has no not-null part: it would run nothing and succeed.
        TRefusalCase{"DB2", "notnull", "Operation is not supported: change column \"my_col\" nullable."},
        // No dialect gives a plain column an identity.
        TRefusalCase{
            "PostgreSQL", "auto",
            "Operation is not supported: change column \"Amount\" \"Primary Key\"/\"Auto Increament\"."},
        TRefusalCase{
            "MySQL", "auto",
            "Operation is not supported: change column \"Amount\" \"Primary Key\"/\"Auto Increament\"."}),
    [](const auto& info) {
        // Blanks are removed to make a valid test name: "SQL Server" with "default" gives
        // "SQLServer_default".
        std::string k = info.param.Kind;
        k.erase(std::remove(k.begin(), k.end(), ' '), k.end());
        return k + "_" + info.param.Change;
    });

TEST_F(StructEdit, FirebirdChangesTypeAndDefault) {
    // The dialect takes a plain lower-case name for the upper-case one the server stores.
    Use("InterBase");
    Row("my_col").DataType = "varchar(40)";
    // An empty default builds DROP DEFAULT. The next step's "2.5" is quoted on this kind, unlike
    // PostgreSQL's 5.
    Row("Amount").DefaultValue = "";
    EXPECT_EQ(Sql(),
              "ALTER TABLE \"Mixed Tab\" ALTER COLUMN \"MY_COL\" TYPE varchar(40);\r\n"
              "ALTER TABLE \"Mixed Tab\" ALTER COLUMN \"Amount\" DROP DEFAULT;");
    Row("Amount").DefaultValue = "2.5";
    EXPECT_EQ(Sql(),
              "ALTER TABLE \"Mixed Tab\" ALTER COLUMN \"MY_COL\" TYPE varchar(40);\r\n"
              "ALTER TABLE \"Mixed Tab\" ALTER COLUMN \"Amount\" SET DEFAULT '2.5';");
}

TEST_F(StructEdit, DeletingANewRowBuildsNothing) {
    Use("SQLite");
    TDesignColumn added;
    added.Name = "x";
    added.DataType = "INTEGER";
    Design.Columns.push_back(added);
    // The row is reported deleted before it is removed, just as DeleteRow does. A new row records
    // no id, so nothing is dropped or added.
    Edit->ColumnRowDeleted(Design.Columns.back().ColumnId);
    Design.Columns.pop_back();
    EXPECT_EQ(Edit->DeletedColumnIds.Count(), 0u);
    EXPECT_EQ(Sql(), "");
}

}  // namespace
}  // namespace quorlix
