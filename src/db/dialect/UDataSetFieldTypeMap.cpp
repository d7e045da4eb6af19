#include "db/dialect/UDataSetFieldTypeMap.h"

#include "db/UDBImportSettings.h"
#include "db/dialect/UDialectKindTable.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

struct TTypeRow {
    const char* Key;        // the field type name in lower case without "ft"
    TFieldTypeTexts Types;  // kNoType: no line for the key in that table, so the "unknown" line applies
};

// A string, and a field type the table does not know: a text of 255 characters.
constexpr TFieldTypeTexts kTextTypes{.Access = "text(255)",
                                     .MsSql = "varchar(255)",
                                     .Oracle = "varchar2(255)",
                                     .Mysql = "varchar(255)",
                                     .DB2 = "varchar(255)",
                                     .Postgres = "varchar(255)",
                                     .Sqlite = "varchar(255)",
                                     .DBF = "varchar(254)",
                                     .Interbase = "varchar(255)"};

// The column types of a MongoDB transfer into a new table (every session kind and wizard). Where
// they differ from the generic-word table of UDBFieldTypeMap.cpp, they hold what a BSON value
// carries: a date's milliseconds, a double's every digit.
constexpr TTypeRow kRows[] = {
    {"integer",
     {.Access = "integer",
      .MsSql = "int",
      .Oracle = "number",
      .Mysql = "bigint",
      .DB2 = "integer",
      .Postgres = "integer",
      .Sqlite = "integer",
      .DBF = "integer",
      .Interbase = "integer"}},
    // 64-bit integers: a DBF numeric of 20 digits and none after the point, InterBase's
    // (Firebird's) bigint; an "integer" there holds 32 bits only.
    {"largeint",
     {.Access = "number",
      .MsSql = "bigint",
      .Oracle = "number",
      .Mysql = "bigint",
      .DB2 = "bigint",
      .Postgres = "bigint",
      .Sqlite = "bigint",
      .DBF = "bigint",
      .Interbase = "bigint"}},
    {"bytes",
     {.Access = "longbinary",
      .MsSql = "binary",
      .Oracle = "blob",
      .Mysql = "binary",
      .DB2 = "graphic(127)",
      .Postgres = "bit(127)",
      .Sqlite = "string",
      .DBF = "varchar(254)",
      .Interbase = "blob"}},
    {"boolean",
     {.Access = "yesno",
      .MsSql = "bit",
      .Oracle = "number(1)",
      .Mysql = "boolean",
      .DB2 = "smallint",
      .Postgres = "boolean",
      .Sqlite = "boolean",
      .DBF = "logical",
      .Interbase = "boolean"}},
    {"string", kTextTypes},
    // Date-times keep their fractions of a second (MongoDB dates hold milliseconds): SQL Server's
    // datetime rounds to 1/300 s, Oracle's date and MySQL's datetime keep whole seconds, DB2's date
    // no time at all.
    {"datetime",
     {.Access = "datetime",
      .MsSql = "datetime2",
      .Oracle = "timestamp",
      .Mysql = "datetime(6)",
      .DB2 = "timestamp",
      .Postgres = "timestamp",
      .Sqlite = "datetime",
      .DBF = "datetime",
      .Interbase = "timestamp"}},
    {"date",
     {.Access = "date",
      .MsSql = "datetime",
      .Oracle = "date",
      .Mysql = "date",
      .DB2 = "date",
      .Postgres = "date",
      .Sqlite = "date",
      .DBF = "date",
      .Interbase = "date"}},
    {"time",
     {.Access = "time",
      .MsSql = "datetime",
      .Oracle = "date",
      .Mysql = "time",
      .DB2 = "time",
      .Postgres = "time",
      .Sqlite = "time",
      .DBF = "datetime",
      .Interbase = "time"}},
    {"timestamp",
     {.Access = "timestamp",
      .MsSql = "datetime2",
      .Oracle = "timestamp",
      .Mysql = "timestamp(6)",
      .DB2 = "timestamp",
      .Postgres = "timestamp",
      .Sqlite = "timestamp",
      .DBF = "datetime",
      .Interbase = "timestamp"}},
    // MySQL's and InterBase's "float" hold single precision: a double would lose digits silently.
    // A DBF "double" is the format's own double or floating field, which keeps the digits, where a
    // numeric(15,4) rounds to four decimals. PostgreSQL's numeric keeps the digits of a double's
    // shortest text as they read (a database table copied into PostgreSQL makes a source real a real
    // and a double a decimal, as the source column held them: kDestRows of UDBFieldTypeMap.cpp).
    {"float",
     {.Access = "number",
      .MsSql = "float",
      .Oracle = "number",
      .Mysql = "double",
      .DB2 = "double",
      .Postgres = "numeric",
      .Sqlite = "double",
      .DBF = "double",
      .Interbase = "double precision"}},
    {"blob",
     {.Access = "longbinary",
      .MsSql = "varbinary(MAX)",
      .Oracle = "blob",
      .Mysql = "longblob",
      .DB2 = "blob",
      .Postgres = "bytea",
      .Sqlite = "blob",
      .DBF = "blob",
      .Interbase = "blob"}},
    {"widestring",
     {.Access = "text(255)",
      .MsSql = "nvarchar(255)",
      .Oracle = "nvarchar2(255)",
      .Mysql = "varchar(255)",
      .DB2 = "vargraphic(255)",
      .Postgres = "varchar(255)",
      .Sqlite = "vargraphic(255)",
      .DBF = "varchar(254)",
      .Interbase = "varchar(255)"}},
    {"memo",
     {.Access = "memo",
      .MsSql = "varchar(MAX)",
      .Oracle = "clob",
      .Mysql = "longtext",
      .DB2 = "blob",
      .Postgres = "text",
      .Sqlite = "text",
      .DBF = "memo",
      .Interbase = "blob sub_type text"}},
    {"unknown", kTextTypes},
    {"guid",
     {.Access = kNoType,
      .MsSql = "uniqueidentifier",
      .Oracle = kNoType,
      .Mysql = kNoType,
      .DB2 = kNoType,
      .Postgres = kNoType,
      .Sqlite = kNoType,
      .DBF = kNoType,
      .Interbase = kNoType}},
};
static_assert(IsWhole(kRows));

const char* Lookup(const std::string& key, TFieldTypeColumn column) {
    for (const TTypeRow& row : kRows)
        if (key == row.Key) return FieldTypeText(row.Types, column);
    return nullptr;
}

}  // namespace

void TDataSetFieldTypeMap::SetDBType(const std::string& dbType) {
    LastDBType = dbType;
    const std::optional<TDBKind> kind = FindDBKind(dbType);
    const TFieldTypeColumn column = kind ? DialectKindRow(*kind).FieldTypes : TFieldTypeColumn::ftcNone;
    if (column != TFieldTypeColumn::ftcNone) Current = static_cast<int>(column);
}

std::string TDataSetFieldTypeMap::GetColumnType(const std::string& fieldTypeName) const {
    if (Current < 0) return "";
    std::string key = ReplaceAll(LowerCase(fieldTypeName), "ft", "");
    if (key == "string" && !gDefaultFieldType.empty()) return gDefaultFieldType;
    const auto column = static_cast<TFieldTypeColumn>(Current);
    const char* type = Lookup(key, column);
    if (!type || !*type) type = Lookup("unknown", column);
    return type;
}

}  // namespace quorlix
