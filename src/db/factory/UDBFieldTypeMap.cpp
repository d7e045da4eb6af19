#include "db/factory/UDBFieldTypeMap.h"

#include <functional>
#include <optional>
#include <span>

#include "app/UDBUtil.h"
#include "app/ULog.h"
#include "app/UStringUtils.h"
#include "db/dialect/UDBHelper.h"
#include "db/dialect/UDialectKindTable.h"
#include "db/factory/UDBObjectFactory.h"
#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

// Native type (its base name) -> generic word.
struct TSourcePair {
    const char* Key;
    const char* Generic;
};

// clang-format off
constexpr TSourcePair kAccessSource[] = {
    {"varchar", "nvarchar"}, {"longchar", "nclob"},      {"byte", "int"},          {"integer", "bigint"},
    {"counter", "bigint"},   {"real", "real"},           {"double", "double"},     {"numeric", "numeric"},
    {"currency", "money"},   {"guid", "uuid"},           {"datetime", "datetime"}, {"date", "date"},
    {"time", "time"},        {"timestamp", "timestamp"}, {"bit", "bit"},           {"longbinary", "blob"},
    {"binary", "raw"},
};
// clang-format on

constexpr TSourcePair kMsSqlSource[] = {
    {"bigint", "bigint"},
    {"binary", "raw"},
    {"bit", "bit"},
    {"char", "char"},
    {"date", "date"},
    {"datetime", "datetime"},
    {"datetime2", "timestamp"},
    {"datetimeoffset", "timestamp"},
    {"decimal", "decimal"},
    {"float", "float"},
    {"image", "blob"},
    {"int", "int"},
    {"money", "money"},
    {"nchar", "nchar"},
    {"ntext", "nclob"},
    {"numeric", "numeric"},
    {"nvarchar", "nvarchar"},
    {"nvarchar(MAX)", "nclob"},
    {"real", "real"},
    {"smalldatetime", "datetime"},
    {"smallint", "int"},
    {"smallmoney", "money"},
    {"sql_variant", "other"},
    {"text", "clob"},
    {"timestamp", "varchar"},
    {"tinyint", "int"},
    {"uniqueidentifier", "uuid"},
    {"varbinary", "blob"},
    {"varbinary(MAX)", "blob"},
    {"varchar", "varchar"},
    {"varchar(MAX)", "clob"},
    {"xml", "xml"},
};

// "long" holds long text and "long raw" long binary data.
// clang-format off
constexpr TSourcePair kOracleSource[] = {
    {"binary_double", "double"}, {"binary_float", "float"}, {"long", "clob"},
    {"long raw", "blob"},        {"blob", "blob"},          {"clob", "clob"},
    {"nclob", "nclob"},          {"char", "char"},          {"nchar", "nchar"},
    {"varchar2", "varchar"},     {"nvarchar2", "nvarchar"}, {"date", "datetime"},
    {"timestamp", "timestamp"},  {"number", "decimal"},     {"raw", "raw"},
    {"xmltype", "xml"},
};
// clang-format on

// A set column holds text (its members joined by commas), like an enum column.
// clang-format off
constexpr TSourcePair kMysqlSource[] = {
    {"bigint", "bigint"},   {"binary", "raw"},       {"bit", "bit"},
    {"blob", "blob"},       {"bool", "bit"},         {"boolean", "bit"},
    {"char", "nchar"},      {"date", "date"},        {"datetime", "datetime"},
    {"decimal", "decimal"}, {"double", "double"},    {"enum", "nvarchar"},
    {"float", "float"},     {"int", "int"},          {"json", "json"},
    {"longblob", "blob"},   {"longtext", "nclob"},   {"mediumblob", "blob"},
    {"mediumint", "int"},   {"mediumtext", "nclob"}, {"numeric", "numeric"},
    {"real", "real"},       {"set", "nvarchar"},     {"smallint", "int"},
    {"text", "nclob"},      {"time", "time"},        {"timestamp", "timestamp"},
    {"tinyblob", "blob"},   {"tinyint", "int"},      {"tinytext", "nclob"},
    {"varbinary", "raw"},   {"varchar", "nvarchar"}, {"year", "int"},
};
// clang-format on

