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
// What a kind answers alike for every table (name limits, flags of the create-table dialog, the
// index-name rule, the text after CREATE TABLE) is its row of the dialect kind table
// (TDialectTraits), read through the dialect: the non-virtual operations below. A kind overrides
// only what it computes: its type lists, a type text, the name case, or what it reads from the
// executor's connection (SetSqlExecutor: the name limit where the dialect computes it, DBF's file
// format).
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
    // The text after the closing parenthesis of CREATE TABLE. [the row's TableOptions]
    std::string GetTableOptions() const { return std::string(KindTraits().TableOptions); }
    // Index names need not carry the table's name (false: GetValidIndexName appends it). [the row's]
    bool IndexNamesPerTable() const { return KindTraits().IndexNamesPerTable; }
    virtual void LoadDataTypes() = 0;
    virtual void LoadLobTypes() = 0;
    // Also takes the server's name limit from the executor's connection.
    virtual void SetSqlExecutor(TSqlExecutor* executor);
    // The dialect's name limit (the row's NameLimit, or the server's where the dialect computes it).
    int GetMaxTableNameLength() const {
        return NameLimit.TableLength > 0 ? NameLimit.TableLength : NameLimit.Length;
    }
    // Also the limit of index names and of the primary-key constraint name. [the dialect's name
    // limit]
    virtual int GetMaxFieldNameLength() const { return NameLimit.Length; }
    virtual std::string AdjustNameCase(const std::string& name) { return name; }
    // The column type of a new column for a source field of a field type name ("ftInteger"), for
    // a kind whose types come from its server rather than the type table of TDataSetFieldTypeMap;
    // empty: that table's.
    virtual std::string GetSourceColumnType(const std::string& fieldTypeName) {
        (void)fieldTypeName;
        return std::string();
    }
    // The flags of the create-table dialog: its auto-increment, Default and Not Null columns and
    // its Indexes page. A kind has auto-increment columns where its dialect has a clause for them,
    // and defaults where its tables take them (TakesColumnDefaults).
    bool SupportsAutoIncrement() const { return !KindTraits().AutoIncrementClause.empty(); }
    bool SupportsDefaultValue() const { return KindTraits().TakesColumnDefaults; }
    bool SupportsNotNull() const { return KindTraits().SupportsNotNull; }
    bool SupportsIndexes() const { return KindTraits().SupportsIndexes; }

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
    // The row of the dialect's kind.
    const TDialectTraits& KindTraits() const { return DialectTraitsOf(DBHelper->Kind()); }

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
