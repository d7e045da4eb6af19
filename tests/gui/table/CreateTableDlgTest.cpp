// The create-table dialog and its SQL window, driven by their controls; tables made on SQLite.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <Qsci/qsciscintilla.h>

#include "TableTestEnv.h"
#include "db/UTableInfo.h"
#include "db/catalog/UDBDictionary.h"
#include "db/dialect/UTableCreator.h"
#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "gui/shell/UShellPlugins.h"
#include "gui/table/UCreateTableDlg.h"
#include "gui/table/UTableCreateExecuteForm.h"
#include "platform/dac/UUniConnection.h"
#include "platform/rtl/UScopeExit.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UControls.h"
#include "platform/ui/UStringGrid.h"
#include "transfer/base/UDBConvertObjectFactory.h"
#include "transfer/base/UDataReader.h"
#include "transfer/options/UDestTableCreator.h"
#include "transfer/options/USourceOptions.h"
#include "transfer/options/UTableSourceOptions.h"
#include "transfer/read/UUniDBReader.h"
#include "transfer/table/UCreateTableCommand.h"
#include "transfer/table/UTableCreateHelper.h"

namespace quorlix::test {
namespace {

// Fills grid row r and grows the grid when needed. flags gives not-null, primary key and
// auto-increment as "0" or "1" in that order, so "010" marks a primary key only. A two-character
// flags leaves the auto-increment cell empty, and a one-character flags makes substr throw
// std::out_of_range.
void SetRow(TStringGrid* g, int r, const std::string& name, const std::string& type,
            const std::string& flags = "000", const std::string& def = "") {
    if (g->RowCount() <= r) g->SetRowCount(r + 1);
    g->SetCells(gcFieldName, r, name);
    g->SetCells(gcDataType, r, type);
    g->SetCells(gcDefault, r, def);
    g->SetCells(gcNotNull, r, flags.substr(0, 1));
    g->SetCells(gcPrimaryKey, r, flags.substr(1, 1));
    g->SetCells(gcAutoIncrement, r, flags.substr(2, 1));
}

// Fills index row r the same way, growing the grid when r is past its end; columns and type go
// into the cells as given.
void SetIndex(TStringGrid* g, int r, const std::string& name, const std::string& columns,
              const std::string& type) {
    if (g->RowCount() <= r) g->SetRowCount(r + 1);
    g->SetCells(gcIndexName, r, name);
    g->SetCells(gcIndexColumns, r, columns);
    g->SetCells(gcIndexType, r, type);
}

// Joins the cells of one grid column with "|", starting at row 1 because row 0 holds the headers.
// Rows holding a, an empty cell and b give "a||b", and a grid with only its header row gives an
// empty string.
std::string Column(TStringGrid* g, int col) {
    std::string out;
    for (int r = 1; r < g->RowCount(); ++r) out += (r > 1 ? "|" : "") + g->Cells(col, r);
    return out;
}

class CreateTableDialog : public TTableDialogTest {
protected:
    // Builds a new dialog for the creator of the given database kind and fetches its two grids by
    // object name. The grids belong to the dialog, so the pointers are fetched again on every
    // call.
    void Dialog(const std::string& kind) {
        Creator = CreateTableCreator(kind);
        Dlg = std::make_unique<TCreateTableDlg>();
        Dlg->SetTableCreator(Creator.get());
        Columns = Grid(Dlg.get(), "grdColumns");
        Indexes = Grid(Dlg.get(), "grdIndexes");
    }
    std::unique_ptr<TTableCreator> Creator;
    std::unique_ptr<TCreateTableDlg> Dlg;
    TStringGrid* Columns = nullptr;
    TStringGrid* Indexes = nullptr;
};

TEST_F(CreateTableDialog, ControlsFollowTheCreator) {
    Dialog("PostgreSQL");
    EXPECT_EQ(Dlg->windowTitle(), "Create Table");
    // Qt's own column calls take the gc constant minus one, while Cells takes the constant itself.
    EXPECT_TRUE(Columns->isColumnHidden(gcAutoIncrement - 1));  // PostgreSQL has no identity clause
    EXPECT_FALSE(Columns->isColumnHidden(gcDefault - 1));
    EXPECT_EQ(Columns->Cells(gcAutoIncrement, 0), "Auto Increament");
    auto* modes = Dlg->findChild<TPickComboBox*>("cbbFieldTypeMode");
    EXPECT_EQ(JoinStrings(modes->Items(), "|"), "Auto Detect|varchar(255)|text");
    EXPECT_EQ(modes->Text(), "Auto Detect");
    // A second call replaces the dialog, so the checks below see controls built for the SQLite
    // creator.
    Dialog("SQLite");
    EXPECT_FALSE(Columns->isColumnHidden(gcAutoIncrement - 1));
    EXPECT_EQ(Columns->Column(gcDataType - 1).PickList.front(), "NVARCHAR(255)");
    EXPECT_EQ(Indexes->Column(gcIndexType - 1).PickList.size(), 2u);
}

TEST_F(CreateTableDialog, FieldTypeModesAndDetectedTypes) {
    Dialog("PostgreSQL");
    TStringList types;
    // "a b" becomes "a_b", so the literal "a_b" after it turns into "a_b_1"; "c" has no detected
    // type and gets varchar(255).
    types.Add("a b=integer");
    types.Add("a_b=date");
    types.Add("c=");
    Dlg->SetFieldTypes(&types);
    Dlg->LoadFieldTypes();
    EXPECT_EQ(Column(Columns, gcFieldName), "a_b|a_b_1|c");
    EXPECT_EQ(Column(Columns, gcDataType), "integer|date|varchar(255)");
    EXPECT_EQ(Column(Columns, gcNotNull), "0|0|0");
    auto* modes = Dlg->findChild<TPickComboBox*>("cbbFieldTypeMode");
    modes->SetText("text");
    // The dialog is driven through the activated signal, the one a user's choice sends.
    emit modes->activated(modes->currentIndex());
    EXPECT_EQ(Column(Columns, gcDataType), "text|text|text");
    // Back to the detected types, except for a column renamed since.
    Columns->SetCells(gcFieldName, 3, "renamed");
    modes->SetText("Auto Detect");
    emit modes->activated(modes->currentIndex());
    EXPECT_EQ(Column(Columns, gcDataType), "integer|date|");
    Dlg->findChild<QLineEdit*>("edtTableName")->setText("t");
    Click(Dlg.get(), "OKBtn");
    // "Row: 3" counts from 1 below the header, while currentRow is Qt's zero-based row 2; both
    // name the same row, which is selected for correction.
    EXPECT_EQ(LastMessage(), "Please select Data Type, Row: 3");
    EXPECT_EQ(Columns->currentRow(), 2);
}

TEST_F(CreateTableDialog, ViewSqlShowsTheStatementsEvenOfAnInvalidDesign) {
    Dialog("SQLite");
    Dlg->SetTableName("my table");
    // The space in the table name reads back as an underscore.
    EXPECT_EQ(Dlg->GetTableName(), "my_table");
    SetRow(Columns, 1, "Id", "INTEGER", "010");
    SetRow(Columns, 2, "id", "TEXT");
    SetIndex(Indexes, 1, "ix", "id", "UNIQUE");
    auto* view = Dlg->findChild<TPickComboBox*>("cbbChangeView");
    view->SetText("View SQL");
    // Index 1 of the view combo is the SQL view and index 0 the design form.
    emit view->activated(1);
    EXPECT_TRUE(Dlg->pnlSql->isVisibleTo(Dlg.get()));
    EXPECT_FALSE(Dlg->pnlDesign->isVisibleTo(Dlg.get()));
    const std::string sql = Dlg->synSql->text().toStdString();
    // The duplicate Id/id pair does not stop the SQL from being generated; that check waits for OK
    // below.
    EXPECT_NE(sql.find("create table [my_table]"), std::string::npos) << sql;
    EXPECT_NE(sql.find("create unique index ix"), std::string::npos) << sql;
    view->SetText("View Form");
    emit view->activated(0);
    EXPECT_TRUE(Dlg->pnlDesign->isVisibleTo(Dlg.get()));
    // Letter case does not tell two columns apart.
    Click(Dlg.get(), "OKBtn");
    EXPECT_EQ(LastMessage(), "Duplicate column name \"id\" at row 1 and row 2");
}

TEST_F(CreateTableDialog, InsertAndDeleteRows) {
    Dialog("SQLite");
    Click(Dlg.get(), "btnDeleteColumn");  // nothing to delete: nothing happens
    EXPECT_TRUE(Messages.empty());
    Click(Dlg.get(), "btnInsertColumn");
    Columns->SetCells(gcFieldName, 1, "a");
    Click(Dlg.get(), "btnInsertColumn");
    Columns->SetCells(gcFieldName, 2, "b");
    Columns->SetRow(1);
    Click(Dlg.get(), "btnInsertColumn");  // just below the selected row
    EXPECT_EQ(Column(Columns, gcFieldName), "a||b");
    // Inserted rows start with not-null unchecked.
    EXPECT_EQ(Column(Columns, gcNotNull), "0|0|0");
    Columns->SetRow(3);
    Click(Dlg.get(), "btnDeleteColumn");
    // Deleting the selected row 3 removes b and leaves a and the inserted empty row.
    EXPECT_EQ(Column(Columns, gcFieldName), "a|");
    // With no current cell there is no row to delete, and this case gets a message, unlike the
    // empty grid above.
    Columns->setCurrentCell(-1, -1);
    Click(Dlg.get(), "btnDeleteColumn");
    EXPECT_EQ(LastMessage(), "Please select the COLUMN you want to delete.");
    Dlg->pcTable->setCurrentWidget(Dlg->tsIndexes);
    Click(Dlg.get(), "btnInsertIndex");
    Indexes->setCurrentCell(-1, -1);
    Click(Dlg.get(), "btnDeleteIndex");
    EXPECT_EQ(LastMessage(), "Please select the INDEX you want to delete.");
    EXPECT_EQ(Dlg->btnInsertIndex->toolTip(), "Insert Column");
}

TEST_F(CreateTableDialog, ReadOnlyViewClosesWithoutChecks) {
    Dialog("SQLite");
    TTableInfo info;
    info.TableName = "t";
    info.FieldNames.Add("id");
    info.FieldTypes.SetValue("id", "integer");
    info.PrimaryKeys.SetValue("id", "1");
    info.FieldNames.Add("n");
    info.NotNulls.SetValue("n", "true");
    Dlg->SetReadOnly();
    Dlg->LoadTableInfo(info);
    // n has no type in info, so it gets SQLite's first pick-list type; the not-null "true" shows
    // as 1, and so does the primary key value "1".
    EXPECT_EQ(Column(Columns, gcDataType), "integer|NVARCHAR(255)");
    EXPECT_EQ(Column(Columns, gcPrimaryKey), "1|0");
    EXPECT_EQ(Column(Columns, gcNotNull), "0|1");
    // In read-only mode the flag cells lose their check boxes and the name cells lose editing.
    EXPECT_FALSE(Columns->item(0, gcPrimaryKey - 1)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(Columns->item(0, gcFieldName - 1)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(Dlg->edtTableName->isEnabled());
    // The step is queued before ShowModal because ShowModal blocks until the dialog closes; the
    // step then runs inside the dialog's own loop.
    WhenModal([this](QWidget*) {
        EXPECT_FALSE(Dlg->CancelBtn->isVisible());
        EXPECT_FALSE(Dlg->btnInsertColumn->isVisible());
        Click(Dlg.get(), "OKBtn");
    });
    Columns->SetCells(gcFieldName, 1, "");  // an invalid row is no reason to stay open
    // ShowModal returns false even though OK was pressed, and the emptied name raises no message.
    EXPECT_FALSE(Dlg->ShowModal());
    EXPECT_TRUE(Messages.empty());
}

TEST_F(CreateTableDialog, CommandWithoutTheWindowSaysSo) {
    // Without a DialogMaker the command's constructor throws; FAIL covers the case where it does
    // not.
    TCreateTableCommand::DialogMaker = {};
    try {
        TCreateTableCommand command;
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "The create-table dialog is not available without the window");
    }
}

TEST_F(CreateTableDialog, DefaultFieldTypesForBareNames) {
    TCreateTableCommand command;
    TTableCreateHelper helper;
    std::unique_ptr<TTableCreator> creator = CreateTableCreator("MySQL");
    command.SetTableCreator(creator.get());
    command.SetTableCreateHelper(&helper);
    // The list holds two spellings of x and an empty name. Repeats, with letter case ignored, get
    // a numeric suffix, and the empty name becomes Field_3. Each field gets MySQL's default
    // varchar(255), and lines end in \r\n.
    for (const char* n : {"x", "x", "X", ""}) helper.FieldNames.Add(n);
    command.FillDefaultFieldTypes();
    EXPECT_EQ(command.FieldTypes.Text(),
              "x=varchar(255)\r\nx_2=varchar(255)\r\nX_3=varchar(255)\r\nField_3=varchar(255)\r\n");
}

// Creates tables of a SQLite file through the object tree's "Create Table".
class CreateOnSqlite : public TTableDialogTest {
protected:
    void SetUp() override {
        TTableDialogTest::SetUp();
        // Each test gets a SQLite database of its own, built in SetUp.
        Db = std::make_unique<TKindDatabase>(TKind{"SQLite", ""});
    }
    std::unique_ptr<TKindDatabase> Db;
};

TEST_F(CreateOnSqlite, EmptyDialogChecksThenCreates) {
    bool executeShown = false;
    // The outer step runs inside the create-table dialog's loop and checks the required-input
    // messages in order: the table name first, then at least one field.
    WhenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TCreateTableDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_FALSE(dlg->lblSchema->isVisible());  // SQLite has no schemas
        EXPECT_EQ(dlg->grdColumns->RowCount(), 1);
        Click(dlg, "OKBtn");
        EXPECT_EQ(LastMessage(), "Please input Table Name");
        dlg->edtTableName->setText("orders");
        Click(dlg, "OKBtn");
        EXPECT_EQ(LastMessage(), "No Field, Please add");
        SetRow(dlg->grdColumns, 1, "id", "INTEGER", "010");
        SetRow(dlg->grdColumns, 2, "name", "VARCHAR(40)", "100", "O'x");
        SetIndex(dlg->grdIndexes, 1, "ix_name", "name", "NON_UNIQUE");
        // The execute form opens from OK, so its step is queued just before that click and runs
        // nested inside this step.
        WhenModal([&](QWidget* exec) {
            executeShown = true;
            auto* form = dynamic_cast<TTableCreateExecuteForm*>(exec);
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->windowTitle(), "Execute SQL");
            // The index name gains the table name as a suffix, ix_name becoming ix_name_orders,
            // and SQLite identifiers are bracketed.
            EXPECT_NE(form->SqlText().find("create index ix_name_orders on [orders] ([name])"),
                      std::string::npos);
            Click(form, "BitBtn1");
        });
        Click(dlg, "OKBtn");
    });
    // CreateTable blocks while the windows are open and returns true after BitBtn1 has run the
    // statements.
    ASSERT_TRUE(TShellPlugins::CreateTable(*Db->Factory, nullptr));
    EXPECT_TRUE(executeShown);
    EXPECT_EQ(LastMessage(), "Table orders created.");
    auto info = Db->Factory->GetDictionary()->GetTableInfo("", "orders");
    EXPECT_EQ(JoinStrings(info->FieldNames.Lines(), "|"), "id|name");
    EXPECT_TRUE(TTableInfo::Flag(info->PrimaryKeys, "id"));
    EXPECT_TRUE(TTableInfo::Flag(info->NotNulls, "name"));
    // The quote in the default survives the generated SQL and reads back from the catalog
    // unchanged.
    EXPECT_EQ(info->DefaultValues.Values("name"), "O'x");
    EXPECT_EQ(info->IndexColumns.Values("ix_name_orders"), "name");
}

