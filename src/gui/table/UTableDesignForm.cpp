/*
 * Builds the layout shared by the table dialogs and converts between the two grids and a
 * TTableDesign. The constructor builds the design panel, the hidden SQL panel and the bottom row,
 * and the view switch there calls the subclass's ChangeViewChanged. GridDesign reads every data
 * row of both grids, and ShowDesign writes a design back and widens the text columns to fit.
 * ApplyCreator and ApplyDictionary adapt the data types, the visible columns, the Indexes page and
 * the schema list to the database. Grid cells are addressed with 1-based column and row numbers,
 * with row 0 as the header. Qt's column widths and current cell are 0-based, hence the "- 1"
 * wherever the two meet.
 */
#include "gui/table/UTableDesignForm.h"

#include <algorithm>
#include <initializer_list>

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include "db/catalog/UDBDictionary.h"
#include "db/dialect/UTableCreator.h"
#include "platform/rtl/UStringList.h"
#include "platform/ui/UControls.h"
#include "platform/ui/UFormUtil.h"
#include "platform/ui/UMessageBox.h"
#include "platform/ui/UStringGrid.h"

namespace quorlix {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The buttons are made without a parent; GridPage gives them one.
QToolButton* GridButton(QWidget* parent, const char* name, const char* text, const char* hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setMinimumSize(28, 28);
    // The grid keeps the focus, so that an insert lands after the row the user is on.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// A grid with its two buttons beside it.
QWidget* GridPage(QTabWidget* pages, const char* name, const QString& caption, TStringGrid* grid,
                  QToolButton* insert, QToolButton* remove) {
    auto* page = new QWidget(pages);
    page->setObjectName(name);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(4, 4, 4, 4);
    grid->setParent(page);
    row->addWidget(grid, 1);
    auto* buttons = new QVBoxLayout;
    insert->setParent(page);
    remove->setParent(page);
    buttons->addWidget(insert);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    row->addLayout(buttons);
    pages->addTab(page, caption);
    return page;
}

std::vector<std::string> Lines(const TStringList& list) { return {list.begin(), list.end()}; }

// Catalog types such as "character varying(40)" or "timestamp without time zone" are wider than
// the designed column: the column grows to show them whole (never shrinks, at most 320 px).
void WidenToContents(TStringGrid* grid, std::initializer_list<int> gridColumns) {
    // col is a 1-based grid column; view is the matching 0-based Qt column.
    for (int col : gridColumns) {
        const int view = col - 1;
        int text = 0;
        // Starts at row 1 so the header text does not count.
        for (int r = 1; r < grid->RowCount(); ++r)
            text = std::max(text, grid->fontMetrics().horizontalAdvance(Q(grid->Cells(col, r))));
        // Adds 16 px of padding, capped at 320. For example, text measuring 180 px gives 196,
        // which widens a 120 px column. Text measuring 400 px gives 320. A result below the
        // current width changes nothing.
        const int wanted = std::min(text + 16, 320);
        if (wanted > grid->columnWidth(view)) grid->setColumnWidth(view, wanted);
    }
}

// The pick list's longest item shows whole in the column, beside the arrow of the cell's editor
// (never shrinks, at most 320 px).
void WidenToItems(TStringGrid* grid, int col, const std::vector<std::string>& items) {
    // Leaves room for the editor's drop-down arrow: the scroll bar width plus 16 px.
    const int arrow = grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 16;
    int text = 0;
    for (const std::string& item : items)
        text = std::max(text, grid->fontMetrics().horizontalAdvance(Q(item)));
    const int wanted = std::min(text + arrow, 320);
    if (wanted > grid->columnWidth(col - 1)) grid->setColumnWidth(col - 1, wanted);
}

}  // namespace

// Builds all widgets with the grid columns in a fixed order. With withIds, one extra column goes
// after the visible ones in each grid.
TTableDesignForm::TTableDesignForm(QWidget* parent, bool withIds) : QDialog(parent), WithIds(withIds) {
    setMinimumSize(720, 560);
    resize(720, 560);
    auto* outer = new QVBoxLayout(this);

    pnlDesign = new QWidget(this);
    pnlDesign->setObjectName("pnlDesign");
    auto* design = new QVBoxLayout(pnlDesign);
    design->setContentsMargins(0, 0, 0, 0);
    Top = new QHBoxLayout;
    lblSchema = new QLabel("Schema", pnlDesign);
    lblSchema->setObjectName("lblSchema");
    cbbSchema = new TPickComboBox(pnlDesign);
    cbbSchema->setObjectName("cbbSchema");
    cbbSchema->setMinimumWidth(140);
    lblSchema->setBuddy(cbbSchema);
    lblTableName = new QLabel("Table Name", pnlDesign);
    lblTableName->setObjectName("lblTableName");
    edtTableName = new QLineEdit(pnlDesign);
    edtTableName->setObjectName("edtTableName");
    edtTableName->setMinimumWidth(180);
    lblTableName->setBuddy(edtTableName);
    Top->addWidget(lblSchema);
    Top->addWidget(cbbSchema);
    Top->addSpacing(12);
    Top->addWidget(lblTableName);
    Top->addWidget(edtTableName, 1);
    design->addLayout(Top);

    pcTable = new QTabWidget(pnlDesign);
    pcTable->setObjectName("pcTable");
    // Made without a parent; GridPage reparents the grid onto its page.
    grdColumns = new TStringGrid;
    grdColumns->setObjectName("grdColumns");
    std::vector<TGridColumn> columns = {
        {"Field Name", TGridColumnKind::Text, false, true, 140},
        {"Data Type", TGridColumnKind::PickListEditable, false, true, 120},
        {"Default", TGridColumnKind::Text, false, true, 85},
        {"Not Null", TGridColumnKind::CheckBox, false, true, 58},
        {"Primary Key", TGridColumnKind::CheckBox, false, true, 75},
        {"Auto Increament", TGridColumnKind::CheckBox, false, true, 105},
    };
    // Appended last, so the visible columns keep the same positions whether or not ids are used.
    if (WithIds) columns.push_back({"ColumnID", TGridColumnKind::Text, true, false});
    grdColumns->SetColumns(columns);
    grdIndexes = new TStringGrid;
    grdIndexes->setObjectName("grdIndexes");
    std::vector<TGridColumn> indexes = {
        {"Index Name", TGridColumnKind::Text, false, true, 200},
        {"Columns", TGridColumnKind::Text, false, true, 240},
        {"Index Type", TGridColumnKind::PickList, false, true, 120, {"UNIQUE", "NON_UNIQUE"}},
    };
    if (WithIds) indexes.push_back({"IndexID", TGridColumnKind::Text, true, false});
    grdIndexes->SetColumns(indexes);
    btnInsertColumn = GridButton(nullptr, "btnInsertColumn", "+", "Insert Column");
    btnDeleteColumn = GridButton(nullptr, "btnDeleteColumn", "\xE2\x88\x92", "Delete Column");
    btnInsertIndex = GridButton(nullptr, "btnInsertIndex", "+", "Insert Column");
    btnDeleteIndex = GridButton(nullptr, "btnDeleteIndex", "\xE2\x88\x92", "Delete Column");
    tsColumns = GridPage(pcTable, "tsColumns", "Columns", grdColumns, btnInsertColumn, btnDeleteColumn);
    tsIndexes = GridPage(pcTable, "tsIndexes", "Indexes", grdIndexes, btnInsertIndex, btnDeleteIndex);
    design->addWidget(pcTable, 1);
    outer->addWidget(pnlDesign, 1);

    pnlSql = new QWidget(this);
    pnlSql->setObjectName("pnlSql");
    auto* sql = new QVBoxLayout(pnlSql);
    sql->setContentsMargins(0, 0, 0, 0);
    synSql = new QsciScintilla(pnlSql);
    synSql->setObjectName("synSql");
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    auto* lexer = new QsciLexerSQL(synSql);
    lexer->setDefaultFont(fixed);
    lexer->setFont(fixed);
    synSql->setLexer(lexer);
    synSql->setFont(fixed);
    synSql->setUtf8(true);
    synSql->setMarginWidth(0, QFontMetrics(fixed).horizontalAdvance("0000"));
    synSql->setMarginLineNumbers(0, true);
    sql->addWidget(synSql);
    // Only one panel shows at a time; the SQL panel waits until the view switch selects it.
    pnlSql->hide();
    outer->addWidget(pnlSql, 1);

    Buttons = new QHBoxLayout;
    cbbChangeView = new TPickComboBox(this);
    cbbChangeView->setObjectName("cbbChangeView");
    // Item 0 is the form view and item 1 the SQL view, matching ShowDesignView and ShowSqlPanel.
    cbbChangeView->SetItems({"View Form", "View SQL"});
    cbbChangeView->SetItemIndex(0);
    Buttons->addWidget(cbbChangeView);
    Buttons->addStretch(1);
    outer->addLayout(Buttons);
    // QComboBox::activated fires only on a user's choice, so the SetItemIndex calls in
    // ShowDesignView and ShowSqlPanel do not call ChangeViewChanged again.
    connect(cbbChangeView, &QComboBox::activated, this, [this] { Guarded([this] { ChangeViewChanged(); }); });
}

// Rows are not filtered here: a blank row becomes a column or index with empty fields, for the
// subclass's checks to judge.
TTableDesign TTableDesignForm::GridDesign() const {
    TTableDesign d;
    for (int r = 1; r < grdColumns->RowCount(); ++r) {
        TDesignColumn c;
        c.Name = grdColumns->Cells(gcFieldName, r);
        c.DataType = grdColumns->Cells(gcDataType, r);
        c.DefaultValue = grdColumns->Cells(gcDefault, r);
        // Any check box text other than "1", such as an empty cell, is read as "0".
        c.NotNull = grdColumns->Cells(gcNotNull, r) == "1" ? "1" : "0";
        c.PrimaryKey = grdColumns->Cells(gcPrimaryKey, r) == "1" ? "1" : "0";
        c.AutoIncrement = grdColumns->Cells(gcAutoIncrement, r) == "1" ? "1" : "0";
        if (WithIds) c.ColumnId = grdColumns->Cells(gcColumnId, r);
        d.Columns.push_back(c);
    }
    for (int r = 1; r < grdIndexes->RowCount(); ++r) {
        TDesignIndex ix;
        ix.Name = grdIndexes->Cells(gcIndexName, r);
        ix.Columns = grdIndexes->Cells(gcIndexColumns, r);
        ix.IndexType = grdIndexes->Cells(gcIndexType, r);
        if (WithIds) ix.IndexId = grdIndexes->Cells(gcIndexId, r);
        d.Indexes.push_back(ix);
    }
    return d;
}

void TTableDesignForm::ShowDesign(const TTableDesign& design) {
    grdColumns->SetRowCount(1);
    grdIndexes->SetRowCount(1);
    // Sizes to one row per column plus the header row, so an empty design leaves only the header.
    grdColumns->SetRowCount(static_cast<int>(design.Columns.size()) + 1);
    for (size_t i = 0; i < design.Columns.size(); ++i) {
        const TDesignColumn& c = design.Columns[i];
        const int r = static_cast<int>(i) + 1;
        grdColumns->SetCells(gcFieldName, r, c.Name);
        grdColumns->SetCells(gcDataType, r, c.DataType);
        grdColumns->SetCells(gcDefault, r, c.DefaultValue);
        grdColumns->SetCells(gcNotNull, r, c.NotNull);
        grdColumns->SetCells(gcPrimaryKey, r, c.PrimaryKey);
        grdColumns->SetCells(gcAutoIncrement, r, c.AutoIncrement);
        if (WithIds) grdColumns->SetCells(gcColumnId, r, c.ColumnId);
    }
    grdIndexes->SetRowCount(static_cast<int>(design.Indexes.size()) + 1);
    for (size_t i = 0; i < design.Indexes.size(); ++i) {
        const TDesignIndex& ix = design.Indexes[i];
        const int r = static_cast<int>(i) + 1;
        grdIndexes->SetCells(gcIndexName, r, ix.Name);
        grdIndexes->SetCells(gcIndexColumns, r, ix.Columns);
        grdIndexes->SetCells(gcIndexType, r, ix.IndexType);
        if (WithIds) grdIndexes->SetCells(gcIndexId, r, ix.IndexId);
    }
    // Only the text columns are widened. The check box columns keep their designed widths.
    WidenToContents(grdColumns, {gcFieldName, gcDataType, gcDefault});
    WidenToContents(grdIndexes, {gcIndexName, gcIndexColumns});
}

std::string TTableDesignForm::SqlText() const { return synSql->text().toStdString(); }

void TTableDesignForm::SetSqlText(const std::string& text) { synSql->setText(Q(text)); }

void TTableDesignForm::SetSchema(const std::string& name) { cbbSchema->SetText(name); }

void TTableDesignForm::ShowDesignView() {
    // Keeps the combo in step when the view is switched from code.
    cbbChangeView->SetItemIndex(0);
    pnlSql->hide();
    pnlDesign->show();
}

void TTableDesignForm::ShowSqlPanel() {
    cbbChangeView->SetItemIndex(1);
    pnlDesign->hide();
    pnlSql->show();
}

void TTableDesignForm::ShowPagesInOrder() {
    pcTable->setCurrentWidget(tsIndexes);
    pcTable->setCurrentWidget(tsColumns);
}

void TTableDesignForm::ApplyCreator(TTableCreator& creator) {
    // The same list fills the pick list and sets the width, so the longest type the creator offers
    // shows whole.
    grdColumns->SetPickList(gcDataType, Lines(creator.DataTypes));
    WidenToItems(grdColumns, gcDataType, Lines(creator.DataTypes));
    // Columns for features the creator does not support are hidden, not removed, so the grid
    // column numbers stay the same.
    grdColumns->SetColumnVisible(gcAutoIncrement, creator.SupportsAutoIncrement());
    grdColumns->SetColumnVisible(gcDefault, creator.SupportsDefaultValue());
    grdColumns->SetColumnVisible(gcNotNull, creator.SupportsNotNull());
    // indexOf returns -1 for a page not in the tab widget, which would not be a valid tab to hide.
    const int at = pcTable->indexOf(tsIndexes);
    if (at >= 0) pcTable->setTabVisible(at, creator.SupportsIndexes());
}

void TTableDesignForm::ApplyDictionary(TDBDictionary* dictionary) {
    // A null dictionary is treated like one without schemas: the label and combo are hidden and
    // nothing is loaded.
    const bool schemas = dictionary && dictionary->HasSchema();
    lblSchema->setVisible(schemas);
    cbbSchema->setVisible(schemas);
    if (!schemas) return;
    std::unique_ptr<TStringList> list = dictionary->GetSchemas();
    // A null schema list leaves the combo empty rather than failing.
    cbbSchema->SetItems(list ? Lines(*list) : std::vector<std::string>{});
    // A schema already selected in the dictionary wins over the connection's current one.
    cbbSchema->SetText(!dictionary->SelectedSchema.empty() ? dictionary->SelectedSchema
                                                           : dictionary->GetCurrentSchema());
    AdjustDropDownWidth(cbbSchema);
}

void TTableDesignForm::ShowDesignError(const TDesignError& error) {
    ShowMessage(error.Message, this);
    // The table-name case only needs the edit focused; there is no page or cell to select.
    if (error.Place == TDesignError::dpTableName) {
        SafeSetFocus(edtTableName);
        return;
    }
    // Any place other than the table name or the columns is treated as the indexes grid.
    const bool columns = error.Place == TDesignError::dpColumns;
    TStringGrid* grid = columns ? grdColumns : grdIndexes;
    pcTable->setCurrentWidget(columns ? tsColumns : tsIndexes);
    // Converts to Qt's 0-based cell. For example, Row 2 and Col 3 select Qt cell (1, 2). A column
    // of 0 or less selects the first column. A row outside the data rows selects no cell, but the
    // page still switches and the grid still gets focus.
    if (error.Row >= 1 && error.Row < grid->RowCount())
        grid->setCurrentCell(error.Row - 1, std::max(0, error.Col - 1));
    SafeSetFocus(grid);
}

void TTableDesignForm::SetGridsReadOnly() {
    // Each grid's columns are copied with ReadOnly set and reapplied, and editing triggers are
    // switched off as well.
    for (TStringGrid* grid : {grdColumns, grdIndexes}) {
        std::vector<TGridColumn> columns;
        for (int i = 0; i < grid->ColumnCount(); ++i) {
            TGridColumn c = grid->Column(i);
            c.ReadOnly = true;
            columns.push_back(c);
        }
        grid->SetColumns(columns);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
}

int TTableDesignForm::InsertGridRow(TStringGrid* grid, int at) {
    // Stores a value still being typed in its cell before the cells shift, so it stays with its
    // own row.
    grid->CommitEdit();
    const int last = grid->AddRow();
    // AddRow returns the new last row. For example, with data rows 1 to 3, last is 4, and an at of
    // 2 copies row 3 to 4 and row 2 to 3, then blanks row 2. An at of 0 becomes 1, and an at past
    // the end becomes 4, which appends the row.
    at = std::clamp(at, 1, last);
    for (int r = last; r > at; --r)
        for (int c = 1; c <= grid->ColumnCount(); ++c) grid->SetCells(c, r, grid->Cells(c, r - 1));
    // The hidden id column is blanked too, so an inserted row carries no identifier.
    for (int c = 1; c <= grid->ColumnCount(); ++c)
        grid->SetCells(c, at, grid->Column(c - 1).Kind == TGridColumnKind::CheckBox ? "0" : "");
    grid->SetRow(at);
    return at;
}

}  // namespace quorlix
