#pragma once
// TDBHelper: the SQL dialect of one target database kind. Every answer depends on the arguments,
// the class and the kind's row of the dialect kind table (TDialectTraits), which the constant
// answers are read from; beyond that only ODBC's and MySQL's (its TIMESTAMP range by the
// server's version) on what ReadServer learnt and DBF's names on the code page it was given
// (NameCodePage). Whoever creates a dialect owns it.
//
// Each kind's class gives the base its kind; a class that serves several kinds (SQL Server's, for
// Azure SQL) or that another derives from (PostgreSQL's, for Redshift) takes the kind it is made
// for, so that every dialect reads its own kind's row. A kind's class overrides only what it
// computes: the virtuals below, and the private hooks of the operations whose answer is the row's
// for every kind but those that compute it.
//
// Quoting contract: QuoteName always encloses a name in the kind's quote characters and doubles
// an embedded closing quote character, so no name (from a document, a catalog or a session file)
// can leave its quotes.
//
// The ALTER, RENAME and DROP texts place the table, column and index names exactly as the caller
// passes them: callers pass names already quoted with QuoteName (GetColumnDefinition quotes its
// column itself).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/UTableInfo.h"
#include "db/dialect/UColumnCapacity.h"
#include "db/dialect/UDialectTraits.h"
#include "platform/dac/UDBKind.h"
#include "platform/dac/UFieldTypes.h"
#include "platform/rtl/UStringList.h"

namespace quorlix {

class TUniConnection;
class TUniQuery;

// One step of a table's structure change (TTableStructEdit), in the order the steps run. Names in
// the texts are quoted; Table is the table the step's own statement names (the new name after a
// rename of the table).
struct TAlterStep {
    enum TKind { RenameTable, DropIndex, AddColumn, DropColumn, RenameColumn, AlterColumn, CreateIndex };
    TKind Kind = AddColumn;
    std::string Table;
    // RenameTable: the new name; DropIndex: the index as GetDropIndexSql takes it; AddColumn: the
    // column before the new one as it is named when the step runs (empty: the first place);
    // DropColumn, RenameColumn, AlterColumn: the column as it is named before the change.
    std::string Name;
    // RenameColumn: the new name; AddColumn: the column before the new one as it is named once
    // every step ran.
    std::string NewName;
    TFieldInfo OldField;  // AlterColumn: the column as loaded (named as the step names it)
    TFieldInfo Field;     // AddColumn: the new column; AlterColumn: the column as changed
    TIndexInfo Index;     // CreateIndex
};

class TDBHelper {
public:
    virtual ~TDBHelper() = default;

    // The kind the dialect was made for, whose row it reads.
    TDBKind Kind() const { return DialectKind; }
    // The class name, for messages ("TMysqlDBHelper").
    std::string ClassName() const { return std::string(Traits().ClassName); }

    // The kind's opening and closing identifier quote characters. [the row's; DoOpenQuote,
    // DoCloseQuote: an ODBC data source's by its driver, known after ReadServer]
    char OpenQuote() const { return DoOpenQuote(); }
    char CloseQuote() const { return DoCloseQuote(); }

    virtual std::string QuoteName(const std::string& name) const;
    // The name as the server knows it, for code that quotes names itself (the bulk loader): the
    // name QuoteName encloses.
    virtual std::string GetServerName(const std::string& name) const { return name; }
    // A name exactly as the server spells it (a catalog's name), enclosed in the quote characters
    // with no folding of GetServerName.
    std::string QuoteServerName(const std::string& name) const;

