#pragma once
// The collections of a session that reads several of them: TMongoCollectionsChoiceOptions holds the
// chosen collections (or all of the database) and points the one collection source at each in turn;
// TMongoCollectionItemMapSourceColumnOptions is the source side of the item map of the "Collections
// To Tables" kind and stores only the item names, under "Collections".
//
// Keys: the tables kChoiceKeys (the two reader flags, IncludeAllSourceCollections, then the chosen
// names as their part) and kItemMapSourceKeys beside them.
#include <memory>
#include <string>

#include "transfer/base/USessionKeys.h"
#include "transfer/options/UItemMapOptions.h"
#include "transfer/options/USourceItemsOptions.h"
#include "transfer/options/USourceSetOptions.h"

namespace quorlix {

class TMongoCollectionsChoiceOptions
    : public TKeyedModel<TMongoCollectionsChoiceOptions, TSourceSetChoiceOptions> {
public:
    TMongoCollectionsChoiceOptions();

    // Take every collection of the database instead of the stored list.
    bool IncludeAllSourceCollections = false;
    bool IncludeMongoID = false;
    bool UseComplexData = false;
    // The chosen collection names; saved under "SelectedItems".
    TSourceItemsOptions& Collections() { return *OwnedCollections; }
    const TSourceItemsOptions& Collections() const { return *OwnedCollections; }

    // With IncludeAllSourceCollections the chosen names loaded are the database's collections,
    // sorted (the stored list is ignored).
    static std::span<const TSessionKey<TMongoCollectionsChoiceOptions>> SessionKeys();
    std::string ClassName() const override { return "TMongoCollectionsChoiceOptions"; }

    std::string GetFirstItemName() override;
    int GetItemCount() override;
    // sourceOptions must be a TMongoCollectionSourceOptions.
    void ConfigSourceItem(TSourceOptions& sourceOptions, int index) override;
    // The chosen name equal to name; failing that, one equal but for letter case.
    int IndexOfItem(const std::string& name) override;
    const TStringList& GetItems() override;
    // The current database of the MongoDB connection.
    std::string GetSetName() override;
    bool IncludesAllItems() const override { return IncludeAllSourceCollections; }

private:
    std::unique_ptr<TSourceItemsOptions> OwnedCollections;
};

class TMongoCollectionItemMapSourceColumnOptions
    : public TKeyedModel<TMongoCollectionItemMapSourceColumnOptions, TItemMapSourceColumnOptions> {
public:
    // Only the item names, comma-delimited as SelectedItems is.
    static std::span<const TSessionKey<TMongoCollectionItemMapSourceColumnOptions>> SessionKeys();
    std::string ClassName() const override { return "TMongoCollectionItemMapSourceColumnOptions"; }
};

}  // namespace quorlix