// clang-format off
constexpr TSourcePair kDB2Source[] = {
    {"smallint", "int"},        {"integer", "int"},        {"bigint", "bigint"},
    {"decimal", "decimal"},     {"real", "real"},          {"double", "double"},
    {"character", "char"},      {"varchar", "varchar"},    {"graphic", "nvarchar"},
    {"vargraphic", "nvarchar"}, {"date", "date"},          {"time", "time"},
    {"timestamp", "timestamp"}, {"blob", "blob"},          {"clob", "clob"},
    {"dbclob", "nclob"},        {"long varchar", "nclob"}, {"long vargraphic", "nclob"},
    {"xml", "nclob"},
};
// clang-format on

// The catalog names its types as the standard does: "double precision", "character",
// "time without time zone".
constexpr TSourcePair kPostgresSource[] = {
    {"smallint", "int"},
    {"integer", "int"},
    {"bigint", "bigint"},
    {"serial", "int"},
    {"bigserial", "bigint"},
    {"decimal", "decimal"},
    {"numeric", "numeric"},
    {"real", "real"},
    {"double", "double"},
    {"double precision", "double"},
    {"char", "nchar"},
    {"character", "nchar"},
    {"varchar", "nvarchar"},
    {"character varying", "nvarchar"},
    {"interval", "varchar"},
    {"date", "date"},
    {"time", "time"},
    {"time without time zone", "time"},
    {"time with time zone", "time"},
    {"timestamp", "timestamp"},
    {"timestamp without time zone", "timestamp"},
    {"timestamp with time zone", "timestamp"},
    {"boolean", "bit"},
    {"bit", "raw"},
    {"bit varying", "raw"},
    {"xml", "xml"},
    {"json", "json"},
    {"jsonb", "json"},
    {"text", "clob"},
    {"bytea", "blob"},
    {"cidr", "varchar"},
    {"inet", "varchar"},
    {"macaddr", "varchar"},
    {"uuid", "uuid"},
};

// Also the DBF table. Base names are trimmed before the look-up, so "decimal (10,2)" finds
// "decimal" too.
// clang-format off
constexpr TSourcePair kSqliteSource[] = {
    {"integer", "bigint"},    {"int", "bigint"},      {"tinyint", "int"},     {"numeric", "numeric"},
    {"real", "real"},         {"float", "float"},     {"decimal", "decimal"}, {"nvarchar", "nvarchar"},
    {"nchar", "nchar"},       {"varchar", "varchar"}, {"char", "char"},       {"date", "date"},
    {"datetime", "datetime"}, {"text", "clob"},       {"ntext", "nclob"},     {"clob", "clob"},
    {"blob", "blob"},         {"boolean", "bit"},     {"bit", "bit"},
};
// clang-format on

// Firebird's catalog also names "double precision", "bigint" and text blobs.
// clang-format off
constexpr TSourcePair kInterbaseSource[] = {
    {"blob", "blob"},           {"blob sub_type text", "nclob"},
    {"boolean", "bit"},         {"char", "nchar"},
    {"date", "date"},           {"decimal", "decimal"},
    {"double", "double"},       {"double precision", "double"},
    {"float", "float"},         {"integer", "int"},
    {"bigint", "bigint"},       {"numeric", "numeric"},
    {"smallint", "int"},        {"time", "time"},
    {"timestamp", "timestamp"}, {"varchar", "nvarchar"},
};
// clang-format on

// The source table of each column of the type tables, the column named in its row, so that a table
// cannot slip into a neighbouring column. DBF types are read with SQLite's table.
struct TSourceTable {
    TFieldTypeColumn Column;
    std::span<const TSourcePair> Pairs;
};

