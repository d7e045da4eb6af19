/*
 * Fills MySQL's offered column types and large-object types from the shared lists, defaulting
 * fields to varchar(255).
 */
#include "db/dialect/UMysqlTableCreator.h"

#include "db/dialect/UCreatorTypeLists.h"

namespace quorlix {

void TMysqlTableCreator::LoadDataTypes() {
    dialect::FillMysqlDataTypes(DataTypes, true);
    DefaultFieldType = "varchar(255)";
}

void TMysqlTableCreator::LoadLobTypes() { dialect::FillMysqlLobTypes(LobTypes); }

}  // namespace quorlix
