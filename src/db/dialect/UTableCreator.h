#pragma once
// TTableCreator: CREATE TABLE and CREATE INDEX statements of one target database from a
// TTableInfo, run through a TSqlExecutor; plus the type lists, flags, name cleaning and name
// checks that the table dialogs and the transfer's destination-table step use.
//
// Life: made for one database type (CreateTableCreator), given an executor and a table, built and
// run, freed by its user. Each build replaces CreateTableSql, CreateIndexSqls and
// UniqueFieldNames; ApplyKeyNotNull leaves its not-null marks in the caller's TTableInfo.
// Errors of the executor propagate at once (later statements and AfterExecute do not run).
// Lengths count bytes of the UTF-8 text, or characters where the server counts them (the
// dialect's GetNameLimit); a cut never splits a multi-byte character.
//
// Name limits: a kind whose dialect gives the server's limit (GetNameLimit) takes it from the
// connection of the executor it is given (SetSqlExecutor), else the limit every server of the
// kind takes; the other kinds have their own fixed limits (GetMaxTableNameLength, ...).
#include <initializer_list>
#include <memory>
#include <string>

#include "db/UTableInfo.h"
#include "db/dialect/UDBHelper.h"
#include "platform/rtl/UStringList.h"

namespace quorlix {

class TSqlExecutor;
class TUniConnection;

class TTableCreator {
public:
    virtual ~TTableCreator();
    TTableCreator(const TTableCreator&) = delete;
    TTableCreator& operator=(const TTableCreator&) = delete;

    std::string CreateTableSql;
    TStringList CreateIndexSqls;
    TStringList QuoteChars;               // removed from names: '"', '[', ']' and the kind's quote characters
    TStringList SpecialChars;             // removed from names and refused by the checks
    TStringList SeparatorChars;           // replaced by "_" in names and refused by the checks
    TStringList WideParens;               // full-width parentheses, replaced by "_"
    TTableInfo* TableInfo = nullptr;      // not owned
    TFieldInfo FieldInfo;                 // the column being built
    TSqlExecutor* SqlExecutor = nullptr;  // not owned
    std::unique_ptr<TDBHelper> DBHelper;
    TStringList UniqueFieldNames;
    std::string DefaultFieldType;
    TStringList DataTypes;
    TStringList FieldTypeModes;
    THashedStringList LobTypes;

    virtual void BeforeExecute() {}
    virtual void AfterExecute() {}
    virtual void CreateDBHelper() = 0;
    virtual std::string GetFullTableName();
    virtual std::string MapFieldType(const std::string& type) { return type; }
    virtual std::string AddAutoIncrement(const std::string& columnText);
    virtual std::string GetTableOptions() { return ""; }
    virtual bool IndexNamesPerTable() { return true; }
    virtual void LoadDataTypes() = 0;
    virtual void LoadLobTypes() = 0;
    // Also takes the server's name limit from the executor's connection.
    virtual void SetSqlExecutor(TSqlExecutor* executor);
    // The server's limit where the dialect gives one, else 255.
    virtual int GetMaxTableNameLength() { return NameLimit.Length > 0 ? NameLimit.Length : 255; }
    // Also the limit of index names and of the primary-key constraint name.
    virtual int GetMaxFieldNameLength() { return NameLimit.Length > 0 ? NameLimit.Length : 255; }
    virtual std::string AdjustNameCase(const std::string& name) { return name; }
    // The column type of a new column for a source field of a field type name ("ftInteger"), for
    // a kind whose types come from its server rather than the type table of TDataSetFieldTypeMap;
    // empty: that table's.
    virtual std::string GetSourceColumnType(const std::string& fieldTypeName) {
        (void)fieldTypeName;
        return std::string();
    }
    virtual bool SupportsAutoIncrement() { return false; }
    virtual bool SupportsDefaultValue() { return true; }
    virtual bool SupportsNotNull() { return true; }
    virtual bool SupportsIndexes() { return true; }

    void SetTableInfo(TTableInfo* tableInfo) { TableInfo = tableInfo; }
    // BuildSql, then RunSql.
    bool Execute();
    // BuildSql; CREATE TABLE only (the index statements stay built for ExecuteCreateIndexes).
    bool ExecuteCreateTable();
    // The index statements built last, results not looked at.
    void ExecuteCreateIndexes();
    void BuildSql();
    // CREATE TABLE, then (only when it succeeded) each CREATE INDEX; the result is CREATE TABLE's.
    bool RunSql();
    bool ExecuteSql(const std::string& script);
    // The whole script: each statement ended by ";", the index statements on lines of their own.
    std::string GetSqlText();

    std::string GetValidTableName(const std::string& name);
    std::string GetValidFieldName(const std::string& name);
    // A comma-separated list, each item cleaned, joined by ",".
    std::string GetValidFieldNameList(const std::string& names);
    // The column names a table made from fields of these names gets (each cleaned, then made
    // unique as CREATE TABLE makes them), in the same order.
    TStringList GetCreatedFieldNames(const TStringList& names);
    std::string GetValidIndexName(const std::string& name);
    // The length of a name as the limits count it (characters or bytes), and a name cut to a
    // length so counted.
    size_t NameLength(const std::string& name) const;
    std::string CutName(const std::string& name, size_t maxLength) const;
    // "characters" or "bytes", as NameLength counts.
    std::string NameLengthUnit() const;
    // A message naming what is wrong, empty when the name is acceptable.
    std::string CheckTableName(const std::string& name);
    std::string CheckFieldName(const std::string& name);
    std::string CheckIndexName(const std::string& name);

    // A dotted path of nested document fields shortened (items.item.price -> item.price).
    static std::string SimplifyNestedFieldName(const std::string& name);

protected:
    TTableCreator() = default;
    // The construction steps; each kind's constructor calls it last.
    void Initialize();
    static void Fill(TStringList& list, std::initializer_list<const char*> items);
    // The connection of a TUniSqlExecutor (nullptr for none or another executor).
    TUniConnection* ExecutorConnection() const;
    bool Run(const std::string& sql);

    void ApplyKeyNotNull();
    void BuildUniqueFieldNames();
    // names cut to the longest column name, a name already used (letter case ignored) suffixed
    // "_2", "_3", ...
    void MakeUniqueNames(const TStringList& names, TStringList& unique);
    void LoadFieldInfo(size_t index);
    void BuildCreateTableSql();
    virtual void BuildCreateIndexSqls();

    // The server's name limit (see above); set by Initialize and SetSqlExecutor.
    TDBHelper::TNameLimit NameLimit;

private:
    // nested: a field name (whose dotted parts are simplified), else a table name.
    std::string CleanName(const std::string& name, int maxLength, bool nested);
    // Every character the kind's names (of tables, or of columns) cannot hold becomes "_".
    std::string ReplaceUnheldChars(const std::string& name, bool tableName) const;
    std::string CheckName(const std::string& name, const std::string& kind, int maxLength);
};

// The table creator of a database type name (see CreateDBHelper for the names); nullptr for an
// empty or unknown name.
std::unique_ptr<TTableCreator> CreateTableCreator(const std::string& dbType);

// The first maxBytes bytes of a UTF-8 text, shortened further so that no character is split.
std::string CutUtf8(const std::string& text, size_t maxBytes);

}  // namespace quorlix
