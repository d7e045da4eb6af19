#pragma once
// DB2: double-quoted names, MERGE upsert, FETCH FIRST row limits.
#include "db/dialect/UDBHelper.h"

namespace quorlix {

class TDB2DBHelper : public TDBHelper {
public:
    TDB2DBHelper() : TDBHelper(TDBKind::dkDB2) {}

    std::string GetLimitedSql(const std::string& sql, int rowCount,
                              TUniConnection* connection) const override;
    // False on a version 6 server (its count of a query's rows is unreliable).
    bool CanCountRecords(TUniConnection* connection, const std::string& sql) const override;
    std::string GetDefaultClause(const TFieldInfo& field) const override;
    std::string GetRenameTableSql(const std::string& oldName, const std::string& newName) const override;
    std::string GetAlterColumnSql(const std::string& table, const TFieldInfo& oldField,
                                  const TFieldInfo& newField) const override;

private:
    std::string DoGetUpsertSql(const std::string& schema, const std::string& table,
                               const TStringList& valueExpressions, const TStringList& columns,
                               const TStringList& keyColumns) const override;
};

}  // namespace quorlix
