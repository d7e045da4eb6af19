// JSON files read through the reader protocol: every layout, data items, nesting depth, record-on
// arrays, the array modes, and the faults the readers once had, as one table of cases.
#include <gtest/gtest.h>

#include "JsonTestSupport.h"
#include "QxTestEnv.h"
#include "transfer/file/UJsonNodeCache.h"
#include "transfer/file/UJsonReader.h"
#include "transfer/read/UPartRowDataReader.h"

namespace quorlix {
namespace {

using test::ForceLayout;
using test::MakeJsonReader;
using test::ReadAll;

// One file content, everything the reader is configured with, and the columns and rows it must
// give.
struct TReadCase {
    const char* Name;
    const char* Content;
    const char* Layout;  // the layout reader expected (or forced, for the streaming array layouts)
    // The item the reader is pointed at, as the cases use it. "" means the records themselves,
    // "[]" a top-level array, a bare name a member read whole, and "{}|name" a member of the
    // top-level object when streamed.
    const char* DataItem;
    // How many levels are split into columns: 1 keeps nested values whole as JSON text, and 2
    // gives columns such as address/city.
    int Sublevel;
    // Path of an array, with '/' or '.', whose elements each become a row; empty for none.
    const char* RecordOn;
    const char* Mode;
    // Shows nested objects and arrays at the cut-off level as {OBJECT} and [ARRAY] instead of
    // their JSON.
    bool Placeholders;
    const char* Columns;  // joined by ","
    const char* Rows;     // values joined by "|", rows by "\n"
};

// Shows the case by its Name in test output.
void PrintTo(const TReadCase& c, std::ostream* os) { *os << c.Name; }

// Values come from the first element only, while columns gather from every record. With
// [{k:a},{m:b}] in record 1, row 1 has k = a and an empty m.
constexpr const char* kFirst = "Use First Item";
// Joins one column's values across all elements with ';'. For example, items [{k:a},{k:b},{k:c}]
// give a;b;c, and an empty array gives an empty value.
constexpr const char* kFlat = "Flat Array Items";

// Each case runs through GivesTheRows below. Case names become test names, so they must be unique
// and made of letters, digits and underscores.
const TReadCase kReadCases[] = {
    // ---- layouts ----
    {"ArrayOfObjectsWhole", "[\n {\"id\":1,\"name\":\"a\"},\n {\"id\":2,\"name\":\"b\"}\n]\n", "Whole", "[]",
     1, "", kFirst, false, "id,name", "1|a\n2|b"},
    {"ArrayOfObjectsOnePerLine", "[\n{\"id\":1,\"name\":\"a\"},\n{\"id\":2,\"name\":\"b\"}\n]\n",
     "MultiLineArray", "[]", 1, "", kFirst, false, "id,name", "1|a\n2|b"},
    {"ArrayFirstElementOnBracketLine", "[{\"id\":1,\"name\":\"a\"},\n{\"id\":2,\"name\":\"b\"}]\n",
     "MultiLineArray", "[]", 1, "", kFirst, false, "id,name", "1|a\n2|b"},
    {"ArrayOfPrettyObjects",
     "[\n  {\n    \"id\": 1,\n    \"o\": {\"x\": \"}\"}\n  },\n  {\n    \"id\": 2,\n    \"o\": {\"x\": "
     "\"{\"}\n  }\n]\n",
     "MultiLineArray", "[]", 2, "", kFirst, false, "id,o/x", "1|}\n2|{"},
    {"WrappedArrayStreamed", "{\"data\": [\n{\"id\":1},\n{\"id\":2}\n]}\n", "MultiLineArray", "{}|data", 1,
     "", kFirst, false, "id", "1\n2"},
    {"WrappedArrayWhole", "{\"data\":[\n{\"id\":1},\n{\"id\":2}\n]}\n", "Whole", "data", 1, "", kFirst, false,
     "id", "1\n2"},
    {"ObjectPerLine", "{\"id\":1,\"name\":\"a\"}\n{\"id\":2,\"name\":\"b\"}\n\n", "OneLine", "", 1, "",
     kFirst, false, "id,name", "1|a\n2|b"},
    {"ObjectPerLineWrapped", "{\"rows\":[\n{\"id\":1},\n{\"id\":2},\n{\"id\":3}\n]}\n", "Whole", "rows", 1,
     "", kFirst, false, "id", "1\n2\n3"},
    {"OneByOneOnOneLine", "{\"id\":1,\"s\":\"a}b\"},{\"id\":2,\"s\":\"c{\"}{\"id\":3,\"s\":\"\\\"}\"}",
     "OneLineOneByOne", "", 1, "", kFirst, false, "id,s", "1|a}b\n2|c{\n3|\"}"},
    {"MultiLineObjects",
     "{\n  \"id\": 1,\n  \"s\": \"x}\"\n}\n// comment\n{\n  \"id\": 2,\n  \"s\": \"},\"\n}\n", "MultiLine",
     "", 1, "", kFirst, false, "id,s", "1|x}\n2|},"},
    {"OneLineArrayWhole", "[{\"id\":1},{\"id\":2}]", "Whole", "[]", 1, "", kFirst, false, "id", "1\n2"},
    {"OneLineArrayStreamed", "[{\"id\":1,\"s\":\"x}\"},{\"id\":2,\"s\" : \"},{\"},{\"id\":3,\"s\": \"]\"}]",
     "OneLineArray", "[]", 1, "", kFirst, false, "id,s", "1|x}\n2|},{\n3|]"},
    {"OneLineWrappedArrayStreamed", "{\"data\" : [{\"id\":1},{\"id\":2}], \"other\": {\"id\":9}}",
     "OneLineArray", "{}|data", 1, "", kFirst, false, "id", "1\n2"},
    {"WholeDocumentMember", "{\"meta\":{\"v\":1},\n\"items\":[{\"id\":1},{\"id\":2}]}\n", "Whole", "items", 1,
     "", kFirst, false, "id", "1\n2"},
    {"WholeObjectIsOneRow", "{\"a\":1,\n\"b\":\"x\"}\n", "Whole", "", 1, "", kFirst, false, "a,b", "1|x"},
    {"ArrayOfScalarsIsOneRecord", "{\"v\":[1,2,3]}\n", "Whole", "v", 1, "", kFirst, false, "v", "1"},

    // ---- nesting depth and value modes ----
    {"Sublevel1NestedAsJson", "{\"id\":1,\"o\":{\"x\":1,\"y\":[1,2]}}\n{\"id\":2,\"o\":{\"x\":2}}\n",
     "OneLine", "", 1, "", kFirst, false, "id,o", "1|{\"x\":1,\"y\":[1,2]}\n2|{\"x\":2}"},
    {"Sublevel1Placeholders", "{\"id\":1,\"o\":{\"x\":1},\"a\":[1]}\n{\"id\":2,\"o\":{},\"a\":[]}\n",
     "OneLine", "", 1, "", kFirst, true, "id,o,a", "1|{OBJECT}|[ARRAY]\n2|{OBJECT}|[ARRAY]"},
    {"Sublevel2Flattens",
     "{\"id\":1,\"address\":{\"city\":\"X\",\"zip\":\"1\"}}\n{\"id\":2,\"address\":{\"city\":\"Y\"}}\n",
     "OneLine", "", 2, "", kFirst, false, "id,address/city,address/zip", "1|X|1\n2|Y|"},
    {"FlatArrayItemsJoined",
     "{\"id\":1,\"items\":[{\"k\":\"a\"},{\"k\":\"b\"},{\"k\":\"c\"}]}\n{\"id\":2,\"items\":[]}\n", "OneLine",
     "", 2, "", kFlat, false, "id,items/k", "1|a;b;c\n2|"},
    {"UseFirstItemMergesColumns",
     "{\"id\":1,\"items\":[{\"k\":\"a\"},{\"m\":\"b\"}]}\n{\"id\":2,\"items\":[{\"m\":\"c\"}]}\n", "OneLine",
     "", 2, "", kFirst, false, "id,items/k,items/m", "1|a|\n2||c"},

    // ---- record-on arrays ----
    {"RecordOnOneLevel",
     "{\"id\":1,\"items\":[{\"k\":\"a\"},{\"k\":\"b\"},{\"k\":\"c\"}]}\n{\"id\":2,\"items\":[{\"k\":\"d\"}]}"
     "\n",
     "OneLine", "", 2, "items", kFirst, false, "id,items/k", "1|a\n1|b\n1|c\n2|d"},
    {"RecordOnTwoLevels",
     "{\"id\":1,\"items\":[{\"sku\":\"a\",\"tags\":[{\"t\":\"x\"},{\"t\":\"y\"}]},{\"sku\":\"b\",\"tags\":[{"
     "\"t\":\"z\"}]}]}\n"
     "{\"id\":2,\"items\":[{\"sku\":\"c\",\"tags\":[{\"t\":\"w\"}]}]}\n",
     "OneLine", "", 3, "items/tags", kFirst, false, "id,items/sku,items/tags/t",
     "1|a|x\n1|a|y\n1|b|z\n2|c|w"},
    {"RecordOnThreeLevelsStartsDeeperLevelsAgain",
     "{\"a\":[{\"b\":[{\"c\":[{\"v\":1},{\"v\":2}]},{\"c\":[{\"v\":3}]}]},{\"b\":[{\"c\":[{\"v\":4}]}]}]}\n"
     "{\"a\":[{\"b\":[{\"c\":[{\"v\":5}]}]}]}\n",
     "OneLine", "", 4, "a/b/c", kFirst, false, "a/b/c/v", "1\n2\n3\n4\n5"},
    {"RecordOnDottedPath",
     "{\"id\":1,\"items\":[{\"sku\":\"a\",\"tags\":[{\"t\":\"x\"},{\"t\":\"y\"}]}]}\n{\"id\":2,\"items\":[]}"
     "\n",
     "OneLine", "", 3, "items.tags", kFirst, false, "id,items/sku,items/tags/t", "1|a|x\n1|a|y\n2||"},
    {"RecordOnInWholeArray",
     "[{\"id\":1,\"items\":[{\"k\":\"a\"},{\"k\":\"b\"}]},{\"id\":2,\"items\":[{\"k\":\"c\"}]}]", "Whole",
     "[]", 2, "items", kFirst, false, "id,items/k", "1|a\n1|b\n2|c"},

    // ---- records of scalar members (read without a tree) mixed with nested ones ----
    {"MembersReorderedEscapedOrNested",
     "{\"a\":1,\"b\":\"x\"}\n{\"b\":\"y\",\"a\":2.50}\n{\"a\":3,\"b\":{\"n\":1}}\n{\"\\u0061\":4,\"b\":\"z\"}"
     "\n"
     "{\"a\":-0e+1,\"b\":\"\\\"q\\\"\",\"b\":\"last\"}\n{\"b\":null,\"a\":true}\n",
     "OneLine", "", 1, "", kFirst, false, "a,b", "1|x\n2.50|y\n3|{\"n\":1}\n4|z\n-0e+1|last\ntrue|null"},
    {"MembersReorderedInStreamedArray",
     "[\n{\"a\":1,\"b\":\"x\"},\n{\"b\":\"y\",\"a\":2},\n{\"a\":[3],\"b\":\"w\"}\n]\n", "MultiLineArray",
     "[]", 1, "", kFirst, true, "a,b", "1|x\n2|y\n[ARRAY]|w"},

    // ---- faults once made ----
    // A null element or container reads like a null member and never empties the row.
    {"NullElementKeepsRow", "{\"id\":1,\"v\":[null]}\n{\"id\":2,\"v\":[3]}\n", "OneLine", "", 2, "", kFirst,
     false, "id,v", "1|null\n2|3"},
    {"NullContainerIsNullText", "{\"id\":1,\"x\":null}\n{\"id\":2,\"x\":null}\n", "OneLine", "x", 1, "",
     kFirst, false, "x", "null"},
    {"NullArrayElementInWholeArray", "[{\"id\":1},null,{\"id\":3}]", "Whole", "[]", 1, "", kFirst, false,
     "id,[]", "1|\n|null\n3|"},
    // A record whose record-on array is empty does not carry the previous record's values.
    {"EmptyRecordOnArrayCarriesNothing",
     "{\"id\":1,\"items\":[{\"k\":\"a\"}]}\n{\"id\":2,\"items\":[]}\n{\"id\":3}\n{\"id\":4,\"items\":[{\"k\":"
     "\"b\"}]}\n",
     "OneLine", "", 2, "items", kFirst, false, "id,items/k", "1|a\n2|\n3|\n4|b"},
    // A nested value's text is its own JSON, whatever the member's name holds.
    {"MemberNameWithColon",
     "{\"id\":1,\"a:b\":{\"x\":\"1:2\"},\"c:\":[1]}\n{\"id\":2,\"a:b\":{},\"c:\":[]}\n", "OneLine", "", 1, "",
     kFirst, false, "id,a:b,c:", "1|{\"x\":\"1:2\"}|[1]\n2|{}|[]"},
    // Braces inside strings never end a record, whatever the blanks around ":".
    {"BracesInStringsOfOneLineArray", "[{\"s\" :\"}\"},{\"s\": \"},\"},{\"s\":\"\\\\\"},{\"s\":\"{{\"}]",
     "OneLineArray", "[]", 1, "", kFirst, false, "s", "}\n},\n\\\n{{"},
    {"BracesInStringsOfPrettyArray", "[\n{\n\"s\" : \"}\"\n},\n{\n\"s\":\n\"}\"\n}\n]\n", "MultiLineArray",
     "[]", 1, "", kFirst, false, "s", "}\n}"},
    // Column names are exact: members differing in letter case are two columns.
    {"ColumnNamesAreCaseSensitive", "{\"Name\":\"a\",\"name\":\"b\"}\n{\"Name\":\"c\",\"name\":\"d\"}\n",
     "OneLine", "", 1, "", kFirst, false, "Name,name", "a|b\nc|d"},
};

class JsonRead : public ::testing::TestWithParam<TReadCase> {};

TEST_P(JsonRead, GivesTheRows) {
    const TReadCase& c = GetParam();
    test::TTempDir dir;
    const std::string file = dir.File("data.json");
    test::WriteWholeFile(file, c.Content);
    const std::string layout = c.Layout;
    // Only the two streaming array layouts are forced; every other case checks that detection
    // alone picks the expected layout.
    if (layout == "MultiLineArray" || layout == "OneLineArray") ForceLayout(file, layout);
    EXPECT_EQ(GetJsonObjectReader(file, "UTF-8")->LayoutName(), layout);
    auto reader = MakeJsonReader(file, c.DataItem, c.Sublevel, c.RecordOn, c.Mode, c.Placeholders);
    const test::TReadResult r = ReadAll(*reader);
    // The streamed Errors.front() is evaluated only when the expectation fails, that is, when
    // Errors is not empty.
    EXPECT_TRUE(r.Errors.empty()) << r.Errors.front();
    EXPECT_EQ(r.ColumnText(), c.Columns);
    EXPECT_EQ(r.RowText(), c.Rows);
    // RecNo must be 0 right after Open for every layout; RowRangeLoadsTheRowsAskedFor depends on
    // it.
    EXPECT_EQ(r.RecNoAtOpen, 0);
    // With a record-on array, rows outnumber records, so the count given at open must be marked as
    // an estimate.
    if (*c.RecordOn) {
        EXPECT_TRUE(r.Estimate);
    }
}

// The lambda names each instantiated test after its case.
INSTANTIATE_TEST_SUITE_P(Cases, JsonRead, ::testing::ValuesIn(kReadCases),
                         [](const ::testing::TestParamInfo<TReadCase>& info) {
                             return std::string(info.param.Name);
                         });

// The values of a row, taken as views the way the convert item takes them, are the row's own:
// after the look-ahead of HasRow (which reads the next records, across the line reader's blocks),
// after a shorter record, reordered or escaped member names, and a nested member read as a tree
// between records read without one.
TEST(JsonReader, ViewsOfARowAreItsOwnAcrossTheLookAhead) {
    test::TTempDir dir;
    const int n = 12000;
    struct TRow {
        std::string Json, Id, Name, K;
    };
    // Five record shapes in turn by i % 5. They are a long name (0), no k member (1), reordered
    // members (2), k as a nested object (3), and an escaped member name that must read as id with
    // an escaped quote and a null k (4).
    auto row = [](int i) {
        const std::string id = std::to_string(i);
        switch (i % 5) {
            case 0:
                // Adding 40 'n' characters makes this row longer than the shape-1 row that follows
                // it.
                return TRow{"{\"id\":" + id + ",\"name\":\"a rather long name " + id + std::string(40, 'n') +
                                "\",\"k\":\"K" + id + "\"}",
                            id, "a rather long name " + id + std::string(40, 'n'), "K" + id};
            // Without a k member the value must come out empty, not the previous row's.
            case 1: return TRow{"{\"id\":" + id + ",\"name\":\"s" + id + "\"}", id, "s" + id, ""};
            case 2:
                return TRow{"{\"name\":\"r" + id + "\",\"k\":\"k" + id + "\",\"id\":" + id + "}", id,
                            "r" + id, "k" + id};
            case 3:
                return TRow{"{\"id\":" + id + ",\"name\":\"n" + id + "\",\"k\":{\"deep\":" + id + "}}", id,
                            "n" + id, "{\"deep\":" + id + "}"};
            default:
                return TRow{"{\"i\\u0064\":" + id + ",\"name\":\"e\\\"" + id + "\",\"k\":null}", id,
                            "e\"" + id, "null"};
        }
    };
    for (const test::TStreamingLayout& l : test::kStreamingLayouts) {
        const std::string file = dir.File(std::string(l.Layout) + "_views.json");
        // The same shapes are written in each streaming layout's form.
        test::WriteLayoutFile(file, l, n, [&](int i) { return row(i).Json; });
        auto reader = MakeJsonReader(file, l.Item);
        reader->Open();
        EXPECT_EQ(std::string(reader->ObjectReader()->LayoutName()), l.Layout);
        ASSERT_EQ(reader->GetFieldCount(), 3) << l.Layout;
        ASSERT_EQ(reader->GetFieldName(0) + "," + reader->GetFieldName(1) + "," + reader->GetFieldName(2),
                  "id,name,k")
            << l.Layout;
        // Positions at the first record only when the reader reports any.
        if (reader->GetRecordCount() > 0) reader->GotoIndex(0);
        // buffer is passed to every FilteredValueView call, and each view is copied into a string
        // before the next call.
        std::string buffer;
        int i = 0;
        while (reader->HasRow()) {
            reader->Next();
            // i counts from 1, matching the first id the layout file is written with.
            ++i;
            reader->HasRow();  // reads ahead before the values are taken
            const TRow expected = row(i);
            std::string views[3];
            for (int c = 0; c < 3; ++c) views[c] = std::string(reader->FilteredValueView(c, buffer));
            ASSERT_EQ(views[0] + "|" + views[1] + "|" + views[2],
                      expected.Id + "|" + expected.Name + "|" + expected.K)
                << l.Layout << " row " << i;
            // FilteredValue must agree with the view for the same column.
            ASSERT_EQ(reader->FilteredValue(1), expected.Name) << l.Layout << " row " << i;
        }
        // Each record is read exactly once: the loop ends after n rows.
        EXPECT_EQ(i, n) << l.Layout;
        reader->Close();
    }
}

TEST(JsonReader, RecordCountsOfTheLayouts) {
    test::TTempDir dir;
    const std::string lines = dir.File("lines.json");
    test::WriteWholeFile(lines, "{\"id\":1}\n{\"id\":2}\n{\"id\":3}\n");
    auto r1 = MakeJsonReader(lines, "");
    // Three one-per-line records count 3.
    EXPECT_EQ(ReadAll(*r1).Count, 3);
    const std::string array = dir.File("array.json");
    test::WriteWholeFile(array, "[{\"id\":1},{\"id\":2}]");
    auto r2 = MakeJsonReader(array, "[]");
    const test::TReadResult result = ReadAll(*r2);
    EXPECT_EQ(result.Count, 2);
    // A top-level array read whole gives an exact count of 2, not an estimate.
    EXPECT_FALSE(result.Estimate);
}

// Blank lines and comment lines ("#", "//", "/* */") before, between and after the records, a
// wrapper's lines and an array's brackets are no records: the count announced at open is the
// number of rows read, and exact.
TEST(JsonReader, BlankAndCommentLinesAreNoRecords) {
    test::TTempDir dir;
    struct {
        const char* Layout;
        const char* Item;
        const char* Content;
    } cases[] = {
        {"OneLine", "", "# header\n{\"id\":1}\n\n// note\n{\"id\":2}\n  /* c */\n\n{\"id\":3}\n\n\n"},
        {"OneLine", "", "\n\n{\"id\":1}\r\n\r\n{\"id\":2}\r\n# trailer\r\n{\"id\":3}"},
        {"OneLine", "", "{\"rows\":[\n\n{\"id\":1},\n// c\n{\"id\":2},\n\n{\"id\":3}\n]}\n\n"},
        {"MultiLine", "",
         "// c\n{\n  \"id\": 1\n}\n\n# c\n\n{\n  \"id\": 2\n}\n/* c */\n{\n  \"id\": 3\n}\n\n\n"},
        {"MultiLineArray", "[]", "[\n{\"id\":1},\n\n// c\n{\"id\":2},\n\n{\"id\":3}\n\n]\n\n"},
        {"MultiLineArray", "[]",
         "[\n  {\n    \"id\": 1\n  },\n\n  {\n    \"id\": 2\n  },\n  {\n    \"id\": 3\n  }\n]\n\n"},
        {"MultiLineArray", "{}|data", "{\"data\": [\n{\"id\":1},\n\n{\"id\":2},\n{\"id\":3}\n]\n}\n\n"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Content);
        const std::string file = dir.File("blank" + std::to_string(n++) + ".json");
        test::WriteWholeFile(file, c.Content);
        // Each content is forced to its layout, and the cached reader must then report that
        // layout.
        ForceLayout(file, c.Layout);
        EXPECT_EQ(std::string(GetJsonObjectReader(file, "UTF-8")->LayoutName()), c.Layout);
        auto reader = MakeJsonReader(file, c.Item);
        const test::TReadResult r = ReadAll(*reader);
        EXPECT_TRUE(r.Errors.empty()) << r.Errors.front();
        EXPECT_EQ(r.RowText(), "1\n2\n3");
        EXPECT_EQ(r.Count, 3);
        // Comment and blank lines neither make rows nor turn the count into an estimate.
        EXPECT_FALSE(r.Estimate);
    }
}

// The reader protocol: RecNo is 0 at open, so a row range loads exactly the rows asked for.
TEST(JsonReader, RowRangeLoadsTheRowsAskedFor) {
    test::TTempDir dir;
    const std::string file = dir.File("range.json");
    std::string text;
    for (int i = 1; i <= 12; ++i) text += "{\"id\":" + std::to_string(i) + "}\n";
    test::WriteWholeFile(file, text);
    auto inner = MakeJsonReader(file, "");
    TPartRowDataReader range(inner.get(), 3, 5);  // skip 2, load 5
    // Of the 12 records, the ids read are 3 through 7.
    const test::TReadResult r = ReadAll(range);
    EXPECT_EQ(r.Count, 5);
    EXPECT_EQ(r.RowText(), "3\n4\n5\n6\n7");
}

TEST(JsonReader, GotoIndexRewindsAndSkips) {
    test::TTempDir dir;
    const std::string file = dir.File("goto.json");
    test::WriteWholeFile(file, "{\"id\":1}\n{\"id\":2}\n{\"id\":3}\n");
    auto reader = MakeJsonReader(file, "");
    reader->Open();
    // GotoIndex(2) skips two records, so Next reads the third and RecNo becomes 3.
    reader->GotoIndex(2);
    ASSERT_TRUE(reader->HasRow());
    reader->Next();
    EXPECT_EQ(reader->GetValue(0), "3");
    EXPECT_EQ(reader->GetRecNo(), 3);
    EXPECT_FALSE(reader->HasRow());
    // GotoIndex(0) after the end rewinds to the first record.
    reader->GotoIndex(0);
    reader->Next();
    EXPECT_EQ(reader->GetValue(0), "1");
    EXPECT_EQ(reader->GetPositionText(), " Row 1");
}

TEST(JsonReader, BrokenRecordIsReportedWithItsLineAndReadingGoesOn) {
    test::TTempDir dir;
    const std::string file = dir.File("broken.json");
    // The second record has a trailing comma and cannot parse.
    test::WriteWholeFile(file, "{\"id\":1}\n{\"id\":2,}\n{\"id\":3}\n{\"id\":4}\n");
    auto reader = MakeJsonReader(file, "");
    const test::TReadResult r = ReadAll(*reader);
    ASSERT_EQ(r.Errors.size(), 1u);
    // The message holds CRLF and then the record's line; the other three records are still read.
    EXPECT_NE(r.Errors[0].find("\r\nCan not parse JSON on line 2"), std::string::npos) << r.Errors[0];
    EXPECT_EQ(r.RowText(), "1\n3\n4");
}

// A value nested past the parser's limit is refused with the limit and where it is (the line of
// the record, or the line and the file of a whole document), instead of running out of stack; the
// other records of a file of records are read.
TEST(JsonReader, NestingPastTheLimitIsRefusedWithWhereItIs) {
    test::TTempDir dir;
    // 50000 nested arrays, far past the 1024 levels the messages name.
    const std::string deep = std::string(50000, '[') + std::string(50000, ']');
    struct {
        const char* Name;
        std::string Content;
        const char* Layout;
        const char* Item;
        const char* Where;  // "" : Open fails
        const char* Rows;
    } cases[] = {
        {"whole_line", deep, "Whole", "[]", "", ""},
        {"whole_pretty", "{\"a\":1,\n\"b\":2,\n\"deep\":" + deep + "}\n", "Whole", "", "", ""},
        {"lines", "{\"id\":1}\n{\"id\":2,\"v\":" + deep + "}\n{\"id\":3}\n", "OneLine", "", "on line 2",
         "1\n3"},
        {"array", "[\n{\"id\":1},\n{\"id\":2,\"v\":" + deep + "},\n{\"id\":3}\n]\n", "MultiLineArray", "[]",
         "on line 3", "1\n3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string file = dir.File(std::string(c.Name) + ".json");
        test::WriteWholeFile(file, c.Content);
        ForceLayout(file, c.Layout);
        auto reader = MakeJsonReader(file, c.Item);
        // Whole documents fail at Open, giving no rows; the message names the line and the file.
        if (!*c.Where) {
            try {
                reader->Open();
                ADD_FAILURE() << "opened";
            } catch (const Exception& e) {
                const std::string message = e.what();
                EXPECT_NE(message.find("nesting deeper than 1024 levels"), std::string::npos) << message;
                const std::string line = std::string(c.Name) == "whole_line" ? "1" : "3";
                EXPECT_NE(message.find("\r\nCan not parse JSON on line " + line + " of " + file),
                          std::string::npos)
                    << message;
            }
            continue;
        }
        EXPECT_EQ(std::string(GetJsonObjectReader(file, "UTF-8")->LayoutName()), c.Layout);
        const test::TReadResult r = ReadAll(*reader);
        ASSERT_EQ(r.Errors.size(), 1u);
        EXPECT_NE(r.Errors[0].find("nesting deeper than 1024 levels"), std::string::npos) << r.Errors[0];
        EXPECT_NE(r.Errors[0].find(std::string("\r\nCan not parse JSON ") + c.Where), std::string::npos)
            << r.Errors[0];
        EXPECT_EQ(r.RowText(), c.Rows);
    }
}

// A data item, whether IsValidDataItem accepts it, and the rows it gives or the message of Open.
struct TDataItemCase {
    const char* DataItem;
    bool Valid;
    const char* Rows;   // when valid
    const char* Error;  // the message of Open when not valid
};

void PrintTo(const TDataItemCase& c, std::ostream* os) { *os << c.DataItem; }

class JsonDataItem : public ::testing::TestWithParam<TDataItemCase> {};

// On a file of records "^" picks the record, a further "^" an element; anything that does not
// resolve, an index beyond its array included, is invalid with a message.
TEST_P(JsonDataItem, LocatesOrRefuses) {
    test::TTempDir dir;
    const std::string file = dir.File("items.json");
    test::WriteWholeFile(
        file,
        "{\"id\":1,\"items\":[{\"k\":\"a\"}]}\n{\"id\":2,\"items\":[{\"k\":\"b\"},{\"k\":\"c\"}]}\n"
        "{\"id\":3,\"items\":[{\"k\":\"d\"}]}\n");
    // The same item is given to the reader and to IsValidDataItem, and an invalid item must make
    // Open throw.
    auto reader = MakeJsonReader(file, GetParam().DataItem);
    EXPECT_EQ(reader->IsValidDataItem(GetParam().DataItem), GetParam().Valid);
    if (GetParam().Valid) {
        EXPECT_EQ(ReadAll(*reader).RowText(), GetParam().Rows);
    } else {
        try {
            reader->Open();
            FAIL() << "opened";
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), GetParam().Error);
        }
    }
}

// items^1 picks the second record (0-based), giving its k values b and c, and a further ^0 picks
// its first element, b. The {}| form, record 5, element 7 of a two-element array, the non-number x
// and a missing member are all refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonDataItem,
    ::testing::Values(TDataItemCase{"items^1", true, "b\nc", ""}, TDataItemCase{"items^1^0", true, "b", ""},
                      TDataItemCase{"{}|items^2", false, "", "Cannot find node: items^2 - items - 2."},
                      TDataItemCase{"items^5", false, "", "Cannot find node: items^5 - 5."},
                      TDataItemCase{"items^1^7", false, "", "Cannot find node: items^1^7 - items - 7."},
                      TDataItemCase{"items^1^x", false, "", "Cannot find node: items^1^x - items - x."},
                      TDataItemCase{"nothing", false, "", "Cannot find node: nothing - nothing."}));

