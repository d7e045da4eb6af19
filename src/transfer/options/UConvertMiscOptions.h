#pragma once
// The session settings that belong to neither side: the tolerated row errors and the run's log file
// (TConvertMiscOptions) and the range of source rows loaded (TConvertRowsSelectOptions); beside them
// the functions that tell set types from item types. Type names are compared with their letter case.
#include <cstdint>
#include <string>

#include "transfer/base/UDataConvertModel.h"
#include "transfer/base/USessionKeys.h"

namespace quorlix {

class TConvertMiscOptions : public TKeyedModel<TConvertMiscOptions> {
public:
    // The limit of a session file without the key, and of a new session (TConvertSession).
    static constexpr int64_t kDefaultErrorsToAllow = 50;
    // Failed rows an item tolerates; 0 or less: no limit. kDefaultErrorsToAllow when a file
    // without the key is loaded; a bare object starts at 0. A file's value must be a whole number
    // of 0 or more (ESessionSettingError otherwise).
    int64_t ErrorsToAllow = 0;
    // The file a run from the window also writes its output lines to.
    std::string LogFile;

    // The keys: the table kMiscKeys beside them.
    static std::span<const TSessionKey<TConvertMiscOptions>> SessionKeys();
    std::string ClassName() const override { return "TConvertMiscOptions"; }
};

class TConvertRowsSelectOptions : public TKeyedModel<TConvertRowsSelectOptions> {
public:
    // "Part" or "All" (any letter case; empty: every row): "part" loads the range below, "all" every
    // row. A file holding another word is refused when it is loaded (ESessionSettingError).
    std::string LoadRowsType;
    int64_t LoadRows = 0;  // the most rows to load
    int64_t SkipRows = 0;  // rows skipped before the range

    // The keys: the table kRowsSelectKeys beside them (the numbers are 64-bit, kept exactly). A
    // range of no rows loads (the summary page can save one): the run refuses it (CheckRange).
    static std::span<const TSessionKey<TConvertRowsSelectOptions>> SessionKeys();
    // A range of rows ("part") without a row count of 1 or more would copy no row, after a Replace
    // had emptied the table: it raises ESessionSettingError naming "LoadRows" (and the session file
    // when given). Nothing for every other LoadRowsType. Called before a run writes anything.
    void CheckRange(const std::string& sessionFile) const;
    // LoadRowsType is "part" in any letter case.
    bool LoadsPart() const;
    // The rows the selection takes of a source of total rows: all of them, or those of the range
    // (after SkipRows, at most LoadRows); -1 when total is (-1).
    int64_t RowsOf(int64_t total) const;
    std::string ClassName() const override { return "TConvertRowsSelectOptions"; }
};

// The name ends with "Set" (an empty name is no set type).
bool IsSetType(const std::string& typeName);
// A set type's item type: the text before the first "Set" ("MongoCollectionSet" -> "MongoCollection");
// any other name unchanged.
std::string GetSetItemType(const std::string& typeName);
// The plural word for a set's items in messages ("collections", "tables", ...; "files" otherwise).
std::string GetSetItemsWord(const std::string& typeName);
// GetSetItemsWord gives "files".
bool IsFileSetType(const std::string& typeName);

}  // namespace quorlix
