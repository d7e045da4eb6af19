/*
 * Lists SQLite's offered column types, NVARCHAR(255) as the type for a column without one, and
 * BLOB as the only large-object type.
 */
#include "db/dialect/USqliteTableCreator.h"

namespace quorlix {

void TSqliteTableCreator::LoadDataTypes() {
    Fill(DataTypes, {"NVARCHAR(255)", "VARCHAR(255)", "NCHAR(255)", "CHAR(255)", "DATE", "DATETIME",
                     "NUMERIC", "INTEGER", "BOOLEAN", "REAL", "TEXT", "NTEXT", "BLOB", "CLOB"});
    DefaultFieldType = "NVARCHAR(255)";
}

void TSqliteTableCreator::LoadLobTypes() { Fill(LobTypes, {"BLOB"}); }

}  // namespace quorlix