// clang-format off
constexpr TSourceTable kSourceTables[] = {
    {TFieldTypeColumn::ftcAccess, kAccessSource},     {TFieldTypeColumn::ftcMsSql, kMsSqlSource},
    {TFieldTypeColumn::ftcOracle, kOracleSource},     {TFieldTypeColumn::ftcMysql, kMysqlSource},
    {TFieldTypeColumn::ftcDB2, kDB2Source},           {TFieldTypeColumn::ftcPostgres, kPostgresSource},
    {TFieldTypeColumn::ftcSqlite, kSqliteSource},     {TFieldTypeColumn::ftcDBF, kSqliteSource},
    {TFieldTypeColumn::ftcInterbase, kInterbaseSource},
};
// clang-format on

// One row per column, at the column's place (SourceGeneric looks a table up by the column).
template <size_t N>
constexpr bool CoversEveryColumn(const TSourceTable (&tables)[N]) {
    if (N != static_cast<size_t>(kFieldTypeColumnCount)) return false;
    for (size_t i = 0; i < N; ++i)
        if (static_cast<size_t>(tables[i].Column) != i || tables[i].Pairs.empty()) return false;
    return true;
}
static_assert(CoversEveryColumn(kSourceTables));

// Generic word -> native type, one text per table; kNoType where a table has no line, so that the
// "other" line applies. InterBase: a text of any length is a text blob (varchar(32765) exceeds the
// row limit of the UTF8 databases Firebird uses), "double" is spelt "double precision", and
// "bigint" keeps its range.
struct TDestRow {
    const char* Generic;
    TFieldTypeTexts Types;
};

// "varchar", and a generic word no line names.
constexpr TFieldTypeTexts kVarcharTypes{.Access = "varchar",
                                        .MsSql = "varchar",
                                        .Oracle = "varchar2",
                                        .Mysql = "varchar",
                                        .DB2 = "varchar",
                                        .Postgres = "varchar",
                                        .Sqlite = "varchar",
                                        .DBF = "varchar",
                                        .Interbase = "varchar"};

