/*
 * Builds MySQL and MariaDB statement texts and column facts: ON DUPLICATE KEY upserts, LIMIT row
 * limits, one combined ALTER TABLE per structure change, and the value ranges of declared types.
 * ReadServer sets the TimestampsTo2106 flag that GetColumnCapacity reads, so it has to run first
 * for a MariaDB server to get the wider TIMESTAMP range. Without a connection the flag stays
 * false. AdjustFieldTypes turns long varchars into text once the varchar lengths add up past
 * 20000.
 */
#include "db/dialect/UMysqlDBHelper.h"

#include <charconv>
#include <cstdint>
#include <exception>

#include "app/ULog.h"
#include "platform/dac/UUniConnection.h"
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
    // Example: 'select * from t' with 10 gives 'select * from t limit 10'.
    return sql + " limit " + IntToStr(rowCount);
}

bool TMysqlDBHelper::CanCountRecords(TUniConnection*, const std::string& sql) const {
    // Counting is allowed only when "select" occurs at most once, case-insensitively. For example,
    // 'select a from (select b from t)' finds a second occurrence and returns false.
    std::string s = LowerCase(sql);
    size_t first = s.find("select");
    return first == std::string::npos || s.find("select", first + 6) == std::string::npos;
}

std::string TMysqlDBHelper::GetDefaultClause(const TFieldInfo& field) const {
    // An empty default gives no clause at all; date-time and Boolean types get their own quoting,
    // and every other type uses the base rule.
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
    // Tells whether an AlterColumn step also targets the column; a rename of such a column is left
    // out, because that step's CHANGE COLUMN carries the new name.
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
                // An empty NewName puts the column FIRST; otherwise NewName is the column it
                // follows.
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
        // A step that yields no clause, such as a rename folded into a change, is skipped, so no
        // empty item appears between the commas.
        if (!clause.empty()) clauses += (clauses.empty() ? "" : ",\r\n  ") + clause;
    }
    // Only the first step's Table is used for the whole statement.
    return "ALTER TABLE " + steps.front().Table + " " + clauses + ";";
}

std::string TMysqlDBHelper::GetDropIndexSql(const std::string& table, const std::string& indexName) const {
    return "ALTER TABLE " + table + " DROP INDEX " + indexName + ";";
}

