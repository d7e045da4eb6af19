#pragma once
// TDBFieldTypeMap: translates the column types of a table of one database kind into column types of
// another, through a small generic vocabulary ("bigint", "nvarchar", "clob", ...): a source table
// turns a native type into a generic word, a destination table turns the word into a native type;
// length and precision suffixes are carried over and then fitted to the destination's limits.
//
// The sides are selected by database type name as TDataSetFieldTypeMap selects its table ("Azure
// SQL" takes the SQL Server tables, "Redshift" the PostgreSQL ones; any other name keeps the side's
// table as it was). Each side also gets the dialect of its name. What a kind needs beyond its
// column of the tables (a source's special types, a destination's length limits) is its row of the
// kind table kTypeRules in UDBFieldTypeMap.cpp, chosen by the exact type name, so that "Azure SQL"
// and "Redshift" share the tables but not the rules. Every conversion step is logged at debug
// level. Used by the table-info mapper; GUI thread only.
#include <memory>
#include <string>

#include "platform/rtl/UStringList.h"

namespace quorlix {

class TDBHelper;

class TDBFieldTypeMap {
public:
    TDBFieldTypeMap();
    ~TDBFieldTypeMap();
    TDBFieldTypeMap(const TDBFieldTypeMap&) = delete;
    TDBFieldTypeMap& operator=(const TDBFieldTypeMap&) = delete;

    // The source table being mapped (the SQLite rule reads the longest stored text of a column).
    std::string SourceSchema;
    std::string SourceTableName;

    void SetSourceDBType(const std::string& name);
    void SetDestDBType(const std::string& name);
    const std::string& SourceDBType() const { return SourceType; }
    const std::string& DestDBType() const { return DestType; }

    // column = type lines translated for the destination (a new list, owned by the caller). With
    // equal type names the types are only copied and normalised.
    std::unique_ptr<TStringList> ConvertTypes(const TStringList& fieldTypes);
    // One source type text of a column; empty while a side has no table.
    std::string ConvertType(const std::string& column, const std::string& sourceType);
    // The destination dialect's rewriting of a column = type list, in place.
    void AdjustFieldTypes(TStringList& fieldTypes);
    // In-place fixes of type texts for the destination ("numeric(,)" -> "numeric", ...).
    void NormalizeTypes(TStringList& fieldTypes);

    // Trimmed and lower-cased, without its parenthesised part unless that is "(max)":
    // "decimal(10,2)" -> "decimal", "nvarchar(MAX)" -> "nvarchar(max)".
    static std::string GetBaseTypeName(const std::string& type);
    // A type text fitted to the destination's length limits.
    std::string LimitCharLength(const std::string& type);
    // The major version of the destination SQL Server; 12 when it cannot be read.
    int GetSqlServerMajorVersion();

private:
    std::string SourceType;
    std::string DestType;
    int SourceTable = -1;  // column of the selected tables, -1 for none
    int DestTable = -1;
    std::unique_ptr<TDBHelper> SourceHelper;
    std::unique_ptr<TDBHelper> DestHelper;

    std::string GenericOf(const std::string& column, const std::string& sourceType, const std::string& base,
                          std::string& suffix);
};

}  // namespace quorlix
