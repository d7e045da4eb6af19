#include "transfer/options/USourceItemsOptions.h"

#include "app/UStringUtils.h"
#include "platform/rtl/UIniFile.h"
#include "transfer/base/USessionSettingError.h"

namespace quorlix {

namespace {

// The older table-map form: entries "flag;source[;...]" separated by "|" ("#" in place of ";" when
// the value holds no ";"); the sources of the included entries, in order.
void ReadTableMaps(std::string value, TStringList& items) {
    if (value.find(';') == std::string::npos) value = ReplaceAll(value, "#", ";");
    TStringList entries;
    SplitText(value, "|", entries);
    for (const std::string& entry : entries) {
        TStringList parts;
        SplitText(entry, ";", parts);
        if (parts.Count() < 2) throw EConvertError("TableMaps entry '" + entry + "' has no source item name");
        if (StrToBool(parts[0])) items.Add(parts[1]);
    }
}

}  // namespace

void TSourceItemsOptions::SetItems(const TStringList& list) {
    Items.Clear();
    Items.AddStrings(list);
}

void TSourceItemsOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    TIniFile ini(fileName);
    ini.WriteString(section, "SelectedItems", Items.DelimitedText());
}

void TSourceItemsOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TIniFile ini(fileName);
    Items.Clear();
    for (const char* key : {"SelectedItems", "Tables", "Collections"}) {
        Items.SetDelimitedText(ini.ReadString(section, key, ""));
        if (Items.Empty()) continue;
        RefuseNamedTwice(Items.Lines(), key, ini.FileName());
        return;
    }
    std::string maps = ini.ReadString(section, "TableMaps", "");
    if (maps.empty()) return;
    THashedStringList loaded;
    ReadTableMaps(maps, loaded);
    RefuseNamedTwice(loaded.Lines(), "TableMaps", ini.FileName());
    Items.AddStrings(loaded);
}

bool TSourceItemsOptions::SameAs(const TDataConvertModel& other) const {
    return Items.Equals(ModelCast<TSourceItemsOptions>(other, "TSourceItemsOptions").Items);
}

}  // namespace quorlix
