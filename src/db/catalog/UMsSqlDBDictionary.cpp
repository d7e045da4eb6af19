/*
 * Reads SQL Server's catalog through INFORMATION_SCHEMA and sys views, running each query via
 * ForEachRow with the schema bound as :s and the table as :t. TypeText turns a column row into
 * type text, shared by the field-type list and the table description. GetTableInfo fills a
 * TTableInfo in three passes: columns, then indexes, then identity columns. When the server
 * reports major version 2000, it uses the generic metadata path instead.
 */
#include "db/catalog/UMsSqlDBDictionary.h"

#include "app/ULog.h"
#include "app/UStringUtils.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

// The first filter is for INFORMATION_SCHEMA views. The second is for queries that join
// sys.objects as o and sys.schemas as s.
const char* const kColumnFilter = "TABLE_SCHEMA = :s and TABLE_NAME = :t";
const char* const kObjectFilter = "s.name = :s and o.name = :t";

// decimalContains chooses substring matching, so any type name containing decimal or numeric gets
// precision and scale; otherwise only an exact match does. Example: decimal with precision 10 and
// scale 2 gives decimal(10,2), nvarchar with length -1 gives nvarchar(MAX), and char with length 5
// gives char(5). Other types come back lowercased and bare.
std::string TypeText(TUniQuery& q, bool decimalContains) {
    std::string t = LowerCase(q.FieldByName("DATA_TYPE").AsString());
    bool isDecimal = decimalContains
                         ? (t.find("decimal") != std::string::npos || t.find("numeric") != std::string::npos)
                         : (t == "decimal" || t == "numeric");
    if (isDecimal)
        return t + "(" + q.FieldByName("NUMERIC_PRECISION").AsString() + "," +
               q.FieldByName("NUMERIC_SCALE").AsString() + ")";
    std::string len = q.FieldByName("CHARACTER_MAXIMUM_LENGTH").AsString();
    if (t == "varchar" || t == "nvarchar" || t == "varbinary")
        return t + "(" + (len == "-1" ? "MAX" : len) + ")";
    if (t == "char" || t == "nchar") return t + "(" + len + ")";
    return t;
}

}  // namespace

std::unique_ptr<TStringList> TMsSqlDBDictionary::GetSchemas() {
    // Every schema whose name starts with db_ is left out.
    return FieldList("select SCHEMA_NAME from INFORMATION_SCHEMA.SCHEMATA where left(schema_name,3)<>'db_'",
                     "SCHEMA_NAME");
}

std::unique_ptr<TStringList> TMsSqlDBDictionary::GetDatabaseNames() {
    return FieldList("SELECT name AS DATABASENAME FROM master.dbo.sysdatabases", "DATABASENAME");
}

int TMsSqlDBDictionary::GetServerMajorVersion() {
    // Example: the version text "Microsoft SQL Server 2000 - 8.00" yields 2000. When the trimmed
    // text between the marker and the dash is not a whole number, the result is 0.
    std::string version = FirstField("select @@version");
    return StrToIntDef(Trim(TextBetween(version, "Microsoft SQL Server", "-")), 0);
}

void TMsSqlDBDictionary::GetCollations(const std::string& schema, const std::string& table,
                                       TStringList& list) {
    // The list is emptied first, so it holds only this table's columns, one column=collation line
    // each.
    list.Clear();
    ForEachRow(
        std::string(
            "select c.name as column_name, c.collation_name from sys.columns c "
            "join sys.objects o on o.object_id = c.object_id join sys.schemas s on s.schema_id = o.schema_id "
            "where ") +
            kObjectFilter,
        {{"s", schema}, {"t", table}}, [&](TUniQuery& q) {
            list.SetValue(q.FieldByName("column_name").AsString(),
                          q.FieldByName("collation_name").AsString());
        });
}

