#pragma once
// Oracle: double-quoted names, MERGE ... USING dual upsert, ROWNUM row limits.
#include "db/dialect/UDBHelper.h"

namespace quorlix {

class TOracleDBHelper : public TDBHelper {
public:
    std::string ClassName() const override { return "TOracleDBHelper"; }

    std::string GetCurrentDateTimeFunction() const override { return "sysdate"; }
    std::string GetBinaryLiteral(std::string_view hex) const override {
        return "hextoraw('" + std::string(hex) + "')";
    }
    bool HasStringToDateFunction() const override { return true; }
    std::string GetStringToDateFunction(TFieldType fieldType) const override;
    std::string GetServerTimeSql() const override { return "select sysdate from dual"; }
    std::string GetLimitedSql(const std::string& sql, int rowCount,
                              TUniConnection* connection) const override;
    std::string GetDateToCharExpression(const std::string& column, const std::string& format) const override;
    std::string GetNumberToCharExpression(const std::string& column,
                                          const std::string& format) const override;
    bool CanCountRecords(TUniConnection* connection, const std::string& sql) const override;
    std::string GetDefaultClause(const TFieldInfo& field) const override;
    // A table is renamed by the common ALTER TABLE ... RENAME TO: RENAME refuses a table named
    // with its schema, as the edit-table dialog names it.
    std::string GetAlterColumnSql(const std::string& table, const TFieldInfo& oldField,
                                  const TFieldInfo& newField) const override;
    bool InsertsLiteralRowsByInsertAll() const override { return true; }
    bool ArrayBatchesInTransaction() const override { return true; }

private:
    bool HasUpsertSql() const override { return true; }
    std::string DoGetUpsertSql(const std::string& schema, const std::string& table,
                               const TStringList& valueExpressions, const TStringList& columns,
                               const TStringList& keyColumns) const override;
};

}  // namespace quorlix
