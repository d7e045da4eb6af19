/*
 * Turns a JSON file into rows of column values. Open prepares the structure (JsonStruct) and the
 * object reader, then counts items and record-on rows. Next takes either the next row of the
 * current record's record-on branch or the next data item, which is a record of the file or an
 * element of the container array. Values are kept in TJsonRowValues by column, and a stamp per
 * slot marks the slots written for the current row. A flat record's values are taken from scanned
 * text views without building a tree.
 */
#include "transfer/file/UJsonReader.h"

#include <algorithm>

#include "app/ULog.h"
#include "app/UStringUtils.h"
#include "app/UTextFileUtil.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/file/UJsonObjectReader.h"
#include "transfer/file/UJsonTextHelper.h"

namespace quorlix {

// ---- TJsonRowValues ----

void TJsonRowValues::SetColumns(const TStringList& names) {
    // Every per-column vector is resized to the new column count; FlatRenamed set to true makes
    // the first TakeFlat rebuild its position map.
    Index.clear();
    for (size_t i = 0; i < names.Count(); ++i) Index.emplace(names[i], i);
    Values.assign(names.Count(), std::string());
    Stamps.assign(names.Count(), 0);
    FlatPositions.assign(names.Count(), -1);
    FlatPositionsCount = 0;
    FlatInColumnOrder = false;
    FlatStamp = 0;
    FlatNames.clear();
    FlatValues.clear();
    FlatRenamed = true;
    Shape.clear();
    // Raising the stamp makes every slot's stamp older than the current one, so Append starts each
    // slot afresh instead of joining onto old text.
    ++Stamp;
}

// The same lookup as Column: -1 for a name with no column.
int TJsonRowValues::IndexOf(std::string_view name) const { return Column(name); }

int TJsonRowValues::Column(std::string_view name) const {
    const auto it = Index.find(name);
    return it == Index.end() ? -1 : static_cast<int>(it->second);
}

void TJsonRowValues::Set(std::string_view name, const TJsonNode& node, bool placeholders) {
    const int column = Column(name);
    if (column < 0) return;
    std::string& slot = Values[static_cast<size_t>(column)];
    slot.clear();
    AppendJsonNodeValueText(slot, node, placeholders);
    Stamps[static_cast<size_t>(column)] = Stamp;
}

// Shape caches the column of each member position: records whose members come in the same order
// compare names only. For example, after {"a":1,"b":2}, the next {"a":3,"b":4} looks up no column.
void TJsonRowValues::SetAt(size_t position, std::string_view name, const TJsonNode& node, bool placeholders) {
    if (position >= Shape.size()) Shape.resize(position + 1);
    TShape& shape = Shape[position];
    if (shape.Name != name) {
        shape.Name.assign(name);
        shape.Column = Column(name);
    }
    // A member with no column is skipped, but its shape stays cached, so later records skip it
    // without a lookup.
    if (shape.Column < 0) return;
    std::string& slot = Values[static_cast<size_t>(shape.Column)];
    slot.clear();
    AppendJsonNodeValueText(slot, node, placeholders);
    Stamps[static_cast<size_t>(shape.Column)] = Stamp;
}

void TJsonRowValues::TakeFlat() {
    // The position map is rebuilt only when the scanner reports renamed members or the member
    // count changes; otherwise the previous record's map is reused.
    if (FlatRenamed || FlatValues.size() != FlatPositionsCount) {
        // Members not listed (a shorter record) give no value; of two members of one name the
        // later wins, as for a record read as a tree.
        std::fill(FlatPositions.begin(), FlatPositions.end(), -1);
        for (size_t p = 0; p < FlatValues.size(); ++p) {
            const int column = Column(FlatNames[p].Text);
            if (column >= 0) FlatPositions[static_cast<size_t>(column)] = static_cast<int>(p);
        }
        FlatPositionsCount = FlatValues.size();
        FlatRenamed = false;
        // Members in the order of the columns (the columns come from the first records): the
        // values by position are the values by column.
        FlatInColumnOrder = FlatPositionsCount == FlatPositions.size();
        // Example: for columns a,b,c and a record {"b":..,"a":..}, FlatPositions is [1,0,-1] and
        // the count 2 differs from 3, so the members are not in column order.
        for (size_t c = 0; c < FlatPositions.size() && FlatInColumnOrder; ++c)
            FlatInColumnOrder = FlatPositions[c] == static_cast<int>(c);
    }
    if (!FlatInColumnOrder) {
        // Continuing the example: ByColumn becomes [FlatValues[1], FlatValues[0], empty view],
        // which are copies of the same views.
        ByColumn.resize(FlatPositions.size());
        for (size_t c = 0; c < FlatPositions.size(); ++c) {
            const int position = FlatPositions[c];
            ByColumn[c] = position < 0 ? std::string_view() : FlatValues[static_cast<size_t>(position)];
        }
    }
    // Marks the flat values as the ones taken for the current row's stamp.
    FlatStamp = Stamp;
}

void TJsonRowValues::Append(std::string_view name, const TJsonNode& node, bool placeholders) {
    const auto it = Index.find(name);
    if (it == Index.end()) return;
    std::string& slot = Values[it->second];
    // A second value for a column in the same row is joined with ';'. For example, FlatItems over
    // [1,2] gives "1;2". An empty first value is replaced rather than followed by ';'.
    if (Stamps[it->second] == Stamp && !slot.empty()) {
        slot += ';';
    } else {
        slot.clear();
        Stamps[it->second] = Stamp;
    }
    AppendJsonNodeValueText(slot, node, placeholders);
}

// ---- TJsonReader ----

TJsonReader::TJsonReader() {
    SetHasFieldNames(true);
    // Column names are exact member paths: "Name" and "name" are two columns.
    ColumnNames.SetCaseSensitive(true);
    // Column discovery in JsonStruct fills this reader's ColumnNames directly; PrepareStruct sets
    // the pointer again before each use.
    JsonStruct.ColumnNames = &ColumnNames;
}

TJsonReader::~TJsonReader() = default;

std::string TJsonReader::GetFileEncoding() {
    // Asked of the base reader once, then kept in SourceEncoding.
    if (SourceEncoding.empty()) SourceEncoding = TFileReader::GetFileEncoding();
    return SourceEncoding;
}

void TJsonReader::PrepareStruct() {
    LogSourceFileInfo();
    // An auto-detect setting is replaced by the encoding found in the file, but only when the file
    // exists.
    if (IsAutoDetectEncoding(SourceEncoding) && !SourceEncoding.empty() && FileExists(SourceFile))
        SourceEncoding = DetectFileEncoding(SourceFile);
    JsonStruct.ColumnNames = &ColumnNames;
    JsonStruct.SetFile(SourceFile, SourceEncoding);
}

bool TJsonReader::IsValidDataItem(const std::string& item) {
    // The structure is prepared again so that the answer reflects the current file and encoding.
    PrepareStruct();
    return JsonStruct.IsValidDataItem(item);
}

std::string TJsonReader::GetFirstDataItem() {
    PrepareStruct();
    return JsonStruct.GetFirstDataItem();
}

void TJsonReader::Open() {
    LogSourceFileInfo();
    InitCustomColumnValues();
    // Modes come from exact setting strings; any other ArrayDataMode text gives TArrayMode::None.
    PlaceholderMode = ArrayObjectValueMode == "[ARRAY]/{OBJECT}";
    Mode = ArrayDataMode == "Use First Item"     ? TArrayMode::FirstItem
           : ArrayDataMode == "Flat Array Items" ? TArrayMode::FlatItems
                                                 : TArrayMode::None;
    RowCounter = 0;
    RecNo = 0;
    ItemIndex = 0;
    FetchInfos.clear();
    RecordOnParts.Clear();
    RecordOnFactor = 1;
    JsonStruct.ArrayReadCount = ArrayReadCount;
    PrepareStruct();
    // Columns must be collected before RowValues and RecordOnValues are sized to them.
    JsonStruct.CollectFirstItemColumns(DataItem, Sublevel);
    Objects = JsonStruct.ObjectReader();
    RecordsItem = Objects->IsRecordsItem(DataItem);
    RowValues.SetColumns(ColumnNames);
    FlatRow = false;
    RecordOnValues.SetColumns(ColumnNames);
    // The first record is read before the item count and record-on factor are computed, so both
    // are taken from it.
    if (RecordsItem) {
        // The record-on factor is taken from the first record of the file.
        Objects->Reset();
        if (Objects->HasNext()) {
            try {
                Objects->Next();
            } catch (const EJsonParseError&) {
                // Reported when the record is read as a row.
            }
        }
    }
    CalcItemCount();
    LocateCurrentRecord();
    // The record-on container is located only when at least one item exists.
    if (ItemCount > 0) LocateFirstRecordOnContainer();
    CalcRecordCount();
    // Rewound so that the first Next reads record 0 again.
    if (RecordsItem) Objects->Reset();
    FetchInfos.clear();
    // Members of a record at the top level are set by position (SetAt) whatever the sublevel; a
    // nested member needs the tree.
    FlatRecords =
        RecordsItem && RecordOn.empty() && Mode == TArrayMode::FirstItem && JsonStruct.DataItemIsRecord();
}

void TJsonReader::CalcItemCount() {
    const TJsonNode container = JsonStruct.DataItemContainer();
    // An array counts its elements only when its first element is an object. For example,
    // [{..},{..},{..}] gives 3 items, while [1,2,3] is one item.
    if (container.IsArray())
        ItemCount = container.Count() > 0 && container.Child(0).IsObject()
                        ? static_cast<int64_t>(container.Count())
                        : 1;
    else
        ItemCount = Objects->IsRecordsDataItem(DataItem) ? Objects->RecordCount : 1;
}

void TJsonReader::CalcRecordCount() {
    CalcItemCount();
    // The factor comes from the first record only. For example, 100 records whose first "items"
    // array has 4 elements give 400 rows.
    RecordCount = RecordOn.empty() ? ItemCount : ItemCount * RecordOnFactor;
}

void TJsonReader::LocateCurrentRecord() {
    const TJsonNode container = JsonStruct.DataItemContainer();
    // Within an array container, ItemIndex picks the element; otherwise the container itself is
    // the record.
    if (container.IsArray() && static_cast<int64_t>(container.Count()) > ItemIndex &&
        container.Child(static_cast<size_t>(ItemIndex)).IsObject())
        CurrentRecord = container.Child(static_cast<size_t>(ItemIndex));
    else
        CurrentRecord = container;
}

void TJsonReader::LocateFirstRecordOnContainer() {
    if (RecordOn.empty()) return;
    RecordOnFactor = 1;
    RecordOnParts.Clear();
    FetchInfos.clear();
    // '.' separates parts only when RecordOn has a dot and no slash: "a.b" gives parts a and b,
    // while "a/b.c" gives "a" and "b.c". RecordOnPath always rejoins the parts with '/'.
    const char separator =
        RecordOn.find('/') == std::string::npos && RecordOn.find('.') != std::string::npos ? '.' : '/';
    SplitText(RecordOn, std::string(1, separator), RecordOnParts);
    RecordOnPath.clear();
    for (size_t i = 0; i < RecordOnParts.Count(); ++i) RecordOnPath += (i ? "/" : "") + RecordOnParts[i];
    TJsonNode node = CurrentRecord;
    // One fetch entry per part, each starting at index 0; descent continues through element 0. For
    // "orders/lines", with 3 orders and 2 lines in orders[0], the factor is 6. Once a part is not
    // found, every deeper entry holds an empty node.
    for (size_t i = 0; i < RecordOnParts.Count(); ++i) {
        if (node) node = node.Find(RecordOnParts[i]);
        FetchInfos.push_back({node, 0});
        if (node.IsArray()) {
            // An empty array still gives its record one row.
            RecordOnFactor *= std::max<int64_t>(static_cast<int64_t>(node.Count()), 1);
            if (i + 1 < RecordOnParts.Count()) node = node.Child(0);
        }
    }
}

bool TJsonReader::HasMoreItems() {
    if (!Objects) return false;
    if (RecordsItem) return Objects->HasNext();
    return ItemIndex < ItemCount;
}

bool TJsonReader::HasMoreRecordOn() const {
    if (RecordOn.empty() || RecordOnParts.Empty() || FetchInfos.size() < RecordOnParts.Count()) return false;
    // Scanning from the deepest level, an array level with an index below its count, or a
    // non-array level not yet taken (index at most 0), means rows remain.
    for (size_t k = FetchInfos.size(); k-- > 0;) {
        const TJsonNodeFetchInfo& f = FetchInfos[k];
        if (f.Node.IsArray()) {
            if (f.Index < static_cast<int64_t>(f.Node.Count())) return true;
        } else if (f.Index <= 0) {
            return true;
        }
    }
    return false;
}

bool TJsonReader::HasRow() { return HasMoreRecordOn() || HasMoreItems(); }

void TJsonReader::Next() {
    ClearCustomColumnValues();
    // Once a record has been read, the remaining rows of its record-on branch come before the next
    // record.
    if (ItemIndex > 0 && HasMoreRecordOn()) {
        NextRecordOn();
        RecNo = ++RowCounter;
    } else if (HasMoreItems()) {
        // The row counts even when its record does not parse, so positions name the right row.
        RecNo = ++RowCounter;
        NextDataItem();
        // The first record-on row of the new record is read at once.
        if (HasMoreRecordOn()) NextRecordOn();
    }
}

void TJsonReader::NextDataItem() {
    ClearRow();
    // Values of an earlier record's record-on branch never carry over.
    RecordOnValues.Clear();
    FetchInfos.clear();
    if (RecordsItem) {
        try {
            // Flat path: the record's text is only scanned. When every member is a scalar, its
            // values are taken as views and no tree is built.
            if (FlatRecords) {
                if (Objects->HasNext()) Objects->NextUnparsed();
                if (Objects->ScanCurrentFlat(RowValues.FlatNames, RowValues.FlatValues,
                                             RowValues.FlatRenamed)) {
                    RowValues.TakeFlat();
                    // FlatRow is set only when there are no file column names and no custom column
                    // values.
                    FlatRow = FileColumnNames.Empty() && CustomColumnValues.empty();
                    ++ItemIndex;
                    return;
                }
                // Nested members, or a fault that parsing names.
                ClearRow();
                Objects->ParseCurrent();
            } else if (Objects->HasNext()) {
                Objects->Next();
            }
        } catch (const std::exception& e) {
            // Any failure while reading becomes an Exception carrying the reader's line number;
            // the record's text goes to the debug log.
            const std::string message =
                std::string(e.what()) + "\r\nCan not parse JSON on line " + IntToStr(Objects->GetLineNo());
            TLog::Global().Debug("TJsonReader.NextDataItem, " + message);
            TLog::Global().Debug("Text: " + Objects->CurrentText);
            throw Exception(message);
        }
    }
    // The container is located again because ItemIndex or the parsed tree has changed.
    LocateCurrentRecord();
    LocateFirstRecordOnContainer();
    ReadItemValues();
    ++ItemIndex;
}

void TJsonReader::ReadItemValues() {
    ClearRow();
    AddNodeValues("", JsonStruct.DataItemContainer(), RowValues, Sublevel);
}

void TJsonReader::NextRecordOn() {
    ReadRecordOnValues();
    AdvanceRecordOn();
}

void TJsonReader::ReadRecordOnValues() {
    if (RecordOn.empty()) return;
    RecordOnValues.Clear();
    // Values under the first record-on part go into RecordOnValues with that part as prefix, one
    // level less deep than the row.
    if (FetchInfos.size() >= RecordOnParts.Count() && !FetchInfos.empty() && FetchInfos[0].Node)
        AddNodeValues(RecordOnParts[0], FetchInfos[0].Node, RecordOnValues, Sublevel - 1);
}

void TJsonReader::AdvanceRecordOn() {
    const size_t n = RecordOnParts.Count();
    if (n == 0 || FetchInfos.size() < n) return;
    // Works like an odometer. For "orders/lines" with 2 orders: (0,0)→(0,1)→(0,2). Lines are then
    // used up, so orders moves to 1 and lines restart at 0 in orders[1]. With one part, only its
    // index moves.
    ++FetchInfos[n - 1].Index;
    for (size_t k = n - 1; k >= 1; --k) {
        TJsonNodeFetchInfo& f = FetchInfos[k];
        if (f.Node.IsArray() && static_cast<int64_t>(f.Node.Count()) > f.Index) return;
        TJsonNodeFetchInfo& up = FetchInfos[k - 1];
        ++up.Index;
        if (!(up.Node.IsArray() && static_cast<int64_t>(up.Node.Count()) > up.Index)) continue;
        // The next element one level up: this level and every deeper one start again from it.
        TJsonNode node = up.Node.Child(static_cast<size_t>(up.Index));
        for (size_t j = k; j < n; ++j) {
            node = node ? node.Find(RecordOnParts[j]) : TJsonNode();
            FetchInfos[j].Node = node;
            FetchInfos[j].Index = 0;
            if (node.IsArray() && j + 1 < n) node = node.Child(0);
        }
        return;
    }
}

int64_t TJsonReader::GetFetchIndex(const std::string& path) const {
    // The level is the number of '/' in the path, so "orders/lines" is level 1; a path deeper than
    // the fetch entries gives 0.
    const size_t position = static_cast<size_t>(std::count(path.begin(), path.end(), '/'));
    return position < FetchInfos.size() ? FetchInfos[position].Index : 0;
}

bool TJsonReader::RecordOnCovers(const std::string& path) const {
    // "orders" covers "orders/lines" but "order" does not, because the prefix must end at a '/'.
    return RecordOnPath == path ||
           (RecordOnPath.size() > path.size() && RecordOnPath.compare(0, path.size(), path) == 0 &&
            RecordOnPath[path.size()] == '/');
}

void TJsonReader::AddNodeValues(const std::string& prefix, const TJsonNode& node, TJsonRowValues& values,
                                int32_t level) {
    if (!node) return;
    switch (node.Kind()) {
        case TJsonKind::Array: AddArrayValues(prefix, node, values, level); break;
        case TJsonKind::Object: AddObjectValues(prefix, node, values, level); break;
        default:
            // A scalar (null included) as the container or an element: its text under its path.
            values.Set(prefix.empty() ? JsonStruct.CurrentNodeName : prefix, node, PlaceholderMode);
    }
}

void TJsonReader::AddObjectValues(const std::string& prefix, const TJsonNode& node, TJsonRowValues& values,
                                  int32_t level) {
    std::string name;
    const size_t count = node.Count();
    // Only the row's own top level is set by member position, so positions cached in Shape match
    // the record's member order.
    const bool topLevel = prefix.empty() && &values == &RowValues;
    for (size_t i = 0; i < count; ++i) {
        const TJsonNode member = node.Child(i);
        std::string_view key = member.Name();
        if (!prefix.empty()) {
            name.assign(prefix);
            name += '/';
            name += key;
            key = name;
        }
        // Below level 2, each member, containers included, is one value: FirstItem sets it and
        // FlatItems appends it. From level 2 on, scalars are set and containers are descended one
        // level lower.
        if (level < 2) {
            if (Mode == TArrayMode::FirstItem) {
                if (topLevel)
                    values.SetAt(i, key, member, PlaceholderMode);
                else
                    values.Set(key, member, PlaceholderMode);
            } else if (Mode == TArrayMode::FlatItems) {
                values.Append(key, member, PlaceholderMode);
            }
        } else if (!member.IsContainer()) {
            if (topLevel)
                values.SetAt(i, key, member, PlaceholderMode);
            else
                values.Set(key, member, PlaceholderMode);
        } else {
            AddNodeValues(std::string(key), member, values, level - 1);
        }
    }
}

void TJsonReader::AddArrayValues(const std::string& prefix, const TJsonNode& node, TJsonRowValues& values,
                                 int32_t level) {
    const std::string& path = prefix.empty() ? JsonStruct.CurrentNodeName : prefix;
    const size_t count = node.Count();
    // The element taken: at the top level, the one at ItemIndex. Under a record-on path, the row
    // gets nothing and RecordOnValues gets the element at the current fetch index. Otherwise the
    // first element is taken.
    if (Mode == TArrayMode::FirstItem) {
        if (count == 0) return;
        TJsonNode element;
        if (prefix.empty())
            element = node.Child(static_cast<size_t>(ItemIndex));
        else if (RecordOn.empty())
            element = node.Child(0);
        else if (RecordOnCovers(path))
            element =
                &values == &RowValues ? TJsonNode() : node.Child(static_cast<size_t>(GetFetchIndex(path)));
        else
            element = node.Child(0);
        if (element) AddNodeValues(prefix, element, values, level);
    } else if (Mode == TArrayMode::FlatItems) {
        // At most kFlatArrayItems elements are taken; containers recurse under the array's path,
        // and scalars join as "a;b".
        const size_t n = std::min<size_t>(count, TJsonStruct::kFlatArrayItems);
        for (size_t i = 0; i < n; ++i) {
            const TJsonNode element = node.Child(i);
            if (element.IsContainer())
                AddNodeValues(path, element, values, level);
            else
                values.Append(path, element, PlaceholderMode);
        }
    }
    // Custom columns are checked for every array, whatever the mode.
    FillCustomColumnValues(path, node);
}

void TJsonReader::FillCustomColumnValues(const std::string& path, const TJsonNode& arrayNode) {
    if (CustomColumns->empty()) return;
    for (size_t e = 0; e < arrayNode.Count(); ++e) {
        const TJsonNode element = arrayNode.Child(e);
        if (!element.IsObject()) continue;
        const TCustomColumn* column = nullptr;
        // For each object element, the first member that FindCustomColumn matches by path and
        // value picks the column; that column's ValuePath member then gives the value.
        for (size_t m = 0; m < element.Count() && !column; ++m) {
            const TJsonNode member = element.Child(m);
            column = FindCustomColumn(path + "/" + std::string(member.Name()),
                                      JsonNodeValueText(member, PlaceholderMode), *CustomColumns);
        }
        if (!column) continue;
        for (size_t m = 0; m < element.Count(); ++m) {
            const TJsonNode member = element.Child(m);
            if (path + "/" + std::string(member.Name()) == column->ValuePath) {
                SetCustomColumnValue(column->Name, JsonNodeValueText(member, PlaceholderMode));
                break;
            }
        }
    }
}

std::string TJsonReader::GetColumnValue(int index) {
    if (index < 0) return std::string();
    return std::string(ColumnView(static_cast<size_t>(index)));
}

bool TJsonReader::IsPlainDataColumn(int index) const {
    // Direct views are used only without file column names or custom values; anything else goes
    // through the base reader.
    return index >= 0 && static_cast<size_t>(index) < ColumnNames.Count() && FileColumnNames.Empty() &&
           CustomColumnValues.empty();
}

std::string TJsonReader::GetValue(int index) {
    if (IsPlainDataColumn(index)) return std::string(ColumnView(static_cast<size_t>(index)));
    return TFileReader::GetValue(index);
}

std::string_view TJsonReader::ValueView(int index, std::string& buffer) {
    if (IsPlainDataColumn(index)) return ColumnView(static_cast<size_t>(index));
    // The view refers to buffer, so it stays valid until buffer is next assigned.
    buffer = TJsonReader::GetValue(index);
    return buffer;
}

void TJsonReader::GotoIndex(int64_t index) {
    ClearRow();
    RecordOnValues.Clear();
    FetchInfos.clear();
    RowCounter = 0;
    RecNo = 0;
    ItemIndex = 0;
    // The object reader is rewound and Next is replayed until RowCounter reaches index, so the
    // cost grows with the index. The loop stops early at the end of the data, and index 0 reads no
    // row.
    if (Objects) Objects->Reset();
    while (index > RowCounter && HasRow()) Next();
}

bool TJsonReader::RecordCountIsEstimate() {
    // With RecordOn, the factor comes from the first record only, so the count is an estimate.
    return (Objects && Objects->RecordCountIsEstimate) || !RecordOn.empty();
}

}  // namespace quorlix