void TMysqlDBHelper::AdjustFieldTypes(TStringList& fieldTypes) const {
    // Reads the number between "varchar(" and the next ')': 'varchar(300)' gives 300. Without a
    // ')' the rest of the text is read.
    auto lengthOf = [](const std::string& type) {
        // StrToInt raises EConvertError naming the text when the length is not a number.
        size_t open = type.find("varchar(");
        size_t close = type.find(')', open);
        return StrToInt(
            type.substr(open + 8, close == std::string::npos ? std::string::npos : close - open - 8));
    };
    // A 64-bit sum, so many large lengths added together cannot overflow.
    int64_t sum = 0;
    for (size_t i = 0; i < fieldTypes.Count(); ++i) {
        std::string t = LowerCase(fieldTypes.ValueFromIndex(i));
        if (t.find("varchar") != std::string::npos) sum += lengthOf(t);
    }
    // Example: 100 fields of varchar(255) sum to 25500, which is over 20000, so every varchar
    // longer than 250 (here all 100) becomes text. At 20000 or less, nothing changes.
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
    // Only a bare type without arguments takes a byte limit, e.g. text gives MaxBytes 65535.
    for (const auto& b : kByteTypes)
        if (t.Name == b.Name && t.Arguments == 0) c.MaxBytes = b.Bytes;
    if ((t.Name == "datetime" || t.Name == "time" || t.Name == "timestamp") && t.Arguments == 0)
        c.FractionDigits = 0;
    // TIME is a span of time, from -838:59:59 to 838:59:59.
    if (t.Name == "time") {
        c.TimeOfDay = false;
        c.TimeSpan = true;
    }
    // TIMESTAMP counts seconds from 1970 in 32 bits (unsigned ones from MariaDB 11.5 on).
    if (t.Name == "timestamp") {
        c.MinDateTime = "1970-01-01 00:00:01";
        c.MaxDateTime = TimestampsTo2106 ? "2106-02-07 06:28:15.999999" : "2038-01-19 03:14:07.999999";
    }
    // FLOAT is single precision, also with digits (FLOAT(7,2)); FLOAT(p) beyond 24 is a DOUBLE.
    if (t.Name == "float") c.FloatBits = 32;
    // BIT(n) holds the numbers of n bits.
    if (t.Name == "bit") {
        // Example: BIT(8) gives 8 bits and Max 255. BIT(64) takes UINT64_MAX directly, since
        // shifting 1 by 64 is undefined. A missing or out-of-range width falls back to 1 bit,
        // giving Max 1.
        const int64_t bits = t.First && *t.First >= 1 && *t.First <= 64 ? *t.First : 1;
        const uint64_t max = bits == 64 ? UINT64_MAX : (uint64_t{1} << bits) - 1;
        c.Bits = true;
        c.Min = "0";
        c.Max = std::to_string(max);
        // Bit values are whole numbers: scale 0 and no NaN or infinity.
        c.HasScale = true;
        c.Scale = 0;
        c.Precision = -1;
        c.HoldsNaN = false;
        c.HoldsInfinity = false;
    }
    // ENUM and SET hold their members, as the catalog spells them (letter case kept).
    if (t.Name == "enum" || t.Name == "set") {
        c.Members = DeclaredMembers(declaredType);
        // With no members found, Text keeps what the base capacity set.
        if (!c.Members.empty())
            c.Text =
                t.Name == "enum" ? TColumnCapacity::TTextRule::Member : TColumnCapacity::TTextRule::Members;
    }
    return c;
}

void TMysqlDBHelper::ReadServer(TUniConnection* connection) {
    // Reset first, so that a helper reused after a failed or missing connection does not keep an
    // earlier server's range.
    TimestampsTo2106 = false;
    if (!connection || !connection->Connected()) return;
    std::string version;
    try {
        version = connection->ServerVersion();
    } catch (const std::exception& e) {
        // A server that does not say its version gets the range every server keeps.
        TLog::Global().Debug(std::string("TMysqlDBHelper.ReadServer: ") + e.what());
        return;
    }
    TimestampsTo2106 = TimestampsTo2106Of(version);
}

bool TMysqlDBHelper::TimestampsTo2106Of(const std::string& version) {
    // "11.5.2-MariaDB-log"; an older client shows a MariaDB server as "5.5.5-10.11.6-MariaDB", an
    // ODBC data source as its DBMS name and version ("MariaDB 11.05.000002").
    if (!ContainsText(version, "MariaDB")) return false;
    std::string_view v = version;
    // Traced: '5.5.5-10.11.6-MariaDB' is stripped to '10.11.6-MariaDB', giving major 10, so false.
    // '11.5.2-MariaDB-log' gives 11 and 5, so true. 'MariaDB 11.05.000002' gives 11 and 5, since
    // from_chars reads 05 as 5, so true.
    if (v.starts_with("5.5.5-")) v.remove_prefix(6);
    if (v.starts_with("MariaDB ")) v.remove_prefix(8);
    int major = 0, minor = 0;
    const char* end = v.data() + v.size();
    const auto m = std::from_chars(v.data(), end, major);
    // A major number that is not followed by '.' gives false, so a version with no minor part
    // never counts.
    if (m.ec != std::errc() || m.ptr == end || *m.ptr != '.') return false;
    if (std::from_chars(m.ptr + 1, end, minor).ec != std::errc()) return false;
    return major > 11 || (major == 11 && minor >= 5);
}

}  // namespace quorlix
