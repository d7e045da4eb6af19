/*
 * Keeps a table's structure as it was loaded and ties each loaded column and index to its dialog
 * row by a decimal identifier. It then turns the rows' differences from that structure into
 * dialect steps. Load must run first: it resets the identifier counters, the deletion lists and
 * the loaded maps that ColumnRowDeleted, Validate, StatementName and BuildSteps all read.
 * BuildAlterSql collects TAlterStep values through BuildSteps and has the helper write them as one
 * script, and Execute runs such a script. Each check of what the dialect can express goes through
 * Helper and ends in NotSupported, which throws while the steps are still being built.
 */
#include "db/catalog/UTableStructEdit.h"

#include "app/UFlagUtils.h"
#include "app/ULog.h"
#include "db/dialect/UDBHelper.h"
#include "db/dialect/UTableCreator.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniScript.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

// Every refusal in BuildSteps throws through here, so the message always starts with "Operation is
// not supported: ".
[[noreturn]] void NotSupported(const std::string& what) {
    throw Exception("Operation is not supported: " + what);
}

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

std::string KeyChange(const std::string& name) {
    return "change column " + Quoted(name) + " \"Primary Key\"/\"Auto Increament\".";
}

}  // namespace

TTableStructEdit::TTableStructEdit(TTableCreator& creator, TDBHelper& helper, TUniConnection* target)
    : Target(target), Creator(creator), Helper(helper) {}

// Clears all state of the previous load first, so identifiers restart at "0" and deletions
// recorded for an earlier table cannot leak into this one.
void TTableStructEdit::Load(const TTableInfo& info, TTableDesign& design) {
    LoadedFields.clear();
    LoadedIndexes.clear();
    DeletedColumnIds.Clear();
    DeletedIndexIds.Clear();
    LoadedSchema = info.Schema;
    LoadedTableName = info.TableName;
    LoadedInfo = info;
    design.Columns.clear();
    design.Indexes.clear();
    NextColumnId = 0;
    NextIndexId = 0;
    // A description without columns leaves both grids empty and loads no indexes either.
    if (info.FieldNames.Empty()) return;
    for (const std::string& stored : info.FieldNames) {
        // Shown as the catalog names it: a column "my col" beside a real "my_col" stays itself.
        TDesignColumn row;
        row.Name = stored;
        row.DataType = info.FieldTypes.Values(stored);
        if (row.DataType.empty()) row.DataType = Creator.DefaultFieldType;
        row.DefaultValue = info.DefaultValues.Values(stored);
        TLoadedColumn loaded;
        loaded.GridName = stored;
        loaded.Field.Name = stored;
        loaded.Field.DataType = row.DataType;
        loaded.Field.DefaultValue = row.DefaultValue;
        loaded.Field.NotNull = TTableInfo::Flag(info.NotNulls, stored);
        loaded.Field.PrimaryKey = TTableInfo::Flag(info.PrimaryKeys, stored);
        loaded.Field.AutoIncrement = TTableInfo::Flag(info.AutoIncrements, stored);
        row.NotNull = BoolToFlag(loaded.Field.NotNull);
        row.PrimaryKey = BoolToFlag(loaded.Field.PrimaryKey);
        row.AutoIncrement = BoolToFlag(loaded.Field.AutoIncrement);
        // Identifiers are "0", "1", … in load order. Rows added later in the dialog have an empty
        // ColumnId, which is how BuildSteps tells new columns from loaded ones.
        row.ColumnId = IntToStr(NextColumnId++);
        LoadedFields[row.ColumnId] = loaded;
        design.Columns.push_back(row);
    }
    // IndexColumns holds name=columns pairs. Each index's type is looked up by that name in
    // IndexTypes, and an index without an entry gets an empty type.
    for (size_t i = 0; i < info.IndexColumns.Count(); ++i) {
        TDesignIndex row;
        row.Name = info.IndexColumns.Names(i);
        row.Columns = info.IndexColumns.ValueFromIndex(i);
        row.IndexType = info.IndexTypes.Values(row.Name);
        row.IndexId = IntToStr(NextIndexId++);
        LoadedIndexes[row.IndexId] = TIndexInfo{row.Name, row.IndexType, row.Columns};
        design.Indexes.push_back(row);
    }
}

