#pragma once
// InterBase and Firebird: double-quoted names, no write transactions, ROWS row limits.
#include "db/dialect/UDBHelper.h"

namespace quorlix {

class TInterbaseDBHelper : public TDBHelper {
public:
    TInterbaseDBHelper() : TDBHelper(TDBKind::dkInterBase) {}

    // The server folds unquoted names to upper case, and tables made here get upper-case names: a
    // plain name written in lower case ("orders") means the upper-case name, as it does unquoted.
    // Any other name stands exactly as given.
    std::string GetServerName(const std::string& name) const override;
    // The limit of a server by its version text (isc_info_firebird_version, "LI-V4.0.2.2816
    // Firebird 4.0"); 31 bytes for a text that names no version of 4 or later.
    static TNameLimit NameLimitOfVersion(const std::string& version);
    // Names are stored in UNICODE_FSS, which holds no character beyond U+FFFF.
    bool NameHoldsChar(uint32_t ch) const override { return ch != 0 && ch <= 0xFFFF; }
    // A NUMERIC or DECIMAL holds every number of its storage (its precision is no limit); the
    // server refuses one beyond that. FLOAT is single precision.
    TColumnCapacity GetColumnCapacity(std::string_view declaredType, TFieldType type) const override;

    // A text joined of more than 8000 bytes is joined in parts of at most that many, each made a
    // BLOB (the join of texts holds at most 32765 bytes; the join of BLOBs any length).
    void AppendJoinedItems(std::string& out, const std::vector<std::string_view>& items) const override;
    // X'hex' for binary data of up to 65535 bytes, the most one binary literal holds; longer data
    // as literals of at most that many bytes, each made a BLOB and joined (the join of binary
    // strings holds at most 32765 bytes, that of BLOBs any length).
    std::string GetBinaryLiteral(std::string_view hex) const override;
    // The server's reading of a number text is exact only for up to 15 significant digits within
    // ten to the power of 22 of a whole number (it refuses the smallest doubles and rounds many
    // longer texts to a neighbour): any other double is written as the exact product of an integer
    // and a power of two, and a negative zero as the double literal -0e0.
    std::string GetFloatLiteral(const std::string& numberText) const override;
    std::string GetLimitedSql(const std::string& sql, int rowCount,
                              TUniConnection* connection) const override;
    std::string GetDefaultClause(const TFieldInfo& field) const override;
    std::string GetColumnDefinition(const TFieldInfo& field) const override;
    // "DROP c": the server knows no DROP COLUMN.
    std::string GetDropColumnSql(const std::string& table, const std::string& column) const override;
    // "ALTER COLUMN c TO n".
    std::string GetRenameColumnSql(const std::string& table, const std::string& oldName,
                                   const std::string& newName) const override;
    // One statement per change, in the forms Firebird takes: "ALTER COLUMN c TYPE t", "SET DEFAULT",
    // "DROP DEFAULT", "SET NOT NULL", "DROP NOT NULL" (the last two where AltersColumnNullable).
    std::string GetAlterColumnSql(const std::string& table, const TFieldInfo& oldField,
                                  const TFieldInfo& newField) const override;

private:
    // Firebird 4 and later take 63 characters, Firebird 3 (and a server not known yet) 31 bytes.
    TNameLimit DoGetNameLimit(TUniConnection* connection) const override;
    // Firebird 3 and later change a column's not-null flag (the version the server reports;
    // InterBase reports none).
    bool DoAltersColumnNullable(TUniConnection* target) const override;
};

}  // namespace quorlix
