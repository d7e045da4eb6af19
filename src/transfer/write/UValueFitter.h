#pragma once
// The rules by which a value of the source fits a column of the target, kept in one place for
// every write method (bound parameters, parameter arrays, the bulk loader, the literals of
// statements and of the SQL script): what is NULL, how a number, date or Boolean text is read and
// written for its column, which values go as bytes or as numbers, and which values a column cannot
// hold, refused by the value and the column's name rather than stored as something else.
//
// The free functions take what they need of a column (TFitColumn) or only the value's text; they
// keep no state. TValueFitter holds what the rules need of each column of one target (its kinds,
// NULL text, date format, what the source gives there), the column's number format (kept in the
// column description), the target's date parser and its dialect's answers; it builds no statement
// text. Errors are EConvertError with a message naming the value and the column (a row without its
// key an Exception naming the key columns); the row fails, the rows after it go on.
//
// Every write method asks the same entry points: IsNull, TakeBytes, FitBoolean, FitNumberValue and
// FitDateValue (the bulk loader FitDateTime); the literals of statements and of the SQL script come
// from TSqlCreator::AppendValueLiteral, which asks them too. What a column holds by its declared
// type (TColumnCapacity, db/dialect/UColumnCapacity.h) is checked by FitNumberText,
// NonFiniteLiteral, ParseBoolean, CheckText / CheckTextLength / CheckTextRule, TakeBytes,
// CheckFraction, CheckDateYears, CheckTimeOfDay and CheckDateRange.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/dialect/UColumnCapacity.h"
#include "platform/dac/UFieldTypes.h"
#include "platform/rtl/UDateUtils.h"

namespace quorlix {

class TDateFormatParser;
class TDBHelper;
class TFieldProperties;
class TJsonDocument;
struct TDateTextParts;
class TNumberFormatParser;
class TStringList;

// What the rules need to know of a column.
struct TFitColumn {
    std::string Name;
    TFieldType Type = ftUnknown;
    // The type as the table declares it, in lower case (empty where the catalog gave none).
    std::string DeclaredType;
    // The column's number rules (DescribeFitColumn), read once.
    bool ExactNumber = false;  // an integer or decimal column: digits exactly, no exponent form
    // What the column holds by its declared type: text lengths, a number's digits and range, the
    // digits of a second (the dialect's GetColumnCapacity; ReadColumnCapacity without one).
    TColumnCapacity Capacity;
    // An empty text of the source is NULL here: a type without an empty value (EmptyIsNullIn).
    bool EmptyIsNull = false;

