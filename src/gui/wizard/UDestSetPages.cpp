/*
 * Builds and drives the two several-to-several pages that follow the source set:
 * TSelectDestDBSchemaDlg picks a schema of the target catalog and an import type, and TItemMapDlg
 * pairs each source item with a destination table and keeps a fields map for each row. Both pages
 * take their options objects from the wizard's session in Bind, which each page entry point calls
 * again, so the pointers follow the current session. While the code itself writes into combo boxes
 * and grids it raises Filling through TFillingScope, so the change handlers that refill lists or
 * rebuild fields maps react only to the user. Grid cells are addressed one column to the right of
 * the col constants, because column 0 holds the row numbers.
 */
#include "gui/wizard/UDestSetPages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "db/catalog/UDBDictionary.h"
#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "gui/wizard/UFieldsMapGrid.h"
#include "gui/wizard/UMapFieldsDlg.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UControls.h"
#include "platform/ui/UFormUtil.h"
#include "platform/ui/UMessageBox.h"
#include "platform/ui/UStringGrid.h"
#include "transfer/options/UConvertMiscOptions.h"
#include "transfer/options/UConvertTypeOptions.h"
#include "transfer/options/UDestSetOptions.h"
#include "transfer/options/UFieldsMapper.h"
#include "transfer/options/UItemMapOptions.h"
#include "transfer/options/USchemaContainOptions.h"
#include "transfer/options/USourceOptions.h"
#include "transfer/options/USourceSetOptions.h"
#include "transfer/options/UTableItemMapDestColumnOptions.h"
#include "transfer/session/UConvertSession.h"

