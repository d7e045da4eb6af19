/*
 * Builds the Map Fields dialog and carries one fields-map string through it. LoadFieldsMap applies
 * the string to the item's SourceOptions and DestOptions through the translator, then fills one
 * grid row per source meta column from those options. OK runs CheckGrid over the include and
 * destination cells. Only when that check passes does GridToFieldsMap turn every row back into
 * FieldsMap, and the dialog closes with Accepted true. Execute clears Accepted before the modal
 * loop, so Cancel or closing the window returns false. SourceOptions and DestOptions must be set
 * before LoadFieldsMap is called.
 */
#include "gui/wizard/UMapFieldsDlg.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/wizard/UFieldsMapGrid.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UFormUtil.h"
#include "platform/ui/UMessageBox.h"
#include "platform/ui/UStringGrid.h"
#include "transfer/options/UDestOptions.h"
#include "transfer/options/UFieldsMapStringTranslator.h"
#include "transfer/options/UFieldsMapper.h"
#include "transfer/options/USourceOptions.h"

namespace quorlix {

namespace {

// Each button gets an object name and a minimum size of 75 by 25 pixels; the parent owns it
// through Qt's parent tree.
QPushButton* NewButton(QWidget* parent, const char* name, const char* text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setMinimumSize(75, 25);
    return b;
}

}  // namespace

TMapFieldsDlg::TMapFieldsDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("MapFieldsDlg");
    setWindowTitle("Map Fields");
    setMinimumSize(444, 422);
    resize(444, 422);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName("Bevel1");
    Bevel1->setFrameShape(QFrame::Box);
    Bevel1->setFrameShadow(QFrame::Sunken);
    auto* framed = new QVBoxLayout(Bevel1);
    framed->setContentsMargins(8, 8, 8, 8);
    grdFieldMap = new TStringGrid(Bevel1);
    grdFieldMap->setObjectName("grdFieldMap");
    grdFieldMap->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grdFieldMap->horizontalHeader()->setSectionsMovable(false);
    // The six columns follow the order of the col* enum, and every cell access adds 1 to those
    // constants for the row-number column, so reordering them here would shift every read and
    // write in this file.
    grdFieldMap->SetColumns({
        TGridColumn("Include", TGridColumnKind::CheckBox, false, true, 60),
        TGridColumn("Source Field", TGridColumnKind::Text, true, true, 100),
        TGridColumn("Destination Field", TGridColumnKind::PickList, false, true, 120),
        TGridColumn("Date Format", TGridColumnKind::PickListEditable, false, true, 100),
        TGridColumn("NULLIF", TGridColumnKind::Text, false, false, 0),
        TGridColumn("Is Numeric", TGridColumnKind::CheckBox, false, false, 0),
    });
    grdFieldMap->SetFitColumnsToWidth(true);  // date formats and names readable, nothing outside
    // Row 0 is the title row; this leaves one empty data row until LoadFieldsMap sizes the grid.
    grdFieldMap->SetRowCount(2);
    framed->addWidget(grdFieldMap, 1);
    auto* selection = new QHBoxLayout;
    btnSelectAll = NewButton(Bevel1, "btnSelectAll", "Select All");
    btnSelectNone = NewButton(Bevel1, "btnSelectNone", "Select None");
    selection->addWidget(btnSelectAll);
    selection->addWidget(btnSelectNone);
    selection->addStretch(1);
    framed->addLayout(selection);
    root->addWidget(Bevel1, 1);

    auto* buttons = new QHBoxLayout;
    OKBtn = NewButton(this, "OKBtn", "OK");
    CancelBtn = NewButton(this, "CancelBtn", "Cancel");
    OKBtn->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addSpacing(30);
    buttons->addWidget(CancelBtn);
    buttons->addStretch(1);
    root->addLayout(buttons);

