#pragma once
// TJsonReader: a JSON file as rows and columns. The records come from the file's cached layout
// reader (TJsonObjectReader) one at a time; TJsonStruct locates the data item in a record and
// collects the column names (always from the first records, in mode "Use First Item" without a
// record-on path). Three settings shape the rows:
//   DataItem  which node holds the records (see TJsonStruct for the path syntax);
//   Sublevel  how deep nested objects are flattened into "/"-joined column names;
//   RecordOn  a "/"- (or ".")-separated path of arrays inside each record whose elements multiply
//             the record into one row per element combination.
// Values: strings decoded, numbers as written, "true"/"false"/"null" (a null element or container
// too); nested objects and arrays as "{OBJECT}"/"[ARRAY]" in placeholder mode, else as their own
// compact JSON. A record whose record-on array is empty gives one row with those columns empty.
//
// RecNo (GetRecNo) is the number of rows handed out: 0 after Open, as the reader protocol says. A
// record that does not parse raises "<parser message> CR LF Can not parse JSON on line <n>" from
// Next and counts as a row; reading goes on with the next record.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/rtl/UJsonDocument.h"
#include "transfer/file/UFileReader.h"
#include "transfer/file/UJsonStruct.h"

namespace quorlix {

class TJsonObjectReader;

struct TJsonNodeFetchInfo {
    TJsonNode Node;
    int64_t Index = 0;
};

// The values of one row, by column: names outside the columns are not kept (no column shows them).
class TJsonRowValues {
public:
    void SetColumns(const TStringList& names);
    void Clear() { ++Stamp; }
    void Set(std::string_view name, const TJsonNode& node, bool placeholders);
    // Set for a member at position position of the container being read: records of one file
    // mostly list the same members in the same order, so the column of each position is
    // remembered and only checked by name.
    void SetAt(size_t position, std::string_view name, const TJsonNode& node, bool placeholders);
    void Append(std::string_view name, const TJsonNode& node, bool placeholders);
    // A record read without a tree (TJsonDocument::ScanFlatObject into FlatNames, FlatValues and
    // FlatRenamed): TakeFlat makes its members the row's values. The texts are not copied, so
    // they must stay where they are until the row is cleared (a scan's values stay valid until
    // the next scan, which comes with the next record).
    std::vector<TJsonDocument::TMemberName> FlatNames;
    std::vector<std::string_view> FlatValues;
    bool FlatRenamed = true;
    void TakeFlat();
    // The values of a row taken by TakeFlat by column (empty for a column without a member).
    const std::vector<std::string_view>& FlatByColumn() const {
        return FlatInColumnOrder ? FlatValues : ByColumn;
    }
    bool Has(size_t column) const {
        if (column >= Stamps.size()) return false;
        if (FlatStamp == Stamp) return FlatPositions[column] >= 0;
        return Stamps[column] == Stamp;
    }
    std::string_view Get(size_t column) const {
        if (FlatStamp == Stamp) return FlatByColumn()[column];
        return Values[column];
    }
    int IndexOf(std::string_view name) const;

private:
    struct THash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    int Column(std::string_view name) const;
    struct TShape {
        std::string Name;
        int Column = -1;
    };
    std::unordered_map<std::string, size_t, THash, std::equal_to<>> Index;
    std::vector<TShape> Shape;
    std::vector<std::string> Values;
    std::vector<uint64_t> Stamps;  // a value is set for the row when its stamp is the current one
    uint64_t Stamp = 1;
    // The row is a flat record when FlatStamp is the current stamp: column i then has the value
    // of member FlatPositions[i] (-1: none), as of the names of the last rebuild.
    std::vector<int> FlatPositions;
    size_t FlatPositionsCount = 0;
    bool FlatInColumnOrder = false;  // FlatPositions[i] == i for every column
    std::vector<std::string_view> ByColumn;
    uint64_t FlatStamp = 0;
};

class TJsonReader : public TFileReader {
public:
    TJsonReader();
    ~TJsonReader() override;

