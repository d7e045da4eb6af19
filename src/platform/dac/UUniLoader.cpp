/*
 * TUniLoader collects rows of TDBValue in Rows and passes them all to a provider loader in Load.
 * Rows that a Load or ClearRows is finished with move to Spare, and NewRow reuses them before
 * allocating new ones. Columns must be described first: every cell write checks its column against
 * Cols. The loader registers with its connection, and SetConnection unregisters from the old one
 * before registering with the new.
 */
#include "platform/dac/UUniLoader.h"

#include <iterator>

#include "platform/dac/UDBError.h"
#include "platform/dac/UServerWait.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

TUniLoader::TUniLoader(TUniConnection* connection) { SetConnection(connection); }

TUniLoader::~TUniLoader() {
    if (Conn) Conn->UnregisterLoader(this);
}

void TUniLoader::SetConnection(TUniConnection* connection) {
    // Setting the same connection again does not register twice.
    if (Conn == connection) return;
    if (Conn) Conn->UnregisterLoader(this);
    Conn = connection;
    if (Conn) Conn->RegisterLoader(this);
}

void TUniLoader::CreateColumns() {
    if (!Conn) throw EDatabaseError("Connection is not defined");
    TUniQuery q(Conn);
    q.ParamCheck = false;
    q.SetSQL("select * from " + TableName + " where 1=0");
    q.Open();
    // Cols is replaced only after Open has succeeded, so a failing query leaves the previous
    // columns in place.
    Cols.clear();
    for (size_t i = 0; i < q.FieldCount(); ++i) {
        const TField& f = q.Fields()[i];
        Cols.push_back(TLoaderColumn{f.FieldName(), f.DataType(), f.Size()});
    }
}

int TUniLoader::ColumnIndex(const std::string& name) const {
    for (size_t i = 0; i < Cols.size(); ++i)
        if (SameText(Cols[i].Name, name)) return static_cast<int>(i);
    return -1;
}

void TUniLoader::NewRow() {
    if (Spare.empty()) {
        Rows.emplace_back(Cols.size());
        return;
    }
    Rows.push_back(std::move(Spare.back()));
    Spare.pop_back();
    // Cleared here rather than when the row was put aside: the row is about to be written anyway.
    TRow& r = Rows.back();
    // A reused row keeps its texts' buffers up to kKeptTextCapacity. It is resized because Cols
    // may have changed since the row was put aside.
    for (TDBValue& v : r) v.Clear(kKeptTextCapacity);
    r.resize(Cols.size());
}

void TUniLoader::RecycleRows() {
    Spare.insert(Spare.end(), std::make_move_iterator(Rows.begin()), std::make_move_iterator(Rows.end()));
    Rows.clear();
}

TDBValue& TUniLoader::CurrentCellSlow(size_t col) {
    if (Rows.empty()) NewRow();
    // The current row is the last one, and its 1-based number is Rows.size(). This path is reached
    // when there is no row yet or the fast check failed; Cell then raises if col is out of range.
    return Cell(col, Rows.size());
}

TDBValue& TUniLoader::Cell(size_t col, size_t row) {
    if (col >= Cols.size())
        throw EDatabaseError(Format("Loader column index %d out of range", static_cast<int>(col)));
    if (row == 0) throw EDatabaseError("Loader rows are numbered from 1");
    while (Rows.size() < row) NewRow();
    TRow& r = Rows[row - 1];
    // A row can be shorter than Cols when columns were added after the row was made.
    if (r.size() < Cols.size()) r.resize(Cols.size());
    return r[col];
}

void TUniLoader::PutColumnData(const std::string& column, size_t row, const TDBValue& value) {
    int i = ColumnIndex(column);
    if (i < 0) throw EDatabaseError("Loader column '" + column + "' not found");
    PutColumnData(static_cast<size_t>(i), row, value);
}

void TUniLoader::Load() {
    if (!Conn) throw EDatabaseError("Connection is not defined");
    if (TableName.empty()) throw EDatabaseError("Loader table name is empty");
    if (Cols.empty()) throw EDatabaseError("Loader has no columns");
    if (Rows.empty()) return;
    // Short rows are padded so the provider gets one value per column in every row.
    for (auto& r : Rows)
        if (r.size() < Cols.size()) r.resize(Cols.size());
    auto loader = Conn->ProviderConnection().CreateLoader(TableName, Cols);
    const TServerWait wait(Conn->WaitBreaker());
    try {
        loader->Load(Rows);
    } catch (EDatabaseError& e) {
        // When RaiseFailure raises, RecycleRows is not reached and the rows stay in the buffer,
        // where Row(i) can still read them.
        Conn->RaiseFailure(e, wait);
    }
    RecycleRows();
}

}  // namespace quorlix
