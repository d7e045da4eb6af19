// The wizards driven from the main window as a user would, up to the step whose page comes with a
// later version: Next, Back and Next again with and without changes (what a page keeps, what it
// rebuilds), a reopened session file restoring its pages, and closing any page ending the wizard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "WizardTestEnv.h"
#include "gui/shell/UMainFormActions.h"
#include "gui/wizard/UOpenMongoCollectionDlg.h"
#include "gui/wizard/UOpenMongoQueryDlg.h"
#include "gui/wizard/USetTableDlg.h"
#include "gui/wizard/USourceMongoCollectionListDlg.h"
#include "gui/wizard/UWizardPageFactory.h"
#include "platform/ui/UControls.h"
#include "platform/ui/UStringGrid.h"
#include "transfer/options/UDestSetOptions.h"
#include "transfer/options/UTableDestOptions.h"
#include "transfer/session/UConvertSession.h"

namespace quorlix {
namespace {

using test::TWizardTest;

// Each flow test starts from a MongoDB database with orders and items and a SQL database with
// tables of the same names and columns.
class WizardFlow : public TWizardTest {
protected:
    void SetUp() override {
        TWizardTest::SetUp();
        // When the base set-up skipped the test, nothing is inserted or created.
        if (IsSkipped()) return;
        Insert("orders", R"([{"name": "a", "qty": 1, "note": "x"}, {"name": "b", "qty": 2, "note": "y"}])");
        Insert("items", R"([{"sku": "s1", "price": 3}])");
        Sql("create table orders (name text, qty integer, note text)");
        Sql("create table items (sku text, price integer)");
    }
    // Finds a grid by name, the columns map by default; the page must hold a grid of that name.
    static TStringGrid& Grid(QWidget* page, const char* name = "grdFieldMap") {
        return *page->findChild<TStringGrid*>(name);
    }
    // Joins each data row as name=tick, with the name from Cells column 2 and the tick from column
    // 1; orders with qty unticked gives "name=1 qty=0 note=1 ".
    static std::string Ticks(QWidget* page) {
        TStringGrid& g = Grid(page);
        std::string s;
        for (int r = 1; r < g.RowCount(); ++r) s += g.Cells(2, r) + "=" + g.Cells(1, r) + " ";
        return s;
    }
    // Unticks a row as the user does, through the check box of the cell.
    static void Untick(QWidget* page, int row) { Grid(page).item(row - 1, 0)->setCheckState(Qt::Unchecked); }
    // Setting the combo text alone picks the collection and refreshes the page.
    static void PickCollection(QWidget* page, const std::string& name) {
        page->findChild<TPickComboBox*>("cbbSourceCollection")->SetText(name);
    }
};

// A change on the target page survives Back and an unchanged Next, and is rebuilt only once the
// source collection changes.
TEST_F(WizardFlow, CollectionToTableKeepsChoicesUntilTheSourceChanges) {
    TMainForm& form = LoggedOnForm();
    std::vector<std::string> seen;
    OnPage<TOpenMongoCollectionDlg>("pick orders", [&](TOpenMongoCollectionDlg& p) {
        EXPECT_EQ(p.windowTitle().toStdString(), "Open Source");
        PickCollection(&p, "orders");
        EXPECT_EQ(Child<QLabel>(&p, "lblRows")->text().toStdString(), "2 rows");
        Click(&p, "btnNext");
    });
    OnPage<TSetTableDlg>("untick qty", [&](TSetTableDlg& p) {
        EXPECT_EQ(p.windowTitle().toStdString(), "Set Target");
        EXPECT_EQ(p.findChild<TPickComboBox*>("cbbDestTable")->Text(), "orders");
        seen.push_back(Ticks(&p));
        // Row 2 is qty, so the saved field list leaves it out.
        Untick(&p, 2);
        Click(&p, "btnNext");
    });
    OnPage<TUnavailablePage>("summary comes later", [&](TUnavailablePage& p) {
        EXPECT_EQ(p.windowTitle().toStdString(), "Summary");
        EXPECT_EQ(Child<QLabel>(&p, "lblNotAvailable")->text().toStdString(),
                  "The summary page is not available in this version of Quorlix yet.");
        // What the set-target page saved.
        auto* dest = dynamic_cast<TTableDestOptions*>(p.Session->DestSet().DestOptions());
        EXPECT_EQ(dest->GetTable(), "orders");
        EXPECT_EQ(dest->FieldNames.CommaText(), "name,note");
        Click(&p, "btnBack");
    });
    OnPage<TSetTableDlg>("kept on Back", [&](TSetTableDlg& p) {
        seen.push_back(Ticks(&p));
        Click(&p, "btnBack");
    });
    // Next with nothing changed must not rebuild the target page.
    OnPage<TOpenMongoCollectionDlg>("Next unchanged",
                                    [&](TOpenMongoCollectionDlg& p) { Click(&p, "btnNext"); });
    OnPage<TSetTableDlg>("kept on Next", [&](TSetTableDlg& p) {
        seen.push_back(Ticks(&p));
        Click(&p, "btnBack");
    });
    // A new collection on the source page rebuilds the target page: the table becomes items and
    // its fields all start ticked.
    OnPage<TOpenMongoCollectionDlg>("pick items", [&](TOpenMongoCollectionDlg& p) {
        PickCollection(&p, "items");
        Click(&p, "btnNext");
    });
    OnPage<TSetTableDlg>("rebuilt", [&](TSetTableDlg& p) {
        EXPECT_EQ(p.findChild<TPickComboBox*>("cbbDestTable")->Text(), "items");
        seen.push_back(Ticks(&p));
        Click(&p, "btnCancel");
    });
    RunScript([&] { form.Actions->actCollectionToTable->trigger(); });
    // Four snapshots: fresh, after Back, after an unchanged Next, and rebuilt for items.
    EXPECT_EQ(seen, (std::vector<std::string>{"name=1 qty=1 note=1 ", "name=1 qty=0 note=1 ",
                                              "name=1 qty=0 note=1 ", "sku=1 price=1 "}));
    EXPECT_TRUE(Errors.empty()) << Errors.front();
}

// Unticking name and then changing a source option two pages back discards the untick, since the
// target page is rebuilt.
TEST_F(WizardFlow, AChangeFurtherUpRebuildsEveryLaterPageOnceReached) {
    TMainForm& form = LoggedOnForm();
    std::vector<std::string> seen;
    OnPage<TOpenMongoCollectionDlg>("orders", [&](TOpenMongoCollectionDlg& p) {
        PickCollection(&p, "orders");
        Click(&p, "btnNext");
    });
    OnPage<TSetTableDlg>("untick", [&](TSetTableDlg& p) {
        Untick(&p, 1);
        Click(&p, "btnNext");
    });
    OnPage<TUnavailablePage>("back", [&](TUnavailablePage& p) { Click(&p, "btnBack"); });
    OnPage<TSetTableDlg>("back again", [&](TSetTableDlg& p) { Click(&p, "btnBack"); });
    OnPage<TOpenMongoCollectionDlg>("id column", [&](TOpenMongoCollectionDlg& p) {
        // Including _id changes the source, so the target is rebuilt: _id shows first, unticked,
        // and name is ticked again.
        Child<QCheckBox>(&p, "chkIncludeMongoID")->setChecked(true);
        Click(&p, "btnNext");
    });
    OnPage<TSetTableDlg>("rebuilt with _id", [&](TSetTableDlg& p) {
        seen.push_back(Ticks(&p));
        Click(&p, "btnBack");
    });
    // The second pass changes nothing, so the rebuilt ticks are kept as they are.
    OnPage<TOpenMongoCollectionDlg>("unchanged", [&](TOpenMongoCollectionDlg& p) { Click(&p, "btnNext"); });
    OnPage<TSetTableDlg>("kept", [&](TSetTableDlg& p) {
        seen.push_back(Ticks(&p));
        // Closing any page ends the whole wizard.
        p.close();
    });
    RunScript([&] { form.Actions->actCollectionToTable->trigger(); });
    EXPECT_EQ(seen, (std::vector<std::string>{"_id=0 name=1 qty=1 note=1 ", "_id=0 name=1 qty=1 note=1 "}));
    EXPECT_TRUE(Errors.empty());
}

TEST_F(WizardFlow, QueryToTableUpToTheSummary) {
    TMainForm& form = LoggedOnForm();
    OnPage<TOpenMongoQueryDlg>("query", [&](TOpenMongoQueryDlg& p) {
        // The query page is also the first step, so Back is hidden.
        EXPECT_TRUE(p.BackButton()->isHidden());
        p.SetQueryText("{\"find\": \"orders\", \"filter\": {\"qty\": {\"$gt\": 1}}}");
        Click(&p, "btnShowData");
        // Only b has qty above 1, so one row.
        EXPECT_EQ(Child<QLabel>(&p, "lblRows")->text().toStdString(), "1 rows");
        Click(&p, "btnNext");
    });
    OnPage<TSetTableDlg>("table of the queried collection", [&](TSetTableDlg& p) {
        // The target table comes from the collection named in the find command, and every field is
        // ticked.
        EXPECT_EQ(p.findChild<TPickComboBox*>("cbbDestTable")->Text(), "orders");
        EXPECT_EQ(Ticks(&p), "name=1 qty=1 note=1 ");
        Click(&p, "btnNext");
    });
    OnPage<TUnavailablePage>("summary", [&](TUnavailablePage& p) {
        EXPECT_EQ(p.windowTitle().toStdString(), "Summary");
        Click(&p, "btnCancel");
    });
    RunScript([&] { form.Actions->actQueryToTable->trigger(); });
    EXPECT_TRUE(Errors.empty());
}

// Each page comes with the focus on its first field; moving through the columns map with Tab
// opens each cell's editor and changes nothing, not the empty table field of an unticked row.
TEST_F(WizardFlow, PagesFocusTheirFirstFieldAndTabbingThroughTheMapChangesNothing) {
    // extra has no column in the tabbed table, so its row starts unticked.
    Insert("tabbed", R"([{"name": "a", "qty": 1, "extra": "e"}])");
    Sql("create table tabbed (name text, qty integer)");
    TMainForm& form = LoggedOnForm();
    // Every map cell from column 1 on, row by row, for comparing the grid before and after
    // tabbing.
    auto cells = [](QWidget* page) {
        TStringGrid& g = Grid(page);
        std::vector<std::string> all;
        for (int r = 1; r < g.RowCount(); ++r)
            for (int c = 1; c <= g.ColumnCount(); ++c) all.push_back(g.Cells(c, r));
        return all;
    };
    OnPage<TOpenMongoCollectionDlg>("source", [&](TOpenMongoCollectionDlg& p) {
        // The source page opens with the focus on its collection combo.
        EXPECT_EQ(QApplication::focusWidget(), p.findChild<QWidget*>("cbbSourceCollection"));
        PickCollection(&p, "tabbed");
        Click(&p, "btnNext");
    });
    OnPage<TSetTableDlg>("tab through the map", [&](TSetTableDlg& p) {
        // SQLite has no schemas: the table is the first field shown.
        EXPECT_EQ(QApplication::focusWidget(), p.findChild<QWidget*>("cbbDestTable"));
        const std::vector<std::string> before = cells(&p);
        ASSERT_EQ(Ticks(&p), "name=1 qty=1 extra=0 ");
        TStringGrid& g = Grid(&p);
        g.setFocus();
        // Starts at the first cell of the first data row, Qt index 0, 0.
        g.setCurrentCell(0, 0);
        // One Tab per map cell plus two more, so every cell is passed through in turn.
        for (int i = 0; i < (g.RowCount() - 1) * g.ColumnCount() + 2; ++i) {
            QWidget* focused = QApplication::focusWidget();
            // Stops at once if a Tab left no widget with the focus, since the next key would have
            // nowhere to go.
            ASSERT_NE(focused, nullptr);
            QTest::keyClick(focused, Qt::Key_Tab);
            // Lets the editor that the Tab opened or closed finish before the next key.
            QCoreApplication::processEvents();
        }
        // No cell changed, the empty one of the unticked row included.
        EXPECT_EQ(cells(&p), before);
        Click(&p, "btnCancel");
    });
    RunScript([&] { form.Actions->actCollectionToTable->trigger(); });
    EXPECT_TRUE(Errors.empty());
}

// Collections into one table: the target table is named after the first ticked collection.
TEST_F(WizardFlow, SimilarCollectionsToOneTable) {
    TMainForm& form = LoggedOnForm();
    OnPage<TSourceMongoCollectionListDlg>("tick items only", [&](TSourceMongoCollectionListDlg& p) {
        TStringGrid& g = Grid(&p, "grdCollectionList");
        ASSERT_EQ(g.RowCount(), 3);
        // Qt row 1 is the second data row, orders, since items sorts before it.
        g.item(1, 0)->setCheckState(Qt::Unchecked);  // orders
        Click(&p, "btnNext");
    });
    OnPage<TSetTableDlg>("table of the first collection", [&](TSetTableDlg& p) {
        EXPECT_EQ(p.findChild<TPickComboBox*>("cbbDestTable")->Text(), "items");
        Click(&p, "btnNext");
    });
    OnPage<TUnavailablePage>("summary", [&](TUnavailablePage& p) { p.close(); });
    RunScript([&] { form.Actions->actCollectionsToTable->trigger(); });
    EXPECT_TRUE(Errors.empty());
}

// For the set-to-tables kind the second step shows the not-available text; Back from it returns to
// the list.
TEST_F(WizardFlow, CollectionsToTablesUpToTheTargetSchema) {
    TMainForm& form = LoggedOnForm();
    OnPage<TSourceMongoCollectionListDlg>("all",
                                          [&](TSourceMongoCollectionListDlg& p) { Click(&p, "btnNext"); });
    OnPage<TUnavailablePage>("target schema", [&](TUnavailablePage& p) {
        EXPECT_EQ(p.windowTitle().toStdString(), "Set Target Set");
        EXPECT_EQ(Child<QLabel>(&p, "lblNotAvailable")->text().toStdString(),
                  "The target schema page is not available in this version of Quorlix yet.");
        Click(&p, "btnBack");
    });
    OnPage<TSourceMongoCollectionListDlg>("back",
                                          [&](TSourceMongoCollectionListDlg& p) { Click(&p, "btnCancel"); });
    RunScript([&] { form.Actions->actCollectionsToTables->trigger(); });
    EXPECT_TRUE(Errors.empty());
}

// Saves a session built directly on the pages, then opens it from the main window as a user would.
TEST_F(WizardFlow, ReopenedSessionRestoresItsPages) {
    const std::string file = File("orders.uld");
    // Set up and save a session, as a later page's "Save Session" does.
    {
        NewWizard("MongoCollectionToTable");
        auto& source = PageOf<TOpenMongoCollectionDlg>(0);
        source.InitPage();
        PickCollection(&source, "orders");
        source.SavePage();
        auto& target = PageOf<TSetTableDlg>(1);
        target.InitPage();
        // Replace as the load type, note unticked (row 3, tick column 1) and column 5 of row 2 set
        // to 0; all three must come back from the file.
        target.findChild<TPickComboBox*>("cbbLoadType")->SetText("Replace");
        Grid(&target).SetCells(1, 3, "0");
        Grid(&target).SetCells(5, 2, "0");
        target.SavePage();
        Wizard->Session->SaveToFile(file);
        // Destroys this wizard before the main form opens its own from the file.
        Wizard.reset();
    }
    TMainForm& form = LoggedOnForm();
    std::vector<std::string> seen;
    OnPage<TOpenMongoCollectionDlg>("restored source", [&](TOpenMongoCollectionDlg& p) {
        EXPECT_EQ(p.findChild<TPickComboBox*>("cbbSourceCollection")->Text(), "orders");
        EXPECT_EQ(Child<QLabel>(&p, "lblRows")->text().toStdString(), "2 rows");
        Click(&p, "btnNext");
    });
    OnPage<TSetTableDlg>("restored target", [&](TSetTableDlg& p) {
        EXPECT_EQ(p.findChild<TPickComboBox*>("cbbLoadType")->Text(), "Replace");
        EXPECT_EQ(Grid(&p).Cells(5, 2), "0");
        seen.push_back(Ticks(&p));
        // Unticking name must survive Back and an unchanged Next: the file is restored only once,
        // not on each visit.
        Untick(&p, 1);
        Click(&p, "btnBack");
    });
    OnPage<TOpenMongoCollectionDlg>("unchanged", [&](TOpenMongoCollectionDlg& p) { Click(&p, "btnNext"); });
    OnPage<TSetTableDlg>("kept, not restored again", [&](TSetTableDlg& p) {
        seen.push_back(Ticks(&p));
        Click(&p, "btnCancel");
    });
    RunScript([&] { form.OpenSessionFile(file); });
    // The first snapshot is the file's ticks, the second the user's change kept.
    EXPECT_EQ(seen, (std::vector<std::string>{"name=1 qty=1 note=0 ", "name=0 qty=1 note=0 "}));
    EXPECT_TRUE(Errors.empty());
}

}  // namespace
}  // namespace quorlix
