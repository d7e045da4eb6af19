/*
 * Moves table designs between grid rows and table descriptions, and checks them before a table is
 * created. Designs are loaded from a name=type list or a TTableInfo, turning stored names into
 * names the creator accepts and that are unique among earlier rows. ValidateDesign checks the
 * table name, the columns and then the indexes, stopping at the first error with its page, row and
 * grid column. FillTableInfoFromDesign turns a checked design back into a description using the
 * creator's name case.
 */
#include "db/catalog/UTableDesign.h"

#include "app/UDataStructUtil.h"
#include "app/UFlagUtils.h"
#include "db/UTableInfo.h"
#include "db/dialect/UTableCreator.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace design {

std::optional<TDesignError> ValidateColumns(const TTableDesign& design, TTableCreator& creator,
                                            const TColumnRules& rules) {
    // Rows are checked in order and the first failure returns with a 1-based row. The checks are:
    // empty name, a name the creator rejects unless the rules keep it, empty type, a key the rules
    // refuse, then a name matching an earlier row regardless of letter case.
    for (size_t i = 0; i < design.Columns.size(); ++i) {
        const int r = static_cast<int>(i) + 1;
        const std::string row = IntToStr(r);
        const TDesignColumn& c = design.Columns[i];
        // fail builds an error on the Columns page at this row and the given grid column.
        auto fail = [&](const std::string& message, int col) {
            return TDesignError{message, TDesignError::dpColumns, r, col};
        };
        const std::string name = Trim(c.Name);
        if (name.empty()) return fail("Please input Field Name, Row: " + row, gcFieldName);
        const bool keepsName = rules.KeepsName(c);
        if (!keepsName)
            if (std::string m = creator.CheckFieldName(name); !m.empty())
                return fail(m + " Row: " + row, gcFieldName);
        const std::string type = Trim(c.DataType);
        if (type.empty()) return fail("Please select Data Type, Row: " + row, gcDataType);
        if (c.PrimaryKey == "1")
            if (auto error = rules.CheckKey(c, type, r)) return error;
        for (size_t j = 0; j < i; ++j) {
            const TDesignColumn& other = design.Columns[j];
            if (keepsName && rules.KeepsName(other)) continue;  // two columns the table has
            if (SameText(Trim(other.Name), name))
                return fail("Duplicate column name \"" + name + "\" at row " +
                                IntToStr(static_cast<int64_t>(j) + 1) + " and row " + row,
                            gcFieldName);
        }
    }
    return std::nullopt;
}

int SuffixWidth(size_t lines) {
    // Gives the digits needed for a suffix numbered up to lines: 10 gives 1, 11 gives 2, 101 gives
    // 3, and 1001 or more give 4.
    if (lines <= 10) return 1;
    if (lines <= 100) return 2;
    if (lines <= 1000) return 3;
    return 4;
}

std::string UniqueGridName(const std::string& name, const std::vector<std::string>& used, int maxLength,
                           int suffixLength) {
    auto taken = [&](const std::string& n) {
        for (const std::string& u : used)
            if (SameText(u, n)) return true;
        return false;
    };
    std::string result = name;
    while (taken(result)) result = IncNameSuffix(result, maxLength, suffixLength);
    return result;
}

std::optional<TDesignError> ValidateIndexes(const TTableDesign& design, TTableCreator& creator,
                                            const std::vector<bool>& checkNames) {
    for (size_t i = 0; i < design.Indexes.size(); ++i) {
        const int r = static_cast<int>(i) + 1;
        const std::string row = IntToStr(r);
        const TDesignIndex& ix = design.Indexes[i];
        const std::string name = Trim(ix.Name);
        auto fail = [&](const std::string& message, int col) {
            return TDesignError{message, TDesignError::dpIndexes, r, col};
        };
        if (name.empty()) return fail("Please input Index Name, Row: " + row, gcIndexName);
        // Only indexes flagged in checkNames have their names checked by the creator; indexes past
        // the end of the vector skip that check.
        if (i < checkNames.size() && checkNames[i]) {
            std::string m = creator.CheckIndexName(name);
            if (!m.empty()) return fail(m + " Row: " + row, gcIndexName);
        }
        if (Trim(ix.Columns).empty()) return fail("Please input Columns, Row: " + row, gcIndexColumns);
        // Letter case ignored: the creator tells index names apart the same way.
        for (size_t j = 0; j < i; ++j)
            if (SameText(Trim(design.Indexes[j].Name), name))
                return fail("Duplicate index name \"" + name + "\" at row " +
                                IntToStr(static_cast<int64_t>(j) + 1) + " and row " + row,
                            gcIndexName);
    }
    return std::nullopt;
}

}  // namespace design

namespace {

// Loading replaces any rows already in the design.
void ResetDesign(TTableDesign& design) {
    design.Columns.clear();
    design.Indexes.clear();
}

// The grid name of a stored column name: valid for the creator and unique among the rows so far.
std::string GridName(const std::string& name, const TTableDesign& design, TTableCreator& creator,
                     int suffixLength) {
    std::vector<std::string> used;
    for (const TDesignColumn& c : design.Columns) used.push_back(c.Name);
    return design::UniqueGridName(creator.GetValidFieldName(name), used, creator.GetMaxFieldNameLength(),
                                  suffixLength);
}

}  // namespace

