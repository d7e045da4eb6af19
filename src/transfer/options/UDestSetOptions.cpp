#include "transfer/options/UDestSetOptions.h"

namespace quorlix {

TDestSetOptions::TDestSetOptions(std::string itemType, std::unique_ptr<TDestOptions> destOptions)
    : ItemType(std::move(itemType)), OwnedDestOptions(std::move(destOptions)) {
    if (!OwnedDestOptions)
        throw Exception("TDestSetOptions: no destination options for item type " + ItemType);
}

void T1ItemDestSetOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    DestOptions()->SaveToFile(fileName, section);
}

void T1ItemDestSetOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    DestOptions()->LoadFromFile(fileName, section);
    DestOptions()->Refresh();
}

bool T1ItemDestSetOptions::SameAs(const TDataConvertModel& other) const {
    const auto& o = ModelCast<T1ItemDestSetOptions>(other, "T1ItemDestSetOptions");
    return DestOptions()->SameAs(*o.DestOptions());
}

TNItemDestSetOptions::TNItemDestSetOptions(std::string itemType, std::unique_ptr<TDestOptions> destOptions,
                                           std::unique_ptr<TDestSetContainOptions> containOptions)
    : TDestSetOptions(std::move(itemType), std::move(destOptions)),
      OwnedContainOptions(std::move(containOptions)) {
    if (!OwnedContainOptions)
        throw Exception("TNItemDestSetOptions: no container options for item type " + ItemType);
    OwnedContainOptions->DestOptions = DestOptions();
}

void TNItemDestSetOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    ContainOptions()->SaveToFile(fileName, section);
}

void TNItemDestSetOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    ContainOptions()->LoadFromFile(fileName, section);
}

bool TNItemDestSetOptions::SameAs(const TDataConvertModel& other) const {
    const auto& o = ModelCast<TNItemDestSetOptions>(other, "TNItemDestSetOptions");
    return ContainOptions()->SameAs(*o.ContainOptions());
}

void TNItemDestSetOptions::Refresh() { ContainOptions()->Refresh(); }

void TNItemDestSetOptions::SelectItem(const TReferableItems& item) {
    ContainOptions()->ConfigDestItem(*DestOptions(), item);
    DestOptions()->Refresh();
}

std::string TNItemDestSetOptions::GetSetName() { return ContainOptions()->GetSetName(); }

}  // namespace quorlix