// A database table copied to another kind (TTableInfoMapper): a source column's type keeps its
// counterpart, so the MongoDB road's table (UDataSetFieldTypeMap.cpp) differs where a BSON value
// holds more.
constexpr TDestRow kDestRows[] = {
    {"char",
     {.Access = "varchar",
      .MsSql = "char",
      .Oracle = "char",
      .Mysql = "char",
      .DB2 = "character",
      .Postgres = "char",
      .Sqlite = "char",
      .DBF = "char",
      .Interbase = "char"}},
    {"nchar",
     {.Access = "varchar",
      .MsSql = "nchar",
      .Oracle = "nchar",
      .Mysql = "char",
      .DB2 = "character",
      .Postgres = "char",
      .Sqlite = "nchar",
      .DBF = "char",
      .Interbase = "char"}},
    {"varchar", kVarcharTypes},
    {"nvarchar",
     {.Access = "varchar",
      .MsSql = "nvarchar",
      .Oracle = "nvarchar2",
      .Mysql = "nvarchar",
      .DB2 = "vargraphic",
      .Postgres = "varchar",
      .Sqlite = "nvarchar",
      .DBF = "varchar",
      .Interbase = "varchar"}},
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
    {"clob",
     {.Access = "longchar",
      .MsSql = "varchar(MAX)",
      .Oracle = "clob",
      .Mysql = "longtext",
      .DB2 = "clob",
      .Postgres = "text",
      .Sqlite = "clob",
      .DBF = "varchar",
      .Interbase = "blob sub_type text"}},
    {"nclob",
     {.Access = "longchar",
      .MsSql = "nvarchar(MAX)",
      .Oracle = "nclob",
      .Mysql = "longtext",
      .DB2 = "dbclob",
      .Postgres = "text",
      .Sqlite = "ntext",
      .DBF = "varchar",
      .Interbase = "blob sub_type text"}},
    {"raw",
     {.Access = "binary",
      .MsSql = "binary",
      .Oracle = "raw",
      .Mysql = "binary",
      .DB2 = "blob",
      .Postgres = "bytea",
      .Sqlite = "bit varying",
      .DBF = "blob",
      .Interbase = "blob"}},
    {"bigint",
     {.Access = "numeric",
      .MsSql = "bigint",
      .Oracle = "number",
      .Mysql = "bigint",
      .DB2 = "bigint",
      .Postgres = "bigint",
      .Sqlite = "integer",
      .DBF = "integer",
      .Interbase = "bigint"}},
    {"int",
     {.Access = "integer",
      .MsSql = "int",
      .Oracle = "number",
      .Mysql = "int",
      .DB2 = "integer",
      .Postgres = "bigint",
      .Sqlite = "integer",
      .DBF = "integer",
      .Interbase = "integer"}},
    {"bit",
     {.Access = "bit",
      .MsSql = "bit",
      .Oracle = "number(1)",
      .Mysql = "boolean",
      .DB2 = "smallint",
      .Postgres = "boolean",
      .Sqlite = "boolean",
      .DBF = "logical",
      .Interbase = "boolean"}},
    {"json",
     {.Access = "longchar",
      .MsSql = "nvarchar(MAX)",
      .Oracle = "clob",
      .Mysql = "json",
      .DB2 = "clob",
      .Postgres = "json",
      .Sqlite = "clob",
      .DBF = kNoType,
      .Interbase = "blob sub_type text"}},
    {"xml",
     {.Access = "longchar",
      .MsSql = "xml",
      .Oracle = "xmltype",
      .Mysql = "longtext",
      .DB2 = "xml",
      .Postgres = "xml",
      .Sqlite = "clob",
      .DBF = "varchar",
      .Interbase = "blob sub_type text"}},
    {"date",
     {.Access = "date",
      .MsSql = "date",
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
      .Sqlite = "datetime",
      .DBF = "datetime",
      .Interbase = "time"}},
    {"datetime",
     {.Access = "datetime",
      .MsSql = "datetime",
      .Oracle = "date",
      .Mysql = "datetime",
      .DB2 = "timestamp",
      .Postgres = "timestamp",
      .Sqlite = "datetime",
      .DBF = "datetime",
      .Interbase = "timestamp"}},
    {"timestamp",
     {.Access = "timestamp",
      .MsSql = "datetime2",
      .Oracle = "timestamp",
      .Mysql = "timestamp",
      .DB2 = "timestamp",
      .Postgres = "timestamp",
      .Sqlite = "datetime",
      .DBF = "datetime",
      .Interbase = "timestamp"}},
    {"real",
     {.Access = "real",
      .MsSql = "real",
      .Oracle = "number",
      .Mysql = "real",
      .DB2 = "real",
      .Postgres = "real",
      .Sqlite = "real",
      .DBF = "double",
      .Interbase = "double precision"}},
    {"double",
     {.Access = "double",
      .MsSql = "float",
      .Oracle = "number",
      .Mysql = "double",
      .DB2 = "double",
      .Postgres = "decimal",
      .Sqlite = "real",
      .DBF = "double",
      .Interbase = "double precision"}},
    {"decimal",
     {.Access = "numeric",
      .MsSql = "decimal",
      .Oracle = "number",
      .Mysql = "decimal",
      .DB2 = "decimal",
      .Postgres = "decimal",
      .Sqlite = "numeric",
      .DBF = "numeric",
      .Interbase = "decimal"}},
    {"float",
     {.Access = "numeric",
      .MsSql = "float",
      .Oracle = "number",
      .Mysql = "float",
      .DB2 = "real",
      .Postgres = "real",
      .Sqlite = "real",
      .DBF = "float",
      .Interbase = "float"}},
    {"numeric",
     {.Access = "numeric",
      .MsSql = "numeric",
      .Oracle = "number",
      .Mysql = "numeric",
      .DB2 = "decimal",
      .Postgres = "numeric",
      .Sqlite = "numeric",
      .DBF = "numeric",
      .Interbase = "numeric"}},
    {"money",
     {.Access = "currency",
      .MsSql = "money",
      .Oracle = "number",
      .Mysql = "decimal",
      .DB2 = "double",
      .Postgres = "decimal",
      .Sqlite = "numeric",
      .DBF = "currency",
      .Interbase = "decimal"}},
    {"uuid",
     {.Access = "guid",
      .MsSql = "uniqueidentifier",
      .Oracle = "varchar2(36)",
      .Mysql = "varchar(36)",
      .DB2 = "varchar(36)",
      .Postgres = "uuid",
      .Sqlite = "varchar(36)",
      .DBF = "varchar(36)",
      .Interbase = "varchar(36)"}},
    {"other", kVarcharTypes},
};
static_assert(IsWhole(kDestRows));

