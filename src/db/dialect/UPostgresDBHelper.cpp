#include "db/dialect/UPostgresDBHelper.h"

#include "db/dialect/UPostgresText.h"

namespace quorlix {

std::string TPostgresDBHelper::DoGetUpsertSql(const std::string& schema, const std::string& table,
                                              const TStringList& valueExpressions, const TStringList& columns,
                                              const TStringList& keyColumns) const {
    return dialect::PgUpsertSql(*this, schema, table, valueExpressions, columns, keyColumns);
}

std::string TPostgresDBHelper::GetLimitedSql(const std::string& sql, int rowCount, TUniConnection*) const {
    return dialect::PgLimitedSql(sql, rowCount);
}

std::string TPostgresDBHelper::GetDefaultClause(const TFieldInfo& field) const {
    return dialect::PgDefaultClause(field);
}

std::string TPostgresDBHelper::GetAlterColumnSql(const std::string& table, const TFieldInfo& oldField,
                                                 const TFieldInfo& newField) const {
    return dialect::PgAlterColumnSql(*this, table, oldField, newField);
}

}  // namespace quorlix
