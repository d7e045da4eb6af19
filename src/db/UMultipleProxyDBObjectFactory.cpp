/*
 * Builds the factory's list of known database type names.
 */
#include "db/UMultipleProxyDBObjectFactory.h"

namespace quorlix {

// CurrentType is initialised from Types.front(), which is "Access". This is valid only because
// Types is declared first.
TMultipleProxyDBObjectFactory::TMultipleProxyDBObjectFactory()
    : Types{"Access", "DB2", "InterBase", "ODBC", "DBF", "MySQL", "Oracle", "PostgreSQL", "SQL Server",
            "SQLite", "Redshift", "Azure SQL"},
      CurrentType(Types.front()) {}

}  // namespace quorlix

namespace quorlix {

TMultipleProxyDBObjectFactory* TDBGlobalStore::DestDBObjectFactory = nullptr;

}  // namespace quorlix
