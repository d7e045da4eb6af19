#include "transfer/options/UJsonSourceOptions.h"

#include "app/UTextFileUtil.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/file/UJsonReader.h"

namespace quorlix {

namespace {

// A data item that names the records or the root themselves: the table keeps the file's name.
bool NamesRecords(const std::string& item) { return item.empty() || item == "{}" || item == "[]"; }

std::string TableNameOf(const std::string& item) {
    return ReplaceAll(TJsonSourceOptions::DataItemToTableName(item), ":", "-");
}

}  // namespace

TJsonSourceOptions::TJsonSourceOptions() { SourceEncoding = "Auto Detect"; }

TJsonReader* TJsonSourceOptions::JsonReader() const {
    return dynamic_cast<TJsonReader*>(
        const_cast<TJsonSourceOptions*>(this)->TSourceOptions::GetOriginDataReader());
}

std::unique_ptr<TDataReader> TJsonSourceOptions::CreateDataReader() {
    return std::make_unique<TJsonReader>();
}

std::string TJsonSourceOptions::DataItemToTableName(const std::string& item) {
    std::string name = item;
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
    if (WholeContentAsOneColumn) return;
    TJsonReader& reader = *JsonReader();
    reader.SetSourceFile(GetSourceFile());
    reader.SourceEncoding = GetSourceEncoding();
    if (SetType == "SetTypeNToN")
        reader.DataItem = DataItem;
    else
        reader.DataItem = reader.IsValidDataItem(DataItem) ? DataItem : reader.GetFirstDataItem();
    reader.Sublevel = Sublevel;
    reader.RecordOn = RecordOn;
    reader.ArrayDataMode = ArrayDataMode;
    reader.ArrayObjectValueMode = ArrayObjectValueMode;
    reader.ArrayReadCount = ArrayReadCount;
    if (!NamesRecords(reader.DataItem)) TableName = TableNameOf(reader.DataItem);
}

void TJsonSourceOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    TFileSourceOptions::SaveToFile(fileName, section);
    TIniFile ini(fileName);
    ini.WriteString(section, "SourceEncodingName", SourceEncoding);
    ini.WriteString(section, "DataItem", DataItem);
    ini.WriteInteger(section, "Sublevel", Sublevel);
    ini.WriteString(section, "RecordOn", RecordOn);
    ini.WriteString(section, "ArrayDataMode", ArrayDataMode);
    ini.WriteString(section, "ArrayObjectValueMode", ArrayObjectValueMode);
    ini.WriteInteger(section, "ArrayReadCount", ArrayReadCount);
}

void TJsonSourceOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TFileSourceOptions::LoadFromFile(fileName, section);
    TIniFile ini(ExpandFileName(fileName));
    SourceEncoding = ini.ReadString(section, "SourceEncodingName", "Auto Detect");
    // A file that is not there yet is detected when it is read.
    if (IsAutoDetectEncoding(SourceEncoding) && FileExists(GetSourceFile()))
        SourceEncoding = DetectFileEncoding(GetSourceFile());
    SetDataItem(ini.ReadString(section, "DataItem", ""));
    Sublevel = ini.ReadInteger(section, "Sublevel", 1);
    RecordOn = ini.ReadString(section, "RecordOn", "");
    ArrayDataMode = ini.ReadString(section, "ArrayDataMode", "Use First Item");
    ArrayObjectValueMode = ini.ReadString(section, "ArrayObjectValueMode", "[ARRAY]/{OBJECT}");
    ArrayReadCount = ini.ReadInteger(section, "ArrayReadCount", 1000);
}

bool TJsonSourceOptions::SameAs(const TDataConvertModel& other) const {
    const auto& o = ModelCast<TJsonSourceOptions>(other, "TJsonSourceOptions");
    return SourceEncoding == o.SourceEncoding && DataItem == o.DataItem && Sublevel == o.Sublevel &&
           RecordOn == o.RecordOn && ArrayDataMode == o.ArrayDataMode &&
           ArrayObjectValueMode == o.ArrayObjectValueMode && ArrayReadCount == o.ArrayReadCount &&
           TFileSourceOptions::SameAs(other);
}

}  // namespace quorlix
