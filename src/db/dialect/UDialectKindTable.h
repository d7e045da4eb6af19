#pragma once
// What the dialect layer makes for each database kind: the SQL dialect with its constant answers
// (TDialectTraits), the table creator, the date-format parser, the column type table and the
// lexical rules under which the dialect's own quoting reads back. One row per kind (see
// UDBKind.h); a kind without a part has nullptr there.
#include <cstddef>
#include <memory>

#include "db/dialect/UDialectTraits.h"
#include "platform/dac/UDBKind.h"
#include "platform/dac/USqlLexer.h"

namespace quorlix {

class TDBHelper;
class TDateFormatParser;
class TTableCreator;

// The columns of the first-guess column type table (TDataSetFieldTypeMap).
enum class TFieldTypeColumn {
    ftcNone = -1,
    ftcAccess,
    ftcMsSql,
    ftcOracle,
    ftcMysql,
    ftcDB2,
    ftcPostgres,
    ftcSqlite,
    ftcDBF,
    ftcInterbase
};
inline constexpr int kFieldTypeColumnCount =
    static_cast<int>(TFieldTypeColumn::ftcInterbase) + 1;  // the last

// The cell of a column type table that has no line for its key, so that the table's fallback line
// applies. An omitted cell is not given instead, which IsWhole refuses at compile time.
inline constexpr char kNoType[] = "";

// One cell of a column type line: its text and whether the line gave it. Whether a cell is given
// is a flag, not a null text: with -fsanitize=undefined (no null pointer checks deleted) GCC does
// not fold the comparison of &kNoType with null, so a check that compared them would not be a
// constant expression in the sanitized build.
struct TFieldTypeCell {
    const char* Text = nullptr;
    bool Given = false;
    constexpr TFieldTypeCell() = default;
    constexpr TFieldTypeCell(const char* text) : Text(text), Given(true) {}  // NOLINT: implicit
    TFieldTypeCell(std::nullptr_t) = delete;                                 // kNoType instead
};

// One line of the column type tables: a type text per column, by name, so that a cell cannot slip
// into a neighbouring table's column.
struct TFieldTypeTexts {
    TFieldTypeCell Access = {};
    TFieldTypeCell MsSql = {};
    TFieldTypeCell Oracle = {};
    TFieldTypeCell Mysql = {};
    TFieldTypeCell DB2 = {};
    TFieldTypeCell Postgres = {};
    TFieldTypeCell Sqlite = {};
    TFieldTypeCell DBF = {};
    TFieldTypeCell Interbase = {};
};

// The cell of a column; a cell not given for ftcNone. No default case, so that a new column is a
// warning (an error under QX_WERROR) until it has its member.
constexpr TFieldTypeCell FieldTypeCell(const TFieldTypeTexts& texts, TFieldTypeColumn column) {
    switch (column) {
        case TFieldTypeColumn::ftcNone: return {};
        case TFieldTypeColumn::ftcAccess: return texts.Access;
        case TFieldTypeColumn::ftcMsSql: return texts.MsSql;
        case TFieldTypeColumn::ftcOracle: return texts.Oracle;
        case TFieldTypeColumn::ftcMysql: return texts.Mysql;
        case TFieldTypeColumn::ftcDB2: return texts.DB2;
        case TFieldTypeColumn::ftcPostgres: return texts.Postgres;
        case TFieldTypeColumn::ftcSqlite: return texts.Sqlite;
        case TFieldTypeColumn::ftcDBF: return texts.DBF;
        case TFieldTypeColumn::ftcInterbase: return texts.Interbase;
    }
    return {};
}

// The text of a column's cell; nullptr for ftcNone.
constexpr const char* FieldTypeText(const TFieldTypeTexts& texts, TFieldTypeColumn column) {
    return FieldTypeCell(texts, column).Text;
}

// True when every line of a table has a text (or kNoType) in every column.
template <class TRow, size_t N>
constexpr bool IsWhole(const TRow (&table)[N]) {
    for (const TRow& row : table)
        for (int c = 0; c < kFieldTypeColumnCount; ++c)
            if (!FieldTypeCell(row.Types, static_cast<TFieldTypeColumn>(c)).Given) return false;
    return true;
}

struct TDialectKindRow {
    TDBKind Kind;
    std::unique_ptr<TDBHelper> (*NewDBHelper)();                  // nullptr: no dialect
    std::unique_ptr<TTableCreator> (*NewTableCreator)();          // nullptr: no table creator
    std::unique_ptr<TDateFormatParser> (*NewDateFormatParser)();  // nullptr: the base parser serves
    TFieldTypeColumn FieldTypes;                                  // ftcNone: no column type table
    TSqlLexRules ReadBackRules;
    TDialectTraits Traits;  // what the dialect answers alike for every statement (no dialect: unused)
};

const TDialectKindRow& DialectKindRow(TDBKind kind);

}  // namespace quorlix
