#include "db/dialect/USqliteDBHelper.h"

#include "platform/dac/UUniQuery.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

bool TSqliteDBHelper::AcceptsSchemaName(const std::string& schema) const {
    return TDBHelper::AcceptsSchemaName(schema) || SameText(Trim(schema), "main");
}

std::string TSqliteDBHelper::QuoteName(const std::string& name) const {
    if (name.find(']') == std::string::npos) return "[" + name + "]";
    return "\"" + ReplaceAll(name, "\"", "\"\"") + "\"";
}

std::string TSqliteDBHelper::GetFullTableName(const std::string&, const std::string& table) const {
    return QuoteName(Trim(table));
}

std::string TSqliteDBHelper::DoGetUpsertSql(const std::string& schema, const std::string& table,
                                            const TStringList& valueExpressions, const TStringList& columns,
                                            const TStringList& keyColumns) const {
    // An upsert updates the written columns of an existing row in place. (INSERT OR REPLACE
    // would delete the row and insert a new one, losing the values of the columns not written.)
    // The new values come from "excluded", so each value expression appears once.
    const std::string updates = AssignmentList(valueExpressions, columns, keyColumns, true, "", "excluded.");
    return "INSERT INTO " + GetFullTableName(schema, table) + " (" + ColumnList(columns) + ")\r\n" +
           "VALUES (" + ValueList(valueExpressions) + ")\r\n" + "ON CONFLICT (" + ColumnList(keyColumns) +
           ") " + (updates.empty() ? std::string("DO NOTHING") : "DO UPDATE SET " + updates);
}

std::string TSqliteDBHelper::GetLimitedSql(const std::string& sql, int rowCount, TUniConnection*) const {
    return sql + " limit " + IntToStr(rowCount);
}

int TSqliteDBHelper::GetMaxDataLength(TUniQuery& query, const std::string& table,
                                      const std::string& column) const {
    try {
        query.SetSQL(Format("SELECT MAX(LENGTH(%s)) AS max_length FROM %s", column, table));
        query.Open();
        std::string text = query.FieldByName("max_length").AsString();
        query.Close();
        return StrToInt(text);
    } catch (const Exception&) {
        // An empty table, only nulls or any failure: the usual length.
        query.Close();
        return 255;
    }
}

}  // namespace quorlix
