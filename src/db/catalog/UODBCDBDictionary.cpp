/*
 * Chooses where an ODBC connection's column types come from. The DBMS name the driver reports is
 * mapped to a server kind. PostgreSQL and MySQL servers are read through their own catalog
 * functions, and any other server, or an unrecognised name, falls back to what the driver reports.
 */
#include "db/catalog/UODBCDBDictionary.h"

#include "app/ULog.h"
#include "db/catalog/UMysqlDBDictionary.h"
#include "db/catalog/UPostgresCatalog.h"
#include "db/dialect/UODBCDBHelper.h"

namespace quorlix {

std::unique_ptr<TStringList> TODBCDBDictionary::GetDBFieldTypes(const std::string& schema,
                                                                const std::string& table) {
    const std::optional<TDBKind> server =
        TODBCDBHelper::KindOfDbmsName(TODBCDBHelper::ReadServerInfo(Connection).DbmsName);
    TLog::Global().Debug(
        "TODBCDBDictionary.GetDBFieldTypes: " + schema + "." + table +
        (server ? std::string(", by the catalog of ") + DBKindTypeName(*server) : std::string()));
    if (server == TDBKind::dkPostgreSQL) return catalog::PgDBFieldTypes(*this, schema, table);
    if (server == TDBKind::dkMySQL) return catalog::MysqlDBFieldTypes(*this, schema, table);
    return TUniDBDictionary::GetDBFieldTypes(schema, table);
}

}  // namespace quorlix
