#pragma once
// The catalog of PostgreSQL.
#include "db/catalog/UDBDictionary.h"

namespace quorlix {

class TPostgresDBDictionary : public TUniDBDictionary {
public:
    // The name itself when it is all lower case, else the dialect's quoting.
    std::string QuoteName(const std::string& name) override;
    std::unique_ptr<TStringList> GetSchemas() override;
    std::string GetCurrentSchema() override;
    std::unique_ptr<TStringList> GetDBFieldTypes(const std::string& schema,
                                                 const std::string& table) override;
    // The columns of INFORMATION_SCHEMA.COLUMNS, then ReadKeys; logged under ClassName.
    std::unique_ptr<TTableInfo> GetTableInfo(const std::string& schema, const std::string& table) override;
    // The database names of the server, for the logon form.
    std::unique_ptr<TStringList> GetDatabaseNames();

private:
    virtual const char* ClassName() const { return "TPostgresDBDictionary"; }
    // The keys and indexes of pg_index.
    virtual void ReadKeys(const std::string& schema, const std::string& table, TTableInfo& info);
};

}  // namespace quorlix
