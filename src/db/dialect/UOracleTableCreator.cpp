/*
 * Fills the Oracle creator's lists: the column types it offers, the large-object types, and
 * nvarchar2(255) as the type a column without one gets.
 */
#include "db/dialect/UOracleTableCreator.h"

namespace quorlix {

void TOracleTableCreator::LoadDataTypes() {
    Fill(DataTypes,
         {"binary_double", "binary_float", "blob", "clob", "char(255)", "date", "long", "long raw", "nclob",
          "number", "nvarchar2(255)", "raw(2000)", "timestamp", "timestamp with local time zone",
          "timestamp with time zone", "varchar2(255)", "xmltype"});
    DefaultFieldType = "nvarchar2(255)";
}

void TOracleTableCreator::LoadLobTypes() { Fill(LobTypes, {"blob", "clob", "long", "long raw", "nclob"}); }

}  // namespace quorlix
