#include "transfer/write/URecordList.h"

#include "platform/rtl/USysUtils.h"

namespace quorlix {

void TRecordList::Add(const TStringList& values, int64_t rowNo) {
    ++Index;
    if (static_cast<int64_t>(Lists.size()) < Index + 1) {
        auto list = std::make_unique<TStringList>();
        list->LineBreak = "_|_^_";
        Lists.push_back(std::move(list));
        RowNos.push_back(-1);
    }
    TStringList& row = *Lists[static_cast<size_t>(Index)];
    row.Assign(values);
    row.LineBreak = "_|_^_";
    RowNos[static_cast<size_t>(Index)] = rowNo;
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