// The table column of a database type name, or -1 when the name selects none.
int TableOf(const std::string& name) {
    const std::optional<TDBKind> kind = FindDBKind(name);
    const TFieldTypeColumn column = kind ? DialectKindRow(*kind).FieldTypes : TFieldTypeColumn::ftcNone;
    return static_cast<int>(column);
}

const char* SourceGeneric(int table, const std::string& base) {
    for (const TSourcePair& p : kSourceTables[table].Pairs)
        if (SameText(p.Key, base)) return p.Generic;
    return nullptr;
}

std::string DestTypeOf(int table, const std::string& generic) {
    for (const TDestRow& row : kDestRows)
        if (SameText(row.Generic, generic))
            return FieldTypeText(row.Types, static_cast<TFieldTypeColumn>(table));
    return "";
}

// The whole number between the first "(" and the following ")" of a text; 0 when it is none.
int NumberInParens(const std::string& text, bool* isNumber = nullptr, std::string* inner = nullptr) {
    std::string in = TextBetween(text, "(", ")");
    if (inner) *inner = in;
    int n = 0;
    bool ok = TryStrToInt(Trim(in), n);
    if (isNumber) *isNumber = ok;
    return ok ? n : 0;
}

// Integer types carry no length: a display width ("int(11)", "bigint(20)") is no size elsewhere.
bool IsIntegerGeneric(const std::string& generic) { return generic == "int" || generic == "bigint"; }

// A source type whose base name the source table knows.
struct TSourceType {
    const std::string& Text;  // as the source's SourceText rule gave it
    const std::string& Base;  // its base name (GetBaseTypeName)
    const char* Generic;      // the source table's word for the base name
    // The longest text stored in the column; nothing when the source database cannot be asked.
    const std::function<std::optional<int>()>& LongestText;
};

// What a kind's types need beyond its column of the tables above, as a source and as a
// destination; nullptr: nothing. A row belongs to one type name: "Azure SQL" and "Redshift" take
// the SQL Server and PostgreSQL columns but none of these rules.
struct TTypeRuleRow {
    TDBKind Kind;
    // Source: the type text that the other rules read.
    std::string (*SourceText)(const std::string& type) = nullptr;
    // Source: the generic word of the type; may empty or replace its suffix.
    std::string (*SourceGeneric)(const TSourceType& type, std::string& suffix) = nullptr;
    // Destination: a type text fitted to the kind's length limits (sized: a sized varchar type,
    // whose length is length).
    std::string (*LimitLength)(const std::string& type, bool sized, int length) = nullptr;
    // Destination: a copied type text fixed for the kind (NormalizeTypes).
    std::string (*Normalize)(const std::string& type) = nullptr;
    // Destination: the type that a server up to version 8 takes instead (SQL Server 2000 has no
    // (MAX) types); nullptr: the server's version is not asked.
    std::string (*OldServerType)(const std::string& type) = nullptr;
};

std::string PostgresSourceGeneric(const TSourceType& t, std::string& suffix) {
    if (t.Text != "numeric(,)") return t.Generic;
    suffix.clear();
    return "numeric";
}

