/*
 * Builds PostgreSQL statement texts. The upsert is a CTE that updates the keyed row (or only looks
 * it up) and then inserts only when the CTE returned nothing. The file also builds the LIMIT
 * suffix, DEFAULT clauses chosen by column type, and ALTER COLUMN steps for each changed property.
 * Column capacities are the base ones, narrowed for money and uuid.
 */
#include "db/dialect/UPostgresDBHelper.h"

#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {
// The match is case-sensitive: GetAlterColumnSql lower-cases the type first, while
// GetDefaultClause passes it as stored.
bool IsPgDateType(const std::string& type) {
    return type.find("timestamp") != std::string::npos || type == "date";
}
}  // namespace

// The lists are checked by the caller (TDBHelper::GetUpsertSql).
std::string TPostgresDBHelper::DoGetUpsertSql(const std::string& schema, const std::string& table,
                                              const TStringList& valueExpressions, const TStringList& columns,
                                              const TStringList& keyColumns) const {
    std::string t = GetFullTableName(schema, table);
    std::string where = KeyCondition(valueExpressions, columns, keyColumns, "AND");
    std::string updates = AssignmentList(valueExpressions, columns, keyColumns, true);
    // A key-only table has nothing to update: look the row up instead, so that the statement stays
    // valid and inserts only when the key is absent.
    std::string found = updates.empty()
                            ? "SELECT * FROM " + t + " WHERE " + where
                            : "UPDATE " + t + " SET " + updates + " WHERE " + where + " RETURNING *";
    // RETURNING * makes each updated row a row of the CTE, so NOT EXISTS is false and the insert
    // is skipped. When nothing matched the key, the CTE is empty and the single row of values is
    // inserted.
    return "WITH upsert AS (" + found + ")\r\n" + "INSERT INTO " + t + " (" + ColumnList(columns) +
           ") SELECT " + ValueList(valueExpressions) + " WHERE NOT EXISTS (SELECT * FROM upsert)";
}

std::string TPostgresDBHelper::GetLimitedSql(const std::string& sql, int rowCount, TUniConnection*) const {
    return sql + " limit " + IntToStr(rowCount);
}

std::string TPostgresDBHelper::GetDefaultClause(const TFieldInfo& field) const {
    if (field.DefaultValue.empty()) return "";
    if (IsPgDateType(field.DataType)) return dialect::DateDefault(field.DefaultValue);
    // The default is written as the text '1' or '0', which PostgreSQL reads as boolean input.
    if (field.DataType == "boolean")
        return dialect::BooleanDefaultIsTrue(field.DefaultValue) ? " DEFAULT '1' " : " DEFAULT '0' ";
    return dialect::QuotedDefault(field.DefaultValue);
}

std::string TPostgresDBHelper::GetAlterColumnSql(const std::string& table, const TFieldInfo& oldField,
                                                 const TFieldInfo& newField) const {
    std::string prefix = "ALTER TABLE " + table + " ALTER COLUMN " + QuoteName(newField.Name);
    std::string out;
    if (oldField.DataType != newField.DataType) out += prefix + " TYPE " + newField.DataType + ";";
    if (oldField.DefaultValue != newField.DefaultValue) {
        const std::string& d = newField.DefaultValue;
        std::string type = LowerCase(newField.DataType);
        std::string value;
        // Character and text types quote the default as it stands. Date types use the shared date
        // default form. Any other value stays bare when it reads as a plain literal and is quoted
        // otherwise.
        if (type.find("char") != std::string::npos || type.find("text") != std::string::npos)
            value = QuotedStr(d);
        else if (IsPgDateType(type))
            value = dialect::DateDefaultValue(d);
        else
            value = dialect::IsPlainLiteral(d) ? Trim(d) : QuotedStr(d);
        // An emptied default drops it instead of setting an empty value.
        out += "\r\n" + prefix + (d.empty() ? " DROP DEFAULT;" : " SET DEFAULT " + value + ";");
    }
    if (oldField.NotNull != newField.NotNull)
        out += "\r\n" + prefix + (newField.NotNull ? " SET NOT NULL;" : " DROP NOT NULL;");
    // Each change is its own statement, joined by CRLF. Trim removes the leading break when the
    // type did not change, and an empty text means nothing differs.
    return Trim(out);
}

TColumnCapacity TPostgresDBHelper::GetColumnCapacity(std::string_view declaredType, TFieldType type) const {
    TColumnCapacity c = TDBHelper::GetColumnCapacity(declaredType, type);
    const std::string name = SplitDeclaredType(declaredType).Name;
    // The range is the signed 64-bit range counted in cents: -9223372036854775808 cents gives
    // -92233720368547758.08.
    if (name == "money") {
        c.HasScale = true;
        c.Scale = 2;
        c.Min = "-92233720368547758.08";
        c.Max = "92233720368547758.07";
        c.HoldsNaN = false;
        c.HoldsInfinity = false;
    }
    if (name == "uuid") c.Text = TColumnCapacity::TTextRule::Uuid;
    return c;
}

}  // namespace quorlix
