/*
 * Declares the Oracle catalog, which overrides schema listing, the current schema, column types
 * and table description with queries on Oracle's dictionary views.
 */
#pragma once
// The catalog of Oracle.
#include "db/catalog/UDBDictionary.h"

namespace quorlix {

class TOracleDBDictionary : public TUniDBDictionary {
public:
    std::unique_ptr<TStringList> GetSchemas() override;
    std::string GetCurrentSchema() override;
    std::unique_ptr<TStringList> GetDBFieldTypes(const std::string& schema,
                                                 const std::string& table) override;
    std::unique_ptr<TTableInfo> GetTableInfo(const std::string& schema, const std::string& table) override;
};

}  // namespace quorlix
