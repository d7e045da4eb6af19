// Tables created and edited through the dialogs on the real servers (SQLite, PostgreSQL, MariaDB,
// Firebird): after each create and each Apply the catalog describes exactly what the grid said.
#include <Qsci/qsciscintilla.h>

#include <QLineEdit>
#include <QTabWidget>

#include "TableTestEnv.h"
#include "db/UTableInfo.h"
#include "db/catalog/UDBDictionary.h"
#include "db/catalog/UTableStructEdit.h"
#include "db/dialect/UTableCreator.h"
#include "gui/shell/UShellPlugins.h"
#include "gui/table/UCreateTableDlg.h"
#include "gui/table/UEditTableDlg.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/UNumberText.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UStringGrid.h"
#include "transfer/table/UNewTableCreator.h"

namespace quorlix::test {
namespace {

struct TKindCase {
    TKind Kind;
    // Grid types and how the catalog spells them afterwards.
    std::vector<std::pair<std::string, std::string>> Types;
    bool RenameColumn, DropColumn, AlterColumn, AlterNullable;
};

void PrintTo(const TKindCase& c, std::ostream* os) { *os << c.Kind.DBType; }

// integer, short text, decimal, date, date and time, Boolean, long text, in this order.
const TKindCase kCases[] = {
    {{"SQLite", ""},
     {{"INTEGER", "integer"},
      {"VARCHAR(40)", "varchar(40)"},
      {"NUMERIC(10,2)", "numeric(10,2)"},
      {"DATE", "date"},
      {"DATETIME", "datetime"},
      {"BOOLEAN", "boolean"},
      {"TEXT", "text"}},
     true,
     true,
     false,
     false},
    {{"PostgreSQL", "PG"},
     {{"integer", "integer"},
      {"varchar(40)", "character varying(40)"},
      {"numeric(10,2)", "numeric(10,2)"},
      {"date", "date"},
      {"timestamp", "timestamp without time zone"},
      {"boolean", "boolean"},
      {"text", "text"}},
     true,
     true,
     true,
     true},
    {{"MySQL", "MYSQL"},
     {{"int", "int(11)"},
      {"varchar(40)", "varchar(40)"},
      {"decimal(10,2)", "decimal(10,2)"},
      {"date", "date"},
      {"datetime", "datetime"},
      {"boolean", "tinyint(1)"},
      {"text", "text"}},
     true,
     true,
     true,
     true},
    {{"InterBase", "FB"},
     {{"integer", "integer"},
      {"varchar(40)", "varchar(40)"},
      {"numeric(10,2)", "numeric(10,2)"},
      {"date", "date"},
      {"timestamp", "timestamp"},
      {"boolean", "boolean"},
      {"blob sub_type text", "blob sub_type text"}},
     true,
     true,
     true,
     true},  // our Firebird 3 server changes not-null flags; InterBase and Firebird 2.5 do not
};

// What one grid row says, and what the catalog must say of it.
struct TExpected {
    std::string Name;
    std::string Type;
    bool NotNull = false;
    bool PrimaryKey = false;
    std::string Default;
};

class TableServer : public TTableDialogTest, public ::testing::WithParamInterface<TKindCase> {
protected:
    void SetUp() override {
        TTableDialogTest::SetUp();
        QX_REQUIRE_KIND(GetParam().Kind);
        Db = std::make_unique<TKindDatabase>(GetParam().Kind);
        Creator = CreateTableCreator(GetParam().Kind.DBType);
    }
    std::string Kind() const { return GetParam().Kind.DBType; }
    const std::string& GridType(size_t i) const { return GetParam().Types.at(i).first; }
    // The catalog's spelling of a grid type.
    std::string CatalogType(const std::string& gridType) const {
        for (const auto& [grid, catalog] : GetParam().Types)
            if (SameText(grid, gridType)) return catalog;
        return LowerCase(gridType);
    }
    // A short text type of a length, in the grid's and in the catalog's spelling.
    std::string GridVarchar(int n) const { return ReplaceAll(GridType(1), "40", IntToStr(n)); }
    std::string CatalogVarchar(int n) const {
        return ReplaceAll(CatalogType(GridType(1)), "40", IntToStr(n));
    }
    std::unique_ptr<TTableInfo> Catalog(const std::string& table) {
        return Db->Factory->GetDictionary()->GetTableInfo(Db->Schema, table);
    }
    // The catalog's columns, in order, against the expected rows.
    void ExpectColumns(const TTableInfo& read, const std::vector<TExpected>& rows) {
        std::vector<std::string> names;
        for (const TExpected& e : rows) names.push_back(e.Name);
        ASSERT_EQ(JoinStrings(read.FieldNames.Lines(), "|"), JoinStrings(names, "|"));
        for (const TExpected& e : rows) {
            SCOPED_TRACE(e.Name);
            EXPECT_EQ(read.FieldTypes.Values(e.Name), e.Type);
            EXPECT_EQ(TTableInfo::Flag(read.PrimaryKeys, e.Name), e.PrimaryKey);
            // Key columns are not null on every kind but SQLite, which does not say so.
            if (!e.PrimaryKey) {
                EXPECT_EQ(TTableInfo::Flag(read.NotNulls, e.Name), e.NotNull);
            }
            // A decimal default may read back with its scale ("7.00").
            const std::string d = read.DefaultValues.Values(e.Name);
            double a = 0, b = 0;
            if (!(TryStrToFloat(d, a) && TryStrToFloat(e.Default, b) && a == b)) {
                EXPECT_EQ(d, e.Default);
            }
        }
    }
    // The index of that name (letter case ignored: Firebird stores unquoted names in capitals).
    std::string IndexColumns(const TTableInfo& read, const std::string& index, std::string* type = nullptr) {
        for (size_t i = 0; i < read.IndexColumns.Count(); ++i)
            if (SameText(read.IndexColumns.Names(i), index)) {
                if (type) *type = read.IndexTypes.Values(read.IndexColumns.Names(i));
                return read.IndexColumns.ValueFromIndex(i);
            }
        return "<no index " + index + " in " + read.IndexColumns.Text() + ">";
    }
    // The row whose first cell is name, letter case ignored.
    static int RowOf(TStringGrid* grid, const std::string& name) {
        for (int r = 1; r < grid->RowCount(); ++r)
            if (SameText(grid->Cells(1, r), name)) return r;
        return -1;
    }
    // "+" on the row the user is on, then the new row's name and type typed in; the new row.
    static int InsertColumn(TEditTableDlg* dlg, int after, const std::string& name, const std::string& type) {
        TStringGrid* g = dlg->grdColumns;
        g->SetRow(after);
        g->setFocus();
        Click(dlg, "btnInsertColumn");
        g->SetCells(gcFieldName, g->Row(), name);
        g->SetCells(gcDataType, g->Row(), type);
        return g->Row();
    }
    // Runs the edit dialog on the table; step gets the dialog and returns after its last click.
    void Edit(const std::string& table, const std::function<void(TEditTableDlg*)>& step) {
        WhenModal([&](QWidget* w) {
            auto* dlg = dynamic_cast<TEditTableDlg*>(w);
            ASSERT_NE(dlg, nullptr);
            step(dlg);
            Click(dlg, "CloseBtn");
        });
        TShellPlugins::EditTableStruct(*Db->Factory, Db->Schema, table, nullptr);
    }

