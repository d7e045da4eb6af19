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

namespace catalog {
// Each column's declared type (INFORMATION_SCHEMA.COLUMNS' COLUMN_TYPE in lower case: "tinyint(1)",
// "enum('a','b')"; MariaDB's JSON columns as json), read through any connection to the server;
// an empty schema is the session's current database.
std::unique_ptr<TStringList> MysqlDBFieldTypes(TUniDBDictionary& dictionary, const std::string& schema,
                                               const std::string& table);
}  // namespace catalog

}  // namespace quorlix
