#pragma once
// MySQL and MariaDB: names in backticks, backslash escapes, ON DUPLICATE KEY upsert.
#include "db/dialect/UDBHelper.h"

namespace quorlix {

class TMysqlDBHelper : public TDBHelper {
public:
    TMysqlDBHelper() : TDBHelper(TDBKind::dkMySQL) {}

    // Names are stored in utf8mb3: no character beyond U+FFFF.
    bool NameHoldsChar(uint32_t ch) const override { return ch != 0 && ch <= 0xFFFF; }
    // The text and blob types hold bytes (TEXT 65535), and a date-time or time without digits of a
    // second keeps whole seconds.
    TColumnCapacity GetColumnCapacity(std::string_view declaredType, TFieldType type) const override;
    std::string GetLimitedSql(const std::string& sql, int rowCount,
                              TUniConnection* connection) const override;
    bool CanCountRecords(TUniConnection* connection, const std::string& sql) const override;
    std::string GetDefaultClause(const TFieldInfo& field) const override;
    std::string GetAlterColumnSql(const std::string& table, const TFieldInfo& oldField,
                                  const TFieldInfo& newField) const override;
    std::string GetDropIndexSql(const std::string& table, const std::string& indexName) const override;
    // One ALTER TABLE of every step, joined by commas: the server applies them all or none (each
    // DDL statement commits on its own, so separate statements would leave a failed change half
    // made). A new column is placed after its neighbour's name once every step ran, and a column
    // renamed and changed is one CHANGE COLUMN (the statement's clauses see the new names).
    std::string GetStructChangeSql(const std::vector<TAlterStep>& steps) const override;
    // Long varchar columns become text when the row would exceed the server's row size.
    void AdjustFieldTypes(TStringList& fieldTypes) const override;

private:
    std::string DoGetUpsertSql(const std::string& schema, const std::string& table,
                               const TStringList& valueExpressions, const TStringList& columns,
                               const TStringList& keyColumns) const override;
};

}  // namespace quorlix
