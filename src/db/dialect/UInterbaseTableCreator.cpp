/*
 * Fills the offered column types and the large-object types for Interbase tables; fields without a
 * chosen type get varchar(255).
 */
#include "db/dialect/UInterbaseTableCreator.h"

namespace quorlix {

void TInterbaseTableCreator::LoadDataTypes() {
    Fill(DataTypes, {"blob", "boolean", "char(255)", "date", "decimal(18, 2)", "double precision", "float",
                     "integer", "numeric(18, 2)", "smallint", "time", "timestamp", "varchar(255)"});
    DefaultFieldType = "varchar(255)";
}

void TInterbaseTableCreator::LoadLobTypes() { Fill(LobTypes, {"blob"}); }

}  // namespace quorlix
