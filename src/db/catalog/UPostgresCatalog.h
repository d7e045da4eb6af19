#pragma once
// PostgreSQL's catalog readings (Redshift's catalog derives from PostgreSQL's).
#include <memory>
#include <string>

#include "db/catalog/UDBDictionary.h"

namespace quorlix::catalog {

std::string PgQuoteName(const TDBHelper* helper, const std::string& name);
std::string PgCurrentSchema(TUniDBDictionary& dictionary);
std::unique_ptr<TStringList> PgDBFieldTypes(TUniDBDictionary& dictionary, const std::string& schema,
                                            const std::string& table);
// Columns of INFORMATION_SCHEMA.COLUMNS in table order into info.
void PgColumns(TUniDBDictionary& dictionary, const std::string& schema, const std::string& table,
               TTableInfo& info);
// Keys and indexes from pg_index (PostgreSQL only).
void PgIndexes(TUniDBDictionary& dictionary, const std::string& schema, const std::string& table,
               TTableInfo& info);

}  // namespace quorlix::catalog