    // The rest is set by TValueFitter from the target's column description.
    // The column's kind by the description's lists (TSqlCreator::ClassifyFields); Boolean by its
    // field type.
    bool DateTime = false, Number = false, Boolean = false;
    bool Float = false;     // a floating-point number column
    bool DateOnly = false;  // a date column of a kind whose date columns take no time of day
    bool TimeOnly = false;  // a time column of a kind whose time columns take no date
    // A date column of texts that no format reads (none in DestFields, or "Auto Detect"), not of
    // the source's own dates.
    bool Unformatted = false;
    // Such a column whose texts the program reads itself before the server sees them, since the
    // kind's server would read them by rules of its own (TDBHelper::RefusesDoubtfulDateTexts).
    bool ReadsUnformattedDates = false;
    bool Binary = false;  // a binary column (IsBinaryFieldType)
    // A column that takes each value as it is (ftVariant: SQLite's columns without a type and
    // ANY): a number is written as a number, binary data as bytes, anything else as text.
    bool Variant = false;
    bool HasNullText = false;
    std::string NullText;  // the DestFields NULL text, upper-cased
    // The DestFields date format in the kind's spelling (TDateFormatParser::SettingFormat); empty
    // for a column of the source's own dates, which no format reads.
    std::string DateFormat;
    // The detector layout of that format (TDateFormatParser::SettingLayout), by which values are
    // read; empty where it names none.
    std::string DateLayout;
};

// An optional sign, digits with at most one ".", an optional exponent; at least one digit.
bool IsNumberLiteral(const std::string& text);

// text is a UUID as PostgreSQL reads one: 32 hexadecimal digits (either letter case), a "-" after
// any group of four of them but the last, the whole in braces or not.
bool IsUuidText(std::string_view text);

// The column's facts taken from its field type and declared type.
TFitColumn DescribeFitColumn(const std::string& name, TFieldType type, const std::string& declaredType);

// The column's type has no empty value, so an empty text of the source (a null or missing field)
// is NULL there: binary columns, UUIDs, JSON, PostgreSQL enums and arrays, MySQL enums and sets.
bool EmptyIsNullIn(TFieldType type, std::string_view declaredType);

// A number literal (sign, digits, one ".", an exponent) written without its exponent, exactly:
// "12345678901234567890123E+3" -> "12345678901234567890123000", "1.5e-3" -> "0.0015". A text
// without an exponent, or whose plain form would be absurdly long, comes back unchanged.
std::string PlainNumberText(std::string_view number);

// The whole number (0 to 2^64-1) of a column of bits (TColumnCapacity::Bits) whose text
// FitNumberValue gives as number ("3", "3.0", "3e0"). Raises EConvertError naming value where it
// is no such number.
uint64_t BitsNumber(std::string_view number, std::string_view value);
// That number as the column's binary value: its bytes, most significant first, without the zero
// bytes before the first that is not ("\x03" for 3, "\x01\x00" for 256; "\x00" for 0).
std::string BitsBytes(std::string_view number, std::string_view value);

// number (the value's number text, "." as its point) as an exact column takes it: without its
// exponent, and with no more digits after the point than the column holds ("5.0" is 5 in an
// integer column, "1.500" is 1.50 in a column of scale 2; "0E-6176" is 0). Raises EConvertError naming
// value (as the source gave it) and the column when the column's capacity (TColumnCapacity) cannot
// hold the number exactly: a fraction it would round away (1E-6176 in an integer column), digits
// below its negative scale (12345 in numeric(5,-2)), more digits before the point than its
// precision leaves, a number beyond the type's range (200 in a TINYINT, 0.125 in money). Columns of
// floating-point type get number unchanged, after the same checks where their type declares digits
// (DOUBLE(10,2)).
std::string FitNumberText(const TFitColumn& column, const std::string& number, const std::string& value);

// Raises EConvertError naming the column and the value (cut short in the message) when value, a
// text, is longer than the column holds (Capacity: characters, bytes): a text is never cut, nor
// are its trailing blanks, tabs or line feeds dropped.
void CheckTextLength(const TFitColumn& column, std::string_view value);

// Binary data of the source is no number: raises EConvertError naming the column.
[[noreturn]] void RefuseBinaryInNumber(const TFitColumn& column);

// The number inside MongoDB's wrappers: "NumberInt(5)" and "NumberLong(5)" give "5"; any other
// text is returned unchanged (accounting notation "(5)" is no number format: the fitter refuses
// it, see TValueFitter::FitNumber).
std::string UnwrapParenthesizedNumber(const std::string& value);

// "NaN", "Infinity" or "-Infinity" when text (trimmed, any letter case) names a number that is
// not finite ("nan", "inf", "+Infinity", "-INF", ...); empty otherwise.
std::string NonFiniteWord(const std::string& text);

// A value of a Boolean column that stands for NULL: empty, "null", "(null)" or "N/A" (any
// letter case).
bool IsNullBooleanText(std::string_view value);

// A value holding the character NUL (U+0000).
bool HoldsNul(std::string_view value);

// text is exactly that of an integer of 64 bits ("12", "-7"; not "007" or "+1") or the shortest
// text of a double ("0.1", "1e+20"), so that it reads back as the same text; isInteger tells which.
bool IsExactNumberText(std::string_view text, bool& isInteger);

// The DestFields date format (as the session gives it) of selected column index of the column
// description, none for a column of the source's own dates (dateSourceColumns, see
// TValueFitter::DateSourceColumns): the format that column's values are read by, and the format of
// its string-to-date expression (TSqlParamHandler).
std::string ColumnDateSetting(const TFieldProperties& fieldProperties, size_t index,
                              const std::vector<bool>& dateSourceColumns);

// The number of a value that TValueFitter::TakesNumber takes, as it told (isInteger): an integer
// of 64 bits, or a double ("-0", "INF" and "-INF" among them), which a column that takes any value
// stores as such.
struct TTakenNumber {
    bool IsInteger = false;
    int64_t Integer = 0;
    double Double = 0;
};
TTakenNumber ReadTakenNumber(std::string_view value, bool isInteger);

// What a value of a number column is written as (TValueFitter::FitNumberValue).
struct TNumberValue {
    enum TKind { Null, NonFinite, Number };
    TKind Kind = Null;
    // NonFinite: "NaN", "Infinity" or "-Infinity"; Number: the number text fitted to the column.
    std::string Text;
};

// The rules of one target's columns. Column index i means entry i of the column description's
// SelectedFieldNames (and of HexBytesColumns, NumberSourceColumns, DateSourceColumns and its
// NumberFormats).
//
// Life: SetTarget once the description and the dialect are known (again when either changes),
// Prepare before the values of a statement (the column facts are taken then; a column the last
// Prepare did not see is described on first use), then the rules in any order. Not thread-safe:
// the date and number parsers keep the value being read.
class TValueFitter {
public:
    TValueFitter();
    ~TValueFitter();
    TValueFitter(const TValueFitter&) = delete;
    TValueFitter& operator=(const TValueFitter&) = delete;