    // The longest names of tables, columns and indexes the server takes, counted in characters or
    // in bytes of the UTF-8 text (UDialectTraits.h).
    using TNameLimit = TDialectNameLimit;
    // connection: the target (not owned, may be null: then the limit every server of the kind
    // takes). [the row's; DoGetNameLimit]
    TNameLimit GetNameLimit(TUniConnection* connection) const { return DoGetNameLimit(connection); }
    // Whether a name of the kind can hold the character (a code point).
    virtual bool NameHoldsChar(uint32_t ch) const {
        (void)ch;
        return true;
    }
    // The same for a table's name [NameHoldsChar].
    virtual bool TableNameHoldsChar(uint32_t ch) const { return NameHoldsChar(ch); }
    // QuoteName of the trimmed table, preceded by QuoteName of the trimmed schema and "." when
    // the schema is not blank.
    virtual std::string GetFullTableName(const std::string& schema, const std::string& table) const;
    // A value made safe inside a '...' literal: every "'" doubled, every backslash too where
    // the kind reads backslash escapes (BackslashEscapes), every NUL character written as
    // NulInLiteral gives it, every carriage return as CarriageReturnInLiteral gives it, and a value
    // longer than LiteralPieceBytes as pieces joined by "||".
    std::string EscapeString(const std::string& value) const;
    // The same text appended to out, without a string of its own in between (a statement of
    // literal rows holds large values once).
    void AppendEscaped(std::string& out, std::string_view value) const;
    // The whole '...' literal of a text appended to out. Where AppendEscaped joins literals and
    // character functions by "||" (a carriage return, a NUL, the pieces of a long value), they are
    // joined as a balanced tree in parentheses, so that a text of many line breaks does not nest
    // deeper than a server's parser goes (SQLite refuses more than 1000 levels, Firebird's server
    // fails on a few thousand).
    void AppendTextLiteral(std::string& out, std::string_view value) const;
    // Appends items (literals and function calls, at least one) joined by "||" into one
    // expression. [AppendBalanced]
    virtual void AppendJoinedItems(std::string& out, const std::vector<std::string_view>& items) const;
    // items[begin, end) joined as a balanced tree in parentheses.
    static void AppendBalanced(std::string& out, const std::vector<std::string_view>& items, size_t begin,
                               size_t end);
    // The kind's literals read backslash escapes. [the row's; DoBackslashEscapes]
    bool BackslashEscapes() const { return DoBackslashEscapes(); }
    // Learns what the literals of this dialect object must know of the server behind a
    // connection, before the first of them is written for it (a data source of another kind's
    // server reads its literals so) [nothing].
    virtual void ReadServer(TUniConnection* connection) { (void)connection; }
    // What stands for a NUL character (U+0000) inside a '...' literal: the kind's escape, or
    // the literal closed, joined to the kind's character function and opened again (a client
    // that reads statements as C strings would end the statement at the NUL itself). The NUL as
    // it is where the kind's statements carry it; empty where the kind's literals have no form
    // for it (values holding one are refused before they reach a literal).
    std::string_view NulInLiteral() const { return Traits().NulInLiteral; }
    // What stands for a carriage return (U+000D) inside a '...' literal: the kind's escape, or the
    // literal closed, joined to the kind's character function and opened again, where the kind's
    // command-line client drops a carriage return that ends a line of a script it replays (an
    // ODBC data source's: its server's client's). The character as it is where the client keeps
    // it. ["\r"; DoServerRules]
    std::string_view CarriageReturnInLiteral() const { return DoServerRules().CarriageReturnInLiteral; }
    // The most bytes one '...' literal of the kind holds, 0 for no limit: a longer value is
    // written as literals of at most that many bytes joined by "||" (cut between characters).
    size_t LiteralPieceBytes() const { return Traits().LiteralPieceBytes; }
    // Whether the kind's text columns hold a NUL character; connection: the target (not owned,
    // may be null), for a kind whose answer depends on the server behind it. [the row's;
    // DoTextsHoldNul]
    bool TextsHoldNul(TUniConnection* connection) const { return DoTextsHoldNul(connection); }
    // The literal of a Boolean value in every statement of the kind.
    std::string GetBooleanLiteral(bool value) const {
        return std::string(value ? Traits().TrueLiteral : Traits().FalseLiteral);
    }
    // The literal by which a number column of the kind stores a value that is not finite (word:
    // "NaN", "Infinity" or "-Infinity"); empty when the kind's number columns cannot hold it.
    // [the row's; DoGetNonFiniteLiteral]
    std::string GetNonFiniteLiteral(const std::string& word) const { return DoGetNonFiniteLiteral(word); }
    // The literal of a double for a floating-point column (ftFloat); numberText is a plain number
    // literal (an optional sign, digits, at most one ".", an optional exponent). [numberText: the
    // kind reads it as the nearest double, a negative zero included]
    virtual std::string GetFloatLiteral(const std::string& numberText) const { return numberText; }
    // The literal of binary data for a binary column; hex is its bytes as hexadecimal digits, two
    // per byte. [X'hex', the standard's binary string]
    virtual std::string GetBinaryLiteral(std::string_view hex) const;
    // The value rules below (and CarriageReturnInLiteral) are the row's, but for an ODBC data
    // source, whose are its server's kind's, known after ReadServer (DoServerRules).
    //
    // A date column (ftDate) refuses a text with a time of day: a date-time value is written as its
    // date part (the server would store no more of it).
    bool DateColumnsTakeDateOnly() const { return DoServerRules().DateColumnsTakeDateOnly; }
    // A time column (ftTime) refuses a text with a date: a date-time value is written as its time
    // of day (as the servers whose time columns take one store it).
    bool TimeColumnsTakeTimeOnly() const { return DoServerRules().TimeColumnsTakeTimeOnly; }
    // The server reads a date text by rules of its own (its settings, the text's separators): a
    // text of a column without a date format goes to it only in a form whose reading is beyond
    // doubt, or is refused by name (ReadUnformattedDate, db/dialect/UUnformattedDate.h).
    // [false: the kind stores the text as it is, or its reading is not known]
    bool RefusesDoubtfulDateTexts() const { return DoServerRules().RefusesDoubtfulDateTexts; }
    // A number column stores any number as it is (SQLite's affinity keeps 5.5 in an INTEGER
    // column), so a fraction there is no loss. [false: an integer column rounds it away]
    bool NumberColumnsKeepAnyNumber() const { return DoServerRules().NumberColumnsKeepAnyNumber; }
    // The statements an SQL script of the kind begins with, so that its client reads the script's
    // literals as the program's own connection does: the character set of the script's encoding
    // (encodingCode: "utf8", "cp1252", ... as TFileWriter::EncodingCode gives it; none where the
    // kind's client has no name that is exactly that encoding, which the client must then be
    // told), then the settings every connection of the kind pins (USessionSettings.h: the zone
    // UTC, escapes, strictness, date order). Empty for a kind without such settings.
    // [the row's; DoGetScriptSessionSql]
    std::vector<std::string> GetScriptSessionSql(const std::string& encodingCode) const {
        return DoGetScriptSessionSql(encodingCode);
    }
    // The settings every connection of the kind pins (the row's SessionSql), without a character
    // set.
    std::vector<std::string> GetPinnedSessionSql() const {
        return std::vector<std::string>(Traits().SessionSql.begin(), Traits().SessionSql.end());
    }
    // The server reads the shortest text of a double as that double (false: some come back one
    // unit in the last digit off, so a double is bound as a double, and its literal is
    // GetFloatLiteral's exact form).
    bool ReadsNumberTextsExactly() const { return DoServerRules().ReadsNumberTextsExactly; }
    // What a column of the kind declared as declaredType (as the kind's catalog gives it) of field
    // type type holds (UColumnCapacity.h). [ReadColumnCapacity; nothing of the numbers where
    // NumberColumnsKeepAnyNumber; an ODBC data source's by its server's kind]
    virtual TColumnCapacity GetColumnCapacity(std::string_view declaredType, TFieldType type) const;
    // The same of a column of a table that refuses every value its column's type does not keep
    // (TFieldProperties::StrictTypes: SQLite's STRICT tables). [GetColumnCapacity: every other
    // kind's tables always do]
    virtual TColumnCapacity GetStrictColumnCapacity(std::string_view declaredType, TFieldType type) const {
        return GetColumnCapacity(declaredType, type);
    }
    // The row-by-row writer wraps its rows in transactions.
    bool UseTransaction() const { return Traits().UseTransaction; }
    // The rows between two commits of the row-by-row writer.
    int GetCommitInterval() const { return Traits().CommitInterval; }
    // The single-row upsert statement: valueExpressions[i] stands in the VALUES position of
    // columns[i]; keyColumns are the columns of the key (each one of the columns, spelled as
    // there), and the row of the key is the one that matches every one of them. Kinds without an
    // upsert raise an Exception (NoUpsert); for the others the lists are checked here
    // (CheckUpsertLists, a key of at least one column), once, before the kind builds its
    // statement (DoGetUpsertSql).
    std::string GetUpsertSql(const std::string& schema, const std::string& table,
                             const TStringList& valueExpressions, const TStringList& columns,
                             const TStringList& keyColumns) const;
    // The same for a key of one column.
    std::string GetUpsertSql(const std::string& schema, const std::string& table,
                             const TStringList& valueExpressions, const TStringList& columns,
                             const std::string& keyColumn) const;
    // What that statement needs of the table (a table without it is upserted by an UPDATE and,
    // when that changed no row, an INSERT).
    TUpsertKeyNeed UpsertKeyNeed() const { return Traits().UpsertKeyNeed; }
    // Whether the kind has an upsert statement (false: GetUpsertSql raises NoUpsert, and an
    // upsert is an UPDATE by the key and, when that changed no row, an INSERT).
    bool HasUpsertSql() const { return Traits().HasUpsertSql; }
    // A table of one row to select literal values from ("insert into T (...) select <values>
    // from <it> where not exists ..."). [a derived table of "select 1"]
    std::string OneRowTable() const { return std::string(Traits().OneRowTable); }
    virtual std::string GetParamExpression(const std::string& paramName,
                                           const std::string& declaredType) const;
    virtual std::string GetUnicodeParamExpression(const std::string& paramName,
                                                  const std::string& declaredType) const;
    // The text by which a date value means "now" (written unquoted); empty when none.
    std::string GetCurrentDateTimeFunction() const { return std::string(Traits().CurrentDateTimeFunction); }
    bool HasStringToDateFunction() const { return Traits().HasStringToDateFunction; }
    // The row's function, or the kind's for the field type (DoGetStringToDateFunction); raises an
    // Exception when HasStringToDateFunction is true and neither names one.
    std::string GetStringToDateFunction(TFieldType fieldType) const {
        return DoGetStringToDateFunction(fieldType);
    }
    std::string GetServerTimeSql() const { return std::string(Traits().ServerTimeSql); }
    // The first rowCount rows of a query; connection (not owned, may be null) is the target.
    virtual std::string GetLimitedSql(const std::string& sql, int rowCount, TUniConnection* connection) const;
    virtual std::string GetDateToCharExpression(const std::string& column, const std::string& format) const;
    virtual std::string GetNumberToCharExpression(const std::string& column, const std::string& format) const;
    std::string GetBlobTypeName() const { return std::string(Traits().BlobTypeName); }
    std::string GetClobTypeName() const { return std::string(Traits().ClobTypeName); }
    // [GetClobTypeName]
    std::string GetWideClobTypeName() const {
        const std::string_view wide = Traits().WideClobTypeName;
        return wide.empty() ? GetClobTypeName() : std::string(wide);
    }
    std::string GetAutoIncrementClause() const { return std::string(Traits().AutoIncrementClause); }
    // The DEFAULT clause of a column with a default (blank before and after); empty when the kind
    // takes none.
    virtual std::string GetDefaultClause(const TFieldInfo& field) const;
    bool SupportsAlterTable() const { return Traits().SupportsAlterTable; }
    bool SupportsRenameTable() const { return Traits().SupportsRenameTable; }
    virtual std::string GetRenameTableSql(const std::string& oldName, const std::string& newName) const;
    // The column text of ALTER TABLE statements.
    virtual std::string GetColumnDefinition(const TFieldInfo& field) const;
    bool SupportsColumnPosition() const { return Traits().SupportsColumnPosition; }
    bool SupportsDropColumn() const { return Traits().SupportsDropColumn; }
    virtual std::string GetDropColumnSql(const std::string& table, const std::string& column) const;
    bool SupportsRenameColumn() const { return Traits().SupportsRenameColumn; }
    virtual std::string GetRenameColumnSql(const std::string& table, const std::string& oldName,
                                           const std::string& newName) const;
    bool SupportsAlterColumn() const { return Traits().SupportsAlterColumn; }
    virtual std::string GetAlterColumnSql(const std::string& table, const TFieldInfo& oldField,
                                          const TFieldInfo& newField) const;
    bool SupportsAlterColumnDefault() const { return Traits().SupportsAlterColumnDefault; }
    bool SupportsAlterColumnNullable() const { return Traits().SupportsAlterColumnNullable; }
    // Whether the server behind target (not owned, may be null: the kind alone) changes a
    // column's not-null flag, for a kind whose versions differ; GetAlterColumnSql carries the
    // change where it does. [SupportsAlterColumnNullable; DoAltersColumnNullable]
    bool AltersColumnNullable(TUniConnection* target) const { return DoAltersColumnNullable(target); }
    bool SupportsAlterColumnKey() const { return Traits().SupportsAlterColumnKey; }
    virtual std::string GetDropIndexSql(const std::string& table, const std::string& indexName) const;
    bool SupportsAlterIndex() const { return Traits().SupportsAlterIndex; }
    // The statements of a table's structure change, one or more lines each: by default each
    // step's own statement from the members above. A kind whose single ALTER TABLE takes every
    // step at once (all applied or none) joins them into one statement.
    virtual std::string GetStructChangeSql(const std::vector<TAlterStep>& steps) const;
    // The kind's structure changes run in one transaction that undoes them all when one fails
    // (false: each statement commits on its own, or the server commits them).
    bool StructChangesInTransaction() const { return Traits().StructChangesInTransaction; }
    // Whether the data-access layer may count the rows of sql before fetching.
    virtual bool CanCountRecords(TUniConnection* connection, const std::string& sql) const { return true; }
    // The longest stored text of a column (255 unless the kind can ask); query is a query on the
    // target connection that the operation may use (not owned).
    virtual int GetMaxDataLength(TUniQuery& query, const std::string& table,
                                 const std::string& column) const {
        return 255;
    }
    // Rewrites, in place, the types of a column name = type list that the kind cannot take.
    virtual void AdjustFieldTypes(TStringList& fieldTypes) const {}

