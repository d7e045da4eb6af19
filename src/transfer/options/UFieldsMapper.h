#pragma once
// The rules of the column maps that the wizard pages and the Map Fields dialog edit: the default
// fields-map string of an item (source columns matched to destination fields by name), the checks a
// map must pass before it is used, and the automatic column match of the set-target page (names
// made table-safe, then by position). No window code: the pages show the messages.
#include <string>
#include <vector>

#include "platform/rtl/UStringList.h"

namespace quorlix {

class TSourceOptions;
class TDestOptions;

class TFieldsMapper {
public:
    // Not owned; set by the caller before MakeDefaultFieldsMap.
    TSourceOptions* SourceOptions = nullptr;
    TDestOptions* DestOptions = nullptr;
    // The result of MakeDefaultFieldsMap.
    std::string FieldsMap;

    // One entry per source meta column: included with the destination field of the same name
    // (letter case ignored, the name as the destination writes it) and the date format the
    // destination suggests for it; else left out. For a JSON file source with as many columns as
    // the destination has fields, the columns left out are added once more, included, mapped to the
    // unmatched field at their own position.
    void MakeDefaultFieldsMap();
    // message is empty when the map is acceptable, else "please config field #" + position,
    // "please select fields" or the duplicate text. Destinations that differ only in letter case
    // count as the same field: many targets fold names, and the insert would name one column twice.
    // A map that cannot be read raises the reader's error.
    static void Validate(const std::string& fieldsMap, std::string& message);
};

// One row of a column-map grid as the checks see it.
struct TColumnMapRow {
    bool Include = false;  // the include cell is not "0"
    std::string Dest;
};

enum class TColumnMapFault { None, MissingDest, NoneIncluded, Duplicate };

struct TColumnMapCheck {
    TColumnMapFault Fault = TColumnMapFault::None;
    int Row = 0;         // 1-based: the row without destination, or the later of two duplicates
    int EarlierRow = 0;  // the earlier of two duplicates
};

// Every included row has a destination, at least one row is included, and no destination is
// used twice among the included rows (the first pair, searching by the earlier row first).
// ignoreCase compares destinations without letter case.
TColumnMapCheck CheckColumnsMap(const std::vector<TColumnMapRow>& rows, bool ignoreCase);

// name with every ".", ":", "\" and "/" turned into "_" and every "(", ")", "[", "]", "{", "}"
// removed, then trimmed.
std::string MakeValidTableName(const std::string& name);

// For each source column the index of the table field it maps to, -1 for none: by the table-safe
// name (letter case ignored), then with its blanks as "_"; when no column matches at all and the
// table has as many fields as the source has columns, by position.
std::vector<int> MatchColumnsToFields(const TStringList& sourceColumns, const TStringList& fieldNames);

// For each source column the index of the table field of its name, -1 for none; no field is taken
// twice. A column's candidates, in order: the name a table made from these columns gives it
// (createdNames, parallel to sourceColumns: "billing.city" is "billing_city", a second "name" is
// "name_2"), then its own name; each first as written, then letter case ignored, as targets that
// fold unquoted names store them.
std::vector<int> MatchColumnsByName(const TStringList& sourceColumns, const TStringList& createdNames,
                                    const TStringList& fieldNames);

// The index of the table to pick for a source item: its name, letter case ignored, else the name
// with its blanks as "_"; -1 when neither is in the list.
int FindDefaultTable(const TStringList& tables, const std::string& itemName);

}  // namespace quorlix