namespace quorlix {

namespace {

// The last entry of every destination pick list; a row holding it maps to a table the run creates,
// so it skips the fields-map checks and may repeat across rows.
constexpr const char* kToBeCreated = "To Be Created";

// Raises a bool for the lifetime of the scope and puts back the value it found, so a scope that
// ends while another is still open leaves the flag raised.
struct TFillingScope {
    bool& Flag;
    bool Old;
    explicit TFillingScope(bool& flag) : Flag(flag), Old(flag) { Flag = true; }
    ~TFillingScope() { Flag = Old; }
};

bool IsToBeCreated(const std::string& name) { return SameText(name, kToBeCreated); }

}  // namespace

// ---- TSelectDestDBSchemaDlg ---------------------------------------------------------------------

TSelectDestDBSchemaDlg::TSelectDestDBSchemaDlg() : TWizardDlg("SelectDestDBSchemaDlg") {
    QWidget* work = WorkPanel();
    auto* layout = new QGridLayout(work);
    lblDestSchema = new QLabel("Schema", work);
    lblDestSchema->setObjectName("lblDestSchema");
    cbbDestSchema = new TPickComboBox(work);
    cbbDestSchema->setObjectName("cbbDestSchema");
    cbbDestSchema->setMinimumWidth(200);
    grdTableList = new TStringGrid(work);
    grdTableList->setObjectName("grdTableList");
    grdTableList->SetColumns({TGridColumn("Table", TGridColumnKind::Text, true, true, 400)});
    grdTableList->horizontalHeader()->setStretchLastSection(true);
    rgConvertType = new TRadioGroup(work);
    rgConvertType->setObjectName("rgConvertType");
    rgConvertType->setTitle("Import Type");
    delete rgConvertType->layout();  // the four entries in one row
    auto* typeRow = new QHBoxLayout(rgConvertType);
    typeRow->setContentsMargins(6, 2, 6, 2);
    rgConvertType->SetItems({"Replace", "Append", "Upsert", "Struct Only"});
    typeRow->addStretch(1);
    // Replace is preselected for a new session; RestorePage may overwrite it.
    rgConvertType->SetItemIndex(0);
    layout->addWidget(lblDestSchema, 0, 0);
    layout->addWidget(cbbDestSchema, 0, 1);
    layout->addWidget(grdTableList, 1, 0, 1, 3);
    layout->addWidget(rgConvertType, 2, 0, 1, 3);
    layout->setColumnStretch(2, 1);
    layout->setRowStretch(1, 1);

    // The page cannot be built without the destination catalog, because both the schema list and
    // the table list come from its dictionary, which is kept in Dictionary.
    TMultipleProxyDBObjectFactory* target = TDBGlobalStore::DestDBObjectFactory;
    if (!target || !target->GetDictionary()) throw Exception(ClassName() + ": no target catalog");
    Dictionary = target->GetDictionary();
    if (Dictionary->HasSchema()) {
        {
            // Filling keeps currentTextChanged from refilling the table list for each item set
            // here; index -1 leaves no schema chosen until SelectSchema below.
            TFillingScope scope(Filling);
            const std::unique_ptr<TStringList> schemas = Dictionary->GetSchemas();
            cbbDestSchema->SetItems(schemas ? schemas->Lines() : std::vector<std::string>());
            cbbDestSchema->SetItemIndex(-1);
            AdjustDropDownWidth(cbbDestSchema);
        }
        // A schema picked earlier in the dictionary wins over its current schema; an empty result
        // leaves nothing selected, since SelectSchema ignores empty names.
        const std::string selected = Dictionary->SelectedSchema;
        SelectSchema(!selected.empty() ? selected : Dictionary->GetCurrentSchema());
    } else {
        // A catalog without schemas lists all its tables under one heading, and FillTableList asks
        // for the tables of the hidden combo's text.
        lblDestSchema->setText("Tables");
        cbbDestSchema->setVisible(false);
    }
    // Needed even after SelectSchema, because SelectSchema's own Filling scope suppresses the
    // change handler that would have refilled the list.
    FillTableList();
    // Another schema shows its own tables (the list never shows the tables of a schema not chosen).
    connect(cbbDestSchema, &QComboBox::currentTextChanged, this, [this] {
        if (!Filling) Guarded([this] { FillTableList(); });
    });
}

void TSelectDestDBSchemaDlg::SelectSchema(const std::string& name) {
    if (name.empty()) return;
    TFillingScope scope(Filling);
    const std::vector<std::string> items = cbbDestSchema->Items();
    // The match is exact (std::find), unlike the SameText matching on the item map page.
    if (std::find(items.begin(), items.end(), name) == items.end()) {
        ShowMessage("Target DB Schema: \"" + name + "\" not exists.", this);
        cbbDestSchema->SetItemIndex(-1);
        return;
    }
    cbbDestSchema->SetText(name);
}

void TSelectDestDBSchemaDlg::FillTableList() {
    // Keeps only the header row, so a schema without tables, or a null list, leaves the grid
    // empty; names go to column 1, right of the row numbers.
    grdTableList->SetRowCount(1);
    const std::unique_ptr<TStringList> tables = Dictionary->GetTables(cbbDestSchema->Text());
    if (!tables) return;
    int row = 1;
    for (const std::string& name : *tables) grdTableList->SetCells(1, row++, name);
}

void TSelectDestDBSchemaDlg::Bind() {
    // Run by InitPage, RestorePage and SavePage, so the pointers follow the session the wizard
    // set; a destination that is not an N-item set with schema contain options raises instead of
    // leaving a null pointer.
    if (!Session) throw Exception(ClassName() + ": no session");
    DestSet = &Session->DestSet();
    auto* set = dynamic_cast<TNItemDestSetOptions*>(DestSet);
    ContainOptions = set ? dynamic_cast<TSchemaContainOptions*>(set->ContainOptions()) : nullptr;
    if (!ContainOptions) throw Exception(ClassName() + ": the session's destination is no schema");
}

void TSelectDestDBSchemaDlg::RestorePage() {
    Bind();
    if (Dictionary->HasSchema()) SelectSchema(ContainOptions->GetSchema());
    const std::string loadType = ContainOptions->GetLoadType();
    int index = -1;
    // Maps the saved name to its radio index: a match breaks with index at its position, and a
    // miss on the last name resets index to -1, so "Upsert" gives 2, "Struct Only" gives 3 (the
    // break comes before the reset), and an unknown name gives -1.
    for (const char* t : {"Replace", "Append", "Upsert", "Struct Only"}) {
        ++index;
        if (loadType == t) break;
        if (index == 3) index = -1;
    }
    rgConvertType->SetItemIndex(loadType.empty() ? -1 : index);
    // Refilled here because SelectSchema changed the combo under Filling.
    FillTableList();
}

void TSelectDestDBSchemaDlg::SavePage() {
    Bind();
    // A catalog without schemas stores an empty schema name.
    ContainOptions->SetSchema(cbbDestSchema->isVisible() || Dictionary->HasSchema() ? cbbDestSchema->Text()
                                                                                    : "");
    static const char* const kTypes[] = {"Replace", "Append", "Upsert", "Struct Only"};
    const int i = rgConvertType->ItemIndex();
    // The radio index is saved as its name; no selection (-1) saves an empty load type, which
    // RestorePage turns back into no selection.
    ContainOptions->SetLoadType(i >= 0 && i < 4 ? kTypes[i] : "");
    ContainOptions->Refresh();
}

void TSelectDestDBSchemaDlg::NextButtonClicked() {
    // Index 2 is Upsert: a non-empty refusal for the target's DB type keeps the user on this page.
    if (rgConvertType->ItemIndex() == 2) {
        const std::string refusal = UpsertRefusalForTarget(TDBGlobalStore::DestDBObjectFactory->GetDBType());
        if (!refusal.empty()) {
            ShowMessage(refusal, this);
            return;
        }
    }
    // "Replace" empties every existing table the run writes to: the user confirms it first.
    if (rgConvertType->ItemIndex() == 0 && !ConfirmReplaceLoadType(this)) return;
    NextClick();
}

// ---- TItemMapDlg --------------------------------------------------------------------------------

TItemMapDlg::TItemMapDlg() : TWizardDlg("ItemMapDlg"), FieldsMapper(std::make_unique<TFieldsMapper>()) {
    QWidget* work = WorkPanel();
    auto* layout = new QVBoxLayout(work);
    grdItems = new TStringGrid(work);
    grdItems->setObjectName("grdItems");
    grdItems->SetColumns({
        TGridColumn("Include", TGridColumnKind::CheckBox, false, true, 55),
        TGridColumn("Source Item", TGridColumnKind::Text, true, true, 170),
        TGridColumn("Destination Item", TGridColumnKind::PickList, false, true, 170),
        TGridColumn("Fields", TGridColumnKind::Button, false, true, 110),
        TGridColumn("Result", TGridColumnKind::Text, true, false, 60),
        TGridColumn("Rows", TGridColumnKind::Text, true, false, 60),
    });
    grdItems->setEditTriggers(QAbstractItemView::AllEditTriggers);
    btnSelectAll = new QPushButton("Select All", work);
    btnSelectAll->setObjectName("btnSelectAll");
    btnSelectAll->setAutoDefault(false);
    btnSelectNone = new QPushButton("Select None", work);
    btnSelectNone->setObjectName("btnSelectNone");
    btnSelectNone->setAutoDefault(false);
    layout->addWidget(grdItems, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(btnSelectAll);
    row->addWidget(btnSelectNone);
    row->addStretch(1);
    layout->addLayout(row);
    OwnedMapFieldsDlg = new TMapFieldsDlg(this);

    connect(btnSelectAll, &QPushButton::clicked, this,
            [this] { Guarded([this] { CheckAllRows(*grdItems, colInclude); }); });
    connect(btnSelectNone, &QPushButton::clicked, this,
            [this] { Guarded([this] { UncheckAllRows(*grdItems, colInclude); }); });
    // The grid reports column indices that count the row-number column, hence the +1 against the
    // col constants.
    grdItems->OnButtonClick = [this](int col, int r) {
        if (col == colFields + 1) Guarded([this, r] { FieldsClick(r); });
    };
    grdItems->OnCellChanged = [this](int col, int r) {
        // Cell writes made by FillGrid and InitPage run under Filling and rebuild no fields map;
        // only a pick by the user does.
        if (col == colDestItem + 1 && !Filling) Guarded([this, r] { DestItemPicked(r); });
    };
}

TItemMapDlg::~TItemMapDlg() = default;

void TItemMapDlg::Bind() {
    if (!Session) throw Exception(ClassName() + ": no session");
    SourceSet = dynamic_cast<TNItemSourceSetOptions*>(&Session->SourceSet());
    ItemMap = dynamic_cast<TNToNItemMapOptions*>(&Session->ItemMap());
    if (!SourceSet || !ItemMap) throw Exception(ClassName() + ": the session maps no items");
    SourceColumnOptions = ItemMap->SourceColumnOptions();
    DestColumnOptions = ItemMap->DestColumnOptions();
    // The grid is rebuilt on every Bind, so entering the page shows the session's current source
    // set and item map.
    FillGrid();
    // With the Include column hidden (a file-set destination) every row is ticked, since the user
    // has no way to untick one.
    if (!grdItems->Column(colInclude).Visible) CheckAllRows(*grdItems, colInclude);
}

void TItemMapDlg::FillGrid() {
    TFillingScope scope(Filling);
    // Rebuilt from the item map on each fill, so a tick given earlier survives only through
    // ItemMap->Items.
    IncludedNames.Clear();
    // The saved destination of each source item, so a restored mapping shows what was saved.
    THashedStringList savedDest;
    for (const auto& item : ItemMap->Items) {
        if (item->Include) IncludedNames.Add(item->SourceItemName);
        // Stored as source=dest, so Values(name) finds the saved table of a source item.
        if (!item->DestItemName.empty()) savedDest.Add(item->SourceItemName + "=" + item->DestItemName);
    }
    // File-set destinations have no table to pick: the Include, Destination and Fields columns and
    // both selection buttons are hidden, and the source column takes the panel's width.
    FileSet = IsFileSetType(Session->ConvertTypeOptions().DestType);
    grdItems->SetColumnVisible(colInclude + 1, !FileSet);
    grdItems->SetColumnVisible(colDestItem + 1, !FileSet);
    grdItems->SetColumnVisible(colFields + 1, !FileSet);
    btnSelectAll->setVisible(!FileSet);
    btnSelectNone->setVisible(!FileSet);
    std::vector<std::string> pick;
    if (FileSet) {
        grdItems->setColumnWidth(colSourceItem, std::max(100, WorkPanel()->width() - 40));
    } else {
        // The tables of the schema chosen on the schema page.
        auto* set = dynamic_cast<TNItemDestSetOptions*>(&Session->DestSet());
        auto* contain = set ? dynamic_cast<TSchemaContainOptions*>(set->ContainOptions()) : nullptr;
        TDBDictionary* dictionary = TDBGlobalStore::DestDBObjectFactory
                                        ? TDBGlobalStore::DestDBObjectFactory->GetDictionary()
                                        : nullptr;
        // Without schema contain options or a dictionary, the names come from the destination
        // column options instead.
        if (contain && dictionary) {
            if (std::unique_ptr<TStringList> tables = dictionary->GetTables(contain->GetSchema()))
                pick = tables->Lines();
        } else {
            TStringList names;
            DestColumnOptions->FillDestItemNames(names);
            pick = names.Lines();
        }
        // Always appended last, so every row can fall back to a table the run creates.
        pick.push_back(kToBeCreated);
        grdItems->SetPickList(colDestItem + 1, pick);
    }
    const TStringList& names = SourceSet->GetItems();
    grdItems->SetRowCount(static_cast<int>(names.Count()) + 1);
    int row = 1;
    for (const std::string& name : names) {
        grdItems->SetCells(0, row, IntToStr(row));
        grdItems->SetCells(colInclude + 1, row, IncludedNames.IndexOf(name) >= 0 ? "1" : "0");
        grdItems->SetCells(colSourceItem + 1, row, name);
        if (!FileSet) {
            // A saved destination wins over the name made from the source; the cell takes the pick
            // list's own spelling of the first SameText match, and a name not in the list becomes
            // To Be Created, e.g. wanted "customers" against {"orders", "To Be Created"} shows To
            // Be Created.
            std::string wanted = savedDest.Values(name);
            if (wanted.empty()) wanted = DestColumnOptions->MakeDestItemName(name);
            std::string cell = kToBeCreated;
            for (const std::string& entry : pick)
                if (SameText(entry, wanted)) {
                    cell = entry;
                    break;
                }
            grdItems->SetCells(colDestItem + 1, row, cell);
            grdItems->SetCells(colFields + 1, row, "Click To Config");
        }
        ++row;
    }
}

void TItemMapDlg::InitPage() {
    Bind();
    TFillingScope scope(Filling);
    // A new page ticks each row that already maps to an existing table and builds its default
    // fields map; rows left on To Be Created keep the tick saved in the item map.
    for (int r = 1; r < grdItems->RowCount(); ++r) {
        if (IsToBeCreated(grdItems->Cells(colDestItem + 1, r))) continue;
        grdItems->SetCells(colInclude + 1, r, "1");
        if (!grdItems->Column(colInclude).Visible) continue;
        try {
            AutoConfigRow(r);
        } catch (const std::exception&) {
            // A table whose columns cannot be matched stays unticked for the user to decide.
            grdItems->SetCells(colInclude + 1, r, "0");
        }
    }
}

void TItemMapDlg::SavePage() {
    // Binds only when no entry point has bound the page yet, because Bind refills the grid and
    // would drop the user's edits.
    if (!ItemMap) Bind();
    if (FileSet) {
        // Destinations that are files take the ticked names through the source column options.
        return;
    }
    // Every row is written, ticked or not, in grid order, so each row's destination, To Be Created
    // included, and its tick come back through FillGrid on restore.
    ItemMap->Items.clear();
    for (int r = 1; r < grdItems->RowCount(); ++r) {
        auto item = std::make_unique<TItemMapItem>();
        item->Include = grdItems->Cells(colInclude + 1, r) == "1";
        item->SourceItemName = grdItems->Cells(colSourceItem + 1, r);
        item->DestItemName = grdItems->Cells(colDestItem + 1, r);
        ItemMap->Items.push_back(std::move(item));
    }
}

void TItemMapDlg::SelectRowItem(int row) {
    // Grid rows start at 1 and follow the source set's order, so row r is source item r-1; both
    // sets select the row's pair before the session's current source and dest options are read.
    SourceSet->SelectItem(row - 1);
    TReferableItems item;
    item.DestItemName = grdItems->Cells(colDestItem + 1, row);
    item.SourceItemName = grdItems->Cells(colSourceItem + 1, row);
    Session->DestSet().SelectItem(item);
}

void TItemMapDlg::AutoConfigRow(int row) {
    SelectRowItem(row);
    FieldsMapper->SourceOptions = Session->CurrentSourceOptions();
    FieldsMapper->DestOptions = Session->CurrentDestOptions();
    // Matching errors propagate: InitPage catches them and unticks the row, while DestItemPicked
    // runs inside Guarded.
    FieldsMapper->MakeDefaultFieldsMap();
    // Stored under the source item's name, the same key that FieldsClick and NextButtonClicked
    // pass to GetFieldsMap.
    DestColumnOptions->SetFieldsMap(grdItems->Cells(colSourceItem + 1, row), FieldsMapper->FieldsMap);
}

void TItemMapDlg::DestItemPicked(int row) {
    const std::string dest = grdItems->Cells(colDestItem + 1, row);
    // Choosing To Be Created clears the row's fields map, choosing a table replaces any
    // hand-edited map with the default one, and an emptied cell changes nothing.
    if (IsToBeCreated(dest))
        DestColumnOptions->SetFieldsMap(grdItems->Cells(colSourceItem + 1, row), "");
    else if (!dest.empty())
        AutoConfigRow(row);
}

void TItemMapDlg::FieldsClick(int row) {
    const std::string dest = grdItems->Cells(colDestItem + 1, row);
    if (dest.empty()) {
        ShowMessage("Please enter existing Destination Item", this);
        return;
    }
    if (IsToBeCreated(dest)) {
        // No table to map to yet: the run makes it with a column for each column of the source.
        const std::string source = grdItems->Cells(colSourceItem + 1, row);
        // Only the source side is selected, since there is no destination table to select yet.
        SourceSet->SelectItem(row - 1);
        std::string columns;
        if (TSourceOptions* options = Session->CurrentSourceOptions())
            for (const std::string& name : options->MetaColumnNames)
                columns += (columns.empty() ? "" : ", ") + name;
        ShowMessage("The table " + SourceSet->GetNewDestItemName(source) +
                        " is made by the run, with the columns of the source" +
                        (columns.empty() ? std::string(".") : ": " + columns + "."),
                    this);
        return;
    }
    SelectRowItem(row);
    const std::string source = grdItems->Cells(colSourceItem + 1, row);
    // The one dialog owned by the page is reused for every row and loaded with that row's saved
    // map each time.
    TMapFieldsDlg& dialog = *OwnedMapFieldsDlg;
    dialog.SourceOptions = Session->CurrentSourceOptions();
    dialog.DestOptions = Session->CurrentDestOptions();
    dialog.LoadFieldsMap(DestColumnOptions->GetFieldsMap(source));
    // A cancelled dialog leaves the stored map as it was.
    if (dialog.Execute()) DestColumnOptions->SetFieldsMap(source, dialog.FieldsMap);
}

// Always returns false; a row of 0 leaves the grid's current row where it is.
bool TItemMapDlg::Fail(const std::string& message, int row) {
    ShowMessage(message, this);
    SafeSetFocus(grdItems);
    if (row > 0) grdItems->SetRow(row);
    return false;
}

void TItemMapDlg::NextButtonClicked() {
    // With the Destination column hidden (file-set destinations), only source names are checked.
    const bool destShown = grdItems->Column(colDestItem).Visible;
    std::vector<int> ticked;
    for (int r = 1; r < grdItems->RowCount(); ++r)
        if (grdItems->Cells(colInclude + 1, r) == "1") ticked.push_back(r);
    if (ticked.empty()) {
        Fail("please select map items", 0);
        return;
    }
    // Checks stop at the first failing ticked row, which Fail selects.
    for (int r : ticked) {
        const std::string source = grdItems->Cells(colSourceItem + 1, r);
        const std::string dest = grdItems->Cells(colDestItem + 1, r);
        if (source.empty()) {
            Fail("please select Source Item at " + IntToStr(r), r);
            return;
        }
        if (!destShown) continue;
        if (dest.empty()) {
            Fail("please select Destination Item at " + IntToStr(r), r);
            return;
        }
        // To Be Created rows have no fields map to validate.
        if (IsToBeCreated(dest)) continue;
        std::string message;
        TFieldsMapper::Validate(DestColumnOptions->GetFieldsMap(source), message);
        if (!message.empty()) {
            Fail(message + " at " + IntToStr(r) + " - " + source + " - " + dest, r);
            return;
        }
    }
    // Every pair of ticked rows is compared, so two rows writing into one existing table are
    // refused, e.g. rows 2 and 5 both on "orders" report item #5 against #2, while any number of
    // rows may use To Be Created.
    if (destShown)
        for (size_t i = 0; i < ticked.size(); ++i)
            for (size_t k = i + 1; k < ticked.size(); ++k) {
                const std::string a = grdItems->Cells(colDestItem + 1, ticked[i]);
                const std::string b = grdItems->Cells(colDestItem + 1, ticked[k]);
                if (!IsToBeCreated(a) && SameText(a, b)) {
                    Fail("Destination item #" + IntToStr(ticked[k]) +
                             " should not same as Destination item #" + IntToStr(ticked[i]) +
                             " please change it.",
                         ticked[k]);
                    return;
                }
            }
    NextClick();
}

}  // namespace quorlix
