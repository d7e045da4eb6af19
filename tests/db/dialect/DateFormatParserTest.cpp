/*
 * Checks the date format parser from the outside: values read against named layouts, read errors
 * that name the bad value, per-column format detection, how database format spellings resolve, and
 * the caches that locale translation fills. Every parser comes from NewDateFormatParser with an
 * English locale, so expected names do not depend on the machine; the empty kind gives the base
 * parser. Results of ParseDateTime are compared through Stamp, so each expected string is a whole
 * instant to the millisecond. The tables kParse and kColumns drive the parameterised tests; the
 * other tests build their own parser, because ConvertValue changes CurrentFormat and the caches.
 */
#include <gtest/gtest.h>

#include "DateParserKinds.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {
namespace {

using test::NewDateFormatParser;

// Prints one fixed layout to the millisecond, so every expectation is a plain string; a parse of
// 07:08:09.5 stamps as 07:08:09.500.
std::string Stamp(TDateTime t) { return FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", t); }

// One ParseDateTime case: Value read with Format must stamp as Expected.
struct TParseCase {
    const char* Value;
    const char* Format;
    const char* Expected;  // yyyy-mm-dd hh:nn:ss.zzz
};
// gtest shows a failing case by its value only; the format appears in the assertion message
// instead.
void PrintTo(const TParseCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Value); }

// Fractions of one to seven digits are cut to milliseconds, not rounded, so .9999999 stamps as
// .999. A time-only format gets 1900-01-01 as its date, while Excel Time counts from 1899-12-30.
// 12:30 AM becomes 00:30 and 12:30 PM stays 12:30. A +0200 zone is read but not applied to the
// time, and month names match in either case.
const TParseCase kParse[] = {
    {"2019-05-06 07:08:09", "yyyy-mm-dd hh24:mi:ss", "2019-05-06 07:08:09.000"},
    {"05/06/19", "mm/dd/yy", "2019-05-06 00:00:00.000"},
    {"19851231", "yyyymmdd", "1985-12-31 00:00:00.000"},  // the century is the value's own
    {"198512", "yyyymm", "1985-12-01 00:00:00.000"},
    {"2019-05-06 07:08:09.12", "yyyy-mm-dd hh24:mi:ss.ff", "2019-05-06 07:08:09.120"},  // fraction, not year
    {"2019-05-06 07:08:09.5", "yyyy-mm-dd hh24:mi:ss.f", "2019-05-06 07:08:09.500"},
    {"2019-05-06 07:08:09.123456", "yyyy-mm-dd hh24:mi:ss.ffffff", "2019-05-06 07:08:09.123"},
    {"2019-05-06 07:08:09.9999999", "yyyy-mm-dd hh24:mi:ss.fffffff", "2019-05-06 07:08:09.999"},
    {"05/06/19 07:08:09 PM", "mm/dd/yy hh:mi:ss AM", "2019-05-06 19:08:09.000"},
    {"12:30:00 AM", "hh24:mi:ss AM", "1900-01-01 00:30:00.000"},
    {"12:30:00 PM", "hh24:mi:ss AM", "1900-01-01 12:30:00.000"},
    {"07:08:09", "hh24:mi:ss", "1900-01-01 07:08:09.000"},
    {"06 May 2019", "dd mon yyyy", "2019-05-06 00:00:00.000"},
    {"06 dec 2019", "dd mon yyyy", "2019-12-06 00:00:00.000"},
    {"Mon May 06 07:08:09 +0200 2019", "dy mon dd hh24:mi:ss TZR yyyy", "2019-05-06 07:08:09.000"},
    {"2019-05-06t07:08:09z", "yyyy-mm-ddThh24:mi:ssZ", "2019-05-06 07:08:09.000"},
    {"ISODate(\"2019-05-06T07:08:09.123Z\")", "ISODate", "2019-05-06 07:08:09.123"},
    {"43831.5", "Excel DateTime", "2020-01-01 12:00:00.000"},
    {"0.25", "Excel Time", "1899-12-30 06:00:00.000"},
    {"2019-05-06 07:08:09", "YYYY-MM-DD HH24:MI:SS", "2019-05-06 07:08:09.000"},  // a DB format in any case
};

class ParseDateTime : public ::testing::TestWithParam<TParseCase> {};

TEST_P(ParseDateTime, ReadsThePartsOfTheFormat) {
    // A fresh base parser for each case, so no CurrentFormat or cache carries over between cases.
    auto parser = NewDateFormatParser("");
    EXPECT_EQ(Stamp(parser->ParseDateTime(GetParam().Value, GetParam().Format)), GetParam().Expected)
        << GetParam().Value << " / " << GetParam().Format;
}

// Instances are named by index; PrintTo adds the value to the printout.
INSTANTIATE_TEST_SUITE_P(Values, ParseDateTime, ::testing::ValuesIn(kParse));

// A value that does not read is an error the caller can count, never a made-up 1900-01-01.
TEST(ParseDateTimeErrors, RaiseConvertErrorsNamingTheValue) {
    // Each pair must throw EConvertError with the value inside its message. The pairs cover plain
    // text, an impossible day, hour 24, an unknown format, an unknown month name, a non-number
    // serial and an ISODate wrapper around text that is not a date.
    auto parser = NewDateFormatParser("");
    const char* const bad[][2] = {
        {"hello", "yyyy-mm-dd"},          {"2019-02-30", "yyyy-mm-dd"},   {"24:00:00", "hh24:mi:ss"},
        {"2019-05-06", "no such format"}, {"06 Foo 2019", "dd mon yyyy"}, {"abc", "Excel Date"},
        {"ISODate(\"x\")", "ISODate"},
    };
    // ADD_FAILURE rather than FAIL keeps the loop going, so every pair that did not throw is
    // reported; an exception of another type escapes and fails the test.
    for (const auto& c : bad) {
        try {
            parser->ParseDateTime(c[0], c[1]);
            ADD_FAILURE() << c[0] << " / " << c[1] << " did not raise";
        } catch (const EConvertError& e) {
            EXPECT_NE(std::string(e.what()).find(c[0]), std::string::npos) << e.what();
        }
    }
    // The MySQL spelling of a format is found through the parser's own DB formats.
    auto mysql = NewDateFormatParser("MySQL");
    // With %d/%m/%Y, 06/05/2019 reads day 6 and month 5, so the result is 6 May.
    EXPECT_EQ(Stamp(mysql->ParseDateTime("06/05/2019", "%d/%m/%Y")), "2019-05-06 00:00:00.000");
}

// A detection case: the column's values, then the expected results of DetectColumnFormat and
// DetectColumnRawFormat.
struct TColumnCase {
    const char* Name;
    std::vector<const char*> Values;
    const char* Format;     // DetectColumnFormat of the base parser
    const char* RawFormat;  // DetectColumnRawFormat
};
void PrintTo(const TColumnCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Name); }

