#pragma once
// TCreateDestTableCommand: creates a destination table that does not exist yet from source columns
// and their target types, without asking. The DDL is built and run by a table creator of the
// destination database type through the destination's SQL executor; errors of the DDL propagate.
//
// The command keeps its table creator, so the indexes of the table created last can be created
// after that table's rows are written (CreateIndexes).
#include <memory>
#include <string>
#include <vector>

namespace quorlix {

class TDBObjectFactory;
class TSqlExecutor;
class TStringList;
class TTableCreator;
class TTableInfo;

class TCreateDestTableCommand {
public:
    // dbType: the destination's database type name; sqlExecutor: its SQL executor (not owned).
    // Raises an Exception naming the type when it has no table creator.
    TCreateDestTableCommand(const std::string& dbType, TSqlExecutor* sqlExecutor);
    // The destination object set's type name and SQL executor (the factory is not kept).
    explicit TCreateDestTableCommand(TDBObjectFactory& factory);
    ~TCreateDestTableCommand();
    TCreateDestTableCommand(const TCreateDestTableCommand&) = delete;
    TCreateDestTableCommand& operator=(const TCreateDestTableCommand&) = delete;

    std::string DBType;
    TSqlExecutor* SqlExecutor = nullptr;
    std::unique_ptr<TTableCreator> TableCreator;

    // Creates schema.tableName (the name made valid for the database) with one column per line of
    // columnTypes ("column=type"; a line without "=" names a column with an empty type, for which
    // the creator uses its default type). Column names are made valid (nested dotted names
    // shortened). createdName receives the valid table name. keyColumn: the column (a name of
    // columnTypes) that becomes the primary key; empty for none.
    void CreateFromColumns(const std::string& schema, const std::string& tableName,
                           const TStringList& columnTypes, std::string& createdName,
                           const std::string& keyColumn = std::string());
    // Creates destSchema.destTable as a copy of the source database's table sourceSchema.sourceTable
    // (TDBGlobalStore::SourceDBObjectFactory, of type sourceDBType): columns, types translated for
    // the destination, keys and defaults; CREATE TABLE only, the indexes wait for CreateIndexes.
    // createdName receives the table's name, made valid for the destination.
    void CreateFromSourceTable(const std::string& sourceDBType, const std::string& sourceSchema,
                               const std::string& sourceTable, const std::string& destSchema,
                               const std::string& destTable, std::string& createdName);
    // The CREATE INDEX statements built for the last table.
    void CreateIndexes();
    // What the names of the table made last became, for the log: empty when the target took them
    // as they were; else one sentence naming the table when its name is not tableName and each
    // field whose column's name differs beyond letter case (cut, characters replaced, suffixed to
    // keep it apart from another, a nested field's column). A change of letter case alone is the
    // target folding names as it does. fieldNames: the source's own name of each column asked for
    // (the source's field a column holds), in column order; empty: the columns' names.
    std::string DescribeChangedNames(const std::string& tableName,
                                     const std::vector<std::string>& fieldNames = {}) const;

private:
    std::unique_ptr<TTableInfo> Info;
    // The column names asked for, in column order (the source's, before cleaning).
    std::vector<std::string> AskedFieldNames;
};

}  // namespace quorlix