    std::unique_ptr<TKindDatabase> Db;
    std::unique_ptr<TTableCreator> Creator;
};

TEST_P(TableServer, CreateThroughTheDialog) {
    struct TRow {
        const char* Name;
        size_t Type;
        const char* Flags;  // not null, key, identity
        const char* Default;
    };
    const TRow rows[] = {{"id", 0, "110", ""},     {"Sub", 0, "010", ""},  {"Name", 1, "100", "O'x"},
                         {"price", 2, "000", "5"}, {"born", 3, "000", ""}, {"seen", 4, "000", ""},
                         {"flag", 5, "000", ""},   {"notes", 6, "000", ""}};
    WhenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TCreateTableDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->cbbSchema->isVisible(), !Db->Schema.empty());
        dlg->edtTableName->setText("Orders");
        TStringGrid* g = dlg->grdColumns;
        for (const TRow& r : rows) {
            Click(dlg, "btnInsertColumn");
            const int at = g->RowCount() - 1;
            g->SetCells(gcFieldName, at, r.Name);
            g->SetCells(gcDataType, at, GridType(r.Type));
            g->SetCells(gcDefault, at, r.Default);
            g->SetCells(gcNotNull, at, std::string(1, r.Flags[0]));
            g->SetCells(gcPrimaryKey, at, std::string(1, r.Flags[1]));
        }
        dlg->pcTable->setCurrentWidget(dlg->tsIndexes);
        TStringGrid* ix = dlg->grdIndexes;
        ix->SetRowCount(3);
        ix->SetCells(gcIndexName, 1, "ix_name");
        ix->SetCells(gcIndexColumns, 1, "Name");
        ix->SetCells(gcIndexType, 1, "NON_UNIQUE");
        ix->SetCells(gcIndexName, 2, "ux_price");
        ix->SetCells(gcIndexColumns, 2, "price, born");
        ix->SetCells(gcIndexType, 2, "UNIQUE");
        WhenModal([](QWidget* exec) { Click(exec, "BitBtn1"); });
        Click(dlg, "OKBtn");
    });
    ASSERT_TRUE(TShellPlugins::CreateTable(*Db->Factory, nullptr)) << LastError();
    const std::string table = Creator->AdjustNameCase("Orders");
    EXPECT_EQ(LastMessage(), "Table " + std::string("Orders") + " created.");
    std::unique_ptr<TTableInfo> read = Catalog(table);
    std::vector<TExpected> expected;
    for (const TRow& r : rows)
        expected.push_back({Creator->AdjustNameCase(r.Name), CatalogType(GridType(r.Type)), r.Flags[0] == '1',
                            r.Flags[1] == '1', r.Default});
    ExpectColumns(*read, expected);
    TTableInfo named;
    named.TableName = table;
    Creator->SetTableInfo(&named);
    std::string type;
    EXPECT_EQ(IndexColumns(*read, Creator->GetValidIndexName("ix_name")), Creator->AdjustNameCase("Name"));
    EXPECT_EQ(IndexColumns(*read, Creator->GetValidIndexName("ux_price"), &type),
              Creator->AdjustNameCase("price") + "," + Creator->AdjustNameCase("born"));
    EXPECT_EQ(type, "UNIQUE");
    Creator->SetTableInfo(nullptr);

    // The structure view shows the same.
    WhenModal([&](QWidget* w) {
        auto* view = dynamic_cast<TCreateTableDlg*>(w);
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->ReadOnly);
        TStringGrid* g = view->grdColumns;
        ASSERT_EQ(g->RowCount(), static_cast<int>(std::size(rows)) + 1);
        EXPECT_EQ(g->Cells(gcFieldName, 3), expected[2].Name);
        EXPECT_EQ(g->Cells(gcPrimaryKey, 2), "1");
        EXPECT_EQ(g->Cells(gcDefault, 3), "O'x");
        Click(view, "OKBtn");
    });
    TShellPlugins::ViewTableStruct(*Db->Factory, Db->Schema, table, nullptr);
}

