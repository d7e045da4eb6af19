#pragma once
// The catalog of SQL Server and Azure SQL.
#include "db/catalog/UDBDictionary.h"

namespace quorlix {

class TMsSqlDBDictionary : public TUniDBDictionary {
public:
    std::unique_ptr<TStringList> GetSchemas() override;
    std::string GetCurrentSchema() override { return "dbo"; }
    void GetCollations(const std::string& schema, const std::string& table, TStringList& list) override;
    std::unique_ptr<TStringList> GetDBFieldTypes(const std::string& schema,
                                                 const std::string& table) override;
    std::unique_ptr<TTableInfo> GetTableInfo(const std::string& schema, const std::string& table) override;
    // The server's major version from "select @@version"; 0 when it cannot be read.
    int GetServerMajorVersion();
    // The database names of the server, for the logon form.
    std::unique_ptr<TStringList> GetDatabaseNames();
};

}  // namespace quorlix