TEST(JsonReader, FirstDataItemOfEachLayoutReadsAllRecords) {
    test::TTempDir dir;
    struct {
        const char* Content;
        const char* Layout;
        const char* Item;
    } cases[] = {
        {"{\"id\":1}\n{\"id\":2}\n", "OneLine", "[]"},
        {"[{\"id\":1},{\"id\":2}]", "Whole", "{}"},
        {"[\n{\"id\":1},\n{\"id\":2}\n]\n", "MultiLineArray", "[]"},
        {"{\"data\":[\n{\"id\":1},\n{\"id\":2}\n]}\n", "MultiLineArray", "{}|data"},
        {"{\"data\":[{\"id\":1},{\"id\":2}]}", "OneLineArray", "{}|data"},
    };
    // As the cases expect, records one per line give "[]", a whole top-level array gives "{}", and
    // a wrapped streamed array gives "{}|data".
    int n = 0;
    for (const auto& c : cases) {
        const std::string file = dir.File("first" + std::to_string(n++) + ".json");
        test::WriteWholeFile(file, c.Content);
        ForceLayout(file, c.Layout);
        auto reader = MakeJsonReader(file, "");
        const std::string item = reader->GetFirstDataItem();
        EXPECT_EQ(item, c.Item) << c.Content;
        // The proposed item is set back on the same reader before it reads.
        reader->DataItem = item;
        EXPECT_EQ(ReadAll(*reader).RowText(), "1\n2") << c.Content;
    }
}

