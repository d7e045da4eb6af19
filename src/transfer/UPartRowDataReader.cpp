/*
 * Presents a window of the inner reader's rows that starts after SkipCount() rows and holds at
 * most MaxRows, with row numbers counted from the window's start. Positioning is lazy: the first
 * HasRow or Next after Open moves the inner reader forward by calling its Next, and Open clears
 * that flag. GotoIndex moves the inner reader directly and counts as positioned, so no skipping
 * follows it.
 */
#include "transfer/UPartRowDataReader.h"

namespace quorlix {

TPartRowDataReader::TPartRowDataReader(TDataReader* inner, int64_t firstRow, int64_t maxRows)
    : TFilterDataReader(inner), FirstRow(firstRow), MaxRows(maxRows) {}

void TPartRowDataReader::Open() {
    Positioned = false;
    TFilterDataReader::Open();
}

int64_t TPartRowDataReader::GetRecordCount() {
    const int64_t total = Inner->GetRecordCount();
    if (total < 0) return -1;
    // With 100 inner rows, 30 skipped and MaxRows 50, n is 70 and is capped to 50.
    int64_t n = total - SkipCount();
    if (n >= MaxRows) n = MaxRows;
    // A skip past the inner total gives a negative n, reported as 0.
    return n < 0 ? 0 : n;
}

void TPartRowDataReader::SkipToFirstRow() {
    if (Positioned) return;
    Positioned = true;
    const int64_t skip = SkipCount();
    while (Inner->GetRecNo() < skip && Inner->HasRow()) Inner->Next();
}

bool TPartRowDataReader::HasRow() {
    SkipToFirstRow();
    // GetRecNo is relative to the window, so the cap stops after MaxRows rows.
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

}  // namespace quorlix
