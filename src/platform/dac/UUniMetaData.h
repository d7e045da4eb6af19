#pragma once
// TUniMetaData: catalog information as a data set. Set MetaDataKind and Restrictions (name=value),
// then Open and read the rows.
//
// Restriction values may be quoted in the dialect's manner ("name", [name], `name`): the quotes are
// removed before matching, and a value that is empty after unquoting does not restrict. An empty
// TABLE_SCHEMA means the current schema on servers that have schemas (PostgreSQL: current_schema(),
// MySQL: the current database, or TABLE_CATALOG when given); SQLite and InterBase have none and
// report an empty TABLE_SCHEMA. Names are matched exactly as stored in the catalog.
//
// Kinds, restrictions and result columns (in this order):
//   "Tables"         restrictions TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE ("TABLE" or
//                    "BASE TABLE" for tables, "VIEW" for views, empty for both)
//                    -> TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE ("TABLE"/"VIEW")
//   "Columns"        restrictions TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME
//                    -> TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, COLUMN_POSITION (1-based),
//                       DATA_TYPE (the declared type name without its size, lower case for SQLite,
//                       PostgreSQL and MySQL, as the server spells it for InterBase; "varchar",
//                       "char", "numeric", "decimal" so spelt everywhere), DATA_LENGTH (characters of a
//                       sized text), DATA_PRECISION, DATA_SCALE (texts, empty when not applicable),
//                       NULLABLE (1 or 0), DEFAULT_VALUE (the default's text as the catalog keeps it)
//   "Indexes"        restrictions TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, INDEX_NAME
//                    -> TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, INDEX_NAME, UNIQUE (1 or 0)
//   "IndexColumns"   restrictions as "Indexes"
//                    -> TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, INDEX_NAME, COLUMN_NAME,
//                       COLUMN_POSITION (1-based within the index), SORT_ORDER ("ASC"/"DESC")
//   "SpecialColumns" restrictions TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME
//                    -> TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, COLUMN_POSITION (the
//                       primary-key columns, position within the key)
//   "DataTypes"      (the ODBC call-level kinds: the driver's SQLGetTypeInfo) no restrictions
//                    -> TYPE_NAME, DATA_TYPE (the ODBC SQL type code), COLUMN_SIZE, CREATE_PARAMS
//                       (e.g. "max length"; empty for a type without parameters), AUTO_UNIQUE_VALUE
//                       (1 for a type that numbers its rows itself), in the driver's order (by
//                       DATA_TYPE, the closest match of a code first)
//   "ServerInfo"     (the ODBC call-level kinds) no restrictions -> one row: DBMS_NAME,
//                       MAX_TABLE_NAME_LENGTH, MAX_COLUMN_NAME_LENGTH (0: no limit or none known)
// Primary-key indexes are listed among "Indexes" and "IndexColumns" too.
// An unknown kind raises EDatabaseError naming it.
#include <string>

#include "platform/dac/UUniDataSet.h"

namespace quorlix {

class TUniMetaData : public TUniDataSet {
public:
    explicit TUniMetaData(TUniConnection* connection = nullptr) : TUniDataSet(connection) {}

    std::string MetaDataKind;
    TStringList Restrictions;

protected:
    std::unique_ptr<IProviderCursor> OpenCursor() override;
};

// The name without one level of quotes ("a""b" -> a"b, [x] -> x, `y` -> y); other texts unchanged.
std::string UnquoteMetaName(const std::string& name);

}  // namespace quorlix
