/*
 * Binds the miscellaneous and row-selection models to their key tables, checks the row-selection
 * word as it is loaded, and answers how many rows a selection takes. Each key table is checked by
 * SessionKeysComplete at compile time, and SessionKeys hands it to the generic loader and saver.
 * LoadsPart drives both CheckRange and RowsOf, which a run uses to refuse an empty range and to
 * count what it copies. The set-type helpers classify type names by their suffix and prefix.
 */
#include "transfer/options/UConvertMiscOptions.h"

#include <algorithm>

#include "platform/rtl/USysUtils.h"
#include "transfer/base/USessionKeys.h"
#include "transfer/base/USessionSettingError.h"

namespace quorlix {

namespace {

// ErrorsToAllow falls back to kDefaultErrorsToAllow when a file lacks the key; LogFile is given no
// default here.
constexpr TSessionKey<TConvertMiscOptions> kMiscKeys[] = {
    {"ErrorsToAllow", &TConvertMiscOptions::ErrorsToAllow, TConvertMiscOptions::kDefaultErrorsToAllow},
    {"LogFile", &TConvertMiscOptions::LogFile},
};
static_assert(SessionKeysComplete(kMiscKeys));

// "LoadRowsType": the summary page writes "All" or "Part"; a file may write them in any letter case
// or leave the key empty (every row). Any other word would copy every row where a range may have
// been meant.
void LoadRowsType(TConvertRowsSelectOptions& o, const TSessionKeyPlace& key) {
    // The raw text is stored before the check, so the message quotes it as written; Trim is
    // applied only to the comparison.
    o.LoadRowsType = key.Read();
    const std::string type = Trim(o.LoadRowsType);
    // Example: " part " trims to "part" and passes, an empty value passes, and "Parts" raises.
    if (!type.empty() && !SameText(type, "All") && !SameText(type, "Part"))
        throw ESessionSettingError(key.Key,
                                   "\"" + o.LoadRowsType +
                                       "\" is not a choice of rows: write All for every row, or Part for "
                                       "the range of SkipRows and LoadRows",
                                   key.FileName());
}

using TRowsSelectKey = TSessionKey<TConvertRowsSelectOptions>;
constexpr TRowsSelectKey kRowsSelectKeys[] = {
    TRowsSelectKey("LoadRowsType", &TConvertRowsSelectOptions::LoadRowsType).LoadedBy(LoadRowsType),
    {"LoadRows", &TConvertRowsSelectOptions::LoadRows, int64_t{0}},
    {"SkipRows", &TConvertRowsSelectOptions::SkipRows, int64_t{0}},
};
static_assert(SessionKeysComplete(kRowsSelectKeys));

}  // namespace

std::span<const TSessionKey<TConvertMiscOptions>> TConvertMiscOptions::SessionKeys() { return kMiscKeys; }
std::span<const TSessionKey<TConvertRowsSelectOptions>> TConvertRowsSelectOptions::SessionKeys() {
    return kRowsSelectKeys;
}

// Any letter case: "PART", "Part" and "part" all select the range.
bool TConvertRowsSelectOptions::LoadsPart() const { return LowerCase(LoadRowsType) == "part"; }

int64_t TConvertRowsSelectOptions::RowsOf(int64_t total) const {
    // A negative total, meaning an unknown count, and every selection that is not a range pass
    // through unchanged.
    if (total < 0 || !LoadsPart()) return total;
    // Example: total 100, SkipRows 30, LoadRows 50 gives clamp(70, 0, 50) = 50. SkipRows 120 hits
    // the 0 floor and gives 0. A negative LoadRows makes the ceiling 0.
    return std::clamp<int64_t>(total - SkipRows, 0, std::max<int64_t>(0, LoadRows));
}

void TConvertRowsSelectOptions::CheckRange(const std::string& sessionFile) const {
    // Only a range with LoadRows of 0 or less is refused; "All" or an empty type never raises
    // here.
    if (!LoadsPart() || LoadRows >= 1) return;
    throw ESessionSettingError(
        "LoadRows",
        "LoadRowsType=" + LoadRowsType + " copies a range of at most LoadRows rows (after " +
            IntToStr(SkipRows) + " skipped), but LoadRows is " + IntToStr(LoadRows) +
            ": no row would be copied. Give the number of rows to copy (1 or more), or "
            "LoadRowsType=All for every row",
        sessionFile);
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
    // Exact, case-sensitive match against the table.
    for (const auto& w : kWords)
        if (typeName == w.TypeName) return w.Word;
    // Any Redis key-set name not listed, e.g. "RedisHashKeySet", reads as keys. Every other name
    // falls back to files.
    if (StartsStr("Redis", typeName) && EndsStr("KeySet", typeName)) return "keys";
    return "files";
}

// Any type not recognised above counts as a file set, including a name that is no set, such as
// "Table".
bool IsFileSetType(const std::string& typeName) { return GetSetItemsWord(typeName) == "files"; }

}  // namespace quorlix
