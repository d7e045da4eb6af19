#include "transfer/options/UItemMapOptions.h"

#include <algorithm>

#include "app/ULog.h"
#include "platform/rtl/UIniFile.h"
#include "transfer/base/USessionKeys.h"
#include "transfer/base/USessionSettingError.h"
#include "transfer/options/UDestSetOptions.h"
#include "transfer/options/USourceSetOptions.h"

namespace quorlix {

bool TItemMapItem::SameAs(const TItemMapItem& other) const {
    return Include == other.Include && SourceItemName == other.SourceItemName &&
           (DestItemName.empty() || DestItemName == other.DestItemName);
}

int TItemMapOptions::GetItemCount() { return SourceSet->GetItemCount(); }

TStringList TItemMapSourceColumnOptions::GetSourceItemNames() const {
    TStringList names;
    for (const auto& item : *Items) names.Add(item->SourceItemName);
    return names;
}

void TItemMapSourceColumnOptions::SetSourceItems(const TStringList& names) {
    Items->clear();
    for (const std::string& name : names) {
        auto item = std::make_unique<TItemMapItem>();
        item->SourceItemName = name;
        Items->push_back(std::move(item));
    }
}

namespace {

constexpr TSessionKey<TIncludeAllSourceColumnOptions> kIncludeAllSourceColumnKeys[] = {
    {"IncludeAllSourceItems", &TIncludeAllSourceColumnOptions::IncludeAllSourceItems, true},
};
static_assert(SessionKeysComplete(kIncludeAllSourceColumnKeys));

// The entries, before the parts read theirs into them: one included entry per chosen source item.
// Compared entry by entry (TItemMapItem::SameAs), after the count.
void RebuildEntries(TNToNItemMapOptions& o, const TSessionKeyPlace&) {
    o.SourceColumnOptions()->SetSourceItems(o.NSourceSet->GetItems());
}

bool SameEntries(const TNToNItemMapOptions& a, const TNToNItemMapOptions& b) {
    if (a.Items.size() != b.Items.size()) return false;
    for (size_t i = 0; i < a.Items.size(); ++i)
        if (!a.Items[i]->SameAs(*b.Items[i])) return false;
    return true;
}

// A source set that takes every item of its container: each item the loaded map neither names nor
// leaves out goes after the mapped ones, into a destination of its own name.
void AddUnmappedItems(TNToNItemMapOptions& o, const TSessionKeyPlace&) {
    if (!o.NSourceSet->ChoiceOptions()->IncludesAllItems()) return;
    const std::vector<std::string>& leftOut = o.DestColumnOptions()->LeftOutItems;
    for (const std::string& name : o.NSourceSet->GetItems()) {
        const bool mapped = std::any_of(o.Items.begin(), o.Items.end(),
                                        [&](const auto& item) { return item->SourceItemName == name; });
        if (mapped || std::find(leftOut.begin(), leftOut.end(), name) != leftOut.end()) continue;
        auto item = std::make_unique<TItemMapItem>();
        item->SourceItemName = name;
        item->DestItemName = name;
        o.Items.push_back(std::move(item));
    }
}

using TNToNKey = TSessionKey<TNToNItemMapOptions>;
constexpr TNToNKey kNToNItemMapKeys[] = {
    TNToNKey("Entries", nullptr, RebuildEntries, SameEntries)
        .NotSaved("the parts write them: the source column options the source items, the destination "
                  "column options the pairs"),
    TNToNKey::Part<&TNToNItemMapOptions::SourceColumnOptions>("SourceColumnOptions"),
    TNToNKey::Part<&TNToNItemMapOptions::DestColumnOptions>("DestColumnOptions"),
    TNToNKey::Step("UnmappedItems", AddUnmappedItems),
};
static_assert(SessionKeysComplete(kNToNItemMapKeys));

}  // namespace

std::span<const TSessionKey<TIncludeAllSourceColumnOptions>> TIncludeAllSourceColumnOptions::SessionKeys() {
    return kIncludeAllSourceColumnKeys;
}
std::span<const TSessionKey<TNToNItemMapOptions>> TNToNItemMapOptions::SessionKeys() {
    return kNToNItemMapKeys;
}

void TNTo1ItemMapOptions::ConfigItem(int index) {
    SourceSet->SelectItem(index);
    TDestOptions* dest = DestSet->DestOptions();
    dest->PartOfNTo1 = true;
    dest->IsFirstItem = index == 0;
    dest->IsLastItem = index == GetItemCount() - 1;
}

TNToNItemMapOptions::TNToNItemMapOptions(TConvertTypeOptions* convertTypeOptions,
                                         std::unique_ptr<TItemMapSourceColumnOptions> sourceColumnOptions,
                                         std::unique_ptr<TItemMapDestColumnOptions> destColumnOptions)
    : ConvertTypeOptions(convertTypeOptions),
      OwnedSourceColumnOptions(std::move(sourceColumnOptions)),
      OwnedDestColumnOptions(std::move(destColumnOptions)) {
    if (!OwnedSourceColumnOptions || !OwnedDestColumnOptions)
        throw Exception("TNToNItemMapOptions: source and destination column options are required");
    OwnedSourceColumnOptions->Items = &Items;
    OwnedDestColumnOptions->Items = &Items;
}

void TNToNItemMapOptions::SetSourceSet(TSourceSetOptions* sourceSet) {
    auto* nSet = dynamic_cast<TNItemSourceSetOptions*>(sourceSet);
    if (sourceSet && !nSet) RaiseInvalidCast(*sourceSet, "TNItemSourceSetOptions");
    TItemMapOptions::SetSourceSet(sourceSet);
    SourceColumnOptions()->SourceSet = nSet;
    DestColumnOptions()->SourceSet = sourceSet;
    NSourceSet = nSet;
}

void TNToNItemMapOptions::SetDestSet(TDestSetOptions* destSet) {
    TItemMapOptions::SetDestSet(destSet);
    DestColumnOptions()->DestSet = destSet;
}

int TNToNItemMapOptions::GetItemCount() {
    int n = 0;
    for (const auto& item : Items)
        if (item->Include) ++n;
    return n;
}

int TNToNItemMapOptions::GetOriginIndex(int n) const {
    int ordinal = 0;
    for (size_t i = 0; i < Items.size(); ++i) {
        if (!Items[i]->Include) continue;
        if (ordinal == n) return static_cast<int>(i);
        ++ordinal;
    }
    throw Exception("TNToNItemMapOptions.GetOriginIndex(" + IntToStr(n) + ")");
}

void TNToNItemMapOptions::ConfigItem(int index) {
    DestColumnOptions()->ItemNote.clear();
    DestColumnOptions()->NoSourceColumns = false;
    const int origin = GetOriginIndex(index);
    TItemMapItem& item = *Items[origin];
    const std::string source = item.SourceItemName;
    int k = NSourceSet->IndexOfItem(source);
    if (k < 0) {
        // The source options name the item that failed, not the one before it: the run lists it
        // under its own name and counts its own documents as not read.
        SourceSet->SourceOptions()->SetItemName(source);
        throw Exception(source + " not exist.");
    }
    SourceSet->SelectItem(k);

    std::string dest = DestColumnOptions()->GetDestItemName(origin);
    if (SameText(dest, "To Be Created")) dest = NSourceSet->GetNewDestItemName(source);
    std::string checkFailure;
    try {
        dest = DestColumnOptions()->CheckDestItem(dest);
    } catch (const std::exception& e) {
        // A setting that cannot work stops the item with its own message (no table was made).
        if (dynamic_cast<const ESessionSettingError*>(&e)) throw;
        // Any other failed check does not stop the item: it is logged and the name is used as given.
        checkFailure = e.what();
        TLog::Global().Error(checkFailure);
    }
    item.DestItemName = dest;
    TReferableItems refs;
    refs.DestItemName = dest;
    refs.SourceItemName = SourceSet->SourceOptions()->TableName;
    refs.NothingToCopy = DestColumnOptions()->NoSourceColumns;

    try {
        DestSet->SelectItem(refs);
        DestColumnOptions()->ApplyFieldsMap(source);
    } catch (const std::exception&) {
        // A table that could not be created (or found) leaves no table to point the destination at
        // and no destination fields to map: the item's error is that cause, which names the
        // table; what failed after it adds nothing.
        if (checkFailure.empty()) throw;
        throw Exception(checkFailure);
    }
}

void TNToNItemMapOptions::AfterConvertItem(int index) { DestColumnOptions()->AfterConvertItem(); }

void TNToNItemMapOptions::CheckBeforeConvert() {
    TStringList names;
    for (size_t i = 0; i < Items.size(); ++i) {
        if (!Items[i]->Include) continue;
        std::string dest = DestColumnOptions()->GetDestItemName(static_cast<int>(i));
        if (SameText(dest, "To Be Created")) dest = NSourceSet->GetNewDestItemName(Items[i]->SourceItemName);
        names.Add(dest);
    }
    DestColumnOptions()->CheckDestItems(names);
}

void TNToNItemMapOptions::GetIncludedSourceItemNames(TStringList& list) const {
    list.Clear();
    for (const auto& item : Items)
        if (item->Include) list.Add(item->SourceItemName);
}

}  // namespace quorlix
