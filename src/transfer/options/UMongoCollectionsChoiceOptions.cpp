#include "transfer/options/UMongoCollectionsChoiceOptions.h"

#include "db/factory/UMongoObjectFactory.h"
#include "platform/dac/UUniConnection.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/base/USessionSettingError.h"
#include "transfer/options/UMongoCollectionSourceOptions.h"

namespace quorlix {

namespace {

TMongoObjectFactory& MongoFactory() {
    if (!gMongoObjectFactory) throw Exception("TMongoCollectionsChoiceOptions: no MongoDB object set");
    return *gMongoObjectFactory;
}

}  // namespace

TMongoCollectionsChoiceOptions::TMongoCollectionsChoiceOptions()
    : OwnedCollections(std::make_unique<TSourceItemsOptions>()) {}

void TMongoCollectionsChoiceOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    {
        TIniFile ini(fileName);
        ini.WriteBool(section, "UseComplexData", UseComplexData);
        ini.WriteBool(section, "IncludeMongoID", IncludeMongoID);
        ini.WriteBool(section, "IncludeAllSourceCollections", IncludeAllSourceCollections);
    }
    OwnedCollections->SaveToFile(fileName, section);
}

void TMongoCollectionsChoiceOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    {
        TIniFile ini(fileName);
        UseComplexData = ini.ReadBool(section, "UseComplexData", true);
        IncludeMongoID = ini.ReadBool(section, "IncludeMongoID", false);
        IncludeAllSourceCollections = ini.ReadBool(section, "IncludeAllSourceCollections", false);
    }
    if (IncludeAllSourceCollections) {
        std::unique_ptr<TStringList> names = MongoFactory().GetDictionary().GetCollectionNames();
        names->Sort();
        OwnedCollections->SetItems(*names);
    } else {
        OwnedCollections->LoadFromFile(fileName, section);
    }
}

bool TMongoCollectionsChoiceOptions::SameAs(const TDataConvertModel& other) const {
    const auto& o = ModelCast<TMongoCollectionsChoiceOptions>(other, "TMongoCollectionsChoiceOptions");
    return OwnedCollections->SameAs(*o.OwnedCollections) &&
           IncludeAllSourceCollections == o.IncludeAllSourceCollections &&
           IncludeMongoID == o.IncludeMongoID && UseComplexData == o.UseComplexData;
}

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

void TMongoCollectionItemMapSourceColumnOptions::SaveToFile(const std::string& fileName,
                                                            const std::string& section) {
    TIniFile ini(fileName);
    ini.WriteString(section, "Collections", GetSourceItemNames().DelimitedText());
}

void TMongoCollectionItemMapSourceColumnOptions::LoadFromFile(const std::string& fileName,
                                                              const std::string& section) {
    TIniFile ini(fileName);
    TStringList names;
    names.SetDelimitedText(ini.ReadString(section, "Collections", ""));
    RefuseNamedTwice(names.Lines(), "Collections", ini.FileName());
    // A file without stored names keeps the chosen items the item map was filled with.
    if (!names.Empty()) SetSourceItems(names);
}

}  // namespace quorlix
