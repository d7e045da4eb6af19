#include "transfer/options/USourceSetOptions.h"

#include "app/UApp.h"
#include "app/ULog.h"
#include "app/UTextFileUtil.h"
#include "transfer/options/UConvertMiscOptions.h"
#include "transfer/options/UConvertTypeOptions.h"

namespace quorlix {

TSourceSetOptions::TSourceSetOptions(std::string itemType, std::unique_ptr<TSourceOptions> sourceOptions)
    : ItemType(std::move(itemType)), OwnedSourceOptions(std::move(sourceOptions)) {
    if (!OwnedSourceOptions)
        throw Exception("TSourceSetOptions: no source options for item type " + ItemType);
}

namespace {

// The source's columns and first rows, as the keys loaded give them.
void RefreshSource(T1ItemSourceSetOptions& o, const TSessionKeyPlace&) { o.SourceOptions()->Refresh(); }

using T1ItemKey = TSessionKey<T1ItemSourceSetOptions>;
constexpr T1ItemKey k1ItemSourceSetKeys[] = {
    T1ItemKey::Part<&T1ItemSourceSetOptions::SourceOptions>("SourceOptions"),
    T1ItemKey::Step("RefreshSource", RefreshSource),
};
static_assert(SessionKeysComplete(k1ItemSourceSetKeys));

// The source options of a set: loaded (in window mode only when the choice options ask for them;
// in a several-to-several session only from a file that stores a column selection: one that stores
// none leaves it empty, and every item converts all its columns), then pointed at the first chosen
// item.
void LoadSetSource(TNItemSourceSetOptions& o, const TSessionKeyPlace& key) {
    if (o.SkipsWhileLoading()) return;
    TSourceOptions* source = o.SourceOptions();
    if (o.SetType == "SetTypeNTo1" ||
        LoadTextFromFile(key.FileName()).find("MapColumns=") != std::string::npos)
        source->LoadKeys(key.Ini, key.Section);
    if (o.ChoiceOptions()->GetFirstItemName().empty()) return;
    if (o.SetType == "SetTypeNTo1") {
        // The selection is of the columns of all the items.
        o.GatherSetColumns();
        source->UpdateColumnsBySelectedNames();
    } else {
        o.ChoiceOptions()->ConfigSourceItem(*source, 0);
        try {
            source->Refresh();
        } catch (const std::exception& e) {
            // A session opened in the window whose first chosen item cannot be read (a collection
            // renamed or dropped since) still opens: its list page names the chosen items the
            // source no longer has, and the user chooses again. A run without a window fails here.
            if (!gGUIMode || !gSessionLoading) throw;
            TLog::Global().Debug(std::string("TNItemSourceSetOptions, the first chosen item: ") + e.what());
        }
    }
}

// The source options' keys, then the choice's again where the two write the same key (the reader
// flags, which each item takes from the choice): a choice changed since the source options were
// last pointed at an item is not written over by their older copy.
void SaveSetSource(const TNItemSourceSetOptions& o, const TSessionKeyPlace& key) {
    o.SourceOptions()->SaveKeys(key.Ini, key.Section);
    o.ChoiceOptions()->SaveKeys(key.Ini, key.Section);
}

using TNItemKey = TSessionKey<TNItemSourceSetOptions>;
constexpr TNItemKey kNItemSourceSetKeys[] = {
    TNItemKey::Part<&TNItemSourceSetOptions::ChoiceOptions>("ChoiceOptions"),
    TNItemKey::Part<&TNItemSourceSetOptions::SourceOptions>("SourceOptions")
        .SavedBy(SaveSetSource)
        .LoadedBy(LoadSetSource)
        .NotCompared("they follow the current item: each item points them at its collection with the "
                     "choice's flags and fits the column selection to its columns, and the chosen items "
                     "and flags are compared as the choice options"),
};
static_assert(SessionKeysComplete(kNItemSourceSetKeys));

}  // namespace

std::span<const TSessionKey<T1ItemSourceSetOptions>> T1ItemSourceSetOptions::SessionKeys() {
    return k1ItemSourceSetKeys;
}
std::span<const TSessionKey<TNItemSourceSetOptions>> TNItemSourceSetOptions::SessionKeys() {
    return kNItemSourceSetKeys;
}

TNItemSourceSetOptions::TNItemSourceSetOptions(TConvertTypeOptions* convertTypeOptions, std::string setType,
                                               std::unique_ptr<TSourceOptions> sourceOptions,
                                               std::unique_ptr<TSourceSetChoiceOptions> choiceOptions)
    : TKeyedModel(GetSetItemType(convertTypeOptions->SourceType), std::move(sourceOptions)),
      SetType(std::move(setType)),
      ConvertTypeOptions(convertTypeOptions),
      OwnedChoiceOptions(std::move(choiceOptions)) {
    if (!OwnedChoiceOptions) throw Exception("TNItemSourceSetOptions: no choice options for " + ItemType);
    SourceOptions()->SetType = SetType;
}

bool TNItemSourceSetOptions::SkipsWhileLoading() {
    return gGUIMode && gSessionLoading && !ChoiceOptions()->RefreshWhileLoading();
}

void TNItemSourceSetOptions::Refresh() {
    if (SkipsWhileLoading()) return;
    ChoiceOptions()->Refresh();
}

void TNItemSourceSetOptions::SetSucceededItems(const TStringList& names) {
    ChoiceOptions()->SetSucceededItems(names);
}

void TNItemSourceSetOptions::GatherSetColumns() {
    TSourceOptions& source = *SourceOptions();
    source.ClearSetColumns();
    const int count = ChoiceOptions()->GetItemCount();
    for (int i = 0; i < count; ++i) {
        try {
            ChoiceOptions()->ConfigSourceItem(source, i);
            source.Refresh();
            source.AddSetColumnsOfItem();
        } catch (const std::exception& e) {
            // Item 0 that cannot be read fails as it did before: its own configuration tells.
            if (i == 0) return;
            TLog::Global().Debug("TNItemSourceSetOptions.GatherSetColumns(" + IntToStr(i) + "): " + e.what());
        }
    }
    if (count == 0) return;
    ChoiceOptions()->ConfigSourceItem(source, 0);
    source.Refresh();
}

void TNItemSourceSetOptions::SelectItem(int index) {
    if (SetType == "SetTypeNTo1" && index == 0) GatherSetColumns();
    ChoiceOptions()->ConfigSourceItem(*SourceOptions(), index);
    if (SetType == "SetType1To1")
        SourceOptions()->Refresh();
    else if (SetType == "SetTypeNTo1")
        SourceOptions()->SelectNTo1Item(index);
    else if (SetType == "SetTypeNToN")
        SourceOptions()->SelectNToNItem();
}

int TNItemSourceSetOptions::GetItemCount() { return ChoiceOptions()->GetItemCount(); }
std::string TNItemSourceSetOptions::GetSetName() { return ChoiceOptions()->GetSetName(); }
int TNItemSourceSetOptions::IndexOfItem(const std::string& name) {
    return ChoiceOptions()->IndexOfItem(name);
}
const TStringList& TNItemSourceSetOptions::GetItems() { return ChoiceOptions()->GetItems(); }
std::string TNItemSourceSetOptions::GetNewDestItemName(const std::string& sourceItemName) {
    return ChoiceOptions()->GetNewDestItemName(sourceItemName);
}

}  // namespace quorlix
