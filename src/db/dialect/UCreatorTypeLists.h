#pragma once
// The type lists that two kinds share: MySQL with ODBC, PostgreSQL with Redshift.
#include "platform/rtl/UStringList.h"

namespace quorlix::dialect {

// MySQL's column types; withJson false leaves out "json" (the ODBC list).
void FillMysqlDataTypes(TStringList& list, bool withJson);
void FillMysqlLobTypes(TStringList& list);
// PostgreSQL's column types; withJson false leaves out "json" and "jsonb" (the Redshift list).
void FillPostgresDataTypes(TStringList& list, bool withJson);
void FillPostgresLobTypes(TStringList& list);

}  // namespace quorlix::dialect