TEST(JsonReader, CustomColumnTakesTheMatchingElement) {
    test::TTempDir dir;
    const std::string file = dir.File("custom.json");
    test::WriteWholeFile(
        file,
        "{\"id\":1,\"attrs\":[{\"kind\":\"color\",\"v\":\"red\"},{\"kind\":\"size\",\"v\":\"L\"}]}\n"
        "{\"id\":2,\"attrs\":[{\"kind\":\"size\",\"v\":\"M\"}]}\n");
    TCustomColumnList columns;
    // Each custom column, separated by '|', has four ';' parts: its name, a path to match, the
    // value to match and the path whose value is taken. Color takes attrs/v of the element whose
    // attrs/kind is color.
    CustomColumnsFromString("Color;attrs/kind;color;attrs/v|Size;attrs/kind;size;attrs/v", columns);
    // Sublevel 2 makes attrs/kind and attrs/v columns.
    auto reader = MakeJsonReader(file, "", 2);
    // The reader is given only the address of this local list, which must stay alive while it
    // reads.
    reader->CustomColumns = &columns;
    const test::TReadResult r = ReadAll(*reader);
    // Custom columns follow the data columns, in the order given.
    EXPECT_EQ(r.ColumnText(), "id,attrs/kind,attrs/v,Color,Size");
    // The second record has no color: its custom column is empty, not the first record's value.
    EXPECT_EQ(r.RowText(), "1|color|red|red|L\n2|size|M||M");
}

}  // namespace
}  // namespace quorlix