TEST_P(TableServer, EditNamesWithBlanksMixedCaseAndACompositeKey) {
    // A table as another program made it: names with a blank, a real name beside it that the
    // blank would clean to, a mixed-case name, a key of two columns and an index.
    const std::string t = Db->FullName("Mixed Tab");
    auto q = [&](const char* n) { return Db->Quote(n); };
    Db->Exec("create table " + t + " (" + q("Id") + " integer not null, " + q("Sub Id") +
             " integer not null, " + q("my col") + " " + GridVarchar(20) + ", " + q("my_col") + " " +
             GridVarchar(20) + ", " + q("Amount") + " " + GridType(2) + " default 0, primary key (" +
             q("Id") + ", " + q("Sub Id") + "))");
    Db->Exec("create index " + q("ix_amount") + " on " + t + " (" + q("Amount") + ")");
    const std::string myCol = Catalog("Mixed Tab")->FieldNames[3];  // Firebird keeps plain names in capitals
    const bool alter = GetParam().AlterColumn;
    Edit("Mixed Tab", [&](TEditTableDlg* dlg) {
        TStringGrid* g = dlg->grdColumns;
        ASSERT_EQ(g->RowCount(), 6);
        // Names as the catalog has them, the whole key ticked.
        EXPECT_EQ(g->Cells(gcFieldName, 3), "my col");
        EXPECT_EQ(g->Cells(gcFieldName, 4), myCol);
        EXPECT_EQ(g->Cells(gcPrimaryKey, 1), "1");
        EXPECT_EQ(g->Cells(gcPrimaryKey, 2), "1");
        if (GetParam().RenameColumn) g->SetCells(gcFieldName, 3, "renamed");
        if (alter) {
            g->SetCells(gcDataType, 4, GridVarchar(60));
            g->SetCells(gcDefault, 5, "7");
        }
        if (GetParam().AlterNullable) g->SetCells(gcNotNull, 4, "1");
        g->SetRow(5);
        g->setFocus();
        Click(dlg, "btnInsertColumn");  // after the row the user is on
        ASSERT_EQ(g->RowCount(), 7);
        EXPECT_EQ(g->Cells(gcColumnId, 6), "");
        g->SetCells(gcFieldName, 6, "Extra");
        g->SetCells(gcDataType, 6, GridType(0));
        // The index is replaced by one of the same name on two columns.
        TStringGrid* ix = dlg->grdIndexes;
        dlg->pcTable->setCurrentWidget(dlg->tsIndexes);
        const int r = RowOf(ix, "ix_amount");
        ASSERT_GE(r, 1);
        ix->SetRow(r);
        Click(dlg, "btnDeleteIndex");
        Click(dlg, "btnInsertIndex");
        const int n = ix->Row();
        ix->SetCells(gcIndexName, n, "ix_amount");
        ix->SetCells(gcIndexColumns, n, "Amount, extra");
        ix->SetCells(gcIndexType, n, "NON_UNIQUE");
        Click(dlg, "OKBtn");
        EXPECT_EQ(LastError(), "");
        EXPECT_EQ(LastMessage(), "Modify Successful.");
        // Reloaded: the new column is a loaded one now.
        EXPECT_NE(g->Cells(gcColumnId, 6), "");
        EXPECT_EQ(g->Cells(gcFieldName, 6), Creator->AdjustNameCase("Extra"));
    });
    ExpectColumns(*Catalog("Mixed Tab"),
                  {{"Id", CatalogType(GridType(0)), true, true, ""},
                   {"Sub Id", CatalogType(GridType(0)), true, true, ""},
                   {GetParam().RenameColumn ? Creator->AdjustNameCase("renamed") : "my col",
                    CatalogVarchar(20), false, false, ""},
                   {myCol, CatalogVarchar(alter ? 60 : 20), GetParam().AlterNullable, false, ""},
                   {"Amount", CatalogType(GridType(2)), false, false, alter ? "7" : "0"},
                   {Creator->AdjustNameCase("Extra"), CatalogType(GridType(0)), false, false, ""}});
    EXPECT_EQ(IndexColumns(*Catalog("Mixed Tab"), "ix_amount"), "Amount," + Creator->AdjustNameCase("Extra"));
}