// The last considered value decides, so 13/05/2019 followed by 12/31/2020 gives mm/dd/yyyy.
// DetectColumnFormat skips empty and n/a values, but the raw call gives Cannot Detect for the
// EmptyAndNaSkipped row. When nothing is detected, the base parser falls back to 'yyyy-mm-dd
// hh24:mi:ss', while the raw call says Cannot Detect, or CANNOT DETECT when there are no rows. An
// 1899 row makes the raw result empty even though the last row is 2019. 191306 cannot be yymmdd
// (month 13), so it reads as yyyymm.
const TColumnCase kColumns[] = {
    {"LastValueDecides", {"13/05/2019", "12/31/2020"}, "mm/dd/yyyy", "mm/dd/yyyy"},
    {"EmptyAndNaSkipped", {"2019-05-06", "", "n/a"}, "yyyy-mm-dd", "Cannot Detect"},
    {"OnlyEmptyOrNa", {"", "N/A"}, "yyyy-mm-dd hh24:mi:ss", "Cannot Detect"},
    {"EndsInIsoDate", {"x", "2019-05-06"}, "yyyy-mm-dd", "yyyy-mm-dd"},
    {"ImplausibleYear", {"1899-05-06", "2019-05-06"}, "yyyy-mm-dd", ""},
    {"QuotedValuePlausible", {"\"2019-05-06\""}, "yyyy-mm-dd", "yyyy-mm-dd"},
    {"ImplausibleYymmdd", {"191306"}, "yyyymm", "yyyymm"},
    {"PlausibleYymmdd", {"190506"}, "yymmdd", "yymmdd"},
    {"LastUndetected", {"2019-05-06", "hello"}, "yyyy-mm-dd hh24:mi:ss", "Cannot Detect"},
    {"NoRows", {}, "yyyy-mm-dd hh24:mi:ss", "CANNOT DETECT"},
};

