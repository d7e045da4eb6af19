#pragma once
// The catalog of ODBC data sources.
#include "db/catalog/UDBDictionary.h"

namespace quorlix {

class TODBCDBDictionary : public TUniDBDictionary {
public:
    std::unique_ptr<TStringList> GetSchemas() override { return std::make_unique<TStringList>(); }
    std::string GetCurrentSchema() override { return ""; }
};

}  // namespace quorlix
