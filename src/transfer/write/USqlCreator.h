#pragma once
// TSqlCreator: the statement builder of one target. From the target's column description
// (TFieldProperties) and its database's dialect it builds the INSERT, UPDATE, DELETE and upsert
// statement of a row with one parameter per selected column, the statements that empty a table,
// and the SQL literal of a value that replaces a parameter in such a statement. How a value fits
// its column (NULL, numbers, dates, Booleans, bytes, keys) is its value fitter's (UValueFitter.h),
// which every write method asks through Fitter(); the literals are written by its answers.
//
// Column index i means entry i of FieldProperties->SelectedFieldNames, of the parameter handler's
// lists and of FieldProperties->NumberFormats.
//
// Parameters are found in a statement by the SQL lexer of the target's dialect, never by a plain
// text search: markers inside string literals, quoted names and comments are not parameters, and a
// marker matches a parameter name as a whole token. So a value holding ":p_x_0", a column named
// "x values" or a parameter name that is the prefix of another never disturb a substitution.
//
// Life: SetFieldProperties once the target is known, optionally SetFieldTypes, Prepare (directly or
// through GetSql/GetArrayInsertSql) before a statement template is taken, then any number of
// substitutions and conversions. Prepare resets the per-column number formats and the date caches,
// and takes the column settings the literals depend on (kinds, NULL texts, date formats,
// collations, the fitter's columns): a change to them takes effect at the next Prepare.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/dialect/UFieldPropertiesSampleParser.h"
#include "platform/dac/UFieldTypes.h"
#include "platform/dac/USqlLexer.h"
#include "platform/rtl/UDateUtils.h"
#include "platform/rtl/UStringList.h"
#include "transfer/write/UValueFitter.h"

namespace quorlix {

class TDBHelper;
enum class TCanonicalDateText;
class TFieldProperties;
class TSqlParamHandler;
class TTableInfo;
class TUniConnection;

class TSqlCreator {
public:
    TSqlCreator();
    ~TSqlCreator();
    TSqlCreator(const TSqlCreator&) = delete;
    TSqlCreator& operator=(const TSqlCreator&) = delete;

    // A selected column is a binary LOB (ftVarBytes, ftBlob, ftGraphic, ftOraBlob); set by Prepare.
    bool HasBlobFields = false;
    // Names of the numeric columns of a field-type dictionary (SetFieldTypes).
    THashedStringList NumericFieldNames;
    // Not owned; null until SetFieldProperties.
    TFieldProperties* FieldProperties = nullptr;
    // The dialect of FieldProperties->DBType; null until SetFieldProperties (and for a type
    // without a dialect, which Prepare refuses).
    std::unique_ptr<TDBHelper> DBHelper;
    std::unique_ptr<TSqlParamHandler> ParamHandler;
    // Columns whose values name a local file whose bytes are loaded into the column (a value then
    // begins with "[file]"). Empty unless the user chose it for a column; a value of any other
    // column is its own text, "[file]" prefix or not.
    THashedStringList FileContentFields;
    // The load type Upsert is written as an UPDATE by the key and, when that changed no row, an
    // INSERT, instead of the dialect's upsert statement: set by a writer where the dialect has none
    // (HasUpsertStatement) or for a table whose key that statement cannot use (UpsertStatementFits).
    bool UpdateThenInsert = false;

    // The rules by which each value fits its column, for the target of the field properties (its
    // columns described at Prepare), with what the source gives in each column (set by the writer).
    TValueFitter& Fitter() { return *ValueFitter; }

    // Set-up.
    void SetFieldProperties(TFieldProperties* fieldProperties);
    void SetFieldTypes(const TFieldTypeDictionary& fieldTypes);
    // Date caches emptied, column kinds classified, number formats reset, parameters rebuilt.
    // Raises an Exception naming the database type when it has no SQL dialect.
    void Prepare();

    // Pass-through questions on the field properties.
    std::string GetDBType() const;
    std::string GetSchema() const;
    std::string GetTableName() const;
    std::string GetLoadType() const;
    std::string GetPrimaryKey() const;
    bool IsNullValue(const std::string& name, const std::string& value) const;
    bool IsUnicodeField(const std::string& name) const;
    bool HasFieldDBType(const std::string& typeName) const;
    bool HasLobFields() const;
    TFieldType GetFieldType(int index) const;
    std::string GetDateFormat(const std::string& name) const;
    // Name, "=" and the declared type of selected column index (looked up by the column's name).
    std::string GetFieldDBTypeLine(int index) const;
    void ClearDateFormats();
    std::string GetParamName(int index) const;
    std::string GetParamExpression(int index) const;
    bool IsFileContentField(const std::string& name) const { return FileContentFields.IndexOf(name) >= 0; }

