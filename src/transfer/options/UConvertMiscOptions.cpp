#include "transfer/options/UConvertMiscOptions.h"

#include <limits>

#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/base/USessionSettingError.h"

namespace quorlix {

namespace {

constexpr int64_t kNoUpperBound = std::numeric_limits<int64_t>::max();

}  // namespace

void TConvertMiscOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    TIniFile ini(fileName);
    ini.WriteInt64(section, "ErrorsToAllow", ErrorsToAllow);
    ini.WriteString(section, "LogFile", LogFile);
}

void TConvertMiscOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TIniFile ini(ExpandFileName(fileName));
    ErrorsToAllow = ReadSessionNumber(ini, section, "ErrorsToAllow", kDefaultErrorsToAllow, 0, kNoUpperBound);
    LogFile = ini.ReadString(section, "LogFile", "");
}

bool TConvertMiscOptions::SameAs(const TDataConvertModel& other) const {
    const auto& o = ModelCast<TConvertMiscOptions>(other, "TConvertMiscOptions");
    return LogFile == o.LogFile && ErrorsToAllow == o.ErrorsToAllow;
}

void TConvertRowsSelectOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    TIniFile ini(fileName);
    ini.WriteString(section, "LoadRowsType", LoadRowsType);
    ini.WriteInt64(section, "LoadRows", LoadRows);
    ini.WriteInt64(section, "SkipRows", SkipRows);
}

void TConvertRowsSelectOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TIniFile ini(ExpandFileName(fileName));
    LoadRowsType = ini.ReadString(section, "LoadRowsType", "");
    LoadRows = ReadSessionNumber(ini, section, "LoadRows", 0, 0, kNoUpperBound);
    SkipRows = ReadSessionNumber(ini, section, "SkipRows", 0, 0, kNoUpperBound);
}

bool TConvertRowsSelectOptions::LoadsPart() const { return LowerCase(LoadRowsType) == "part"; }

void TConvertRowsSelectOptions::CheckRange(const std::string& sessionFile) const {
    if (!LoadsPart() || LoadRows >= 1) return;
    throw ESessionSettingError(
        "LoadRows",
        "LoadRowsType=" + LoadRowsType + " copies a range of at most LoadRows rows (after " +
            IntToStr(SkipRows) + " skipped), but LoadRows is " + IntToStr(LoadRows) +
            ": no row would be copied. Give the number of rows to copy (1 or more), or "
            "LoadRowsType=All for every row",
        sessionFile);
}

bool TConvertRowsSelectOptions::SameAs(const TDataConvertModel& other) const {
    const auto& o = ModelCast<TConvertRowsSelectOptions>(other, "TConvertRowsSelectOptions");
    return LoadRowsType == o.LoadRowsType && LoadRows == o.LoadRows && SkipRows == o.SkipRows;
}

bool IsSetType(const std::string& typeName) { return EndsStr("Set", typeName); }

std::string GetSetItemType(const std::string& typeName) {
    if (!IsSetType(typeName)) return typeName;
    return typeName.substr(0, typeName.find("Set"));
}

std::string GetSetItemsWord(const std::string& typeName) {
    struct TWord {
        const char* TypeName;
        const char* Word;
    };
    static constexpr TWord kWords[] = {
        {"TableSet", "tables"},
        {"SqlTableSet", "tables"},
        {"HtmlTableSet", "html tables"},
        {"ExcelSheetSet", "sheets"},
        {"MongoCollectionSet", "collections"},
    };
    for (const auto& w : kWords)
        if (typeName == w.TypeName) return w.Word;
    if (StartsStr("Redis", typeName) && EndsStr("KeySet", typeName)) return "keys";
    return "files";
}

bool IsFileSetType(const std::string& typeName) { return GetSetItemsWord(typeName) == "files"; }

}  // namespace quorlix
