/*
 * Answers catalog questions for DBF files, which have no schemas or views: the schema and view
 * lists and the current schema are empty. Index reading, the unique-field list and the drop
 * statement are replaced.
 */
#pragma once
// The catalog of DBF files.
#include "db/catalog/UDBDictionary.h"

namespace quorlix {

class TDBFDBDictionary : public TUniDBDictionary {
public:
    std::unique_ptr<TStringList> GetSchemas() override { return std::make_unique<TStringList>(); }
    std::string GetCurrentSchema() override { return ""; }
    void GetIndexes(const std::string& schema, const std::string& table, TTableInfo& info) override;
    // Every index's column, whatever its kind.
    std::unique_ptr<TStringList> GetUniqueIndexFields(const std::string& schema,
                                                      const std::string& table) override;
    std::unique_ptr<TStringList> GetViews(const std::string&) override {
        return std::make_unique<TStringList>();
    }
    std::string GetDropTableSql(const std::string& schema, const std::string& table) override;
};

}  // namespace quorlix
