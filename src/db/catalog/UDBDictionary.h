#pragma once
// TDBDictionary: the catalog reader of one open target connection: schemas, tables and views, a
// table's columns, keys and indexes as a TTableInfo, and the statements that depend on a table's
// qualified name. TUniDBDictionary adds what needs the data-access layer's connection; one
// subclass per database kind reads its own catalog where the generic metadata is not enough.
//
// Schema and table arguments are unquoted names. Catalog queries take them as bound parameters.
// Lists and descriptions returned belong to the caller. Errors propagate as exceptions unless an
// operation says otherwise. Every read logs its step at debug level on the global logger.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/UTableInfo.h"
#include "db/dialect/UDBHelper.h"
#include "platform/rtl/UStringList.h"

namespace quorlix {

class TUniConnection;
class TUniQuery;
class TUniMetaData;

class TDBDictionary {
public:
    virtual ~TDBDictionary();

    TUniConnection* Connection = nullptr;  // not owned
    std::string SelectedSchema;            // chosen in the object tree
    std::string SelectedTable;             // selected table (empty for a view or nothing)
    std::unique_ptr<TDBHelper> DBHelper;   // the dialect of the connection's provider

    virtual void GetColumns(const std::string& schema, const std::string& table, TTableInfo& info);
    virtual void GetIndexes(const std::string& schema, const std::string& table, TTableInfo& info);
    virtual void GetConstraints(const std::string& schema, const std::string& table, TTableInfo& info) {}
    // The name as a metadata restriction value.
    virtual std::string QuoteName(const std::string& name) { return name; }
    virtual std::string GetConnectionDescription() = 0;
    virtual std::unique_ptr<TStringList> GetSchemas() = 0;
    virtual std::string GetCurrentSchema() = 0;
    virtual std::unique_ptr<TStringList> GetTables(const std::string& schema) = 0;
    virtual std::unique_ptr<TStringList> GetViews(const std::string& schema) = 0;
    // column name = declared type, one line per column.
    virtual std::unique_ptr<TStringList> GetDBFieldTypes(const std::string& schema, const std::string& table);
    // The table is one of SQLite's STRICT tables, which refuse every value their columns' declared
    // types do not keep; false for every other table, whose kind's column capacity already says
    // what it holds.
    virtual bool HoldsOnlyDeclaredTypes(const std::string& schema, const std::string& table) { return false; }
    virtual std::unique_ptr<TTableInfo> GetTableInfo(const std::string& schema, const std::string& table);
    virtual void GetCollations(const std::string& schema, const std::string& table, TStringList& list) {}
    // The columns that carry a single-column unique index.
    virtual std::unique_ptr<TStringList> GetUniqueIndexFields(const std::string& schema,
                                                              const std::string& table);
    virtual std::string GetDropTableSql(const std::string& schema, const std::string& table);
    virtual std::string GetSelectAllSql(const std::string& schema, const std::string& table);

    // Keeps the connection (not owned) and makes the dialect of its provider.
    void SetConnection(TUniConnection* connection);
    std::string GetProviderName() const;
    // Whether the connection's kind keeps its tables in schemas (its dialect's HasSchemas); true
    // without a connection.
    bool HasSchema() const;
    std::string GetDatabaseName() const;
    std::string GetQualifiedName(const std::string& schema, const std::string& table) const;
    // The qualified name of a table exactly as the catalog lists it: quoted and escaped by the
    // dialect, without the dialect's folding of plain names (a Firebird table listed as "orders"
    // stays "orders" and never becomes ORDERS).
    std::string GetCatalogQualifiedName(const std::string& schema, const std::string& table) const;
    // The first primary-key column, else the first auto-increment column, else empty.
    std::string GetKeyFieldName(const std::string& schema, const std::string& table);
    // The whole key a row of the table is found by: every primary-key column, in column order;
    // without a primary key the first auto-increment column; else none.
    std::vector<std::string> GetKeyFieldNames(const std::string& schema, const std::string& table);
    bool CanCountRecords(const std::string& sql) const;

    // A catalog default without one level of enclosing parentheses (all of them when they enclose
    // the whole text, as in ((0))) and then without its quotes ('a''b' -> a'b).
    static std::string CleanDefaultValue(const std::string& value);
    // Appends a column to an index's comma-joined column list (creating the entry).
    static void AppendIndexColumn(TTableInfo& info, const std::string& index, const std::string& column);

protected:
    // Opens a metadata reader of a kind with restrictions (name=value) and calls row for each row.
    void ReadMetaData(const std::string& kind,
                      const std::vector<std::pair<std::string, std::string>>& restrictions,
                      const std::function<void(TUniMetaData&)>& row) const;
    // The type text of a "Columns" metadata row; sizeNarrow: the GetDBFieldTypes rules.
    static std::string MetaTypeText(TUniMetaData& meta, bool forFieldTypes);
};

class TUniDBDictionary : public TDBDictionary {
public:
    std::string GetConnectionDescription() override;
    std::unique_ptr<TStringList> GetTables(const std::string& schema) override {
        return GetTableNames(schema, "TABLE");
    }
    std::unique_ptr<TStringList> GetViews(const std::string& schema) override {
        return GetTableNames(schema, "VIEW");
    }
    virtual std::unique_ptr<TStringList> GetTableNames(const std::string& schema,
                                                       const std::string& tableType);
    // A new query on the dictionary's connection, owned by the caller.
    std::unique_ptr<TUniQuery> NewQuery();

    using TParamList = std::vector<std::pair<std::string, std::string>>;
    // Runs a catalog query with text parameters on a fresh query and calls row for each row.
    void ForEachRow(const std::string& sql, const TParamList& params,
                    const std::function<void(TUniQuery&)>& row);
    // The first field of the first row, trimmed ("" when there is no row).
    std::string FirstField(const std::string& sql);
    std::unique_ptr<TStringList> FieldList(const std::string& sql, const std::string& field,
                                           bool trim = false);
};

}  // namespace quorlix
