/*
 * The "Set Target" wizard page for a destination that is one table. The constructor builds the
 * controls and fills the schema or table list from the target catalog. InitPage guesses a table
 * from the source item's name, RestorePage reloads saved options into the controls, and SavePage
 * writes the controls back to the session's TTableDestOptions and the source's column list.
 * Choosing a table runs ApplyTable, which refreshes the destination, reads its fields, refills the
 * key list and can remap the grid. The Filling flag, held by TFillingScope, keeps changes made by
 * code from running the user handlers. Grid cells are addressed as enum column + 1, and data rows
 * start at 1, so row r holds source column r - 1.
 */
#include "gui/wizard/USetTableDlg.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "app/UDataStructUtil.h"
#include "app/ULog.h"
#include "app/USystemUtils.h"
#include "db/catalog/UDBDictionary.h"
#include "db/factory/UDBObjectFactory.h"
#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "gui/UEncodingCombo.h"
#include "gui/shell/UShellPlugins.h"
#include "gui/wizard/UFieldsMapGrid.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UControls.h"
#include "platform/ui/UFileNameEdit.h"
#include "platform/ui/UFormUtil.h"
#include "platform/ui/UMessageBox.h"
#include "platform/ui/UStringGrid.h"
#include "transfer/options/UConvertTypeOptions.h"
#include "transfer/options/UDestSetOptions.h"
#include "transfer/options/UDestTableOptions.h"
#include "transfer/options/UFieldsMapper.h"
#include "transfer/options/USourceOptions.h"
#include "transfer/options/USourceSetOptions.h"
#include "transfer/options/UTableDestOptions.h"
#include "transfer/session/UConvertSession.h"
#include "transfer/table/UFieldProperties.h"

