/*
 * Exposes a TUniDataSet as a Qt table model. Its rows are the rows fetched so far (KnownRows) and
 * its columns are the data set's fields. Every navigation or edit goes through Step, which records
 * the row count and current row and then runs the data-set call. Afterwards, even if the call
 * throws, Step reports grown or shrunk rows to Qt, repaints the old and new current rows and the
 * row header, and emits StateChanged and CurrentRowChanged. DataSetChanged resets the whole model
 * when a data set is set, and Step calls it once the data set is no longer active. BindView keeps
 * a view's current row and the data set's record in step in both directions.
 */
#include "platform/ui/UDataSetModel.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

#include <cmath>

#include "platform/dac/UUniDataSet.h"
#include "platform/rtl/UNumberText.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UFormUtil.h"

namespace quorlix {

namespace {

// Memo fields count as text: they show a placeholder only while ShowMemoText is off, and they are
// kept out of the binary placeholders.
bool IsMemoType(TFieldType t) { return t == ftMemo || t == ftWideMemo || t == ftFmtMemo || t == ftOraClob; }
bool IsNumberType(TFieldType t) {
    switch (t) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftLargeint:
        case ftAutoInc:
        case ftFloat:
        case ftCurrency:
        case ftBCD:
        case ftFMTBcd: return true;
        default: return false;
    }
}

// "#0": a whole number; "#0." followed by n "#": at most n decimals, trailing zeros dropped.
std::string FormatNumber(const TDBValue& v, const std::string& format) {
    // "#0" rounds floats to a whole number, e.g. 70.57 gives "71"; integer values are shown as
    // they are.
    if (format == "#0") {
        if (v.Kind() == TValueKind::vkInteger) return v.AsString();
        return FloatToStr(std::round(v.AsFloat()));
    }
    // The decimal count is the format length minus 3, so "#0.##" allows 2.
    if (StartsStr("#0.", format)) {
        if (v.Kind() == TValueKind::vkInteger) return v.AsString();
        // The shortest digits of the double, as far as the format's decimals reach: never the
        // noise of a fixed count of digits (70.57, not 70.56999999999999).
        return FloatToPlainStr(v.AsFloat(), static_cast<int>(format.size()) - 3);
    }
    return v.AsString();
}

}  // namespace

TDataSetModel::TDataSetModel(QObject* parent) : QAbstractTableModel(parent) {}

void TDataSetModel::SetDataSet(TUniDataSet* dataSet) {
    Data = dataSet;
    DataSetChanged();
}

void TDataSetModel::DataSetChanged() {
    beginResetModel();
    // Only fetched rows are counted; later rows are added through fetchMore or FetchTo.
    KnownRows = Data && Data->Active() ? static_cast<int>(Data->FetchedCount()) : 0;
    KnownColumns = Data && Data->Active() ? static_cast<int>(Data->FieldCount()) : 0;
    // A reset drops every custom title; an empty title means the field name is shown.
    Titles.assign(static_cast<size_t>(KnownColumns), QString());
    endResetModel();
    emit StateChanged();
    emit CurrentRowChanged(CurrentRow());
}

void TDataSetModel::SetShowMemoText(bool show) {
    if (show == ShowMemoText) return;
    ShowMemoText = show;
    // Only the shown text changes, so a dataChanged over all known cells is enough and no reset is
    // needed.
    if (KnownRows > 0 && KnownColumns > 0)
        emit dataChanged(index(0, 0), index(KnownRows - 1, KnownColumns - 1));
}

void TDataSetModel::SetColumnTitle(int column, const std::string& title) {
    if (column < 0 || column >= KnownColumns) return;
    Titles[static_cast<size_t>(column)] = QString::fromStdString(title);
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int TDataSetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : KnownRows; }

int TDataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : KnownColumns;
}

