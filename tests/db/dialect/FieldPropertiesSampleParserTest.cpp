/*
 * Checks how the sample parser fills a column description from sample rows: date formats marked
 * for auto detection, the number and date-time column lists, and one field type per target column.
 * Each test builds a TSampleFixture whose lists live in the fixture and reach the parser only as
 * pointers. It then calls NeedsSample, DetectDateFormats, ReadSourceSample or
 * ReadSourceSampleForFieldTypes and reads the lists back.
 */
#include <gtest/gtest.h>

#include "DateParserKinds.h"
#include "db/dialect/UFieldPropertiesSampleParser.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {
namespace {

// A column description with the lists the sample parser works on.
struct TSampleFixture {
    THashedStringList SourceFieldNames, FieldNames, NumberFields, DateTimeFields, DateFormats;
    TFieldTypeDictionary FieldTypes;
    TSampleRows Rows;
    // The parser is built for the PostgreSQL kind. A test that replaces it must also repoint
    // Sample.DateFormatParser, or Sample keeps a pointer to the destroyed parser.
    std::unique_ptr<TDateFormatParser> Parser = test::NewDateFormatParser("PostgreSQL");
    TFieldPropertiesSampleParser Sample;

    // Each name goes into both the source and the target name lists, so every target name has a
    // source name at the same position.
    TSampleFixture(std::initializer_list<const char*> names, TSampleRows rows) : Rows(std::move(rows)) {
        for (const char* n : names) {
            SourceFieldNames.Add(n);
            FieldNames.Add(n);
        }
        // Sample holds only raw pointers into this fixture, so the fixture must outlive every call
        // made on Sample.
        Sample.SampleRows = &Rows;
        Sample.DateFormatParser = Parser.get();
        Sample.FieldProperties = {&SourceFieldNames, &FieldNames,  &NumberFields,
                                  &DateTimeFields,   &DateFormats, &FieldTypes};
    }
};

// Only an "auto detect" value, in any letter case, on a column that exists is replaced. For born,
// the row 13/05/2019 rules out a month-first reading, which leaves DD/MM/YYYY. The column missing
// is not in the sample, so its marker stays and NeedsSample stays true until a real format is set.
TEST(FieldPropertiesSampleParser, DetectsOnlyAutoDetectFormatsOfKnownColumns) {
    TSampleFixture f({"id", "born", "seen"},
                     {{"1", "06/05/2019", "2019-05-06"}, {"2", "13/05/2019", "2019-05-07"}});
    f.DateFormats.SetValue("born", "auto detect");
    f.DateFormats.SetValue("seen", "DD.MM.YYYY");
    f.DateFormats.SetValue("missing", "Auto Detect");
    EXPECT_TRUE(f.Sample.NeedsSample());
    f.Sample.DetectDateFormats();
    EXPECT_EQ(f.DateFormats.Values("born"), "DD/MM/YYYY");
    EXPECT_EQ(f.DateFormats.Values("seen"), "DD.MM.YYYY");  // a chosen format stays
    EXPECT_EQ(f.DateFormats.Values("missing"), "Auto Detect");
    EXPECT_TRUE(f.Sample.NeedsSample());
    f.DateFormats.SetValue("missing", "YYYY");
    EXPECT_FALSE(f.Sample.NeedsSample());
}

// ReadSourceSample rebuilds the lists from the sample, so stale is dropped. typed joins the
// date-time list only through its declared ftDateTime type and gets no format entry; d gets
// YYYYMMDD from its mixed rows.
TEST(FieldPropertiesSampleParser, ReadSourceSampleClassifiesColumns) {
    TSampleFixture f({"d", "n", "ym", "serial", "code", "text", "typed"},
                     {{"2019-05-06", "1.5", "201905", "43831", "0042", "abc", "x"},
                      {"20190507", "12", "201906", "43832", "0043", "def", "y"}});
    f.FieldTypes["typed"] = ftDateTime;
    f.NumberFields.Add("stale");
    f.Sample.ReadSourceSample();
    EXPECT_EQ(f.DateTimeFields.CommaText(), "d,typed");
    EXPECT_EQ(f.DateFormats.Text(), "d=YYYYMMDD\r\n");
    // "yyyymm" and spreadsheet serials are at most numbers; a code with leading zeros is none.
    EXPECT_EQ(f.NumberFields.CommaText(), "n,ym,serial");
}

// The duplicate name a comes back as a and a_1 with different types, and not_in_source has no
// value and falls back to ftString. 9999999999 does not fit in 32 bits, so it gives ftLargeint.
// The 256-character text gives ftMemo.
TEST(FieldPropertiesSampleParser, ReadSourceSampleForFieldTypes) {
    const std::string longText(256, 'x');
    TSampleFixture f(
        {"a", "a", "i", "big", "f", "ts", "dt", "memo", "s"},
        {{"1", "1", "5", "9999999999", "1.5", "2019-05-06 07:08:09.123", "2019-05-06", longText, "x"}});
    // Sample still points at the parser destroyed by this assignment, so the next line repoints it
    // before any call.
    f.Parser = test::NewDateFormatParser("");
    f.Sample.DateFormatParser = f.Parser.get();
    f.FieldNames.Add("not_in_source");
    f.Sample.ReadSourceSampleForFieldTypes();
    // clang-format off
    const std::pair<const char*, TFieldType> expected[] = {
        {"a", ftInteger},   {"a_1", ftString},   {"i", ftInteger}, {"big", ftLargeint},
        {"f", ftFloat},     {"ts", ftTimeStamp}, {"dt", ftDateTime}, {"memo", ftMemo},
        {"s", ftString},    {"not_in_source", ftString},
    };
    // clang-format on
    EXPECT_EQ(f.FieldTypes.size(), std::size(expected));
    for (const auto& [name, type] : expected)
        EXPECT_EQ(FieldTypeToName(f.FieldTypes[name]), FieldTypeToName(type)) << name;
}

// With two target names and rows only one value wide, b at index 1 has no source value. The call
// throws, and the message carries the field name, its index and the source column count.
TEST(FieldPropertiesSampleParser, TargetColumnBeyondTheSampleFails) {
    TSampleFixture f({"a", "b"}, {{"1"}});
    try {
        f.Sample.ReadSourceSampleForFieldTypes();
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(
            std::string(e.what()),
            "Column Count should not > 1\r\n TFieldPropertiesSampleParser.ReadSourceSampleForFieldTypes, "
            "FieldName: b FieldIndex: 1 >  Source Column Count: 1 - 1");
    }
}

// With no rows, DetectDateFormats and ReadSourceSample leave every list as it was, unlike the
// rebuild seen with stale. ReadSourceSampleForFieldTypes still gives each target the type
// ftString.
TEST(FieldPropertiesSampleParser, EmptySampleChangesNothing) {
    TSampleFixture f({"a"}, {});
    f.DateFormats.SetValue("a", "Auto Detect");
    f.NumberFields.Add("a");
    f.Sample.DetectDateFormats();
    f.Sample.ReadSourceSample();
    EXPECT_EQ(f.DateFormats.Values("a"), "Auto Detect");
    EXPECT_EQ(f.NumberFields.Count(), 1u);
    f.Sample.ReadSourceSampleForFieldTypes();
    EXPECT_EQ(f.FieldTypes["a"], ftString);
}

}  // namespace
}  // namespace quorlix