TEST_F(CreateOnSqlite, AFailingStatementKeepsTheWindowsOpen) {
    WhenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TCreateTableDlg*>(w);
        dlg->edtTableName->setText("t");
        SetRow(dlg->grdColumns, 1, "id", "INTEGER");
        // dlg is copied into the inner step, which runs while the outer step is still waiting in
        // Click.
        WhenModal([&, dlg](QWidget* exec) {
            auto* form = dynamic_cast<TTableCreateExecuteForm*>(exec);
            // The first statement is valid and the second is not, so running the edited text fails
            // part-way.
            form->edtSql->setText("create table [t] (id integer);\ncreate tablx oops;");
            Click(form, "BitBtn1");
            // The error went to the error display; the window stays for a correction.
            EXPECT_FALSE(LastError().empty());
            EXPECT_TRUE(form->isVisible());
            EXPECT_EQ(form->Status, "");
            Click(form, "BitBtn2");
            EXPECT_EQ(form->Status, "canceled");
            // Cancelled: no message, the dialog stays open.
            EXPECT_TRUE(dlg->isVisible());
            Click(dlg, "CancelBtn");
        });
        Click(dlg, "OKBtn");
    });
    // Cancelling the dialog makes CreateTable return false, and no message box is shown.
    EXPECT_FALSE(TShellPlugins::CreateTable(*Db->Factory, nullptr));
    EXPECT_TRUE(Messages.empty()) << LastMessage();
}

