#pragma once
// PostgreSQL: double-quoted names, UPDATE ... RETURNING / INSERT upsert, LIMIT row limits. Its
// statement texts (upsert, limited select, default clause, column changes) are in its .cpp;
// Redshift's dialect derives them.
#include "db/dialect/UDBHelper.h"

namespace quorlix {

class TPostgresDBHelper : public TDBHelper {
public:
    std::string ClassName() const override { return "TPostgresDBHelper"; }

    bool UseTransaction() const override { return false; }
    // NAMEDATALEN - 1: a longer name is cut by the server itself.
    TNameLimit GetNameLimit(TUniConnection*) const override { return {63, false}; }
    bool NameHoldsChar(uint32_t ch) const override { return ch != 0; }
    // Its texts hold no NUL character: a value holding one is refused, never cut at it.
    std::string_view NulInLiteral() const override { return std::string_view(); }
    bool TextsHoldNul(TUniConnection*) const override { return false; }
    std::string GetBooleanLiteral(bool value) const override { return value ? "True" : "False"; }
    // double precision, real and numeric take 'NaN', 'Infinity' and '-Infinity'.
    std::string GetNonFiniteLiteral(const std::string& word) const override { return "'" + word + "'"; }
    // A number literal is a numeric, which has no negative zero: that one goes as the text the
    // column reads.
    std::string GetFloatLiteral(const std::string& numberText) const override {
        return dialect::IsNegativeZeroText(numberText) ? "'-0'" : numberText;
    }
    // A bytea takes its hexadecimal input form (standard_conforming_strings, as every literal here).
    std::string GetBinaryLiteral(std::string_view hex) const override {
        return "'\\x" + std::string(hex) + "'";
    }
    std::string GetUtcSessionSql() const override { return "set timezone to 'UTC'"; }
    bool HasStringToDateFunction() const override { return true; }
    std::string GetStringToDateFunction(TFieldType) const override { return "to_timestamp"; }
    std::string GetServerTimeSql() const override { return "select now()"; }
    std::string GetLimitedSql(const std::string& sql, int rowCount,
                              TUniConnection* connection) const override;
    std::string GetBlobTypeName() const override { return "BYTEA"; }
    std::string GetClobTypeName() const override { return "TEXT"; }
    std::string GetDefaultClause(const TFieldInfo& field) const override;
    std::string GetAlterColumnSql(const std::string& table, const TFieldInfo& oldField,
                                  const TFieldInfo& newField) const override;
    bool StructChangesInTransaction() const override { return true; }

private:
    bool HasUpsertSql() const override { return true; }
    std::string DoGetUpsertSql(const std::string& schema, const std::string& table,
                               const TStringList& valueExpressions, const TStringList& columns,
                               const TStringList& keyColumns) const override;
};

}  // namespace quorlix
