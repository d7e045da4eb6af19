#include "transfer/options/USourceItemsOptions.h"

#include "app/UStringUtils.h"
#include "platform/rtl/UIniFile.h"
#include "transfer/base/USessionKeys.h"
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

// "SelectedItems": the names comma-delimited, each once. Older files named them "Tables" or
// "Collections", or only in a table map ("TableMaps", its included entries).
void SaveSelectedItems(const TSourceItemsOptions& o, const TSessionKeyPlace& key) {
    key.Write(o.Items.DelimitedText());
}

void LoadSelectedItems(TSourceItemsOptions& o, const TSessionKeyPlace& key) {
    o.Items.Clear();
    for (const char* name : {key.Key, "Tables", "Collections"}) {
        o.Items.SetDelimitedText(key.ReadKey(name));
        if (o.Items.Empty()) continue;
        RefuseNamedTwice(o.Items.Lines(), name, key.FileName());
        return;
    }
    std::string maps = key.ReadKey("TableMaps");
    if (maps.empty()) return;
    THashedStringList loaded;
    ReadTableMaps(maps, loaded);
    RefuseNamedTwice(loaded.Lines(), "TableMaps", key.FileName());
    o.Items.AddStrings(loaded);
}

bool SameSelectedItems(const TSourceItemsOptions& a, const TSourceItemsOptions& b) {
    return a.Items.Equals(b.Items);
}

constexpr TSessionKey<TSourceItemsOptions> kSourceItemsKeys[] = {
    {"SelectedItems", SaveSelectedItems, LoadSelectedItems, SameSelectedItems},
};

}  // namespace

std::span<const TSessionKey<TSourceItemsOptions>> TSourceItemsOptions::SessionKeys() {
    return kSourceItemsKeys;
}

void TSourceItemsOptions::SetItems(const TStringList& list) {
    Items.Clear();
    Items.AddStrings(list);
}

}  // namespace quorlix