// A source of two string columns, as a MongoDB collection would give them.
class TTwoColumnReader : public TDataReader {
public:
    // Gives only field names: there are no rows, no records and only empty values, and the second
    // name holds a dot.
    void Open() override {}
    void Close() override {}
    void GotoIndex(int64_t) override {}
    bool HasRow() override { return false; }
    void Next() override {}
    std::string GetFieldName(int i) override { return i == 0 ? "name" : "address.city"; }
    std::string GetValue(int) override { return ""; }
    int64_t GetRecordCount() override { return 0; }
    int GetFieldCount() override { return 2; }
    std::string GetSourceText() override { return "test"; }
    std::string GetBadFileName() override { return "test_bad.csv"; }
};
class TTwoColumnSource : public TSourceOptions {
public:
    std::unique_ptr<TDataReader> CreateDataReader() override { return std::make_unique<TTwoColumnReader>(); }
    void ConfigDataReader() override {}
    std::string GetItemName() override { return ItemName; }
    std::string GetItemShortName() override { return ItemName; }
    // Setting the item name sets TableName as well.
    void SetItemName(const std::string& name) override { ItemName = TableName = name; }
    void SetItemProperty(const std::string&, const std::string&) override {}
    std::string GetItemProperty(const std::string&) override { return ""; }
    std::string ClassName() const override { return "TTwoColumnSource"; }
};

