#pragma once
// SQLite: names in [ ], no schema, INSERT ... ON CONFLICT upsert, LIMIT row limits.
#include "db/dialect/UDBHelper.h"

namespace quorlix {

class TSqliteDBHelper : public TDBHelper {
public:
    TSqliteDBHelper() : TDBHelper(TDBKind::dkSQLite) {}

    // Any column holds any value as it is: declared lengths and digits bind nothing.
    TColumnCapacity GetColumnCapacity(std::string_view, TFieldType) const override { return {}; }
    // A STRICT table's INT and INTEGER columns hold integers of 64 bits, its REAL columns doubles
    // (a number either would change fails; SQLite itself would refuse it without naming it); its
    // TEXT, BLOB and ANY columns take any value.
    TColumnCapacity GetStrictColumnCapacity(std::string_view declaredType, TFieldType type) const override;
    // SQLite's reading of a number text is one unit in the last digit off for some doubles
    // (0.000906946, most of those below 1e-290): a double that is no whole number of at most 15
    // digits is written as the exact product of a whole number and a power of two
    // (dialect::ExactDoubleProduct), which it reads exactly.
    std::string GetFloatLiteral(const std::string& numberText) const override;

    // Brackets, as usual; a name holding "]" (which brackets cannot carry in SQLite) goes into
    // double quotes with embedded double quotes doubled.
    std::string QuoteName(const std::string& name) const override;
    // The table alone: SQLite has no schemas here.
    std::string GetFullTableName(const std::string& schema, const std::string& table) const override;
    std::string GetLimitedSql(const std::string& sql, int rowCount,
                              TUniConnection* connection) const override;
    // MAX(LENGTH(column)) of the table (names as passed, already quoted); 255 on any failure.
    int GetMaxDataLength(TUniQuery& query, const std::string& table,
                         const std::string& column) const override;
    // "main", the name SQLite gives the database of the connection (letter case ignored, as SQLite
    // does), is accepted beside an empty schema.
    bool AcceptsSchemaName(const std::string& schema) const override;

private:
    // INSERT ... ON CONFLICT (key) DO UPDATE SET every other column (DO NOTHING when the key is
    // the only column). The key must carry a primary-key or unique constraint in the table; the
    // server refuses the statement otherwise (UpsertKeyNeed: the writers use another form then).
    std::string DoGetUpsertSql(const std::string& schema, const std::string& table,
                               const TStringList& valueExpressions, const TStringList& columns,
                               const TStringList& keyColumns) const override;
};

}  // namespace quorlix
