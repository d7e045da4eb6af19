#pragma once
// Stateless helpers for data-set fields, cell values, column type texts and connections: which field
// types count as binary, text, date, number or string, which cell texts count as empty, how a column
// name becomes an SQL parameter name, and how a connection is described in one line.
//
// Text comparisons are exact byte comparisons unless stated "ignoring case" (ASCII letters only).
#include <string>
#include <string_view>

#include "platform/dac/UFieldTypes.h"

namespace quorlix {

class TField;
class TUniConnection;
class TUniDataSet;

bool IsBlobFieldType(TFieldType t);        // ftVarBytes, ftBlob, ftGraphic, ftOraBlob
bool IsMemoFieldType(TFieldType t);        // ftMemo, ftFmtMemo, ftOraClob, ftWideMemo
bool IsLobFieldType(TFieldType t);         // either of the two above
bool IsDateTimeFieldType(TFieldType t);    // ftDate, ftTime, ftDateTime, ftTimeStamp
bool IsDateOrTimeFieldType(TFieldType t);  // ftDate, ftTime, ftDateTime
// ftSmallint, ftInteger, ftWord, ftFloat, ftCurrency, ftBCD, ftAutoInc, ftLargeint.
bool IsNumericFieldType(TFieldType t);
// The columns the table writers fill with numbers (an empty value is NULL there): the numeric
// types above and ftFMTBcd, the exact decimal that the providers give NUMERIC and DECIMAL columns.
bool IsNumberColumnFieldType(TFieldType t);
// Those that take a 32-bit integer: ftSmallint, ftInteger, ftWord, ftAutoInc.
bool IsInt32FieldType(TFieldType t);
bool IsStringFieldType(TFieldType t);  // ftString, ftFixedChar, ftWideString
bool IsGuidFieldType(TFieldType t);    // ftGuid

// True when the (lower-case) type text contains "varchar", "(" and ")".
bool IsSizedVarcharType(std::string_view typeText);
// The text between "{" and "}" when it starts and ends with them; otherwise unchanged.
std::string StripBraces(std::string_view text);
// Exactly "null" or "(null)".
bool IsNullText(std::string_view text);
// Empty, "-", "--", "null", or ignoring case "N/A", "NA", "NAN".
bool IsEmptyValueText(std::string_view text);
// Empty, "-", "--", "null", ignoring case "N/A", "NA", or exactly one of the zero dates
// "1899-12-31", "1899-12-31 00:00:00", "0000-00-00 00:00:00.0", "00-00-0000", "0/0/0 0:0:0.0".
bool IsEmptyOrZeroDateText(std::string_view text);

// ftDate as "yyyy-mm-dd", ftTime as "hh:nn:ss", ftDateTime as "yyyy-mm-dd hh:nn:ss"; every other
// field, and a null value of any type, its AsString (so a null date is the empty text).
std::string FieldValueToText(const TField& field);

// "Postgres", "MsSql", "Mysql", "Sqlite" or "DBF" when the lower-cased name contains "postgres",
// "sql server", "mysql", "sqlite" or "dbf" (tested in this order); any other name unchanged.
std::string GetDBTypeShortName(std::string_view dbTypeName);

// An SQL parameter name for a column name: "p_" + the cleaned name cut to 26 bytes + "_0", at most
// 30 bytes. Blanks, "'" and the characters . - : " \ ? | ` ~ ! @ # $ % ^ & * ( ) [ ] < > become "_",
// CR and LF are removed, and the text from the first "/" on is dropped; any other character that
// is not a letter, a decimal digit or "_" also becomes "_", so the result is always one parameter
// token. Letters beyond ASCII are kept, and the cut never splits a UTF-8 character.
// "Order Date/Time" gives "p_Order_Date_0".
std::string MakeParamName(std::string_view columnName);

// user + "@" + server + ":" + port + ":" + database, leaving out the parts that are not set, without
// a final ":".
std::string DescribeConnection(const TUniConnection& connection);
// A connection whose provider is reopened after a script (TProviderInfo::ReopenAfterScript: DBF,
// so that it sees the files written since) is closed and opened again; any other is left alone.
void ReconnectIfDBF(TUniConnection& connection);
// Display formats of the numeric fields: integer kinds and auto-increment "#0", ftFloat "#0." and
// 14 "#", ftBCD "#0." and as many "#" as the field's Size (its decimals); other fields unchanged.
void SetNumericDisplayFormats(TUniDataSet& dataSet);

}  // namespace quorlix