void TTableStructEdit::ColumnRowDeleted(const std::string& columnId) {
    // Only loaded rows are recorded, because deleting a row the dialog added needs no statement.
    if (LoadedFields.count(columnId)) DeletedColumnIds.Add(columnId);
}

void TTableStructEdit::IndexRowDeleted(const std::string& indexId) {
    if (LoadedIndexes.count(indexId)) DeletedIndexIds.Add(indexId);
}

bool TTableStructEdit::RenamesTable(const std::string& tableName) const {
    // Exact comparison of the trimmed text, so a change of letter case alone counts as a rename.
    return Trim(tableName) != LoadedTableName;
}

std::string TTableStructEdit::TableNameAfter(const std::string& tableName) const {
    // Without a rename the loaded name is kept as the catalog gave it, and AdjustNameCase is not
    // applied to it.
    return RenamesTable(tableName) ? Creator.AdjustNameCase(Trim(tableName)) : LoadedTableName;
}

std::string TTableStructEdit::StatementName(const TDesignColumn& row) const {
    auto it = LoadedFields.find(row.ColumnId);
    // A loaded row whose trimmed name still equals its shown name keeps the database name. Any
    // other row, whether new or renamed, gets the creator's case-adjusted typed name.
    if (it != LoadedFields.end() && Trim(row.Name) == it->second.GridName) return it->second.Field.Name;
    return Creator.AdjustNameCase(Trim(row.Name));
}

TFieldInfo TTableStructEdit::RowField(const TDesignColumn& row) const {
    TFieldInfo f;
    f.Name = StatementName(row);
    f.DataType = Trim(row.DataType);
    f.DefaultValue = Trim(row.DefaultValue);
    f.NotNull = FlagToBool(row.NotNull);
    f.PrimaryKey = FlagToBool(row.PrimaryKey);
    f.AutoIncrement = FlagToBool(row.AutoIncrement);
    return f;
}

std::optional<TDesignError> TTableStructEdit::Validate(const std::string& tableName,
                                                       const TTableDesign& design) {
    // The table name is checked by the creator only when it differs from the loaded one, so an
    // existing name the creator would reject still passes unchanged.
    const std::string table = Trim(tableName);
    if (table.empty()) return TDesignError{"Please input Table Name", TDesignError::dpTableName, 0, 0};
    if (RenamesTable(tableName))
        if (std::string m = Creator.CheckTableName(table); !m.empty())
            return TDesignError{m, TDesignError::dpTableName, 0, 0};
    if (design.Columns.empty()) return TDesignError{"No Field, Please add", TDesignError::dpColumns, 0, 0};
    // A loaded column whose name is unchanged keeps the name the database gave it, checked or not.
    auto unchangedLoaded = [&](const TDesignColumn& c) {
        auto it = LoadedFields.find(c.ColumnId);
        return it != LoadedFields.end() && Trim(c.Name) == it->second.GridName;
    };
    design::TColumnRules rules;
    rules.KeepsName = unchangedLoaded;
    rules.CheckKey = [&](const TDesignColumn& c, const std::string& type,
                         int row) -> std::optional<TDesignError> {
        // The loaded key, one column or several, stays; no other column can join it here.
        auto it = LoadedFields.find(c.ColumnId);
        // Only columns that were part of the loaded key may stay ticked. For example, ticking
        // Primary Key on a new row or on a loaded non-key column fails at that row's key cell.
        const bool loadedKey = it != LoadedFields.end() && it->second.Field.PrimaryKey;
        if (!loadedKey)
            return TDesignError{"cannot set primary key to column " + Trim(c.Name), TDesignError::dpColumns,
                                row, gcPrimaryKey};
        // A key column may keep its loaded type even when that type is a LOB type, but it may not
        // be changed to one.
        if (type != it->second.Field.DataType && Creator.LobTypes.IndexOf(type) >= 0)
            return TDesignError{"cannot set primary key to data type " + c.DataType, TDesignError::dpColumns,
                                row, gcDataType};
        return std::nullopt;
    };
    if (auto error = design::ValidateColumns(design, Creator, rules)) return error;
    // Built in the grid's order, parallel to design.Indexes. An index name is checked only for a
    // new row or for a loaded index whose trimmed name differs from the catalog's.
    std::vector<bool> checkNames;
    for (const TDesignIndex& ix : design.Indexes) {
        auto it = LoadedIndexes.find(ix.IndexId);
        checkNames.push_back(it == LoadedIndexes.end() || Trim(ix.Name) != it->second.Name);
    }
    return design::ValidateIndexes(design, Creator, checkNames);
}

