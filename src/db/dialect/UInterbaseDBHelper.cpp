#include "db/dialect/UInterbaseDBHelper.h"

#include "app/ULog.h"
#include "app/UStringUtils.h"
#include "platform/dac/UUniConnection.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

std::string TInterbaseDBHelper::GetLimitedSql(const std::string& sql, int rowCount, TUniConnection*) const {
    return sql + " rows " + IntToStr(rowCount);
}

// A text of any length: varchar(32765) exceeds the row limit of the UTF8 databases Firebird uses.
std::string TInterbaseDBHelper::GetClobTypeName() const { return "blob sub_type text"; }

std::string TInterbaseDBHelper::GetDefaultClause(const TFieldInfo& field) const {
    if (field.DefaultValue.empty()) return "";
    std::string type = LowerCase(field.DataType);
    if (type == "boolean") {
        std::string d = Trim(field.DefaultValue);
        bool on = d.find('1') != std::string::npos || SameText(d, "true");
        return on ? " DEFAULT TRUE " : " DEFAULT FALSE ";
    }
    if (dialect::IsDateTimeTypeText(type)) return dialect::DateDefault(field.DefaultValue);
    return dialect::QuotedDefault(field.DefaultValue);
}

std::string TInterbaseDBHelper::GetColumnDefinition(const TFieldInfo& field) const {
    // The kind has no identity clause: an auto-increment column is the name alone.
    if (field.AutoIncrement) return QuoteName(field.Name) + " " + GetAutoIncrementClause();
    std::string s = QuoteName(field.Name) + " " + field.DataType;
    if (!field.DefaultValue.empty()) s += GetDefaultClause(field);
    if (field.NotNull) s += " not null ";
    return s;
}

std::string TInterbaseDBHelper::GetAlterColumnSql(const std::string& table, const TFieldInfo& oldField,
                                                  const TFieldInfo& newField) const {
    const std::string prefix = "ALTER TABLE " + table + " ALTER COLUMN " + QuoteName(newField.Name);
    std::string out;
    if (oldField.DataType != newField.DataType) out += prefix + " TYPE " + newField.DataType + ";";
    if (oldField.DefaultValue != newField.DefaultValue) {
        std::string clause = Trim(GetDefaultClause(newField));
        out += "\r\n" + prefix + (clause.empty() ? " DROP DEFAULT;" : " SET " + clause + ";");
    }
    if (oldField.NotNull != newField.NotNull)
        out += "\r\n" + prefix + (newField.NotNull ? " SET NOT NULL;" : " DROP NOT NULL;");
    return Trim(out);
}

std::string TInterbaseDBHelper::GetDropColumnSql(const std::string& table, const std::string& column) const {
    return "ALTER TABLE " + table + " DROP " + column + ";";
}

std::string TInterbaseDBHelper::GetRenameColumnSql(const std::string& table, const std::string& oldName,
                                                   const std::string& newName) const {
    return "ALTER TABLE " + table + " ALTER COLUMN " + oldName + " TO " + newName + ";";
}

bool TInterbaseDBHelper::AltersColumnNullable(TUniConnection* target) const {
    if (!target || !target->Connected()) return false;
    // "LI-V3.0.11.33703 Firebird 3.0"
    const std::string version = target->ServerVersion();
    const size_t at = version.find("Firebird ");
    int major = 0;
    return at != std::string::npos && TryStrToInt(TextBefore(version.substr(at + 9), "."), major) &&
           major >= 3;
}

std::string TInterbaseDBHelper::GetServerName(const std::string& name) const {
    bool plainLower = !name.empty() && name[0] >= 'a' && name[0] <= 'z';
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$')) plainLower = false;
    return plainLower ? UpperCase(name) : name;
}

TDBHelper::TNameLimit TInterbaseDBHelper::GetNameLimit(TUniConnection* connection) const {
    if (!connection || !connection->Connected()) return NameLimitOfVersion(std::string());
    try {
        return NameLimitOfVersion(connection->ServerVersion());
    } catch (const std::exception& e) {
        // A server that does not say its version gets the limit every server takes.
        TLog::Global().Debug(std::string("TInterbaseDBHelper.GetNameLimit: ") + e.what());
        return NameLimitOfVersion(std::string());
    }
}

TDBHelper::TNameLimit TInterbaseDBHelper::NameLimitOfVersion(const std::string& version) {
    // "LI-V4.0.2.2816 Firebird 4.0": the major version after "-V".
    const size_t v = version.find("-V");
    int major = 0;
    if (v != std::string::npos && TryStrToInt(TextBefore(version.substr(v + 2), "."), major) && major >= 4)
        return {63, true};
    return {31, false};
}

}  // namespace quorlix
