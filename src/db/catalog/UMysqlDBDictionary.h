#pragma once
// The catalog of MySQL and MariaDB.
#include "db/catalog/UDBDictionary.h"

namespace quorlix {

class TMysqlDBDictionary : public TUniDBDictionary {
public:
    std::string QuoteName(const std::string& name) override {
        return DBHelper ? DBHelper->QuoteName(name) : name;
    }
    std::unique_ptr<TStringList> GetSchemas() override;
    std::string GetCurrentSchema() override { return GetDatabaseName(); }
    std::unique_ptr<TStringList> GetTables(const std::string& schema) override {
        return GetTableNames(schema, "BASE TABLE");
    }
    std::unique_ptr<TStringList> GetDBFieldTypes(const std::string& schema,
                                                 const std::string& table) override;
    std::unique_ptr<TTableInfo> GetTableInfo(const std::string& schema, const std::string& table) override;
};

}  // namespace quorlix
