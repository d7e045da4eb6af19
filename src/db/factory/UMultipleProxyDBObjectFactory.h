#pragma once
// The target side's object factory: one object set per database type name, answering as the set of
// the current type. Made once at start-up by the application object (which owns it and publishes
// it as TDBGlobalStore::DestDBObjectFactory); the logon dialog switches the current type.
#include <memory>
#include <string>
#include <vector>

#include "db/factory/UDBObjectFactory.h"

namespace quorlix {

class TMultipleProxyDBObjectFactory : public TDBObjectFactory {
public:
    // One set for each of "Access", "DB2", "InterBase", "ODBC", "DBF", "MySQL", "Oracle",
    // "PostgreSQL", "SQL Server", "SQLite", "Redshift", "Azure SQL"; "Access" is current.
    TMultipleProxyDBObjectFactory();
    ~TMultipleProxyDBObjectFactory() override;

    // Only stores the name as current. With a name that has no set, the getters below raise
    // Exception "List index out of bounds (-1)".
    void SetDBType(const std::string& dbType) { CurrentType = dbType; }
    std::string GetDBType() const override { return CurrentType; }
    TDBDictionary* GetDictionary() override;
    TDBLogon* GetDBLogon() override;
    TUniSqlExecutor* GetSqlExecutor() override;
    TUniQuery* GetQuery() override;

    const std::vector<std::string>& GetDBTypes() const { return Types; }
    // The set of a type name (not owned); nullptr when there is none.
    TDBObjectFactory* FindFactory(const std::string& dbType) const;

private:
    TDBObjectFactory& Current() const;

    std::vector<std::string> Types;
    std::vector<std::unique_ptr<TDBObjectFactory>> Factories;  // in the order of Types
    std::string CurrentType;
};

}  // namespace quorlix
