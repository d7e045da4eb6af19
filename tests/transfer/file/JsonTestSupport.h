#pragma once
// Reading JSON fixtures through the reader protocol, as the convert item does.
#include <memory>
#include <string>
#include <vector>

#include "QxTestEnv.h"
#include "transfer/base/UDataReader.h"
#include "transfer/file/UJsonNodeCache.h"
#include "transfer/file/UJsonObjectReader.h"
#include "transfer/file/UJsonReader.h"

namespace quorlix::test {

struct TReadResult {
    std::vector<std::string> Columns;
    std::vector<std::string> Rows;  // each row's values joined by "|"
    std::vector<std::string> Errors;
    int64_t Count = 0;
    bool Estimate = false;
    int64_t RecNoAtOpen = -1;

    std::string ColumnText() const {
        std::string s;
        for (size_t i = 0; i < Columns.size(); ++i) s += (i ? "," : "") + Columns[i];
        return s;
    }
    std::string RowText() const {
        std::string s;
        for (size_t i = 0; i < Rows.size(); ++i) s += (i ? "\n" : "") + Rows[i];
        return s;
    }
};

// Open, the header calls, GotoIndex(0) when rows are announced, then HasRow / Next / FilteredValue
// until the end; a failing Next is recorded and reading goes on.
inline TReadResult ReadAll(TDataReader& reader) {
    TReadResult result;
    reader.Open();
    result.RecNoAtOpen = reader.GetRecNo();
    const int fields = reader.GetFieldCount();
    for (int i = 0; i < fields; ++i) result.Columns.push_back(reader.GetFieldName(i));
    result.Count = reader.GetRecordCount();
    result.Estimate = reader.RecordCountIsEstimate();
    if (result.Count > 0) reader.GotoIndex(0);
    while (reader.HasRow()) {
        try {
            reader.Next();
        } catch (const std::exception& e) {
            result.Errors.push_back(e.what());
            continue;
        }
        std::string row;
        for (int i = 0; i < fields; ++i) row += (i ? "|" : "") + reader.FilteredValue(i);
        result.Rows.push_back(row);
    }
    reader.Close();
    return result;
}

// A JSON reader on file with the given settings (encoding UTF-8, JSON texts for nested values
// unless placeholders).
inline std::unique_ptr<TJsonReader> MakeJsonReader(const std::string& file, const std::string& dataItem,
                                                   int sublevel = 1, const std::string& recordOn = "",
                                                   const std::string& mode = "Use First Item",
                                                   bool placeholders = false) {
    auto reader = std::make_unique<TJsonReader>();
    reader->SetSourceFile(file);
    reader->SourceEncoding = "UTF-8";
    reader->DataItem = dataItem;
    reader->Sublevel = sublevel;
    reader->RecordOn = recordOn;
    reader->ArrayDataMode = mode;
    reader->ArrayObjectValueMode = placeholders ? "[ARRAY]/{OBJECT}" : "";
    return reader;
}

// Makes the cache hold a reader of the named streaming layout for file (what a file too large for
// memory gets; "OneLine" for a wrapped array of object lines, which a small file reads whole), so
// that a small fixture runs through it.
inline void ForceLayout(const std::string& file, const std::string& layout) {
    std::shared_ptr<TJsonObjectReader> reader;
    if (layout == "MultiLineArray")
        reader = std::make_shared<TMultiLineArrayJsonObjectReader>(file, "UTF-8");
    else if (layout == "OneLineArray")
        reader = std::make_shared<TOneLineArrayJsonObjectReader>(file, "UTF-8");
    else if (layout == "OneLine")
        reader = std::make_shared<TOneLineJsonObjectReader>(file, "UTF-8");
    else
        return;
    TJsonNodeCache::Put(TJsonNodeCache::MakeKey(file, "UTF-8"), reader);
}

// The layouts that stream records, as files of records: the text before, between and after the
// records, and the data item naming the records.
struct TStreamingLayout {
    const char* Layout;
    const char* Open;
    const char* Separator;
    const char* Close;
    const char* Item;
};
inline constexpr TStreamingLayout kStreamingLayouts[] = {
    {"MultiLineArray", "[\n", ",\n", "\n]\n", "[]"},
    {"OneLineArray", "[", ",", "]", "[]"},
    {"OneLine", "", "\n", "\n", ""},
    {"OneLineOneByOne", "", ",", "", ""},
};

// Writes records 1 to n (record(i), a JSON text) into file in the layout and makes the cache hold
// a reader of that layout for it.
template <class F>
void WriteLayoutFile(const std::string& file, const TStreamingLayout& layout, int n, F&& record) {
    std::string text = layout.Open;
    for (int i = 1; i <= n; ++i) text += (i > 1 ? layout.Separator : "") + record(i);
    text += layout.Close;
    WriteWholeFile(file, text);
    ForceLayout(file, layout.Layout);
}

}  // namespace quorlix::test
