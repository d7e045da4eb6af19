#pragma once
// The catalog of SQLite.
#include "db/catalog/UDBDictionary.h"

namespace quorlix {

class TSqliteDBDictionary : public TUniDBDictionary {
public:
    std::string QuoteName(const std::string& name) override {
        return DBHelper ? DBHelper->QuoteName(name) : name;
    }
    std::unique_ptr<TStringList> GetSchemas() override { return std::make_unique<TStringList>(); }
    std::string GetCurrentSchema() override { return ""; }
    // The tables without the engine's own sqlite_sequence.
    std::unique_ptr<TStringList> GetTables(const std::string& schema) override;
    // The primary-key columns.
    std::unique_ptr<TStringList> GetUniqueIndexFields(const std::string& schema,
                                                      const std::string& table) override;
    void GetConstraints(const std::string& schema, const std::string& table, TTableInfo& info) override;
    // A STRICT table (PRAGMA table_list; a library before 3.37 has none).
    bool HoldsOnlyDeclaredTypes(const std::string& schema, const std::string& table) override;
    // Long or overfull varchar columns are cast to TEXT so that no value is cut when read.
    std::string GetSelectAllSql(const std::string& schema, const std::string& table) override;
};

}  // namespace quorlix
