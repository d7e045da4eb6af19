#include "db/dialect/UODBCTableCreator.h"

#include "db/dialect/UCreatorTypeLists.h"

namespace quorlix {

void TODBCTableCreator::LoadDataTypes() {
    dialect::FillMysqlDataTypes(DataTypes, false);
    DefaultFieldType = "varchar(255)";
}

void TODBCTableCreator::LoadLobTypes() { dialect::FillMysqlLobTypes(LobTypes); }

}  // namespace quorlix