TEST_F(CreateOnSqlite, DestinationTableFromASource) {
    TMultipleProxyDBObjectFactory proxy;
    proxy.SetDBType("SQLite");
    // The destination is a new SQLite file, which ForceCreateDatabase lets Connect create.
    proxy.GetConnection()->Database = Db->Dir.File("dest.db");
    proxy.GetConnection()->SpecificOptions.SetValue("ForceCreateDatabase", "True");
    proxy.GetConnection()->Connect();
    // The global destination factory points at this proxy until the end of the test, then gets its
    // old value back.
    TRestoreOnExit<TMultipleProxyDBObjectFactory*> destFactory(TDBGlobalStore::DestDBObjectFactory, &proxy);
    auto source = NewModel<TTwoColumnSource>();
    source->SetItemName("people list");
    source->Refresh();
    source->SelectAllColumns();
    WhenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TCreateTableDlg*>(w);
        EXPECT_EQ(dlg->GetTableName(), "people_list");
        // Spaces and dots in names become underscores, and each column without a detected type
        // gets varchar(255).
        EXPECT_EQ(Column(dlg->grdColumns, gcFieldName), "name|address_city");
        EXPECT_EQ(Column(dlg->grdColumns, gcDataType), "varchar(255)|varchar(255)");
        WhenModal([](QWidget* exec) { Click(exec, "BitBtn1"); });
        Click(dlg, "OKBtn");
    });
    bool created = false;
    {
        // The creator lives in its own block, so it is gone before the table list is read.
        TDestTableCreator creator;
        creator.SetSourceOptions(source.get());
        created = creator.Execute();
        EXPECT_EQ(creator.GetTableName(), "people_list");
    }
    EXPECT_TRUE(created);
    // The new file holds exactly the one created table.
    EXPECT_EQ(proxy.GetDictionary()->GetTables("")->Text(), "people_list\r\n");
}

