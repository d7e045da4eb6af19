/*
 * Turns the shared table-design form into a dialog that creates tables. It adds a field-type-mode
 * combo and OK and Cancel buttons, and wires every button through Guarded. The caller sets a table
 * creator first: nearly every step reaches it through Creator, which throws without one. The
 * caller may also set a catalog, loads a design from field types or from a table description, and
 * then calls ShowModal, which tells whether a table was created. OK validates the grids, lends a
 * filled TTableInfo to the creator only while the SQL window runs, and compares the catalog's
 * table lists from before and after to name the table actually made. Read-only, the dialog is a
 * viewer whose OK only closes it.
 */
#include "gui/table/UCreateTableDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

#include "app/USampleValueUtil.h"
#include "db/UTableInfo.h"
#include "db/catalog/UDBDictionary.h"
#include "db/dialect/UTableCreator.h"
#include "gui/table/UTableCreateExecuteForm.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UControls.h"
#include "platform/ui/UFormUtil.h"
#include "platform/ui/UMessageBox.h"
#include "platform/ui/UStringGrid.h"

namespace quorlix {

TCreateTableDlg::TCreateTableDlg(QWidget* parent) : TTableDesignForm(parent, false) {
    setObjectName("CreateTableDlg");
    setWindowTitle("Create Table");
    lblFieldTypeMode = new QLabel("Field Type ", pnlDesign);
    lblFieldTypeMode->setObjectName("lblFieldTypeMode");
    cbbFieldTypeMode = new TPickComboBox(pnlDesign);
    cbbFieldTypeMode->setObjectName("cbbFieldTypeMode");
    cbbFieldTypeMode->setMinimumWidth(130);
    lblFieldTypeMode->setBuddy(cbbFieldTypeMode);
    // The mode combo sits on the form's top row, after a 12-pixel gap.
    TopRow()->addSpacing(12);
    TopRow()->addWidget(lblFieldTypeMode);
    TopRow()->addWidget(cbbFieldTypeMode);

    OKBtn = new QPushButton("OK", this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    ButtonRow()->addWidget(OKBtn);
    ButtonRow()->addWidget(CancelBtn);

    connect(OKBtn, &QPushButton::clicked, this, [this] { Guarded([this] { OKBtnClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { Guarded([this] { CancelBtnClick(); }); });
    connect(cbbFieldTypeMode, &QComboBox::activated, this,
            [this] { Guarded([this] { ApplyFieldTypeMode(); }); });
    connect(btnInsertColumn, &QToolButton::clicked, this,
            [this] { Guarded([this] { InsertColumnClick(); }); });
    connect(btnDeleteColumn, &QToolButton::clicked, this,
            [this] { Guarded([this] { DeleteColumnClick(); }); });
    connect(btnInsertIndex, &QToolButton::clicked, this, [this] { Guarded([this] { InsertIndexClick(); }); });
    connect(btnDeleteIndex, &QToolButton::clicked, this, [this] { Guarded([this] { DeleteIndexClick(); }); });

    // Created in the constructor because SetTableCreator writes the creator straight into this
    // form.
    ExecuteForm = new TTableCreateExecuteForm(this);
    ShowPagesInOrder();
}

TCreateTableDlg::~TCreateTableDlg() = default;

TTableCreator& TCreateTableDlg::Creator() const {
    // Any step that needs the creator fails here, with an exception, when SetTableCreator was
    // never given one.
    if (!TableCreator) throw Exception("TCreateTableDlg: no table creator");
    return *TableCreator;
}

// Cancel is hidden along with the editing buttons, leaving OK, which in this mode only accepts.
void TCreateTableDlg::SetReadOnly() {
    ReadOnly = true;
    cbbSchema->setEnabled(false);
    edtTableName->setEnabled(false);
    cbbFieldTypeMode->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{btnInsertColumn, btnDeleteColumn, btnInsertIndex,
                                                      btnDeleteIndex, CancelBtn})
        w->hide();
    SetGridsReadOnly();
}

void TCreateTableDlg::SetTableCreator(TTableCreator* creator) {
    TableCreator = creator;
    ExecuteForm->TableCreator = creator;
    // A null creator clears both pointers and leaves the mode list as it was.
    if (!creator) return;
    ApplyCreator(*creator);
    // Index 0 is always "Auto Detect", followed by the creator's own modes; ApplyFieldTypeMode
    // treats index 0 specially through IsAutoDetect.
    std::vector<std::string> modes = {"Auto Detect"};
    for (const std::string& m : creator->FieldTypeModes) modes.push_back(m);
    cbbFieldTypeMode->SetItems(modes);
    cbbFieldTypeMode->SetItemIndex(0);
}

void TCreateTableDlg::SetDictionary(TDBDictionary* dictionary) {
    Dictionary = dictionary;
    ApplyDictionary(dictionary);
}

void TCreateTableDlg::SetTableName(const std::string& name) {
    // A newly set name makes the name box the table's name again, replacing a name taken from an
    // earlier creation.
    MadeTableName.clear();
    edtTableName->setText(QString::fromStdString(Creator().GetValidTableName(name)));
}

std::string TCreateTableDlg::GetTableName() {
    return MadeTableName.empty() ? edtTableName->text().toStdString() : MadeTableName;
}

std::vector<std::string> TCreateTableDlg::SchemaTables() const {
    if (!Dictionary) return {};
    // A catalog without schemas is asked with an empty schema name rather than the combo's text.
    const std::unique_ptr<TStringList> tables =
        Dictionary->GetTables(Dictionary->HasSchema() ? cbbSchema->Text() : std::string());
    return tables ? tables->Lines() : std::vector<std::string>();
}

void TCreateTableDlg::LoadFieldTypes() {
    TTableDesign design;
    // Without field types the grids show an empty design. DetectedTypes is handed to the loader as
    // well; ApplyFieldTypeMode later looks rows up in it by field name.
    if (FieldTypes) LoadDesignFromFieldTypes(design, *FieldTypes, Creator(), DetectedTypes);
    ShowDesign(design);
    cbbFieldTypeMode->SetItemIndex(0);
    ShowPagesInOrder();
}

void TCreateTableDlg::LoadTableInfo(const TTableInfo& info) {
    SetSchema(info.Schema);
    // Only shown, a table keeps the names it has; to be created, its names are made valid.
    if (ReadOnly)
        edtTableName->setText(QString::fromStdString(info.TableName));
    else
        SetTableName(info.TableName);
    TTableDesign design;
    LoadDesignFromTableInfo(design, info, Creator(), DetectedTypes, ReadOnly);
    ShowDesign(design);
    cbbFieldTypeMode->SetItemIndex(0);
    ShowPagesInOrder();
}

// Created is reset here, so the result reflects only this showing.
bool TCreateTableDlg::ShowModal() {
    Created = false;
    exec();
    return Created;
}

void TCreateTableDlg::ApplyFieldTypeMode() {
    const std::string mode = cbbFieldTypeMode->Text();
    const bool detect = IsAutoDetect(mode);
    // Row 0 is the header. With "Auto Detect" each row gets back the detected type stored under
    // its field name; any other mode writes that mode's text into every row's type cell,
    // overwriting the user's own types.
    for (int r = 1; r < grdColumns->RowCount(); ++r)
        grdColumns->SetCells(gcDataType, r,
                             detect ? DetectedTypes.Values(grdColumns->Cells(gcFieldName, r)) : mode);
}

bool TCreateTableDlg::Validate() {
    // An invalid design shows its error and returns false, and nothing is built or run.
    std::optional<TDesignError> error = ValidateDesign(GetTableName(), GridDesign(), Creator());
    if (!error) return true;
    ShowDesignError(*error);
    return false;
}

void TCreateTableDlg::FillTableInfo(TTableInfo& info) {
    FillTableInfoFromDesign(cbbSchema->Text(), GetTableName(), GridDesign(), Creator(), info);
}

void TCreateTableDlg::ShowSql() {
    TTableInfo info;
    FillTableInfo(info);
    TTableCreator& creator = Creator();
    // The creator only borrows a pointer to this local info, so the pointer is reset on both the
    // normal and the throwing path and never outlives info.
    creator.SetTableInfo(&info);
    try {
        creator.BuildSql();
        SetSqlText(creator.GetSqlText());
    } catch (...) {
        creator.SetTableInfo(nullptr);
        throw;
    }
    creator.SetTableInfo(nullptr);
}

void TCreateTableDlg::ChangeViewChanged() {
    // Switching to the SQL view rebuilds the statements from the current grids each time.
    if (cbbChangeView->Text() == "View SQL") {
        pnlDesign->hide();
        pnlSql->show();
        ShowSql();
    } else {
        pnlSql->hide();
        pnlDesign->show();
    }
}

std::string TCreateTableDlg::CreateTable() {
    TTableInfo info;
    FillTableInfo(info);
    TTableCreator& creator = Creator();
    creator.SetTableInfo(&info);
    // A window closed by its title bar leaves no status: an earlier showing's "created" must not
    // count for this one.
    ExecuteForm->Status.clear();
    MadeTableName.clear();
    // The statements can be edited in the SQL window: the table made is the one the catalog shows
    // afterwards, whatever the name box says.
    const std::vector<std::string> before = SchemaTables();
    try {
        ExecuteForm->Execute();
    } catch (...) {
        creator.SetTableInfo(nullptr);
        throw;
    }
    creator.SetTableInfo(nullptr);
    const std::string status = ExecuteForm->Status;
    // Read after MadeTableName was cleared, so this is the name box's text.
    std::string name = Trim(GetTableName());
    if (status == "created" && Dictionary) {
        std::vector<std::string> made;
        for (const std::string& table : SchemaTables())
            if (std::find(before.begin(), before.end(), table) == before.end()) made.push_back(table);
        // The catalog may spell the name in the server's letter case.
        const bool asNamed = made.size() == 1 && SameText(made[0], name);
        if (!made.empty() && !asNamed) {
            MadeTableName = made[0];
            name = JoinStrings(made, ", ");
        }
    }
    // Any other status, such as "canceled", shows no message.
    if (status == "created") ShowMessage("Table " + name + " created.", this);
    if (status == "failed") ShowMessage("Table " + name + " create failed.", this);
    return status;
}

void TCreateTableDlg::OKBtnClick() {
    // A viewer has nothing to create, so OK only closes it.
    if (ReadOnly) {
        accept();
        return;
    }
    Created = false;
    if (!Validate()) return;
    // The dialog stays open when creation fails, so the design can be corrected.
    if (CreateTable() == "created") {
        Created = true;
        accept();
    }
}

void TCreateTableDlg::CancelBtnClick() {
    Created = false;
    reject();
}

void TCreateTableDlg::InsertRow(TStringGrid* grid) {
    // A current row past the end is clamped to the last row; the new row goes right after it, so
    // with only the header row it lands at row 1.
    int row = grid->Row();
    const int last = grid->RowCount() - 1;
    if (row > last) row = last;
    InsertGridRow(grid, row + 1);
}

void TCreateTableDlg::DeleteRow(TStringGrid* grid, const char* what) {
    // A row count of 1 means only the header is left.
    if (grid->RowCount() <= 1) return;
    // A cell still being edited is committed first, so its text is not lost or written into the
    // wrong row once rows shift.
    grid->CommitEdit();
    const int row = grid->Row();
    if (row < 1) {
        ShowMessage(std::string("Please select the ") + what + " you want to delete.", this);
        return;
    }
    grid->DeleteRow(row);
}

void TCreateTableDlg::InsertColumnClick() { InsertRow(grdColumns); }
void TCreateTableDlg::DeleteColumnClick() { DeleteRow(grdColumns, "COLUMN"); }
void TCreateTableDlg::InsertIndexClick() { InsertRow(grdIndexes); }
void TCreateTableDlg::DeleteIndexClick() { DeleteRow(grdIndexes, "INDEX"); }

}  // namespace quorlix
