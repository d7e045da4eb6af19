#pragma once
// Redshift: the PostgreSQL texts in every operation (a class of its own).
#include "db/dialect/UDBHelper.h"

namespace quorlix {

class TRedshiftDBHelper : public TDBHelper {
public:
    std::string ClassName() const override { return "TRedshiftDBHelper"; }

    bool UseTransaction() const override { return false; }
    // Redshift reads backslash escapes in literals: backslashes are doubled as well as quotes.
    bool BackslashEscapes() const override { return true; }
    bool HasStringToDateFunction() const override { return true; }
    std::string GetStringToDateFunction(TFieldType) const override { return "to_timestamp"; }
    std::string GetServerTimeSql() const override { return "select now()"; }
    std::string GetLimitedSql(const std::string& sql, int rowCount, TUniConnection* connection) const override;
    std::string GetBlobTypeName() const override { return "BYTEA"; }
    std::string GetClobTypeName() const override { return "TEXT"; }
    std::string GetDefaultClause(const TFieldInfo& field) const override;
    std::string GetAlterColumnSql(const std::string& table, const TFieldInfo& oldField,
                                  const TFieldInfo& newField) const override;

private:
    bool HasUpsertSql() const override { return true; }
    std::string DoGetUpsertSql(const std::string& schema, const std::string& table,
                               const TStringList& valueExpressions, const TStringList& columns,
                               const std::string& keyColumn) const override;
};

}  // namespace quorlix