    // What the writers, readers, catalogs and windows do differently for the kind. The writers
    // and readers ask the dialect of their connection's provider name; where they need no dialect
    // otherwise, they read its row (DialectTraitsOf: InsertsLiteralRowsByInsertAll,
    // ArrayBatchesInTransaction, PacksEmptiedTables, HoldsPrimaryKeys, SupportsCachedUpdates,
    // GridsShowMemoText).
    //
    // The row-by-row writer binds an empty value of a memo column as the empty text (false: as
    // its LOB, as any other memo value).
    bool BindsEmptyMemoAsText() const { return Traits().BindsEmptyMemoAsText; }
    // The row-by-row writer binds a LOB value as bytes of the column's own type, an empty one too,
    // rather than as a wide memo for a Unicode column.
    bool BindsLobsAsColumnBytes() const { return Traits().BindsLobsAsColumnBytes; }
    // The row-by-row writer pads a date value to the whole ISO form of the column's date format.
    bool PadsIsoDates() const { return Traits().PadsIsoDates; }
    // The rows per fetch of a reader's query that holds a WHERE clause; 0 keeps the reader's own.
    int GetFilteredQueryFetchRows() const { return Traits().FilteredQueryFetchRows; }
    // Whether a reader opens its query once more after the first open failed with this message.
    virtual bool RetriesOpenAfter(const std::string& message) const {
        (void)message;
        return false;
    }
    // Text columns may hold texts longer than their declared length (a table source reads such
    // a varchar column cast to a text type).
    bool TextsMayExceedDeclaredLength() const { return Traits().TextsMayExceedDeclaredLength; }
    // The kind's tables stand in schemas.
    bool HasSchemas() const { return Traits().HasSchemas; }
    // A session may name this schema for its target: any name where the kind has schemas; where it
    // has none, an empty one or a name the kind gives its one database ("main" of SQLite).
    virtual bool AcceptsSchemaName(const std::string& schema) const {
        return HasSchemas() || schema.find_first_not_of(" \t") == std::string::npos;
    }
    // A renamed table keeps its schema only when the new name is written with it (the server
    // would move a table renamed to a bare name into the session's current database).
    bool QualifiesRenamedTable() const { return Traits().QualifiesRenamedTable; }
    // The windows create and drop the kind's tables and show their structure (false where the
    // server behind the connection is not known).
    bool SupportsTableDesign() const { return Traits().SupportsTableDesign; }
    // The text the SQL window shows for a statement that another window wrote.
    virtual std::string GetEditorSql(const std::string& sql) const { return sql; }

