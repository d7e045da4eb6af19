#pragma once
// The content of the two grids of the table dialogs (columns and indexes) as plain rows, and what
// the create-table dialog does with them below the window: filling them from a column type list or
// a table description, checking them, and turning them into a TTableInfo for the table creator.
// The dialogs only move these rows to and from their grids.
//
// Check-box cells hold "1" (ticked) or "0". Row numbers in messages are grid rows: the first data
// row is 1.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorlix {

class TStringList;
class TTableCreator;
class TTableInfo;

struct TDesignColumn {
    std::string Name;
    std::string DataType;
    std::string DefaultValue;
    std::string NotNull = "0";
    std::string PrimaryKey = "0";
    std::string AutoIncrement = "0";
    std::string ColumnId;  // the edit dialog's identifier of a loaded column; empty for a new row
};

struct TDesignIndex {
    std::string Name;
    std::string Columns;
    std::string IndexType;
    std::string IndexId;  // the edit dialog's identifier of a loaded index; empty for a new row
};

struct TTableDesign {
    std::vector<TDesignColumn> Columns;
    std::vector<TDesignIndex> Indexes;
};

// Grid columns of the two grids (column 0 holds the row numbers).
enum TColumnsGridCol {
    gcFieldName = 1,
    gcDataType,
    gcDefault,
    gcNotNull,
    gcPrimaryKey,
    gcAutoIncrement,
    gcColumnId
};
enum TIndexesGridCol { gcIndexName = 1, gcIndexColumns, gcIndexType, gcIndexId };

// The first failing check: its message and the control it is about.
struct TDesignError {
    enum TPlace { dpTableName, dpColumns, dpIndexes };
    std::string Message;
    TPlace Place = dpTableName;
    int Row = 0;  // grid row of the offending cell
    int Col = 0;  // grid column of the offending cell
};

// The column rows of a column = type list: names made valid for the creator and unique in the grid
// (letter case ignored, as the creator ignores it), an empty type replaced by the creator's default
// type. detectedTypes receives name = type of every row (later fills overwrite).
void LoadDesignFromFieldTypes(TTableDesign& design, const TStringList& fieldTypes, TTableCreator& creator,
                              TStringList& detectedTypes);
// The rows of a table description; flags read leniently ("true", "-1" or a key position tick).
// Names are made valid and unique for the creator unless storedNames (a structure only shown).
void LoadDesignFromTableInfo(TTableDesign& design, const TTableInfo& info, TTableCreator& creator,
                             TStringList& detectedTypes, bool storedNames = false);
// The create-table dialog's checks of the trimmed table name and the rows, in order.
std::optional<TDesignError> ValidateDesign(const std::string& tableName, const TTableDesign& design,
                                           TTableCreator& creator);
// A description of the rows for the creator (names through AdjustNameCase, flags "-1"/"0").
void FillTableInfoFromDesign(const std::string& schema, const std::string& tableName,
                             const TTableDesign& design, TTableCreator& creator, TTableInfo& info);

namespace design {
// The index name-checks shared by both dialogs; checkNames(row) tells whether row r's name is checked
// by the creator (a loaded, unchanged index keeps the name the database gave it).
std::optional<TDesignError> ValidateIndexes(const TTableDesign& design, TTableCreator& creator,
                                            const std::vector<bool>& checkNames);
// What the two dialogs check of a design's columns differently. KeepsName: a column whose name
// stays as the database gave it (not checked by the creator; two such columns are never
// duplicates). CheckKey: the check of a column marked as primary key, given its trimmed type;
// nullopt where it may be one.
struct TColumnRules {
    std::function<bool(const TDesignColumn&)> KeepsName;
    std::function<std::optional<TDesignError>(const TDesignColumn& column, const std::string& type, int row)>
        CheckKey;
};
// The column checks shared by both dialogs, in the grid's order: name given and valid, type given,
// the key rule, no name twice (letter case ignored: the creator would otherwise rename the second
// column silently).
std::optional<TDesignError> ValidateColumns(const TTableDesign& design, TTableCreator& creator,
                                            const TColumnRules& rules);
// The suffix width of numbered names by the number of lines (1 for up to 10, 2 up to 100, ...).
int SuffixWidth(size_t lines);
// name made unique among used (letter case ignored) with IncNameSuffix.
std::string UniqueGridName(const std::string& name, const std::vector<std::string>& used, int maxLength,
                           int suffixLength);
}  // namespace design

}  // namespace quorlix
