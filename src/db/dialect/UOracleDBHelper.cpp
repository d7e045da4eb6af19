/*
 * Builds the Oracle forms of the common dialect's statements and expressions. These are a MERGE
 * upsert against dual, the to_date or to_timestamp choice, a ROWNUM-limited wrapper, aliased
 * to_char expressions, per-type DEFAULT clauses and ALTER TABLE ... MODIFY. Each method returns
 * SQL text and reads no connection.
 */
#include "db/dialect/UOracleDBHelper.h"

#include "platform/rtl/USysUtils.h"

namespace quorlix {

std::string TOracleDBHelper::DoGetUpsertSql(const std::string& schema, const std::string& table,
                                            const TStringList& valueExpressions, const TStringList& columns,
                                            const TStringList& keyColumns) const {
    std::string t = GetFullTableName(schema, table);
    std::string updates = AssignmentList(valueExpressions, columns, keyColumns, true);
    // The ON condition joins every key column's test with AND, so a row matches only when all its
    // key values are equal.
    std::string sql = "MERGE INTO " + t + " USING dual ON (" +
                      KeyCondition(valueExpressions, columns, keyColumns, "AND") + ")\r\n";
    // A key-only table has nothing to update: the MERGE then only inserts when absent.
    if (!updates.empty()) sql += "WHEN MATCHED THEN UPDATE SET " + updates + "\r\n";
    return sql + "WHEN NOT MATCHED THEN INSERT (" + ColumnList(columns) + ")\r\n" + "VALUES (" +
           ValueList(valueExpressions) + ")";
}

std::string TOracleDBHelper::DoGetStringToDateFunction(TFieldType fieldType) const {
    if (fieldType == ftDate || fieldType == ftTime || fieldType == ftDateTime) return "to_date";
    if (fieldType == ftTimeStamp) return "to_timestamp";
    return "";
}

std::string TOracleDBHelper::GetLimitedSql(const std::string& sql, int rowCount, TUniConnection*) const {
    // Wrapped, so that a query with its own WHERE (OR included), GROUP BY or ORDER BY keeps its
    // meaning and still returns at most rowCount rows.
    return "select * from (" + sql + ") where ROWNUM <= " + IntToStr(rowCount);
}

std::string TOracleDBHelper::GetDateToCharExpression(const std::string& column,
                                                     const std::string& format) const {
    // An empty format, or "default" in any letter case, leaves the column as the server gives it.
    if (format.empty() || LowerCase(format) == "default") return QuoteName(column);
    // The trailing alias keeps the column's own name on the converted value in the result set.
    return "to_char(" + QuoteName(column) + "," + QuotedStr(format) + ") " + QuoteName(column);
}

std::string TOracleDBHelper::GetNumberToCharExpression(const std::string& column,
                                                       const std::string& format) const {
    if (format.empty()) return QuoteName(column);
    // Oracle's to_char leaves a blank for a positive number's sign, which ltrim removes.
    return "ltrim(to_char(" + QuoteName(column) + "," + QuotedStr(format) + ")) " + QuoteName(column);
}

bool TOracleDBHelper::CanCountRecords(TUniConnection*, const std::string& sql) const {
    // A query holding " pivot" or " unpivot" is never row-counted.
    return !ContainsText(sql, " pivot") && !ContainsText(sql, " unpivot");
}

std::string TOracleDBHelper::GetDefaultClause(const TFieldInfo& field) const {
    if (field.DefaultValue.empty()) return "";
    const std::string& t = field.DataType;
    // "date" or any type containing "timestamp", such as "timestamp(6)", takes a date default.
    if (t == "date" || t.find("timestamp") != std::string::npos)
        return dialect::DateDefault(field.DefaultValue);
    // A number(1) column's default is treated as a flag.
    if (t == "number(1)") return dialect::NumberFlagDefault(field.DefaultValue);
    return TDBHelper::GetDefaultClause(field);
}

std::string TOracleDBHelper::GetAlterColumnSql(const std::string& table, const TFieldInfo& oldField,
                                               const TFieldInfo& newField) const {
    std::string change = newField.DataType;
    // The new default goes in as a quoted text literal, and only when it differs from the old one.
    if (oldField.DefaultValue != newField.DefaultValue)
        change += " DEFAULT " + QuotedStr(newField.DefaultValue);
    // Nullability is written only when it changes, since Oracle refuses a MODIFY that sets the
    // nullability a column already has.
    if (oldField.NotNull != newField.NotNull) change += newField.NotNull ? " NOT NULL" : " NULL";
    return "ALTER TABLE " + table + " MODIFY (" + QuoteName(newField.Name) + " " + change + ");";
}

}  // namespace quorlix