    connect(OKBtn, &QPushButton::clicked, this, [this] { Guarded([this] { OKBtnClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { Guarded([this] { CancelBtnClick(); }); });
    connect(btnSelectAll, &QPushButton::clicked, this, [this] { Guarded([this] { btnSelectAllClick(); }); });
    connect(btnSelectNone, &QPushButton::clicked, this,
            [this] { Guarded([this] { btnSelectNoneClick(); }); });
}

void TMapFieldsDlg::LoadFieldsMap(const std::string& text) {
    // Throws before the grid is touched, so a dialog without options keeps its single empty row.
    if (!SourceOptions || !DestOptions) throw Exception("TMapFieldsDlg.LoadFieldsMap: no item options");
    // The destination pick list is set before the map is read, from the names
    // DestOptions->GetSourceFieldNames returns.
    grdFieldMap->SetPickList(colDestField + 1, DestOptions->GetSourceFieldNames().Lines());
    SetDateFormatPickList(*grdFieldMap, *DestOptions, colDateFormat);

    TFieldsMapStringTranslator translator;
    translator.SourceOptions = SourceOptions;
    translator.DestOptions = DestOptions;
    // The grid below is read back from the options this call changes, not from the text, so it
    // shows the translator's reading of the map.
    translator.FromFieldsMapString(text);

    const TStringList& meta = SourceOptions->MetaColumnNames;
    // One data row per meta column plus the title row: with 3 meta columns RowCount is 4 and data
    // rows are 1 to 3.
    grdFieldMap->SetRowCount(static_cast<int>(meta.Count()) + 1);
    for (size_t i = 0; i < meta.Count(); ++i) {
        const int row = static_cast<int>(i) + 1;
        const bool selected = SourceOptions->IsColumnSelected(static_cast<int>(i));
        grdFieldMap->SetCells(colInclude + 1, row, selected ? "1" : "0");
        grdFieldMap->SetCells(colSourceField + 1, row, meta[i]);
        // Defaults for an unselected column or one without a matching destination field: empty
        // destination and date format, Is Numeric "0".
        std::string dest, dateFormat, numeric = "0";
        // IndexOfColumn gives the column's position in the selection, which indexes the
        // destination fields; if the selection holds meta columns 0 and 2 in that order, column 2
        // gets k = 1 and shows destination field 1.
        const int k = selected ? SourceOptions->IndexOfColumn(static_cast<int>(i)) : -1;
        // Two entries naming one destination leave one field: the later entry has none of its own.
        if (k >= 0 && k < DestOptions->GetFieldCount()) {
            dest = DestOptions->GetFieldName(k);
            dateFormat = DestOptions->GetDateFormat(k);
            numeric = DestOptions->IsNumericField(k) ? "1" : "0";
        }
        grdFieldMap->SetCells(colDestField + 1, row, dest);
        grdFieldMap->SetCells(colDateFormat + 1, row, dateFormat);
        grdFieldMap->SetCells(colIsNumeric + 1, row, numeric);
    }
}

bool TMapFieldsDlg::Execute() {
    // Reset on each call, so a second Execute after an earlier OK does not report a stale true.
    Accepted = false;
    exec();
    return Accepted;
}

bool TMapFieldsDlg::CheckGrid() {
    std::vector<TColumnMapRow> rows;
    // Here any include cell other than "0" counts as ticked; GridToFieldsMap counts only "1".
    for (int row = 1; row < grdFieldMap->RowCount(); ++row)
        rows.push_back(
            {grdFieldMap->Cells(colInclude + 1, row) != "0", grdFieldMap->Cells(colDestField + 1, row)});
    // Letter case is ignored: many targets fold names, and one column would be named twice.
    const TColumnMapCheck check = CheckColumnsMap(rows, true);
    std::string message;
    switch (check.Fault) {
        case TColumnMapFault::None: return true;
        case TColumnMapFault::MissingDest:
            // For example, an included row 3 with an empty destination gives "please config
            // Destination field #3".
            message = "please config Destination field #" + IntToStr(check.Row);
            break;
        case TColumnMapFault::NoneIncluded: message = "please select fields."; break;
        case TColumnMapFault::Duplicate:
            // The message names check.Row first and check.EarlierRow second.
            message = "Destination field #" + IntToStr(check.Row) +
                      " should not same as Destination field #" + IntToStr(check.EarlierRow) +
                      " please change it.";
            break;
    }
    ShowMessage(message, this);
    // Focus comes first, then the current row moves, so the user lands on the row the message
    // names; a fault without a positive Row leaves the current row where it is.
    SafeSetFocus(grdFieldMap);
    if (check.Row > 0) grdFieldMap->SetRow(check.Row);
    return false;
}

// Every row is written, unticked ones included with Include false, so an unticked column keeps its
// destination and date format in the string.
std::string TMapFieldsDlg::GridToFieldsMap() const {
    TFieldsMapItemInfos infos;
    for (int row = 1; row < grdFieldMap->RowCount(); ++row) {
        TFieldsMapItemInfo info;
        info.Include = grdFieldMap->Cells(colInclude + 1, row) == "1";
        info.SourceField = grdFieldMap->Cells(colSourceField + 1, row);
        info.DestField = grdFieldMap->Cells(colDestField + 1, row);
        info.DateFormat = grdFieldMap->Cells(colDateFormat + 1, row);
        info.IsNumeric = grdFieldMap->Cells(colIsNumeric + 1, row) == "1";
        infos.push_back(std::move(info));
    }
    return FieldsMapItemInfosToString(infos);
}

void TMapFieldsDlg::OKBtnClick() {
    // A failed check leaves the dialog open and FieldsMap unchanged.
    if (!CheckGrid()) return;
    // FieldsMap is set before accept(), so it is ready when exec() returns in Execute.
    FieldsMap = GridToFieldsMap();
    Accepted = true;
    accept();
}

void TMapFieldsDlg::CancelBtnClick() {
    Accepted = false;
    reject();
}

void TMapFieldsDlg::btnSelectAllClick() {
    // No destination of this product accepts new fields, so empty destinations stay empty.
    CheckAllRows(*grdFieldMap, colInclude);
}

void TMapFieldsDlg::btnSelectNoneClick() { UncheckAllRows(*grdFieldMap, colInclude); }

}  // namespace quorlix