std::string MsSqlSourceGeneric(const TSourceType& t, std::string& suffix) {
    if (t.Text != "decimal(18,0)") return t.Generic;
    suffix.clear();
    return "bigint";
}

// The catalog's attributes of MySQL numbers are no part of the type elsewhere.
std::string MysqlSourceText(const std::string& type) {
    return Trim(ReplaceAll(ReplaceAll(type, " unsigned", ""), " zerofill", ""));
}

std::string MysqlSourceGeneric(const TSourceType& t, std::string& suffix) {
    if (t.Text != "int(11)" && t.Text.find("bit(") == std::string::npos) return t.Generic;
    suffix.clear();
    return t.Text == "int(11)" ? "int" : "bit";
}

std::string SqliteSourceGeneric(const TSourceType& t, std::string& suffix) {
    if (t.Text == "numeric(,)") {
        suffix.clear();
        return "double";
    }
    if (t.Text.find("varchar") == std::string::npos) return t.Generic;
    const int declared = NumberInParens(suffix);
    if (declared > 255) {
        suffix.clear();
        return "clob";
    }
    if (const std::optional<int> longest = t.LongestText()) {
        if (*longest > 255) {
            suffix.clear();
            return "clob";
        }
        if (*longest > declared) {
            suffix = "(255)";
            return t.Base;
        }
    }
    // The stored texts fit the declared length: the column's own word and length stand.
    return t.Generic;
}

std::string OracleSourceGeneric(const TSourceType& t, std::string& suffix) {
    if (t.Base == "number" && (suffix.find(",0") != std::string::npos || suffix == "(,)")) {
        suffix.clear();
        return "bigint";
    }
    if (t.Base == "timestamp") suffix.clear();
    return t.Generic;
}

std::string AccessLength(const std::string& type, bool sized, int length) {
    if (type.find("numeric") != std::string::npos) return "numeric";
    return sized && length > 255 ? "longchar" : type;
}

std::string DB2Length(const std::string& type, bool sized, int length) {
    return sized && length > 4000 ? "clob" : type;
}

std::string MsSqlLength(const std::string& type, bool sized, int length) {
    return sized && length > 4000 ? TDBFieldTypeMap::GetBaseTypeName(type) + "(MAX)" : type;
}

std::string MysqlLength(const std::string& type, bool sized, int length) {
    return sized && length > 21845 ? "text" : type;
}

std::string OracleLength(const std::string& type, bool sized, int length) {
    if (!sized || length <= 2000) return type;
    return type.find("nvarchar2") != std::string::npos ? "nclob" : "clob";
}

std::string PostgresLength(const std::string& type, bool, int) {
    return type.find("bytea") != std::string::npos ? "bytea" : type;
}

std::string MsSqlOldServerType(const std::string& type) {
    const std::string u = UpperCase(type);
    if (u == "VARCHAR(MAX)") return "TEXT";
    if (u == "NVARCHAR(MAX)") return "NTEXT";
    if (u == "VARBINARY(MAX)") return "IMAGE";
    return type;
}

std::string OracleNormalize(const std::string& type) { return type == "number(,)" ? "number" : type; }

std::string SqliteNormalize(const std::string& type) { return type == "numeric(,)" ? "numeric" : type; }

std::string PostgresNormalize(const std::string& type) {
    if (type == "numeric(,)") return "numeric";
    if (type == "character varying()") return "character varying(255)";
    if (type == "character") return "character(255)";
    return type;
}

