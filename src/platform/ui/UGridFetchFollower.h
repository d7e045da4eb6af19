#pragma once
// A grid over rows that come in blocks (the SQL window's data-aware grid, the data viewer) kept
// usable at any size. The grid shows the rows fetched so far; going past them fetches more as the
// view needs them (the model's fetchMore, the viewer's own block), and:
// - Ctrl+End and a drag of the vertical scroll bar to its end fetch the rest first, so that they
//   reach the real last row (the record count may say 50000 while 50 are fetched);
// - rows that come widen a column to the widest text among them, up to MaxWidth (a cut text shows
//   whole as a tooltip, ShowCutCellTexts); a column the user resized keeps the user's width.
// The follower is a child of the view and lives as long as it. GUI thread only.
#include <QObject>

#include <functional>
#include <set>

class QTableView;

namespace quorlix {

class TGridFetchFollower : public QObject {
public:
    // fetchRest fetches every row still to come into the view's model (and may raise: the error
    // goes to the program's error handler).
    TGridFetchFollower(QTableView* view, int maxWidth, std::function<void()> fetchRest);

    const int MaxWidth;
    // After the grid was filled afresh: each column as wide as its title and texts, at most MaxWidth;
    // widths the user gave are forgotten.
    void FitColumns();
    // Widens every column the user did not resize to the widest text of rows first..last (and its
    // title), at most MaxWidth; never narrows one.
    void WidenToRows(int first, int last);
    // What Ctrl+End and the scroll bar's end do: every row still to come.
    void FetchRest();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The width a cell's text needs in the view, as the view sizes a column to its contents.
    int CellWidth(int row, int column) const;

    QTableView* View;  // the parent
    std::function<void()> FetchRestStep;
    std::set<int> UserSized;  // logical columns the user resized
    bool Sizing = false;      // the follower resizes: not the user
    bool DragReachedEnd = false;
};

}  // namespace quorlix
