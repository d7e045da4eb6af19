/*
 * Holds fixed column type lists for MySQL and PostgreSQL and copies them, in array order, into a
 * caller's string list. The data-type fills can leave out the JSON types, while the large-object
 * fills copy every entry. Each fill calls Add once per entry and never clears the list first, so a
 * caller that wants only these entries passes an empty list.
 */
#include "db/dialect/UCreatorTypeLists.h"

#include <string_view>

namespace quorlix::dialect {

namespace {
// Types the server takes as written: templates that need a size or a value list carry one
// ("enum('value1','value2')", "bit(8)") for the user to adjust.
constexpr const char* kMysqlTypes[] = {"bigint",
                                       "binary(50)",
                                       "bit",
                                       "blob",
                                       "bool",
                                       "boolean",
                                       "char(255)",
                                       "date",
                                       "datetime",
                                       "decimal(18, 2)",
                                       "double",
                                       "enum('value1','value2')",
                                       "float",
                                       "int",
                                       "json",
                                       "longblob",
                                       "longtext",
                                       "mediumblob",
                                       "mediumint",
                                       "mediumtext",
                                       "numeric(18, 2)",
                                       "real",
                                       "set('value1','value2')",
                                       "smallint",
                                       "text",
                                       "time",
                                       "timestamp",
                                       "tinyblob",
                                       "tinyint",
                                       "tinytext",
                                       "varbinary(50)",
                                       "varchar(255)",
                                       "year"};
// Bare names without sizes, unlike binary(50) and varbinary(50) in kMysqlTypes.
constexpr const char* kMysqlLobTypes[] = {"binary", "blob",     "tinyblob",   "mediumblob", "longblob",
                                          "text",   "tinytext", "mediumtext", "longtext",   "varbinary"};
// decimal and numeric carry no precision here, unlike the MySQL list, while the bit types carry
// example lengths.
constexpr const char* kPostgresTypes[] = {"smallint",
                                          "integer",
                                          "bigint",
                                          "decimal",
                                          "numeric",
                                          "real",
                                          "double precision",
                                          "serial",
                                          "bigserial",
                                          "varchar(255)",
                                          "char(255)",
                                          "text",
                                          "timestamp",
                                          "interval",
                                          "date",
                                          "time",
                                          "boolean",
                                          "bit(8)",
                                          "bit varying(64)",
                                          "bytea",
                                          "xml",
                                          "json",
                                          "jsonb",
                                          "point",
                                          "line",
                                          "lseg",
                                          "box",
                                          "path",
                                          "polygon",
                                          "circle",
                                          "cidr",
                                          "inet",
                                          "macaddr"};
// Holds the text "bit varying(n)" with n as written, while the data-type list holds "bit
// varying(64)".
constexpr const char* kPostgresLobTypes[] = {"text", "bytea", "bit varying(n)"};

// An exact, case-sensitive match, so only lower-case "json" and "jsonb" are skipped; the MySQL
// list has no jsonb, so only json can drop out of it.
bool IsJson(std::string_view type) { return type == "json" || type == "jsonb"; }
}  // namespace

// withJson false skips "json", so 32 of the 33 entries reach the list.
void FillMysqlDataTypes(TStringList& list, bool withJson) {
    for (const char* t : kMysqlTypes)
        if (withJson || !IsJson(t)) list.Add(t);
}

// Appends all ten names, with no JSON filter.
void FillMysqlLobTypes(TStringList& list) {
    for (const char* t : kMysqlLobTypes) list.Add(t);
}

// withJson false skips both "json" and "jsonb", so 31 of the 33 entries reach the list.
void FillPostgresDataTypes(TStringList& list, bool withJson) {
    for (const char* t : kPostgresTypes)
        if (withJson || !IsJson(t)) list.Add(t);
}

// Appends the three entries as written.
void FillPostgresLobTypes(TStringList& list) {
    for (const char* t : kPostgresLobTypes) list.Add(t);
}

}  // namespace quorlix::dialect
