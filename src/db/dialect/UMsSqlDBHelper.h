#pragma once
// SQL Server and Azure SQL: names in [ ], IF NOT EXISTS upsert, TOP row limits.
#include "db/dialect/UDBHelper.h"

namespace quorlix {

class TMsSqlDBHelper : public TDBHelper {
public:
    std::string ClassName() const override { return "TMsSqlDBHelper"; }

    char OpenQuote() const override { return '['; }
    char CloseQuote() const override { return ']'; }
    int GetCommitInterval() const override { return 100; }
    std::string GetParamExpression(const std::string& paramName,
                                   const std::string& declaredType) const override;
    std::string GetUnicodeParamExpression(const std::string& paramName,
                                          const std::string& declaredType) const override;
    std::string GetBinaryLiteral(std::string_view hex) const override { return "0x" + std::string(hex); }
    bool HasStringToDateFunction() const override { return false; }
    std::string GetServerTimeSql() const override { return "select getdate()"; }
    std::string GetLimitedSql(const std::string& sql, int rowCount,
                              TUniConnection* connection) const override;
    std::string GetBlobTypeName() const override { return "IMAGE, VARBINARY(MAX)"; }
    std::string GetClobTypeName() const override { return "[N]TEXT, [N]VARCHAR(MAX)"; }
    std::string GetWideClobTypeName() const override { return "NVARCHAR(MAX)"; }
    std::string GetAutoIncrementClause() const override { return "IDENTITY"; }
    // EXEC sp_rename with the names as text literals, the new one without its brackets.
    std::string GetRenameTableSql(const std::string& oldName, const std::string& newName) const override;
    std::string GetRenameColumnSql(const std::string& table, const std::string& oldName,
                                   const std::string& newName) const override;
    std::string GetAlterColumnSql(const std::string& table, const TFieldInfo& oldField,
                                  const TFieldInfo& newField) const override;
    bool SupportsAlterColumnDefault() const override { return false; }
    bool SupportsAlterColumnKey() const override { return false; }
    bool ArrayBatchesInTransaction() const override { return true; }
    // An empty memo goes as its LOB: the empty text would be bound as a short string.
    bool BindsEmptyMemoAsText() const override { return false; }
    std::string GetDropIndexSql(const std::string& table, const std::string& indexName) const override;
    // ALTER TABLE, CREATE/DROP INDEX and sp_rename all roll back with the transaction.
    bool StructChangesInTransaction() const override { return true; }

private:
    bool HasUpsertSql() const override { return true; }
    std::string DoGetUpsertSql(const std::string& schema, const std::string& table,
                               const TStringList& valueExpressions, const TStringList& columns,
                               const TStringList& keyColumns) const override;
};

}  // namespace quorlix
