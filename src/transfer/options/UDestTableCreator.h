#pragma once
// TDestTableCreator: the set-target-table page's "create table": the create-table dialog of the
// destination database (TDBGlobalStore::DestDBObjectFactory), pre-filled with a table name and the
// source's columns mapped to destination types, for the user to adjust and confirm. Made for one
// click, used once. Needs the window layer's create-table dialog (TCreateTableCommand).
#include <memory>
#include <string>

namespace quorlix {

class TCreateTableCommand;
class TSourceOptions;
class TSqlExecutor;
class TTableCreateHelper;
class TTableCreator;

class TDestTableCreator {
public:
    // Raises an Exception when no destination database is set or its type has no table creator.
    TDestTableCreator();
    ~TDestTableCreator();
    TDestTableCreator(const TDestTableCreator&) = delete;
    TDestTableCreator& operator=(const TDestTableCreator&) = delete;

    std::string DBType;
    std::string Schema;                       // the target schema; set before Execute
    TSourceOptions* SourceOptions = nullptr;  // not owned
    std::unique_ptr<TCreateTableCommand> CreateTableCommand;
    TSqlExecutor* SqlExecutor = nullptr;  // the destination's; not owned
    std::unique_ptr<TTableCreator> TableCreator;
    std::unique_ptr<TTableCreateHelper> TableCreateHelper;

    void SetSourceOptions(TSourceOptions* sourceOptions) { SourceOptions = sourceOptions; }
    // True when the user created the table. A MongoDB source's columns are mapped to destination
    // types; a database table source's whole description (keys, defaults, indexes) is mapped.
    bool Execute();
    // A database table's description mapped to DBType and Schema, in the dialog; true when created.
    bool ExecuteForSourceTable(const std::string& sourceDBType, const std::string& sourceSchema,
                               const std::string& sourceTable, const std::string& destTable);
    // The table name in the dialog, read after Execute.
    std::string GetTableName();
};

}  // namespace quorlix