class ColumnDetection : public ::testing::TestWithParam<TColumnCase> {};

TEST_P(ColumnDetection, LastConsideredValueDecides) {
    auto parser = NewDateFormatParser("");
    TSampleRows rows;
    // Column 0 holds a constant id, so index 1 is the value column that detection is asked about.
    for (const char* v : GetParam().Values) rows.push_back({"id", v});
    EXPECT_EQ(parser->DetectColumnFormat(rows, 1), GetParam().Format);
    EXPECT_EQ(parser->DetectColumnRawFormat(rows, 1), GetParam().RawFormat);
}

INSTANTIATE_TEST_SUITE_P(Columns, ColumnDetection, ::testing::ValuesIn(kColumns),
                         [](const auto& info) { return std::string(info.param.Name); });

// These rows have one column. Index 1 lies past it, and detection answers with the kind's default
// and CANNOT DETECT rather than an error; index 0 is detected in PostgreSQL's capitalised
// spelling.
TEST(ColumnDetection, ColumnBeyondTheFirstRow) {
    auto parser = NewDateFormatParser("PostgreSQL");
    const TSampleRows rows = {{"2019-05-06"}};
    EXPECT_EQ(parser->DetectColumnFormat(rows, 1), "YYYY-MM-DD HH24:MI:SS");
    EXPECT_EQ(parser->DetectColumnRawFormat(rows, 1), "CANNOT DETECT");
    EXPECT_EQ(parser->DetectColumnFormat(rows, 0), "YYYY-MM-DD");
}

TEST(DateFormatParser, DetectFormatFallsBackToTheDefault) {
    // A value that fits no layout gets each kind's own default spelling. MySQL maps 06/05/2019 to
    // %m/%d/%Y, month first, unlike the explicit %d/%m/%Y read above.
    EXPECT_EQ(NewDateFormatParser("")->DetectFormat("hello"), "yyyy-mm-dd hh24:mi:ss");
    EXPECT_EQ(NewDateFormatParser("PostgreSQL")->DetectFormat("hello"), "YYYY-MM-DD HH24:MI:SS");
    EXPECT_EQ(NewDateFormatParser("Oracle")->DetectFormat("hello"), "YYYY-MM-DD HH24:MI:SS");
    EXPECT_EQ(NewDateFormatParser("MySQL")->DetectFormat("06/05/2019"), "%m/%d/%Y");
}

TEST(DateFormatParser, ConvertIsoDateFormatTakesTheIsoLayout) {
    // The ISODate name, in any letter case, becomes the ISO layout in the kind's spelling (DB2
    // writes FF3 for three fraction digits); any other format comes back as it was.
    EXPECT_EQ(NewDateFormatParser("")->ConvertIsoDateFormat("isodate"), "yyyy-mm-ddThh24:mi:ss.fffTZR");
    EXPECT_EQ(NewDateFormatParser("DB2")->ConvertIsoDateFormat("ISODATE"), "YYYY-MM-DDTHH24:MI:SS.FF3TZR");
    EXPECT_EQ(NewDateFormatParser("")->ConvertIsoDateFormat("dd/mm/yyyy"), "dd/mm/yyyy");
}

TEST(DateFormatParser, FormatNamesStartWithAutoDetectAndKeepCaseDistinctNames) {
    auto base = NewDateFormatParser("");
    // An exact count, so the test fails as soon as the list grows or shrinks; Auto Detect is first
    // and ISODate second.
    ASSERT_EQ(base->FormatNames().Count(), 95u);
    EXPECT_EQ(base->FormatNames()[0], "Auto Detect");
    EXPECT_EQ(base->FormatNames()[1], "ISODate");

    auto mysql = NewDateFormatParser("MySQL");
    // MySQL keeps %Y and %y as separate names although they differ only in case, and each maps to
    // its own layout.
    EXPECT_GE(mysql->FormatNames().IndexOf("%m/%d/%Y"), 0);
    EXPECT_GE(mysql->FormatNames().IndexOf("%m/%d/%y"), 0);
    EXPECT_EQ(mysql->DBFormats().Values("%m/%d/%Y"), "mm/dd/yyyy");
    EXPECT_EQ(mysql->DBFormats().Values("%m/%d/%y"), "mm/dd/yy");
    // Each spelling converts its values by its own layout.
    mysql->ConvertValue("05/06/2019", "%m/%d/%Y");
    // ConvertValue records the resolved detector layout in CurrentFormat, and the two spellings
    // resolve differently.
    EXPECT_EQ(mysql->CurrentFormat, "mm/dd/yyyy");
    mysql->ConvertValue("05/06/19", "%m/%d/%y");
    EXPECT_EQ(mysql->CurrentFormat, "mm/dd/yy");
    // A setting in another letter case still finds its format when no exact name exists.
    auto pg = NewDateFormatParser("PostgreSQL");
    // PostgreSQL's names are capitalised; with no exact match, this lower-case setting still
    // resolves, here to yyyy-mm-dd.
    pg->ConvertValue("2019-05-06", "yyyy-mm-dd");
    EXPECT_EQ(pg->CurrentFormat, "yyyy-mm-dd");
}

