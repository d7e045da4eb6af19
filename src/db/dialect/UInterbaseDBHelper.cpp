/*
 * Builds the InterBase/Firebird SQL that TDBHelper asks its kinds for. This covers number, binary
 * and joined-text literals, row limits, column definitions and default clauses, and the column
 * alter, drop and rename statements. It also reads the server's version text to decide the name
 * limit and whether a column's not-null flag can change. Long literals are split into pieces, each
 * cast to a BLOB, and joined through AppendBalanced.
 */
#include "db/dialect/UInterbaseDBHelper.h"

#include <cstdint>

#include "app/ULog.h"
#include "app/UStringUtils.h"
#include "platform/dac/UUniConnection.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

// Whether the server reads numberText (a plain number literal) exactly: its significant digits,
// read as a whole number, and the power of ten that scales them are both exact doubles, so that the
// one division or multiplication of the server's reading rounds once.
bool ReadsExactly(const std::string& numberText, double) {
    // 15 digits stay below 2^53, and 10^22 is the largest power of ten a double holds exactly.
    // Within both bounds the server's one scaling step rounds once. The double argument is not
    // used.
    const dialect::TDecimalParts n = dialect::SplitNumber(numberText);
    return n.Digits.size() <= 15 && n.Exponent >= -22 && n.Exponent <= 22;
}

}  // namespace

std::string TInterbaseDBHelper::GetFloatLiteral(const std::string& numberText) const {
    // Passes ReadsExactly as the test deciding whether the text can be written as it stands.
    return dialect::ExactFloatLiteral(numberText, ReadsExactly);
}

std::string TInterbaseDBHelper::GetLimitedSql(const std::string& sql, int rowCount, TUniConnection*) const {
    // Appends the ROWS clause to the end: "select * from t" with 10 gives "select * from t rows
    // 10". The connection is not used.
    return sql + " rows " + IntToStr(rowCount);
}