// A database table as the source: the dialog shows the source table's keys, flags and defaults,
// mapped to the target, and creates it so.
TEST_F(CreateOnSqlite, DestinationTableFromADatabaseTable) {
    Db->Exec(
        "create table items (id integer not null primary key, code varchar(20) default 'none' not null, "
        "qty integer)");
    TDBConvertObjectFactory convert;
    RegisterDBReaders();
    convert.SetConnection(Db->Factory->GetConnection());
    TKindDatabase dest(TKind{"SQLite", ""}, true);
    // The source factory, source convert factory and destination factory are all swapped for this
    // test and restored on exit. The source is the fixture's database, and the target is a second
    // SQLite database.
    TRestoreOnExit<TDBObjectFactory*> sourceFactory(TDBGlobalStore::SourceDBObjectFactory, Db->Factory.get());
    TRestoreOnExit<TDBConvertObjectFactory*> sourceConvert(gSourceDBConvertObjectFactory, &convert);
    TRestoreOnExit<TMultipleProxyDBObjectFactory*> destFactory(TDBGlobalStore::DestDBObjectFactory,
                                                               dest.Proxy());
    auto source = NewModel<TTableSourceOptions>();
    source->SetItemName("items");
    WhenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TCreateTableDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->GetTableName(), "items");
        EXPECT_EQ(Column(dlg->grdColumns, gcFieldName), "id|code|qty");
        EXPECT_EQ(Column(dlg->grdColumns, gcPrimaryKey), "1|0|0");
        EXPECT_EQ(Column(dlg->grdColumns, gcNotNull), "1|1|0");
        EXPECT_EQ(Column(dlg->grdColumns, gcDefault), "|none|");
        // The name typed in the dialog decides the created table's name, and the creator reports
        // it afterwards.
        dlg->edtTableName->setText("items_copy");
        WhenModal([](QWidget* exec) { Click(exec, "BitBtn1"); });
        Click(dlg, "OKBtn");
    });
    bool created = false;
    {
        TDestTableCreator creator;
        creator.SetSourceOptions(source.get());
        created = creator.Execute();
        EXPECT_EQ(creator.GetTableName(), "items_copy");
    }
    EXPECT_TRUE(created);
    std::unique_ptr<TTableInfo> info = dest.Factory->GetDictionary()->GetTableInfo("", "items_copy");
    EXPECT_EQ(JoinStrings(info->FieldNames.Lines(), "|"), "id|code|qty");
    EXPECT_TRUE(TTableInfo::Flag(info->PrimaryKeys, "id"));
    EXPECT_TRUE(TTableInfo::Flag(info->NotNulls, "code"));
    EXPECT_EQ(info->DefaultValues.Values("code"), "none");
}

}  // namespace
}  // namespace quorlix::test