TEST_P(TableServer, UnsupportedChangesRunNothing) {
    const std::string t = Db->FullName("u");
    Db->Exec("create table " + t + " (" + Db->Quote("a") + " integer, " + Db->Quote("b") + " integer)");
    Edit("u", [&](TEditTableDlg* dlg) {
        TStringGrid* g = dlg->grdColumns;
        if (!GetParam().DropColumn) {
            g->SetRow(2);
            Click(dlg, "btnDeleteColumn");
        } else if (!GetParam().RenameColumn) {
            g->SetCells(gcFieldName, 2, "c");
        } else if (!GetParam().AlterColumn) {
            g->SetCells(gcDataType, 2, GridVarchar(10));
        } else {
            g->SetCells(gcPrimaryKey, 2, "1");  // no key to join
        }
        Click(dlg, "OKBtn");
        EXPECT_TRUE(StartsStr("Operation is not supported: ", LastError()) ||
                    LastMessage() == "cannot set primary key to column " + g->Cells(gcFieldName, 2))
            << LastError() << " / " << LastMessage();
        EXPECT_NE(LastMessage(), "Modify Successful.");
    });
    EXPECT_EQ(Catalog("u")->FieldNames.Count(), 2u);
}

TEST_P(TableServer, AHalfFailedScriptIsNeverReplayed) {
    const std::string t = Db->FullName("h");
    Db->Exec("create table " + t + " (" + Db->Quote("a") + " integer)");
    Edit("h", [&](TEditTableDlg* dlg) {
        TStringGrid* g = dlg->grdColumns;
        EXPECT_EQ(InsertColumn(dlg, 1, "late", GridType(0)), 2);
        TStringGrid* ix = dlg->grdIndexes;
        dlg->pcTable->setCurrentWidget(dlg->tsIndexes);
        Click(dlg, "btnInsertIndex");
        ix->SetCells(gcIndexName, 1, "ix_nope");
        ix->SetCells(gcIndexColumns, 1, "nope");
        ix->SetCells(gcIndexType, 1, "NON_UNIQUE");
        Click(dlg, "OKBtn");
        EXPECT_NE(LastError(), "");
        EXPECT_NE(LastMessage(), "Modify Successful.");
        // Whatever ran is in the grid now; the rest is still to apply.
        const bool ran =
            Catalog("h")->FieldNames.IndexOf("late") >= 0 || Catalog("h")->FieldNames.IndexOf("LATE") >= 0;
        EXPECT_EQ(g->Cells(gcColumnId, 2).empty(), !ran) << "column added: " << ran;
        // One transaction, or on MariaDB one ALTER TABLE: nothing of the change ran.
        EXPECT_FALSE(ran);
        const int bad = RowOf(ix, "ix_nope");
        if (bad >= 1) {
            ix->SetRow(bad);
            Click(dlg, "btnDeleteIndex");
        }
        Errors.clear();
        Click(dlg, "OKBtn");
        EXPECT_EQ(LastError(), "");
        EXPECT_EQ(LastMessage(), "Modify Successful.");
    });
    EXPECT_EQ(JoinStrings(Catalog("h")->FieldNames.Lines(), "|"),
              Creator->AdjustNameCase("a") == "A" ? "A|LATE" : "a|late");
}

