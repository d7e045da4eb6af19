#pragma once
// SQLite: names in [ ], no schema, INSERT ... ON CONFLICT upsert, LIMIT row limits.
#include "db/dialect/UDBHelper.h"

namespace quorlix {

class TSqliteDBHelper : public TDBHelper {
public:
    std::string ClassName() const override { return "TSqliteDBHelper"; }

    char OpenQuote() const override { return '['; }
    char CloseQuote() const override { return ']'; }
    // Brackets, as usual; a name holding "]" (which brackets cannot carry in SQLite) goes into
    // double quotes with embedded double quotes doubled.
    std::string QuoteName(const std::string& name) const override;
    // The table alone: SQLite has no schemas here.
    std::string GetFullTableName(const std::string& schema, const std::string& table) const override;
    bool HasStringToDateFunction() const override { return false; }
    bool NumberColumnsKeepAnyNumber() const override { return true; }
    // A REAL holds the infinities (an overflowing literal gives them); SQLite keeps no NaN: it
    // stores NULL instead.
    std::string GetNonFiniteLiteral(const std::string& word) const override {
        return word == "Infinity" ? "9e999" : word == "-Infinity" ? "-9e999" : std::string();
    }
    // The literal's text joined to char(0): a NUL inside the quotes would end the statement.
    std::string_view NulInLiteral() const override { return "'||char(0)||'"; }
    // The sqlite3 shell drops a carriage return before a line feed.
    std::string_view CarriageReturnInLiteral() const override { return "'||char(13)||'"; }
    std::string GetLimitedSql(const std::string& sql, int rowCount,
                              TUniConnection* connection) const override;
    // MAX(LENGTH(column)) of the table (names as passed, already quoted); 255 on any failure.
    int GetMaxDataLength(TUniQuery& query, const std::string& table,
                         const std::string& column) const override;
    std::string GetAutoIncrementClause() const override { return "PRIMARY KEY AUTOINCREMENT"; }
    // ALTER TABLE adds, renames and drops columns (DROP COLUMN since SQLite 3.35, the oldest
    // library the build takes); a column's type, default or not-null flag cannot change.
    bool SupportsAlterColumn() const override { return false; }
    bool StructChangesInTransaction() const override { return true; }
    TUpsertKeyNeed UpsertKeyNeed() const override { return TUpsertKeyNeed::UniqueKey; }
    bool HasSchemas() const override { return false; }
    // "main", the name SQLite gives the database of the connection (letter case ignored, as SQLite
    // does), is accepted beside an empty schema.
    bool AcceptsSchemaName(const std::string& schema) const override;
    // Declared lengths are no limit: a varchar column holds texts of any length.
    bool TextsMayExceedDeclaredLength() const override { return true; }
    // Every text column may read as a memo.
    bool GridsShowMemoText() const override { return true; }

private:
    bool HasUpsertSql() const override { return true; }
    // INSERT ... ON CONFLICT (key) DO UPDATE SET every other column (DO NOTHING when the key is
    // the only column). The key must carry a primary-key or unique constraint in the table; the
    // server refuses the statement otherwise (UpsertKeyNeed: the writers use another form then).
    std::string DoGetUpsertSql(const std::string& schema, const std::string& table,
                               const TStringList& valueExpressions, const TStringList& columns,
                               const TStringList& keyColumns) const override;
};

}  // namespace quorlix
