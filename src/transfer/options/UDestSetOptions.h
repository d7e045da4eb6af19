#pragma once
// The destination side of a session: a set of destination items owning the one TDestOptions that is
// re-pointed at the current item. T1ItemDestSetOptions forwards to its single item;
// TNItemDestSetOptions pairs the destination options with the container options (e.g. the target
// schema) that point them at each item in turn.
//
// The item options are made by the session object factory by type name and handed to the
// constructors, which take ownership.
#include <memory>
#include <string>

#include "transfer/base/UDataConvertModel.h"
#include "transfer/base/USessionKeys.h"
#include "transfer/options/UDestOptions.h"

namespace quorlix {

// The names handed to a destination set when an item becomes current.
struct TReferableItems {
    std::string DestItemName;    // the destination item to make current (a table name)
    std::string SourceItemName;  // the source item it is filled from
    std::string ExtraName;       // empty means absent
    // The item copies nothing (an empty collection, no table made for it): the destination is
    // pointed at the item, but need not be usable (an Upsert's key is not looked up).
    bool NothingToCopy = false;
};

class TDestSetOptions : public TDataConvertModel {
public:
    TDestSetOptions(std::string itemType, std::unique_ptr<TDestOptions> destOptions);

    // The type name of one destination item ("Table").
    std::string ItemType;
    TDestOptions* DestOptions() const { return OwnedDestOptions.get(); }

    // Makes the destination item named by item current.
    virtual void SelectItem(const TReferableItems& item) = 0;
    virtual std::string GetSetName() = 0;

private:
    std::unique_ptr<TDestOptions> OwnedDestOptions;
};

// The container that holds the destination items.
class TDestSetContainOptions : public TDataConvertModel {
public:
    // The destination set's options (not owned), assigned by the set.
    TDestOptions* DestOptions = nullptr;

    // Points destOptions at the container's item named by item.
    virtual void ConfigDestItem(TDestOptions& destOptions, const TReferableItems& item) = 0;
    // True when the container does not hold an item of that name yet.
    virtual bool IsNewItem(const std::string& name) { return false; }
    virtual std::string GetSetName() = 0;
};

// Its keys are the destination options' (then loading refreshes them: k1ItemDestSetKeys).
class T1ItemDestSetOptions : public TKeyedModel<T1ItemDestSetOptions, TDestSetOptions> {
public:
    using TKeyedModel::TKeyedModel;

    static std::span<const TSessionKey<T1ItemDestSetOptions>> SessionKeys();
    std::string ClassName() const override { return "T1ItemDestSetOptions"; }

    void SelectItem(const TReferableItems& item) override {}
    std::string GetSetName() override { return DestOptions()->GetItemName(); }
};

// Its keys are the container's only (kNItemDestSetKeys): the destination options are pointed at
// each item by the container, and the per-item field maps are stored by the item map.
class TNItemDestSetOptions : public TKeyedModel<TNItemDestSetOptions, TDestSetOptions> {
public:
    TNItemDestSetOptions(std::string itemType, std::unique_ptr<TDestOptions> destOptions,
                         std::unique_ptr<TDestSetContainOptions> containOptions);

    TDestSetContainOptions* ContainOptions() const { return OwnedContainOptions.get(); }

    static std::span<const TSessionKey<TNItemDestSetOptions>> SessionKeys();
    void Refresh() override;
    std::string ClassName() const override { return "TNItemDestSetOptions"; }

    // The container points the destination options at the item, which then refresh.
    void SelectItem(const TReferableItems& item) override;
    std::string GetSetName() override;

private:
    std::unique_ptr<TDestSetContainOptions> OwnedContainOptions;
};

}  // namespace quorlix
