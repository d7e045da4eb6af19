// The create-table dialog's rows below the window: filling, checks and the table description.
#include <gtest/gtest.h>

#include "db/UTableInfo.h"
#include "db/catalog/UTableDesign.h"
#include "db/dialect/UTableCreator.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {
namespace {

// Builds a design row with only the name, data type and primary-key flag set. The flag is text,
// "0" or "1", and every other field keeps the value a default-constructed TDesignColumn has.
TDesignColumn Col(const std::string& name, const std::string& type, const std::string& pk = "0") {
    TDesignColumn c;
    c.Name = name;
    c.DataType = type;
    c.PrimaryKey = pk;
    return c;
}

// Every test uses the PostgreSQL creator, and the expected names, default type and key rules below
// follow from its choices.
class Design : public ::testing::Test {
protected:
    std::unique_ptr<TTableCreator> Creator = CreateTableCreator("PostgreSQL");
    // Turns the optional error into its message, with "" meaning the design passed. That lets a
    // test repair one fault per call and see which check fires next.
    std::string Check(const std::string& table, const TTableDesign& d) {
        auto e = ValidateDesign(table, d, *Creator);
        return e ? e->Message : "";
    }
};

// Each step repairs one fault and leaves the next, which pins down the order: the table name, then
// no columns, then the name, type and key type of each row, then duplicate columns, then the index
// rows.
TEST_F(Design, ChecksInOrder) {
    TTableDesign d;
    // A name made only of blanks counts as missing, so it gets the input prompt rather than the
    // blank-character message.
    EXPECT_EQ(Check("  ", d), "Please input Table Name");
    EXPECT_EQ(Check("a b", d), "Table Name can not contain char \"    \" (blank).");
    EXPECT_EQ(Check("t", d), "No Field, Please add");
    d.Columns = {Col("id", "integer"), Col("", "text")};
    // Row numbers in messages are one-based, so the second column is reported as "Row: 2".
    EXPECT_EQ(Check("t", d), "Please input Field Name, Row: 2");
    d.Columns[1] = Col("x#", "text");
    EXPECT_EQ(Check("t", d), "Field Name can not contain char \" #  \". Row: 2");
    d.Columns[1] = Col("x", " ");
    EXPECT_EQ(Check("t", d), "Please select Data Type, Row: 2");
    d.Columns[1] = Col("x", "TEXT", "1");
    // The key check refuses the type, and the message quotes the type as it was written, "TEXT".
    EXPECT_EQ(Check("t", d), "cannot set primary key to data type TEXT");
    d.Columns[1] = Col(" id ", "text");
    // Names are trimmed before they are compared, so " id " collides with row 1's "id" and the
    // message shows the trimmed name.
    EXPECT_EQ(Check("t", d), "Duplicate column name \"id\" at row 1 and row 2");
    // Letter case does not tell two columns apart: the creator would rename the second.
    d.Columns[1] = Col("ID", "text");
    EXPECT_EQ(Check("t", d), "Duplicate column name \"ID\" at row 1 and row 2");
    d.Columns[1] = Col("name", "text");
    EXPECT_EQ(Check("t", d), "");
    // The index checks run only once the columns pass. The fourth field of each index row is left
    // empty here.
    d.Indexes = {{"", "name", "UNIQUE", ""}};
    EXPECT_EQ(Check("t", d), "Please input Index Name, Row: 1");
    d.Indexes = {{"i x", "name", "UNIQUE", ""}};
    EXPECT_EQ(Check("t", d), "Index Name can not contain char \"    \" (blank). Row: 1");
    d.Indexes = {{"ix", " ", "UNIQUE", ""}};
    EXPECT_EQ(Check("t", d), "Please input Columns, Row: 1");
    d.Indexes = {{"ix", "name", "UNIQUE", ""}, {"IX", "id", "NON_UNIQUE", ""}};
    // Index names also collide regardless of letter case, and the message quotes the later row's
    // spelling.
    EXPECT_EQ(Check("t", d), "Duplicate index name \"IX\" at row 1 and row 2");
    // Beyond the message, the error carries where to put the cursor: the index grid, row 2 (the
    // later duplicate) and the index-name column.
    auto e = ValidateDesign("t", d, *Creator);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Place, TDesignError::dpIndexes);
    EXPECT_EQ(e->Row, 2);
    EXPECT_EQ(e->Col, gcIndexName);
}

