#include "db/dialect/URedshiftTableCreator.h"

#include "db/dialect/UCreatorTypeLists.h"

namespace quorlix {

void TRedshiftTableCreator::LoadDataTypes() {
    dialect::FillPostgresDataTypes(DataTypes, false);
    DefaultFieldType = "varchar(255)";
}

void TRedshiftTableCreator::LoadLobTypes() { dialect::FillPostgresLobTypes(LobTypes); }

}  // namespace quorlix
