/*
 * Registers the product's session kinds from a single table and makes the item-level option models
 * by exact type name. Each row of the table feeds both the extension list and the file-setting
 * map, so the two describe the same kinds in the same order. Each creator compares the name it is
 * given with the types it supports and raises an Exception naming any other value.
 */
#include "transfer/session/UQuorlixSessionObjectFactory.h"

#include "platform/rtl/USysUtils.h"
#include "transfer/options/UConvertMiscOptions.h"
#include "transfer/options/UConvertTypeOptions.h"
#include "transfer/options/UDestOptions.h"
#include "transfer/options/UDestSetOptions.h"
#include "transfer/options/UItemMapOptions.h"
#include "transfer/options/UMongoCollectionSourceOptions.h"
#include "transfer/options/UMongoCollectionsChoiceOptions.h"
#include "transfer/options/USchemaContainOptions.h"
#include "transfer/options/UTableDestOptions.h"
#include "transfer/options/UTableItemMapDestColumnOptions.h"

namespace quorlix {

// Null until the application sets it; sessions read it when they build their models.
TQuorlixSessionObjectFactory* gSessionObjectFactory = nullptr;

namespace {

// One row per kind: the extension with its dot, its convert type and its file-dialog filter
// ("description|pattern").
struct TSessionKind {
    const char* Ext;
    const char* ConvertType;
    const char* Filter;
};

constexpr TSessionKind kSessionKinds[] = {
    {".uld", "MongoCollectionToTable", "Collection To Table Session(*.uld)|*.uld"},
    {".ulq", "MongoQueryToTable", "Query To Table Session(*.ulq)|*.ulq"},
    {".uls", "MongoCollectionSetToTable", "Similar Collections To 1 Table Convert Session(*.uls)|*.uls"},
    {".ula", "MongoCollectionSetToTableSet", "Collections To Tables Session(*.ula)|*.ula"},
};

}  // namespace

// Init runs here rather than in the base constructor, because the virtual hooks only reach these
// overrides once this class is being constructed.
TQuorlixSessionObjectFactory::TQuorlixSessionObjectFactory() { Init(); }

void TQuorlixSessionObjectFactory::InitConvertTypeExts() {
    // Added in table order, which is the order in which extension lookups scan.
    for (const TSessionKind& kind : kSessionKinds) ConvertTypeExts.AddPair(kind.Ext, kind.ConvertType);
}

void TQuorlixSessionObjectFactory::InitSessionFileSettings() {
    for (const TSessionKind& kind : kSessionKinds)
        SessionFileSettings[kind.ConvertType] =
            TSessionFileSetting{kind.Filter, std::string(kind.Ext + 1), "Convert"};
}

std::unique_ptr<TSourceOptions> TQuorlixSessionObjectFactory::NewSourceOptions(
    const std::string& sourceType) {
    // Only single-item names: set callers pass the item type.
    if (sourceType == "MongoCollection") return NewModel<TMongoCollectionSourceOptions>();
    if (sourceType == "MongoQuery") return NewModel<TMongoQuerySourceOptions>();
    throw Exception("TQuorlixSessionObjectFactory.NewSourceOptions Error: " + sourceType);
}

std::unique_ptr<TSourceSetChoiceOptions> TQuorlixSessionObjectFactory::NewSourceSetChoiceOptions(
    const TConvertTypeOptions& convertTypeOptions) {
    // The choice model is chosen by the set's item type.
    const std::string itemType = GetSetItemType(convertTypeOptions.SourceType);
    if (itemType == "MongoCollection") return NewModel<TMongoCollectionsChoiceOptions>();
    throw Exception("TQuorlixSessionObjectFactory.NewSourceSetChoiceOptions Error: " + itemType);
}

std::unique_ptr<TDestOptions> TQuorlixSessionObjectFactory::NewDestOptions(const std::string& destType) {
    if (destType == "Table") return NewModel<TTableDestOptions>();
    throw Exception("TQuorlixSessionObjectFactory.NewDestOptions Error: " + destType);
}

std::unique_ptr<TDestSetContainOptions> TQuorlixSessionObjectFactory::NewDestSetContainOptions(
    const std::string& destType) {
    // Table items of a destination set take the schema contain model.
    if (destType == "Table") return NewModel<TSchemaContainOptions>();
    throw Exception("TQuorlixSessionObjectFactory.NewDestSetContainOptions Error: " + destType);
}

std::unique_ptr<TItemMapSourceColumnOptions> TQuorlixSessionObjectFactory::NewItemMapSourceColumnOptions(
    const std::string& sourceType) {
    // Keyed by the set type, as NewItemMapOptions passes it.
    if (sourceType == "MongoCollectionSet") return NewModel<TMongoCollectionItemMapSourceColumnOptions>();
    throw Exception("TQuorlixSessionObjectFactory.NewItemMapSourceColumnOptionsError SourceType: " +
                    sourceType);
}

std::unique_ptr<TItemMapDestColumnOptions> TQuorlixSessionObjectFactory::NewItemMapDestColumnOptions(
    const std::string& destType) {
    if (destType == "TableSet") return NewModel<TTableItemMapDestColumnOptions>();
    throw Exception("TQuorlixSessionObjectFactory.NewItemMapDestColumnOptionsError DestType: " + destType);
}

}  // namespace quorlix
