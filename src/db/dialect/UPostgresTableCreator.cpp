/*
 * Loads the shared PostgreSQL type list with its JSON types (true), varchar(255) as default, and
 * the large-object types.
 */
#include "db/dialect/UPostgresTableCreator.h"

#include "db/dialect/UCreatorTypeLists.h"

namespace quorlix {

void TPostgresTableCreator::LoadDataTypes() {
    dialect::FillPostgresDataTypes(DataTypes, true);
    DefaultFieldType = "varchar(255)";
}

void TPostgresTableCreator::LoadLobTypes() { dialect::FillPostgresLobTypes(LobTypes); }

}  // namespace quorlix
