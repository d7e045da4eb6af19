/*
 * Finds the data item's node in a JSON file through a cached layout reader, lists the data item
 * names a file offers, checks an item against the file, and collects column names by walking the
 * found node. SetFile fetches the reader and marks the container stale. DataItemContainer
 * relocates whenever the reader has parsed again, for example after moving to another record.
 * CollectColumns fills ColumnNames through the Add*Columns walk, with ColumnSet dropping repeats.
 * For a records item it samples the first records instead, resetting the reader before and after.
 */
#include "transfer/file/UJsonStruct.h"

#include <algorithm>

#include "app/ULog.h"
#include "app/UStringUtils.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/file/UJsonObjectReader.h"
#include "transfer/file/UJsonTextHelper.h"

namespace quorlix {

namespace {

// The two error texts for a piece that cannot be followed, e.g. piece "a^3" and index "3" give
// "Cannot find node: a^3 - 3.".
std::string Format2(const std::string& a, const std::string& b) {
    return "Cannot find node: " + a + " - " + b + ".";
}
std::string Format3(const std::string& a, const std::string& b, const std::string& c) {
    return "Cannot find node: " + a + " - " + b + " - " + c + ".";
}

// A decimal index; false for anything else (a sign, blanks, an empty text, too many digits).
bool ParseIndex(const std::string& text, int64_t& value) {
    // At most 18 digits keeps the value below 10^18, so it cannot overflow int64_t; "042" gives
    // 42.
    if (text.empty() || text.size() > 18) return false;
    value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return false;
        value = value * 10 + (ch - '0');
    }
    return true;
}

}  // namespace

void TJsonStruct::SetFile(const std::string& fileName, const std::string& encodingName) {
    FileName = fileName;
    EncodingName = encodingName;
    // The cached container belongs to the previous reader, so the next DataItemContainer call must
    // locate again.
    Reader = GetJsonObjectReader(fileName, encodingName);
    ContainerLocated = false;
}

TJsonNode TJsonStruct::DataItemContainer() {
    if (!Reader) return {};
    // A located node belongs to one parse; once the reader's parse generation moves on, the
    // container is found again.
    if (!ContainerLocated || ContainerGeneration != Reader->ParseGeneration()) LocateDataItemContainer();
    return Container;
}

bool TJsonStruct::DataItemIsRecord() const {
    // True only when the last locate found this very item, under the reader's current array name,
    // made of nothing but "{}" and "[]" pieces, so its container is the current record's root.
    return Reader && PlainItemKnown && IsPlainItem && PlainItem == DataItem &&
           PlainItemArrayName == Reader->ArrayName;
}

void TJsonStruct::GotoRecord(int64_t n) {
    // Only a layout of several records moves; for any other layout this does nothing.
    if (Reader && Reader->IsMultiRecord()) Reader->GotoIndex(n);
}

