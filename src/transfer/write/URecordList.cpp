#include "transfer/write/URecordList.h"

#include "platform/rtl/USysUtils.h"

namespace quorlix {

size_t ValuesBytes(const TStringList& values) {
    size_t bytes = 0;
    for (const std::string& value : values) bytes += value.size();
    return bytes;
}

void TRecordList::Add(const TStringList& values, int64_t rowNo) {
    ++Index;
    if (static_cast<int64_t>(Lists.size()) < Index + 1) {
        auto list = std::make_unique<TStringList>();
        list->LineBreak = "_|_^_";
        Lists.push_back(std::move(list));
        RowNos.push_back(-1);
        RowBytes.push_back(0);
    }
    TStringList& row = *Lists[static_cast<size_t>(Index)];
    row.Assign(values);
    row.LineBreak = "_|_^_";
    RowNos[static_cast<size_t>(Index)] = rowNo;
    RowBytes[static_cast<size_t>(Index)] = ValuesBytes(values);
    StoredBytes += RowBytes[static_cast<size_t>(Index)];
}

void TRecordList::Reset() {
    // A row of more than this keeps its own buffers only while its batch is held.
    constexpr size_t kKeptRowBytes = 64u << 10;
    for (int64_t i = 0; i <= Index; ++i)
        if (RowBytes[static_cast<size_t>(i)] > kKeptRowBytes) Lists[static_cast<size_t>(i)]->Clear();
    Index = -1;
    StoredBytes = 0;
}

TStringList& TRecordList::Get(int64_t i) {
    if (i < 0 || static_cast<int64_t>(Lists.size()) < i + 1) throw Exception("TRecordList RecordIndex out of range");
    return *Lists[static_cast<size_t>(i)];
}

int64_t TRecordList::RowNo(int64_t i) const {
    if (i < 0 || static_cast<int64_t>(RowNos.size()) < i + 1) throw Exception("TRecordList RecordIndex out of range");
    return RowNos[static_cast<size_t>(i)];
}

}  // namespace quorlix