    // Entry i: selected column i receives binary data of the source, each value written as
    // hexadecimal digits (two per byte). Into a binary column of the target (IsBinaryFieldType)
    // or one that takes any value (ftVariant) such a value goes as its bytes, into any other
    // column as the text it is. Set by the writer from the source's columns, for each item of a
    // several-to-one run anew; read at every value.
    std::vector<bool> HexBytesColumns;
    // A null of the source differs from an empty value (IsNull's sourceNull) in some column: one
    // that receives binary data of the source (HexBytesColumns), or one that takes any value
    // (ftVariant), where a null is NULL and an empty text a text; and, where the source marks its
    // nulls (SourceMarksNulls), a binary column (an empty string is no bytes there) and the key of
    // a keyed load (a null key matches no row, an empty text key does). Only then does a writer
    // take the source's null marks. Asked once the target's columns are known (after BeforeWork).
    bool TakesSourceNulls();
    // The source tells its nulls from empty values (TDataReader::MarksNulls): set by the writer.
    // Without it an empty text is NULL in a binary column, as a source without marks gives a null.
    bool SourceMarksNulls = false;
    // Entry i: selected column i receives numbers of the source (TDataReader::IsNumberColumn),
    // which a column that takes any value (ftVariant) stores as numbers; set like HexBytesColumns.
    std::vector<bool> NumberSourceColumns;
    // Entry i: the source gives dates of its own in selected column i (MongoDB dates, written as
    // "yyyy-mm-dd hh:nn:ss.zzz" in UTC). A column's date format reads date texts only: such a
    // column is written by that layout whatever format the column has. Set by the writer as
    // HexBytesColumns is; read at Prepare.
    std::vector<bool> DateSourceColumns;
    // The source writes NULL as the text "null" (or "(null)"), as a database table source does;
    // set by the writer from the source (TDataReader::GivesNullAsText). A MongoDB source gives a
    // null or missing field as an empty text, so there "null" is a string like any other.
    bool NullWordIsNull = true;

    std::unique_ptr<TNumberFormatParser> NumberFormatParser;
    // The date parser of the description's database type; the base parser until SetTarget.
    std::unique_ptr<TDateFormatParser> DateFormatParser;