std::string TTableStructEdit::IndexColumnList(const std::string& columns, const TTableDesign& design) const {
    std::string list;
    for (const std::string& item : SplitString(columns, ",")) {
        const std::string wanted = Trim(item);
        const TDesignColumn* match = nullptr;
        for (const TDesignColumn& c : design.Columns)
            if (Trim(c.Name) == wanted) match = &c;
        if (!match)
            for (const TDesignColumn& c : design.Columns)
                if (SameText(Trim(c.Name), wanted)) match = &c;
        // A matched row gives the name its column has when the statement runs, so an index on a
        // renamed column uses the new name.
        const std::string name = match ? StatementName(*match) : Creator.AdjustNameCase(wanted);
        list += (list.empty() ? "" : ",") + Helper.QuoteName(name);
    }
    return list;
}

std::string TTableStructEdit::IndexNameForDrop(const std::string& schema, const std::string& index) const {
    // A statement that does not name the table finds the index through the schema.
    const bool namesTable = Helper.GetDropIndexSql("\x01", "x").find('\x01') != std::string::npos;
    return namesTable ? Helper.QuoteName(index) : Helper.GetFullTableName(schema, index);
}

std::string TTableStructEdit::BuildAlterSql(const std::string& schema, const std::string& tableName,
                                            const TTableDesign& design, std::string* statementsSoFar) {
    std::vector<TAlterStep> steps;
    // Cleared first, so after a success it stays empty. After a refusal it holds only the steps
    // built before the throw.
    if (statementsSoFar) statementsSoFar->clear();
    try {
        BuildSteps(schema, tableName, design, steps);
    } catch (...) {
        if (statementsSoFar) *statementsSoFar = Helper.GetStructChangeSql(steps);
        throw;
    }
    return Helper.GetStructChangeSql(steps);
}

