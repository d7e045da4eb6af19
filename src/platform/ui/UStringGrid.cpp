/*
 * Implements TStringGrid on a QTableWidget whose Qt rows and columns hold only the data cells:
 * grid coordinates (col, row) map to Qt (col - 1, row - 1), with column 0 being the vertical
 * header and row 0 the horizontal header. The definitions in Columns decide each new item's flags
 * and check state (NewItem) and, through TGridDelegate, its editor, painting and button clicks.
 * The Filling flag marks changes made by the code, so ItemChanged reports only the user's edits to
 * OnCellChanged. Fitting is deferred by ScheduleFit to one zero-delay timer running FitColumns,
 * which splits the viewport's width with Shrink.
 */
#include "platform/ui/UStringGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>

#include "platform/rtl/USysUtils.h"
#include "platform/ui/UFormUtil.h"

namespace quorlix {

namespace {

// Holds a check-box cell's text ("1" or "0") beside its check state, since that item shows no
// text; Cells returns it and ItemChanged keeps it in step with the check.
constexpr int kRawTextRole = Qt::UserRole + 1;
// Room a cell's text needs besides its glyphs: the item view's margins on both sides (as
// CutCellText counts them) and the grid line the cell gives up.
constexpr int kCellPadding = 12 + 1;
// A title also leaves room for the header's own margins.
constexpr int kTitlePadding = 16;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Pick lists and buttons of the grid's columns.
class TGridDelegate : public QStyledItemDelegate {
public:
    explicit TGridDelegate(TStringGrid* grid) : QStyledItemDelegate(grid), Grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // Only pick-list columns get a combo box; other columns, and a view column outside the
        // definitions (null), get the default editor.
        const TGridColumn* c = Grid->ColumnOfView(index.column());
        if (c && (c->Kind == TGridColumnKind::PickList || c->Kind == TGridColumnKind::PickListEditable)) {
            auto* combo = new QComboBox(parent);
            combo->setObjectName("PickListEditor");
            combo->setEditable(c->Kind == TGridColumnKind::PickListEditable);
            for (const auto& item : c->PickList) combo->addItem(Q(item));
            // The list shows its items whole however narrow the column is.
            AdjustDropDownWidth(combo);
            return combo;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            QString text = index.data(Qt::EditRole).toString();
            int i = combo->findText(text);
            // A cell whose text is not in the list chooses nothing: moving through it must not
            // write the list's first item into it.
            combo->setCurrentIndex(i);
            // An editable list shows the foreign text as typed text instead, so closing the editor
            // unchanged matches the cell and writes nothing.
            if (i < 0 && combo->isEditable()) combo->setEditText(text);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // A limited list keeps the cell as it was when nothing of the list is chosen.
            if (!combo->isEditable() && combo->currentIndex() < 0) return;
            // An editor closed as it was opened changes nothing.
            if (combo->currentText() == index.data(Qt::EditRole).toString()) return;
            // For an editable list this may be typed text that is none of the items.
            model->setData(index, combo->currentText(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const TGridColumn* c = Grid->ColumnOfView(index.column());
        // Button cells are drawn as a raised push button inset one pixel within the cell, with the
        // cell text as its label; the default item painting is skipped.
        if (c && c->Kind == TGridColumnKind::Button) {
            QStyleOptionButton button;
            button.rect = option.rect.adjusted(1, 1, -1, -1);
            button.text = index.data(Qt::DisplayRole).toString();
            button.state = QStyle::State_Enabled | QStyle::State_Raised;
            QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter);
            return;
        }
        QStyledItemDelegate::paint(painter, option, index);
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        const TGridColumn* c = Grid->ColumnOfView(index.column());
        // A left-button release on a button cell counts as a click; returning true marks the event
        // as handled by the delegate.
        if (c && c->Kind == TGridColumnKind::Button && event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            Grid->ButtonClicked(index.column(), index.row());
            return true;
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    TStringGrid* Grid;
};

}  // namespace

TStringGrid::TStringGrid(QWidget* parent) : QTableWidget(parent) {
    // The grid is the delegate's parent and so owns it.
    setItemDelegate(new TGridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setVisible(true);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setHighlightSections(false);
    // One line per cell, cut at its end ("YYYY-MM-DD HH24:MI:S…"), the whole text in the tooltip.
    setWordWrap(false);
    ShowCutCellTexts(*this);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // Every item change, check toggles included, goes to ItemChanged, which ignores those made
    // while Filling is set.
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) { ItemChanged(item); });
    // A row's number pressed makes its row the current one (under single-item selection the view
    // alone leaves the current row where it was), in the column the user was in.
    connect(verticalHeader(), &QHeaderView::sectionPressed, this,
            [this](int row) { setCurrentCell(row, std::max(0, currentColumn())); });
}

// Maps a Qt column to its definition; null for a negative column or one past the defined columns.
const TGridColumn* TStringGrid::ColumnOfView(int viewColumn) const {
    return viewColumn >= 0 && viewColumn < ColumnCount() ? &Columns[static_cast<size_t>(viewColumn)]
                                                         : nullptr;
}

bool TStringGrid::HasCheckBoxColumn() const {
    for (const auto& c : Columns)
        if (c.Kind == TGridColumnKind::CheckBox) return true;
    return false;
}

void TStringGrid::SetColumns(const std::vector<TGridColumn>& columns) {
    Columns = columns;
    // Filling stays set while the items are rebuilt, so ItemChanged does not report them as the
    // user's edits.
    Filling = true;
    // Qt's column count follows the definitions: defining fewer columns drops the extra Qt columns
    // along with their cells.
    setColumnCount(ColumnCount());
    for (int i = 0; i < ColumnCount(); ++i) {
        setHorizontalHeaderItem(i, new QTableWidgetItem(Q(Columns[static_cast<size_t>(i)].Title)));
        ApplyColumn(i);
    }
    Filling = false;
    ScheduleFit();
}

void TStringGrid::SetFitColumnsToWidth(bool fit) {
    FitToWidth = fit;
    // Stretching of the last section is turned off either way; when fitting, FitColumns gives the
    // leftover width to the last visible column itself.
    horizontalHeader()->setStretchLastSection(false);
    ScheduleFit();
}

void TStringGrid::ScheduleFit() {
    // Many changes in one pass of the event loop, such as SetCells over a whole table, share a
    // single fit; FitPending is cleared when that fit runs.
    if (!FitToWidth || FitPending) return;
    FitPending = true;
    QTimer::singleShot(0, this, [this] { FitColumns(); });
}

int TStringGrid::ContentWidth(int viewColumn) const {
    const TGridColumn* c = ColumnOfView(viewColumn);
    // A check-box column needs only the indicator's width, whatever its raw text is.
    if (c && c->Kind == TGridColumnKind::CheckBox)
        return style()->pixelMetric(QStyle::PM_IndicatorWidth) + kCellPadding;
    const QFontMetrics metrics = fontMetrics();
    int widest = 0;
    // Scans every row of the column, so each fit costs time in proportion to the grid's cells.
    for (int r = 0; r < rowCount(); ++r)
        if (const QTableWidgetItem* it = item(r, viewColumn))
            widest = std::max(widest, metrics.horizontalAdvance(it->text()));
    // For example, a widest text of 87 pixels gives 87 + 13 = 100.
    return widest + kCellPadding;
}

int TStringGrid::TitleWidth(int viewColumn) const {
    const TGridColumn* c = ColumnOfView(viewColumn);
    // An undefined column measures an empty title, which leaves just the 16 pixels of padding.
    return horizontalHeader()->fontMetrics().horizontalAdvance(Q(c ? c->Title : std::string())) +
           kTitlePadding;
}

int TStringGrid::NaturalColumnWidth(int col) const {
    // col is a grid column, so col 1 measures Qt column 0.
    return std::max(TitleWidth(col - 1), ContentWidth(col - 1));
}

namespace {
// Takes up to over pixels from the widths, each column in proportion to what it has above its
// floor and never below it; the pixels taken.
int Shrink(std::vector<int>& widths, const std::vector<int>& floors, int over) {
    // slack is what all the columns can give together; over is cut down to it, so no column goes
    // below its floor.
    int slack = 0;
    for (size_t k = 0; k < widths.size(); ++k) slack += std::max(0, widths[k] - floors[k]);
    over = std::min(over, slack);
    if (over <= 0) return 0;
    int taken = 0;
    std::vector<int> part(widths.size());
    for (size_t k = 0; k < widths.size(); ++k) {
        // Each share is rounded down, and the product is computed in long long so that over times
        // the margin cannot overflow int. For example, with over 10 and columns 7 and 5 above
        // their floors: slack 12, shares 5 (70/12) and 4 (50/12), taken 9.
        part[k] = static_cast<int>(static_cast<long long>(over) * std::max(0, widths[k] - floors[k]) / slack);
        taken += part[k];
    }
    // The pixels lost to rounding are taken from the last columns first, each up to what it still
    // has above its floor; because over is at most slack, taken reaches over. In the example
    // above, the second column gives one more, making the shares 5 and 5.
    for (size_t k = widths.size(); k-- > 0 && taken < over;) {  // what rounding left over
        const int more = std::min(over - taken, widths[k] - floors[k] - part[k]);
        if (more > 0) {
            part[k] += more;
            taken += more;
        }
    }
    for (size_t k = 0; k < widths.size(); ++k) widths[k] -= part[k];
    return taken;
}
}  // namespace

void TStringGrid::FitColumns() {
    // Cleared first, so a change made after this fit starts schedules a new one.
    FitPending = false;
    if (!FitToWidth) return;
    std::vector<int> visible;
    for (int i = 0; i < ColumnCount(); ++i)
        if (!isColumnHidden(i)) visible.push_back(i);
    // With no visible column there is nothing to fit, and widths.back() below would have no
    // element.
    if (visible.empty()) return;
    // Each column wants its design width, its title and its widest text; it gives up first what
    // its design width adds to its texts, then its texts down to its title.
    std::vector<int> widths, natural, titles;
    int total = 0;
    for (int i : visible) {
        const TGridColumn& c = Columns[static_cast<size_t>(i)];
        titles.push_back(TitleWidth(i));
        natural.push_back(std::max(titles.back(), ContentWidth(i)));
        widths.push_back(std::max(c.Width, natural.back()));
        total += widths.back();
    }
    // The visible columns share the viewport's width, which excludes the vertical header and the
    // scroll bar.
    const int available = viewport()->width();
    if (total <= available) {
        // For example, widths 100 and 150 in a 400-pixel viewport make the last column 300.
        widths.back() += available - total;  // the last column takes what is left
    } else {
        const int over = total - available;
        // Two passes: first each column shrinks toward its natural width, giving up only its
        // design-width surplus, then what is still over shrinks toward the titles. For example,
        // widths 200 and 100, natural 120 and 100, titles 60 and 40, viewport 200: over 100; the
        // first pass takes 80, the second takes 20 as 10 and 10, ending at 110 and 90. If the
        // titles alone are wider, the total stays above the viewport.
        Shrink(widths, titles, over - Shrink(widths, natural, over));
    }
    for (size_t k = 0; k < visible.size(); ++k) setColumnWidth(visible[k], widths[k]);
}

std::string TStringGrid::CellToolTip(int col, int row) const {
    // Row 0 is the title row and column 0 the row numbers, so neither has a tooltip, nor does a
    // hidden column.
    if (col < 1 || col > ColumnCount() || row < 1 || row >= RowCount() || isColumnHidden(col - 1)) return {};
    return CutCellText(*this, model()->index(row - 1, col - 1));
}

void TStringGrid::resizeEvent(QResizeEvent* event) {
    QTableWidget::resizeEvent(event);
    // Refits at once rather than through the timer, so the columns follow each new size as it
    // comes.
    if (FitToWidth) FitColumns();
}

void TStringGrid::ApplyColumn(int viewColumn) {
    const TGridColumn& c = Columns[static_cast<size_t>(viewColumn)];
    setColumnHidden(viewColumn, !c.Visible);
    // A design width of 0 leaves the column's current width as it is.
    if (c.Width > 0) setColumnWidth(viewColumn, c.Width);
    // Existing cells take the column's kind (their text is kept).
    for (int r = 0; r < rowCount(); ++r) {
        std::string text = Cells(viewColumn + 1, r + 1);
        // Each existing item is replaced, so its flags and check state follow the column's new
        // kind.
        setItem(r, viewColumn, NewItem(viewColumn, text));
    }
}

void TStringGrid::SetPickList(int col, const std::vector<std::string>& items) {
    // Only the definition changes; the list is read again each time createEditor makes a combo
    // box, so an editor already open keeps its old items.
    if (col >= 1 && col <= ColumnCount()) Columns[static_cast<size_t>(col - 1)].PickList = items;
}

void TStringGrid::SetColumnVisible(int col, bool visible) {
    if (col < 1 || col > ColumnCount()) return;
    Columns[static_cast<size_t>(col - 1)].Visible = visible;
    // Hiding keeps the column's items, so Cells still reads them.
    setColumnHidden(col - 1, !visible);
    ScheduleFit();
}

QTableWidgetItem* TStringGrid::NewItem(int viewColumn, const std::string& text) const {
    auto* item = new QTableWidgetItem;
    const TGridColumn* c = ColumnOfView(viewColumn);
    // Every cell is selectable; a column without a definition gets neither editing nor a check
    // box.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (c && c->Kind == TGridColumnKind::CheckBox) {
        if (!c->ReadOnly) flags |= Qt::ItemIsUserCheckable;
        item->setData(kRawTextRole, Q(text));
        // Only the exact text "1" checks the box; any other text is unchecked but is still kept as
        // the raw text.
        item->setCheckState(text == "1" ? Qt::Checked : Qt::Unchecked);
    } else {
        // Button cells are never editable, so the edit triggers open no editor over a button.
        if (c && !c->ReadOnly && c->Kind != TGridColumnKind::Button) flags |= Qt::ItemIsEditable;
        item->setText(Q(text));
    }
    item->setFlags(flags);
    return item;
}

void TStringGrid::SetRowCount(int count) {
    // count includes the title row, so a count of 1 or less leaves no data rows; for example, 5
    // gives 4 Qt rows.
    int data = std::max(0, count - 1);
    int old = rowCount();
    Filling = true;
    setRowCount(data);
    // Only the new rows get items, one per defined column, so they carry their column's flags from
    // the start; existing rows keep their cells.
    for (int r = old; r < data; ++r)
        for (int c = 0; c < ColumnCount(); ++c) setItem(r, c, NewItem(c, ""));
    Filling = false;
    ScheduleFit();
}

int TStringGrid::AddRow() {
    SetRowCount(RowCount() + 1);
    // The new row is the last grid row: a grid of 3 rows (the title row and 2 data rows) grows to
    // 4 and returns 3.
    return RowCount() - 1;
}

void TStringGrid::DeleteRow(int row) {
    // Row 0 (the title row) and rows out of range are ignored, but a fit is scheduled in either
    // case.
    if (row >= 1 && row < RowCount()) removeRow(row - 1);
    ScheduleFit();
}

std::string TStringGrid::Cells(int col, int row) const {
    // Row 0 reads the titles from the definitions, and (0, 0) is empty.
    if (row == 0) {
        if (col == 0) return {};
        const TGridColumn* c = ColumnOfView(col - 1);
        return c ? c->Title : std::string();
    }
    if (row < 1 || row >= RowCount()) return {};
    if (col == 0) {
        QTableWidgetItem* h = verticalHeaderItem(row - 1);
        // Row numbers come from the vertical header item when one was set, otherwise from the row
        // itself.
        return h ? h->text().toStdString() : IntToStr(row);
    }
    QTableWidgetItem* it = item(row - 1, col - 1);
    if (!it) return {};
    const TGridColumn* c = ColumnOfView(col - 1);
    // A check-box cell answers with its raw text, not with the item's empty display text.
    if (c && c->Kind == TGridColumnKind::CheckBox) return it->data(kRawTextRole).toString().toStdString();
    return it->text().toStdString();
}

void TStringGrid::SetCells(int col, int row, const std::string& text) {
    if (row == 0) {
        if (col >= 1 && col <= ColumnCount()) {
            Columns[static_cast<size_t>(col - 1)].Title = text;
            // The table deletes the header item that this new one replaces.
            setHorizontalHeaderItem(col - 1, new QTableWidgetItem(Q(text)));
            ScheduleFit();
        }
        return;
    }
    // Writing past the last row grows the grid until that row exists; for example, SetCells(1, 5,
    // ...) on a grid of 3 rows makes it 6.
    if (row >= RowCount()) SetRowCount(row + 1);
    Filling = true;
    // Column 0 sets the row's label in the vertical header; a column past the definitions is
    // ignored.
    if (col == 0)
        setVerticalHeaderItem(row - 1, new QTableWidgetItem(Q(text)));
    else if (col <= ColumnCount())
        setItem(row - 1, col - 1, NewItem(col - 1, text));
    Filling = false;
    ScheduleFit();
}

void TStringGrid::SetRow(int row) {
    // Keeps the current column, or uses column 0 when no column is current.
    if (row >= 1 && row < RowCount()) setCurrentCell(row - 1, std::max(0, currentColumn()));
}

bool TStringGrid::HasFocusWithin() const {
    const QWidget* focus = QApplication::focusWidget();
    // Also true when an open cell editor has the focus, since that editor lives inside the grid's
    // viewport.
    return focus && (focus == this || isAncestorOf(focus));
}

void TStringGrid::CommitEdit() {
    // Outside editing there is no editor to commit.
    if (state() != QAbstractItemView::EditingState) return;
    // The delegate's editor is the child of the viewport that has the focus.
    QWidget* editor = QApplication::focusWidget();
    while (editor && editor->parentWidget() != viewport()) editor = editor->parentWidget();
    if (!editor) return;
    // commitData passes the editor to the delegate's setModelData, so the pick-list rules apply
    // here too; closeEditor then ends the editing state.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TStringGrid::ItemChanged(QTableWidgetItem* item) {
    // Changes made while Filling is set are the code's own and are not reported.
    if (Filling || !item) return;
    ScheduleFit();
    const TGridColumn* c = ColumnOfView(item->column());
    if (c && c->Kind == TGridColumnKind::CheckBox) {
        QString flag = item->checkState() == Qt::Checked ? "1" : "0";
        // A change that leaves the check state matching the raw text is no toggle and is not
        // reported; when it is a toggle, writing the new flag changes the item again, and Filling
        // makes that nested call return early.
        if (item->data(kRawTextRole).toString() == flag) return;
        Filling = true;
        item->setData(kRawTextRole, flag);
        Filling = false;
    }
    if (OnCellChanged) {
        int col = item->column() + 1, row = item->row() + 1;
        // The handler gets grid coordinates, which are the Qt ones plus one, and runs through
        // Guarded.
        Guarded([&] { OnCellChanged(col, row); });
    }
}

void TStringGrid::ButtonClicked(int viewColumn, int viewRow) {
    // Grid coordinates again: Qt column 0, row 0 becomes cell (1, 1).
    if (OnButtonClick) Guarded([&] { OnButtonClick(viewColumn + 1, viewRow + 1); });
}

}  // namespace quorlix
