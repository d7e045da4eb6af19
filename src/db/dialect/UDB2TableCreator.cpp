/*
 * Fills the DB2 table creator's twenty column types, with varchar(255) as the default, and the
 * five of them it treats as large-object types.
 */
#include "db/dialect/UDB2TableCreator.h"

namespace quorlix {

void TDB2TableCreator::LoadDataTypes() {
    Fill(DataTypes, {"smallint",
                     "integer",
                     "bigint",
                     "decimal(18, 2)",
                     "real",
                     "double",
                     "char(254)",
                     "varchar(255)",
                     "graphic(127)",
                     "vargraphic(1024)",
                     "date",
                     "time",
                     "timestamp",
                     "blob",
                     "clob",
                     "nclob",
                     "dbclob",
                     "long varchar",
                     "long vargraphic",
                     "xml"});
    DefaultFieldType = "varchar(255)";
}

// nclob is in the type list but not here, so it is not treated as a large-object type.
void TDB2TableCreator::LoadLobTypes() {
    Fill(LobTypes, {"blob", "clob", "dbclob", "long varchar", "long vargraphic"});
}

}  // namespace quorlix
