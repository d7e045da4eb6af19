/*
 * Maps the PostgreSQL dictionary's overrides onto the shared catalog readers. GetTableInfo fills
 * the columns first and then calls the virtual ReadKeys, so a subclass can replace only the key
 * reading while column reading stays the same.
 */
#include "db/catalog/UPostgresDBDictionary.h"

#include "app/ULog.h"
#include "db/catalog/UPostgresCatalog.h"

namespace quorlix {

std::string TPostgresDBDictionary::QuoteName(const std::string& name) {
    return catalog::PgQuoteName(DBHelper.get(), name);
}

std::unique_ptr<TStringList> TPostgresDBDictionary::GetSchemas() {
    return FieldList("select SCHEMA_NAME from INFORMATION_SCHEMA.SCHEMATA", "SCHEMA_NAME");
}

std::string TPostgresDBDictionary::GetCurrentSchema() { return catalog::PgCurrentSchema(*this); }

std::unique_ptr<TStringList> TPostgresDBDictionary::GetDBFieldTypes(const std::string& schema,
                                                                    const std::string& table) {
    return catalog::PgDBFieldTypes(*this, schema, table);
}

std::unique_ptr<TTableInfo> TPostgresDBDictionary::GetTableInfo(const std::string& schema,
                                                                const std::string& table) {
    TLog::Global().Debug(std::string(ClassName()) + ".GetTableInfo: " + schema + "." + table);
    auto info = std::make_unique<TTableInfo>();
    info->Schema = schema;
    info->TableName = table;
    catalog::PgColumns(*this, schema, table, *info);
    // ReadKeys runs after PgColumns, so an override can rely on FieldNames being filled.
    ReadKeys(schema, table, *info);
    return info;
}

void TPostgresDBDictionary::ReadKeys(const std::string& schema, const std::string& table, TTableInfo& info) {
    catalog::PgIndexes(*this, schema, table, info);
}

std::unique_ptr<TStringList> TPostgresDBDictionary::GetDatabaseNames() {
    // Template databases such as template0 and template1 are left out of the list.
    return FieldList("SELECT datname FROM pg_database WHERE datistemplate = false", "datname");
}

}  // namespace quorlix