void LoadDesignFromFieldTypes(TTableDesign& design, const TStringList& fieldTypes, TTableCreator& creator,
                              TStringList& detectedTypes) {
    ResetDesign(design);
    // The suffix counts its "_" too: with eleven lines or more the numbers have two digits.
    const int suffixLength = design::SuffixWidth(fieldTypes.Count()) + 1;
    for (size_t i = 0; i < fieldTypes.Count(); ++i) {
        const std::string& line = fieldTypes[i];
        const size_t eq = line.find(fieldTypes.NameValueSeparator);
        TDesignColumn c;
        // GridName compares against the columns already added, so a repeated name gets a suffix. A
        // line without the separator is all name and gets the creator's default type.
        c.Name = GridName(eq == std::string::npos ? line : line.substr(0, eq), design, creator, suffixLength);
        c.DataType = eq == std::string::npos ? std::string() : line.substr(eq + 1);
        if (c.DataType.empty()) c.DataType = creator.DefaultFieldType;
        // detectedTypes is keyed by the grid name, not the stored one.
        detectedTypes.SetValue(c.Name, c.DataType);
        design.Columns.push_back(c);
    }
}

void LoadDesignFromTableInfo(TTableDesign& design, const TTableInfo& info, TTableCreator& creator,
                             TStringList& detectedTypes, bool storedNames) {
    ResetDesign(design);
    for (const std::string& stored : info.FieldNames) {
        TDesignColumn c;
        // With storedNames the names stay as stored; otherwise they are made valid and unique with
        // a fixed suffix length of 4.
        c.Name = storedNames ? stored : GridName(stored, design, creator, 4);
        c.DataType = info.FieldTypes.Values(stored);
        if (c.DataType.empty()) c.DataType = creator.DefaultFieldType;
        detectedTypes.SetValue(c.Name, c.DataType);
        c.DefaultValue = info.DefaultValues.Values(stored);
        c.NotNull = BoolToFlag(TTableInfo::Flag(info.NotNulls, stored));
        c.PrimaryKey = BoolToFlag(TTableInfo::Flag(info.PrimaryKeys, stored));
        c.AutoIncrement = BoolToFlag(TTableInfo::Flag(info.AutoIncrements, stored));
        design.Columns.push_back(c);
    }
    for (size_t i = 0; i < info.IndexColumns.Count(); ++i) {
        TDesignIndex ix;
        ix.Name = info.IndexColumns.Names(i);
        const std::string columns = info.IndexColumns.ValueFromIndex(i);
        // Index column lists follow the same choice, converted by the creator when names are not
        // kept as stored.
        ix.Columns = storedNames ? columns : creator.GetValidFieldNameList(columns);
        ix.IndexType = info.IndexTypes.Values(ix.Name);
        design.Indexes.push_back(ix);
    }
}

std::optional<TDesignError> ValidateDesign(const std::string& tableName, const TTableDesign& design,
                                           TTableCreator& creator) {
    const std::string table = Trim(tableName);
    // Checks run in a fixed order and stop at the first error; table-level errors carry row and
    // column 0.
    if (table.empty()) return TDesignError{"Please input Table Name", TDesignError::dpTableName, 0, 0};
    if (std::string m = creator.CheckTableName(table); !m.empty())
        return TDesignError{m, TDesignError::dpTableName, 0, 0};
    if (design.Columns.empty()) return TDesignError{"No Field, Please add", TDesignError::dpColumns, 0, 0};
    design::TColumnRules rules;
    // No column keeps its name here, so every name is checked by the creator and every duplicate
    // is reported.
    rules.KeepsName = [](const TDesignColumn&) { return false; };
    rules.CheckKey = [&](const TDesignColumn&, const std::string& type,
                         int row) -> std::optional<TDesignError> {
        // A key is refused only on a type listed in the creator's LobTypes, matched as given.
        if (creator.LobTypes.IndexOf(type) < 0) return std::nullopt;
        return TDesignError{"cannot set primary key to data type " + type, TDesignError::dpColumns, row,
                            gcPrimaryKey};
    };
    if (auto error = design::ValidateColumns(design, creator, rules)) return error;
    // Every index name is checked, with one true flag per index.
    return design::ValidateIndexes(design, creator, std::vector<bool>(design.Indexes.size(), true));
}

void FillTableInfoFromDesign(const std::string& schema, const std::string& tableName,
                             const TTableDesign& design, TTableCreator& creator, TTableInfo& info) {
    info.Schema = schema;
    // Names are trimmed and passed through AdjustNameCase, and each column's flags are stored as
    // boolean text.
    info.TableName = creator.AdjustNameCase(Trim(tableName));
    for (const TDesignColumn& c : design.Columns) {
        const std::string name = creator.AdjustNameCase(Trim(c.Name));
        info.FieldNames.Add(name);
        info.FieldTypes.SetValue(name, Trim(c.DataType));
        info.NotNulls.SetValue(name, FlagToBoolStr(c.NotNull));
        info.PrimaryKeys.SetValue(name, FlagToBoolStr(c.PrimaryKey));
        info.AutoIncrements.SetValue(name, FlagToBoolStr(c.AutoIncrement));
        info.DefaultValues.SetValue(name, Trim(c.DefaultValue));
    }
    for (const TDesignIndex& ix : design.Indexes) {
        const std::string name = creator.AdjustNameCase(Trim(ix.Name));
        // The description holds column lists without blanks after the commas.
        std::vector<std::string> columns = SplitString(ix.Columns, ",");
        for (std::string& column : columns) column = Trim(column);
        info.IndexColumns.SetValue(name, creator.AdjustNameCase(JoinStrings(columns, ",")));
        info.IndexTypes.SetValue(name, Trim(ix.IndexType) == "UNIQUE" ? "UNIQUE" : "NON_UNIQUE");
    }
}

}  // namespace quorlix
