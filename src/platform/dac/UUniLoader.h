#pragma once
// TUniLoader: bulk loading of rows into one table through the provider's fastest path
// (PostgreSQL COPY, MySQL LOAD DATA LOCAL from memory, a prepared insert for SQLite and InterBase).
//
// Use: set Connection and TableName (as it is written in SQL: quoted or schema-qualified as needed),
// describe the columns (Columns().push_back or CreateColumns), put values row by row, then Load.
//
// Load writes the buffered rows as one unit: all or none (inside the caller's transaction, none of
// them and the transaction still usable). On failure it raises EDatabaseError with FailedRow set to
// the 0-based index of the bad row when the client tells (-1 otherwise) and keeps the rows, so the
// caller can read them back with Row(i) and write them one by one. A load the server answers with
// a warning about a value (truncated, rounded, out of range, not stored) fails the same way: its
// rows count as written only when they were stored as sent. After a successful Load the buffer is
// empty.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dac/UUniProvider.h"

namespace quorlix {

class TUniConnection;

class TUniLoader {
public:
    explicit TUniLoader(TUniConnection* connection = nullptr);
    ~TUniLoader();
    TUniLoader(const TUniLoader&) = delete;
    TUniLoader& operator=(const TUniLoader&) = delete;

    TUniConnection* Connection() const { return Conn; }  // not owned
    void SetConnection(TUniConnection* connection);
    std::string TableName;

    std::vector<TLoaderColumn>& Columns() { return Cols; }
    // Columns := the columns of the table, read with "select * from <TableName> where 1=0".
    void CreateColumns();
    int ColumnIndex(const std::string& name) const;  // -1 when absent (letter case ignored)

    // Starts a new row (all values null) and makes it the current one.
    void NewRow();
    // Value of column col of the current row. A value passed as a temporary is moved in, not copied.
    void SetValue(size_t col, const TDBValue& value) { CurrentCell(col) = value; }
    void SetValue(size_t col, TDBValue&& value) { CurrentCell(col) = std::move(value); }
    // Value of column col of row `row` (1-based), adding rows up to it as needed.
    void PutColumnData(size_t col, size_t row, const TDBValue& value) { Cell(col, row) = value; }
    void PutColumnData(size_t col, size_t row, TDBValue&& value) { Cell(col, row) = std::move(value); }
    void PutColumnData(const std::string& column, size_t row, const TDBValue& value);

    size_t RowCount() const { return Rows.size(); }
    const TRow& Row(size_t i) const { return Rows.at(i); }
    void ClearRows() { RecycleRows(); }

    void Load();

private:
    friend class TUniConnection;
    // The cell of column col in row `row` (1-based) / in the current row, after the range checks.
    TDBValue& Cell(size_t col, size_t row);
    TDBValue& CurrentCell(size_t col) {
        if (!Rows.empty() && col < Cols.size() && col < Rows.back().size()) return Rows.back()[col];
        return CurrentCellSlow(col);
    }
    TDBValue& CurrentCellSlow(size_t col);
    // Empties Rows, keeping the rows in Spare.
    void RecycleRows();
    TUniConnection* Conn = nullptr;
    std::vector<TLoaderColumn> Cols;
    std::vector<TRow> Rows;
    // Rows a Load or ClearRows is done with, for NewRow to clear and fill again: a loader refilled
    // batch after batch reuses its rows and their texts' capacity instead of allocating them anew.
    // It holds at most the largest batch's rows; a text above kKeptTextCapacity is freed when its
    // row is reused.
    std::vector<TRow> Spare;
    static constexpr size_t kKeptTextCapacity = 64 * 1024;
};

}  // namespace quorlix