    // The column description (not owned; null for none) and the dialect of its database type
    // (not owned, null for a type without one; the holder keeps it while the fitter is used).
    // The date parser is made anew when the database type differs from the one it was made for.
    void SetTarget(TFieldProperties* fieldProperties, const TDBHelper* dialect);
    // The date parser's caches emptied, the columns described anew. keyColumns: the selected
    // columns of the key, in key order, whose values CheckKeyValues checks (none: no check).
    void Prepare(std::vector<size_t> keyColumns);
    // The facts of column index (described on first use when the last Prepare did not see it).
    const TFitColumn& Column(int index);

    // NULL: the column's NULL text (any letter case), the source's NULL word (NullWordIsNull),
    // and an empty text in a column whose type has no empty value (binary, UUID, JSON, enum,
    // array). Number, date and Boolean columns add their own empty texts (FitNumberValue,
    // FitDateValue, FitBoolean). Where the source gives binary data (HexBytesColumns) an empty
    // text is binary data of no bytes, an empty value, unless sourceNull: the source marks it as
    // its null (TDataReader::ValueIsNull), which is NULL in a binary column. So is an empty text
    // of another field in a binary column where the source marks its nulls (SourceMarksNulls): an
    // empty string there is no bytes.
    bool IsNull(int index, std::string_view value, bool sourceNull = false);
    // Whether value is written as NULL in column index by any write method (IsNull, and the empty
    // texts of number, date and Boolean columns), or is a null of the source (sourceNull), which a
    // key never matches, not even in a text column, where it is written as the empty text.
    bool IsNullKeyValue(int index, const std::string& value, bool sourceNull = false);
    // Raises an Exception naming the key columns (of the last Prepare) whose value in values (one
    // text per selected column) would be written as NULL, as such a row matches no row (or, for
    // an upsert, would be added again on every run). Nothing without key columns. marks: the
    // row's null marks of the source (entry i for column i, see IsNull), or null for none.
    void CheckKeyValues(const TStringList& values, const std::vector<bool>* marks = nullptr);

    // Whether value of column index goes as bytes (see HexBytesColumns); bytes then holds them.
    // False for a value that is no hexadecimal text (a value of another type in the same field).
    // Raises EConvertError naming the column when the bytes are more than it holds.
    bool TakeBytes(int index, std::string_view value, std::string& bytes);
    // A value of column index that goes as text (any column but those of numbers, dates, Booleans
    // and bytes): raises as CheckTextLength where it is longer than the column holds, and raises
    // EConvertError naming the value and the column where it is no text of the column's type
    // (TColumnCapacity::Text: no JSON text, no UUID, no member of an ENUM, members of a SET not
    // each once in their declared order).
    void CheckText(int index, std::string_view value);
    // Whether value of column index, a column that takes each value as it is (ftVariant), goes as
    // a number: the column receives numbers of the source (NumberSourceColumns) and the text is
    // an exact number text (IsExactNumberText), a negative zero ("-0") or a number that is not
    // finite ("INF", "-INF"; a NaN raises as NonFiniteLiteral where the target keeps none);
    // isInteger tells which. Any other value goes as its text (texts that look like numbers too).
    bool TakesNumber(int index, std::string_view value, bool& isInteger);

    // The Boolean of a value for column index: "True"/"False" in any case, an integer (0 is false)
    // or a Boolean word of the number formats ("yes", "no", ...). Raises EConvertError otherwise.
    bool ParseBoolean(int index, const std::string& value);
    // A value of a Boolean column: false for NULL (IsNullBooleanText), else true with out set
    // (ParseBoolean).
    bool FitBoolean(int index, const std::string& value, bool& out);

