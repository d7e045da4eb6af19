#pragma once
// TJsonSourceOptions: the file source for JSON files. Adds the reading settings of TJsonReader,
// creates that reader as the source's data reader, falls back to the file's first data item when the
// stored one does not fit the file (not in a several-items session, where each item names its own),
// and derives the table name from the data item ("orders" -> "order", "Categories" -> "category").
//
// Session keys after the file source's: the table kJsonSourceKeys; a new object starts with the
// defaults a file without the keys gives.
#include <cstdint>
#include <string>

#include "transfer/base/USessionKeys.h"
#include "transfer/options/UFileSourceOptions.h"

namespace quorlix {

class TJsonReader;

class TJsonSourceOptions : public TKeyedModel<TJsonSourceOptions, TFileSourceOptions> {
public:
    TJsonSourceOptions();

    std::string DataItem;
    int32_t Sublevel = 1;
    std::string RecordOn;
    std::string ArrayDataMode = "Use First Item";
    std::string ArrayObjectValueMode = "[ARRAY]/{OBJECT}";
    int32_t ArrayReadCount = 1000;

    // The reader (owned by the base as its DataReader).
    TJsonReader* JsonReader() const;

    std::unique_ptr<TDataReader> CreateDataReader() override;
    void ConfigDataReader() override;
    std::string SourceFileExt() const override { return ".json"; }
    // DataItem := value; a value that names more than the records ("{}", "[]", empty) gives the
    // table name.
    void SetDataItem(const std::string& value);
    static std::string DataItemToTableName(const std::string& item);

    static std::span<const TSessionKey<TJsonSourceOptions>> SessionKeys();
    std::string ClassName() const override { return "TJsonSourceOptions"; }
};

}  // namespace quorlix
