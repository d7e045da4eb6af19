/*
 * Adapts generic SQL handling to the dialect used for Access databases. It unwraps a bracketed
 * table name in a plain editor query, limits rows with TOP or LIMIT depending on the connection's
 * Direct option, writes column definitions, and builds the DROP INDEX ... ON form.
 */
#include "db/dialect/UAccessDBHelper.h"

#include "platform/dac/UUniConnection.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

std::string TAccessDBHelper::GetEditorSql(const std::string& sql) const {
    if (!StartsStr("select * from [", sql)) return sql;
    const size_t open = sql.find('[');
    const size_t close = sql.find(']', open);
    if (close == std::string::npos) return sql;
    const std::string name = sql.substr(open + 1, close - open - 1);
    // Names with a space or slash keep their brackets. For example, "select * from [Orders]"
    // becomes "select * from Orders".
    if (name.find(' ') != std::string::npos || name.find('/') != std::string::npos) return sql;
    return sql.substr(0, open) + name + sql.substr(close + 1);
}

std::string TAccessDBHelper::GetLimitedSql(const std::string& sql, int rowCount,
                                           TUniConnection* connection) const {
    // The ODBC-based (non-direct) access path understands TOP only.
    if (connection && connection->SpecificOptions.Values("Direct") == "False")
        return dialect::SelectTop(sql, rowCount);
    // Without a connection, or with any Direct value other than "False", the row count is appended
    // as a LIMIT clause.
    return sql + " limit " + IntToStr(rowCount);
}

std::string TAccessDBHelper::GetColumnDefinition(const TFieldInfo& field) const {
    // An AUTOINCREMENT column carries its own type and is never null.
    if (field.AutoIncrement) return QuoteName(field.Name) + " " + GetAutoIncrementClause();
    std::string s = QuoteName(field.Name) + " " + field.DataType;
    if (!field.DefaultValue.empty()) s += GetDefaultClause(field);
    if (field.NotNull) s += " not null ";
    return s;
}

std::string TAccessDBHelper::GetDropIndexSql(const std::string& table, const std::string& indexName) const {
    // The index and table names are inserted exactly as passed, with no quoting of their own.
    return "DROP INDEX " + indexName + " ON " + table + ";";
}

}  // namespace quorlix