std::unique_ptr<TStringList> TMsSqlDBDictionary::GetDBFieldTypes(const std::string& schema,
                                                                 const std::string& table) {
    auto list = std::make_unique<TStringList>();
    ForEachRow(
        std::string(
            "select COLUMN_NAME, DATA_TYPE, NUMERIC_PRECISION, NUMERIC_SCALE, CHARACTER_MAXIMUM_LENGTH "
            "from INFORMATION_SCHEMA.COLUMNS where ") +
            kColumnFilter + " order by ORDINAL_POSITION",
        {{"s", schema}, {"t", table}},
        [&](TUniQuery& q) { list->SetValue(q.FieldByName("COLUMN_NAME").AsString(), TypeText(q, false)); });
    return list;
}

std::unique_ptr<TTableInfo> TMsSqlDBDictionary::GetTableInfo(const std::string& schema,
                                                             const std::string& table) {
    TLog::Global().Debug("TMsSqlDBDictionary.GetTableInfo: " + schema + "." + table);
    // Only a server reporting 2000 goes to the generic reader. Every other result, 0 included,
    // uses the queries below.
    if (GetServerMajorVersion() == 2000) return TUniDBDictionary::GetTableInfo(schema, table);
    auto info = std::make_unique<TTableInfo>();
    info->Schema = schema;
    info->TableName = table;
    TParamList params = {{"s", schema}, {"t", table}};
    ForEachRow(
        std::string(
            "select COLUMN_NAME, DATA_TYPE, COLUMN_DEFAULT, IS_NULLABLE, NUMERIC_PRECISION, NUMERIC_SCALE, "
            "CHARACTER_MAXIMUM_LENGTH from INFORMATION_SCHEMA.COLUMNS where ") +
            kColumnFilter + " order by ORDINAL_POSITION",
        params, [&](TUniQuery& q) {
            std::string name = q.FieldByName("COLUMN_NAME").AsString();
            info->FieldNames.Add(name);
            info->FieldTypes.SetValue(name, TypeText(q, true));
            // A default such as ((0)) is stored as 0.
            info->DefaultValues.SetValue(name, CleanDefaultValue(q.FieldByName("COLUMN_DEFAULT").AsString()));
            info->NotNulls.SetValue(name, FlagText(q.FieldByName("IS_NULLABLE").AsString() == "NO"));
        });
    // Included columns are skipped. Ordering by index and key ordinal makes AppendIndexColumn join
    // each index's columns in key order.
    ForEachRow(
        std::string("select i.is_unique, i.is_primary_key, i.name as IndexName, o.name as TableName, "
                    "c.name as ColumnName from sys.indexes i join sys.objects o on o.object_id = i.object_id "
                    "join sys.schemas s on s.schema_id = o.schema_id "
                    "join sys.index_columns ic on ic.object_id = i.object_id and ic.index_id = i.index_id "
                    "join sys.columns c on c.object_id = ic.object_id and c.column_id = ic.column_id "
                    "where ic.is_included_column = 0 and ") +
            kObjectFilter + " order by i.index_id, ic.key_ordinal",
        params, [&](TUniQuery& q) {
            std::string column = q.FieldByName("ColumnName").AsString();
            // Primary-key columns are recorded only in PrimaryKeys, never as an index entry.
            if (ReadFlag(q.FieldByName("is_primary_key").AsString())) {
                info->PrimaryKeys.SetValue(column, FlagText(true));
                return;
            }
            std::string index = q.FieldByName("IndexName").AsString();
            AppendIndexColumn(*info, index, column);
            info->IndexTypes.SetValue(
                index, ReadFlag(q.FieldByName("is_unique").AsString()) ? "UNIQUE" : "NON_UNIQUE");
        });
    ForEachRow(
        std::string(
            "select c.name as column_name from sys.objects o join sys.columns c on c.object_id = o.object_id "
            "join sys.schemas s on s.schema_id = o.schema_id where c.is_identity = 1 and ") +
            kObjectFilter,
        params, [&](TUniQuery& q) {
            info->AutoIncrements.SetValue(q.FieldByName("column_name").AsString(), FlagText(true));
        });
    return info;
}

}  // namespace quorlix
