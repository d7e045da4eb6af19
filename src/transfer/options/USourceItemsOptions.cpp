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
// "Collections" (the row's older names), or only in a table map (the next row).
void SaveSelectedItems(const TSourceItemsOptions& o, const TSessionKeyPlace& key) {
    key.Write(o.Items.DelimitedText());
}

void LoadSelectedItems(TSourceItemsOptions& o, const TSessionKeyPlace& key) {
    o.Items.Clear();
    const auto take = [&](const char* name) {
        o.Items.SetDelimitedText(key.ReadKey(name));
        if (o.Items.Empty()) return false;
        RefuseNamedTwice(o.Items.Lines(), name, key.FileName());
        return true;
    };
    if (take(key.Key)) return;
    for (const char* older : key.Older)
        if (take(older)) return;
}

bool SameSelectedItems(const TSourceItemsOptions& a, const TSourceItemsOptions& b) {
    return a.Items.Equals(b.Items);
}

// "TableMaps" of an older file that named the items only in a table map: its included entries,
// when no key before named any.
void LoadTableMapItems(TSourceItemsOptions& o, const TSessionKeyPlace& key) {
    if (!o.Items.Empty()) return;
    const std::string maps = key.Read();
    if (maps.empty()) return;
    THashedStringList loaded;
    ReadTableMaps(maps, loaded);
    RefuseNamedTwice(loaded.Lines(), key.Key, key.FileName());
    o.Items.AddStrings(loaded);
}

using TItemsKey = TSessionKey<TSourceItemsOptions>;
constexpr TItemsKey kSourceItemsKeys[] = {
    TItemsKey("SelectedItems", SaveSelectedItems, LoadSelectedItems, SameSelectedItems)
        .OrOlder("Tables")
        .OrOlder("Collections"),
    TItemsKey("TableMaps", nullptr, LoadTableMapItems, nullptr)
        .NotSaved("an older file's way of naming the items, read when no other key names them; the items "
                  "are written as SelectedItems")
        .NotCompared("the items it gives are compared as SelectedItems"),
};
static_assert(SessionKeysComplete(kSourceItemsKeys));

}  // namespace

std::span<const TSessionKey<TSourceItemsOptions>> TSourceItemsOptions::SessionKeys() {
    return kSourceItemsKeys;
}

void TSourceItemsOptions::SetItems(const TStringList& list) {
    Items.Clear();
    Items.AddStrings(list);
}

}  // namespace quorlix
