/*
 * Builds DB2's SQL text: a single-row MERGE for upserts, FETCH FIRST row limits, default clauses
 * for timestamp and smallint columns, RENAME and ALTER COLUMN statements, and a check that turns
 * off record counting on a server whose version starts with 6.
 */
#include "db/dialect/UDB2DBHelper.h"

#include "platform/dac/UUniConnection.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

std::string TDB2DBHelper::DoGetUpsertSql(const std::string& schema, const std::string& table,
                                         const TStringList& valueExpressions, const TStringList& columns,
                                         const TStringList& keyColumns) const {
    std::string t = GetFullTableName(schema, table);
    std::string on;
    // Keys id and code give tab.id = merge.id AND tab.code = merge.code, with each name as
    // QuoteName writes it.
    for (const std::string& keyColumn : keyColumns) {
        const std::string key = QuoteName(keyColumn);
        on += (on.empty() ? "tab." : " AND tab.") + key + " = merge." + key;
    }
    std::string mergeValues;
    // The insert reads every column from the merge row alias rather than from valueExpressions, so
    // each value expression appears only once, in the VALUES row.
    for (size_t i = 0; i < columns.Count(); ++i)
        mergeValues += (i ? ",merge." : "merge.") + QuoteName(columns[i]);
    // Lines end in CR LF; the source row is aliased merge together with its column list, so both
    // branches read the values by column name.
    return "MERGE INTO " + t + " AS tab\r\n" + "USING (VALUES\r\n" + "\t(" + ValueList(valueExpressions) +
           ")\r\n" + ") AS merge (" + ColumnList(columns) + ")\r\n" + "ON " + on + "\r\n" +
           "WHEN MATCHED THEN\r\n" + "\tUPDATE SET " +
           AssignmentList(valueExpressions, columns, keyColumns, false, "tab.", "merge.") + "\r\n" +
           "WHEN NOT MATCHED THEN\r\n" + "\tINSERT (" + ColumnList(columns) + ")\r\n" + "\tVALUES (" +
           mergeValues + ")";
}

std::string TDB2DBHelper::GetLimitedSql(const std::string& sql, int rowCount, TUniConnection*) const {
    return sql + " fetch first " + IntToStr(rowCount) + " rows only";
}

bool TDB2DBHelper::CanCountRecords(TUniConnection* connection, const std::string&) const {
    if (!connection) return true;
    try {
        // Trim drops leading blanks before the check, so " 6.1" counts as version 6, while "10.5"
        // does not.
        return !StartsStr("6", Trim(connection->ServerVersion()));
    } catch (const Exception&) {
        // An unknown version counts as a current server, as the version check did.
        return true;
    }
}

std::string TDB2DBHelper::GetDefaultClause(const TFieldInfo& field) const {
    // An empty default gives no clause. timestamp and smallint defaults go to the dialect helpers,
    // and every other default goes to the base helper.
    if (field.DefaultValue.empty()) return "";
    if (field.DataType == "timestamp") return dialect::DateDefault(field.DefaultValue);
    if (field.DataType == "smallint") return dialect::NumberFlagDefault(field.DefaultValue);
    return TDBHelper::GetDefaultClause(field);
}

std::string TDB2DBHelper::GetRenameTableSql(const std::string& oldName, const std::string& newName) const {
    // Both names are used as given, neither quoted nor qualified here.
    return "RENAME " + oldName + " TO " + newName + ";";
}

std::string TDB2DBHelper::GetAlterColumnSql(const std::string& table, const TFieldInfo& oldField,
                                            const TFieldInfo& newField) const {
    std::string out;
    std::string column = QuoteName(newField.Name);
    if (oldField.DataType != newField.DataType)
        out +=
            "ALTER TABLE " + table + " ALTER COLUMN " + column + " SET DATA TYPE " + newField.DataType + ";";
    // The new default goes through QuotedStr, so it is written as a quoted string literal, even
    // for a number.
    if (oldField.DefaultValue != newField.DefaultValue)
        out += "\r\nALTER TABLE " + table + " ALTER COLUMN " + column + " SET DEFAULT " +
               QuotedStr(newField.DefaultValue) + ";";
    // Each changed property adds its own statement. Trim drops the leading CR LF when only the
    // default changed, and an empty string results when nothing changed.
    return Trim(out);
}

}  // namespace quorlix