void TTableStructEdit::BuildSteps(const std::string& schema, const std::string& tableName,
                                  const TTableDesign& design, std::vector<TAlterStep>& steps) {
    // Every step is stamped with the table's name after any rename; only the rename step itself is
    // re-pointed to the old name.
    const std::string oldTable = Helper.GetFullTableName(schema, LoadedTableName);
    const std::string newName = TableNameAfter(tableName);
    const std::string table = Helper.GetFullTableName(schema, newName);
    auto add = [&](TAlterStep::TKind kind) -> TAlterStep& {
        TAlterStep& s = steps.emplace_back();
        s.Kind = kind;
        s.Table = table;
        return s;
    };

    // 1. The table's name.
    if (RenamesTable(tableName)) {
        if (!Helper.SupportsRenameTable()) NotSupported("rename table " + Quoted(LoadedTableName) + ".");
        TAlterStep& s = add(TAlterStep::RenameTable);
        s.Table = oldTable;
        // Some dialects need the new name qualified by the schema, others only the quoted bare
        // name.
        s.Name = Helper.QualifiesRenamedTable() ? table : Helper.QuoteName(newName);
    }

    // 2. Dropped indexes, before the columns change: a column that an index holds cannot be
    // dropped (Firebird, SQLite) or takes the index with it (PostgreSQL), and an index replaced by
    // one of the same name goes before the new one.
    for (const std::string& id : DeletedIndexIds)
        add(TAlterStep::DropIndex).Name = IndexNameForDrop(schema, LoadedIndexes.at(id).Name);

    // 3. New columns, each after the column of the row above (where the database places columns).
    for (size_t i = 0; i < design.Columns.size(); ++i) {
        const TDesignColumn& row = design.Columns[i];
        // Rows with an identifier were loaded and are handled in step 5.
        if (!row.ColumnId.empty()) continue;
        TFieldInfo field = RowField(row);
        std::string preceding, precedingAfter;
        if (i > 0) {
            // The row above keeps its old name until the renames below run.
            const TDesignColumn& above = design.Columns[i - 1];
            auto it = LoadedFields.find(above.ColumnId);
            precedingAfter = Helper.QuoteName(StatementName(above));
            // Renames run in step 5, after this add. So the column is placed after the row above's
            // old name, while precedingAfter carries the name that row will have. For the first
            // row both stay empty.
            preceding = it != LoadedFields.end() ? Helper.QuoteName(it->second.Field.Name) : precedingAfter;
        }
        // If the dialect writes the same statement with and without AUTOINCREMENT, the flag would
        // be dropped silently, so the column is refused instead.
        if (field.AutoIncrement) {
            TFieldInfo plain = field;
            plain.AutoIncrement = false;
            if (Helper.GetAddColumnSql(table, preceding, plain) ==
                Helper.GetAddColumnSql(table, preceding, field))
                NotSupported(KeyChange(field.Name));
        }
        TAlterStep& s = add(TAlterStep::AddColumn);
        s.Name = preceding;
        s.NewName = precedingAfter;
        s.Field = field;
    }

    // 4. Dropped columns.
    for (const std::string& id : DeletedColumnIds) {
        const std::string& name = LoadedFields.at(id).Field.Name;
        if (!Helper.SupportsDropColumn()) NotSupported("drop column " + Quoted(name) + ".");
        add(TAlterStep::DropColumn).Name = Helper.QuoteName(name);
    }

    // 5. Changed columns.
    for (const TDesignColumn& row : design.Columns) {
        auto it = LoadedFields.find(row.ColumnId);
        if (it == LoadedFields.end()) continue;
        const TFieldInfo& o = it->second.Field;
        const TFieldInfo g = RowField(row);
        // A rename compares the trimmed text with the name the row showed at load, not with the
        // database name.
        if (Trim(row.Name) != it->second.GridName) {
            if (!Helper.SupportsRenameColumn())
                NotSupported("change column name " + Quoted(o.Name) + " to " + Quoted(g.Name) + ".");
            TAlterStep& s = add(TAlterStep::RenameColumn);
            s.Name = Helper.QuoteName(o.Name);
            s.NewName = Helper.QuoteName(g.Name);
        }
        const bool typeChanged = g.DataType != o.DataType, defaultChanged = g.DefaultValue != o.DefaultValue;
        const bool nullChanged = g.NotNull != o.NotNull, keyChanged = g.PrimaryKey != o.PrimaryKey;
        const bool autoChanged = g.AutoIncrement != o.AutoIncrement;
        // A column that was only renamed, or not changed at all, adds no alter step.
        if (!typeChanged && !defaultChanged && !nullChanged && !keyChanged && !autoChanged) continue;
        if (!Helper.SupportsAlterColumn()) NotSupported("alter column " + Quoted(g.Name) + ".");
        if (defaultChanged && !Helper.SupportsAlterColumnDefault())
            NotSupported("change column " + Quoted(g.Name) + " default value.");
        if (nullChanged && !Helper.AltersColumnNullable(Target))
            NotSupported("change column " + Quoted(g.Name) + " nullable.");
        // This check and the next refuse every change of the key flag; for the auto-increment
        // flag, only a helper without key support refuses it here.
        if ((keyChanged || autoChanged) && !Helper.SupportsAlterColumnKey()) NotSupported(KeyChange(g.Name));
        // No dialect's column change adds a column to the key or takes one out of it.
        if (keyChanged) NotSupported(KeyChange(g.Name));
        // The old attributes under the new name, matching the column as the rename step has
        // already left it.
        TFieldInfo before = o;
        before.Name = g.Name;
        const std::string statement = Helper.GetAlterColumnSql(table, before, g);
        // A change the statement does not carry would otherwise end in "Modify Successful.".
        auto carried = [&](auto revert) {
            TFieldInfo without = g;
            revert(without);
            return Helper.GetAlterColumnSql(table, before, without) != statement;
        };
        if (typeChanged && !carried([&](TFieldInfo& f) { f.DataType = o.DataType; }))
            NotSupported("alter column " + Quoted(g.Name) + ".");
        if (defaultChanged && !carried([&](TFieldInfo& f) { f.DefaultValue = o.DefaultValue; }))
            NotSupported("change column " + Quoted(g.Name) + " default value.");
        if (nullChanged && !carried([&](TFieldInfo& f) { f.NotNull = o.NotNull; }))
            NotSupported("change column " + Quoted(g.Name) + " nullable.");
        if (autoChanged && !carried([&](TFieldInfo& f) { f.AutoIncrement = o.AutoIncrement; }))
            NotSupported(KeyChange(g.Name));
        TAlterStep& s = add(TAlterStep::AlterColumn);
        s.Name = Helper.QuoteName(o.Name);
        s.OldField = before;
        s.Field = g;
    }

    // 6. New indexes.
    for (const TDesignIndex& row : design.Indexes) {
        if (!row.IndexId.empty()) continue;
        TIndexInfo& index = add(TAlterStep::CreateIndex).Index;
        index.Name = Helper.QuoteName(Creator.AdjustNameCase(Trim(row.Name)));
        index.Columns = IndexColumnList(row.Columns, design);
        index.IndexType = Trim(row.IndexType);
    }

    // 7. Changed indexes: no database alters an index.
    for (const TDesignIndex& row : design.Indexes) {
        auto it = LoadedIndexes.find(row.IndexId);
        if (it == LoadedIndexes.end()) continue;
        const TIndexInfo& o = it->second;
        // Fields are compared untrimmed. A changed loaded index adds no step here; where the
        // helper lacks SupportsAlterIndex it is refused.
        if (row.Name != o.Name || row.Columns != o.Columns || row.IndexType != o.IndexType)
            if (!Helper.SupportsAlterIndex()) NotSupported("alter index " + Quoted(row.Name) + ".");
    }
}

