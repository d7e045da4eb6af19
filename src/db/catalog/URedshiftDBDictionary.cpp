/*
 * Adjusts the PostgreSQL dictionary for Redshift: schemas are those listed with tables, and key
 * reading marks every column already read as not a primary key.
 */
#include "db/catalog/URedshiftDBDictionary.h"

namespace quorlix {

std::unique_ptr<TStringList> TRedshiftDBDictionary::GetSchemas() {
    return FieldList("select distinct table_schema from INFORMATION_SCHEMA.TABLES", "table_schema");
}

void TRedshiftDBDictionary::ReadKeys(const std::string&, const std::string&, TTableInfo& info) {
    for (const std::string& name : info.FieldNames) info.PrimaryKeys.SetValue(name, "false");
}

}  // namespace quorlix
