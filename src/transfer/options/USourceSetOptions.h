#pragma once
// The source side of a session: a set of source items owning the one TSourceOptions that is
// re-pointed at the current item. T1ItemSourceSetOptions forwards to its single item;
// TNItemSourceSetOptions pairs the source options with the choice options (which items of a
// container, e.g. which collections of a database, were chosen) and selects them in turn.
//
// The item options are made by the session object factory by type name and handed to the
// constructors, which take ownership.
#include <memory>
#include <string>

#include "platform/rtl/UStringList.h"
#include "transfer/base/UDataConvertModel.h"
#include "transfer/base/USessionKeys.h"
#include "transfer/options/USourceOptions.h"

namespace quorlix {

class TConvertTypeOptions;

class TSourceSetOptions : public TDataConvertModel {
public:
    TSourceSetOptions(std::string itemType, std::unique_ptr<TSourceOptions> sourceOptions);

    // The type name of one item ("MongoCollection" for the set type "MongoCollectionSet").
    std::string ItemType;
    TSourceOptions* SourceOptions() const { return OwnedSourceOptions.get(); }

    // Receives the names of the items that converted without error.
    virtual void SetSucceededItems(const TStringList& names) {}
    // Makes item index current.
    virtual void SelectItem(int index) = 0;
    virtual int GetItemCount() = 0;
    // Display name of the set.
    virtual std::string GetSetName() = 0;

private:
    std::unique_ptr<TSourceOptions> OwnedSourceOptions;
};

// Which items of a source container were chosen.
class TSourceSetChoiceOptions : public TDataConvertModel {
public:
    // The first chosen item; empty when none is chosen.
    virtual std::string GetFirstItemName() = 0;
    virtual int GetItemCount() = 0;
    // Points the source options at chosen item index.
    virtual void ConfigSourceItem(TSourceOptions& sourceOptions, int index) = 0;
    // Position of a chosen item, -1 when absent.
    virtual int IndexOfItem(const std::string& name) = 0;
    // The chosen item names (owned by the choice options).
    virtual const TStringList& GetItems() = 0;
    // Name of the container of the items.
    virtual std::string GetSetName() = 0;
    // The name a new destination item gets when it is made for a source item.
    virtual std::string GetNewDestItemName(const std::string& sourceItemName) { return sourceItemName; }
    // The chosen items are refreshed and the source options loaded even while a session file is
    // loaded in window mode.
    virtual bool RefreshWhileLoading() { return true; }
    virtual void SetSucceededItems(const TStringList& names) {}
    // The chosen items are every item of the container, whatever was stored [false].
    virtual bool IncludesAllItems() const { return false; }
};

// A set of one item: the session's single source. Its keys are the source options' (then loading
// refreshes them: k1ItemSourceSetKeys).
class T1ItemSourceSetOptions : public TKeyedModel<T1ItemSourceSetOptions, TSourceSetOptions> {
public:
    using TKeyedModel::TKeyedModel;

    static std::span<const TSessionKey<T1ItemSourceSetOptions>> SessionKeys();
    std::string ClassName() const override { return "T1ItemSourceSetOptions"; }

    void SelectItem(int index) override {}
    int GetItemCount() override { return 1; }
    std::string GetSetName() override { return SourceOptions()->GetItemName(); }
};

// Several chosen items, made current one after the other. Keys (kNItemSourceSetKeys): the choice
// options', then the source options', into the same section (the reader flags both write as the
// choice holds them); only the choice options are compared.
class TNItemSourceSetOptions : public TKeyedModel<TNItemSourceSetOptions, TSourceSetOptions> {
public:
    // convertTypeOptions: the session's (not owned). setType: "SetTypeNTo1" or "SetTypeNToN" (also
    // given to the source options). ItemType is the item type of the convert type's SourceType.
    TNItemSourceSetOptions(TConvertTypeOptions* convertTypeOptions, std::string setType,
                           std::unique_ptr<TSourceOptions> sourceOptions,
                           std::unique_ptr<TSourceSetChoiceOptions> choiceOptions);

    std::string SetType;
    TConvertTypeOptions* ConvertTypeOptions;  // not owned
    TSourceSetChoiceOptions* ChoiceOptions() const { return OwnedChoiceOptions.get(); }

    static std::span<const TSessionKey<TNItemSourceSetOptions>> SessionKeys();
    // Refreshes the choice options, except while a session file loads in window mode and the choice
    // options do not ask for it.
    void Refresh() override;
    std::string ClassName() const override { return "TNItemSourceSetOptions"; }

    void SetSucceededItems(const TStringList& names) override;
    void SelectItem(int index) override;
    int GetItemCount() override;
    std::string GetSetName() override;

    int IndexOfItem(const std::string& name);
    const TStringList& GetItems();
    std::string GetNewDestItemName(const std::string& sourceItemName);
    // Several-to-one: the source options get the columns of every chosen item (ClearSetColumns,
    // then each item refreshed), and are left on item 0, refreshed. A later item that cannot be
    // read adds nothing (it fails when it is converted); when item 0 cannot, nothing more is read.
    // Done by SelectItem(0) too.
    void GatherSetColumns();
    // Loading in window mode skips the source options unless the choice options ask for them.
    bool SkipsWhileLoading();

private:
    std::unique_ptr<TSourceSetChoiceOptions> OwnedChoiceOptions;
};

}  // namespace quorlix
