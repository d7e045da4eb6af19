#pragma once
// What the dialect layer makes for each database kind: the SQL dialect, the table creator, the
// date-format parser, the column type table and the lexical rules under which the dialect's own
// quoting reads back. One row per kind (see UDBKind.h); a kind without a part has nullptr there.
#include <memory>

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
inline constexpr int kFieldTypeColumnCount = 9;

struct TDialectKindRow {
    TDBKind Kind;
    std::unique_ptr<TDBHelper> (*NewDBHelper)();                  // nullptr: no dialect
    std::unique_ptr<TTableCreator> (*NewTableCreator)();          // nullptr: no table creator
    std::unique_ptr<TDateFormatParser> (*NewDateFormatParser)();  // nullptr: the base parser serves
    TFieldTypeColumn FieldTypes;                                  // ftcNone: no column type table
    TSqlLexRules ReadBackRules;
};

const TDialectKindRow& DialectKindRow(TDBKind kind);

}  // namespace quorlix