TEST_P(TableServer, EveryKindOfChangeInOneApply) {
    // One Apply places a new column after another, drops a column together with the index that
    // holds it, renames a column and makes it not null, widens a text column and gives another a
    // default. Each statement sees what the change's earlier ones did (Firebird runs them in one
    // transaction and shows them to others at its commit); the table's row keeps its values.
    const std::string t = Db->FullName("ck");
    auto q = [&](const char* n) { return Db->Quote(n); };
    const std::string integer = " " + GridType(0);
    Db->Exec("create table " + t + " (" + q("id") + integer + " not null primary key, " + q("a") + " " +
             GridVarchar(20) + ", " + q("b") + integer + ", " + q("c") + integer + ", " + q("d") + integer +
             ")");
    Db->Exec("create index " + q("ix_d") + " on " + t + " (" + q("d") + ")");
    Db->Exec("insert into " + t + " values (1, 'x', 2, 3, 4)");
    const TKindCase& k = GetParam();
    Edit("ck", [&](TEditTableDlg* dlg) {
        TStringGrid* g = dlg->grdColumns;
        EXPECT_EQ(InsertColumn(dlg, RowOf(g, "a"), "e", GridType(0)), RowOf(g, "a") + 1);
        g->SetRow(RowOf(g, "d"));
        Click(dlg, "btnDeleteColumn");
        g->SetCells(gcFieldName, RowOf(g, "b"), "b2");
        if (k.AlterNullable) g->SetCells(gcNotNull, RowOf(g, "b2"), "1");
        if (k.AlterColumn) {
            g->SetCells(gcDataType, RowOf(g, "a"), GridVarchar(50));
            g->SetCells(gcDefault, RowOf(g, "c"), "7");
        }
        TStringGrid* ix = dlg->grdIndexes;
        dlg->pcTable->setCurrentWidget(dlg->tsIndexes);
        ix->SetRow(RowOf(ix, "ix_d"));
        Click(dlg, "btnDeleteIndex");
        Click(dlg, "OKBtn");
        EXPECT_EQ(LastError(), "");
        EXPECT_EQ(LastMessage(), "Modify Successful.");
        // The dialog reads the table again on its own connection, which sees the committed change.
        EXPECT_EQ(g->RowCount() - 1, 5);
        EXPECT_EQ(RowOf(g, "d"), -1);
        EXPECT_GE(RowOf(g, "b2"), 1);
        for (int r = 1; r < g->RowCount(); ++r) EXPECT_NE(g->Cells(gcColumnId, r), "") << "row " << r;
        EXPECT_EQ(RowOf(ix, "ix_d"), -1);
    });
    std::unique_ptr<TTableInfo> read = Catalog("ck");
    // Firebird keeps the plain names in capitals.
    const std::vector<std::string> stored = read->FieldNames.Lines();
    auto name = [&](const char* n) {
        return std::find(stored.begin(), stored.end(), n) != stored.end() ? std::string(n) : UpperCase(n);
    };
    const bool placed = Db->Helper().SupportsColumnPosition();
    std::vector<TExpected> expected = {
        {name("id"), CatalogType(GridType(0)), true, true, ""},
        {name("a"), CatalogVarchar(k.AlterColumn ? 50 : 20), false, false, ""},
        {name("b2"), CatalogType(GridType(0)), k.AlterNullable, false, ""},
        {name("c"), CatalogType(GridType(0)), false, false, k.AlterColumn ? "7" : ""}};
    expected.insert(placed ? expected.begin() + 2 : expected.end(),
                    {name("e"), CatalogType(GridType(0)), false, false, ""});
    ExpectColumns(*read, expected);
    EXPECT_EQ(read->IndexColumns.IndexOfName("ix_d"), -1)
        << read->IndexColumns.Text();  // letter case ignored
    TUniQuery rows(Db->Factory->GetConnection());
    rows.SetSQL("select * from " + t);
    rows.Open();
    ASSERT_FALSE(rows.Eof());
    std::string values;
    for (size_t i = 0; i < expected.size(); ++i) values += (i ? "|" : "") + rows.Fields()[i].AsString();
    rows.Close();
    EXPECT_EQ(values, placed ? "1|x||2|3" : "1|x|2|3|");
}

