#pragma once
// PostgreSQL's statement texts (Redshift's dialect derives from PostgreSQL's and returns them too).
#include <string>

#include "db/dialect/UDBHelper.h"

namespace quorlix::dialect {

// The lists are checked by the caller (TDBHelper::GetUpsertSql).
std::string PgUpsertSql(const TDBHelper& helper, const std::string& schema, const std::string& table,
                        const TStringList& valueExpressions, const TStringList& columns,
                        const TStringList& keyColumns);
std::string PgLimitedSql(const std::string& sql, int rowCount);
std::string PgDefaultClause(const TFieldInfo& field);
std::string PgAlterColumnSql(const TDBHelper& helper, const std::string& table, const TFieldInfo& oldField,
                             const TFieldInfo& newField);

}  // namespace quorlix::dialect
