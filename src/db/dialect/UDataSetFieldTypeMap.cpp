#include "db/dialect/UDataSetFieldTypeMap.h"

#include "db/UDBImportSettings.h"
#include "db/dialect/UDialectKindTable.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

struct TTypeRow {
    const char* Key;                           // the field type name in lower case without "ft"
    const char* Types[kFieldTypeColumnCount];  // by TFieldTypeColumn
};

// nullptr: no line for the key in that table, so the "unknown" line applies.
constexpr TTypeRow kRows[] = {
    {"integer",
     {"integer", "int", "number", "bigint", "integer", "integer", "integer", "integer", "integer"}},
    // 64-bit integers: a DBF numeric of 20 digits and none after the point, InterBase's
    // (Firebird's) bigint; an "integer" there holds 32 bits only.
    {"largeint", {"number", "bigint", "number", "bigint", "bigint", "bigint", "bigint", "bigint", "bigint"}},
    {"bytes",
     {"longbinary", "binary", "blob", "binary", "graphic(127)", "bit(127)", "string", "varchar(254)",
      "blob"}},
    {"boolean",
     {"yesno", "bit", "number(1)", "boolean", "smallint", "boolean", "boolean", "logical", "boolean"}},
    {"string",
     {"text(255)", "varchar(255)", "varchar2(255)", "varchar(255)", "varchar(255)", "varchar(255)",
      "varchar(255)", "varchar(254)", "varchar(255)"}},
    // Date-times keep their fractions of a second (MongoDB dates hold milliseconds): SQL Server's
    // datetime rounds to 1/300 s, Oracle's date and MySQL's datetime keep whole seconds, DB2's date
    // no time at all.
    {"datetime",
     {"datetime", "datetime2", "timestamp", "datetime(6)", "timestamp", "timestamp", "datetime", "datetime",
      "timestamp"}},
    {"date", {"date", "datetime", "date", "date", "date", "date", "date", "date", "date"}},
    {"time", {"time", "datetime", "date", "time", "time", "time", "time", "datetime", "time"}},
    {"timestamp",
     {"timestamp", "datetime2", "timestamp", "timestamp(6)", "timestamp", "timestamp", "timestamp",
      "datetime", "timestamp"}},
    // MySQL's and InterBase's "float" hold single precision: a double would lose digits silently.
    // A DBF "double" is the format's own double or floating field, which keeps the digits, where a
    // numeric(15,4) rounds to four decimals.
    {"float",
     {"number", "float", "number", "double", "double", "numeric", "double", "double", "double precision"}},
    {"blob", {"longbinary", "varbinary(MAX)", "blob", "longblob", "blob", "bytea", "blob", "blob", "blob"}},
    {"widestring",
     {"text(255)", "nvarchar(255)", "nvarchar2(255)", "varchar(255)", "vargraphic(255)", "varchar(255)",
      "vargraphic(255)", "varchar(254)", "varchar(255)"}},
    {"memo",
     {"memo", "varchar(MAX)", "clob", "longtext", "blob", "text", "text", "memo", "blob sub_type text"}},
    {"unknown",
     {"text(255)", "varchar(255)", "varchar2(255)", "varchar(255)", "varchar(255)", "varchar(255)",
      "varchar(255)", "varchar(254)", "varchar(255)"}},
    {"guid", {nullptr, "uniqueidentifier", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}},
};

const char* Lookup(const std::string& key, int table) {
    for (const TTypeRow& row : kRows)
        if (key == row.Key) return row.Types[table];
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
    const char* type = Lookup(key, Current);
    if (!type || !*type) type = Lookup("unknown", Current);
    return type;
}

}  // namespace quorlix
