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
    // second keeps whole seconds; TIME is a span, no time of day; TIMESTAMP holds 1970-01-01
    // 00:00:01 to 2038-01-19 03:14:07 UTC (to 2106-02-07 06:28:15 on MariaDB from 11.5 on, as
    // ReadServer learnt); FLOAT is single precision; BIT(n) holds 0 to 2^n - 1; ENUM and SET their
    // members.
    TColumnCapacity GetColumnCapacity(std::string_view declaredType, TFieldType type) const override;
    // The server's version, for the range of its TIMESTAMP (none without a connection: 2038).
    void ReadServer(TUniConnection* connection) override;
    // A server of that version text keeps TIMESTAMP up to 2106 (MariaDB from 11.5 on).
    static bool TimestampsTo2106Of(const std::string& version);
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
    bool TimestampsTo2106 = false;  // of the server ReadServer saw
    std::string DoGetUpsertSql(const std::string& schema, const std::string& table,
                               const TStringList& valueExpressions, const TStringList& columns,
                               const TStringList& keyColumns) const override;
};

}  // namespace quorlix