    // Texts.
    std::string GetFullTableName() const;
    // A column name as the target server knows it (for the bulk loader, which quotes names itself).
    // A name exactly as the table spells it when it is one of the columns read from the table
    // (FieldNames with FieldNamesFromTable), else as the dialect names it.
    std::string GetServerName(const std::string& name) const;
    std::string QuoteName(const std::string& name) const;
    // Prepare, then the statement of the load type (lower case): "update", "upsert", "delete",
    // else the INSERT.
    std::string GetSql();
    std::string GetInsertSql() const;
    // The two parts of GetInsertSql: "insert into T (cols) " and "  values (e1,...,en) ", joined by
    // CR LF. Callers that split the INSERT use these instead of searching the text.
    std::string GetInsertHead() const;
    std::string GetInsertValues() const;
    // Prepare, then the INSERT whose values are the parameter expressions.
    std::string GetArrayInsertSql();
    // The key (PrimaryKey, one column or several: TFieldProperties::KeyFieldNames) finds the row
    // of UPDATE, DELETE and the upsert statements by every one of its columns ("where k=:k and
    // k2=:k2"); the key columns are not updated.
    std::string GetUpdateSql() const;
    // Raises the missing-key message when a key column is not a selected column.
    std::string GetDeleteSql() const;
    std::string GetUpsertSql() const;
    // "insert into T (...) select <values> from <the dialect's OneRowTable> where not exists
    // (select 1 from T where key = <key value>)": the INSERT of a row whose key has none yet, as
    // one statement (the SQL script's form of update then insert). Raises as GetDeleteSql.
    std::string GetInsertIfAbsentSql() const;
    // Whether the dialect has an upsert statement (without one, Upsert is update then insert).
    bool HasUpsertStatement() const;
    // Whether the dialect's upsert statement needs a unique key of the table (TUpsertKeyNeed).
    bool UpsertNeedsUniqueKey() const;
    // Whether the dialect's upsert statement finds the rows of PrimaryKey in a table of that
    // description: its primary key or a unique index is exactly the key column and, where the
    // statement reacts to any unique key, no other unique key exists.
    bool UpsertStatementFits(const TTableInfo& table) const;
    // The dialect's GetScriptSessionSql.
    std::vector<std::string> GetScriptSessionSql(const std::string& encodingCode) const;
    // The dialect learns what its texts must know of the server behind the target connection (not
    // owned, may be null: TDBHelper::ReadServer), before the first statement is built for it.
    void ReadServer(TUniConnection* connection);
    std::string GetTruncateSql() const;
    std::string GetDeleteAllSql() const;
    std::string GetPackSql() const;

    // sql with the parameter of column index replaced by the literal of value: the first
    // occurrence, or every one when replaceAll. A statement without that parameter comes back
    // unchanged (and the value is not converted). Raises EConvertError for a value that the column
    // cannot take (a number column value that is no number). sourceNull: the source marks value as its null
    // (TValueFitter::IsNull).
    std::string SubstituteValue(const std::string& sql, int index, const std::string& value, bool replaceAll,
                                bool sourceNull = false);
    // The literal of value for column index; replacesExpression tells that it stands for the whole
    // parameter expression rather than for the bare parameter inside it.
    std::string GetValueLiteral(int index, const std::string& value, bool& replacesExpression,
                                bool sourceNull = false);
    // The same literal appended to out.
    void AppendValueLiteral(int index, const std::string& value, std::string& out, bool& replacesExpression,
                            bool sourceNull = false);
    // The fitter's ParseNumber (see UValueFitter.h).
    std::string ParseNumber(int index, const std::string& value, const std::string& target);

    // The lexer rules of the target's dialect, for finding parameters in its statements.
    const TSqlLexRules& LexRules() const { return Rules; }

private:
    // name is one of the columns read from the table, exactly as spelled there.
    bool IsTableColumn(const std::string& name) const;
    // What the literal of a column's values depends on beyond its fitting, taken by Prepare.
    struct TColumnInfo {
        bool National = false;
        // The canonical date text the target takes in place of the column's date expression
        // (value-initialised: None).
        TCanonicalDateText CanonicalDate{};
    };
    void ClassifyFields();
    void CacheColumns();
    // The selected columns of the key columns (the first column of each name), in key order.
    std::vector<size_t> KeyColumns() const;
    // Raises the missing-key message naming the key columns that are not selected.
    void RequireKeyColumns() const;
    // "Q(k)=e and Q(k2)=e2" of the key columns found; asNamed: the key names as PrimaryKey spells
    // them rather than as the columns do.
    std::string KeyCondition(bool asNamed) const;
    const TColumnInfo& Column(int index);
    std::vector<TColumnInfo> Columns;
    // The field properties' lists the cache was taken from (cleared when they were left).
    const TFieldProperties* CachedFor = nullptr;
    void EnsureDialect();
    const TFieldProperties& Props() const;
    TDBHelper& Dialect() const;
    std::string ItemList(bool quoted) const;
    std::string DBTypeOfDialect;
    bool HasDialect = false;
    TSqlLexRules Rules;
    std::unique_ptr<TValueFitter> ValueFitter;
    // AppendValueLiteral's trimmed, lower-cased date text, its date text and decoded binary value,
    // kept for their buffers.
    std::string LowerText, DateText, Bytes;
    // The dialect's GetCurrentDateTimeFunction, asked once per dialect object.
    const std::string& CurrentDateTimeFunction();
    std::string NowText;
    const TDBHelper* NowTextFor = nullptr;  // not owned: the dialect NowText was asked of
};

// A statement template whose parameter markers of the creator's columns were located once, filled
// row by row with literals. Equivalent to SubstituteValue on the template for every column in
// column order, without scanning the text again for each value.
class TSqlTemplate {
public:
    // allOccurrences: fill every marker of a column, else only its first one.
    void Parse(TSqlCreator& creator, const std::string& sql, bool allOccurrences);
    // Appends the template with every located parameter replaced by the literal of values[column];
    // values holds one text per selected column, nulls (null for none) their null marks of the
    // source (see TValueFitter::IsNull). Raises as SubstituteValue does; out then holds a
    // partial text the caller discards.
    void Fill(TSqlCreator& creator, const TStringList& values, std::string& out,
              const std::vector<bool>* nulls = nullptr) const;
    const std::string& Text() const { return Sql; }

private:
    struct TSlot {
        int Column = 0;
        size_t MarkerBegin = 0, MarkerEnd = 0;
        // The span of the column's whole parameter expression around the marker, when it stands there.
        bool HasExpression = false;
        size_t ExprBegin = 0, ExprEnd = 0;
    };
    std::string Sql;
    std::vector<TSlot> Slots;  // in text order
};

}  // namespace quorlix