TEST_P(TableServer, AFailingChangeLeavesTheTableAsItWas) {
    // The last statement fails (an index on a column the table lacks) after a new column, a
    // dropped column and index, and a rename: the change runs in one transaction that is rolled
    // back, or on MariaDB as one ALTER TABLE, so the table stays as it was and the message says so.
    const std::string t = Db->FullName("f");
    auto q = [&](const char* n) { return Db->Quote(n); };
    Db->Exec("create table " + t + " (" + q("a") + " " + GridType(0) + ", " + q("d") + " " + GridType(0) +
             ")");
    Db->Exec("create index " + q("ix_f") + " on " + t + " (" + q("d") + ")");
    Edit("f", [&](TEditTableDlg* dlg) {
        TStringGrid* g = dlg->grdColumns;
        EXPECT_EQ(InsertColumn(dlg, 1, "late", GridType(0)), 2);
        g->SetRow(RowOf(g, "d"));
        Click(dlg, "btnDeleteColumn");
        g->SetCells(gcFieldName, 1, "a2");
        TStringGrid* ix = dlg->grdIndexes;
        dlg->pcTable->setCurrentWidget(dlg->tsIndexes);
        ix->SetRow(RowOf(ix, "ix_f"));
        Click(dlg, "btnDeleteIndex");
        Click(dlg, "btnInsertIndex");
        ix->SetCells(gcIndexName, ix->Row(), "ix_nope");
        ix->SetCells(gcIndexColumns, ix->Row(), "nope");
        ix->SetCells(gcIndexType, ix->Row(), "NON_UNIQUE");
        Click(dlg, "OKBtn");
        EXPECT_TRUE(EndsStr("\r\n\r\nThe table was not changed.", LastError())) << LastError();
        EXPECT_NE(LastMessage(), "Modify Successful.");
        // The grids keep the edits to mend and apply again.
        EXPECT_EQ(g->Cells(gcFieldName, 1), "a2");
        EXPECT_EQ(g->Cells(gcColumnId, 2), "");
    });
    std::unique_ptr<TTableInfo> read = Catalog("f");
    EXPECT_EQ(LowerCase(JoinStrings(read->FieldNames.Lines(), "|")), "a|d");
    EXPECT_EQ(LowerCase(IndexColumns(*read, "ix_f")), "d");
}

