#pragma once
// SQL Server and Azure SQL: names in [ ], IF NOT EXISTS upsert, TOP row limits.
#include "db/dialect/UDBHelper.h"

namespace quorlix {

class TMsSqlDBHelper : public TDBHelper {
public:
    // kind: SQL Server or Azure SQL, which share this dialect.
    explicit TMsSqlDBHelper(TDBKind kind = TDBKind::dkSQLServer) : TDBHelper(kind) {}

    std::string GetParamExpression(const std::string& paramName,
                                   const std::string& declaredType) const override;
    std::string GetUnicodeParamExpression(const std::string& paramName,
                                          const std::string& declaredType) const override;
    std::string GetBinaryLiteral(std::string_view hex) const override { return "0x" + std::string(hex); }
    std::string GetLimitedSql(const std::string& sql, int rowCount,
                              TUniConnection* connection) const override;
    // EXEC sp_rename with the names as text literals, the new one without its brackets.
    std::string GetRenameTableSql(const std::string& oldName, const std::string& newName) const override;
    std::string GetRenameColumnSql(const std::string& table, const std::string& oldName,
                                   const std::string& newName) const override;
    std::string GetAlterColumnSql(const std::string& table, const TFieldInfo& oldField,
                                  const TFieldInfo& newField) const override;
    std::string GetDropIndexSql(const std::string& table, const std::string& indexName) const override;

private:
    std::string DoGetUpsertSql(const std::string& schema, const std::string& table,
                               const TStringList& valueExpressions, const TStringList& columns,
                               const TStringList& keyColumns) const override;
};

}  // namespace quorlix
