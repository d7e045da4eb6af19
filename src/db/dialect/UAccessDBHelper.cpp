#include "db/dialect/UAccessDBHelper.h"

#include "platform/dac/UUniConnection.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

std::string TAccessDBHelper::GetLimitedSql(const std::string& sql, int rowCount, TUniConnection* connection) const {
    // The ODBC-based (non-direct) access path understands TOP only.
    if (connection && connection->SpecificOptions.Values("Direct") == "False")
        return dialect::SelectTop(sql, rowCount);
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
    return "DROP INDEX " + indexName + " ON " + table + ";";
}

}  // namespace quorlix
