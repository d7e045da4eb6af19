/*
 * Maps each database kind to its dialect factories, column type column and lexical read-back
 * rules, in one constant array built at compile time. Row instantiates one factory function per
 * class, so a row stores plain function pointers. It leaves the date-parser pointer null when the
 * base parser itself is named. DialectKindRow finds a kind by its index in that array, so the
 * position of each row carries the mapping.
 */
#include "db/dialect/UDialectKindTable.h"

#include "db/dialect/UAccessDBHelper.h"
#include "db/dialect/UAccessDateFormatParser.h"
#include "db/dialect/UAccessTableCreator.h"
#include "db/dialect/UDB2DBHelper.h"
#include "db/dialect/UDB2DateFormatParser.h"
#include "db/dialect/UDB2TableCreator.h"
#include "db/dialect/UDBFDBHelper.h"
#include "db/dialect/UDBFDateFormatParser.h"
#include "db/dialect/UDBFTableCreator.h"
#include "db/dialect/UInterbaseDBHelper.h"
#include "db/dialect/UInterbaseDateFormatParser.h"
#include "db/dialect/UInterbaseTableCreator.h"
#include "db/dialect/UMsSqlDBHelper.h"
#include "db/dialect/UMsSqlDateFormatParser.h"
#include "db/dialect/UMsSqlTableCreator.h"
#include "db/dialect/UMysqlDBHelper.h"
#include "db/dialect/UMysqlDateFormatParser.h"
#include "db/dialect/UMysqlTableCreator.h"
#include "db/dialect/UODBCDBHelper.h"
#include "db/dialect/UODBCDateFormatParser.h"
#include "db/dialect/UODBCTableCreator.h"
#include "db/dialect/UOracleDBHelper.h"
#include "db/dialect/UOracleDateFormatParser.h"
#include "db/dialect/UOracleTableCreator.h"
#include "db/dialect/UPostgresDBHelper.h"
#include "db/dialect/UPostgresDateFormatParser.h"
#include "db/dialect/UPostgresTableCreator.h"
#include "db/dialect/URedshiftDBHelper.h"
#include "db/dialect/URedshiftDateFormatParser.h"
#include "db/dialect/URedshiftTableCreator.h"
#include "db/dialect/USqliteDBHelper.h"
#include "db/dialect/USqliteDateFormatParser.h"
#include "db/dialect/USqliteTableCreator.h"

namespace quorlix {

namespace {

// Each instantiation is a separate function whose address matches the row's pointer type; the
// unique_ptr<T> converts to unique_ptr<TBase> on return.
template <class TBase, class T>
std::unique_ptr<TBase> New() {
    return std::make_unique<T>();
}

template <class THelper, class TCreator, class TParser>
constexpr TDialectKindRow Row(TDBKind kind, TFieldTypeColumn types, TSqlLexRules rules = {}) {
    // Traits is not listed here, so it keeps its default value.
    TDialectKindRow row{kind, &New<TDBHelper, THelper>, &New<TTableCreator, TCreator>, nullptr, types, rules};
    // When TParser is TDateFormatParser itself, the pointer stays nullptr, which the row defines
    // as "the base parser serves".
    if constexpr (!std::is_same_v<TParser, TDateFormatParser>)
        row.NewDateFormatParser = &New<TDateFormatParser, TParser>;
    return row;
}

using TFTC = TFieldTypeColumn;
// MySQL reads back with backticks, "#" comments and backslash escapes. PostgreSQL and Redshift
// share dollar quotes, and the bracket rule is shared by Access, DBF, SQL Server, Azure SQL and
// SQLite.
constexpr TSqlLexRules kMysqlRules{.Backticks = true, .HashComments = true, .BackslashEscapes = true};
constexpr TSqlLexRules kPostgresRules{.DollarQuotes = true};
constexpr TSqlLexRules kBracketRules{.Brackets = true};

// DialectKindRow reads this array by KindIndex, so a row's position, not its Kind field, decides
// which kind it serves. Redshift reuses the PostgreSQL column type column and rules.
constexpr TDialectKindRow kDialectKinds[] = {
    Row<TAccessDBHelper, TAccessTableCreator, TAccessDateFormatParser>(TDBKind::dkAccess, TFTC::ftcAccess,
                                                                       kBracketRules),
    Row<TDB2DBHelper, TDB2TableCreator, TDB2DateFormatParser>(TDBKind::dkDB2, TFTC::ftcDB2),
    Row<TDBFDBHelper, TDBFTableCreator, TDBFDateFormatParser>(TDBKind::dkDBF, TFTC::ftcDBF, kBracketRules),
    Row<TInterbaseDBHelper, TInterbaseTableCreator, TInterbaseDateFormatParser>(TDBKind::dkInterBase,
                                                                                TFTC::ftcInterbase),
    Row<TMysqlDBHelper, TMysqlTableCreator, TMysqlDateFormatParser>(TDBKind::dkMySQL, TFTC::ftcMysql,
                                                                    kMysqlRules),
    // ODBC has no column type table of its own: the selection made before stays.
    Row<TODBCDBHelper, TODBCTableCreator, TODBCDateFormatParser>(TDBKind::dkODBC, TFTC::ftcNone),
    Row<TOracleDBHelper, TOracleTableCreator, TOracleDateFormatParser>(TDBKind::dkOracle, TFTC::ftcOracle),
    Row<TPostgresDBHelper, TPostgresTableCreator, TPostgresDateFormatParser>(
        TDBKind::dkPostgreSQL, TFTC::ftcPostgres, kPostgresRules),
    Row<TRedshiftDBHelper, TRedshiftTableCreator, TRedshiftDateFormatParser>(
        TDBKind::dkRedshift, TFTC::ftcPostgres, kPostgresRules),
    Row<TMsSqlDBHelper, TMsSqlTableCreator, TMsSqlDateFormatParser>(TDBKind::dkSQLServer, TFTC::ftcMsSql,
                                                                    kBracketRules),
    // Azure SQL shares the SQL Server dialect; its dates go through the base parser.
    Row<TMsSqlDBHelper, TMsSqlTableCreator, TDateFormatParser>(TDBKind::dkAzureSQL, TFTC::ftcMsSql,
                                                               kBracketRules),
    Row<TSqliteDBHelper, TSqliteTableCreator, TSqliteDateFormatParser>(TDBKind::dkSQLite, TFTC::ftcSqlite,
                                                                       kBracketRules),
    // The MongoDB source has no SQL dialect.
    TDialectKindRow{TDBKind::dkMongoDB, nullptr, nullptr, nullptr, TFTC::ftcNone, {}},
};
static_assert(CoversEveryKind(kDialectKinds));

}  // namespace

// There is no bounds check here; the reference points into the static table and stays valid.
const TDialectKindRow& DialectKindRow(TDBKind kind) { return kDialectKinds[KindIndex(kind)]; }

}  // namespace quorlix