namespace quorlix {

// Empty until something registers a creator; while empty, NewTable only reports that the feature
// is not available.
TSetTableDlg::TNewTableCreator TSetTableDlg::NewTableCreator;

namespace {

// These texts are the radio items and also the values stored as SaveTo. RestorePage and SavePage
// map index 0 and 1 to them, so renaming either one changes what sessions store and read.
constexpr const char* kDatabaseTable = "Database Table";
constexpr const char* kSqlFile = "SQL File";

QLabel* NewLabel(QWidget* parent, const char* name, const char* text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

TPickComboBox* NewCombo(QWidget* parent, const char* name) {
    auto* c = new TPickComboBox(parent);
    c->setObjectName(name);
    // A minimum width keeps empty combos from shrinking to nothing before their lists are filled.
    c->setMinimumWidth(150);
    return c;
}

// Programmatic changes of the controls do not run the user's events.
struct TFillingScope {
    bool& Flag;
    bool Old;
    // Restores the previous value instead of clearing it, so nested scopes work. For example,
    // RestorePage's scope calls FillTableList, which opens its own scope, and the flag stays set
    // until the outer scope ends.
    explicit TFillingScope(bool& flag) : Flag(flag), Old(flag) { Flag = true; }
    ~TFillingScope() { Flag = Old; }
};

// CheckPage and UpdateKeyVisibility both use this one test, so the "By Key" box is required
// exactly when it is shown.
bool IsKeyedLoadType(const std::string& loadType) {
    return loadType == "Update" || loadType == "Upsert" || loadType == "Delete";
}

}  // namespace

// All widgets are built before the catalog is read. The constructor then throws if the target has
// no object factory or no catalog. The signals are connected only after the first fill, so that
// fill runs none of them.
TSetTableDlg::TSetTableDlg() : TWizardDlg("SetTableDlg") {
    QWidget* work = WorkPanel();
    auto* layout = new QGridLayout(work);

    lblDestSchema = NewLabel(work, "lblDestSchema", "Schema");
    cbbDestSchema = NewCombo(work, "cbbDestSchema");
    lbl3 = NewLabel(work, "lbl3", "Table");
    cbbDestTable = NewCombo(work, "cbbDestTable");
    btnNewTable = new QToolButton(work);
    btnNewTable->setObjectName("btnNewTable");
    btnNewTable->setToolTip("Create New Table");
    btnNewTable->setIcon(QApplication::style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    btnRefreshTables = new QToolButton(work);
    btnRefreshTables->setObjectName("btnRefreshTables");
    btnRefreshTables->setToolTip("Refresh Tables");
    btnRefreshTables->setIcon(QApplication::style()->standardIcon(QStyle::SP_BrowserReload));
    lbl1 = NewLabel(work, "lbl1", "Load Type");
    cbbLoadType = NewCombo(work, "cbbLoadType");
    cbbLoadType->SetItems({"Append", "Replace", "Update", "Upsert", "Delete"});
    cbbLoadType->SetText("Append");
    lblUpdateKey = NewLabel(work, "lblUpdateKey", "By Key");
    cbbUpdateKey = NewCombo(work, "cbbUpdateKey");
    lblUpdateKey->setVisible(false);
    cbbUpdateKey->setVisible(false);
    Label1 = NewLabel(work, "Label1", "Save To");
    rgSaveTo = new TRadioGroup(work);
    rgSaveTo->setObjectName("rgSaveTo");
    // A QWidget holds only one layout, so the group's default layout is deleted before the
    // horizontal one is installed.
    delete rgSaveTo->layout();  // the two choices in one row
    auto* saveToRow = new QHBoxLayout(rgSaveTo);
    saveToRow->setContentsMargins(6, 2, 6, 2);
    rgSaveTo->SetItems({kDatabaseTable, kSqlFile});
    saveToRow->addStretch(1);
    rgSaveTo->SetItemIndex(0);
    lblSqlFile = NewLabel(work, "lblSqlFile", "SQL File");
    edtSqlFile = new TFileNameEdit(work);
    edtSqlFile->setObjectName("edtSqlFile");
    edtSqlFile->Filter = "SQL files (*.sql)|*.sql";
    edtSqlFile->DefaultExt = "sql";
    edtSqlFile->DialogKind = TFileNameEdit::TDialogKind::Save;
    edtSqlFile->InitialDir = GetDocumentsPath();
    lblEncoding = NewLabel(work, "lblEncoding", "Encoding");
    cbbEncoding = NewCombo(work, "cbbEncoding");
    FillEncodingComboBox(cbbEncoding);
    lbl4 = NewLabel(work, "lbl4", "Columns Map");
    grdFieldMap = new TStringGrid(work);
    grdFieldMap->setObjectName("grdFieldMap");
    grdFieldMap->SetColumns({
        TGridColumn("Include", TGridColumnKind::CheckBox, false, true, 55),
        TGridColumn("Source Column", TGridColumnKind::Text, true, true, 110),
        TGridColumn("Table Field", TGridColumnKind::PickList, false, true, 110),
        TGridColumn("Date Format", TGridColumnKind::PickListEditable, false, true, 165),
        TGridColumn("NULLIF", TGridColumnKind::Text, false, true, 60),
    });
    // Every column stays inside the grid and as wide as its texts allow ("YYYY-MM-DD HH24:MI:SS").
    grdFieldMap->SetFitColumnsToWidth(true);
    // Cells start editing on any trigger, such as a click or a typed key, not only a double click.
    grdFieldMap->setEditTriggers(QAbstractItemView::AllEditTriggers);
    btnSelectAll = new QPushButton("Select All", work);
    btnSelectAll->setObjectName("btnSelectAll");
    btnSelectAll->setAutoDefault(false);
    btnSelectNone = new QPushButton("Select None", work);
    btnSelectNone->setObjectName("btnSelectNone");
    btnSelectNone->setAutoDefault(false);

    layout->addWidget(lblDestSchema, 0, 0);
    layout->addWidget(cbbDestSchema, 0, 1);
    layout->addWidget(lbl3, 1, 0);
    auto* tableRow = new QHBoxLayout;
    tableRow->addWidget(cbbDestTable, 1);
    tableRow->addWidget(btnNewTable);
    tableRow->addWidget(btnRefreshTables);
    layout->addLayout(tableRow, 1, 1);
    layout->addWidget(lbl1, 2, 0);
    layout->addWidget(cbbLoadType, 2, 1);
    layout->addWidget(lblUpdateKey, 2, 2);
    layout->addWidget(cbbUpdateKey, 2, 3);
    layout->addWidget(Label1, 3, 0);
    layout->addWidget(rgSaveTo, 3, 1, 1, 3);
    // The SQL file's path gets the whole width; the encoding goes to the row below.
    layout->addWidget(lblSqlFile, 4, 0);
    layout->addWidget(edtSqlFile, 4, 1, 1, 3);
    layout->addWidget(lblEncoding, 5, 0);
    layout->addWidget(cbbEncoding, 5, 1);
    layout->addWidget(lbl4, 6, 0, 1, 4);
    layout->addWidget(grdFieldMap, 7, 0, 1, 4);
    auto* selectRow = new QHBoxLayout;
    selectRow->addWidget(btnSelectAll);
    selectRow->addWidget(btnSelectNone);
    selectRow->addStretch(1);
    layout->addLayout(selectRow, 8, 0, 1, 4);
    // Columns 1 and 3 share the spare width, and row 7, the grid, takes the spare height.
    layout->setColumnStretch(1, 1);
    layout->setColumnStretch(3, 1);
    layout->setRowStretch(7, 1);
    // The radio starts at index 0 (database table), so the SQL file path and encoding begin
    // disabled.
    UpdateSaveToControls();

    TMultipleProxyDBObjectFactory* target = TDBGlobalStore::DestDBObjectFactory;
    if (!target) throw Exception("TSetTableDlg: no target database object factory");
    Dictionary = target->GetDictionary();
    if (!Dictionary)
        throw Exception("TSetTableDlg: no catalog for the target database \"" + target->GetDBType() + "\"");
    // Without schemas the schema combo is hidden, and FillTableList still asks for the tables of
    // that hidden combo's text.
    if (Dictionary->HasSchema()) {
        FillSchemaList();
    } else {
        lblDestSchema->setVisible(false);
        cbbDestSchema->setVisible(false);
        FillTableList();
    }

    // Each handler returns at once while Filling is set, so list refills done by code do not
    // re-apply the table or re-read the key visibility.
    connect(cbbDestSchema, &QComboBox::currentTextChanged, this, [this] {
        if (!Filling) Guarded([this] { FillTableList(); });
    });
    connect(cbbDestTable, &QComboBox::currentTextChanged, this, [this] {
        if (!Filling) Guarded([this] { ApplyTable(); });
    });
    connect(cbbLoadType, &QComboBox::currentTextChanged, this, [this] {
        if (!Filling) Guarded([this] { UpdateKeyVisibility(); });
    });
    rgSaveTo->OnClick = [this] { UpdateSaveToControls(); };
    connect(btnSelectAll, &QPushButton::clicked, this,
            [this] { Guarded([this] { CheckAllRows(*grdFieldMap, colInclude); }); });
    connect(btnSelectNone, &QPushButton::clicked, this,
            [this] { Guarded([this] { UncheckAllRows(*grdFieldMap, colInclude); }); });
    connect(btnRefreshTables, &QToolButton::clicked, this, [this] { Guarded([this] { RefreshTables(); }); });
    connect(btnNewTable, &QToolButton::clicked, this, [this] { Guarded([this] { NewTable(); }); });
    // Only an edit of the Table Field cell suggests a new date format. The scope stops the
    // SetCells below from re-entering this handler, and row - 1 turns the grid row into the source
    // column index: an edit in row 3 asks about source column 2.
    grdFieldMap->OnCellChanged = [this](int col, int row) {
        if (col != colTableField + 1 || Filling) return;
        const std::string field = grdFieldMap->Cells(col, row);
        TFillingScope scope(Filling);
        grdFieldMap->SetCells(colDateFormat + 1, row, SuggestDateFormat(field, row - 1));
    };
}

// ---- lists --------------------------------------------------------------------------------------

void TSetTableDlg::FillSchemaList() {
    {
        TFillingScope scope(Filling);
        const std::unique_ptr<TStringList> schemas = Dictionary->GetSchemas();
        cbbDestSchema->SetItems(schemas ? schemas->Lines() : std::vector<std::string>());
        const std::string current = Dictionary->GetCurrentSchema();
        cbbDestSchema->SetText(current);
        // If the catalog's current schema is not in the list, the first schema is chosen. For
        // example, with current "dbo" and the list {"sales", "hr"}, "sales" is shown.
        if (!current.empty() && cbbDestSchema->ItemIndex() < 0 && cbbDestSchema->count() > 0)
            cbbDestSchema->SetItemIndex(0);
        AdjustDropDownWidth(cbbDestSchema);
    }
    // Runs after the scope closes, so the table list is read for the schema now shown.
    FillTableList();
}

void TSetTableDlg::FillTableList() {
    TFillingScope scope(Filling);
    cbbDestTable->clear();
    const std::unique_ptr<TStringList> tables = Dictionary->GetTables(cbbDestSchema->Text());
    cbbDestTable->SetItems(tables ? tables->Lines() : std::vector<std::string>());
    cbbDestTable->SetItemIndex(-1);  // nothing is chosen until the user or the page chooses
    AdjustDropDownWidth(cbbDestTable);
}

// The choices come in this order: the composite primary key as one entry (only when it has more
// than one column), then the unique index fields, then every field not yet listed. With an empty
// Table the list stays empty. A one-column primary key gets no entry of its own because it is
// already among the fields.
void TSetTableDlg::FillKeyList() {
    TFillingScope scope(Filling);
    cbbUpdateKey->clear();
    if (Table.empty()) return;
    TStringList keys;
    // A primary key of several columns is one choice, its columns joined by ",": a row is found
    // only by all of them.
    try {
        if (const std::vector<std::string> primary = Dictionary->GetKeyFieldNames(Schema, Table);
            primary.size() > 1)
            keys.Add(JoinKeyFieldNames(primary));
    } catch (const std::exception& e) {
        // A catalog that cannot describe the table's key still leaves its columns to choose from.
        TLog::Global().Debug(std::string("TSetTableDlg: the key of the table is not known: ") + e.what());
    }
    if (const std::unique_ptr<TStringList> unique = Dictionary->GetUniqueIndexFields(Schema, Table))
        keys.AddStrings(*unique);
    // IndexOf stops field names that the unique-index list already added from appearing twice.
    for (const std::string& name : FieldNames)
        if (keys.IndexOf(name) < 0) keys.Add(name);
    cbbUpdateKey->SetItems(keys.Lines());
    cbbUpdateKey->SetItemIndex(-1);
}

// ---- binding and the three steps ----------------------------------------------------------------

void TSetTableDlg::Bind() {
    // Rebinds from the session on every call, so the pointers follow the current session. It
    // throws when the destination is not a TTableDestOptions.
    if (!Session) throw Exception(ClassName() + ": no session");
    SourceOptions = Session->SourceSet().SourceOptions();
    DestOptions = dynamic_cast<TTableDestOptions*>(Session->DestSet().DestOptions());
    if (!SourceOptions || !DestOptions)
        throw Exception(ClassName() + ": the session's destination is no table");
    SetDateFormatPickList(*grdFieldMap, *DestOptions, colDateFormat);
}

void TSetTableDlg::GatherSetColumns() {
    // Similar collections go into one table: the map offers the fields of all of them.
    if (auto* set = dynamic_cast<TNItemSourceSetOptions*>(&Session->SourceSet());
        set && Session->ConvertTypeOptions().IsNToOne())
        set->GatherSetColumns();
}

void TSetTableDlg::InitPage() {
    Bind();
    GatherSetColumns();
    TStringList tables;
    tables.AddStrings(cbbDestTable->Items());
    // Searches the tables listed for the shown schema for one named like the source item.
    const int found = FindDefaultTable(tables, SourceOptions->GetItemShortName());
    if (found >= 0) {
        // SelectTable sets the name without firing the table handler, so ApplyTable runs exactly
        // once, here.
        SelectTable(tables[static_cast<size_t>(found)]);
        ApplyTable();
    } else {
        {
            TFillingScope scope(Filling);
            cbbDestTable->SetItemIndex(-1);
        }
        // With no matching table, the selection is cleared and the grid is matched against
        // FieldNames as last read.
        FillGridByMatching();
    }
}

void TSetTableDlg::RestorePage() {
    Bind();
    GatherSetColumns();
    TTableDestOptions& d = *DestOptions;
    {
        TFillingScope scope(Filling);
        if (cbbDestSchema->isVisible() || Dictionary->HasSchema()) {
            const std::string before = cbbDestSchema->Text();
            cbbDestSchema->SetText(d.GetSchema());
            // The saved schema's tables, so that the saved table can be shown.
            if (cbbDestSchema->Text() != before) FillTableList();
        }
        cbbDestTable->SetText(d.GetTable());
        cbbLoadType->SetText(d.GetLoadType());
        const std::string saveTo = d.GetSaveTo();
        // A saved value that is neither text leaves no radio chosen, and SavePage then writes an
        // empty SaveTo.
        rgSaveTo->SetItemIndex(saveTo == kSqlFile ? 1 : saveTo == kDatabaseTable ? 0 : -1);
        edtSqlFile->SetFileName(d.GetSaveToSqlFile());
        cbbEncoding->SetText(d.GetSqlToSqlEncoding());
    }
    // Neither the navigation lock nor mapping by name is needed here, because FillGridFromSavedMap
    // replaces the map next.
    ApplyTable(false, false);
    FillGridFromSavedMap();
    {
        // The key is restored after ApplyTable because FillKeyList clears the key combo.
        TFillingScope scope(Filling);
        // A saved key of several columns the list does not offer as written stays the choice.
        const std::string key = d.GetUpdateKey();
        // For example, a saved "id,region" that the refilled list does not offer is added to the
        // list, so it can stay the selected key.
        if (SplitKeyFieldNames(key, TStringList()).size() > 1 &&
            cbbUpdateKey->findText(QString::fromStdString(key)) < 0)
            cbbUpdateKey->addItem(QString::fromStdString(key));
        cbbUpdateKey->SetText(key);
    }
    // Filling muted the load-type handler above, so the key's visibility and the Save To controls
    // are updated here.
    UpdateKeyVisibility();
    UpdateSaveToControls();
}

void TSetTableDlg::SavePage() {
    Bind();
    TTableDestOptions& d = *DestOptions;
    d.SetSchema(cbbDestSchema->Text());
    d.SetTable(cbbDestTable->Text());
    d.SetLoadType(cbbLoadType->Text());
    d.SetUpdateKey(cbbUpdateKey->Text());
    TDestTableOptions& t = d.DestTableOptions();
    t.SaveTo = rgSaveTo->ItemIndex() == 1 ? kSqlFile : rgSaveTo->ItemIndex() == 0 ? kDatabaseTable : "";
    t.SaveToSqlFile = edtSqlFile->FileName();
    t.SqlToSqlEncoding = cbbEncoding->Text();

    // The column map is rebuilt from scratch. For each included row, one source column and one
    // destination info are added in the same loop, so the n-th column pairs with the n-th info.
    SourceOptions->MapColumns = true;
    SourceOptions->ClearColumns();
    d.ClearDestItemInfos();
    for (int row = 1; row < grdFieldMap->RowCount(); ++row) {
        // The Include cell holds "1" when it is checked; any other value skips the row.
        if (grdFieldMap->Cells(colInclude + 1, row) != "1") continue;
        SourceOptions->AddColumn(row - 1, grdFieldMap->Cells(colSourceColumn + 1, row));
        TDestItemInfo info;
        info.Name = grdFieldMap->Cells(colTableField + 1, row);
        info.DateFormat = grdFieldMap->Cells(colDateFormat + 1, row);
        info.NullIf = grdFieldMap->Cells(colNullIf + 1, row);
        d.AddDestItemInfo(info);
    }
    d.Refresh();
}

// ---- the table ----------------------------------------------------------------------------------

void TSetTableDlg::SelectTable(const std::string& name) {
    TFillingScope scope(Filling);
    cbbDestTable->SetText(name);
}

void TSetTableDlg::ApplyTable(bool busy, bool mapByName) {
    // The table handler can fire before any page step has bound the options.
    if (!DestOptions) Bind();
    Schema = cbbDestSchema->Text();
    Table = cbbDestTable->Text();
    DestOptions->SetSchema(Schema);
    DestOptions->SetTable(Table);
    // Navigation is re-enabled on both paths, including when Refresh throws and the exception is
    // passed on.
    if (busy) DisableNavigation();
    try {
        DestOptions->Refresh();
    } catch (...) {
        if (busy) EnableNavigation();
        throw;
    }
    if (busy) EnableNavigation();
    // The formats offered follow the target kind the table was read from.
    SetDateFormatPickList(*grdFieldMap, *DestOptions, colDateFormat);
    FieldNames.Assign(DestOptions->GetSourceFieldNames());
    LowerCaseList(FieldNames, FieldIndex);
    // Must follow the two lines above, because the key list is built from Table and FieldNames.
    FillKeyList();
    if (mapByName) FillGridByMatching();
}

std::string TSetTableDlg::SuggestDateFormat(const std::string& field, int column) const {
    // Returns an empty string while the page is unbound or the destination has no date-format
    // matcher.
    if (!DestOptions || !DestOptions->DateFormatMatcher || !SourceOptions) return std::string();
    return DestOptions->DateFormatMatcher->SuggestDateFormat(field, column, SourceOptions->SampleRows);
}

void TSetTableDlg::FillGridByMatching() {
    TFillingScope scope(Filling);
    grdFieldMap->SetPickList(colTableField + 1, FieldNames.Lines());
    const TStringList& meta = SourceOptions->MetaColumnNames;
    // One row per source column, plus the first row that holds no column.
    grdFieldMap->SetRowCount(static_cast<int>(meta.Count()) + 1);
    const std::vector<int> match = MatchColumnsToFields(meta, FieldNames);
    for (size_t j = 0; j < meta.Count(); ++j) {
        const int row = static_cast<int>(j) + 1;
        grdFieldMap->SetCells(colSourceColumn + 1, row, meta[j]);
        // match[j] is an index into FieldNames, or negative when nothing matched. If match is {0,
        // -1}, row 1 is included and mapped to FieldNames[0] with a suggested format, while row 2
        // is excluded with empty cells.
        const int k = match[j];
        if (k >= 0) {
            const std::string& field = FieldNames[static_cast<size_t>(k)];
            grdFieldMap->SetCells(colInclude + 1, row, "1");
            grdFieldMap->SetCells(colTableField + 1, row, field);
            grdFieldMap->SetCells(colDateFormat + 1, row, SuggestDateFormat(field, static_cast<int>(j)));
        } else {
            grdFieldMap->SetCells(colInclude + 1, row, "0");
            grdFieldMap->SetCells(colTableField + 1, row, "");
            grdFieldMap->SetCells(colDateFormat + 1, row, "");
        }
    }
}

void TSetTableDlg::FillGridFromSavedMap() {
    TFillingScope scope(Filling);
    grdFieldMap->SetPickList(colTableField + 1, FieldNames.Lines());
    FillColumnsMapGrid(*grdFieldMap, *SourceOptions, *DestOptions, colInclude, colSourceColumn, colTableField,
                       colDateFormat, -1);
    // NULLIF values are stored per table field, so each included row looks its value up by its
    // Table Field cell.
    for (int row = 1; row < grdFieldMap->RowCount(); ++row) {
        if (grdFieldMap->Cells(colInclude + 1, row) != "1") continue;
        grdFieldMap->SetCells(colNullIf + 1, row,
                              DestOptions->NullIfs.Values(grdFieldMap->Cells(colTableField + 1, row)));
    }
}

void TSetTableDlg::RefreshTables() {
    const std::string previous = cbbDestTable->Text();
    FillTableList();
    // The previous table is chosen again only if it still exists after the refill; otherwise no
    // table is selected and the grid keeps its old map.
    if (!previous.empty() && cbbDestTable->findText(QString::fromStdString(previous)) >= 0) {
        SelectTable(previous);
        ApplyTable();
    }
}

void TSetTableDlg::NewTable() {
    if (!NewTableCreator) {
        NotAvailable("Creating a new table");
        return;
    }
    if (!SourceOptions) Bind();
    // The schema the page shows, chosen or not yet applied to a table: the new table lands where
    // the table list looks.
    const std::string schema = Dictionary->HasSchema() ? cbbDestSchema->Text() : std::string();
    std::string created;
    // False means that no table was created, and the lists are left as they were.
    if (!NewTableCreator(schema, *SourceOptions, created, this)) return;
    // Other views are notified before this page refills its own list.
    TTargetTablesNotice::Changed();
    FillTableList();
    TStringList tables;
    tables.AddStrings(cbbDestTable->Items());
    // The new table is selected only if the refilled list contains its name exactly as the creator
    // returned it.
    const int k = tables.IndexOf(created);
    if (k >= 0) {
        SelectTable(tables[static_cast<size_t>(k)]);
        ApplyTable();
    }
}

// ---- controls that follow others ----------------------------------------------------------------

void TSetTableDlg::UpdateKeyVisibility() {
    const bool keyed = IsKeyedLoadType(cbbLoadType->Text());
    lblUpdateKey->setVisible(keyed);
    cbbUpdateKey->setVisible(keyed);
}

void TSetTableDlg::UpdateSaveToControls() {
    // Index 1 is "SQL File"; no choice and "Database Table" both disable the file controls.
    const bool file = rgSaveTo->ItemIndex() == 1;
    lblSqlFile->setEnabled(file);
    edtSqlFile->setEnabled(file);
    cbbEncoding->setEnabled(file);
}

// ---- Next ---------------------------------------------------------------------------------------

bool TSetTableDlg::CheckPage() {
    // Shows the message, focuses the control and returns false, so each check can end CheckPage
    // with a single return.
    auto refuse = [this](const std::string& message, QWidget* control) {
        ShowMessage(message, this);
        SafeSetFocus(control);
        return false;
    };
    if (Trim(cbbDestTable->Text()).empty()) return refuse("Please select a table", cbbDestTable);
    const std::string loadType = Trim(cbbLoadType->Text());
    if (loadType.empty()) return refuse("Please select load type", cbbLoadType);
    if (IsKeyedLoadType(loadType) && cbbUpdateKey->Text().empty())
        return refuse("Please select \"By Key\"", cbbUpdateKey);
    if (rgSaveTo->ItemIndex() == 1 && edtSqlFile->FileName().empty())
        return refuse("Please enter SQL file name", edtSqlFile->Edit());
    // The grid is checked last, after the single controls, and only the first failing check is
    // reported.
    if (!CheckColumnsMapGrid(*grdFieldMap, colInclude, colTableField)) return false;
    return CheckGridValuesInList(*grdFieldMap, colInclude, colTableField, FieldNames, "Table Field");
}

void TSetTableDlg::NextButtonClicked() {
    if (!CheckPage()) return;
    // Confirmations come only after the page is valid. Declining either one keeps the user on this
    // page, since NextClick is then not reached.
    if (cbbLoadType->Text() == "Delete" &&
        !ConfirmOkCancel("Be carefule! You are using \"DELETE\" load type. Continue?", "", this))
        return;
    // Several collections into one table: as for several tables, "Replace" is confirmed first.
    if (cbbLoadType->Text() == "Replace" && Session && Session->ConvertTypeOptions().IsNToOne() &&
        !ConfirmReplaceLoadType(this))
        return;
    NextClick();
}

}  // namespace quorlix
