#pragma once
// TPartRowDataReader: a range of an inner reader's rows: it skips FirstRow - 1 rows, then delivers
// at most MaxRows rows. Row numbers (GetRecNo) count from the first delivered row; position texts
// stay the inner reader's, so error messages name the absolute source row.
//
// Positioning: GotoIndex(i) moves the inner reader to row i + FirstRow - 1. A source whose size is
// unknown (count -1, a filtered MongoDB query) is never positioned by the convert item, so the first
// HasRow or Next after Open takes and drops the skipped rows itself; the range is honoured whatever
// the source's size, and its count then stays unknown (-1).
#include "transfer/read/UFilterDataReader.h"

namespace quorlix {

class TPartRowDataReader : public TFilterDataReader {
public:
    // firstRow is 1-based (skip count + 1); a value below 1 skips nothing. A negative maxRows
    // delivers nothing.
    TPartRowDataReader(TDataReader* inner, int64_t firstRow, int64_t maxRows);

    int64_t FirstRow;
    int64_t MaxRows;

    void Open() override;
    // The inner count less the skipped rows, at most MaxRows, at least 0; -1 when the inner count
    // is unknown.
    int64_t GetRecordCount() override;
    // The inner reader has a row and fewer than MaxRows rows were delivered.
    bool HasRow() override;
    void Next() override;
    void GotoIndex(int64_t index) override;
    // The inner row number less the skipped rows.
    int64_t GetRecNo() override;
    // The inner reader's.
    bool RecordCountIsEstimate() override;
    // The inner reader's unread rows, within the range.
    int64_t CountUnreadRows() override;

private:
    int64_t SkipCount() const { return FirstRow > 1 ? FirstRow - 1 : 0; }
    // Takes the skipped rows from the inner reader unless it was positioned since Open.
    void SkipToFirstRow();
    bool Positioned = false;
};

}  // namespace quorlix