    // The number text of value for column index; target "SQL" for literals, "DB" for parameter
    // values. The column's number format is detected on its first value and kept in the column
    // description until TFieldProperties::ResetNumberFormats. Raises EConvertError naming the
    // value and the column when a separator of value is neither the format's point nor a
    // thousands separator.
    std::string ParseNumber(int index, const std::string& value, const std::string& target);
    // The number text of value (trimmed) for column index, fitted to the column: binary data of
    // the source refused, MongoDB's wrappers unwrapped, read by the column's number format
    // (ParseNumber) and then written as an exact column takes it (FitNumberText). A text in a
    // notation that no number format gives fails with EConvertError naming it and the column:
    // parentheses ("(5)", "$(3)"), a percent sign ("5%"), and whatever does not read as a plain
    // number after its format's conversion ("0x1F", "1F" being a hexadecimal number).
    std::string FitNumber(int index, const std::string& value, const std::string& target);
    // The target's literal of a number that is not finite (word as NonFiniteWord gives it, see
    // TDBHelper::GetNonFiniteLiteral); raises EConvertError naming the value and the column when
    // the target cannot store it.
    std::string NonFiniteLiteral(int index, const std::string& value, const std::string& word);
    // A value of number column index (line breaks as blanks, trimmed): a number that is not
    // finite where the target stores it (raises where it does not), before the empty texts ("",
    // "-", "--", "null", "N/A", "NA", any letter case), which are NULL; else the fitted number
    // (FitNumber). For target "SQL" the number must be a number literal (else EConvertError
    // naming the value and the column); a plain number of a column read as plain numbers is its
    // own text, without a second reading. sourceNull: the source marks value as its null (see
    // IsNull); where the source marks its nulls (SourceMarksNulls), an empty value of a column of
    // binary data of the source that is not so marked is binary data of no bytes, refused as
    // binary data is (RefuseBinaryInNumber).
    TNumberValue FitNumberValue(int index, const std::string& value, const std::string& target,
                                bool sourceNull = false);

    // Raises EConvertError naming the character and column index: the target's texts cannot hold
    // it, or (inLiteral) its statements have no literal form for it.
    [[noreturn]] void RefuseNul(int index, bool inLiteral) const;
    // Raises as RefuseNul where a statement literal of the target cannot carry value (it holds a
    // NUL that the target's texts or literals cannot take).
    void CheckLiteralNul(int index, std::string_view value) const;

