/*
 * Tests TTableStruct and the date format matchers without a database. The struct picks a date
 * parser from its database type and points its sample parser at that parser. From source names
 * plus caller-owned sample rows it fills FieldProperties with detected date formats, kinds or
 * types. The matchers answer which columns may take a date format and what format a sample column
 * suggests. The table matcher reads through a TTableStruct, and the file matcher keeps its own
 * parser.
 */
#include <gtest/gtest.h>

#include <typeinfo>

#include "db/dialect/UDateFormatParser.h"
#include "db/dialect/UFieldPropertiesSampleParser.h"
#include "db/dialect/UMysqlDateFormatParser.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/table/UDateFormatMatcher.h"
#include "transfer/table/UTableStruct.h"

namespace quorlix {
namespace {

// The list is built from comma text and returned by value, so each call gives a fresh list.
TStringList Lines(const char* commaText) {
    TStringList list;
    list.SetCommaText(commaText);
    return list;
}

// Source columns id, created, amount, note.
const TSampleRows kSample = {
    {"1", "2019-05-06 07:08:09", "1.5", "x"},
    {"2", "2019-06-07 01:02:03", "2.25", "y"},
    {"3", "2020-01-02 03:04:05", "7", "z"},
};
// These names match kSample's four columns in the same order.
const char* const kSampleNames = "id,created,amount,note";

TEST(TableStruct, KeepsItsDateParserUntilTheTypeChanges) {
    TTableStruct ts;
    EXPECT_EQ(typeid(ts.DateFormatParser()), typeid(TDateFormatParser));
    EXPECT_EQ(ts.SampleParser().DateFormatParser, &ts.DateFormatParser());
    ts.SetDBType("MySQL");
    TDateFormatParser* mysql = &ts.DateFormatParser();
    EXPECT_EQ(typeid(*mysql), typeid(TMysqlDateFormatParser));
    EXPECT_EQ(ts.FieldProperties().DBType, "MySQL");
    // Setting the same type again keeps the existing parser object, so the address stays the same.
    ts.SetDBType("MySQL");
    EXPECT_EQ(&ts.DateFormatParser(), mysql);
    ts.SetDBType("mysql");  // another spelling is another type, with the base parser
    EXPECT_EQ(typeid(ts.DateFormatParser()), typeid(TDateFormatParser));
    EXPECT_EQ(ts.SampleParser().DateFormatParser, &ts.DateFormatParser());
}

TEST(TableStruct, FieldNamesTypesAndClear) {
    TTableStruct ts;
    ts.SetDBType("SQLite");
    ts.SetFieldNames(Lines("a,b"));
    EXPECT_EQ(ts.FieldProperties().SelectedFieldNames.CommaText(), "a,b");
    // Only the selected "a" and "b" show up in GetFieldTypeNames, even though the map also holds
    // "c" and "d".
    ts.FieldProperties().FieldTypes = {{"a", ftDateTime}, {"b", ftString}, {"c", ftTimeStamp}, {"d", ftTime}};
    EXPECT_TRUE(ts.IsDateTimeColumn("a"));
    EXPECT_FALSE(ts.IsDateTimeColumn("b"));
    EXPECT_TRUE(ts.IsDateTimeColumn("c"));
    EXPECT_TRUE(ts.IsDateTimeColumn("d"));
    EXPECT_FALSE(ts.IsDateTimeColumn("A"));  // field types match names exactly
    EXPECT_FALSE(ts.IsDateTimeColumn("absent"));
    EXPECT_EQ(ts.GetFieldTypeNames()->CommaText(), "a=ftDateTime,b=ftString");
    ts.Clear();
    EXPECT_TRUE(ts.FieldProperties().SelectedFieldNames.Empty());
    EXPECT_EQ(ts.FieldProperties().DBType, "SQLite");
    // Like TFieldProperties::Clear, this keeps the type and sets LoadType back to "Replace".
    EXPECT_EQ(ts.FieldProperties().LoadType, "Replace");
}

TEST(TableStruct, DetectsAutoDetectDateFormatsFromTheSample) {
    TTableStruct ts;
    ts.SetDBType("MySQL");
    TFieldProperties& p = ts.FieldProperties();
    ts.SetFieldNames(Lines("created,amount"));
    EXPECT_FALSE(ts.NeedsSample());
    // The entry is stored as "Created" but the selection says "created". The lookup ignores case,
    // so the "Auto Detect" entry alone is what makes a sample needed.
    p.DateFormats.SetValue("Created", "Auto Detect");
    p.DateFormats.SetValue("amount", "%d/%m/%Y");
    EXPECT_TRUE(ts.NeedsSample());
    ts.ReadSourceSampleForDateFormats(Lines(kSampleNames), kSample);
    EXPECT_EQ(p.FieldNames.CommaText(), kSampleNames);
    // The detected format is given in the MySQL parser's notation, and the explicit format on
    // "amount" is left untouched.
    EXPECT_EQ(p.DateFormats.Values("created"), ts.DateFormatParser().ConvertFormat("yyyy-mm-dd hh24:mi:ss"));
    EXPECT_EQ(p.DateFormats.Values("amount"), "%d/%m/%Y");
    EXPECT_FALSE(ts.NeedsSample());
    // The struct does not keep the sample rows after reading, which is why NeedsSample is false
    // again.
    EXPECT_EQ(ts.SampleParser().SampleRows, nullptr);  // the rows are the caller's
}

TEST(TableStruct, ReadsColumnKindsFromTheSample) {
    TTableStruct ts;
    ts.SetDBType("PostgreSQL");
    TFieldProperties& p = ts.FieldProperties();
    // "missing" is not in the sample and gets no kind, and the earlier "old" entry is gone after
    // the read.
    ts.SetFieldNames(Lines("note,created,amount,id,missing"));
    p.NumberFields.Add("old");
    ts.ReadSourceSampleForFieldKinds(Lines(kSampleNames), kSample);
    EXPECT_EQ(p.DateTimeFields.CommaText(), "created");
    EXPECT_EQ(p.DateFormats.Count(), 1u);
    EXPECT_EQ(p.DateFormats.Values("created"), ts.DateFormatParser().ConvertFormat("yyyy-mm-dd hh24:mi:ss"));
    // The number columns come out in the order of the selection (amount before id), not in the
    // sample's column order.
    EXPECT_EQ(p.NumberFields.CommaText(), "amount,id");
}

TEST(TableStruct, ReadsFieldTypesFromTheSample) {
    TTableStruct ts;
    TFieldProperties& p = ts.FieldProperties();
    ts.SetFieldNames(Lines("id,created,amount,note"));
    // No type is set here, so the base date parser reads the sample.
    ts.ReadSourceSampleForFieldTypes(Lines(kSampleNames), kSample);
    EXPECT_EQ(ts.GetFieldTypeNames()->CommaText(),
              "id=ftInteger,created=ftDateTime,amount=ftFloat,note=ftString");
    // A selected column beyond the sample's columns.
    ts.SetFieldNames(Lines("id,extra"));
    try {
        // The source names list five columns but each sample row holds four, so reading fails.
        // FieldNames has already taken all five names when the error is raised.
        ts.ReadSourceSampleForFieldTypes(Lines("id,created,amount,note,extra"), kSample);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_TRUE(StartsStr("Column Count should not > 4", e.what())) << e.what();
    }
    EXPECT_EQ(p.FieldNames.Count(), 5u);
}

TEST(DateFormatMatcher, WithoutAParserOffersNothing) {
    TDateFormatMatcher matcher;
    EXPECT_FALSE(matcher.HasDateFormats());
    EXPECT_FALSE(matcher.AllowsDateFormat("created"));
    EXPECT_TRUE(matcher.GetDateFormats().Empty());
    EXPECT_EQ(matcher.DetectDateFormat(1, kSample), "");
    EXPECT_EQ(matcher.SuggestDateFormat("created", 1, kSample), "");
}

TEST(DateFormatMatcher, ATableSuggestsFormatsOnlyForItsDateColumns) {
    TTableStruct ts;
    ts.SetDBType("MySQL");
    ts.FieldProperties().FieldTypes = {{"created", ftDateTime}, {"note", ftString}};
    // This matcher only allows date formats for columns whose FieldTypes entry is a date or time
    // type.
    TTableDateFormatMatcher matcher(&ts);
    EXPECT_TRUE(matcher.HasDateFormats());
    EXPECT_TRUE(matcher.AllowsDateFormat("created"));
    EXPECT_FALSE(matcher.AllowsDateFormat("note"));
    // A text column gets no format even though its values look like dates.
    EXPECT_EQ(matcher.SuggestDateFormat("note", 1, kSample), "");
    EXPECT_EQ(matcher.SuggestDateFormat("created", 1, kSample),
              ts.DateFormatParser().ConvertFormat("yyyy-mm-dd hh24:mi:ss"));
    const TStringList formats = matcher.GetDateFormats();
    ASSERT_GT(formats.Count(), 1u);
    EXPECT_EQ(formats[0], "Auto Detect");
    // The matcher follows the structure's parser when the type changes.
    ts.SetDBType("SQLite");
    // The matcher asks the structure for its parser on each call, so it follows a change of type.
    EXPECT_EQ(matcher.GetDateFormatParser(), &ts.DateFormatParser());
}

TEST(DateFormatMatcher, AFileExportAcceptsEveryFieldButNoUndetectableFormat) {
    TFileDateFormatMatcher matcher;
    ASSERT_NE(matcher.GetDateFormatParser(), nullptr);
    EXPECT_TRUE(matcher.HasDateFormats());
    EXPECT_TRUE(matcher.AllowsDateFormat("anything"));
    // Its own parser gives the format in the generic notation, unconverted. The "note" column (x,
    // y, z) yields no format.
    EXPECT_EQ(matcher.SuggestDateFormat("created", 1, kSample), "yyyy-mm-dd hh24:mi:ss");
    EXPECT_EQ(matcher.SuggestDateFormat("note", 3, kSample), "");  // cannot detect
    const TSampleRows serials = {{"43831"}, {"43832"}};
    EXPECT_EQ(matcher.DetectDateFormat(0, serials), "");  // spreadsheet serial numbers
    EXPECT_EQ(matcher.GetDateFormats()[0], "Auto Detect");
}

}  // namespace
}  // namespace quorlix
