#pragma once
// TJsonStruct: where the records of a JSON file are (the data item container), which data items the
// file offers, and the column names of a data item, collected from sample records.
//
// Data item path: pieces separated by "|"; a piece is a member name (a "/"-separated path is
// allowed), or "{}" / "[]" (the records or the root; skipped), optionally followed by "^" and
// decimal indexes separated by "^". On a file of records the first index of the first piece picks
// the record (from 0); every other index picks an element of the array reached. A path may begin
// with "{}|" + the wrapped array's name, which is removed first. A piece or index that does not
// resolve (an index beyond its array included) raises "Cannot find node: ...".
//
// Column names are member paths from the container joined by "/" ("address/city"), in order of first
// appearance over the first 50 records (Sublevel 1: top-level members only).
//
// The container is a node of the layout reader's current record: it is located again whenever the
// reader has parsed another record, so it never refers to an earlier one.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>

#include "platform/rtl/UJsonDocument.h"
#include "platform/rtl/UStringList.h"

namespace quorlix {

class TJsonObjectReader;

class TJsonStruct {
public:
    static constexpr int kSampleRecords = 50;
    static constexpr int kFlatArrayItems = 20;

    // The list that receives the column names (borrowed; the JSON reader's ColumnNames).
    TStringList* ColumnNames = nullptr;
    int32_t ArrayReadCount = 1000;
    std::string FileName;
    std::string EncodingName;
    std::string DataItem;
    int32_t Sublevel = 1;
    std::string RecordOn;
    std::string ArrayDataMode;
    THashedStringList DataItemNames;
    THashedStringList ArrayPaths;
    std::string CurrentNodeName;

    // Stores both and takes the cached layout reader of the file.
    void SetFile(const std::string& fileName, const std::string& encodingName);
    std::shared_ptr<TJsonObjectReader> ObjectReader() const { return Reader; }

    // The data item container of the reader's current record (located again when the reader parsed
    // another record since); no node when locating failed.
    TJsonNode DataItemContainer();
    // Locates DataItem from the root of the current record; raises "Root Node is null" without a
    // record and "Cannot find node: ..." when the path does not resolve.
    void LocateDataItemContainer();
    // The data item is each record itself (known once its container was located).
    bool DataItemIsRecord() const;
    void GotoRecord(int64_t n);
    void FillDataItemNames(const std::string& item);
    // The first data item the file offers; raises when it offers none.
    std::string GetFirstDataItem();
    // The item locates (every failure, an index beyond an array included, gives false).
    bool IsValidDataItem(const std::string& item);
    void CollectColumns(const std::string& item, const std::string& recordOn, int32_t sublevel,
                        const std::string& arrayDataMode);
    void CollectFirstItemColumns(const std::string& item, int32_t sublevel);

private:
    void CollectRecordColumns();
    void AddNodeColumns(const std::string& prefix, const TJsonNode& node, int32_t level);
    void AddObjectColumns(const std::string& prefix, const TJsonNode& node, int32_t level);
    void AddArrayColumns(const std::string& prefix, const TJsonNode& node, int32_t level);
    void AddColumn(const std::string& name);

    std::shared_ptr<TJsonObjectReader> Reader;
    TJsonNode Container;
    uint64_t ContainerGeneration = 0;
    bool ContainerLocated = false;
    std::unordered_set<std::string> ColumnSet;  // the names in ColumnNames, for exact look-up
    // A data item whose path names only the records or the root ("", "[]", "{}|data"): its
    // container is the root of every record, found without parsing the path again.
    std::string PlainItem;
    std::string PlainItemArrayName;
    std::string PlainNodeName;
    bool PlainItemKnown = false;
    bool IsPlainItem = false;
};

}  // namespace quorlix
