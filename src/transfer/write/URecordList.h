#pragma once
// TRecordList: the rows of one batch, kept so that a failed batch can be replayed row by row.
// The string lists are kept across Reset and reused by the next batch, so a batch costs no
// allocation once the list has grown to the batch size; the values of a large row are let go at
// Reset, so that a list never keeps more than the rows of its largest batch.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/UStringList.h"

namespace quorlix {

// The bytes of a row's values (their texts' lengths).
size_t ValuesBytes(const TStringList& values);

// The texts of values into `into` (given as many lines): those of 64 KiB and more are moved, not
// copied, and their lines of values are left empty, in the emptied buffers `into` held (a large
// one is let go instead); shorter ones are copied.
void MoveValues(TStringList& values, TStringList& into);

class TRecordList {
public:
    TRecordList() = default;
    TRecordList(const TRecordList&) = delete;
    TRecordList& operator=(const TRecordList&) = delete;

    // Position of the last stored row; -1 when empty.
    int64_t Index = -1;
    // Owned; line-break text "_|_^_".
    std::vector<std::unique_ptr<TStringList>> Lists;

    void Reset();
    // Stores a copy of values as the next row; rowNo is its number in the run (-1 when unknown);
    // nulls: the row's null marks (TDBWriteExecutor::Nulls), kept with it; null for none.
    void Add(const TStringList& values, int64_t rowNo = -1, const std::vector<bool>* nulls = nullptr);
    // The same without a copy of large texts: they are moved in (MoveValues), and values keeps
    // its count of lines.
    void Take(TStringList& values, int64_t rowNo = -1, const std::vector<bool>* nulls = nullptr);
    // Raises "TRecordList RecordIndex out of range" beyond the stored lists.
    TStringList& Get(int64_t i);
    // The null marks given with row i (empty for none); raises as Get.
    const std::vector<bool>& Nulls(int64_t i) const;
    // The run number given to Add for row i.
    int64_t RowNo(int64_t i) const;
    // Forgets the last stored row (a row that failed before it could join the batch).
    void DropLast() {
        if (Index < 0) return;
        StoredBytes -= RowBytes[static_cast<size_t>(Index)];
        --Index;
    }
    int64_t Count() const { return Index + 1; }
    // Bytes of the values of the stored rows.
    size_t Bytes() const { return StoredBytes; }

private:
    // The list of the next row (made when new), its number, size and null marks noted.
    TStringList& Next(int64_t rowNo, size_t bytes, const std::vector<bool>* nulls);
    std::vector<int64_t> RowNos;
    std::vector<std::vector<bool>> RowNulls;
    std::vector<size_t> RowBytes;
    size_t StoredBytes = 0;
};

}  // namespace quorlix