    // Raises EConvertError naming the value, the format and the column when the column has a
    // format of its own and value does not read by it whole (a time of day beside a format without
    // one, a date in another layout), or names a day or a time of day that does not exist
    // ("29.02.2023" by "dd.mm.yyyy").
    void CheckDateText(int index, const std::string& value);
    // text, a date text of column index, as the program reads it before the server does where no
    // format reads it (TFitColumn::ReadsUnformattedDates: ReadUnformattedDate, which raises
    // EConvertError naming the value and the column for a text it refuses); unchanged elsewhere.
    void ReadUnformattedDateText(int index, std::string& text);
    // The date text of value for column index, read by its date format: CheckDateText, then the
    // target's form of it (TDateFormatParser::ConvertValue).
    std::string ConvertDateValue(int index, const std::string& value);
    // A converted date text as column index takes it: a date column of a kind whose date columns
    // refuse a time of day (TDBHelper::DateColumnsTakeDateOnly) gets the date part of
    // "yyyy-mm-dd hh:nn:ss...", a time column of a kind whose time columns refuse a date
    // (TDBHelper::TimeColumnsTakeTimeOnly) its time of day; any other text stays as it is.
    void FitDateText(int index, std::string& text);
    // A value of date column index (line breaks as blanks, trimmed): false for NULL (an empty or
    // zero date text, IsEmptyOrZeroDateText, "null" in any letter case); else true and out holds
    // the text the column takes: ReadUnformattedDateText, ConvertDateValue, the whole ISO date
    // where the kind pads one (TDBHelper::PadsIsoDates), FitDateText. Raises EConvertError naming
    // the value and the column for a time of day without a date in a date or date-time column
    // (CheckDateTakesText), and for fractions of a second the column does not keep (CheckFraction).
    bool FitDateValue(int index, std::string_view value, std::string& out);
    // A value of date column index as a date-time (the bulk loader's values): false for NULL (as
    // FitDateValue); else CheckDateText and the date-time by the column's format. A column without
    // one (or "Auto Detect") reads a text as ReadUnformattedDate gives it, on every kind, since the
    // program reads it here: an ISO text as it stands (a UTC offset as its UTC time) and any other
    // text by the layout detected from its first value that has a known layout, kept until
    // Prepare. Raises EConvertError for a text that does not read or that ReadUnformattedDate
    // refuses, and as FitDateValue for a value the column cannot hold.
    bool FitDateTime(int index, std::string_view value, TDateTime& out);
    // Raises EConvertError naming value and column index when value is a time of day alone
    // ("13:14:15") and the column holds dates (ftDate, ftDateTime, ftTimeStamp): no date of it
    // would be the value's.
    void CheckDateTakesText(int index, std::string_view value);
    // Raises EConvertError naming value and column index when the date text converted (its
    // digits after the seconds' point) has more significant digits of a second than the column
    // keeps (Capacity.FractionDigits): the server would round it into another second.
    void CheckFraction(int index, std::string_view converted, std::string_view value);
    // Raises EConvertError naming value and column index when value is a time of day alone that
    // does not exist ("25:00:00", "13:00 pm") and the column holds times of day
    // (Capacity.TimeOfDay).
    void CheckTimeOfDay(int index, std::string_view value);
    // Raises EConvertError naming value and column index when value is a date of the source
    // outside the years 1 to 9999, which the source gives as its Extended JSON
    // ({ "$date" : "10000-01-01T00:00:00Z" }): no date column takes it as a date.
    void CheckDateYears(int index, std::string_view value);
    // Raises EConvertError naming value and column index when the date is outside the range of
    // the column's type (Capacity.MinDateTime, MaxDateTime: MySQL's TIMESTAMP). The date is the
    // text converted (ISO, or else read by the column's format), or stamp where given.
    void CheckDateRange(int index, std::string_view converted, const std::string& value,
                        const TDateTime* stamp = nullptr);

private:
    void Describe();
    // The source gives binary data in column index (HexBytesColumns).
    bool IsBinarySource(int index) const;
    // An empty text is NULL in column index (see IsNull).
    bool EmptyIsNullAt(int index, bool sourceNull);
    // value with its line breaks as blanks, trimmed, in buffer where it has line breaks.
    static std::string_view DateText(std::string_view value, std::string& buffer);
    // A date text (as DateText gives it) that is NULL.
    static bool IsNullDateText(std::string_view text);
    // A number text (line breaks as blanks, trimmed) that is NULL: an empty text, and no number
    // that is not finite.
    static bool IsNullNumberText(const std::string& text);
    // Raises the refusal of a value of number column index that is no number.
    [[noreturn]] void RefuseNumberText(int index, const std::string& value);
    // value is a time of day alone (h:nn, h:nn:ss, h:nn:ss.zzz, with or without am/pm): parts
    // holds its hour (of 24; "99" for an hour a 12-hour clock lacks), minutes, seconds, fraction.
    static bool ReadTimeAlone(std::string_view value, TDateTextParts& parts);
    // CheckText's check of the column's TColumnCapacity::Text.
    void CheckTextRule(const TFitColumn& column, std::string_view value);
    // The date-time of a date text (FitDateTime's reading).
    void ReadDateTime(int index, const std::string& text, TDateTime& out);
    const TFieldProperties& Props() const;
    const std::string& ColumnName(int index) const;

    TFieldProperties* FieldProperties = nullptr;  // not owned
    const TDBHelper* Dialect = nullptr;           // not owned
    std::string DBTypeOfParser;
    bool HasParser = false;
    // The dialect's literals cannot take a value holding a NUL: its texts hold none (NulInTexts
    // false), or its literals have no form for it.
    bool RefusesNulLiterals = false;
    bool NulInTexts = true;
    std::vector<TFitColumn> Columns;
    // The description the columns were taken from (described anew when it was left).
    const TFieldProperties* DescribedFor = nullptr;
    std::vector<size_t> KeyColumns;
    // Per column: the layout FitDateTime detected for a column without a format.
    std::vector<std::string> DetectedFormats;
    std::string Buffer;                   // DateText's, kept between values
    std::unique_ptr<TJsonDocument> Json;  // CheckTextRule's, made at its first JSON text
};

}  // namespace quorlix
