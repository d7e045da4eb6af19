#pragma once
// Item maps: the pairing of a session's source items with its destination items. The item map makes
// one item after the other current on both sides (ConfigItem). One to one: nothing to pair; several
// to one: the single destination is told which item runs; several to several: a list of items
// (included or not, source name, destination name) with source and destination column options that
// store the per-item settings.
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/UStringList.h"
#include "transfer/base/UDataConvertModel.h"
#include "transfer/base/USessionKeys.h"

namespace quorlix {

class TConvertTypeOptions;
class TSourceSetOptions;
class TDestSetOptions;
class TNItemSourceSetOptions;

// One row of an item map.
class TItemMapItem {
public:
    bool Include = true;
    std::string SourceItemName;
    // "To Be Created" (any letter case) asks for a new item named after the source.
    std::string DestItemName;

    // Include and SourceItemName equal, and DestItemName too unless this item's is empty.
    bool SameAs(const TItemMapItem& other) const;
};
using TItemMapItems = std::vector<std::unique_ptr<TItemMapItem>>;

class TItemMapOptions : public TDataConvertModel {
public:
    // Not owned: assigned by the session.
    TSourceSetOptions* SourceSet = nullptr;
    TDestSetOptions* DestSet = nullptr;

    virtual void SetSourceSet(TSourceSetOptions* sourceSet) { SourceSet = sourceSet; }
    virtual void SetDestSet(TDestSetOptions* destSet) { DestSet = destSet; }
    virtual int GetItemCount();
    // Makes item index current on both sides.
    virtual void ConfigItem(int index) = 0;
    virtual void AfterConvertItem(int index) {}
    // Checks made once before the first item of a run is configured: raises to refuse the whole
    // run, before anything is made or written [nothing].
    virtual void CheckBeforeConvert() {}
    // What the last ConfigItem has to tell the user about its item (fields that go nowhere, a
    // source with nothing to copy); empty when nothing.
    virtual std::string GetItemNote() { return std::string(); }
    // The last ConfigItem found nothing to copy and no destination to copy it to: the item reads
    // and writes no rows.
    virtual bool NothingToCopy() { return false; }
};

// The source side of a several-to-several item map: the entries' source items. Each kind stores
// what it keeps in keys of its own.
class TItemMapSourceColumnOptions : public TDataConvertModel {
public:
    TItemMapItems* Items = nullptr;  // the item map's list, not owned
    // The session's source set, whose items the entries name (not owned; set by the item map).
    TNItemSourceSetOptions* SourceSet = nullptr;

    // The text shown for a source item on the item-map page.
    virtual std::string GetSourceItemCaption(const std::string& name) { return name; }

    // The source name of every entry, included or not, in order.
    TStringList GetSourceItemNames() const;
    // One included entry per name, in order, with an empty destination name.
    void SetSourceItems(const TStringList& names);
};

// Source column options that store only whether every source item is included, as the flag
// "IncludeAllSourceItems" (the table kIncludeAllSourceColumnKeys). No kind of this product makes
// them: the collections of a collections-to-tables session store their names instead.
class TIncludeAllSourceColumnOptions
    : public TKeyedModel<TIncludeAllSourceColumnOptions, TItemMapSourceColumnOptions> {
public:
    bool IncludeAllSourceItems = true;

    static std::span<const TSessionKey<TIncludeAllSourceColumnOptions>> SessionKeys();
    std::string ClassName() const override { return "TIncludeAllSourceColumnOptions"; }
};

// The destination side of a several-to-several item map: per-item fields maps and destination names.
class TItemMapDestColumnOptions : public TDataConvertModel {
public:
    TItemMapItems* Items = nullptr;          // the item map's list, not owned
    TSourceSetOptions* SourceSet = nullptr;  // not owned
    TDestSetOptions* DestSet = nullptr;      // not owned
    // Set by CheckDestItem and ApplyFieldsMap, cleared by the item map before each item (see
    // TItemMapOptions::GetItemNote and NothingToCopy).
    std::string ItemNote;
    bool NoSourceColumns = false;
    // The source items the loaded map names and leaves out (their include flag off).
    std::vector<std::string> LeftOutItems;

