#pragma once
// MySQL and MariaDB: names in backticks, backslash escapes, ON DUPLICATE KEY upsert.
#include "db/dialect/UDBHelper.h"

namespace quorlix {

class TMysqlDBHelper : public TDBHelper {
public:
    std::string ClassName() const override { return "TMysqlDBHelper"; }

    char OpenQuote() const override { return '`'; }
    char CloseQuote() const override { return '`'; }
    TNameLimit GetNameLimit(TUniConnection*) const override { return {64, true}; }
    // Names are stored in utf8mb3: no character beyond U+FFFF.
    bool NameHoldsChar(uint32_t ch) const override { return ch != 0 && ch <= 0xFFFF; }
    // A quote is doubled rather than written after a backslash: a doubled quote stays inside the
    // literal whether or not the server reads backslash escapes (sql_mode NO_BACKSLASH_ESCAPES), so
    // a value can never end it. Backslashes are doubled for the server's default reading.
    bool BackslashEscapes() const override { return true; }
    // The escape of the server's default reading, as for backslashes (a script's client, too,
    // refuses a NUL in a statement).
    std::string_view NulInLiteral() const override { return "\\0"; }
    // The mariadb client drops a carriage return before a line feed.
    std::string_view CarriageReturnInLiteral() const override { return "\\r"; }
    std::string GetUtcSessionSql() const override { return "set time_zone = '+00:00'"; }
    int GetCommitInterval() const override { return 50; }
    bool HasStringToDateFunction() const override { return true; }
    std::string GetStringToDateFunction(TFieldType) const override { return "str_to_date"; }
    std::string GetServerTimeSql() const override { return "select now()"; }
    std::string GetLimitedSql(const std::string& sql, int rowCount,
                              TUniConnection* connection) const override;
    bool CanCountRecords(TUniConnection* connection, const std::string& sql) const override;
    std::string GetClobTypeName() const override { return "TEXT"; }
    std::string GetAutoIncrementClause() const override { return "AUTO_INCREMENT"; }
    std::string GetDefaultClause(const TFieldInfo& field) const override;
    bool SupportsColumnPosition() const override { return true; }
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
    TUpsertKeyNeed UpsertKeyNeed() const override { return TUpsertKeyNeed::OnlyUniqueKey; }
    bool QualifiesRenamedTable() const override { return true; }

private:
    bool HasUpsertSql() const override { return true; }
    std::string DoGetUpsertSql(const std::string& schema, const std::string& table,
                               const TStringList& valueExpressions, const TStringList& columns,
                               const TStringList& keyColumns) const override;
};

}  // namespace quorlix
