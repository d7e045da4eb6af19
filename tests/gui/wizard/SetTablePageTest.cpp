// The set-target-table page against SQLite and PostgreSQL targets: the default table and the
// automatic column map, the checks on Next, "Save To", and the InitPage/RestorePage/SavePage round
// trip through a saved session file.
#include <gtest/gtest.h>

#include <algorithm>

#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "WizardTestEnv.h"
#include "db/USqlExecutor.h"
#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "gui/UWindowRegistry.h"
#include "gui/table/UCreateTableDlg.h"
#include "gui/wizard/UOpenMongoCollectionDlg.h"
#include "gui/wizard/USetTableDlg.h"
#include "gui/wizard/UWizardPageFactory.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UScopeExit.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UControls.h"
#include "platform/ui/UFileNameEdit.h"
#include "platform/ui/UStringGrid.h"
#include "transfer/options/UDestTableOptions.h"
#include "transfer/options/USourceOptions.h"
#include "transfer/options/UTableDestOptions.h"
#include "transfer/session/UConvertSession.h"
#include "transfer/table/UCreateTableCommand.h"

namespace quorlix {
namespace {

using test::TWizardTest;

// Each test builds a MongoCollectionToTable wizard over a collection made with Insert and a target
// table made with Sql, then drives page 1, the set-target page, through its widgets.
class SetTablePage : public TWizardTest {
protected:
    // The collection page chose the collection; the set-target page is filled fresh.
    TSetTableDlg& Open(const std::string& collection) {
        // The collection page must save its choice before the set-target page's InitPage runs,
        // because the map the set-target page builds is filled from the fields of that collection.
        NewWizard("MongoCollectionToTable");
        auto& source = PageOf<TOpenMongoCollectionDlg>(0);
        source.InitPage();
        Child<TPickComboBox>(&source, "cbbSourceCollection")->SetText(collection);
        source.SavePage();
        auto& page = PageOf<TSetTableDlg>(1);
        // Counts only the Next calls that passed every check, so a refused Next leaves Nexts
        // unchanged.
        page.OnNext = [this](TWizardDlg&) { ++Nexts; };
        page.InitPage();
        return page;
    }
    TStringGrid& Grid(TSetTableDlg& page) { return *Child<TStringGrid>(&page, "grdFieldMap"); }
    // Include, source column, table field of every row.
    std::vector<std::string> Rows(TSetTableDlg& page) {
        // Row 0 of the grid is skipped as the header. Columns 1, 2 and 3 hold include, source
        // column and table field, so a mapped row reads "1 Name>name" and an unmapped one "0
        // note>".
        std::vector<std::string> rows;
        TStringGrid& g = Grid(page);
        for (int r = 1; r < g.RowCount(); ++r)
            rows.push_back(g.Cells(1, r) + " " + g.Cells(2, r) + ">" + g.Cells(3, r));
        return rows;
    }
    void Choose(TSetTableDlg& page, const char* combo, const std::string& text) {
        // Stops the test if the combo does not end up with the text, for example a table name that
        // is not in its list, so a later check cannot pass against the wrong choice.
        auto* c = Child<TPickComboBox>(&page, combo);
        c->SetText(text);
        ASSERT_EQ(c->Text(), text) << combo;
    }
    // The second item of the "Save To" group writes to an SQL file, which enables the file name
    // and encoding boxes.
    void SaveToSqlFile(TSetTableDlg& page) { Child<QRadioButton>(&page, "rgSaveToItem1")->click(); }
    int Nexts = 0;
};

TEST_F(SetTablePage, DefaultTableAndColumnsMatchedByName) {
    // The collection's "Name" must map to the table's "name", so the match ignores case; "note"
    // has no column in the table and stays out.
    Insert("order items", R"([{"Name": "a", "qty": 1, "note": "x"}, {"Name": "b", "qty": 2, "note": "y"}])");
    Sql("create table order_items (id integer primary key, name text, qty integer, created datetime)");
    Sql("create table other (z text)");
    TSetTableDlg& page = Open("order items");
    for (const char* name :
         {"lblDestSchema",    "cbbDestSchema", "lbl3",        "cbbDestTable", "btnNewTable",
          "btnRefreshTables", "lbl1",          "cbbLoadType", "lblUpdateKey", "cbbUpdateKey",
          "Label1",           "rgSaveTo",      "lblSqlFile",  "edtSqlFile",   "lblEncoding",
          "cbbEncoding",      "lbl4",          "grdFieldMap", "btnSelectAll", "btnSelectNone"})
        EXPECT_NE(page.findChild<QObject*>(name), nullptr) << name;
    // SQLite has no schemas.
    EXPECT_TRUE(Child<QWidget>(&page, "cbbDestSchema")->isHidden());
    // The default table comes from the collection name with its blank made an underscore: "order
    // items" gives "order_items".
    EXPECT_EQ(Child<TPickComboBox>(&page, "cbbDestTable")->Text(), "order_items");
    EXPECT_EQ(Child<TPickComboBox>(&page, "cbbLoadType")->Text(), "Append");
    EXPECT_TRUE(Child<QWidget>(&page, "cbbUpdateKey")->isHidden());
    EXPECT_FALSE(Child<QWidget>(&page, "edtSqlFile")->isEnabled());
    EXPECT_FALSE(Child<QWidget>(&page, "cbbEncoding")->isEnabled());
    EXPECT_EQ(Child<QToolButton>(&page, "btnNewTable")->toolTip(), "Create New Table");
    EXPECT_EQ(Rows(page), (std::vector<std::string>{"1 Name>name", "1 qty>qty", "0 note>"}));
    // The table's fields keep the table's own order, not the collection's, and the same list is
    // offered as keys.
    EXPECT_EQ(page.FieldNames.CommaText(), "id,name,qty,created");
    EXPECT_EQ(Child<TPickComboBox>(&page, "cbbUpdateKey")->Items(),
              (std::vector<std::string>{"id", "name", "qty", "created"}));
    // Picking a table maps again; picking a field offers its date format.
    Choose(page, "cbbDestTable", "other");
    // "other" has one column against three source columns and no name matches, so every row is
    // left unmapped.
    EXPECT_EQ(Rows(page), (std::vector<std::string>{"0 Name>", "0 qty>", "0 note>"}));
    EXPECT_TRUE(Errors.empty());
}

TEST_F(SetTablePage, SameNumberOfColumnsMapsByPosition) {
    Insert("p", R"([{"u": 1, "v": "x"}])");
    Sql("create table p (first integer, second text)");
    TSetTableDlg& page = Open("p");
    // No names match here, but both sides have two columns, so u goes to first and v to second by
    // position.
    EXPECT_EQ(Rows(page), (std::vector<std::string>{"1 u>first", "1 v>second"}));
}

TEST_F(SetTablePage, ChecksOnNextInTheirOrder) {
    Insert("t", R"([{"a": 1, "b": 2}])");
    Sql("create table t (a integer, b integer, c integer)");
    TSetTableDlg& page = Open("t");
    TStringGrid& g = Grid(page);
    // Each block below makes Next fail on one check and then puts it right, so the messages come
    // out in the order the page checks them.
    auto next = [&] { Click(&page, "btnNext"); };

    // Index -1 leaves no table chosen, which is the first thing Next checks.
    Child<TPickComboBox>(&page, "cbbDestTable")->SetItemIndex(-1);
    next();
    EXPECT_EQ(LastMessage(), "Please select a table");
    Choose(page, "cbbDestTable", "t");

    Choose(page, "cbbLoadType", "Update");
    EXPECT_FALSE(Child<QWidget>(&page, "cbbUpdateKey")->isHidden());
    next();
    EXPECT_EQ(LastMessage(), "Please select \"By Key\"");
    Choose(page, "cbbLoadType", "Append");
    EXPECT_TRUE(Child<QWidget>(&page, "cbbUpdateKey")->isHidden());

    SaveToSqlFile(page);
    EXPECT_TRUE(Child<QWidget>(&page, "edtSqlFile")->isEnabled());
    EXPECT_TRUE(Child<QWidget>(&page, "cbbEncoding")->isEnabled());
    next();
    EXPECT_EQ(LastMessage(), "Please enter SQL file name");
    Child<TFileNameEdit>(&page, "edtSqlFile")->SetFileName(File("out.sql"));

    // With no rows included, the next message is about columns; row 1 is then included but given
    // no table field.
    Click(&page, "btnSelectNone");
    next();
    EXPECT_EQ(LastMessage(), "please select columns.");
    g.SetCells(1, 1, "1");
    g.SetCells(3, 1, "");
    next();
    EXPECT_EQ(LastMessage(), "please config column #1");
    Click(&page, "btnSelectAll");
    // Row 2 already maps to b, so row 1 set to b repeats it; the page names both rows and moves
    // the grid's current row to 2.
    g.SetCells(3, 1, "b");
    next();
    EXPECT_EQ(LastMessage(), "column #2 should not same as column #1 please change it.");
    EXPECT_EQ(g.Row(), 2);
    // A field the table does not have (a map older than the table) fails even for an SQL file.
    g.SetCells(3, 1, "nosuch");
    next();
    EXPECT_EQ(LastMessage(), "Row 1, Table Field cannot set to \"nosuch\".");
    g.SetCells(3, 1, "a");
    EXPECT_EQ(Nexts, 0);
    next();
    EXPECT_EQ(Nexts, 1);

    // "Delete" asks every time; Cancel keeps the page.
    Choose(page, "cbbLoadType", "Delete");
    Choose(page, "cbbUpdateKey", "a");
    // A false answer declines the DELETE question, so that Next does not go through.
    Answer = false;
    next();
    EXPECT_EQ(LastMessage(), "Be carefule! You are using \"DELETE\" load type. Continue?");
    EXPECT_EQ(Nexts, 1);
    Answer = true;
    next();
    // Two more Next calls with a true answer both pass, and each one asks again: three questions
    // over three attempts.
    next();
    EXPECT_EQ(Nexts, 3);
    const std::vector<std::string> all = Messages();
    EXPECT_EQ(
        std::count(all.begin(), all.end(), "Be carefule! You are using \"DELETE\" load type. Continue?"), 3);
    EXPECT_TRUE(Errors.empty());
}

TEST_F(SetTablePage, RoundTripThroughASessionFileKeepsEverySetting) {
    Insert("orders", R"([{"name": "a", "qty": 1, "note": "n"}, {"name": "b", "qty": 2, "note": "m"}])");
    Sql("create table orders (name text, qty integer, note text)");
    {
        // The page lives only in this block; a fresh wizard below must get every setting back from
        // the file alone.
        TSetTableDlg& page = Open("orders");
        Choose(page, "cbbLoadType", "Upsert");
        Choose(page, "cbbUpdateKey", "name");
        SaveToSqlFile(page);
        Child<TFileNameEdit>(&page, "edtSqlFile")->SetFileName(File("out.sql"));
        Choose(page, "cbbEncoding", "UTF-8BOM");
        Grid(page).SetCells(5, 2, "-1");  // NULLIF of qty
        // Column 1 is the include flag; row 3 is note.
        Grid(page).SetCells(1, 3, "0");   // note left out
        page.SavePage();
        // Only the included rows reach the source's selected columns, and MapColumns is set so
        // that they are written to the mapped fields.
        EXPECT_EQ(page.SourceOptions->SelectedColumnNames.CommaText(), "name,qty");
        EXPECT_TRUE(page.SourceOptions->MapColumns);
        EXPECT_EQ(page.DestOptions->NullIfs.Text(), "qty=-1\r\n");
    }
    const std::string file = File("orders.uld");
    Wizard->Session->SaveToFile(file);

    NewWizard("MongoCollectionToTable");
    // RestorePage, unlike InitPage, shows what the loaded session holds instead of making a new
    // default map.
    Wizard->Session->LoadFromFile(file);
    auto& page = PageOf<TSetTableDlg>(1);
    page.RestorePage();
    EXPECT_EQ(Child<TPickComboBox>(&page, "cbbDestTable")->Text(), "orders");
    EXPECT_EQ(Child<TPickComboBox>(&page, "cbbLoadType")->Text(), "Upsert");
    EXPECT_EQ(Child<TPickComboBox>(&page, "cbbUpdateKey")->Text(), "name");
    EXPECT_FALSE(Child<QWidget>(&page, "cbbUpdateKey")->isHidden());
    EXPECT_TRUE(Child<QRadioButton>(&page, "rgSaveToItem1")->isChecked());
    EXPECT_TRUE(Child<QWidget>(&page, "edtSqlFile")->isEnabled());
    EXPECT_EQ(Child<TFileNameEdit>(&page, "edtSqlFile")->FileName(), File("out.sql"));
    EXPECT_EQ(Child<TPickComboBox>(&page, "cbbEncoding")->Text(), "UTF-8BOM");
    EXPECT_EQ(Rows(page), (std::vector<std::string>{"1 name>name", "1 qty>qty", "0 note>"}));
    EXPECT_EQ(Grid(page).Cells(5, 2), "-1");
    // Next again keeps the NULLIF texts.
    page.SavePage();
    // A second SavePage, after the restore, writes the same NULLIF text, so the setting does not
    // drift across saves.
    EXPECT_EQ(page.DestOptions->NullIfs.Text(), "qty=-1\r\n");
    EXPECT_EQ(page.DestOptions->GetLoadType(), "Upsert");
    EXPECT_TRUE(Errors.empty());
}

// A primary key of two columns is one choice of "By Key", and a session saved with it comes back
// with it chosen.
TEST_F(SetTablePage, KeyOfTwoColumnsIsOneChoice) {
    Insert("pairs", R"([{"k": 2, "k2": 2, "v": "D"}])");
    Sql("create table pairs (k integer, k2 integer, v text, primary key (k, k2))");
    {
        TSetTableDlg& page = Open("pairs");
        Choose(page, "cbbLoadType", "Upsert");
        // The two-column key comes first as the single choice "k,k2", followed by each column on
        // its own.
        EXPECT_EQ(Child<TPickComboBox>(&page, "cbbUpdateKey")->Items(),
                  (std::vector<std::string>{"k,k2", "k", "k2", "v"}));
        Choose(page, "cbbUpdateKey", "k,k2");
        page.SavePage();
        EXPECT_EQ(page.DestOptions->GetUpdateKey(), "k,k2");
    }
    const std::string file = File("pairs.uld");
    Wizard->Session->SaveToFile(file);
    // The key is written as one comma-joined value, the same text that was chosen.
    EXPECT_NE(test::ReadWholeFile(file).find("UpdateKey=k,k2\r\n"), std::string::npos);
    // Written by hand with blanks, the key is kept as written.
    for (const char* key : {"k,k2", "k2, k"}) {
        // Rewriting the value by hand shows that the restored choice is the stored text unchanged,
        // blanks and order included, "k2, k" as well.
        TIniFile(file).WriteString("Convert", "UpdateKey", key);
        NewWizard("MongoCollectionToTable");
        Wizard->Session->LoadFromFile(file);
        auto& page = PageOf<TSetTableDlg>(1);
        page.RestorePage();
        EXPECT_EQ(Child<TPickComboBox>(&page, "cbbUpdateKey")->Text(), key);
    }
    EXPECT_TRUE(Errors.empty());
}

TEST_F(SetTablePage, PostgresSchemasAndTheSavedSchemasTables) {
    QX_REQUIRE_SERVICE("PG");
    LogonPostgres();
    // A unique schema name keeps separate runs against the same server from colliding.
    const std::string schema = test::UniqueName("wiz");
    Sql("create schema " + schema);
    Sql("create table " + schema + ".t (name text, qty integer)");
    struct TDrop {
        std::string Schema;
        // The schema, with its table, is dropped when the test leaves this scope, whether or not
        // an assertion failed first.
        ~TDrop() {
            TDBGlobalStore::DestDBObjectFactory->GetSqlExecutor()->Execute("drop schema " + Schema +
                                                                           " cascade");
        }
    } drop{schema};
    Insert("t", R"([{"name": "a", "qty": 1}])");
    {
        TSetTableDlg& page = Open("t");
        auto* schemas = Child<TPickComboBox>(&page, "cbbDestSchema");
        EXPECT_FALSE(schemas->isHidden());
        // A PostgreSQL target shows the schema box, starting on "public".
        EXPECT_EQ(schemas->Text(), "public");
        Choose(page, "cbbDestSchema", schema);
        // After a schema is chosen, the table list holds only that schema's tables.
        EXPECT_EQ(Child<TPickComboBox>(&page, "cbbDestTable")->Items(), (std::vector<std::string>{"t"}));
        Choose(page, "cbbDestTable", "t");
        EXPECT_EQ(Rows(page), (std::vector<std::string>{"1 name>name", "1 qty>qty"}));
        page.SavePage();
    }
    const std::string file = File("pg.uld");
    Wizard->Session->SaveToFile(file);
    NewWizard("MongoCollectionToTable");
    Wizard->Session->LoadFromFile(file);
    auto& page = PageOf<TSetTableDlg>(1);
    page.RestorePage();
    // The reloaded session brings back the chosen schema as well as the table.
    EXPECT_EQ(Child<TPickComboBox>(&page, "cbbDestSchema")->Text(), schema);
    EXPECT_EQ(Child<TPickComboBox>(&page, "cbbDestTable")->Text(), "t");
    EXPECT_EQ(Rows(page), (std::vector<std::string>{"1 name>name", "1 qty>qty"}));
    EXPECT_TRUE(Errors.empty());
}

TEST_F(SetTablePage, AtTheDefaultSizeTheMapShowsEveryColumnAndWholeDateFormats) {
    QX_REQUIRE_SERVICE("PG");
    LogonPostgres();
    const std::string table = test::UniqueName("stamped");
    Sql("create table " + table + " (name text, created timestamp, note text)");
    struct TDrop {
        std::string Table;
        ~TDrop() { TDBGlobalStore::DestDBObjectFactory->GetSqlExecutor()->Execute("drop table " + Table); }
    } drop{table};
    Insert(table, R"([{"name": "a", "created": {"$date": "2024-01-02T10:11:12Z"}, "note": "x"}])");
    TSetTableDlg& page = Open(table);
    // The widths can only be measured once the page is shown, exposed and its pending layout
    // events are processed.
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QCoreApplication::processEvents();
    TStringGrid& grid = Grid(page);
    int end = 0;
    // The right edge of the last visible column must fit inside the viewport, so nothing needs a
    // horizontal scroll.
    for (int c = 0; c < grid.columnCount(); ++c)
        if (!grid.isColumnHidden(c))
            end = std::max(end, grid.columnViewportPosition(c) + grid.columnWidth(c));
    EXPECT_LE(end, grid.viewport()->width());  // "NULLIF" too
    // The page's date-format column constant is off by one from the grid's column index.
    const int dateFormat = TSetTableDlg::colDateFormat + 1;
    // Row 2 is the timestamp column, the one that gets a date format by default.
    ASSERT_EQ(grid.Cells(dateFormat, 2), "YYYY-MM-DD HH24:MI:SS.MS");
    EXPECT_EQ(grid.CellToolTip(dateFormat, 2), "");  // shown whole, nothing cut
    page.hide();
}

TEST_F(SetTablePage, NewTableOpensOnThePagesSchemaAndLandsThere) {
    QX_REQUIRE_SERVICE("PG");
    LogonPostgres();
    const std::string schema = test::UniqueName("wiznew");
    Sql("create schema " + schema);
    struct TDrop {
        std::string Schema;
        // Besides the schema, the cleanup releases the registered windows and clears the new-table
        // hooks and the page factory, so later tests start without them.
        ~TDrop() {
            TDBGlobalStore::DestDBObjectFactory->GetSqlExecutor()->Execute("drop schema " + Schema +
                                                                           " cascade");
            ReleaseWindows();
            TSetTableDlg::NewTableCreator = nullptr;
            TCreateTableCommand::DialogMaker = {};
            TWizardPageFactory::Reset();
        }
    } drop{schema};
    // The cleanup object is declared before this registration, so it runs even if a later
    // assertion stops the test.
    RegisterWindows();  // "Create New Table" opens the program's create-table dialog
    const std::string collection = "fresh";
    Insert(collection, R"([{"name": "a", "qty": 1}])");
    TSetTableDlg& page = Open(collection);
    // Only the schema changes here; no table is applied on the page yet.
    Choose(page, "cbbDestSchema", schema);  // chosen, no table applied yet
    std::string shownSchema;
    WhenModal([&](QWidget* w) {
        auto* dialog = dynamic_cast<TCreateTableDlg*>(w);
        ASSERT_NE(dialog, nullptr);
        // Kept in a variable so that it is checked after the modal dialog has closed.
        shownSchema = dialog->cbbSchema->Text();
        // Registered before OK is clicked, because the OK click opens this second dialog, and its
        // BitBtn1 goes ahead with the create.
        WhenModal([](QWidget* execute) { Click(execute, "BitBtn1"); });
        Click(dialog, "OKBtn");
    });
    Click(&page, "btnNewTable");
    EXPECT_TRUE(Errors.empty()) << Errors.front();
    EXPECT_EQ(shownSchema, schema);
    // Created in the page's schema, listed there and chosen.
    EXPECT_EQ(Child<TPickComboBox>(&page, "cbbDestTable")->Text(), collection);
    EXPECT_EQ(Rows(page), (std::vector<std::string>{"1 name>name", "1 qty>qty"}));
    // The page's options carry the chosen schema too, not just the combo's text.
    EXPECT_EQ(page.DestOptions->GetSchema(), schema);
}

TEST_F(SetTablePage, NewTableWithoutTheTableDialogsSaysSo) {
    Insert("n", R"([{"a": 1}])");
    TSetTableDlg& page = Open("n");
    Click(&page, "btnNewTable");
    // With no table dialogs registered and no creator set, the button only shows this message.
    EXPECT_EQ(LastMessage(), "Creating a new table is not available in this version of Quorlix yet.");
    // With a creator the new table is picked and mapped.
    {
        // The creator is set for this block only and restored when the block ends, so later tests
        // do not see it.
        TRestoreOnExit creator(
            TSetTableDlg::NewTableCreator,
            [this](const std::string&, TSourceOptions& source, std::string& name, QWidget*) {
                EXPECT_EQ(source.GetItemShortName(), "n");
                Sql("create table made (a integer)");
                name = "made";
                // Returning true with a name makes the page list the new table, choose it and map
                // the columns again, giving "1 a>a".
                return true;
            });
        Click(&page, "btnNewTable");
    }
    EXPECT_EQ(Child<TPickComboBox>(&page, "cbbDestTable")->Text(), "made");
    EXPECT_EQ(Rows(page), (std::vector<std::string>{"1 a>a"}));
}

}  // namespace
}  // namespace quorlix