    // The fields-map string stored for an item (empty in the base).
    virtual std::string GetFieldsMap(const std::string& itemName) { return ""; }
    virtual void SetFieldsMap(const std::string& itemName, const std::string& fieldsMap) {}
    // Applies the stored fields map of an item to the destination options.
    virtual void ApplyFieldsMap(const std::string& itemName) {}
    // Checks a destination item name before use; returns the name to use.
    virtual std::string CheckDestItem(const std::string& name) { return name; }
    // Checks the destination names of a run's items (names: one per included item, in order)
    // before the first item is configured; raises to refuse the run [nothing].
    virtual void CheckDestItems(const TStringList& names) {}
    virtual void AfterConvertItem() {}
    // Fills a pick list with the names of the existing destination items.
    virtual void FillDestItemNames(TStringList& list) { list.Clear(); }
    // The destination name proposed for a source item.
    virtual std::string MakeDestItemName(const std::string& sourceItemName) { return sourceItemName; }
    // The destination name of entry index of Items.
    virtual std::string GetDestItemName(int index) = 0;
};

// One to one: the single source and destination are current from the start. No keys.
class T1To1ItemMapOptions : public TKeyedModel<T1To1ItemMapOptions, TItemMapOptions> {
public:
    void ConfigItem(int index) override {}
    static std::span<const TSessionKey<T1To1ItemMapOptions>> SessionKeys() { return {}; }
    std::string ClassName() const override { return "T1To1ItemMapOptions"; }
};

// Several to one: selects source item index and tells the destination whether it runs the first or
// the last item. No keys.
class TNTo1ItemMapOptions : public TKeyedModel<TNTo1ItemMapOptions, TItemMapOptions> {
public:
    void ConfigItem(int index) override;
    static std::span<const TSessionKey<TNTo1ItemMapOptions>> SessionKeys() { return {}; }
    std::string ClassName() const override { return "TNTo1ItemMapOptions"; }
};

// Several to several: one entry per chosen source item; item indexes count the included entries.
//
// Keys: the table kNToNItemMapKeys: the entries (rebuilt from the chosen source items, then filled
// by the parts; compared entry by entry), the source column options' keys, then the destination
// column options' keys; loading then adds, when the source set takes every item of its container
// (IncludeAllSourceCollections), each item the loaded map does not name after the mapped ones,
// into a destination of its own name.
class TNToNItemMapOptions : public TKeyedModel<TNToNItemMapOptions, TItemMapOptions> {
public:
    // The column options are made by the session object factory for the convert type's SourceType
    // and DestType; they get this object's Items.
    TNToNItemMapOptions(TConvertTypeOptions* convertTypeOptions,
                        std::unique_ptr<TItemMapSourceColumnOptions> sourceColumnOptions,
                        std::unique_ptr<TItemMapDestColumnOptions> destColumnOptions);

    TItemMapItems Items;
    TConvertTypeOptions* ConvertTypeOptions;  // not owned
    TItemMapSourceColumnOptions* SourceColumnOptions() const { return OwnedSourceColumnOptions.get(); }
    TItemMapDestColumnOptions* DestColumnOptions() const { return OwnedDestColumnOptions.get(); }
    // SourceSet seen as a several-item source set (not owned).
    TNItemSourceSetOptions* NSourceSet = nullptr;

    // The source set must be a TNItemSourceSetOptions.
    void SetSourceSet(TSourceSetOptions* sourceSet) override;
    void SetDestSet(TDestSetOptions* destSet) override;
    // The number of included entries.
    int GetItemCount() override;
    void ConfigItem(int index) override;
    void AfterConvertItem(int index) override;
    // The destination columns' CheckDestItems with the destination names of the included items.
    void CheckBeforeConvert() override;
    // The destination column options' ItemNote and NoSourceColumns.
    std::string GetItemNote() override { return DestColumnOptions()->ItemNote; }
    bool NothingToCopy() override { return DestColumnOptions()->NoSourceColumns; }

    // Position in Items of the included entry with ordinal n (from 0); raises when there is none.
    int GetOriginIndex(int n) const;
    // The source names of the included entries, in order.
    void GetIncludedSourceItemNames(TStringList& list) const;

    static std::span<const TSessionKey<TNToNItemMapOptions>> SessionKeys();
    std::string ClassName() const override { return "TNToNItemMapOptions"; }

private:
    std::unique_ptr<TItemMapSourceColumnOptions> OwnedSourceColumnOptions;
    std::unique_ptr<TItemMapDestColumnOptions> OwnedDestColumnOptions;
};

}  // namespace quorlix
