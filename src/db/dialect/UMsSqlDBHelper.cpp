/*
 * Builds SQL Server statement texts for the shared helper interface. Upserts become an IF NOT
 * EXISTS test followed by either an insert or an update. Parameters are wrapped in convert to
 * their declared type, row limits use TOP, and renames go through sp_rename. The key condition is
 * built once and used both in the existence test and in the update's WHERE, so both branches
 * address the same row.
 */
#include "db/dialect/UMsSqlDBHelper.h"

#include "platform/rtl/USysUtils.h"

namespace quorlix {

std::string TMsSqlDBHelper::DoGetUpsertSql(const std::string& schema, const std::string& table,
                                           const TStringList& valueExpressions, const TStringList& columns,
                                           const TStringList& keyColumns) const {
    std::string t = GetFullTableName(schema, table);
    std::string where = KeyCondition(valueExpressions, columns, keyColumns, "and");
    return "if not exists (select 1 from " + t + " where " + where + ")\r\n" + "\tinsert into " + t + " (" +
           ColumnList(columns) + ") values (" + ValueList(valueExpressions) + ")\r\n" + "else\r\n" +
           "\tupdate " + t + " set " + AssignmentList(valueExpressions, columns, keyColumns, false) +
           " where " + where;
}

std::string TMsSqlDBHelper::GetParamExpression(const std::string& paramName,
                                               const std::string& declaredType) const {
    // Unicode parameters take this same form, e.g. name x and type nvarchar(50) give
    // convert(nvarchar(50),:x).
    return "convert(" + declaredType + ",:" + paramName + ")";
}

std::string TMsSqlDBHelper::GetUnicodeParamExpression(const std::string& paramName,
                                                      const std::string& declaredType) const {
    return GetParamExpression(paramName, declaredType);
}

std::string TMsSqlDBHelper::GetLimitedSql(const std::string& sql, int rowCount, TUniConnection*) const {
    return dialect::SelectTop(sql, rowCount);
}

namespace {

// sp_rename reads its first argument as a name, brackets included, and takes its second one
// literally: a bracketed new name would keep its brackets.
std::string BareName(const std::string& quoted) {
    // Example: [a]]b] becomes a]b, since ]] inside brackets stands for one ]; a name not wrapped
    // in both brackets is returned as it is.
    if (quoted.size() < 2 || quoted.front() != '[' || quoted.back() != ']') return quoted;
    return ReplaceAll(quoted.substr(1, quoted.size() - 2), "]]", "]");
}

}  // namespace

std::string TMsSqlDBHelper::GetRenameTableSql(const std::string& oldName, const std::string& newName) const {
    return "EXEC sp_rename " + QuotedStr(oldName) + ", " + QuotedStr(BareName(newName)) + ";";
}

std::string TMsSqlDBHelper::GetRenameColumnSql(const std::string& table, const std::string& oldName,
                                               const std::string& newName) const {
    // The old name is qualified as table.column, and the third argument 'COLUMN' tells sp_rename
    // that the object is a column.
    return "EXEC sp_rename " + QuotedStr(table + "." + oldName) + ", " + QuotedStr(BareName(newName)) +
           ", 'COLUMN';";
}

std::string TMsSqlDBHelper::GetAlterColumnSql(const std::string& table, const TFieldInfo&,
                                              const TFieldInfo& newField) const {
    // The old field is ignored: the statement is built only from the new field's name, type and
    // nullability, with NULL written out when NotNull is false.
    return "ALTER TABLE " + table + " ALTER COLUMN " + QuoteName(newField.Name) + " " + newField.DataType +
           " " + (newField.NotNull ? "NOT NULL" : "NULL") + ";";
}

std::string TMsSqlDBHelper::GetDropIndexSql(const std::string& table, const std::string& indexName) const {
    return "DROP INDEX " + table + "." + indexName + ";";
}

}  // namespace quorlix