void TTableStructEdit::Execute(TUniConnection& connection, const std::string& script) const {
    TLog::Global().Debug(script);
    TUniScript run(&connection);
    run.SetSQL(script);
    // Split before running, so the failing statement can be quoted by its position.
    const std::vector<TScriptStatement> statements = run.Statements();
    std::vector<std::string> ran;
    // Records each statement after it succeeds, so ran.size() is the position of the one that
    // failed.
    run.AfterExecute = [&ran](TUniScript&, const std::string& sql, int64_t) { ran.push_back(Trim(sql)); };
    // Inside a transaction that is already open, the script runs without starting, committing or
    // rolling back one of its own.
    const bool whole = Helper.StructChangesInTransaction() && !connection.InTransaction();
    try {
        if (whole) connection.StartTransaction();
        run.Execute();
        if (whole) connection.Commit();
    } catch (const std::exception& e) {
        std::string message = e.what();
        // A failed rollback throws at once, with the server's message and the rollback error; it
        // never claims the table is unchanged.
        if (whole && connection.InTransaction()) {
            try {
                connection.Rollback();
            } catch (const std::exception& r) {
                TLog::Global().Error(std::string("The table change could not be rolled back: ") + r.what());
                throw Exception(message + "\r\n\r\nThe change could not be rolled back: " + r.what());
            }
        }
        // With its own transaction the statements were rolled back, and with nothing run nothing
        // was applied, so the table is reported unchanged either way.
        if (whole || ran.empty()) throw Exception(message + "\r\n\r\nThe table was not changed.");
        // The server committed each statement that ran: the user must know them to mend the table.
        const size_t failed = ran.size();
        std::string text = message + "\r\n\r\nThe change stopped at statement " +
                           IntToStr(static_cast<int64_t>(failed) + 1) + " of " +
                           IntToStr(static_cast<int64_t>(statements.size()));
        if (failed < statements.size()) text += ":\r\n" + statements[failed].Text;
        text += "\r\nThese statements ran before it and stay applied:";
        for (const std::string& statement : ran) text += "\r\n" + statement;
        throw Exception(text);
    }
}

}  // namespace quorlix
