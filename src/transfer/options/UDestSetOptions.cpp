/*
 * Gives the destination set models their ownership rules and key tables. Both constructors refuse
 * a null part, so DestOptions() and ContainOptions() are non-null afterward. The one-item set
 * loads the destination options' keys and then refreshes them. The many-item set loads only the
 * container; on SelectItem the container re-points the shared destination options, which are then
 * refreshed.
 */
#include "transfer/options/UDestSetOptions.h"

namespace quorlix {

TDestSetOptions::TDestSetOptions(std::string itemType, std::unique_ptr<TDestOptions> destOptions)
    : ItemType(std::move(itemType)), OwnedDestOptions(std::move(destOptions)) {
    // Checked here so later DestOptions() calls can dereference it without testing.
    if (!OwnedDestOptions)
        throw Exception("TDestSetOptions: no destination options for item type " + ItemType);
}

namespace {

// The destination's structure, as the keys loaded name its table.
void RefreshDest(T1ItemDestSetOptions& o, const TSessionKeyPlace&) { o.DestOptions()->Refresh(); }

using T1ItemKey = TSessionKey<T1ItemDestSetOptions>;
constexpr T1ItemKey k1ItemDestSetKeys[] = {
    T1ItemKey::Part<&T1ItemDestSetOptions::DestOptions>("DestOptions"),
    T1ItemKey::Step("RefreshDest", RefreshDest),
};
static_assert(SessionKeysComplete(k1ItemDestSetKeys));

constexpr TSessionKey<TNItemDestSetOptions> kNItemDestSetKeys[] = {
    TSessionKey<TNItemDestSetOptions>::Part<&TNItemDestSetOptions::ContainOptions>("ContainOptions"),
};
static_assert(SessionKeysComplete(kNItemDestSetKeys));

}  // namespace

std::span<const TSessionKey<T1ItemDestSetOptions>> T1ItemDestSetOptions::SessionKeys() {
    return k1ItemDestSetKeys;
}
std::span<const TSessionKey<TNItemDestSetOptions>> TNItemDestSetOptions::SessionKeys() {
    return kNItemDestSetKeys;
}

TNItemDestSetOptions::TNItemDestSetOptions(std::string itemType, std::unique_ptr<TDestOptions> destOptions,
                                           std::unique_ptr<TDestSetContainOptions> containOptions)
    : TKeyedModel(std::move(itemType), std::move(destOptions)),
      OwnedContainOptions(std::move(containOptions)) {
    if (!OwnedContainOptions)
        throw Exception("TNItemDestSetOptions: no container options for item type " + ItemType);
    // Set after the base has taken ownership; the container only borrows the pointer, valid while
    // this set lives.
    OwnedContainOptions->DestOptions = DestOptions();
}

void TNItemDestSetOptions::Refresh() { ContainOptions()->Refresh(); }

void TNItemDestSetOptions::SelectItem(const TReferableItems& item) {
    // The container sets the item first, so Refresh then reads the new item's structure.
    ContainOptions()->ConfigDestItem(*DestOptions(), item);
    DestOptions()->Refresh();
}

std::string TNItemDestSetOptions::GetSetName() { return ContainOptions()->GetSetName(); }

}  // namespace quorlix
