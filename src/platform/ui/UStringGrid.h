#pragma once
// A string grid as the forms use it: a fixed row-number column and a title row around the data
// cells, addressed as Cells(col, row) with column 0 the row numbers and row 0 the titles, so data
// starts at (1, 1). Each defined column has a kind:
// - Text: free text (read-only when ReadOnly);
// - CheckBox: a check box whose cell text is "1" (checked) or "0";
// - PickList: a drop-down that takes only the column's pick list;
// - PickListEditable: a drop-down that also takes typed text;
// - Button: a button that shows the cell text and calls OnButtonClick.
// Hidden columns keep their cells. A cell whose text is wider than the cell shows the whole text
// as its tooltip. With FitColumnsToWidth the visible columns fit their contents (at least their
// design width) and together the grid's width: the last one takes what is left over, and when the
// contents are wider than the grid every column gives up width down to its title's. GUI thread only.
#include <QTableWidget>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace quorlix {

enum class TGridColumnKind { Text, CheckBox, PickList, PickListEditable, Button };

struct TGridColumn {
    TGridColumn(std::string title = "", TGridColumnKind kind = TGridColumnKind::Text, bool readOnly = false,
                bool visible = true, int width = 0, std::vector<std::string> pickList = {})
        : Title(std::move(title)),
          Kind(kind),
          ReadOnly(readOnly),
          Visible(visible),
          Width(width),
          PickList(std::move(pickList)) {}
    std::string Title;
    TGridColumnKind Kind = TGridColumnKind::Text;
    bool ReadOnly = false;
    bool Visible = true;
    int Width = 0;  // pixels; 0 sizes the column to its contents
    std::vector<std::string> PickList;
};

class TStringGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit TStringGrid(QWidget* parent = nullptr);

    void SetColumns(const std::vector<TGridColumn>& columns);
    // The defined columns; Column(i) is grid column i + 1.
    int ColumnCount() const { return static_cast<int>(Columns.size()); }
    const TGridColumn& Column(int index) const { return Columns.at(static_cast<size_t>(index)); }
    void SetPickList(int col, const std::vector<std::string>& items);
    void SetColumnVisible(int col, bool visible);
    bool HasCheckBoxColumn() const;

    // Rows including the title row (1 = no data rows).
    int RowCount() const { return rowCount() + 1; }
    void SetRowCount(int count);
    // The new row's index.
    int AddRow();
    void DeleteRow(int row);

    std::string Cells(int col, int row) const;
    void SetCells(int col, int row, const std::string& text);
    // The current data row (1-based); 0 when none.
    int Row() const { return currentRow() + 1; }
    void SetRow(int row);
    // The grid or the editor of one of its cells has the keyboard focus.
    bool HasFocusWithin() const;
    // The cell being edited takes the editor's text and the editor closes, as when the user
    // leaves the cell (nothing when no cell is being edited). Call it before moving cell texts:
    // an open editor stays on its cell and would write its text there afterwards.
    void CommitEdit();

    // Keeps the columns fitted as described above, after every change of cells or size.
    void SetFitColumnsToWidth(bool fit);
    void FitColumns();
    // The width that shows a data column's title and every text of its cells whole, the cells'
    // margins included (grid coordinates).
    int NaturalColumnWidth(int col) const;
    // The whole text of a data cell (grid coordinates) when the cell is too narrow for it, else
    // empty: the cell's tooltip.
    std::string CellToolTip(int col, int row) const;

    // Called after the user changed a cell (typed, picked or toggled), with grid coordinates.
    std::function<void(int col, int row)> OnCellChanged;
    std::function<void(int col, int row)> OnButtonClick;

    // The grid column kind of a Qt column (for the delegates).
    const TGridColumn* ColumnOfView(int viewColumn) const;
    void ButtonClicked(int viewColumn, int viewRow);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Fits the columns once pending events have run (many cells change at a time).
    void ScheduleFit();
    int ContentWidth(int viewColumn) const;
    int TitleWidth(int viewColumn) const;
    QTableWidgetItem* NewItem(int viewColumn, const std::string& text) const;
    void ApplyColumn(int viewColumn);
    void ItemChanged(QTableWidgetItem* item);
    std::vector<TGridColumn> Columns;
    bool Filling = false;
    bool FitToWidth = false;
    bool FitPending = false;
};

}  // namespace quorlix
