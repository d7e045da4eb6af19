#include "transfer/options/UMongoCollectionsChoiceOptions.h"

#include <algorithm>

#include "db/factory/UMongoObjectFactory.h"
#include "platform/dac/UUniConnection.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/base/USessionKeys.h"
#include "transfer/base/USessionSettingError.h"
#include "transfer/options/UMongoCollectionSourceOptions.h"

namespace quorlix {

namespace {

TMongoObjectFactory& MongoFactory() {
    if (!gMongoObjectFactory) throw Exception("TMongoCollectionsChoiceOptions: no MongoDB object set");
    return *gMongoObjectFactory;
}

TSourceItemsOptions& ChosenOf(const TMongoCollectionsChoiceOptions& o) {
    return const_cast<TSourceItemsOptions&>(o.Collections());
}

// The chosen names as their model stores them; with IncludeAllSourceCollections the collections
// of the database instead, sorted.
void LoadChosen(TMongoCollectionsChoiceOptions& o, const TSessionKeyPlace& key) {
    if (!o.IncludeAllSourceCollections) {
        o.Collections().LoadKeys(key.Ini, key.Section);
        return;
    }
    std::unique_ptr<TStringList> names = MongoFactory().GetDictionary().GetCollectionNames();
    names->Sort();
    o.Collections().SetItems(*names);
}

using TChoiceKey = TSessionKey<TMongoCollectionsChoiceOptions>;
constexpr TChoiceKey kChoiceKeys[] = {
    kUseComplexDataKey<TMongoCollectionsChoiceOptions>,
    kIncludeMongoIDKey<TMongoCollectionsChoiceOptions>,
    {"IncludeAllSourceCollections", &TMongoCollectionsChoiceOptions::IncludeAllSourceCollections, false},
    TChoiceKey::Part<&ChosenOf>("Collections").LoadedBy(LoadChosen),
};
static_assert(SessionKeysComplete(kChoiceKeys));

// "Collections": the names of the item map's entries, comma-delimited. Each name once, and each
// one of the chosen collections (the program writes no other: a name outside them would be read
// and then copied by nobody); with IncludeAllSourceCollections the database's collections are the
// chosen ones, and a name of a collection dropped since the file was saved is no fault of the file.
// A file without stored names keeps the chosen items the item map was filled with.
void SaveCollections(const TMongoCollectionItemMapSourceColumnOptions& o, const TSessionKeyPlace& key) {
    key.Write(o.GetSourceItemNames().DelimitedText());
}

void LoadCollections(TMongoCollectionItemMapSourceColumnOptions& o, const TSessionKeyPlace& key) {
    TStringList names;
    names.SetDelimitedText(key.Read());
    RefuseNamedTwice(names.Lines(), key.Key, key.FileName());
    if (o.SourceSet && !o.SourceSet->ChoiceOptions()->IncludesAllItems()) {
        // Compared as MongoDB compares collection names: with their letter case.
        const std::vector<std::string>& chosen = o.SourceSet->GetItems().Lines();
        for (const std::string& name : names)
            if (std::find(chosen.begin(), chosen.end(), name) == chosen.end())
                throw ESessionSettingError(
                    key.Key,
                    "The collection \"" + name + "\" is not one of the session's collections (" +
                        (chosen.empty() ? std::string("none is chosen")
                                        : "SelectedItems: " + o.SourceSet->GetItems().DelimitedText()) +
                        "): name only chosen collections, or choose it in SelectedItems too",
                    key.FileName());
    }
    if (!names.Empty()) o.SetSourceItems(names);
}

bool SameCollections(const TMongoCollectionItemMapSourceColumnOptions& a,
                     const TMongoCollectionItemMapSourceColumnOptions& b) {
    return a.GetSourceItemNames().Lines() == b.GetSourceItemNames().Lines();
}

constexpr TSessionKey<TMongoCollectionItemMapSourceColumnOptions> kItemMapSourceKeys[] = {
    {"Collections", SaveCollections, LoadCollections, SameCollections},
};
static_assert(SessionKeysComplete(kItemMapSourceKeys));

}  // namespace

std::span<const TSessionKey<TMongoCollectionsChoiceOptions>> TMongoCollectionsChoiceOptions::SessionKeys() {
    return kChoiceKeys;
}
std::span<const TSessionKey<TMongoCollectionItemMapSourceColumnOptions>>
TMongoCollectionItemMapSourceColumnOptions::SessionKeys() {
    return kItemMapSourceKeys;
}

TMongoCollectionsChoiceOptions::TMongoCollectionsChoiceOptions()
    : OwnedCollections(std::make_unique<TSourceItemsOptions>()) {}

std::string TMongoCollectionsChoiceOptions::GetFirstItemName() {
    const TStringList& items = OwnedCollections->Items;
    return items.Empty() ? std::string() : items[0];
}

int TMongoCollectionsChoiceOptions::GetItemCount() {
    return static_cast<int>(OwnedCollections->Items.Count());
}

void TMongoCollectionsChoiceOptions::ConfigSourceItem(TSourceOptions& sourceOptions, int index) {
    auto* source = dynamic_cast<TMongoCollectionSourceOptions*>(&sourceOptions);
    if (!source) RaiseInvalidCast(sourceOptions, "TMongoCollectionSourceOptions");
    source->SetSourceCollection(OwnedCollections->Items[static_cast<size_t>(index)]);
    source->IncludeMongoID = IncludeMongoID;
    source->UseComplexData = UseComplexData;
}

int TMongoCollectionsChoiceOptions::IndexOfItem(const std::string& name) {
    // MongoDB names are case-sensitive: "Mixed" and "mixed" are two collections, each found as
    // written. A name in other letter case than the chosen one still finds it when none is equal.
    const TStringList& items = OwnedCollections->Items;
    for (size_t i = 0; i < items.Count(); ++i)
        if (items[i] == name) return static_cast<int>(i);
    return items.IndexOf(name);
}

const TStringList& TMongoCollectionsChoiceOptions::GetItems() { return OwnedCollections->Items; }

std::string TMongoCollectionsChoiceOptions::GetSetName() { return MongoFactory().GetConnection().Database; }

}  // namespace quorlix
