#pragma once
// TRecordList: the rows of one batch, kept so that a failed batch can be replayed row by row.
// The string lists are kept across Reset and reused by the next batch, so a batch costs no
// allocation once the list has grown to the batch size.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/UStringList.h"

namespace quorlix {

class TRecordList {
public:
    TRecordList() = default;
    TRecordList(const TRecordList&) = delete;
    TRecordList& operator=(const TRecordList&) = delete;

    // Position of the last stored row; -1 when empty.
    int64_t Index = -1;
    // Owned; line-break text "_|_^_".
    std::vector<std::unique_ptr<TStringList>> Lists;

    void Reset() { Index = -1; }
    // Stores a copy of values as the next row; rowNo is its number in the run (-1 when unknown).
    void Add(const TStringList& values, int64_t rowNo = -1);
    // Raises "TRecordList RecordIndex out of range" beyond the stored lists.
    TStringList& Get(int64_t i);
    // The run number given to Add for row i.
    int64_t RowNo(int64_t i) const;
    // Forgets the last stored row (a row that failed before it could join the batch).
    void DropLast() {
        if (Index >= 0) --Index;
    }
    int64_t Count() const { return Index + 1; }

private:
    std::vector<int64_t> RowNos;
};

}  // namespace quorlix