void TJsonStruct::LocateDataItemContainer() {
    ContainerLocated = false;
    Container = TJsonNode();
    if (!Reader) throw Exception("Root Node is null");
    TJsonNode node = Reader->RootJsonNode();
    if (!node) {
        TLog::Global().Debug("TJsonStruct.LocateDataItemContainer, RootJsonNode is nil.");
        throw Exception("Root Node is null");
    }
    // The plain-item check is cached per item and array name; PlainNodeName ends as the last
    // piece, or keeps the earlier CurrentNodeName when the path is empty.
    if (!PlainItemKnown || PlainItem != DataItem || PlainItemArrayName != Reader->ArrayName) {
        // Whether the path resolves to the root without looking anything up (decided once per item).
        PlainItem = DataItem;
        PlainItemArrayName = Reader->ArrayName;
        PlainItemKnown = true;
        IsPlainItem = true;
        PlainNodeName = CurrentNodeName;
        TStringList pieces;
        const std::string path = Reader->StripArrayPrefix(DataItem);
        if (!path.empty()) SplitText(path, "|", pieces);
        for (const std::string& piece : pieces) {
            if (piece != "{}" && piece != "[]") IsPlainItem = false;
            PlainNodeName = piece;
        }
    }
    if (IsPlainItem) {
        CurrentNodeName = PlainNodeName;
        Container = node;
        ContainerGeneration = Reader->ParseGeneration();
        ContainerLocated = true;
        return;
    }
    // Pieces are split on "|", each a member name with optional "^" indexes: "{}|items^2" skips
    // "{}", finds member "items", then takes its element 2.
    const std::string path = Reader->StripArrayPrefix(DataItem);
    if (!path.empty()) {
        TStringList pieces;
        SplitText(path, "|", pieces);
        std::string error;
        for (size_t i = 0; i < pieces.Count() && error.empty(); ++i) {
            const std::string& piece = pieces[i];
            CurrentNodeName = piece;
            if (piece == "{}" || piece == "[]") continue;
            TStringList indexes;
            size_t firstElementIndex = 0;
            if (piece.find('^') != std::string::npos) {
                CurrentNodeName = TextBefore(piece, "^");
                SplitText(TextAfter(piece, "^"), "^", indexes);
                // On a multi-record file the first piece's first index picks the record: "{}^5"
                // moves to record 5 and restarts at its root, and its remaining indexes start at
                // 1.
                if (i == 0 && Reader->IsMultiRecord()) {
                    // On a file of records the first index picks the record.
                    int64_t record = 0;
                    if (!ParseIndex(indexes[0], record) || !Reader->GotoIndex(record)) {
                        error = Format2(piece, indexes[0]);
                        break;
                    }
                    node = Reader->RootJsonNode();
                    firstElementIndex = 1;
                    if (!node) {
                        error = Format2(piece, indexes[0]);
                        break;
                    }
                }
            }
            // A name of "[]", "{}" or nothing keeps the current node, so "[]^0" indexes the node
            // itself.
            if (CurrentNodeName != "[]" && CurrentNodeName != "{}" && !CurrentNodeName.empty())
                node = node.Find(CurrentNodeName);
            if (!node) {
                error = Format2(piece, CurrentNodeName);
                break;
            }
            // Indexes apply only while the node is an array; any index left once a non-array is
            // reached is ignored.
            for (size_t k = firstElementIndex; k < indexes.Count() && node.IsArray(); ++k) {
                int64_t index = 0;
                // With three elements "^3" fails, as does any non-digit index.
                if (!ParseIndex(indexes[k], index) || static_cast<uint64_t>(index) >= node.Count()) {
                    error = Format3(piece, CurrentNodeName, indexes[k]);
                    break;
                }
                node = node.Child(static_cast<size_t>(index));
            }
        }
        // Container stays empty and ContainerLocated false when an error is thrown.
        if (!error.empty()) {
            TLog::Global().Debug("TJsonStruct.LocateDataItemContainer: " + error);
            throw Exception(error);
        }
    }
    Container = node;
    ContainerGeneration = Reader->ParseGeneration();
    ContainerLocated = true;
}

void TJsonStruct::FillDataItemNames(const std::string& item) {
    DataItem = item;
    DataItemNames.Clear();
    if (!Reader) return;
    if (Reader->IsRecordsDataItem(item)) {
        DataItemNames.Add("{}");
    } else if (Reader->IsObjectsItem(item)) {
        // The name under which this layout reads its records ("[]", or "{}|" + the name of a wrapped
        // array), so that the item reads every record.
        DataItemNames.Add(Reader->RecordsDataItemName());
    } else {
        LocateDataItemContainer();
        const TJsonNode container = Container;
        // An array whose first element is an object offers the one item "{}"; an object offers
        // each member's name; any other node offers none.
        if (container.IsArray() && container.Count() > 0 && container.Child(0).IsObject()) {
            DataItemNames.Add("{}");
        } else if (container.IsObject()) {
            for (size_t i = 0; i < container.Count(); ++i)
                DataItemNames.Add(std::string(container.Child(i).Name()));
        }
    }
}

std::string TJsonStruct::GetFirstDataItem() {
    FillDataItemNames("{}");
    // The names are taken for the root item "{}"; a root offering none is an error.
    if (DataItemNames.Empty()) throw Exception("The JSON file " + FileName + " offers no data item");
    return DataItemNames[0];
}

bool TJsonStruct::IsValidDataItem(const std::string& item) {
    DataItem = item;
    // The reader is fetched again by file name before the item is tried.
    if (!FileName.empty()) Reader = GetJsonObjectReader(FileName, EncodingName);
    try {
        LocateDataItemContainer();
    } catch (const std::exception&) {
        // Any failure of locating means the item does not fit this file.
        return false;
    }
    // Both a located flag and a non-empty node are needed, so an empty result counts as invalid.
    return ContainerLocated && static_cast<bool>(Container);
}