    // The names joined by ","; an empty item becomes '' and an item beginning "CAST " is kept.
    std::string QuoteNameList(const TStringList& names) const;
    std::string GetAddColumnSql(const std::string& table, const std::string& precedingColumn,
                                const TFieldInfo& field) const;
    std::string GetCreateIndexSql(const std::string& table, const TIndexInfo& index) const;

    // Building blocks of the kinds' texts.
    // The value expression at the key column's position (the list's own name look-up); raises
    // an Exception naming the key when it is not among the columns.
    static std::string KeyValue(const TStringList& valueExpressions, const TStringList& columns,
                                const std::string& keyColumn);
    // quoted key column "=" its value expression, for every key column, joined by andWord
    // between blanks ("k=:k AND k2=:k2").
    std::string KeyCondition(const TStringList& valueExpressions, const TStringList& columns,
                             const TStringList& keyColumns, const std::string& andWord) const;
    // quoted column "=" expression pairs joined by ","; the key columns (exact compare) are left
    // out when skipKey is set.
    std::string AssignmentList(const TStringList& valueExpressions, const TStringList& columns,
                               const TStringList& keyColumns, bool skipKey, const std::string& prefix = "",
                               const std::string& valuePrefix = "") const;
    std::string ColumnList(const TStringList& columns, const std::string& prefix = "") const;
    static std::string ValueList(const TStringList& valueExpressions);
    // Raised by the kinds that have no upsert statement.
    [[noreturn]] void NoUpsert() const;
    // An Exception unless there is one value expression per column.
    static void CheckUpsertLists(const TStringList& valueExpressions, const TStringList& columns);

protected:
    // kind: the kind the dialect is made for (the row it reads).
    explicit TDBHelper(TDBKind kind);
    // The kind's row.
    const TDialectTraits& Traits() const { return *KindTraits; }

private:
    // The kind's statement, called with checked lists; kinds with HasUpsertSql override it.
    virtual std::string DoGetUpsertSql(const std::string& schema, const std::string& table,
                                       const TStringList& valueExpressions, const TStringList& columns,
                                       const TStringList& keyColumns) const;
    // The hooks of the kinds that compute what the row gives the others; each returns the row's
    // answer unless overridden.
    virtual TNameLimit DoGetNameLimit(TUniConnection* connection) const;
    virtual bool DoBackslashEscapes() const { return Traits().BackslashEscapes; }
    virtual char DoOpenQuote() const { return Traits().OpenQuote; }
    virtual char DoCloseQuote() const { return Traits().CloseQuote; }
    virtual std::string DoGetNonFiniteLiteral(const std::string& word) const;
    virtual std::vector<std::string> DoGetScriptSessionSql(const std::string& encodingCode) const;
    virtual bool DoTextsHoldNul(TUniConnection* connection) const;
    // The row whose answers about the server's reading of values and literals
    // (DateColumnsTakeDateOnly, TimeColumnsTakeTimeOnly, RefusesDoubtfulDateTexts,
    // NumberColumnsKeepAnyNumber, ReadsNumberTextsExactly, CarriageReturnInLiteral) the dialect
    // gives. [the kind's own]
    virtual const TDialectTraits& DoServerRules() const { return Traits(); }
    // Raises the Exception of GetStringToDateFunction where the row claims a function it does not
    // name.
    virtual std::string DoGetStringToDateFunction(TFieldType fieldType) const;
    virtual bool DoAltersColumnNullable(TUniConnection* target) const;