std::string TInterbaseDBHelper::GetDefaultClause(const TFieldInfo& field) const {
    if (field.DefaultValue.empty()) return "";
    std::string type = LowerCase(field.DataType);
    // The type is compared lower-cased, so "BOOLEAN" also gets DEFAULT TRUE or FALSE.
    if (type == "boolean") {
        return dialect::BooleanDefaultIsTrue(field.DefaultValue) ? " DEFAULT TRUE " : " DEFAULT FALSE ";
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
    // Each changed aspect is its own statement, and unchanged ones add nothing. Every statement
    // after the type one starts with a line break, which the final Trim removes when there is no
    // type change. When nothing changed the result is empty.
    if (oldField.DataType != newField.DataType) out += prefix + " TYPE " + newField.DataType + ";";
    if (oldField.DefaultValue != newField.DefaultValue) {
        std::string clause = Trim(GetDefaultClause(newField));
        // The trimmed clause (say "DEFAULT TRUE") follows SET; a default cleared to empty becomes
        // DROP DEFAULT.
        out += "\r\n" + prefix + (clause.empty() ? " DROP DEFAULT;" : " SET " + clause + ";");
    }
    if (oldField.NotNull != newField.NotNull)
        out += "\r\n" + prefix + (newField.NotNull ? " SET NOT NULL;" : " DROP NOT NULL;");
    return Trim(out);
}

std::string TInterbaseDBHelper::GetDropColumnSql(const std::string& table, const std::string& column) const {
    // The column is used as given, without QuoteName, so the caller passes it quoted if needed.
    return "ALTER TABLE " + table + " DROP " + column + ";";
}

std::string TInterbaseDBHelper::GetRenameColumnSql(const std::string& table, const std::string& oldName,
                                                   const std::string& newName) const {
    return "ALTER TABLE " + table + " ALTER COLUMN " + oldName + " TO " + newName + ";";
}

bool TInterbaseDBHelper::DoAltersColumnNullable(TUniConnection* target) const {
    if (!target || !target->Connected()) return false;
    // "LI-V3.0.11.33703 Firebird 3.0"
    const std::string version = target->ServerVersion();
    const size_t at = version.find("Firebird ");
    int major = 0;
    // "LI-V3.0.11.33703 Firebird 3.0" gives "3.0", then "3", then true. A text without "Firebird
    // ", such as InterBase's, gives false.
    return at != std::string::npos && TryStrToInt(TextBefore(version.substr(at + 9), "."), major) &&
           major >= 3;
}

void TInterbaseDBHelper::AppendJoinedItems(std::string& out,
                                           const std::vector<std::string_view>& items) const {
    std::vector<std::string> parts;
    size_t bytes = 0, from = 0;
    auto close = [&](size_t to) {
        std::string part = "cast(";
        AppendBalanced(part, items, from, to);
        parts.push_back(part + " as blob sub_type text character set utf8)");
        from = to;
        bytes = 0;
    };
    for (size_t i = 0; i < items.size(); ++i) {
        // A new part starts when the next item would push the part over LiteralPieceBytes(). An
        // item larger than the limit still forms a part alone, since a part always takes its first
        // item. With a limit of 8000, items of 5000, 4000 and 3000 bytes give parts [5000] and
        // [4000, 3000].
        if (i > from && bytes + items[i].size() > LiteralPieceBytes()) close(i);
        bytes += items[i].size();
    }
    // When no part was closed the whole text fits one piece, and the items are joined as they are,
    // with no cast.
    if (parts.empty()) {
        AppendBalanced(out, items, 0, items.size());
        return;
    }
    close(items.size());
    const std::vector<std::string_view> views(parts.begin(), parts.end());
    AppendBalanced(out, views, 0, views.size());
}

std::string TInterbaseDBHelper::GetBinaryLiteral(std::string_view hex) const {
    // Two hex digits per byte: a piece holds 65535 bytes. 70000 bytes (140000 digits) become
    // pieces of 131070 and 8930 digits.
    constexpr size_t kPieceDigits = 2 * 65535;
    if (hex.size() <= kPieceDigits) return TDBHelper::GetBinaryLiteral(hex);
    std::vector<std::string> parts;
    for (size_t at = 0; at < hex.size(); at += kPieceDigits)
        parts.push_back("cast(" + TDBHelper::GetBinaryLiteral(hex.substr(at, kPieceDigits)) +
                        " as blob sub_type binary)");
    const std::vector<std::string_view> views(parts.begin(), parts.end());
    std::string out;
    AppendBalanced(out, views, 0, views.size());
    return out;
}

std::string TInterbaseDBHelper::GetServerName(const std::string& name) const {
    // Only names of lower-case letters, digits, "_" and "$" that start with a letter are
    // upper-cased: "order_1" becomes "ORDER_1", while "Orders", "1abc" and "" stay as given.
    bool plainLower = !name.empty() && name[0] >= 'a' && name[0] <= 'z';
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$')) plainLower = false;
    return plainLower ? UpperCase(name) : name;
}

TDBHelper::TNameLimit TInterbaseDBHelper::DoGetNameLimit(TUniConnection* connection) const {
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
    // "LI-V4.0.2.2816 Firebird 4.0" gives "4", so 63 characters; "LI-V3.0…" or a text without "-V"
    // gives 31 bytes.
    if (v != std::string::npos && TryStrToInt(TextBefore(version.substr(v + 2), "."), major) && major >= 4)
        return {63, true};
    return {31, false};
}

TColumnCapacity TInterbaseDBHelper::GetColumnCapacity(std::string_view declaredType, TFieldType type) const {
    TColumnCapacity c = TDBHelper::GetColumnCapacity(declaredType, type);
    // Precision -1 lifts the base class's precision limit for every declared type.
    c.Precision = -1;
    // FLOAT is single precision (a FLOAT of more binary digits is a DOUBLE PRECISION).
    if (SplitDeclaredType(declaredType).Name == "float") c.FloatBits = 32;
    return c;
}

}  // namespace quorlix
