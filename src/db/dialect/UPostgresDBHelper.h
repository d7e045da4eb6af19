#pragma once
// PostgreSQL: double-quoted names, UPDATE ... RETURNING / INSERT upsert, LIMIT row limits. Its
// statement texts (upsert, limited select, default clause, column changes) are in its .cpp;
// Redshift's dialect derives them.
#include "db/dialect/UDBHelper.h"

namespace quorlix {

class TPostgresDBHelper : public TDBHelper {
public:
    TPostgresDBHelper() : TDBHelper(TDBKind::dkPostgreSQL) {}

    bool NameHoldsChar(uint32_t ch) const override { return ch != 0; }
    // money keeps cents (the two digits of lc_monetary C) within its 64-bit range, and no NaN or
    // infinity; uuid takes the texts of a UUID alone.
    TColumnCapacity GetColumnCapacity(std::string_view declaredType, TFieldType type) const override;
    // A number literal is a numeric, which has no negative zero: that one goes as the text the
    // column reads.
    std::string GetFloatLiteral(const std::string& numberText) const override {
        return dialect::IsNegativeZeroText(numberText) ? "'-0'" : numberText;
    }
    // A bytea takes its hexadecimal input form (standard_conforming_strings, as every literal here).
    std::string GetBinaryLiteral(std::string_view hex) const override {
        return "'\\x" + std::string(hex) + "'";
    }
    std::string GetLimitedSql(const std::string& sql, int rowCount,
                              TUniConnection* connection) const override;
    std::string GetDefaultClause(const TFieldInfo& field) const override;
    std::string GetAlterColumnSql(const std::string& table, const TFieldInfo& oldField,
                                  const TFieldInfo& newField) const override;

protected:
    // For a kind derived from this one (Redshift), which reads its own row.
    explicit TPostgresDBHelper(TDBKind kind) : TDBHelper(kind) {}

private:
    std::string DoGetUpsertSql(const std::string& schema, const std::string& table,
                               const TStringList& valueExpressions, const TStringList& columns,
                               const TStringList& keyColumns) const override;
};

}  // namespace quorlix
