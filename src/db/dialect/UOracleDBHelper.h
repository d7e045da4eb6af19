#pragma once
// Oracle: double-quoted names, MERGE ... USING dual upsert, ROWNUM row limits.
#include "db/dialect/UDBHelper.h"

namespace quorlix {

class TOracleDBHelper : public TDBHelper {
public:
    TOracleDBHelper() : TDBHelper(TDBKind::dkOracle) {}

    std::string GetBinaryLiteral(std::string_view hex) const override {
        return "hextoraw('" + std::string(hex) + "')";
    }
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

private:
    // to_date for a date, time or date-time, to_timestamp for a timestamp, none for the others.
    std::string DoGetStringToDateFunction(TFieldType fieldType) const override;
    std::string DoGetUpsertSql(const std::string& schema, const std::string& table,
                               const TStringList& valueExpressions, const TStringList& columns,
                               const TStringList& keyColumns) const override;
};

}  // namespace quorlix
