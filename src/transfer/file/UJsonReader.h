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
    void Clear() {
        ++Stamp;
        FlatUsed = 0;
    }
    void Set(std::string_view name, const TJsonNode& node, bool placeholders);
    // Set for a member at position position of the container being read: records of one file
    // mostly list the same members in the same order, so the column of each position is
    // remembered and only checked by name.
    void SetAt(size_t position, std::string_view name, const TJsonNode& node, bool placeholders);
    void Append(std::string_view name, const TJsonNode& node, bool placeholders);
    // A member of a record read without a tree (TJsonDocument::ScanFlatObject with FlatNames): its
    // text is kept in a buffer of the row.
    void SetFlat(size_t position, bool renamed, std::string_view name, std::string_view text);
    std::vector<TJsonDocument::TMemberName> FlatNames;
    bool Has(size_t column) const { return column < Stamps.size() && Stamps[column] == Stamp; }
    std::string_view Get(size_t column) const {
        if (FlatStamps[column] == Stamp)
            return std::string_view(Flat.data() + FlatSpans[column].Offset, FlatSpans[column].Size);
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
    // Values set by SetFlat: a span of Flat when the column's flat stamp is the current one.
    struct TSpan {
        size_t Offset = 0;
        size_t Size = 0;
    };
    std::vector<int> FlatColumns;  // by member position
    std::vector<TSpan> FlatSpans;
    std::vector<uint64_t> FlatStamps;
    std::string Flat;
    size_t FlatUsed = 0;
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
    static void TakeFlatMember(void* reader, size_t position, bool renamed, std::string_view name,
                               std::string_view value);
};

}  // namespace quorlix