void TJsonStruct::CollectColumns(const std::string& item, const std::string& recordOn, int32_t sublevel,
                                 const std::string& arrayDataMode) {
    // The columns are cleared even when there is no reader to collect from.
    if (ColumnNames) ColumnNames->Clear();
    ColumnSet.clear();
    if (!Reader || !ColumnNames) return;
    DataItem = item;
    RecordOn = recordOn;
    Sublevel = sublevel;
    ArrayDataMode = arrayDataMode;
    LocateDataItemContainer();
    if (Reader->IsRecordsItem(DataItem)) {
        CollectRecordColumns();
        return;
    }
    if (!Container) throw Exception("Cannot find node \"" + DataItem + "\".");
    AddNodeColumns("", Container, Sublevel);
}

void TJsonStruct::CollectFirstItemColumns(const std::string& item, int32_t sublevel) {
    // ArrayPaths is reset to the root path only here; CollectColumns on its own keeps earlier
    // entries.
    ArrayPaths.Clear();
    ArrayPaths.Add("");
    CollectColumns(item, "", sublevel, "Use First Item");
}

void TJsonStruct::CollectRecordColumns() {
    // Sampling moves the reader, so it is reset before and after, leaving row reading to start at
    // the first record.
    Reader->Reset();
    for (int n = 0; n < kSampleRecords && Reader->HasNext(); ++n) {
        try {
            Reader->Next();
        } catch (const EJsonParseError& e) {
            // A broken record is reported when it is read as a row; the columns come from the others.
            TLog::Global().Debug(std::string("TJsonStruct.CollectRecordColumns: ") + e.what());
            continue;
        }
        // Each sampled record is a new parse, so its container is relocated by DataItemContainer.
        AddNodeColumns("", DataItemContainer(), Sublevel);
    }
    Reader->Reset();
}

// ColumnNames keeps the order in which names are first seen; later repeats are dropped by
// ColumnSet.
void TJsonStruct::AddColumn(const std::string& name) {
    // Exact, case-sensitive: "Name" and "name" are two columns.
    if (ColumnSet.insert(name).second) ColumnNames->Add(name);
}

void TJsonStruct::AddNodeColumns(const std::string& prefix, const TJsonNode& node, int32_t level) {
    if (!node) return;
    // A scalar gives a column only at the top level, named after CurrentNodeName, e.g. a data item
    // that is itself a number.
    if (node.IsArray())
        AddArrayColumns(prefix, node, level);
    else if (node.IsObject())
        AddObjectColumns(prefix, node, level);
    else if (level == Sublevel)
        AddColumn(CurrentNodeName);
}

void TJsonStruct::AddObjectColumns(const std::string& prefix, const TJsonNode& node, int32_t level) {
    const std::string base = prefix.empty() ? std::string() : prefix + "/";
    for (size_t i = 0; i < node.Count(); ++i) {
        const TJsonNode member = node.Child(i);
        const std::string name = base + std::string(member.Name());
        // Objects are flattened while level is 2 or more: with Sublevel 2, member "a" holding "b"
        // gives "a/b"; with Sublevel 1 it gives "a".
        if (level < 2 || !member.IsContainer())
            AddColumn(name);
        else
            AddNodeColumns(name, member, level - 1);
    }
}

void TJsonStruct::AddArrayColumns(const std::string& prefix, const TJsonNode& node, int32_t level) {
    // A top-level array has no prefix, so its columns are named after the node the path ended on.
    const std::string path = prefix.empty() ? CurrentNodeName : prefix;
    const size_t count = node.Count();
    if (count == 0) return;
    // The first element alone decides; an array of scalars gives one column in "Use First Item"
    // mode, else path/0 up to path/(count-1).
    if (!node.Child(0).IsObject()) {
        if (ArrayDataMode == "Use First Item") {
            AddColumn(path);
        } else {
            for (size_t i = 0; i < count; ++i) AddColumn(path + "/" + IntToStr(static_cast<int64_t>(i)));
        }
        return;
    }
    if (ArrayPaths.IndexOf(prefix) < 0) ArrayPaths.Add(prefix);
    if (ArrayDataMode == "Use First Item") {
        // Objects merge their columns under the same prefix, at most ArrayReadCount of them; a
        // negative count reads none.
        const size_t n = std::min<size_t>(count, static_cast<size_t>(std::max<int32_t>(ArrayReadCount, 0)));
        for (size_t i = 0; i < n; ++i) AddNodeColumns(prefix, node.Child(i), level);
    } else {
        // In any other mode each of the first kFlatArrayItems objects gets its own "path/i"
        // prefix.
        const size_t n = std::min<size_t>(count, kFlatArrayItems);
        for (size_t i = 0; i < n; ++i)
            AddNodeColumns(path + "/" + IntToStr(static_cast<int64_t>(i)), node.Child(i), level);
    }
}

}  // namespace quorlix