QString TDataSetModel::ValueText(const TField& field, const TDBValue& v, bool showMemoText,
                                 bool trimFixedChar) {
    const TFieldType t = field.DataType();
    // A NULL is empty in every column: the placeholders stand for values that are there.
    if (v.IsNull()) return QString();
    if (IsMemoType(t) && !showMemoText) return t == ftWideMemo ? "(WIDEMEMO)" : "(MEMO)";
    if (IsBinaryFieldType(t) && !IsMemoType(t)) {
        if (t == ftBytes) return "(BYTES)";
        if (t == ftVarBytes) return "(VARBYTES)";
        return "(BLOB)";
    }
    if (IsNumberType(t) && !field.DisplayFormat.empty() &&
        (v.Kind() == TValueKind::vkInteger || v.Kind() == TValueKind::vkFloat))
        return QString::fromStdString(FormatNumber(v, field.DisplayFormat));
    std::string s = v.AsString(t);
    // Trailing spaces are cut only when the data set's TrimFixedChar option is on, e.g. "AB   "
    // gives "AB"; a value of only spaces becomes empty.
    if ((t == ftFixedChar || t == ftFixedWideChar) && trimFixedChar) {
        size_t e = s.find_last_not_of(' ');
        s = e == std::string::npos ? std::string() : s.substr(0, e + 1);
    }
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QString TDataSetModel::DisplayText(int row, int column) const {
    if (!Data || !Data->Active() || column < 0 || static_cast<size_t>(column) >= Data->FieldCount())
        return {};
    const TField& f = Data->Fields()[static_cast<size_t>(column)];
    return ValueText(f, Data->ValueAt(static_cast<size_t>(row), column), ShowMemoText,
                     Data->Options.TrimFixedChar);
}

QVariant TDataSetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !Data || !Data->Active()) return {};
    const int col = index.column();
    // Cells past the fetched rows or the field count give no data.
    if (static_cast<size_t>(col) >= Data->FieldCount() || index.row() >= Data->FetchedCount()) return {};
    const TField& f = Data->Fields()[static_cast<size_t>(col)];
    switch (role) {
        case Qt::DisplayRole: return DisplayText(index.row(), col);
        case Qt::EditRole: {
            const TDBValue& v = Data->ValueAt(static_cast<size_t>(index.row()), col);
            // The edit text is the raw value, without placeholders, display formats or trimming,
            // so an editor starts from what is stored.
            if (v.IsNull()) return QString();
            std::string s = v.AsString(f.DataType());
            return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
        }
        case Qt::TextAlignmentRole:
            if (IsNumberType(f.DataType())) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
            return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        default: return {};
    }
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) {
        // While editing, the current row's header shows "*" for an insert and "I" for an edit;
        // every other row shows its 1-based number.
        if (Data && Data->Active() && Editing() && section == CurrentRow())
            return Data->State() == dsInsert ? QString("*") : QString("I");
        return section + 1;
    }
    if (section < 0 || section >= KnownColumns || !Data || !Data->Active() ||
        static_cast<size_t>(section) >= Data->FieldCount())
        return {};
    if (!Titles[static_cast<size_t>(section)].isEmpty()) return Titles[static_cast<size_t>(section)];
    return QString::fromStdString(Data->Fields()[static_cast<size_t>(section)].FieldName());
}

// The model's own ReadOnly flag can refuse changes the data set would allow.
bool TDataSetModel::CanModify() const { return Data && !ReadOnly && Data->CanModify(); }

bool TDataSetModel::IsEditable(int column) const {
    if (!CanModify() || column < 0 || static_cast<size_t>(column) >= Data->FieldCount()) return false;
    const TField& f = Data->Fields()[static_cast<size_t>(column)];
    if (IsBinaryFieldType(f.DataType()) && !IsMemoType(f.DataType())) return false;
    // A hidden memo is not editable, since its cell only shows a placeholder.
    if (IsMemoType(f.DataType()) && !ShowMemoText) return false;
    return Data->CanModifyField(column);
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (IsEditable(index.column())) f |= Qt::ItemIsEditable;
    return f;
}

bool TDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid()) return false;
    bool done = false;
    // done becomes true only if SetCellText returns without throwing; otherwise Qt gets false and
    // the view keeps the old text.
    Guarded([&] {
        SetCellText(index.row(), index.column(), value.toString().toStdString());
        done = true;
    });
    return done;
}

bool TDataSetModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && Data && Data->Active() && !Data->AllFetched();
}

void TDataSetModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || !Data) return;
    // Fetching goes through Step so that the new rows are announced to views with beginInsertRows.
    Guarded([&] { Step([&] { Data->FetchMore(); }); });
}

void TDataSetModel::FetchTo(int rows) {
    if (!Data || !Data->Active()) return;
    Step([&] {
        // The loop stops once a fetch returns 0 rows, even if AllFetched is still false.
        while (Data->FetchedCount() < rows && !Data->AllFetched())
            if (Data->FetchMore() == 0) break;
    });
}

void TDataSetModel::RowsGrew(int before) {
    const int now = static_cast<int>(Data->FetchedCount());
    if (now <= before) return;
    beginInsertRows(QModelIndex(), before, now - 1);
    KnownRows = now;
    endInsertRows();
}

void TDataSetModel::RowsShrank(int before) {
    const int now = Data && Data->Active() ? static_cast<int>(Data->FetchedCount()) : 0;
    if (now >= before) return;
    // The old current row is clamped into the old row range before it picks the removed row.
    const int current = std::max(0, std::min(CurrentRow(), before - 1));
    // One row goes at a time (a delete or a cancelled insert): the current one, or the last.
    int first = before - now == 1 ? std::min(current, before - 1) : now;
    beginRemoveRows(QModelIndex(), first, first + (before - now) - 1);
    KnownRows = now;
    endRemoveRows();
}

