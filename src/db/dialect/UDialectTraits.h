#pragma once
// TDialectTraits: the answers of a database kind's SQL dialect and table creator that are the same
// for every statement, value and connection, as data: one per row of the dialect kind table
// (kDialectKinds in UDialectKindTable.cpp), read by the TDBHelper and TTableCreator operations of
// the same names (GetCommitInterval reads CommitInterval) or, for the members no operation reads,
// by callers directly (DialectTraitsOf). Each member holds the common answer; a row gives, by
// designated initializers, only what its kind answers otherwise. What a kind computes (from the
// arguments, a connection, or what ReadServer learnt) stays the kind's override in its class.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "platform/dac/UDBKind.h"

namespace quorlix {

// What a kind's upsert statement needs of the target table to find the row of a key.
enum class TUpsertKeyNeed {
    // Nothing: the statement looks the key up itself (WHERE key = value).
    None,
    // A primary key or unique index on exactly the key column: the statement reacts to a clash
    // with that key (ON CONFLICT (key)) and is refused without one.
    UniqueKey,
    // That key and no other unique one: the statement reacts to a clash with any unique key of
    // the table (ON DUPLICATE KEY), so another one would update the row of another key, and
    // without any it inserts a second row for the key.
    OnlyUniqueKey,
};

// Whose names the statement naming an SQL script's character set takes (the kind's client's
// names of the script's encodings: TDBHelper::GetScriptSessionSql).
enum class TScriptCharsets { None, Mysql, Postgres };

// The longest names of a kind's tables, columns and indexes (the primary-key constraint's too), as
// the table creator keeps them: the server's limit where the kind has one. Counted in characters or
// in bytes of the UTF-8 text.
struct TDialectNameLimit {
    int Length = 255;  // of column, index and constraint names; of table names too unless TableLength
    bool Characters = false;
    int TableLength = 0;  // of table names; 0: Length
};

// The members mean what the TDBHelper or TTableCreator operation of the same name (with "Get" for
// the texts and numbers) says in UDBHelper.h and UTableCreator.h; those with no operation say it
// here.
struct TDialectTraits {
    std::string_view ClassName = {};  // of the kind's dialect, for messages ("TMysqlDBHelper")

    // Names
    char OpenQuote = '"';
    char CloseQuote = '"';
    TDialectNameLimit NameLimit = {};
    bool HasSchemas = true;

    // Literals and value expressions
    bool BackslashEscapes = false;
    std::string_view NulInLiteral = std::string_view("\0", 1);
    std::string_view CarriageReturnInLiteral = std::string_view("\r", 1);
    size_t LiteralPieceBytes = 0;
    bool TextsHoldNul = true;
    std::string_view TrueLiteral = "1";  // GetBooleanLiteral(true)
    std::string_view FalseLiteral = "0";
    bool DateColumnsTakeDateOnly = false;
    bool TimeColumnsTakeTimeOnly = false;
    bool RefusesDoubtfulDateTexts = false;
    bool NumberColumnsKeepAnyNumber = false;
    bool ReadsNumberTextsExactly = true;
    // GetNonFiniteLiteral of "NaN", "Infinity" and "-Infinity"; empty where the kind's number
    // columns cannot store the value.
    std::string_view NaNLiteral = {};
    std::string_view InfinityLiteral = {};
    std::string_view NegativeInfinityLiteral = {};
    // The settings a session of the kind needs for the statements (USessionSettings.h), which an
    // SQL script begins with; ScriptCharsetSql names the script's character set ("%s": the
    // name among ScriptCharsets of its encoding) before them.
    std::span<const std::string_view> SessionSql = {};
    std::string_view ScriptCharsetSql = {};
    TScriptCharsets ScriptCharsets = TScriptCharsets::None;
    std::string_view OneRowTable = "(select 1) as one_row";
    std::string_view CurrentDateTimeFunction = {};
    bool HasStringToDateFunction = false;
    // Its name for every field type; empty where the kind has none or names it per field type.
    std::string_view StringToDateFunction = {};
    std::string_view ServerTimeSql = {};

    // Writing rows
    bool UseTransaction = true;
    // Rows per commit of the row-by-row writer (TOneByOneExecutor), with or without a transaction.
    int CommitInterval = 1000;
    bool HasUpsertSql = false;
    TUpsertKeyNeed UpsertKeyNeed = TUpsertKeyNeed::None;
    // A statement of several literal rows is INSERT ALL with an INTO per row and a closing
    // "select 1 from dual", rather than one INSERT with a list of VALUES rows.
    bool InsertsLiteralRowsByInsertAll = false;
    // The batch write method's array executions run in a transaction of their own.
    bool ArrayBatchesInTransaction = false;
    bool BindsEmptyMemoAsText = true;
    bool BindsLobsAsColumnBytes = false;
    bool PadsIsoDates = false;
    // A table emptied for a replace is packed afterwards ("pack T"), which gives back the room of
    // the deleted rows.
    bool PacksEmptiedTables = false;
    // A table made with a primary key keeps it (an upsert by the table's key can find its rows).
    bool HoldsPrimaryKeys = true;

    // Column types and structure changes
    std::string_view BlobTypeName = "BLOB";
    std::string_view ClobTypeName = "CLOB";
    std::string_view WideClobTypeName = {};  // empty: ClobTypeName
    // Empty: the kind's tables have no auto-increment column (TTableCreator::SupportsAutoIncrement).
    std::string_view AutoIncrementClause = {};
    // A column's DEFAULT clause is written (false: the kind's tables keep no defaults, and the
    // create-table dialog shows no Default column: TTableCreator::SupportsDefaultValue).
    bool TakesColumnDefaults = true;
    bool SupportsAlterTable = true;
    bool SupportsRenameTable = true;
    bool SupportsColumnPosition = false;
    bool SupportsDropColumn = true;
    bool SupportsRenameColumn = true;
    bool SupportsAlterColumn = true;
    bool SupportsAlterColumnDefault = true;
    bool SupportsAlterColumnNullable = true;
    bool SupportsAlterColumnKey = true;
    bool SupportsAlterIndex = false;
    bool StructChangesInTransaction = false;
    bool QualifiesRenamedTable = false;

    // New tables (TTableCreator)
    bool IndexNamesPerTable = true;
    std::string_view TableOptions = {};  // GetTableOptions
    bool SupportsNotNull = true;
    bool SupportsIndexes = true;

    // Readers and windows
    int FilteredQueryFetchRows = 0;
    bool TextsMayExceedDeclaredLength = false;
    bool SupportsTableDesign = true;
    // The SQL window keeps a grid's edits and applies them together (CachedUpdates).
    bool SupportsCachedUpdates = true;
    // The grids show memo values as text from the start.
    bool GridsShowMemoText = false;
};

// A kind's row. Where a kind's class computes an answer (a TDBHelper operation with a private hook,
// such as ODBC's answers learnt from its server), the dialect's operation gives it, not the member.
// A kind without a dialect (MongoDB) has the common answers and no ClassName.
const TDialectTraits& DialectTraitsOf(TDBKind kind);
// The row of a database type name, found as CreateDBHelper finds it (a connection's provider name
// serves too); nullptr for an empty or unknown name and for a kind without a dialect.
const TDialectTraits* DialectTraitsOf(const std::string& dbType);

}  // namespace quorlix
