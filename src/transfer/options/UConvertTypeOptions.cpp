/*
 * Models the kind of transfer a session names and derives its source and destination types by
 * splitting the convert type at "To". A model is made either from a name or from a session file.
 * For a file, the section is found by scanning the file's text for a known header, and then the
 * four keys are loaded from it. CreateByName always fills both sides through SplitConvertType,
 * while Clone refills them only when one is empty. The cardinality tests classify the resulting
 * pair with IsSetType.
 */
#include "transfer/options/UConvertTypeOptions.h"

#include "app/UAppConfig.h"
#include "app/UStringUtils.h"
#include "app/UTextFileUtil.h"
#include "platform/rtl/UIniFile.h"
#include "transfer/base/USessionKeys.h"
#include "transfer/options/UConvertMiscOptions.h"

namespace quorlix {

// Starts as nullptr; nothing in this file assigns or reads it.
TConvertTypeOptions* gCurrentConvertTypeOptions = nullptr;

namespace {

constexpr TSessionKey<TConvertTypeOptions> kConvertTypeKeys[] = {
    {"ConvertType", &TConvertTypeOptions::ConvertType},
    {"SourceType", &TConvertTypeOptions::SourceType},
    {"DestType", &TConvertTypeOptions::DestType},
    {"SourceStoreType", &TConvertTypeOptions::SourceStoreType},
};
static_assert(SessionKeysComplete(kConvertTypeKeys));

void SplitConvertType(TConvertTypeOptions& o) {
    // Example: "MongoCollectionSetToTable" gives "MongoCollectionSet" and "Table".
    o.SourceType = TextBefore(o.ConvertType, "To");
    o.DestType = TextAfter(o.ConvertType, "To");
}

}  // namespace

std::span<const TSessionKey<TConvertTypeOptions>> TConvertTypeOptions::SessionKeys() {
    return kConvertTypeKeys;
}

std::unique_ptr<TConvertTypeOptions> TConvertTypeOptions::CreateByName(const std::string& name) {
    auto o = std::make_unique<TConvertTypeOptions>();
    o->ConvertType = name;
    SplitConvertType(*o);
    return o;
}

std::unique_ptr<TConvertTypeOptions> TConvertTypeOptions::CreateFromFile(const std::string& fileName) {
    std::string section = GetSectionName(fileName);
    // A file with no recognised header yields nullptr before any key is read.
    if (section.empty()) return nullptr;
    auto o = std::make_unique<TConvertTypeOptions>();
    o->LoadFromFile(fileName, section);
    // A section whose keys leave either side empty is refused rather than returned half-filled.
    if (o->SourceType.empty() || o->DestType.empty()) return nullptr;
    return o;
}

std::string TConvertTypeOptions::GetSectionName(const std::string& fileName) {
    struct THeader {
        const char* Header;
        const char* Section;
    };
    static constexpr THeader kHeaders[] = {
        {"[load]", "Load"},     {"[unload]", "Unload"},   {"[import]", "Import"},
        {"[export]", "Export"}, {"[convert]", "Convert"}, {"[split]", "Split"},
    };
    // The whole file is read and lower-cased, so headers match in any letter case and anywhere in
    // the text. When several appear, the table's order decides, not their position in the file.
    std::string text = LowerCase(LoadTextFromFile(fileName));
    for (const auto& h : kHeaders)
        if (text.find(h.Header) != std::string::npos) return h.Section;
    return "";
}

std::string TConvertTypeOptions::GetUnloadDestType(const std::string& fileName) {
    std::string result = ReadIniString(fileName, "Unload", "DestType", "");
    // "SelectFile" is treated like an empty value, falling back to FileType in the same section.
    if (result.empty() || result == "SelectFile") result = ReadIniString(fileName, "Unload", "FileType", "");
    // Example: "csv" and "Csv" both become "Txt"; other values are returned as read.
    if (UpperCase(result) == "CSV") result = "Txt";
    return result;
}

std::unique_ptr<TConvertTypeOptions> TConvertTypeOptions::Clone() const {
    auto o = std::make_unique<TConvertTypeOptions>(*this);
    // Only an incomplete copy is re-split; a copy with both sides set keeps them as they are.
    if (o->SourceType.empty() || o->DestType.empty()) SplitConvertType(*o);
    return o;
}

std::string TConvertTypeOptions::GetTypeText() const {
    return Format("ConvertType: %s, SourceType: %s, DestType: %s, SourceStoreType: %s", ConvertType,
                  SourceType, DestType, SourceStoreType);
}

// Only the source decides: a single source with a set destination also counts as one-to-one.
bool TConvertTypeOptions::IsOneToOne() const { return !IsSetType(SourceType); }
bool TConvertTypeOptions::IsNToOne() const { return IsSetType(SourceType) && !IsSetType(DestType); }
bool TConvertTypeOptions::IsNToN() const { return IsSetType(SourceType) && IsSetType(DestType); }

}  // namespace quorlix