template <class F>
void TDataSetModel::Step(F&& step) {
    if (!Data) return;
    const int before = KnownRows;
    const int currentBefore = CurrentRow();
    // The work is done in TAfter's destructor, so views are also told about the changes when step
    // throws.
    struct TAfter {
        TDataSetModel& M;
        int Before, CurrentBefore;
        ~TAfter() {
            if (!M.Data || !M.Data->Active()) {
                // When the data set is closed, a single reset is sent, and only if rows were still
                // shown.
                if (M.KnownRows) M.DataSetChanged();
                return;
            }
            const int now = static_cast<int>(M.Data->FetchedCount());
            if (now > Before)
                M.RowsGrew(Before);
            else if (now < Before)
                M.RowsShrank(Before);
            if (M.KnownColumns > 0) {
                // Both the old and the new current row are repainted, e.g. rows 2 and 5 after a
                // move from 2 to 5, so each row's edit state and values show correctly.
                for (int r : {CurrentBefore, M.CurrentRow()})
                    if (r >= 0 && r < M.KnownRows)
                        emit M.dataChanged(M.index(r, 0), M.index(r, M.KnownColumns - 1));
            }
            // The whole vertical header is refreshed because the editing marker may have moved or
            // gone.
            emit M.headerDataChanged(Qt::Vertical, 0, std::max(0, M.KnownRows - 1));
            emit M.StateChanged();
            // CurrentRowChanged is sent only when the row really moved.
            if (M.CurrentRow() != CurrentBefore) emit M.CurrentRowChanged(M.CurrentRow());
        }
    } after{*this, before, currentBefore};
    step();
}

int TDataSetModel::CurrentRow() const {
    if (!Data || !Data->Active()) return -1;
    // RecNo counts from 1, model rows from 0.
    return static_cast<int>(Data->RecNo()) - 1;
}

bool TDataSetModel::Editing() const {
    return Data && Data->Active() && (Data->State() == dsEdit || Data->State() == dsInsert);
}

bool TDataSetModel::MoveTo(int row) {
    bool ok = false;
    // Active is checked inside the step because Step itself only checks that a data set is set.
    Step([&] { ok = Data->Active() && Data->MoveToRecNo(row + 1); });
    return ok;
}

void TDataSetModel::First() {
    Step([&] { Data->First(); });
}
void TDataSetModel::Prior() {
    Step([&] { Data->Prior(); });
}
void TDataSetModel::Next() {
    Step([&] {
        Data->Next();
        // Past the last row the data set is at its end; the grid keeps showing the last row.
        if (Data->Eof() && Data->FetchedCount() > 0) Data->MoveToRecNo(Data->FetchedCount());
    });
}
void TDataSetModel::Last() {
    Step([&] { Data->Last(); });
}
void TDataSetModel::Edit() {
    Step([&] { Data->Edit(); });
}
void TDataSetModel::Append() {
    Step([&] { Data->Append(); });
}
void TDataSetModel::Post() {
    // Post outside an edit does nothing and sends no notifications.
    if (!Editing()) return;
    Step([&] { Data->Post(); });
}
void TDataSetModel::Cancel() {
    Step([&] { Data->Cancel(); });
}
void TDataSetModel::Delete() {
    Step([&] { Data->Delete(); });
}

void TDataSetModel::SetCellText(int row, int column, const std::string& text) {
    if (!Data || !Data->Active()) return;
    Step([&] {
        // On the row already being edited the pending changes are kept; any other row is moved to
        // and put into Edit first, and a row that cannot be reached aborts the step with an
        // Exception.
        if (!(Editing() && CurrentRow() == row)) {
            if (!Data->MoveToRecNo(row + 1)) throw Exception("The row is no longer there.");
            Data->Edit();
        }
        Data->Fields()[static_cast<size_t>(column)].SetAsString(text);
    });
}

void TDataSetModel::SetCellValue(int row, int column, const TDBValue& value) {
    if (!Data || !Data->Active()) return;
    // Works like SetCellText, but stores a typed value instead of text.
    Step([&] {
        if (!(Editing() && CurrentRow() == row)) {
            if (!Data->MoveToRecNo(row + 1)) throw Exception("The row is no longer there.");
            Data->Edit();
        }
        Data->Fields()[static_cast<size_t>(column)].SetValue(value);
    });
}

void TDataSetModel::BindView(QAbstractItemView* view) {
    view->setModel(this);
    QItemSelectionModel* selection = view->selectionModel();
    // From view to data set: a new current row in the view moves the record, unless the change
    // came from the model itself, which Syncing marks.
    connect(selection, &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                if (Syncing || !current.isValid() || !Data || !Data->Active()) return;
                if (current.row() == CurrentRow()) return;
                Guarded([&] { MoveTo(current.row()); });
            });
    connect(this, &TDataSetModel::CurrentRowChanged, view, [this, view](int row) {
        // From data set to view: the view's current row follows the record and keeps its column.
        // Syncing stops the handler above from moving the record again.
        if (row < 0 || row >= KnownRows) return;
        QModelIndex cur = view->currentIndex();
        if (cur.isValid() && cur.row() == row) return;
        Syncing = true;
        view->setCurrentIndex(index(row, cur.isValid() ? cur.column() : 0));
        Syncing = false;
    });
}

}  // namespace quorlix