    TDBKind DialectKind;
    const TDialectTraits* KindTraits;
};

// The dialect of a database type name (the target kinds of UDBKind.h; the same names are the
// connections' provider names), from the dialect kind table; nullptr for an empty or unknown name
// and for MongoDB. Names compare exactly.
std::unique_ptr<TDBHelper> CreateDBHelper(const std::string& dbType);

namespace dialect {
// Text helpers the kinds share.
// 1-based position of the first "select" in any letter case, 0 when absent; the text after it.
std::string TextAfterSelect(const std::string& sql);
// "select top N" and the text after the first "select"; a leading DISTINCT, ALL or DISTINCTROW
// stays before TOP, where the grammar wants it ("select distinct top N ...").
std::string SelectTop(const std::string& sql, int rowCount);
// A default that is a plain number literal or a Boolean/NULL word may stand unquoted.
bool IsPlainLiteral(const std::string& value);
// Whether numberText (a plain number literal) reads as a negative zero ("-0", "-0.0", "-0e5").
bool IsNegativeZeroText(std::string_view numberText);
// A date/time default: kept as given (an expression such as now()), or quoted as a literal when
// it begins with a digit (a date text such as 2024-01-31).
std::string DateDefaultValue(const std::string& value);
// " DEFAULT '" + value with quotes doubled + "' ".
std::string QuotedDefault(const std::string& value);
// " DEFAULT " + DateDefaultValue(value) + " ".
std::string DateDefault(const std::string& value);
// " DEFAULT value " when the value is a plain literal, else QuotedDefault.
std::string PlainOrQuotedDefault(const std::string& value);
// A Boolean held in a number column: false -> " DEFAULT 0 ", true -> " DEFAULT 1 ", else
// PlainOrQuotedDefault.
std::string NumberFlagDefault(const std::string& value);
// Whether a Boolean column's default text means true: "true", "t", "yes", "y", "on" (any letter
// case, quotes and parentheses around it ignored), else a text holding the digit 1 ("1", "-1",
// "(1)", "b'1'"); "false" and every other text mean false.
bool BooleanDefaultIsTrue(const std::string& value);
// The finite, non-zero double d as "(m*power(2e0,e))": m a whole number of at most 53 bits and e
// the power of two, both exact, so that a server reads d exactly whatever its reading of number
// texts (power(2e0,e) is never below the smallest double).
std::string ExactDoubleProduct(double d);
// The literal of a double given as numberText for a server whose reading of number texts
// readsExactly tells: the text itself where it reads as the double exactly (and where it is no
// finite number), "-0e0" for a negative zero, else ExactDoubleProduct.
std::string ExactFloatLiteral(const std::string& numberText,
                              bool (*readsExactly)(const std::string& numberText, double d));
// A plain number literal ("-0.01250e3") as its sign, its significant digits without leading or
// trailing zeros ("125") and the power of ten of the last of them (0), so that the number is
// Digits * 10^Exponent; zero has no digits. An exponent that is no number, or one beyond any a
// column could mean, counts as a huge one.
struct TDecimalParts {
    bool Negative = false;
    std::string Digits;
    int64_t Exponent = 0;
};
TDecimalParts SplitNumber(std::string_view literal);
// A type text of a date or time column (contains "date" or "time", letter case ignored).
bool IsDateTimeTypeText(const std::string& type);
}  // namespace dialect

}  // namespace quorlix