// Served only when a database table is the source (TTableSourceOptions); a MongoDB transfer
// reads none of these rules.
constexpr TTypeRuleRow kTypeRules[] = {
    {.Kind = TDBKind::dkAccess, .LimitLength = &AccessLength},
    {.Kind = TDBKind::dkDB2, .LimitLength = &DB2Length},
    {.Kind = TDBKind::dkDBF},
    {.Kind = TDBKind::dkInterBase},
    {.Kind = TDBKind::dkMySQL,
     .SourceText = &MysqlSourceText,
     .SourceGeneric = &MysqlSourceGeneric,
     .LimitLength = &MysqlLength},
    {.Kind = TDBKind::dkODBC},
    {.Kind = TDBKind::dkOracle,
     .SourceGeneric = &OracleSourceGeneric,
     .LimitLength = &OracleLength,
     .Normalize = &OracleNormalize},
    {.Kind = TDBKind::dkPostgreSQL,
     .SourceGeneric = &PostgresSourceGeneric,
     .LimitLength = &PostgresLength,
     .Normalize = &PostgresNormalize},
    {.Kind = TDBKind::dkRedshift},
    {.Kind = TDBKind::dkSQLServer,
     .SourceGeneric = &MsSqlSourceGeneric,
     .LimitLength = &MsSqlLength,
     .OldServerType = &MsSqlOldServerType},
    {.Kind = TDBKind::dkAzureSQL},
    {.Kind = TDBKind::dkSQLite, .SourceGeneric = &SqliteSourceGeneric, .Normalize = &SqliteNormalize},
    {.Kind = TDBKind::dkMongoDB},
};
static_assert(CoversEveryKind(kTypeRules));

// The rules of a type name (compared exactly); none for an empty or unknown name.
const TTypeRuleRow& TypeRulesOf(const std::string& name) {
    static constexpr TTypeRuleRow kNone{.Kind = TDBKind::dkODBC};
    const std::optional<TDBKind> kind = FindDBKind(name);
    return kind ? kTypeRules[KindIndex(*kind)] : kNone;
}

}  // namespace

TDBFieldTypeMap::TDBFieldTypeMap() = default;
TDBFieldTypeMap::~TDBFieldTypeMap() = default;

void TDBFieldTypeMap::SetSourceDBType(const std::string& name) {
    SourceType = name;
    int t = TableOf(name);
    if (t >= 0) SourceTable = t;
    SourceHelper = CreateDBHelper(name);
}

void TDBFieldTypeMap::SetDestDBType(const std::string& name) {
    DestType = name;
    int t = TableOf(name);
    if (t >= 0) DestTable = t;
    DestHelper = CreateDBHelper(name);
}

std::unique_ptr<TStringList> TDBFieldTypeMap::ConvertTypes(const TStringList& fieldTypes) {
    auto result = std::make_unique<TStringList>();
    if (SourceType == DestType) {
        result->Assign(fieldTypes);
        NormalizeTypes(*result);
        return result;
    }
    for (size_t i = 0; i < fieldTypes.Count(); ++i) {
        std::string column = fieldTypes.Names(i);
        result->AddPair(column, ConvertType(column, fieldTypes.ValueFromIndex(i)));
    }
    AdjustFieldTypes(*result);
    return result;
}

std::string TDBFieldTypeMap::GetBaseTypeName(const std::string& type) {
    std::string t = LowerCase(Trim(type));
    if (t.find('(') != std::string::npos && t.find("(max)") == std::string::npos)
        t = t.substr(0, t.find('('));
    return t;
}

std::string TDBFieldTypeMap::GenericOf(const std::string& column, const std::string& s,
                                       const std::string& base, std::string& suffix) {
    const char* generic = SourceGeneric(SourceTable, base);
    if (!generic) return "other";
    const auto rule = TypeRulesOf(SourceType).SourceGeneric;
    if (!rule) return generic;
    const std::function<std::optional<int>()> longest = [&]() -> std::optional<int> {
        TDBObjectFactory* factory = TDBGlobalStore::SourceDBObjectFactory;
        TUniQuery* query = factory ? factory->GetQuery() : nullptr;
        if (!query || !SourceHelper) return std::nullopt;
        return SourceHelper->GetMaxDataLength(*query, SourceHelper->GetFullTableName("", SourceTableName),
                                              SourceHelper->QuoteName(column));
    };
    return rule(TSourceType{s, base, generic, longest}, suffix);
}