TEST_P(TableServer, AScriptOfSeveralStatementsSaysWhatRan) {
    // The statements the user runs, two here with the second failing: rolled back where the
    // kind's structure changes are one transaction; on MariaDB, which commits each DDL statement,
    // the first stays applied and the message names it.
    const std::string t = Db->FullName("s");
    Db->Exec("create table " + t + " (" + Db->Quote("a") + " " + GridType(0) + ")");
    TTableStructEdit edit(*Creator, Db->Helper(), Db->Factory->GetConnection());
    const std::string first = "ALTER TABLE " + t + " ADD " + Db->Quote("late") + " " + GridType(0);
    const std::string second =
        "CREATE INDEX " + Db->Quote("ix_nope") + " ON " + t + " (" + Db->Quote("nope") + ")";
    std::string message;
    try {
        edit.Execute(*Db->Factory->GetConnection(), first + ";\r\n" + second + ";");
    } catch (const Exception& e) {
        message = e.what();
    }
    const bool whole = Db->Helper().StructChangesInTransaction();
    EXPECT_EQ(Kind() == "MySQL", !whole);
    if (whole) {
        EXPECT_TRUE(EndsStr("\r\n\r\nThe table was not changed.", message)) << message;
    } else {
        EXPECT_TRUE(EndsStr("\r\n\r\nThe change stopped at statement 2 of 2:\r\n" + second +
                                "\r\nThese statements ran before it and stay applied:\r\n" + first,
                            message))
            << message;
    }
    EXPECT_EQ(LowerCase(JoinStrings(Catalog("s")->FieldNames.Lines(), "|")), whole ? "a" : "a|late");
    EXPECT_FALSE(Db->Factory->GetConnection()->InTransaction());
}

// The statements shown in the SQL window are the user's to edit: when they make another table than
// the name box says, the message and the caller name the table that was made.
TEST_P(TableServer, EditedStatementsNameTheTableTheyMade) {
    WhenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TCreateTableDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->edtTableName->setText("mixed");
        Click(dlg, "btnInsertColumn");
        dlg->grdColumns->SetCells(gcFieldName, 1, "a");
        dlg->grdColumns->SetCells(gcDataType, 1, GridType(0));
        WhenModal([](QWidget* exec) {
            auto* sql = exec->findChild<QsciScintilla*>("edtSql");
            ASSERT_NE(sql, nullptr);
            const std::string text = sql->text().toStdString();
            sql->setText(
                QString::fromStdString(ReplaceAll(ReplaceAll(text, "mixed", "other"), "MIXED", "OTHER")));
            Click(exec, "BitBtn1");
        });
        Click(dlg, "OKBtn");
    });
    TNewTableCreator creator;
    creator.Factory = Db->Factory.get();
    ASSERT_TRUE(creator.Execute()) << LastError();
    const std::string made = Creator->AdjustNameCase("other");
    EXPECT_EQ(LastMessage(), "Table " + made + " created.");
    EXPECT_EQ(creator.TableName, made);
    const std::unique_ptr<TStringList> tables = Db->Factory->GetDictionary()->GetTables(Db->Schema);
    EXPECT_EQ(JoinStrings(tables->Lines(), "|"), made);
}

INSTANTIATE_TEST_SUITE_P(Servers, TableServer, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Kind.DBType); });

}  // namespace
}  // namespace quorlix::test
