#pragma once
// The catalog of Redshift.
#include "db/catalog/UDBDictionary.h"

namespace quorlix {

class TRedshiftDBDictionary : public TUniDBDictionary {
public:
    // The name itself when it is all lower case, else the dialect's quoting.
    std::string QuoteName(const std::string& name) override;
    std::unique_ptr<TStringList> GetSchemas() override;
    std::string GetCurrentSchema() override;
    std::unique_ptr<TStringList> GetDBFieldTypes(const std::string& schema, const std::string& table) override;
    std::unique_ptr<TTableInfo> GetTableInfo(const std::string& schema, const std::string& table) override;
};

}  // namespace quorlix
