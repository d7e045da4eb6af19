#pragma once
// TConvertTypeOptions: the first model of every session; it names the kind of transfer. A convert
// type is the source type, "To" and the destination type ("MongoCollectionSetToTable"); a type name
// ending in "Set" names a set of items.
#include <memory>
#include <string>

#include "transfer/base/UDataConvertModel.h"
#include "transfer/base/USessionKeys.h"

namespace quorlix {

class TConvertTypeOptions : public TKeyedModel<TConvertTypeOptions> {
public:
    std::string ConvertType;      // e.g. "MongoCollectionSetToTable"
    std::string SourceType;       // e.g. "MongoCollection", "MongoQuery", "MongoCollectionSet"
    std::string DestType;         // e.g. "Table", "TableSet"
    std::string SourceStoreType;  // where a file source is stored ("Url": downloaded); empty here

    // ConvertType := name; SourceType and DestType: the texts before and after its first "To" (both
    // empty when it holds none).
    static std::unique_ptr<TConvertTypeOptions> CreateByName(const std::string& name);
    // The four keys of the file's session section; nothing when the file has no known section or
    // SourceType or DestType is empty. A file that cannot be read raises the reader's exception.
    static std::unique_ptr<TConvertTypeOptions> CreateFromFile(const std::string& fileName);
    // The session section of a file, by the first header found anywhere in its lower-cased text:
    // "[load]", "[unload]", "[import]", "[export]", "[convert]", "[split]"; empty when none.
    static std::string GetSectionName(const std::string& fileName);
    // Key "DestType" of section "Unload", or, when that is empty or "SelectFile", key "FileType";
    // "CSV" in any letter case becomes "Txt".
    static std::string GetUnloadDestType(const std::string& fileName);

    // A copy; an empty SourceType or DestType of this object is filled from ConvertType.
    std::unique_ptr<TConvertTypeOptions> Clone() const;
    std::string GetTypeText() const;

    bool IsOneToOne() const;  // SourceType is no set
    bool IsNToOne() const;    // SourceType is a set, DestType is not
    bool IsNToN() const;      // both are sets

    // The keys: the table kConvertTypeKeys beside them.
    static std::span<const TSessionKey<TConvertTypeOptions>> SessionKeys();
    std::string ClassName() const override { return "TConvertTypeOptions"; }
};

// The convert type of the transfer being set up or run: published by the wizard while it is open;
// not owned, nullptr when none.
extern TConvertTypeOptions* gCurrentConvertTypeOptions;

}  // namespace quorlix
