#pragma once
// MySQL and MariaDB: names in backticks, backslash escapes, ON DUPLICATE KEY upsert.
#include "db/dialect/UDBHelper.h"

namespace quorlix {

class TMysqlDBHelper : public TDBHelper {
public:
    std::string ClassName() const override { return "TMysqlDBHelper"; }

    char OpenQuote() const override { return '`'; }
    char CloseQuote() const override { return '`'; }
    // Backslashes doubled first, then every "'" written as a backslash and "'".
    std::string EscapeString(const std::string& value) const override;
    int GetCommitInterval() const override { return 50; }
    bool HasStringToDateFunction() const override { return true; }
    std::string GetStringToDateFunction(TFieldType) const override { return "str_to_date"; }
    std::string GetServerTimeSql() const override { return "select now()"; }
    std::string GetLimitedSql(const std::string& sql, int rowCount, TUniConnection* connection) const override;
    bool CanCountRecords(TUniConnection* connection, const std::string& sql) const override;
    std::string GetClobTypeName() const override { return "TEXT"; }
    std::string GetAutoIncrementClause() const override { return "AUTO_INCREMENT"; }
    std::string GetDefaultClause(const TFieldInfo& field) const override;
    bool SupportsColumnPosition() const override { return true; }
    std::string GetAlterColumnSql(const std::string& table, const TFieldInfo& oldField,
                                  const TFieldInfo& newField) const override;
    std::string GetDropIndexSql(const std::string& table, const std::string& indexName) const override;
    // Long varchar columns become text when the row would exceed the server's row size.
    void AdjustFieldTypes(TStringList& fieldTypes) const override;
    TUpsertKeyNeed UpsertKeyNeed() const override { return TUpsertKeyNeed::OnlyUniqueKey; }

private:
    bool HasUpsertSql() const override { return true; }
    std::string DoGetUpsertSql(const std::string& schema, const std::string& table,
                               const TStringList& valueExpressions, const TStringList& columns,
                               const std::string& keyColumn) const override;
};

}  // namespace quorlix
