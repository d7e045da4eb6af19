/*
 * Edits an existing table's structure. SetFactory chooses the helper and table creator for the
 * factory's database type and builds a TTableStructEdit over the connection. LoadTable reads the
 * table from the catalog and shows it through that editor. Apply validates the grids, builds the
 * ALTER statements, asks for confirmation and runs them. On success the table is read again under
 * its new name; on failure it is read again only when the catalog shows it changed, so the grids
 * keep matching the server. Deleted rows are reported to the editor by their id cell, and Modified
 * tells whether a change reached the table.
 */
#include "gui/table/UEditTableDlg.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include "app/ULog.h"
#include "db/USqlExecutor.h"
#include "db/catalog/UDBDictionary.h"
#include "db/catalog/UTableStructEdit.h"
#include "db/dialect/UDBHelper.h"
#include "db/dialect/UTableCreator.h"
#include "db/factory/UDBObjectFactory.h"
#include "platform/dac/UUniConnection.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UControls.h"
#include "platform/ui/UFormUtil.h"
#include "platform/ui/UMessageBox.h"
#include "platform/ui/UStringGrid.h"

namespace quorlix {

namespace {

QPushButton* Button(QWidget* parent, const char* name, const char* text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // None of the three answers Enter: Apply runs statements, Close and Cancel drop edits.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

bool SameDescription(const TTableInfo& a, const TTableInfo& b) {
    // Compares eight lists in this order; the schema and table name are not among them, so the
    // caller checks the name itself.
    const TStringList* la[] = {&a.FieldNames,     &a.FieldTypes,    &a.NotNulls,     &a.PrimaryKeys,
                               &a.AutoIncrements, &a.DefaultValues, &a.IndexColumns, &a.IndexTypes};
    const TStringList* lb[] = {&b.FieldNames,     &b.FieldTypes,    &b.NotNulls,     &b.PrimaryKeys,
                               &b.AutoIncrements, &b.DefaultValues, &b.IndexColumns, &b.IndexTypes};
    for (size_t i = 0; i < std::size(la); ++i)
        if (!la[i]->Equals(*lb[i])) return false;
    return true;
}

}  // namespace

TEditTableDlg::TEditTableDlg(QWidget* parent) : TTableDesignForm(parent, true) {
    setObjectName("EditTableDlg");
    setWindowTitle("Edit Table");
    // Apply, Cancel and Close are all built by the same helper, so none of them is a default
    // button.
    OKBtn = Button(this, "OKBtn", "Apply");
    CancelBtn = Button(this, "CancelBtn", "Cancel");
    CloseBtn = Button(this, "CloseBtn", "Close");
    ButtonRow()->addWidget(OKBtn);
    ButtonRow()->addWidget(CancelBtn);
    ButtonRow()->addWidget(CloseBtn);
    connect(OKBtn, &QPushButton::clicked, this, [this] { Guarded([this] { OKBtnClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { Guarded([this] { CancelBtnClick(); }); });
    connect(CloseBtn, &QPushButton::clicked, this, [this] { Guarded([this] { CloseBtnClick(); }); });
    connect(btnInsertColumn, &QToolButton::clicked, this,
            [this] { Guarded([this] { InsertColumnClick(); }); });
    connect(btnDeleteColumn, &QToolButton::clicked, this,
            [this] { Guarded([this] { DeleteColumnClick(); }); });
    connect(btnInsertIndex, &QToolButton::clicked, this, [this] { Guarded([this] { InsertIndexClick(); }); });
    connect(btnDeleteIndex, &QToolButton::clicked, this, [this] { Guarded([this] { DeleteIndexClick(); }); });
    ShowPagesInOrder();
}

TEditTableDlg::~TEditTableDlg() = default;

TTableStructEdit& TEditTableDlg::Editor() const {
    // Nothing in the dialog works before SetFactory has built the editor; this throws instead.
    if (!Edit) throw Exception("TEditTableDlg: no database");
    return *Edit;
}

void TEditTableDlg::SetFactory(TDBObjectFactory* factory) {
    // Factory is stored before the null check, so a null factory is kept and the call still
    // throws.
    Factory = factory;
    if (!factory) throw Exception("TEditTableDlg: no database");
    const std::string type = factory->GetDBType();
    SqlExecutor = factory->GetSqlExecutor();
    DBHelper = TDBObjectFactory::CreateDBHelper(type);
    TableCreator = TDBObjectFactory::CreateTableCreator(type);
    // A database type without a helper or a table creator cannot be edited; the exception stops
    // any editor from being built.
    if (!DBHelper || !TableCreator) throw Exception("The tables of \"" + type + "\" cannot be edited here.");
    // The name box is editable only when the helper can rename tables.
    edtTableName->setReadOnly(!DBHelper->SupportsRenameTable());
    Dictionary = factory->GetDictionary();
    ApplyDictionary(Dictionary);
    ApplyCreator(*TableCreator);
    // Built last, from the helper and creator just checked, so it never sees a null one.
    Edit = std::make_unique<TTableStructEdit>(*TableCreator, *DBHelper, factory->GetConnection());
}

void TEditTableDlg::LoadTable(const std::string& schema, const std::string& table) {
    if (!Dictionary) throw Exception("TEditTableDlg: no database");
    std::unique_ptr<TTableInfo> info;
    {
        // The busy cursor covers only the catalog read.
        TBusyCursor busy;
        info = Dictionary->GetTableInfo(schema, table);
    }
    TTableDesign design;
    Editor().Load(*info, design);
    SetSchema(info->Schema);
    edtTableName->setText(QString::fromStdString(info->TableName));
    ShowDesign(design);
    // A table with no columns is shown as read, but the pages are not reordered.
    if (design.Columns.empty()) return;
    ShowPagesInOrder();
}

bool TEditTableDlg::Validate() {
    std::optional<TDesignError> error = Editor().Validate(edtTableName->text().toStdString(), GridDesign());
    if (!error) return true;
    ShowDesignError(*error);
    return false;
}

void TEditTableDlg::BuildAlterSql() {
    // The SQL text is cleared before building. If building throws, the statements built so far are
    // shown before the error goes on to the caller.
    SetSqlText("");
    std::string built;
    try {
        SetSqlText(Editor().BuildAlterSql(Editor().LoadedSchema, edtTableName->text().toStdString(),
                                          GridDesign(), &built));
    } catch (...) {
        SetSqlText(built);
        throw;
    }
}

void TEditTableDlg::ChangeViewChanged() {
    if (cbbChangeView->Text() != "View SQL") {
        ShowDesignView();
        return;
    }
    // A design error is shown, and the SQL panel is not opened.
    if (!Validate()) return;
    BuildAlterSql();
    ShowSqlPanel();
}

void TEditTableDlg::OKBtnClick() { Apply(); }

void TEditTableDlg::Apply() {
    // Cleared first, so Modified reports only this Apply.
    Modified = false;
    ShowDesignView();
    if (!Validate()) return;
    try {
        BuildAlterSql();
    } catch (...) {
        ShowDesignView();
        throw;
    }
    ShowSqlPanel();
    // Answering Cancel leaves the statements shown and runs nothing.
    if (!ConfirmOkCancel("Modify Table?", "", this)) return;
    TTableStructEdit& edit = Editor();
    const std::string script = SqlText();
    // The schema and the new name are taken before running, while the editor still describes the
    // table as it was loaded.
    const std::string schema = edit.LoadedSchema;
    const std::string tableAfter = edit.TableNameAfter(edtTableName->text().toStdString());
    try {
        TBusyCursor busy;
        TUniConnection* connection = SqlExecutor ? SqlExecutor->GetConnection() : nullptr;
        // Thrown inside the try, so a missing connection goes through the same logging and reload
        // as a failed statement.
        if (!connection) throw Exception("TEditTableDlg: no SQL executor");
        edit.Execute(*connection, script);
    } catch (const std::exception& e) {
        const std::string message = e.what();
        TLog::Global().Error(script);
        TLog::Global().Error(message);
        ReloadAfterFailure(schema, tableAfter);
        // The grids hold what to mend: Apply builds the statements from them again.
        ShowDesignView();
        // The script and the error are logged, and the message is raised again to the caller's
        // handler.
        throw Exception(message);
    }
    Modified = true;
    ShowMessage("Modify Successful.", this);
    ShowDesignView();
    // Reading the table under its new name makes the grids and the editor's loaded state match the
    // changed table.
    LoadTable(schema, tableAfter);
}

void TEditTableDlg::ReloadAfterFailure(const std::string& schema, const std::string& tableAfter) {
    // Where the change was not one transaction, or the user's own script held several statements,
    // those before the failing one ran: the grids must show the table as it now is, or the next
    // Apply would run them again. A failure reading it is logged; the script's error counts.
    try {
        TTableStructEdit& edit = Editor();
        std::string name = edit.LoadedTableName;
        std::unique_ptr<TTableInfo> now = Dictionary->GetTableInfo(schema, name);
        // A table that shows no fields under its old name may already have been renamed by a
        // statement that ran, so the new name is tried.
        if (now->FieldNames.Empty() && tableAfter != name) {
            name = tableAfter;
            now = Dictionary->GetTableInfo(schema, name);
        }
        // When the table is unchanged and kept its name, the user's edits stay in the grids.
        if (SameDescription(*now, edit.LoadedInfo) && name == edit.LoadedTableName) return;
        Modified = true;
        ShowDesignView();
        LoadTable(schema, name);
    } catch (const std::exception& e) {
        TLog::Global().Error(std::string("TEditTableDlg: the table could not be read again: ") + e.what());
    }
}

void TEditTableDlg::CancelBtnClick() {
    // Cancel drops every edit by reading the table again as it was loaded.
    TTableStructEdit& edit = Editor();
    LoadTable(edit.LoadedSchema, edit.LoadedTableName);
}

// Close accepts without applying anything still in the grids.
void TEditTableDlg::CloseBtnClick() { accept(); }

void TEditTableDlg::InsertRow(TStringGrid* grid) {
    // A cell being edited counts as the grid's focus: the user is on its row.
    const int at = grid->HasFocusWithin() && grid->Row() >= 1 ? grid->Row() + 1 : 1;
    InsertGridRow(grid, at);
}

void TEditTableDlg::DeleteRow(TStringGrid* grid, int idColumn, const char* what, bool column) {
    if (grid->RowCount() <= 1) return;
    grid->CommitEdit();
    const int last = grid->RowCount() - 1;
    // A current row past the end is clamped to the last row before it is read.
    if (grid->Row() > last) grid->SetRow(last);
    const int row = grid->Row();
    if (row < 1) {
        ShowMessage(std::string("Please select the ") + what + " you want to delete.", this);
        return;
    }
    const std::string id = grid->Cells(idColumn, row);
    // The editor is told which column or index was removed, by its id cell, before the row and
    // that id disappear from the grid.
    if (column)
        Editor().ColumnRowDeleted(id);
    else
        Editor().IndexRowDeleted(id);
    grid->DeleteRow(row);
}

void TEditTableDlg::InsertColumnClick() { InsertRow(grdColumns); }
void TEditTableDlg::DeleteColumnClick() { DeleteRow(grdColumns, gcColumnId, "COLUMN", true); }
void TEditTableDlg::InsertIndexClick() { InsertRow(grdIndexes); }
void TEditTableDlg::DeleteIndexClick() { DeleteRow(grdIndexes, gcIndexId, "INDEX", false); }

}  // namespace quorlix
