#pragma once
// The catalog of Redshift: PostgreSQL's, but the schemas that hold tables and no keys.
#include "db/catalog/UPostgresDBDictionary.h"

namespace quorlix {

class TRedshiftDBDictionary : public TPostgresDBDictionary {
public:
    // The schemas of INFORMATION_SCHEMA.TABLES.
    std::unique_ptr<TStringList> GetSchemas() override;

private:
    const char* ClassName() const override { return "TRedshiftDBDictionary"; }
    // Redshift keeps no usable key catalog: every column is marked as no key.
    void ReadKeys(const std::string& schema, const std::string& table, TTableInfo& info) override;
};

}  // namespace quorlix
