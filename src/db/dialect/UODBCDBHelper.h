#pragma once
// ODBC data sources: SQL-standard double-quoted names, no upsert.
#include "db/dialect/UDBHelper.h"

namespace quorlix {

class TODBCDBHelper : public TDBHelper {
public:
    std::string ClassName() const override { return "TODBCDBHelper"; }

    bool HasStringToDateFunction() const override { return false; }
    std::string GetDefaultClause(const TFieldInfo& field) const override;
    bool SupportsAlterTable() const override { return false; }
};

}  // namespace quorlix
