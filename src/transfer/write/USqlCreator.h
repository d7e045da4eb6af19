#pragma once
// TSqlCreator: the statement builder of one target. From the target's column description
// (TFieldProperties) and its database's dialect it builds the INSERT, UPDATE, DELETE and upsert
// statement of a row with one parameter per selected column, the statements that empty a table,
// and the SQL literal of a value that replaces a parameter in such a statement.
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
// collations): a change to them takes effect at the next Prepare.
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
class TDateFormatParser;
enum class TCanonicalDateText;
class TFieldProperties;
class TNumberFormatParser;
class TSqlParamHandler;
class TTableInfo;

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
    std::unique_ptr<TNumberFormatParser> NumberFormatParser;
    // The date parser of the database type; the base parser until SetFieldProperties.
    std::unique_ptr<TDateFormatParser> DateFormatParser;
    std::unique_ptr<TSqlParamHandler> ParamHandler;
    // Columns whose values name a local file whose bytes are loaded into the column (a value then
    // begins with "[file]"). Empty unless the user chose it for a column; a value of any other
    // column is its own text, "[file]" prefix or not.
    THashedStringList FileContentFields;
    // Entry i: selected column i receives binary data of the source, each value written as
    // hexadecimal digits (two per byte). Into a binary column of the target (IsBinaryFieldType)
    // or one that takes any value (ftVariant) such a value goes as its bytes, into any other
    // column as the text it is. Set by the writer
    // from the source's columns, for each item of a several-to-one run anew; read at every value.
    std::vector<bool> HexBytesColumns;
    // Entry i: selected column i receives numbers of the source (TDataReader::IsNumberColumn),
    // which a column that takes any value (ftVariant) stores as numbers; set like HexBytesColumns.
    std::vector<bool> NumberSourceColumns;
    // The load type Upsert is written as an UPDATE by the key and, when that changed no row, an
    // INSERT, instead of the dialect's upsert statement: set by a writer where the dialect has none
    // (HasUpsertStatement) or for a table whose key that statement cannot use (UpsertStatementFits).
    bool UpdateThenInsert = false;
    // The source writes NULL as the text "null" (or "(null)"), as a database table source does;
    // set by the writer from the source (TDataReader::GivesNullAsText). A MongoDB source gives a
    // null or missing field as an empty text, so there "null" is a string like any other.
    bool NullWordIsNull = true;
    // Entry i: the source gives dates of its own in selected column i (MongoDB dates, written as
    // "yyyy-mm-dd hh:nn:ss.zzz" in UTC). A column's date format reads date texts only: such a
    // column is written by that layout whatever format the column has. Set by the writer as
    // HexBytesColumns is; read at Prepare.
    std::vector<bool> DateSourceColumns;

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
    // Whether column name has a null text; text := that null text in upper case.
    bool GetNullText(const std::string& name, std::string& text) const;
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
    // Load types Update, Upsert and Delete (as of the last Prepare) find the row of a key: raises
    // an Exception naming the key columns whose value in values (one text per selected column)
    // would be written as NULL, as such a row matches no row (or, for an upsert, would be added
    // again on every run). Nothing for the other load types. nulls: the row's null marks of the
    // source (entry i for column i, see IsNullFor), or null for none.
    void CheckKeyValues(const TStringList& values, const std::vector<bool>* nulls = nullptr);
    // Whether value is written as NULL in column index: "null", "(null)", the column's NULL text,
    // and the empty texts of number, date and Boolean columns (see the write methods).
    bool IsNullKeyValue(int index, const std::string& value, bool sourceNull = false);
    // Whether the dialect has an upsert statement (without one, Upsert is update then insert).
    bool HasUpsertStatement() const;
    // Whether the dialect's upsert statement needs a unique key of the table (TUpsertKeyNeed).
    bool UpsertNeedsUniqueKey() const;
    // Whether the dialect's upsert statement finds the rows of PrimaryKey in a table of that
    // description: its primary key or a unique index is exactly the key column and, where the
    // statement reacts to any unique key, no other unique key exists.
    bool UpsertStatementFits(const TTableInfo& table) const;
    // The dialect's GetUtcSessionSql.
    std::string GetUtcSessionSql() const;
    std::string GetTruncateSql() const;
    std::string GetDeleteAllSql() const;
    std::string GetPackSql() const;

    // sql with the parameter of column index replaced by the literal of value: the first
    // occurrence, or every one when replaceAll. A statement without that parameter comes back
    // unchanged (and the value is not converted). Raises EConvertError for a value that the column
    // cannot take (a number column value that is no number). sourceNull: see IsNullFor.
    std::string SubstituteValue(const std::string& sql, int index, const std::string& value, bool replaceAll,
                                bool sourceNull = false);
    // The literal of value for column index; replacesExpression tells that it stands for the whole
    // parameter expression rather than for the bare parameter inside it.
    std::string GetValueLiteral(int index, const std::string& value, bool& replacesExpression,
                                bool sourceNull = false);
    // The same literal appended to out.
    void AppendValueLiteral(int index, const std::string& value, std::string& out, bool& replacesExpression,
                            bool sourceNull = false);
    // The number text of value for column index; target "SQL" for literals, "DB" for parameter
    // values. The column's number format is detected on its first value and kept until Prepare.
    std::string ParseNumber(int index, const std::string& value, const std::string& target);
    // "NaN", "Infinity" or "-Infinity" when text (trimmed, any letter case) names a number that is
    // not finite ("nan", "inf", "+Infinity", "-INF", ...); empty otherwise.
    static std::string NonFiniteWord(const std::string& text);
    // The target's literal of that number for column index (see TDBHelper::GetNonFiniteLiteral);
    // raises EConvertError naming the value and the column when the target cannot store it.
    std::string NonFiniteLiteral(int index, const std::string& value, const std::string& word);
    // The NULL rule of the write methods that bind values (see UValueFitter.h): the column's NULL
    // text, the source's NULL word (NullWordIsNull), and an empty text in a column whose type has
    // no empty value (binary, UUID, JSON, enum, array). Number, date and Boolean columns add their
    // own empty texts. Where the source gives binary data (HexBytesColumns) an empty text is
    // binary data of no bytes, an empty value, unless sourceNull: the source marks it as its null
    // (TDataReader::ValueIsNull), which is NULL in a binary column.
    bool IsNullFor(int index, std::string_view value, bool sourceNull = false);
    // The number text of value (trimmed) for column index, fitted to the column: binary data of
    // the source refused, parentheses unwrapped, read by the column's number format (target as
    // ParseNumber takes it) and then written as an exact column takes it (FitNumberText). Raises
    // EConvertError naming the value and the column.
    std::string FitNumber(int index, const std::string& value, const std::string& target);
    // The Boolean of a value for column index: "True"/"False" in any case, an integer (0 is false)
    // or a Boolean word of the number formats ("yes", "no", ...). Raises EConvertError otherwise.
    bool ParseBoolean(int index, const std::string& value);
    // A value of a Boolean column that stands for NULL: empty, "null", "(null)" or "N/A" (any
    // letter case).
    static bool IsNullBooleanText(std::string_view value);
    // A value holding the character NUL (U+0000).
    static bool HoldsNul(std::string_view value);
    // Raises EConvertError naming the character and column index: the target's texts cannot hold
    // it, or (inLiteral) its statements have no literal form for it.
    [[noreturn]] void RefuseNul(int index, bool inLiteral) const;
    // Whether value of column index, a column that takes each value as it is (ftVariant), goes as
    // a number: the column receives numbers of the source (NumberSourceColumns) and the text is
    // exactly that of an integer of 64 bits ("12", "-7"; not "007" or "+1") or the shortest text
    // of a double ("0.1", "1e+20"), so that it reads back as the same text. isInteger tells
    // which. Any other value goes as its text (texts that look like numbers too).
    bool TakesNumber(int index, std::string_view value, bool& isInteger);
    static bool IsExactNumberText(std::string_view text, bool& isInteger);
    // Whether value of column index goes as bytes (see HexBytesColumns); bytes then holds them.
    // False for a value that is no hexadecimal text (a value of another type in the same field).
    bool TakeBytes(int index, std::string_view value, std::string& bytes);
    // The date text of value for column index, read by the column's date format
    // (ColumnDateFormat). Raises EConvertError naming the value, the format and the column when
    // the column has a format of its own and value does not read by it whole (a time of day
    // beside a format without one, a date in another layout).
    std::string ConvertDateValue(int index, const std::string& value);
    // The date format column index's values are read by: the DestFields format in this kind's
    // spelling (TDateFormatParser::SettingFormat), none for a column of the source's own dates.
    const std::string& ColumnDateFormat(int index);
    // Raises as ConvertDateValue for a value that does not read by column index's own format.
    void CheckDateText(int index, const std::string& value);
    // A converted date text as column index takes it: a date column of a kind whose date columns
    // refuse a time of day (TDBHelper::DateColumnsTakeDateOnly) gets the date part of
    // "yyyy-mm-dd hh:nn:ss..."; any other text stays as it is.
    void FitDateText(int index, std::string& text);
    // The date-time of value by column index's date format (detected and stored when empty).
    TDateTime ParseDateTime(int index, const std::string& value);

    // The lexer rules of the target's dialect, for finding parameters in its statements.
    const TSqlLexRules& LexRules() const { return Rules; }

