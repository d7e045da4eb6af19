#include "db/dialect/URedshiftDBHelper.h"

#include "platform/rtl/USysUtils.h"

#include "db/dialect/UPostgresText.h"

namespace quorlix {

std::string TRedshiftDBHelper::DoGetUpsertSql(const std::string& schema, const std::string& table,
                                              const TStringList& valueExpressions, const TStringList& columns,
                                              const std::string& keyColumn) const {
    return dialect::PgUpsertSql(*this, schema, table, valueExpressions, columns, keyColumn);
}

std::string TRedshiftDBHelper::GetLimitedSql(const std::string& sql, int rowCount, TUniConnection*) const {
    return dialect::PgLimitedSql(sql, rowCount);
}

std::string TRedshiftDBHelper::GetDefaultClause(const TFieldInfo& field) const { return dialect::PgDefaultClause(field); }

std::string TRedshiftDBHelper::GetAlterColumnSql(const std::string& table, const TFieldInfo& oldField,
                                         const TFieldInfo& newField) const {
    return dialect::PgAlterColumnSql(*this, table, oldField, newField);
}

}  // namespace quorlix
