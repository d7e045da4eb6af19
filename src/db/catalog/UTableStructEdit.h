#pragma once
// TTableStructEdit: the edit-table dialog below the window. It keeps the structure of a table as it
// was loaded, fills the dialog's rows from it, checks the rows, and turns the differences between
// the loaded structure and the rows into ALTER TABLE, CREATE INDEX and DROP INDEX statements of
// the database's dialect, and runs them as one change. What the dialect cannot express is
// refused with a message before anything runs.
//
// Loaded columns and indexes are tied to their rows by an identifier (decimal counters from 0, one
// for columns and one for indexes), so renames are recognised. Statements address loaded tables,
// columns and indexes by their names as the catalog returned them, quoted by the dialect; names the
// user types (new tables, columns and indexes, and renames) go through the creator's AdjustNameCase.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/UTableInfo.h"
#include "db/catalog/UTableDesign.h"
#include "platform/rtl/UStringList.h"

namespace quorlix {

class TDBHelper;
class TTableCreator;
class TUniConnection;
struct TAlterStep;

class TTableStructEdit {
public:
    // creator and helper belong to the caller and outlive the editor. target: the connection of
    // the table (not owned, may be null), for the changes that depend on the server behind it.
    TTableStructEdit(TTableCreator& creator, TDBHelper& helper, TUniConnection* target = nullptr);

    struct TLoadedColumn {
        std::string GridName;  // the name as shown in its row
        TFieldInfo Field;      // Name: the column's name in the database; the rest as shown
    };

    std::string LoadedSchema;
    std::string LoadedTableName;
    int NextColumnId = 0;
    int NextIndexId = 0;
    std::map<std::string, TLoadedColumn> LoadedFields;  // by identifier
    std::map<std::string, TIndexInfo> LoadedIndexes;    // by identifier; names as the catalog gave them
    TStringList DeletedColumnIds;
    TStringList DeletedIndexIds;
    // The description last loaded, to tell whether a failed script changed the table.
    TTableInfo LoadedInfo;

    // Forgets the last load and fills design from the table's description.
    void Load(const TTableInfo& info, TTableDesign& design);
    // A row of a loaded column or index was deleted (rows added in the dialog have no identifier).
    void ColumnRowDeleted(const std::string& columnId);
    void IndexRowDeleted(const std::string& indexId);

    // The dialog's checks of the table name box text and the rows.
    std::optional<TDesignError> Validate(const std::string& tableName, const TTableDesign& design);
    // The statements, one or more lines each, as the dialect writes the steps (TDBHelper::
    // GetStructChangeSql), in order: rename table, dropped indexes, new columns, dropped columns,
    // changed columns, new indexes. Raises an Exception "Operation is not supported: ..." for a
    // change the dialect cannot express; statementsSoFar then holds the statements built before
    // the refusal.
    std::string BuildAlterSql(const std::string& schema, const std::string& tableName,
                              const TTableDesign& design, std::string* statementsSoFar = nullptr);
    // The table's name in the database after the statements ran (the new name of a rename).
    std::string TableNameAfter(const std::string& tableName) const;
    // Runs script (the statements of BuildAlterSql, as the user may have edited them) as one
    // change: in one transaction where the kind's structure changes run in one
    // (TDBHelper::StructChangesInTransaction), which a failing statement rolls back; else
    // statement by statement. A failure raises an Exception with the server's message and what
    // became of the table: not changed, or the statements that ran before the failing one (they
    // stay applied).
    void Execute(TUniConnection& connection, const std::string& script) const;

    TUniConnection* Target;  // not owned, may be null

private:
    TTableCreator& Creator;
    TDBHelper& Helper;

    void BuildSteps(const std::string& schema, const std::string& tableName, const TTableDesign& design,
                    std::vector<TAlterStep>& steps);

    bool RenamesTable(const std::string& tableName) const;
    // The name a row's column has in the database when the statements of its row run.
    std::string StatementName(const TDesignColumn& row) const;
    TFieldInfo RowField(const TDesignColumn& row) const;
    std::string IndexColumnList(const std::string& columns, const TTableDesign& design) const;
    std::string IndexNameForDrop(const std::string& schema, const std::string& index) const;
};

}  // namespace quorlix
