/*
 * Session keys and reader settings for a JSON file source. Loading fills the fields from the table
 * kJsonSourceKeys. The DataItem key goes through SetDataItem, which renames the table after the
 * item. ConfigDataReader runs the file-level configuration first, then copies these fields onto
 * the TJsonReader and renames the table again after the item the reader will actually read.
 */
#include "transfer/options/UJsonSourceOptions.h"

#include "app/UTextFileUtil.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/base/USessionKeys.h"
#include "transfer/file/UJsonReader.h"

namespace quorlix {

namespace {

// A data item that names the records or the root themselves: the table keeps the file's name.
bool NamesRecords(const std::string& item) { return item.empty() || item == "{}" || item == "[]"; }

// After the singular form is derived, colons become dashes, e.g. "a:b" gives "a-b".
std::string TableNameOf(const std::string& item) {
    return ReplaceAll(TJsonSourceOptions::DataItemToTableName(item), ":", "-");
}

// "SourceEncodingName"; "Auto Detect" is detected from a file that is there (one that is not there
// yet is detected when it is read).
void LoadSourceEncoding(TJsonSourceOptions& o, const TSessionKeyPlace& key) {
    // A missing key reads as "Auto Detect"; detection only happens here when the file already
    // exists.
    o.SourceEncoding = key.Read("Auto Detect");
    if (IsAutoDetectEncoding(o.SourceEncoding) && FileExists(o.GetSourceFile()))
        o.SourceEncoding = DetectFileEncoding(o.GetSourceFile());
}

using TJsonSourceKey = TSessionKey<TJsonSourceOptions>;
constexpr TJsonSourceKey kJsonSourceKeys[] = {
    TJsonSourceKey("SourceEncodingName", &TJsonSourceOptions::SourceEncoding).LoadedBy(LoadSourceEncoding),
    TJsonSourceKey("DataItem", &TJsonSourceOptions::DataItem).SetBy(&TJsonSourceOptions::SetDataItem),
    {"Sublevel", &TJsonSourceOptions::Sublevel, 1},
    {"RecordOn", &TJsonSourceOptions::RecordOn},
    {"ArrayDataMode", &TJsonSourceOptions::ArrayDataMode, "Use First Item"},
    {"ArrayObjectValueMode", &TJsonSourceOptions::ArrayObjectValueMode, "[ARRAY]/{OBJECT}"},
    {"ArrayReadCount", &TJsonSourceOptions::ArrayReadCount, 1000},
};
static_assert(SessionKeysComplete(kJsonSourceKeys));

}  // namespace

std::span<const TSessionKey<TJsonSourceOptions>> TJsonSourceOptions::SessionKeys() { return kJsonSourceKeys; }

TJsonSourceOptions::TJsonSourceOptions() { SourceEncoding = "Auto Detect"; }

TJsonReader* TJsonSourceOptions::JsonReader() const {
    // The const_cast is needed because GetOriginDataReader is not const; the result is null when
    // the origin reader is not a TJsonReader.
    return dynamic_cast<TJsonReader*>(
        const_cast<TJsonSourceOptions*>(this)->TSourceOptions::GetOriginDataReader());
}

std::unique_ptr<TDataReader> TJsonSourceOptions::CreateDataReader() {
    return std::make_unique<TJsonReader>();
}

std::string TJsonSourceOptions::DataItemToTableName(const std::string& item) {
    std::string name = item;
    // Keeps the part after the last '|' and before the first '^', then drops a plural ending:
    // "root|Categories^x" gives "Categories", which becomes "category" (the "ies" stem is
    // lowercased), and "Users" becomes "User".
    const size_t bar = name.rfind('|');
    if (bar != std::string::npos) name = name.substr(bar + 1);
    const size_t caret = name.find('^');
    if (caret != std::string::npos) name = name.substr(0, caret);
    const std::string lower = LowerCase(name);
    if (lower.size() >= 3 && lower.compare(lower.size() - 3, 3, "ies") == 0)
        name = LowerCase(name.substr(0, name.size() - 3)) + "y";
    else if (!lower.empty() && lower.back() == 's')
        name.pop_back();
    return name;
}

void TJsonSourceOptions::SetDataItem(const std::string& value) {
    DataItem = value;
    if (!NamesRecords(value)) TableName = TableNameOf(value);
}

void TJsonSourceOptions::ConfigDataReader() {
    TFileSourceOptions::ConfigDataReader();
    // In whole-content mode the JSON-specific reader settings and the table rename are skipped.
    if (WholeContentAsOneColumn) return;
    TJsonReader& reader = *JsonReader();
    reader.SetSourceFile(GetSourceFile());
    reader.SourceEncoding = GetSourceEncoding();
    // Several-to-several sets pass the item unchanged; other sets fall back to the file's first
    // data item when the stored one is not valid.
    if (SetType == "SetTypeNToN")
        reader.DataItem = DataItem;
    else
        reader.DataItem = reader.IsValidDataItem(DataItem) ? DataItem : reader.GetFirstDataItem();
    reader.Sublevel = Sublevel;
    reader.RecordOn = RecordOn;
    reader.ArrayDataMode = ArrayDataMode;
    reader.ArrayObjectValueMode = ArrayObjectValueMode;
    reader.ArrayReadCount = ArrayReadCount;
    // Uses the item actually chosen, so a fallback item also names the table.
    if (!NamesRecords(reader.DataItem)) TableName = TableNameOf(reader.DataItem);
}

}  // namespace quorlix
