#pragma once
// Access: names in [ ], no upsert, TOP or LIMIT row limits.
#include "db/dialect/UDBHelper.h"

namespace quorlix {

class TAccessDBHelper : public TDBHelper {
public:
    TAccessDBHelper() : TDBHelper(TDBKind::dkAccess) {}

    std::string GetLimitedSql(const std::string& sql, int rowCount,
                              TUniConnection* connection) const override;
    std::string GetColumnDefinition(const TFieldInfo& field) const override;
    std::string GetDropIndexSql(const std::string& table, const std::string& indexName) const override;
    // "select * from [name]" with the bare name, where the name has no blank and no "/".
    std::string GetEditorSql(const std::string& sql) const override;
};

}  // namespace quorlix