// For every kind, every DB format name in its own, upper and lower case resolves to the detector
// format of the exact name, else of the first name in table order that matches ignoring case, else
// stays the setting itself; the rewrite test agrees with the rewrite list.
TEST(DateFormatParser, FormatSettingsResolveInTableOrder) {
    // The empty string gives the base parser; every other name is a kind with its own DB formats.
    for (const char* kind : {"", "Access", "DB2", "DBF", "InterBase", "MySQL", "Oracle", "PostgreSQL",
                             "Redshift", "SQL Server", "SQLite"}) {
        auto parser = NewDateFormatParser(kind);
        const THashedStringList& formats = parser->DBFormats();
        // Mirrors the rule under test: an exact name first, then the first case-insensitive match
        // in table order, otherwise the setting itself. The order matters where names differ only
        // in case, as with MySQL's %Y and %y.
        auto expected = [&](const std::string& setting) {
            for (size_t i = 0; i < formats.Count(); ++i)
                if (formats.Names(i) == setting) return formats.ValueFromIndex(i);
            for (size_t i = 0; i < formats.Count(); ++i)
                if (SameText(formats.Names(i), setting)) return formats.ValueFromIndex(i);
            return setting;
        };
        // Settings that match no name must come back unchanged: an empty one, an unknown one, and
        // one that is not the Detect Per Record name used further down.
        std::vector<std::string> settings = {"", "no such format", "Detect Per Recorded"};
        for (size_t i = 0; i < formats.Count(); ++i)
            for (const std::string& s :
                 {formats.Names(i), UpperCase(formats.Names(i)), LowerCase(formats.Names(i))})
                settings.push_back(s);
        for (const std::string& setting : settings) {
            // The value 1 is arbitrary, since only the resolved CurrentFormat is checked; ASSERT
            // ends the whole test at the first mismatch.
            parser->ConvertValue("1", setting);
            ASSERT_EQ(parser->CurrentFormat, expected(setting)) << kind << ": " << setting;
            // IsRewriteFormat must agree with membership in RewriteFormats for every resolved
            // format.
            EXPECT_EQ(parser->IsRewriteFormat(parser->CurrentFormat),
                      parser->RewriteFormats().IndexOf(parser->CurrentFormat) >= 0)
                << kind << ": " << setting;
        }
    }
}

TEST(DateFormatParser, ConvertValueBasics) {
    auto parser = NewDateFormatParser("");
    // A sentinel that shows whether ConvertValue touched CurrentFormat.
    parser->CurrentFormat = "unchanged";
    EXPECT_EQ(parser->ConvertValue("", "yyyy-mm-dd"), "");
    EXPECT_EQ(parser->CurrentFormat, "unchanged");  // an empty value looks at no format
    // Detect Per Record puts the detected layout in CurrentFormat but returns the value as it was.
    // Auto Detect also returns the value unchanged and leaves its own name in CurrentFormat.
    EXPECT_EQ(parser->ConvertValue("2019-05-06T07:08:09Z", "Detect Per Record"), "2019-05-06T07:08:09Z");
    EXPECT_EQ(parser->CurrentFormat, "yyyy-mm-ddThh24:mi:ssZ");
    EXPECT_EQ(parser->ConvertValue("2019-05-06", "Auto Detect"), "2019-05-06");
    EXPECT_EQ(parser->CurrentFormat, "Auto Detect");
}