    // Empty: detected.
    std::string SourceEncoding;
    std::string DataItem;
    int32_t Sublevel = 1;
    std::string RecordOn;
    std::string ArrayDataMode = "Use First Item";
    std::string ArrayObjectValueMode;
    int32_t ArrayReadCount = 1000;

    bool PlaceholderMode = false;
    enum class TArrayMode { FirstItem, FlatItems, None };
    int64_t RecordCount = 0;
    int64_t ItemIndex = 0;
    int64_t ItemCount = 0;
    std::vector<TJsonNodeFetchInfo> FetchInfos;
    int64_t RecordOnFactor = 1;
    TStringList RecordOnParts;
    int64_t RowCounter = 0;
    TJsonStruct JsonStruct;

    std::shared_ptr<TJsonObjectReader> ObjectReader() const { return Objects; }

    void Open() override;
    void Close() override {}
    bool HasRow() override;
    void Next() override;
    void GotoIndex(int64_t index) override;
    int64_t GetRecNo() override { return RowCounter; }
    int64_t GetRecordCount() override { return RecordCount; }
    bool RecordCountIsEstimate() override;
    std::string GetColumnValue(int index) override;
    // TFileReader's GetValue, with the data columns read straight from the row (one call per
    // value: the row loop asks for every value of every row).
    std::string GetValue(int index) override;
    std::string FilteredValue(int index) override { return TJsonReader::GetValue(index); }
    // A data column's value as a view of the row (valid until the next Next, GotoIndex or Close).
    std::string_view FilteredValueView(int index, std::string& buffer) override {
        // A record of plain members read without a tree, the common row: one look-up.
        if (FlatRow && static_cast<size_t>(index) < RowValues.FlatByColumn().size())
            return RowValues.FlatByColumn()[static_cast<size_t>(index)];
        return ValueView(index, buffer);
    }
    std::string GetFileEncoding() override;

    bool IsValidDataItem(const std::string& item);
    std::string GetFirstDataItem();
    void PrepareStruct();

private:
    void CalcItemCount();
    void CalcRecordCount();
    void LocateCurrentRecord();
    void LocateFirstRecordOnContainer();
    bool HasMoreItems();
    bool HasMoreRecordOn() const;
    void NextDataItem();
    void ReadItemValues();
    void NextRecordOn();
    void ReadRecordOnValues();
    void AdvanceRecordOn();
    void AddNodeValues(const std::string& prefix, const TJsonNode& node, TJsonRowValues& values,
                       int32_t level);
    void AddObjectValues(const std::string& prefix, const TJsonNode& node, TJsonRowValues& values,
                         int32_t level);
    void AddArrayValues(const std::string& prefix, const TJsonNode& node, TJsonRowValues& values,
                        int32_t level);
    void FillCustomColumnValues(const std::string& path, const TJsonNode& arrayNode);
    int64_t GetFetchIndex(const std::string& path) const;
    // The record-on path with "/" between its pieces.
    bool RecordOnCovers(const std::string& path) const;

    // A data column that no file or custom column of its name stands in for.
    bool IsPlainDataColumn(int index) const;
    std::string_view ValueView(int index, std::string& buffer);
    // The value of data column column of the current row, valid until the next Next.
    std::string_view ColumnView(size_t column) const {
        if (!RecordOn.empty() && RecordOnValues.Has(column)) return RecordOnValues.Get(column);
        return RowValues.Has(column) ? RowValues.Get(column) : std::string_view();
    }

    std::shared_ptr<TJsonObjectReader> Objects;
    TJsonNode CurrentRecord;
    TJsonRowValues RowValues;
    TJsonRowValues RecordOnValues;
    std::string RecordOnPath;
    TArrayMode Mode = TArrayMode::FirstItem;
    // The data item names the file's records, read one by one (fixed at Open).
    bool RecordsItem = false;
    // Rows are the records' members, taken without a tree from records of scalar members (fixed
    // at Open); any other record is parsed into a tree and read as usual.
    bool FlatRecords = false;
    // The current row was taken by TakeFlat and has no file or custom column: its data columns
    // are RowValues.FlatByColumn().
    bool FlatRow = false;
    void ClearRow() {
        RowValues.Clear();
        FlatRow = false;
    }
};

}  // namespace quorlix
