/*
 * Open hands the inner reader a row limit and a start offset. If the inner reader lands short of
 * the start, Positioned stays false, and the first HasRow or Next walks forward to it. Every count
 * and row number is the inner reader's, shifted by SkipCount and clipped to MaxRows.
 */
#include "transfer/read/UPartRowDataReader.h"

#include <algorithm>

namespace quorlix {

TPartRowDataReader::TPartRowDataReader(TDataReader* inner, int64_t firstRow, int64_t maxRows)
    : TFilterDataReader(inner), FirstRow(firstRow), MaxRows(maxRows) {}

void TPartRowDataReader::Open() {
    Positioned = false;
    // The source is asked for the rows of the range alone, where it can be.
    if (MaxRows >= 0) Inner->LimitRows(SkipCount() + MaxRows);
    Inner->OpenAt(SkipCount());
    Positioned = Inner->GetRecNo() >= SkipCount();
}

int64_t TPartRowDataReader::GetRecordCount() {
    const int64_t total = Inner->GetRecordCount();
    if (total < 0) return -1;
    int64_t n = total - SkipCount();
    // Example: 100 inner rows with FirstRow 11 and MaxRows 50 leave 90 after the skip, clipped to
    // 50. A negative MaxRows clips every count to 0.
    if (n >= MaxRows) n = MaxRows;
    return n < 0 ? 0 : n;
}

void TPartRowDataReader::SkipToFirstRow() {
    if (Positioned) return;
    // Set before the walk, so the walk runs at most once per Open, even when the inner reader ends
    // early.
    Positioned = true;
    const int64_t skip = SkipCount();
    while (Inner->GetRecNo() < skip && Inner->HasRow()) Inner->Next();
}

bool TPartRowDataReader::HasRow() {
    SkipToFirstRow();
    return Inner->HasRow() && GetRecNo() < MaxRows;
}

void TPartRowDataReader::Next() {
    SkipToFirstRow();
    Inner->Next();
}

void TPartRowDataReader::GotoIndex(int64_t index) {
    Inner->GotoIndex(index + SkipCount());
    Positioned = true;
}

int64_t TPartRowDataReader::GetRecNo() { return Inner->GetRecNo() - SkipCount(); }

bool TPartRowDataReader::RecordCountIsEstimate() { return Inner->RecordCountIsEstimate(); }

int64_t TPartRowDataReader::CountUnreadRows() {
    const int64_t left = MaxRows - std::max<int64_t>(0, GetRecNo());
    if (left <= 0) return 0;
    int64_t unread = Inner->CountUnreadRows();
    if (unread < 0) return -1;
    // Rows the range still skips are not rows of the range.
    if (!Positioned) unread -= std::max<int64_t>(0, SkipCount() - Inner->GetRecNo());
    // Example: MaxRows 50 at row 20 leaves 30. With 100 unread inner rows and 10 still to skip, 90
    // remain, and the answer is 30.
    return std::min(std::max<int64_t>(0, unread), left);
}

}  // namespace quorlix
