#pragma once
// Access: names in [ ], no upsert, TOP or LIMIT row limits.
#include "db/dialect/UDBHelper.h"

namespace quorlix {

class TAccessDBHelper : public TDBHelper {
public:
    std::string ClassName() const override { return "TAccessDBHelper"; }

    char OpenQuote() const override { return '['; }
    char CloseQuote() const override { return ']'; }
    bool HasStringToDateFunction() const override { return false; }
    std::string GetLimitedSql(const std::string& sql, int rowCount,
                              TUniConnection* connection) const override;
    std::string GetBlobTypeName() const override { return "OLE Object"; }
    std::string GetClobTypeName() const override { return "Memo"; }
    std::string GetAutoIncrementClause() const override { return "AUTOINCREMENT"; }
    std::string GetDefaultClause(const TFieldInfo&) const override { return ""; }
    bool SupportsRenameTable() const override { return false; }
    std::string GetColumnDefinition(const TFieldInfo& field) const override;
    bool SupportsRenameColumn() const override { return false; }
    bool SupportsAlterColumnNullable() const override { return false; }
    bool SupportsAlterColumnKey() const override { return false; }
    std::string GetDropIndexSql(const std::string& table, const std::string& indexName) const override;
    bool HasSchemas() const override { return false; }
    bool SupportsCachedUpdates() const override { return false; }
    // "select * from [name]" with the bare name, where the name has no blank and no "/".
    std::string GetEditorSql(const std::string& sql) const override;
};

}  // namespace quorlix
