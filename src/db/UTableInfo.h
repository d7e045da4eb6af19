#pragma once
// The database-independent description of one relational table, its columns and its indexes.
// TTableInfo is the exchange format between the catalogs, the table creators, the table dialogs
// and the transfer, so its text encodings are binding:
// - FieldNames is the only ordered list: it gives the column order everywhere.
// - The other lists are name=value lists looked up by name (never by position). A column absent
//   from a flag list is false; absent from FieldTypes or DefaultValues it is empty.
// - Flags are written "-1" (true) and "0" (false); readers accept any number (true when not
//   zero), "True" in any letter case, and take every other text as false (ReadFlag).
// - IndexColumns: index name = comma-joined column names without blanks; IndexTypes: index name =
//   "UNIQUE" or "NON_UNIQUE"; both carry the same index names.
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/UStringList.h"

namespace quorlix {

// The lenient reading of a flag text (see above).
bool ReadFlag(std::string_view text);
// "-1" for true, "0" for false.
std::string FlagText(bool value);

class TTableInfo {
public:
    std::string Schema;
    std::string TableName;
    TStringList FieldNames;
    TStringList FieldTypes;
    TStringList NotNulls;
    TStringList PrimaryKeys;
    TStringList AutoIncrements;
    TStringList DefaultValues;
    TStringList IndexColumns;
    TStringList IndexTypes;

    // The flag of a column in one of the flag lists, read leniently.
    static bool Flag(const TStringList& flags, std::string_view name) { return ReadFlag(flags.Values(name)); }
};

// The unique keys of a table: its primary key (the columns flagged in PrimaryKeys, in column
// order) and each UNIQUE index, as lists of column names; a key listed both ways appears once.
std::vector<std::vector<std::string>> UniqueKeys(const TTableInfo& info);

// One column, as the statements for a single column (add, alter) need it.
class TFieldInfo {
public:
    std::string Name;
    std::string DataType;
    bool NotNull = false;
    bool PrimaryKey = false;
    bool AutoIncrement = false;
    std::string DefaultValue;
};

// One index. IndexType "UNIQUE" is a unique index; any other text counts as non-unique.
class TIndexInfo {
public:
    std::string Name;
    std::string IndexType;
    std::string Columns;  // comma-joined column names
};

}  // namespace quorlix