std::string TDBFieldTypeMap::ConvertType(const std::string& column, const std::string& sourceType) {
    if (SourceTable < 0 || DestTable < 0) return "";
    const auto sourceText = TypeRulesOf(SourceType).SourceText;
    const std::string s = sourceText ? sourceText(sourceType) : sourceType;
    const std::string base = Trim(GetBaseTypeName(s));
    // The suffix follows the base name in whatever letter case the type is written.
    std::string suffix;
    if (size_t p = LowerCase(s).find(base); !base.empty() && p != std::string::npos)
        suffix = Trim(s.substr(p + base.size()));
    std::string generic = GenericOf(column, s, base, suffix);
    if (IsIntegerGeneric(generic)) suffix.clear();
    std::string r = DestTypeOf(DestTable, generic);
    if (r.empty()) r = DestTypeOf(DestTable, "other");
    if (suffix == "(,)") suffix.clear();
    if (suffix == "(0)") suffix = "(255)";
    r = LimitCharLength(Trim(r) + suffix);
    TLog::Global().Debug("TDBFieldTypeMap.ConvertType: " + SourceType + " " + sourceType + " => " + DestType +
                         " " + r);
    if (const auto oldServerType = TypeRulesOf(DestType).OldServerType) {
        const int version = GetSqlServerMajorVersion();
        if (version <= 8) {
            r = oldServerType(r);
            TLog::Global().Debug("For SQL Server version : " + IntToStr(version) + " => " + r);
        }
    }
    return r;
}

std::string TDBFieldTypeMap::LimitCharLength(const std::string& type) {
    static const char* const kUnsized[] = {"varchar", "varchar2", "nvarchar", "nvarchar2", "char", "nchar"};
    for (const char* u : kUnsized)
        if (type == u) return type + "(255)";
    const bool sizedVarchar = IsSizedVarcharType(type);
    int n = 0;
    if (sizedVarchar) {
        bool isNumber = false;
        std::string inner;
        n = NumberInParens(type, &isNumber, &inner);
        if (!isNumber && !SameText(Trim(inner), "MAX")) return type.substr(0, type.find('(')) + "(255)";
    }
    const auto limit = TypeRulesOf(DestType).LimitLength;
    return limit ? limit(type, sizedVarchar, n) : type;
}

void TDBFieldTypeMap::AdjustFieldTypes(TStringList& fieldTypes) {
    if (DestHelper) DestHelper->AdjustFieldTypes(fieldTypes);
}

void TDBFieldTypeMap::NormalizeTypes(TStringList& fieldTypes) {
    const TTypeRuleRow& rules = TypeRulesOf(DestType);
    const auto fix =
        rules.OldServerType && GetSqlServerMajorVersion() <= 8 ? rules.OldServerType : rules.Normalize;
    if (!fix) return;
    for (size_t i = 0; i < fieldTypes.Count(); ++i) {
        const std::string v = fieldTypes.ValueFromIndex(i);
        const std::string n = fix(v);
        if (n != v) fieldTypes.SetValueFromIndex(i, n);
    }
}

int TDBFieldTypeMap::GetSqlServerMajorVersion() {
    TMultipleProxyDBObjectFactory* factory = TDBGlobalStore::DestDBObjectFactory;
    if (!factory) return 12;
    try {
        TUniConnection* connection = factory->GetConnection();
        if (!connection) return 12;
        std::string version = connection->ServerVersion();
        std::string major = TextBefore(Trim(TextAfter(version, "Microsoft SQL Server")), ".");
        int n = 0;
        // A version text the pattern does not fit is no reason to stop the mapping: the usual
        // version's types stand.
        return TryStrToInt(Trim(major), n) ? n : 12;
    } catch (const Exception& e) {
        TLog::Global().Debug("TDBFieldTypeMap.GetSqlServerMajorVersion: " + e.Message());
        return 12;
    }
}

}  // namespace quorlix