private:
    // The source gives binary data in column index (HexBytesColumns).
    bool IsBinarySource(int index) const;
    // An empty text is NULL in column index (see IsNullFor).
    bool EmptyIsNullAt(int index, bool sourceNull);
    // name is one of the columns read from the table, exactly as spelled there.
    bool IsTableColumn(const std::string& name) const;
    // What the literal of a column's values depends on, taken from the field properties by Prepare.
    struct TColumnInfo {
        bool DateTime = false, Number = false, Boolean = false, National = false;
        // A floating-point column (its literals are the dialect's GetFloatLiteral), a date column
        // that takes no time of day, a binary column.
        bool Float = false, DateOnly = false, Binary = false;
        // A column that takes each value as it is (ftVariant: SQLite's columns without a type
        // and ANY): a number is written as a number, binary data as bytes, anything else as text.
        bool Variant = false;
        bool HasNullText = false;
        std::string NullText;  // upper-cased
        std::string DateFormat;
        // The canonical date text the target takes in place of the column's date expression
        // (value-initialised: None).
        TCanonicalDateText CanonicalDate{};
        // What the value rules need of the column.
        TFitColumn Fit;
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
    // The key columns the values of a row are checked in (CheckKeyValues); set by Prepare.
    std::vector<size_t> KeyIndexes;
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
    std::string LowerText;  // AppendValueLiteral's trimmed, lower-cased date text, kept for its buffer
    std::string Bytes;      // AppendValueLiteral's decoded binary value, kept for its buffer
    // The dialect's literals cannot take a value holding a NUL: its texts hold none
    // (NulInTexts false), or its literals have no form for it. Set with the dialect.
    bool RefusesNulLiterals = false;
    bool NulInTexts = true;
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
    // source (see TSqlCreator::IsNullFor). Raises as SubstituteValue does; out then holds a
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

// The number inside parentheses: "NumberInt(5)" and "NumberLong(5)" give "5"; accounting
// notation "(12.50)" and "$(12.50)" keep their negative sign ("-12.50", "$-12.50"); a text without
// "(" is returned unchanged.
std::string UnwrapParenthesizedNumber(const std::string& value);

}  // namespace quorlix
