#pragma once
// The catalog of ODBC data sources.
#include "db/catalog/UDBDictionary.h"

namespace quorlix {

class TODBCDBDictionary : public TUniDBDictionary {
public:
    std::unique_ptr<TStringList> GetSchemas() override { return std::make_unique<TStringList>(); }
    std::string GetCurrentSchema() override { return ""; }
    // The declared types as the server's own catalog gives them where the driver names a server
    // whose catalog the program reads (PostgreSQL, MySQL, MariaDB), as its native kind's catalog
    // does: the drivers report types in their own terms (psqlODBC numeric(5,-2) as a scale of 2046,
    // char(n) as bpchar without its length; MariaDB's tinyint(1), double(10,2), enum and set
    // without what their parentheses hold), which would hide what a column holds. Any other
    // server's as its driver reports them.
    std::unique_ptr<TStringList> GetDBFieldTypes(const std::string& schema,
                                                 const std::string& table) override;
};

}  // namespace quorlix
