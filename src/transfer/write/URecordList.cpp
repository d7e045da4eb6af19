#include "transfer/write/URecordList.h"

#include <algorithm>

#include "platform/rtl/USysUtils.h"

namespace quorlix {

size_t ValuesBytes(const TStringList& values) {
    size_t bytes = 0;
    for (const std::string& value : values) bytes += value.size();
    return bytes;
}

void MoveValues(TStringList& values, TStringList& into) {
    // Texts from this size on are moved; a shorter one is copied, which costs less than exchanging
    // buffers. A buffer handed back to values stays there for its next row: only small ones are
    // kept, and a large one `into` held goes rather than taking a short copy.
    constexpr size_t kMovedBytes = 64u << 10;
    const auto& lines = values.Lines();
    if (std::none_of(lines.begin(), lines.end(),
                     [](const std::string& v) { return v.size() >= kMovedBytes; })) {
        into.Assign(values);
        return;
    }
    while (into.Count() > values.Count()) into.Delete(into.Count() - 1);
    while (into.Count() < values.Count()) into.Add(std::string());
    std::string line;
    for (size_t i = 0; i < values.Count(); ++i) {
        if (values[i].size() < kMovedBytes) {
            if (into[i].capacity() >= kMovedBytes) {
                into.SwapString(i, line);
                std::string().swap(line);
            }
            into.SetString(i, values[i]);
            continue;
        }
        into.SwapString(i, line);  // the old text into line
        if (line.capacity() >= kMovedBytes) std::string().swap(line);
        line.clear();
        values.SwapString(i, line);  // its emptied buffer into values, the value into line
        into.SwapString(i, line);    // the value into its place
        line.clear();
    }
}

TStringList& TRecordList::Next(int64_t rowNo, size_t bytes, const std::vector<bool>* nulls) {
    ++Index;
    if (static_cast<int64_t>(Lists.size()) < Index + 1) {
        auto list = std::make_unique<TStringList>();
        list->LineBreak = "_|_^_";
        Lists.push_back(std::move(list));
        RowNos.push_back(-1);
        RowBytes.push_back(0);
        RowNulls.emplace_back();
    }
    RowNos[static_cast<size_t>(Index)] = rowNo;
    RowBytes[static_cast<size_t>(Index)] = bytes;
    std::vector<bool>& marks = RowNulls[static_cast<size_t>(Index)];
    if (nulls)
        marks = *nulls;
    else
        marks.clear();
    StoredBytes += bytes;
    return *Lists[static_cast<size_t>(Index)];
}

void TRecordList::Add(const TStringList& values, int64_t rowNo, const std::vector<bool>* nulls) {
    TStringList& row = Next(rowNo, ValuesBytes(values), nulls);
    row.Assign(values);
    row.LineBreak = "_|_^_";
}

void TRecordList::Take(TStringList& values, int64_t rowNo, const std::vector<bool>* nulls) {
    MoveValues(values, Next(rowNo, ValuesBytes(values), nulls));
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
    if (i < 0 || static_cast<int64_t>(Lists.size()) < i + 1)
        throw Exception("TRecordList RecordIndex out of range");
    return *Lists[static_cast<size_t>(i)];
}

const std::vector<bool>& TRecordList::Nulls(int64_t i) const {
    if (i < 0 || static_cast<int64_t>(RowNulls.size()) < i + 1)
        throw Exception("TRecordList RecordIndex out of range");
    return RowNulls[static_cast<size_t>(i)];
}

int64_t TRecordList::RowNo(int64_t i) const {
    if (i < 0 || static_cast<int64_t>(RowNos.size()) < i + 1)
        throw Exception("TRecordList RecordIndex out of range");
    return RowNos[static_cast<size_t>(i)];
}

}  // namespace quorlix
