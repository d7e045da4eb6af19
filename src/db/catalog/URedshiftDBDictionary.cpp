#include "db/catalog/URedshiftDBDictionary.h"

#include "app/ULog.h"
#include "db/catalog/UPostgresCatalog.h"

namespace quorlix {

std::string TRedshiftDBDictionary::QuoteName(const std::string& name) { return catalog::PgQuoteName(DBHelper.get(), name); }

std::unique_ptr<TStringList> TRedshiftDBDictionary::GetSchemas() {
    return FieldList("select distinct table_schema from INFORMATION_SCHEMA.TABLES", "table_schema");
}

std::string TRedshiftDBDictionary::GetCurrentSchema() { return catalog::PgCurrentSchema(*this); }

std::unique_ptr<TStringList> TRedshiftDBDictionary::GetDBFieldTypes(const std::string& schema, const std::string& table) {
    return catalog::PgDBFieldTypes(*this, schema, table);
}

std::unique_ptr<TTableInfo> TRedshiftDBDictionary::GetTableInfo(const std::string& schema, const std::string& table) {
    TLog::Global().Debug("TRedshiftDBDictionary.GetTableInfo: " + schema + "." + table);
    auto info = std::make_unique<TTableInfo>();
    info->Schema = schema;
    info->TableName = table;
    catalog::PgColumns(*this, schema, table, *info);
    // Redshift keeps no usable key catalog: every column is marked as no key.
    for (const std::string& name : info->FieldNames) info->PrimaryKeys.SetValue(name, "false");
    return info;
}

}  // namespace quorlix
