#pragma once
// The catalog of DB2.
#include "db/catalog/UDBDictionary.h"

namespace quorlix {

class TDB2DBDictionary : public TUniDBDictionary {
public:
    std::string QuoteName(const std::string& name) override {
        return DBHelper ? DBHelper->QuoteName(name) : name;
    }
    std::unique_ptr<TStringList> GetSchemas() override;
    std::string GetCurrentSchema() override;
    // The readings below fall back to the SYSCAT views when the metadata call fails.
    std::unique_ptr<TStringList> GetTableNames(const std::string& schema,
                                               const std::string& tableType) override;
    void GetIndexes(const std::string& schema, const std::string& table, TTableInfo& info) override;
    std::unique_ptr<TStringList> GetDBFieldTypes(const std::string& schema,
                                                 const std::string& table) override;
    void GetColumns(const std::string& schema, const std::string& table, TTableInfo& info) override;
    void GetConstraints(const std::string& schema, const std::string& table, TTableInfo& info) override;
};

}  // namespace quorlix
