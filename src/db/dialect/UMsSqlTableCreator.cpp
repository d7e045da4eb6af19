/*
 * Fills the SQL Server column types offered for new tables and the type names counted as large
 * objects.
 */
#include "db/dialect/UMsSqlTableCreator.h"

namespace quorlix {

void TMsSqlTableCreator::LoadDataTypes() {
    Fill(DataTypes, {"bigint",
                     "binary(50)",
                     "bit",
                     "char(255)",
                     "date",
                     "datetime",
                     "datetime2",
                     "datetimeoffset",
                     "decimal(18, 2)",
                     "float",
                     "image",
                     "int",
                     "money",
                     "nchar(255)",
                     "ntext",
                     "numeric(18, 2)",
                     "nvarchar(255)",
                     "nvarchar(MAX)",
                     "real",
                     "smalldatetime",
                     "smallint",
                     "smallmoney",
                     "sql_variant",
                     "text",
                     "time",
                     "timestamp",
                     "tinyint",
                     "uniqueidentifier",
                     "varbinary(50)",
                     "varbinary(MAX)",
                     "varchar(255)",
                     "varchar(MAX)",
                     "xml"});
    // The default is nvarchar(255), a Unicode type, so text of any script fits without depending
    // on a code page.
    DefaultFieldType = "nvarchar(255)";
}

void TMsSqlTableCreator::LoadLobTypes() {
    // varbinary and binary are listed without a size, while varchar and nvarchar appear only in
    // their (MAX) forms, so varchar(255) is not among these names.
    Fill(LobTypes, {"binary", "image", "sql_variant", "text", "ntext", "varbinary", "xml", "varchar(MAX)",
                    "nvarchar(MAX)"});
}

}  // namespace quorlix
