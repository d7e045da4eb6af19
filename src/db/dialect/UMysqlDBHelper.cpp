#include "db/dialect/UMysqlDBHelper.h"

#include "platform/rtl/USysUtils.h"

namespace quorlix {

std::string TMysqlDBHelper::DoGetUpsertSql(const std::string& schema, const std::string& table,
                                           const TStringList& valueExpressions, const TStringList& columns,
                                           const TStringList& keyColumns) const {
    std::string updates = AssignmentList(valueExpressions, columns, keyColumns, true);
    // Only the key is written: a key column set to itself keeps the statement valid and makes the
    // upsert an insert-if-absent.
    if (updates.empty()) updates = QuoteName(keyColumns[0]) + "=" + QuoteName(keyColumns[0]);
    return "INSERT INTO " + GetFullTableName(schema, table) + " (" + ColumnList(columns) + ")\r\n" +
           "VALUES (" + ValueList(valueExpressions) + ")\r\n" + "ON DUPLICATE KEY UPDATE " + updates;
}

std::string TMysqlDBHelper::GetLimitedSql(const std::string& sql, int rowCount, TUniConnection*) const {
    return sql + " limit " + IntToStr(rowCount);
}

bool TMysqlDBHelper::CanCountRecords(TUniConnection*, const std::string& sql) const {
    std::string s = LowerCase(sql);
    size_t first = s.find("select");
    return first == std::string::npos || s.find("select", first + 6) == std::string::npos;
}

std::string TMysqlDBHelper::GetDefaultClause(const TFieldInfo& field) const {
    if (field.DefaultValue.empty()) return "";
    const std::string& t = field.DataType;
    if (t == "timestamp" || t == "date" || t == "datetime") return dialect::DateDefault(field.DefaultValue);
    if (t == "boolean" || t == "bit") return dialect::PlainOrQuotedDefault(field.DefaultValue);
    return TDBHelper::GetDefaultClause(field);
}

std::string TMysqlDBHelper::GetAlterColumnSql(const std::string& table, const TFieldInfo&,
                                              const TFieldInfo& newField) const {
    return "ALTER TABLE " + table + " MODIFY COLUMN " + GetColumnDefinition(newField) + ";";
}

std::string TMysqlDBHelper::GetStructChangeSql(const std::vector<TAlterStep>& steps) const {
    if (steps.empty()) return "";
    auto alteredToo = [&](const std::string& column) {
        for (const TAlterStep& s : steps)
            if (s.Kind == TAlterStep::AlterColumn && s.Name == column) return true;
        return false;
    };
    std::string clauses;
    for (const TAlterStep& s : steps) {
        std::string clause;
        switch (s.Kind) {
            case TAlterStep::RenameTable: clause = "RENAME TO " + s.Name; break;
            case TAlterStep::DropIndex: clause = "DROP INDEX " + s.Name; break;
            case TAlterStep::AddColumn:
                clause = "ADD " + GetColumnDefinition(s.Field) +
                         (s.NewName.empty() ? " FIRST" : " AFTER " + s.NewName);
                break;
            case TAlterStep::DropColumn: clause = "DROP COLUMN " + s.Name; break;
            case TAlterStep::RenameColumn:
                if (!alteredToo(s.Name)) clause = "RENAME COLUMN " + s.Name + " TO " + s.NewName;
                break;
            case TAlterStep::AlterColumn:
                clause =
                    (s.Name == QuoteName(s.Field.Name) ? "MODIFY COLUMN " : "CHANGE COLUMN " + s.Name + " ") +
                    GetColumnDefinition(s.Field);
                break;
            case TAlterStep::CreateIndex:
                clause = "ADD " + std::string(s.Index.IndexType == "UNIQUE" ? "UNIQUE " : "") + "INDEX " +
                         s.Index.Name + " (" + s.Index.Columns + ")";
                break;
        }
        if (!clause.empty()) clauses += (clauses.empty() ? "" : ",\r\n  ") + clause;
    }
    return "ALTER TABLE " + steps.front().Table + " " + clauses + ";";
}

std::string TMysqlDBHelper::GetDropIndexSql(const std::string& table, const std::string& indexName) const {
    return "ALTER TABLE " + table + " DROP INDEX " + indexName + ";";
}

void TMysqlDBHelper::AdjustFieldTypes(TStringList& fieldTypes) const {
    auto lengthOf = [](const std::string& type) {
        // StrToInt raises EConvertError naming the text when the length is not a number.
        size_t open = type.find("varchar(");
        size_t close = type.find(')', open);
        return StrToInt(
            type.substr(open + 8, close == std::string::npos ? std::string::npos : close - open - 8));
    };
    int64_t sum = 0;
    for (size_t i = 0; i < fieldTypes.Count(); ++i) {
        std::string t = LowerCase(fieldTypes.ValueFromIndex(i));
        if (t.find("varchar") != std::string::npos) sum += lengthOf(t);
    }
    if (sum <= 20000) return;
    for (size_t i = 0; i < fieldTypes.Count(); ++i) {
        std::string t = LowerCase(fieldTypes.ValueFromIndex(i));
        if (t.find("varchar") != std::string::npos && lengthOf(t) > 250)
            fieldTypes.SetValueFromIndex(i, "text");
    }
}

TColumnCapacity TMysqlDBHelper::GetColumnCapacity(std::string_view declaredType, TFieldType type) const {
    TColumnCapacity c = TDBHelper::GetColumnCapacity(declaredType, type);
    const TDeclaredType t = SplitDeclaredType(declaredType);
    // The lengths of the text and blob types are bytes (of the column's character set).
    static constexpr struct {
        std::string_view Name;
        int64_t Bytes;
    } kByteTypes[] = {
        {"tinytext", 255},
        {"tinyblob", 255},
        {"text", 65535},
        {"blob", 65535},
        {"mediumtext", 16777215},
        {"mediumblob", 16777215},
        {"longtext", 4294967295LL},
        {"longblob", 4294967295LL},
    };
    for (const auto& b : kByteTypes)
        if (t.Name == b.Name && t.Arguments == 0) c.MaxBytes = b.Bytes;
    if ((t.Name == "datetime" || t.Name == "time" || t.Name == "timestamp") && t.Arguments == 0)
        c.FractionDigits = 0;
    return c;
}

}  // namespace quorlix