TEST(DateFormatParser, SpreadsheetSerials) {
    auto parser = NewDateFormatParser("");
    // Serials count days from 1899-12-30, so 1 is 1899-12-31 and 43831 is 2020-01-01; the fraction
    // is the time of day (0.5 is noon, 0.25 is 06:00). The output layout follows the format: date,
    // date and time, or time.
    EXPECT_EQ(parser->ConvertValue("43831", "Excel Date"), "2020-01-01");
    EXPECT_EQ(parser->ConvertValue("43831.5", "Excel DateTime"), "2020-01-01 12:00:00");
    EXPECT_EQ(parser->ConvertValue("0.25", "Excel Time"), "06:00:00");
    EXPECT_EQ(parser->ConvertValue("1", "Excel Date"), "1899-12-31");
    // No number: the value goes on unchanged for the database to refuse, not as midnight.
    EXPECT_EQ(parser->ConvertValue("abc", "Excel Date"), "abc");
    // ExcelSerialToText reads CurrentValue directly and, unlike ConvertValue, throws on a value
    // that is not a number.
    parser->CurrentValue = "abc";
    EXPECT_THROW(parser->ExcelSerialToText(), EConvertError);
}

TEST(DateFormatParser, LocalNamesAreTranslatedAndCachedPerFormat) {
    auto parser = NewDateFormatParser("PostgreSQL");
    // Local designators and month names; the third month name holds a non-ASCII letter written as
    // UTF-8 bytes.
    parser->LocaleTranslator = TDateLocaleTranslator(
        {"vorm.", "nachm."},
        {"Jan", "Feb", "M\xC3\xA4r", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"});
    // Local names are rewritten as the lower-case English month or as AM/PM, and the format that
    // needed this is remembered in MonthNameFormats or AmPmFormats.
    EXPECT_EQ(parser->ConvertValue("06 Mai 2019", "dd mon yyyy"), "06 may 2019");
    EXPECT_EQ(parser->ConvertValue("05/06/2019 07:08:09 nachm.", "mm/dd/yyyy hh:mi:ss AM"),
              "05/06/2019 07:08:09 PM");
    EXPECT_GE(parser->AmPmFormats.IndexOf("mm/dd/yyyy hh:mi:ss AM"), 0);
    EXPECT_GE(parser->MonthNameFormats.IndexOf("dd mon yyyy"), 0);
    // ParseDateTime also accepts a local month name: here the third name gives March.
    EXPECT_EQ(Stamp(parser->ParseDateTime("06 M\xC3\xA4r 2019", "dd mon yyyy")), "2019-03-06 00:00:00.000");
    // ClearCaches empties both per-format lists.
    parser->ClearCaches();
    EXPECT_TRUE(parser->AmPmFormats.Empty());
    EXPECT_TRUE(parser->MonthNameFormats.Empty());
}

TEST(DateLocaleTranslator, EnglishAndGermanNames) {
    const TDateLocaleTranslator en = test::EnglishLocale();
    // MonthNameToNumber returns an unknown name unchanged, and HasLocalMonthName matches
    // case-sensitively, so a lower-case English month does not count as local.
    EXPECT_EQ(en.MonthNameToNumber("Dec"), "12");
    EXPECT_EQ(en.MonthNameToNumber("xyz"), "xyz");
    EXPECT_TRUE(en.HasLocalMonthName("06 May 2019"));
    EXPECT_FALSE(en.HasLocalMonthName("06 may 2019"));  // case-sensitive
    const TDateLocaleTranslator de({"", ""}, {"Jan", "Feb", "M\xC3\xA4r", "Apr", "Mai", "Jun", "Jul", "Aug",
                                              "Sep", "Okt", "Nov", "Dez"});
    // With empty designators, AM/PM is neither detected nor translated.
    EXPECT_FALSE(de.HasLocalAmPm("07:08 PM"));  // an empty designator never counts
    EXPECT_EQ(de.TranslateAmPm("07:08"), "07:08");
    // The local month becomes the lower-case English name (Okt to oct), and MonthNameToNumber
    // gives its two-digit number.
    EXPECT_EQ(de.TranslateMonthName("06 Okt 2019"), "06 oct 2019");
    EXPECT_EQ(de.MonthNameToNumber("Okt"), "10");
    // The machine's own names: twelve of them in every locale.
    const TDateLocaleTranslator system;
    // A default-constructed translator takes the machine's names; only that none is empty is
    // checked, since their text depends on the locale.
    for (const std::string& name : system.LocalMonthNames) EXPECT_FALSE(name.empty());
}

}  // namespace
}  // namespace quorlix
