#pragma once
// The data-aware grid's model over an open data set (the form library's data source): one row per
// row the data set holds, one column per field. Rows come as the view needs them: the model asks
// the data set for the next block only when the view scrolls to the end (canFetchMore/fetchMore),
// so a result of any size opens with its first block and memory grows only as the user scrolls.
//
// Editing follows the data-aware grids: typing into a cell puts that row into edit state and
// writes the field; the row is posted when the current row changes (the view's selection model,
// see BindView), or by Post. Every change of the data set made for a window (moving, editing,
// posting, appending, deleting) goes through the model so that the views stay in step; a window
// that changes the data set itself calls DataSetChanged afterwards.
//
// Texts: NULL is empty; memo fields show "(MEMO)" ("(WIDEMEMO)") unless ShowMemoText; binary
// fields "(BLOB)", "(BYTES)" or "(VARBYTES)"; numbers with a field's DisplayFormat ("#0",
// "#0.##...") when it has one; fixed-length texts without trailing blanks when the data set trims
// them. Errors of a step go to the program's error handler (Guarded). GUI thread only.
#include <QAbstractTableModel>

#include <string>
#include <vector>

class QAbstractItemView;

namespace quorlix {

class TDBValue;
class TField;
class TUniDataSet;

class TDataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDataSetModel(QObject* parent = nullptr);

    // The data set (not owned); nullptr detaches.
    void SetDataSet(TUniDataSet* dataSet);
    TUniDataSet* DataSet() const { return Data; }
    // After the data set was opened, closed or run again.
    void DataSetChanged();

    bool ShowMemoText = false;
    void SetShowMemoText(bool show);
    // Read-only grid whatever the data set allows.
    bool ReadOnly = false;
    // A title other than the field name (until the next DataSetChanged).
    void SetColumnTitle(int column, const std::string& title);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // The text a cell shows.
    QString DisplayText(int row, int column) const;
    static QString ValueText(const TField& field, const TDBValue& value, bool showMemoText,
                             bool trimFixedChar);

    // The current row (0-based), -1 when none.
    int CurrentRow() const;
    // Makes row the current one (a pending edit of another row is posted first); false when the
    // data set has no such row. These raise the data set's errors.
    bool MoveTo(int row);
    void First();
    void Prior();
    void Next();
    void Last();
    void Edit();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    // Writes one cell: moves there, enters edit state, sets the field from text.
    void SetCellText(int row, int column, const std::string& text);
    void SetCellValue(int row, int column, const TDBValue& value);
    // Fetches until the data set holds at least rows rows (or all of them).
    void FetchTo(int rows);
    bool Editing() const;
    bool CanModify() const;

    // Keeps a view in step: the data set's current row follows the view's current row (posting a
    // pending edit when it changes), and the view's current row follows MoveTo.
    void BindView(QAbstractItemView* view);

signals:
    void CurrentRowChanged(int row);
    // Edit state, pending changes or the row count changed.
    void StateChanged();

private:
    void RowsGrew(int before);
    void RowsShrank(int before);
    // Runs a data-set step that may change the rows and keeps the model's notices right.
    template <class F>
    void Step(F&& step);
    bool IsEditable(int column) const;

    TUniDataSet* Data = nullptr;  // not owned
    int KnownRows = 0;            // rows the views were told of
    int KnownColumns = 0;
    std::vector<QString> Titles;
    bool Syncing = false;
};

}  // namespace quorlix
