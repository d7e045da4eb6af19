/*
 * Redshift loads the shared PostgreSQL type list without JSON types (false), with varchar(255) as
 * default.
 */
#include "db/dialect/URedshiftTableCreator.h"

#include "db/dialect/UCreatorTypeLists.h"

namespace quorlix {

void TRedshiftTableCreator::LoadDataTypes() {
    dialect::FillPostgresDataTypes(DataTypes, false);
    DefaultFieldType = "varchar(255)";
}

}  // namespace quorlix
