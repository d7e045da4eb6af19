/*
 * Table-driven checks of the per-database date format parsers that test::NewDateFormatParser
 * builds from a kind name. ConvertFormat respells a detector format in the kind's own tokens, and
 * GetDBFormatExpression turns that respelled format into either a bare format or an SQL expression
 * for a field type. ConvertValue rewrites a value when the kind registers its format, then cleans
 * it up; RewriteValue runs that rewrite step alone through the CurrentValue and CurrentFormat
 * fields. Further tests fix how many rewrite formats each kind registers, which texts count as
 * canonical dates, and how Oracle handles SYSDATE.
 */
#include <gtest/gtest.h>

#include "DateParserKinds.h"
#include "platform/rtl/URegExpr.h"

namespace quorlix {
namespace {

using test::NewDateFormatParser;

struct TKindCase {
    const char* Kind;
    const char* In;   // detector format, or value
    const char* Out;  // DB format, or converted value
};

// Printing Kind and In lets gtest show a failing parameter by its case instead of as raw bytes.
std::ostream& operator<<(std::ostream& os, const TKindCase& c) { return os << c.Kind << ": " << c.In; }

// Detector formats use lower-case tokens, and each kind respells them in its own way. Access, DBF,
// SQL Server and InterBase drop the 24 of hh24 and turn fff into nnn. DB2 and Oracle use upper
// case, with FF and a digit count. MySQL uses % codes, and PostgreSQL writes three fraction digits
// as MS and six as US. Oracle and PostgreSQL quote a literal T, while SQLite and ODBC keep the
// detector spelling as it is.
const TKindCase kConvertFormat[] = {
    {"Access", "yyyy-mm-dd hh24:mi:ss.fff", "yyyy-mm-dd hh:mi:ss.nnn"},
    {"Access", "mm/dd/yyyy hh:mi:ss AM", "mm/dd/yyyy hh:mi:ss AM"},
    {"Access", "yyyy-mm-ddThh24:mi:ssTZR", "yyyy-mm-ddThh:mi:ssTZR"},
    {"Access", "Excel DateTime", "Excel DateTime"},
    {"DBF", "hh24:mi:ssfff", "hh:mi:ssnnn"},
    {"SQL Server", "yyyy-mm-dd hh24:mi:ss.ffffff", "yyyy-mm-dd hh:mi:ss.nnnnnn"},
    {"InterBase", "yyyy-mm-dd hh24:mi", "yyyy-mm-dd hh:mi"},
    {"DB2", "yyyy-mm-dd hh24:mi:ss.fff", "YYYY-MM-DD HH24:MI:SS.FF3"},
    {"DB2", "mm/dd/yyyy hh:mi:ss AM", "MM/DD/YYYY HH:MI:SS AM"},
    {"DB2", "yyyy-mm-ddThh24:mi:ssTZR", "YYYY-MM-DDTHH24:MI:SSTZR"},
    {"DB2", "Excel DateTime", "EXCEL DATETIME"},
    {"DB2", "yyyy-mm-dd hh24:mi:ss.fffffffff", "YYYY-MM-DD HH24:MI:SS.FF9"},
    {"MySQL", "yyyy-mm-dd hh24:mi:ss.fff", "%Y-%m-%d %H:%i:%s.%f"},
    {"MySQL", "mm/dd/yyyy hh:mi:ss AM", "%m/%d/%Y %h:%i:%s %p"},
    {"MySQL", "yyyy-mm-ddThh24:mi:ssTZR", "%Y-%m-%dT%H:%i:%sTZR"},
    {"MySQL", "Excel DateTime", "Excel DateTime"},
    {"MySQL", "dy, dd mon yyyy", "%w, %d %M %Y"},
    {"Oracle", "yyyy-mm-dd hh24:mi:ss.fff", "YYYY-MM-DD HH24:MI:SS.FF3"},
    {"Oracle", "mm/dd/yyyy hh:mi:ss AM", "MM/DD/YYYY HH:MI:SS AM"},
    {"Oracle", "yyyy-mm-ddThh24:mi:ssTZR", "YYYY-MM-DD\"T\"HH24:MI:SSTZH:TZM"},
    {"Oracle", "Excel DateTime", "EXCEL DATETIME"},
    {"Oracle", "yyyy-mm-ddZ", "YYYY-MM-DD\"Z\""},
    {"PostgreSQL", "yyyy-mm-dd hh24:mi:ss.fff", "YYYY-MM-DD HH24:MI:SS.MS"},
    {"PostgreSQL", "mm/dd/yyyy hh:mi:ss AM", "MM/DD/YYYY HH:MI:SS AM"},
    {"PostgreSQL", "yyyy-mm-ddThh24:mi:ssTZR", "YYYY-MM-DD\"T\"HH24:MI:SSTZR"},
    {"PostgreSQL", "Excel DateTime", "EXCEL DATETIME"},
    {"PostgreSQL", "yyyy-mm-dd hh24:mi:ss.ffffff", "YYYY-MM-DD HH24:MI:SS.US"},
    {"PostgreSQL", "Cannot Detect", "CANNOT DETECT"},
    {"Redshift", "yyyy-mm-ddThh24:mi:ss.fff", "YYYY-MM-DD\"T\"HH24:MI:SS.MS"},
    {"SQLite", "yyyy-mm-dd hh24:mi:ss.fff", "yyyy-mm-dd hh24:mi:ss.fff"},
    {"ODBC", "dd/mm/yyyy", "dd/mm/yyyy"},
};

class ConvertFormat : public ::testing::TestWithParam<TKindCase> {};

// A fresh parser per row, so no case sees a parser that another case has used.
TEST_P(ConvertFormat, SpellsTheFormatInTheTargetsTokens) {
    auto parser = NewDateFormatParser(GetParam().Kind);
    const std::string once = parser->ConvertFormat(GetParam().In);
    EXPECT_EQ(once, GetParam().Out);
    // Converting a DB format again changes nothing (a quoted T keeps one pair of quotes).
    EXPECT_EQ(parser->ConvertFormat(once), once);
}

// Each row of kConvertFormat becomes one test under the Kinds prefix, numbered by its position in
// the array.
INSTANTIATE_TEST_SUITE_P(Kinds, ConvertFormat, ::testing::ValuesIn(kConvertFormat));

struct TExpressionCase {
    const char* Kind;
    const char* DetectorFormat;  // converted by the kind first
    TFieldType FieldType;
    // Either a bare format or, for Oracle, an SQL expression in which ParamName marks where the
    // bound value goes.
    const char* Out;
};

std::ostream& operator<<(std::ostream& os, const TExpressionCase& c) {
    return os << c.Kind << ": " << c.DetectorFormat;
}

// Oracle wraps a format that does not fit the field type. The value is parsed with
// TO_TIMESTAMP_TZ, when there is a zone, or TO_TIMESTAMP, printed with to_char in a fixed layout,
// then read back with TO_DATE for ftDateTime or TO_TIMESTAMP with FF6 for ftTimeStamp. A format
// that fits, such as FF6 for ftTimeStamp or DD/MM/YYYY for ftDate, comes back bare. DB2, MySQL,
// PostgreSQL and Redshift give bare formats with their zone tokens dropped.
const TExpressionCase kExpressions[] = {
    {"Oracle", "yyyy-mm-ddThh24:mi:ssTZR", ftDateTime,
     "TO_DATE(to_char(TO_TIMESTAMP_TZ(ParamName,'YYYY-MM-DD\"T\"HH24:MI:SSTZH:TZM'),'YYYY-MM-DD "
     "HH24:MI:SS'),'YYYY-MM-DD HH24:MI:SS')"},
    {"Oracle", "yyyy-mm-ddThh24:mi:ssTZR", ftTimeStamp,
     "TO_TIMESTAMP(to_char(TO_TIMESTAMP_TZ(ParamName,'YYYY-MM-DD\"T\"HH24:MI:SSTZH:TZM'),'YYYY-MM-DD "
     "HH24:MI:SS.FF6'),'YYYY-MM-DD HH24:MI:SS.FF6')"},
    {"Oracle", "yyyy-mm-dd hh24:mi:ss.ffffff", ftTimeStamp, "YYYY-MM-DD HH24:MI:SS.FF6"},
    {"Oracle", "yyyy-mm-dd hh24:mi:ss.ffffff", ftDateTime,
     "TO_DATE(to_char(TO_TIMESTAMP(ParamName,'YYYY-MM-DD HH24:MI:SS.FF6'),'YYYY-MM-DD "
     "HH24:MI:SS'),'YYYY-MM-DD "
     "HH24:MI:SS')"},
    {"Oracle", "Excel DateTime", ftDateTime, "YYYY-MM-DD HH24:MI:SS"},
    // A quote of a format inside an expression cannot end its literal.
    {"Oracle", "yyyy-mm-dd hh24:mi:ss.fff'x", ftDateTime,
     "TO_DATE(to_char(TO_TIMESTAMP(ParamName,'YYYY-MM-DD HH24:MI:SS.FF3''X'),'YYYY-MM-DD "
     "HH24:MI:SS'),'YYYY-MM-DD "
     "HH24:MI:SS')"},
    {"Oracle", "dd/mm/yyyy hh24:mi:ss') TZR", ftTimeStamp,
     "TO_TIMESTAMP(to_char(TO_TIMESTAMP_TZ(ParamName,'DD/MM/YYYY HH24:MI:SS'') TZH:TZM'),'YYYY-MM-DD "
     "HH24:MI:SS.FF6'),'YYYY-MM-DD HH24:MI:SS.FF6')"},
    {"Oracle", "dd/mm/yyyy", ftDate, "DD/MM/YYYY"},
    {"DB2", "yyyy-mm-ddThh24:mi:ss.fffZ", ftDateTime, "YYYY-MM-DD HH24:MI:SS.FF3"},
    {"DB2", "Excel Date", ftDateTime, "YYYY-MM-DD"},
    {"DB2", "yyyy-mm-dd hh24:mi:ss UTC", ftDateTime, "YYYY-MM-DD HH24:MI:SS UTC"},  // the T of UTC stays
    {"DB2", "dd/mon/yyyy:hh24:mi:ss TZR", ftDateTime, "DD/MON/YYYY:HH24:MI:SS"},
    {"MySQL", "dy, dd mon yyyy hh24:mi:ss TZR", ftDateTime, "%d %M %Y %H:%i:%s"},
    {"MySQL", "yyyy/mm/dd AM hh:mi:ss", ftDateTime, "%Y/%m/%d %h:%i:%s %p"},
    {"MySQL", "Excel DateTime", ftDateTime, "%Y-%m-%d %H:%i:%s"},
    {"MySQL", "Excel Time", ftTime, "%H:%i:%s"},
    {"MySQL", "ISODate", ftDateTime, "%Y-%m-%dT%H:%i:%s.%f"},
    {"MySQL", "dy mon dd yyyy hh24:mi:ss GMTTZR", ftDateTime, "%M %d %Y %H:%i:%s GMT"},
    {"MySQL", "yyyymm", ftDate, "%Y%m%d"},
    {"MySQL", "hh24:mi:ss AM", ftTime, "%h:%i:%s %p"},
    {"PostgreSQL", "ISODate", ftDateTime, "YYYY-MM-DD\"T\"HH24:MI:SS.MS"},
    {"PostgreSQL", "Excel Time", ftTime, "HH24:MI:SS"},
    {"PostgreSQL", "yyyy-mm-dd hh24:mi:ssTZR", ftDateTime, "YYYY-MM-DD HH24:MI:SS"},
    {"PostgreSQL", "yyyy-mm-ddThh24:mi:ss", ftDateTime, "YYYY-MM-DD\"T\"HH24:MI:SS"},
    {"Redshift", "dy, dd mon yyyy hh24:mi:ss TZR", ftDateTime, "DY, DD MON YYYY HH24:MI:SS"},
    {"Access", "dd/mm/yyyy", ftDateTime, "dd/mm/yyyy"},
    {"SQLite", "yyyy-mm-dd hh24:mi:ss", ftDateTime, "yyyy-mm-dd hh24:mi:ss"},
    {"InterBase", "yyyy-mm-dd hh24:mi:ss", ftDateTime, "yyyy-mm-dd hh:mi:ss"},
};

class DBFormatExpression : public ::testing::TestWithParam<TExpressionCase> {};

TEST_P(DBFormatExpression, GivesTheFormatTextOrExpression) {
    auto parser = NewDateFormatParser(GetParam().Kind);
    const std::string format = parser->ConvertFormat(GetParam().DetectorFormat);
    EXPECT_EQ(parser->GetDBFormatExpression(format, GetParam().FieldType), GetParam().Out);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DBFormatExpression, ::testing::ValuesIn(kExpressions));

struct TValueCase {
    const char* Kind;
    const char* Value;
    const char* Format;  // detector format
    const char* Out;
};

std::ostream& operator<<(std::ostream& os, const TValueCase& c) { return os << c.Kind << ": " << c.Value; }

// ConvertValue: the rewrite of the value's format (when the kind registers it) and the clean-up chain.
const TValueCase kValues[] = {
    {"Access", "20190506", "yyyymmdd", "2019-05-06"},
    {"Access", "2019050", "yyyymmdd", "2019050"},  // seven characters: left alone
    {"Access", "06/05/19", "dd/mm/yy", "19-05-06"},
    {"DBF", "06/05/19", "dd/mm/yy", "2019-05-06"},
    {"SQL Server", "06/05/19", "dd/mm/yy", "05-06-2019"},
    {"DBF", "6/5/2019", "dd/mm/yyyy", "2019-05-06"},
    {"DBF", "6/5", "dd/mm/yyyy", "6/5"},
    {"SQL Server", "201905", "yyyymm", "2019-05-01"},
    {"SQL Server", "2019-05", "yyyy-mm", "2019-05-01"},
    {"Access", "2019_05_06 07_08_09", "yyyy_mm_dd hh24_mi_ss", "2019-05-06 07:08:09"},
    {"Access", "2019-05-06T07:08:09.123Z", "yyyy-mm-ddThh24:mi:ss.fffZ", "2019-05-06 07:08:09"},
    {"Access", "ISODate(\"2019-05-06T07:08:09.123Z\")", "ISODate", "2019-05-06 07:08:09"},
    // An ISO text with an offset is its instant at UTC (the program's date-times are UTC).
    {"Access", "2019-05-06 07:08:09+02:00", "yyyy-mm-dd hh24:mi:ssTZR", "2019-05-06 05:08:09"},
    {"Access", "Tue, 07 May 2019", "dy, dd mon yyyy", "07 may 2019"},  // the T of Tue stays
    {"Access", "06-May-19 07.08.09.123456 PM", "dd-mon-yy hh.mi.ss.ffffff AM", "06-may-19 07.08.09 PM"},
    {"Access", "2019-05-06T07:08:09", "yyyy-mm-ddThh24:mi:ss", "2019-05-06 07:08:09"},
    {"DBF", "Mon May 06 07:08:09 +0200 2019", "dy mon dd hh24:mi:ss TZR yyyy", "may 06  2019 07:08:09"},
    // SQL Server: fields split at separators, so one-digit days and months come out right.
    {"SQL Server", "6/5/2019", "dd/mm/yyyy", "2019-05-06"},
    {"SQL Server", "06/05/2019", "dd/mm/yyyy", "2019-05-06"},
    {"SQL Server", "6.5.2019", "dd.mm.yyyy", "2019-05-06"},
    {"SQL Server", "6-5-2019", "dd-mm-yyyy", "2019-05-06"},
    {"SQL Server", "6/5/19", "dd/mm/yy", "05-06-2019"},
    {"SQL Server", "5/6/19", "mm/dd/yy", "05-06-2019"},
    {"SQL Server", "19.5.6", "yy.mm.dd", "05-06-2019"},
    {"SQL Server", "6.5.2019.", "dd.mm.yyyy.", "2019-05-06"},
    {"SQL Server", "06 May 2019", "dd mon yyyy", "2019-05-06"},
    {"SQL Server", "06-May-19", "dd-mon-yy", "2019-05-06"},
    {"SQL Server", "Mon, 06 May 2019", "dy, dd mon yyyy", "2019-05-06"},
    {"SQL Server", "Mon, 06 May 2019 10:20:30 +0200", "dy, dd mon yyyy hh24:mi:ss TZR",
     "2019-05-06 10:20:30"},
    {"SQL Server", "Mon May 06 2019 07:08:09 GMT+0200", "dy mon dd yyyy hh24:mi:ss GMTTZR",
     "2019-05-06 07:08:09"},
    {"SQL Server", "Mon May 06 07:08:09 +0200 2019", "dy mon dd hh24:mi:ss TZR yyyy",
     "2019-05-06   07:08:09"},
    {"SQL Server", "May 06 2019 07:08PM", "mon dd yyyy hh:miAM", "may 06 2019 07:08PM"},
    {"SQL Server", "06-May-19 07.08.09.123456 PM", "dd-mon-yy hh.mi.ss.ffffff AM",
     "2019-05-06 07:08:09.123456 PM"},
    {"SQL Server", "06 May 2019 07:08:09:123", "dd mon yyyy hh24:mi:ss:fff", "2019-05-06 07:08:09:123"},
    {"SQL Server", "2019/05/06 PM 07:08:09", "yyyy/mm/dd AM hh:mi:ss", "2019/05/06   07:08:09 PM"},
    {"MySQL", "2019-05-06 07:08:09.9876543", "yyyy-mm-dd hh24:mi:ss.fffffff", "2019-05-06 07:08:09.987654"},
    {"MySQL", "2019-05-06 07:08:09.9876543 +0200", "yyyy-mm-dd hh24:mi:ss.fffffff TZR",
     "2019-05-06 05:08:09.987654"},
    {"MySQL", "2019/05/06 PM 07:08:09", "yyyy/mm/dd AM hh:mi:ss", "2019/05/06 07:08:09 PM"},
    {"MySQL", "Mon May 06 07:08:09 +0200 2019", "dy mon dd hh24:mi:ss TZR yyyy", "may 06 07:08:09 2019"},
    {"MySQL", "Mon, 06 May 2019 10:20:30 +0200", "dy, dd mon yyyy hh24:mi:ss TZR", "06 may 2019 10:20:30"},
    {"MySQL", "Mon May 06 2019 07:08:09 GMT+0200", "dy mon dd yyyy hh24:mi:ss GMTTZR",
     "may 06 2019 07:08:09"},
    {"Oracle", "2019-05-06 07:08:09.9876543", "yyyy-mm-dd hh24:mi:ss.fffffff", "2019-05-06 07:08:09.987654"},
    {"Oracle", "2019-05-06 07:08:09.9876543 +0200", "yyyy-mm-dd hh24:mi:ss.fffffff TZR",
     "2019-05-06 07:08:09.987654 +0200"},
    {"PostgreSQL", "2019-05-06 07:08:09.1234567", "yyyy-mm-dd hh24:mi:ss.fffffff",
     "2019-05-06 07:08:09.123456"},
    {"PostgreSQL", "2019-05-06 07:08:09.123456789", "yyyy-mm-dd hh24:mi:ss.fffffffff",
     "2019-05-06 07:08:09.123456"},
    {"PostgreSQL", "2019-05-06T07:08:09+02:00", "yyyy-mm-ddThh24:mi:ssTZR", "2019-05-06T05:08:09"},
    {"PostgreSQL", "Mon May 06 07:08:09 +0200 2019", "dy mon dd hh24:mi:ss TZR yyyy",
     "Mon may 06 07:08:09 2019"},
    {"PostgreSQL", "ISODate(\"2019-05-06T07:08:09.123Z\")", "ISODate", "2019-05-06T07:08:09.123Z"},
    {"PostgreSQL", "isodate('2019-05-06T07:08:09.123-05:00')", "ISODate", "2019-05-06T07:08:09.123"},
    {"PostgreSQL", "ISODate(\"2019-05-06\")", "ISODate", "2019-05-06"},  // a date is no zone
    {"DB2", "2019-05-06T07:08:09.123Z", "yyyy-mm-ddThh24:mi:ss.fffZ", "2019-05-06 07:08:09.123"},
    {"SQLite", "2019/5/6 7:08", "yyyy/mm/dd hh24:mi", "2019-05-06 07:08"},
    {"SQLite", "07:08:09", "hh24:mi:ss", "07:08:09"},
    {"SQLite", "19851231", "yyyymmdd", "1985-12-31"},
    {"SQLite", "2019-05-06 07:08:09.5", "yyyy-mm-dd hh24:mi:ss.f", "2019-05-06 07:08:09.500"},
    {"SQLite", "2019-05-06 07:08:09.12", "yyyy-mm-dd hh24:mi:ss.ff", "2019-05-06 07:08:09.120"},
    {"SQLite", "2019-05-06 07:08:09.000123", "yyyy-mm-dd hh24:mi:ss.ffffff", "2019-05-06 07:08:09.000123"},
    {"SQLite", "05/06/19 07:08:09 PM", "mm/dd/yy hh:mi:ss AM", "2019-05-06 19:08:09"},
    {"SQLite", "ISODate(\"2019-05-06T07:08:09.123Z\")", "ISODate", "2019-05-06 07:08:09.123"},
    {"SQLite", "201905", "yyyymm", "201905"},
    {"SQLite", " 43831 ", "Excel Date", "2020-01-01"},
    {"SQLite", "not a date", "dd/mm/yyyy", "not a date"},
    {"InterBase", "06.05.2019", "dd.mm.yyyy", "2019-05-06"},
    {"InterBase", "06/05/2019", "dd/mm/yyyy", "2019-05-06"},
    {"InterBase", "06-05-2019", "dd-mm-yyyy", "2019-05-06"},
    {"InterBase", "06/05/19", "dd/mm/yy", "2019-05-06"},
    {"InterBase", "190506", "yymmdd", "2019-05-06"},
    {"InterBase", "2019-05", "yyyy-mm", "2019-05-01"},
    {"InterBase", "2019-05-06 07:08", "yyyy-mm-dd hh24:mi", "2019-05-06 07:08:00"},
    {"SQLite", "2019-05", "yyyy-mm", "2019-05-01"},
    {"MySQL", "201905", "yyyymm", "20190501"},
    {"MySQL", "ISODate(\"2019-05-06T07:08:09.123Z\")", "ISODate", "2019-05-06T07:08:09.123"},
    {"MySQL", "2019-05-06 07:08:09.123456789", "yyyy-mm-dd hh24:mi:ss.fffffffff",
     "2019-05-06 07:08:09.123456"},
    {"InterBase", "2019-05-06 07:08:09.123456", "yyyy-mm-dd hh24:mi:ss.ffffff", "2019-05-06 07:08:09.1234"},
    {"InterBase", "Mon, 06 May 2019 10:20:30 +0200", "dy, dd mon yyyy hh24:mi:ss TZR", "2019-05-06 10:20:30"},
    {"InterBase", "07:08:09 PM", "hh24:mi:ss AM", "19:08:09"},
    {"InterBase", "43831.5", "Excel DateTime", "2020-01-01 12:00:00"},
    {"InterBase", "ISODate(\"2019-05-06T07:08:09.123Z\")", "ISODate", "2019-05-06 07:08:09.123"},
    // ODBC: the form every server behind a driver reads alike, every fraction digit kept.
    {"ODBC", "2019-05-06T07:08:09Z", "yyyy-mm-ddThh24:mi:ssZ", "2019-05-06 07:08:09"},
    {"ODBC", "31/12/1999", "dd/mm/yyyy", "1999-12-31"},
    {"ODBC", "12/31/19 11:05 PM", "mm/dd/yy hh:mi AM", "2019-12-31 23:05:00"},
    {"ODBC", "2019-05-06 07:08", "yyyy-mm-dd hh24:mi", "2019-05-06 07:08:00"},
    {"ODBC", "2019-05-06 07:08:09.123456789", "yyyy-mm-dd hh24:mi:ss.fffffffff",
     "2019-05-06 07:08:09.123456789"},
    {"ODBC", "07:08:09", "hh24:mi:ss", "07:08:09"},
    {"ODBC", "ISODate(\"2019-05-06T07:08:09.123Z\")", "ISODate", "2019-05-06 07:08:09.123"},
    {"ODBC", "2024-05-06T07:08:09.500+02:00", "yyyy-mm-ddThh24:mi:ss.fffTZR", "2024-05-06 05:08:09.500"},
    {"ODBC", " 43831 ", "Excel Date", "2020-01-01"},
    // No format, or a value that is not of its format: as it is.
    {"ODBC", "2019-05-06 07:08:09.123", "", "2019-05-06 07:08:09.123"},
    {"ODBC", "not a date", "dd/mm/yyyy", "not a date"},
};

// Fraction digits are cut per kind: MySQL, Oracle and PostgreSQL keep six, and InterBase keeps
// four. SQLite pads one or two digits out to three, as .5 to .500, and ODBC keeps all nine. Serial
// day numbers are counted as days, so 43831 gives 2020-01-01 and 43831.5 adds half a day, giving
// 12:00:00.
class ConvertValue : public ::testing::TestWithParam<TValueCase> {};

// A few traced rows: SQL Server splits 6/5/2019 at the slashes into day 6 and month 5, which gives
// 2019-05-06. The same dd/mm/yy value 06/05/19 comes out as 05-06-2019 on SQL Server but as
// 2019-05-06 on DBF and InterBase. Access applies an offset, so 07:08:09+02:00 becomes 05:08:09,
// while Oracle keeps +0200. An empty format, or a value that does not match its format, is
// returned unchanged.
TEST_P(ConvertValue, GivesTheTextTheTargetTakes) {
    auto parser = NewDateFormatParser(GetParam().Kind);
    EXPECT_EQ(parser->ConvertValue(GetParam().Value, GetParam().Format), GetParam().Out);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ConvertValue, ::testing::ValuesIn(kValues));

// The rewrite step alone (before the clean-up chain changes names and zones).
const TValueCase kRewrites[] = {
    {"Access", "Mon May 06 07:08:09 +0200 2019", "dy mon dd hh24:mi:ss TZR yyyy",
     "Mon May 06  2019 07:08:09 +0200"},
    {"DBF", "Mon May 06 07:08:09 +0200 2019", "dy mon dd hh24:mi:ss TZR yyyy", "Mon May 06  2019 07:08:09"},
    {"Access", "06 May 19", "dd mon yy", "19 May 06"},
    {"Access", "May 06, 19", "mon dd, yy", "19 May 06"},
    {"SQL Server", "2019/05/06 PM 07:08:09", "yyyy/mm/dd AM hh:mi:ss", "2019/05/06   07:08:09 PM"},
    {"SQL Server", "Mon May 06 2019 07:08:09 GMT+0200", "dy mon dd yyyy hh24:mi:ss GMTTZR",
     "Mon 2019-May-06 07:08:09 +0200"},
    {"SQL Server", "07:08:09123", "hh24:mi:ssfff", "07:08:09.123"},
    {"SQL Server", "2019-05-06-07.08.09.123456", "yyyy-mm-dd-hh24.mi.ss.ffffff",
     "2019-05-06 07:08:09.123456"},
    {"MySQL", "Mon May 06 07:08:09 +0200 2019", "dy mon dd hh24:mi:ss TZR yyyy",
     "Mon May 06 07:08:09 2019 +0200"},
};

// Runs only the rearranging step, so the rows show values before names are lower-cased and zones
// are applied or dropped, unlike the matching rows of kValues.
class RewriteValue : public ::testing::TestWithParam<TValueCase> {};

// For example, Access moves a two-digit year to the front, so 06 May 19 becomes 19 May 06. SQL
// Server turns the digits after ss into a fraction, so 07:08:09123 becomes 07:08:09.123, and it
// moves a leading PM to the end.
TEST_P(RewriteValue, RearrangesTheValue) {
    auto parser = NewDateFormatParser(GetParam().Kind);
    // Stops the case when the kind registers no rewrite for this format, so a missing registration
    // fails here and not as a wrong value.
    ASSERT_TRUE(parser->IsRewriteFormat(GetParam().Format));
    // RewriteValue takes no arguments and works on these two fields, so both must be set before
    // the call.
    parser->CurrentValue = GetParam().Value;
    parser->CurrentFormat = GetParam().Format;
    parser->RewriteValue();
    EXPECT_EQ(parser->CurrentValue, GetParam().Out);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RewriteValue, ::testing::ValuesIn(kRewrites));

// Fixes the size of each kind's rewrite table. PostgreSQL and DB2 register none, so none of their
// formats takes the rewrite step in ConvertValue.
TEST(KindDateFormatParser, RegisteredRewriteFormats) {
    const std::pair<const char*, size_t> counts[] = {
        {"Access", 31}, {"DBF", 36},       {"SQL Server", 45}, {"MySQL", 16}, {"Oracle", 2},
        {"SQLite", 90}, {"InterBase", 91}, {"PostgreSQL", 0},  {"DB2", 0},    {"ODBC", 91}};
    for (const auto& [kind, count] : counts)
        EXPECT_EQ(NewDateFormatParser(kind)->RewriteFormats().Count(), count) << kind;
    auto mysql = NewDateFormatParser("MySQL");
    // Checking two positions also fixes the order of MySQL's table, not only its size.
    EXPECT_EQ(mysql->RewriteFormats()[0], "dd/mon/yyyy:hh24:mi:ss TZR");
    EXPECT_EQ(mysql->RewriteFormats()[13], "dy, dd mon yyyy");
}

// Only YYYY-MM-DD passes as a Date text. A DateTime text adds a single space and HH:MI:SS, with no
// padding, T or fraction. Days are checked against the calendar: 2000-02-29 passes as a leap day,
// while 1900-02-29 fails because 1900 is a century year not divisible by 400. Years below 1000
// fail, hours run from 00 to 23, and minutes and seconds run from 00 to 59.
TEST(CanonicalDateText, OnlyExactValidTexts) {
    using K = TCanonicalDateText;
    // clang-format off
    const std::pair<const char*, bool> dates[] = {
        {"2001-02-03", true},  {"2000-02-29", true},   {"1000-01-01", true},  {"9999-12-31", true},
        {"1900-02-29", false}, {"2001-02-29", false},  {"2001-04-31", false}, {"2001-13-01", false},
        {"2001-00-10", false}, {"2001-01-00", false},  {"0999-12-31", false}, {"2001-2-03", false},
        {"2001/02/03", false}, {" 2001-02-03", false}, {"2001-02-03 ", false}, {"", false},
        {"2001-02-0x", false}};
    // clang-format on
    for (const auto& [text, ok] : dates)
        EXPECT_EQ(TDateFormatParser::IsCanonicalDateText(text, K::Date), ok) << text;
    // clang-format off
    const std::pair<const char*, bool> times[] = {
        {"2001-02-03 04:05:06", true},  {"2001-02-03 23:59:59", true},   {"2001-02-03 24:00:00", false},
        {"2001-02-03 04:60:00", false}, {"2001-02-03 04:05:60", false},  {"2001-02-03T04:05:06", false},
        {"2001-02-03 04:05", false},    {"2001-02-03 04:05:06.1", false}, {"2001-02-30 04:05:06", false}};
    // clang-format on
    for (const auto& [text, ok] : times)
        EXPECT_EQ(TDateFormatParser::IsCanonicalDateText(text, K::DateTime), ok) << text;
    // A bare date is not a DateTime text, and the None kind accepts no text at all.
    EXPECT_FALSE(TDateFormatParser::IsCanonicalDateText("2001-02-03", K::DateTime));
    EXPECT_FALSE(TDateFormatParser::IsCanonicalDateText("2001-02-03", K::None));
}

// MySQL takes canonical texts in place of str_to_date for its own two formats and date columns;
// every other kind and format keeps the expression.
TEST(CanonicalDateText, MysqlDateColumnsOnly) {
    using K = TCanonicalDateText;
    // MySQL gives Date for %Y-%m-%d on ftDate and ftDateTime columns, and DateTime for the layout
    // with time only on ftDateTime. Any other type, layout or a fraction gives None.
    auto mysql = NewDateFormatParser("MySQL");
    EXPECT_EQ(mysql->CanonicalDateText("%Y-%m-%d", ftDate), K::Date);
    EXPECT_EQ(mysql->CanonicalDateText("%Y-%m-%d", ftDateTime), K::Date);
    EXPECT_EQ(mysql->CanonicalDateText("%Y-%m-%d %H:%i:%s", ftDateTime), K::DateTime);
    EXPECT_EQ(mysql->CanonicalDateText("%Y-%m-%d %H:%i:%s", ftDate), K::None);
    EXPECT_EQ(mysql->CanonicalDateText("%Y-%m-%d", ftTime), K::None);
    EXPECT_EQ(mysql->CanonicalDateText("%Y-%m-%d", ftString), K::None);
    EXPECT_EQ(mysql->CanonicalDateText("%Y-%m-%d", ftUnknown), K::None);
    EXPECT_EQ(mysql->CanonicalDateText("%d/%m/%Y", ftDate), K::None);
    EXPECT_EQ(mysql->CanonicalDateText("%Y-%m-%d %H:%i:%s.%f", ftDateTime), K::None);
    // Each other kind, the empty one included, is asked with its own spelling of yyyy-mm-dd, so
    // the None result comes from the kind and not from a format string it does not use.
    for (const char* kind : {"", "PostgreSQL", "Oracle", "DB2", "SQLite", "SQL Server"})
        EXPECT_EQ(NewDateFormatParser(kind)->CanonicalDateText(
                      NewDateFormatParser(kind)->ConvertFormat("yyyy-mm-dd"), ftDate),
                  K::None)
            << kind;
}

// SYSDATE, in any letter case, becomes the current time as text, so only its shape can be matched.
// With an FF6 format, the fraction is six zeros.
TEST(KindDateFormatParser, OracleSysdateIsTheCurrentTime) {
    auto parser = NewDateFormatParser("Oracle");
    // The anchored pattern requires exactly YYYY-MM-DD HH:MM:SS in digits, with nothing before or
    // after.
    EXPECT_TRUE(
        RegExMatches(parser->ConvertValue("SYSDATE", ""), "^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
    EXPECT_TRUE(RegExMatches(parser->ConvertValue("sysdate", "YYYY-MM-DD HH24:MI:SS.FF6"),
                             "^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.000000$"));
}

}  // namespace
}  // namespace quorlix
