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

void T1ItemSourceSetOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    SourceOptions()->SaveToFile(fileName, section);
}

void T1ItemSourceSetOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    SourceOptions()->LoadFromFile(fileName, section);
    SourceOptions()->Refresh();
}

bool T1ItemSourceSetOptions::SameAs(const TDataConvertModel& other) const {
    const auto& o = ModelCast<T1ItemSourceSetOptions>(other, "T1ItemSourceSetOptions");
    return SourceOptions()->SameAs(*o.SourceOptions());
}

TNItemSourceSetOptions::TNItemSourceSetOptions(TConvertTypeOptions* convertTypeOptions, std::string setType,
                                               std::unique_ptr<TSourceOptions> sourceOptions,
                                               std::unique_ptr<TSourceSetChoiceOptions> choiceOptions)
    : TSourceSetOptions(GetSetItemType(convertTypeOptions->SourceType), std::move(sourceOptions)),
      SetType(std::move(setType)),
      ConvertTypeOptions(convertTypeOptions),
      OwnedChoiceOptions(std::move(choiceOptions)) {
    if (!OwnedChoiceOptions) throw Exception("TNItemSourceSetOptions: no choice options for " + ItemType);
    SourceOptions()->SetType = SetType;
}

bool TNItemSourceSetOptions::SkipsWhileLoading() {
    return gGUIMode && gSessionLoading && !ChoiceOptions()->RefreshWhileLoading();
}

void TNItemSourceSetOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    ChoiceOptions()->SaveToFile(fileName, section);
    SourceOptions()->SaveToFile(fileName, section);
}

void TNItemSourceSetOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    ChoiceOptions()->LoadFromFile(fileName, section);
    if (SkipsWhileLoading()) return;
    TSourceOptions* source = SourceOptions();
    if (SetType == "SetTypeNTo1") {
        source->LoadFromFile(fileName, section);
    } else if (LoadTextFromFile(fileName).find("MapColumns=") != std::string::npos) {
        // A file that stores no column selection leaves it empty: every item converts all its
        // columns.
        source->LoadFromFile(fileName, section);
    }
    if (!ChoiceOptions()->GetFirstItemName().empty()) {
        if (SetType == "SetTypeNTo1") {
            // The selection is of the columns of all the items.
            GatherSetColumns();
            source->UpdateColumnsBySelectedNames();
        } else {
            ChoiceOptions()->ConfigSourceItem(*source, 0);
            source->Refresh();
        }
    }
}

bool TNItemSourceSetOptions::SameAs(const TDataConvertModel& other) const {
    const auto& o = ModelCast<TNItemSourceSetOptions>(other, "TNItemSourceSetOptions");
    return ChoiceOptions()->SameAs(*o.ChoiceOptions());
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