TEST_F(Design, FieldTypesAreCleanedAndNumbered) {
    TStringList types, detected;
    // "a b" has its blank turned into "_" and keeps "a_b". The next line's "a_b" then collides
    // with it and becomes "a_b_1".
    types.Add("a b=integer");
    types.Add("a_b=text");
    // An empty type after "=" and a line with no "=" both fall back to the creator's default type.
    types.Add("Id=");
    types.Add("id=date");
    types.Add("plain");
    TTableDesign d;
    LoadDesignFromFieldTypes(d, types, *Creator, detected);
    ASSERT_EQ(d.Columns.size(), 5u);
    EXPECT_EQ(d.Columns[0].Name, "a_b");
    EXPECT_EQ(d.Columns[1].Name, "a_b_1");
    EXPECT_EQ(d.Columns[2].DataType, "varchar(255)");  // the creator's default type
    EXPECT_EQ(d.Columns[3].Name, "id_1");              // letter case ignored, as the creator does
    EXPECT_EQ(d.Columns[4].Name, "plain");
    EXPECT_EQ(d.Columns[4].DataType, "varchar(255)");
    // The detected type is recorded under the column's final, renamed name.
    EXPECT_EQ(detected.Values("id_1"), "date");
    EXPECT_EQ(d.Columns[0].NotNull + d.Columns[0].PrimaryKey + d.Columns[0].AutoIncrement, "000");
    // With eleven lines or more the numbers have two digits.
    for (int i = 0; i < 8; ++i) types.Add("c" + std::to_string(i) + "=text");
    // The second load replaces the rows rather than appending them; otherwise row 1 would still
    // read "a_b_1". Thirteen lines give "a_b_01".
    LoadDesignFromFieldTypes(d, types, *Creator, detected);
    EXPECT_EQ(d.Columns[1].Name, "a_b_01");
}

TEST_F(Design, TableInfoFlagsReadLeniently) {
    TTableInfo t;
    t.Schema = "s";
    t.TableName = "t";
    for (const char* c : {"a", "b", "c", "d"}) {
        t.FieldNames.Add(c);
        t.FieldTypes.SetValue(c, "integer");
    }
    // "true", "2", "-1" and "True" all count as set and come out as "1".
    t.PrimaryKeys.SetValue("a", "true");
    t.PrimaryKeys.SetValue("b", "2");  // second column of a key, as SQLite's catalog says
    t.NotNulls.SetValue("c", "-1");
    t.AutoIncrements.SetValue("d", "True");
    t.DefaultValues.SetValue("d", "5");
    // Index names key both lists, and the column text "c,d" is kept as written.
    t.IndexColumns.SetValue("ix", "c,d");
    t.IndexTypes.SetValue("ix", "UNIQUE");
    TTableDesign d;
    TStringList detected;
    LoadDesignFromTableInfo(d, t, *Creator, detected);
    EXPECT_EQ(d.Columns[0].PrimaryKey, "1");
    EXPECT_EQ(d.Columns[1].PrimaryKey, "1");
    EXPECT_EQ(d.Columns[2].NotNull, "1");
    EXPECT_EQ(d.Columns[3].AutoIncrement, "1");
    EXPECT_EQ(d.Columns[3].DefaultValue, "5");
    ASSERT_EQ(d.Indexes.size(), 1u);
    EXPECT_EQ(d.Indexes[0].Columns, "c,d");
    EXPECT_EQ(d.Indexes[0].IndexType, "UNIQUE");
}

TEST_F(Design, TableInfoForTheCreator) {
    TTableDesign d;
    // The creator's rules trim and lower-case names: " Id " becomes "id" and " MyTable " becomes
    // "mytable".
    d.Columns = {Col(" Id ", "integer", "1"), Col("Name", "varchar(20)")};
    d.Columns[1].NotNull = "1";
    d.Columns[1].DefaultValue = " x ";
    // The lower-case "unique" is deliberate: it is written back as NON_UNIQUE.
    d.Indexes = {{" IX_Name ", "Name, Id", "unique", ""}, {"ux", "Name", "UNIQUE", ""}};
    TTableInfo info;
    FillTableInfoFromDesign("s", " MyTable ", d, *Creator, info);
    EXPECT_EQ(info.TableName, "mytable");
    EXPECT_EQ(JoinStrings(info.FieldNames.Lines(), "|"), "id|name");
    // Flags go back out as "-1" when set and "0" when clear. A not-null default of "1" never shows
    // in the output; only the flags written are checked.
    EXPECT_EQ(info.PrimaryKeys.Values("id"), "-1");
    EXPECT_EQ(info.NotNulls.Values("id"), "0");
    EXPECT_EQ(info.NotNulls.Values("name"), "-1");
    EXPECT_EQ(info.DefaultValues.Values("name"), "x");
    // "Name, Id" is split on commas, each part trimmed and lower-cased, and joined without blanks:
    // "name,id".
    EXPECT_EQ(info.IndexColumns.Values("ix_name"), "name,id");
    EXPECT_EQ(info.IndexTypes.Values("ix_name"), "NON_UNIQUE");  // only "UNIQUE" exactly
    EXPECT_EQ(info.IndexTypes.Values("ux"), "UNIQUE");
}

}  // namespace
}  // namespace quorlix
