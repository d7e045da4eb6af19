#pragma once
// The catalog of InterBase and Firebird.
#include "db/catalog/UDBDictionary.h"

namespace quorlix {

class TInterbaseDBDictionary : public TUniDBDictionary {
public:
    std::string QuoteName(const std::string& name) override {
        return DBHelper ? DBHelper->QuoteName(name) : name;
    }
    std::unique_ptr<TStringList> GetSchemas() override { return std::make_unique<TStringList>(); }
    std::string GetCurrentSchema() override { return GetDatabaseName(); }
    // The primary-key columns (the metadata's special columns), so that a key can be chosen.
    void GetConstraints(const std::string& schema, const std::string& table, TTableInfo& info) override;
};

}  // namespace quorlix
