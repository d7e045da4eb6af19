// The JSON document the file readers parse records into: validation, exact number texts, node
// look-ups, compact JSON and the refusal of stale node handles.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/UJsonDocument.h"

namespace quorlix {
namespace {

struct TParseCase {
    const char* Text;
    const char* Json;  // nullptr: the text is refused
};

void PrintTo(const TParseCase& c, std::ostream* os) { *os << c.Text; }

class JsonDocumentParse : public ::testing::TestWithParam<TParseCase> {};

TEST_P(JsonDocumentParse, ValidatesAndKeepsTexts) {
    TJsonDocument doc;
    if (!GetParam().Json) {
        EXPECT_THROW(doc.Parse(GetParam().Text), EJsonParseError);
        EXPECT_FALSE(doc.HasRoot());
        return;
    }
    doc.Parse(GetParam().Text);
    EXPECT_EQ(doc.Root().Json(), GetParam().Json);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonDocumentParse,
    ::testing::Values(
        // Numbers keep their digits exactly as written.
        TParseCase{R"({"d":0.10,"e":1E+2,"big":123456789012345678901234567890,"neg":-0})",
                   R"({"d":0.10,"e":1E+2,"big":123456789012345678901234567890,"neg":-0})"},
        TParseCase{R"( { "a" : [ 1 , true , null , "x\"y\u00e9" ] } )",
                   "{\"a\":[1,true,null,\"x\\\"y\xC3\xA9\"]}"},
        TParseCase{R"("scalar")", R"("scalar")"}, TParseCase{"42", "42"}, TParseCase{" false ", "false"},
        TParseCase{R"({"k:e":{"x":1}})", R"({"k:e":{"x":1}})"}, TParseCase{"[]", "[]"},
        TParseCase{"{}", "{}"},
        // Refused: structure, numbers, literals, strings, encoding, trailing text.
        TParseCase{R"({"a":1,})", nullptr}, TParseCase{"[1,2,]", nullptr}, TParseCase{R"({"a":01})", nullptr},
        TParseCase{R"({"a":12x})", nullptr}, TParseCase{R"({"a":-})", nullptr},
        TParseCase{R"({"a":1e})", nullptr}, TParseCase{R"({"a":tru})", nullptr},
        TParseCase{"{\"a\":\"x\ny\"}", nullptr}, TParseCase{R"({"a":"\x"})", nullptr},
        TParseCase{"{\"a\":\"\xFF\"}", nullptr}, TParseCase{R"({"a":[1,2})", nullptr},
        TParseCase{R"({"a" 1})", nullptr}, TParseCase{R"({"a":1} x)", nullptr},
        TParseCase{R"({"a":1}{"b":2})", nullptr}, TParseCase{"1 2", nullptr}, TParseCase{"", nullptr}));

TEST(JsonDocument, NodesByIndexNameAndPath) {
    TJsonDocument doc;
    doc.Parse(R"({"a":{"b":[10,20,{"c":"z"}]},"s":"t\u0041","n":null})");
    const TJsonNode root = doc.Root();
    ASSERT_TRUE(root.IsObject());
    EXPECT_EQ(root.Count(), 3u);
    EXPECT_EQ(root.Child(1).Name(), "s");
    EXPECT_EQ(root.Child(1).Value(), "tA");
    EXPECT_TRUE(root.ChildByName("n").IsNull());
    EXPECT_EQ(root.ChildByName("n").Value(), "null");
    EXPECT_EQ(root.Find("a/b/1").Value(), "20");
    EXPECT_EQ(root.Find("a/b/2/c").Value(), "z");
    EXPECT_EQ(root.Find("a/b").Json(), R"([10,20,{"c":"z"}])");
    EXPECT_FALSE(root.Find("a/b/3"));
    EXPECT_FALSE(root.Find("a/x"));
    EXPECT_FALSE(root.Child(3));
    EXPECT_EQ(root.Find("").Json(), root.Json());
}

TEST(JsonDocument, HandleOfAnEarlierParseIsRefused) {
    TJsonDocument doc;
    doc.Parse(R"({"a":1})");
    const TJsonNode old = doc.Root().Child(0);
    doc.Parse(R"({"b":2})");
    EXPECT_THROW(old.Value(), Exception);
    EXPECT_EQ(doc.Root().Child(0).Name(), "b");
}

TEST(JsonDocument, BuffersAreReusedForManyRecords) {
    TJsonDocument doc;
    for (int i = 0; i < 1000; ++i) {
        doc.Parse("{\"id\":" + std::to_string(i) + ",\"v\":[1,{\"w\":\"x\"}]}");
        ASSERT_EQ(doc.Root().ChildByName("id").Value(), std::to_string(i));
    }
    EXPECT_EQ(doc.NodeCount(), 6u);
}

TEST(JsonDocument, StringsAreEscapedInJsonText) {
    std::string out;
    AppendJsonString(out, "a\"b\\c\n\x01");
    EXPECT_EQ(out, "\"a\\\"b\\\\c\\n\\u0001\"");
    EXPECT_TRUE(IsJsonNumberText("-12.5e+3"));
    EXPECT_FALSE(IsJsonNumberText("+1"));
    EXPECT_FALSE(IsJsonNumberText(".5"));
}

// Nesting is refused past the limit with a message naming it, before the tree's recursion could
// run out of stack (50,000 nested arrays, a 100 KB text, once crashed the parser); a text at the
// limit parses, and the document is usable again afterwards.
TEST(JsonDocument, NestingPastTheLimitIsRefused) {
    const auto arrays = [](size_t n) { return std::string(n, '[') + std::string(n, ']'); };
    const auto objects = [](size_t n) {
        std::string text;
        for (size_t i = 0; i < n; ++i) text += "{\"a\":";
        return text + "1" + std::string(n, '}');
    };
    const size_t limit = TJsonDocument::kMaxNesting;
    struct {
        std::string Text;
        bool Parses;
    } cases[] = {
        {arrays(limit), true},      {objects(limit), true},      {"{\"x\":" + arrays(limit - 1) + "}", true},
        {arrays(limit + 1), false}, {objects(limit + 1), false}, {"[1,{\"x\":" + arrays(limit) + "}]", false},
        {arrays(50000), false},
    };
    TJsonDocument doc;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text.substr(0, 40) + " (" + std::to_string(c.Text.size()) + " bytes)");
        if (c.Parses) {
            doc.Parse(c.Text);
            EXPECT_EQ(doc.Root().Json(), c.Text);
            continue;
        }
        try {
            doc.Parse(c.Text);
            ADD_FAILURE() << "parsed";
        } catch (const EJsonParseError& e) {
            EXPECT_NE(std::string(e.what()).find("nesting deeper than 1024 levels"), std::string::npos)
                << e.what();
        }
        EXPECT_FALSE(doc.HasRoot());
        doc.Parse("[1]");
        EXPECT_EQ(doc.Root().Json(), "[1]");
    }
}

// Records scanned one after another with the names of the record before: a key is taken for the
// known name only when it is exactly that name (prefixes, names of 7, 8 and more bytes that differ
// only at their end, escaped keys); values are those of the record scanned, never the one before.
struct TScanStep {
    const char* Text;
    bool Flat;           // scanned without a tree
    bool Renamed;        // a name of some position changed
    const char* Names;   // the names by position, "," between them (names after the members of a
                         // shorter record stay)
    const char* Values;  // the values, "|" between them
};

TEST(JsonDocument, RecordsScannedWithTheNamesOfTheRecordBefore) {
    static const TScanStep kSteps[] = {
        {R"({"id":1,"name":"first \"long\" name","k":true})", true, true, "id,name,k",
         R"(1|first "long" name|true)"},
        {R"({"id":22,"name":"b","k":null})", true, false, "id,name,k", "22|b|null"},
        {R"({"idx":3,"name":"c"})", true, true, "idx,name,k", "3|c"},
        {R"({"id":4,"nam":"d","k":-0.5e+2})", true, true, "id,nam,k", "4|d|-0.5e+2"},
        {R"({"i\u0064":5,"nam":"\u0065","k":0})", true, false, "id,nam,k", "5|e|0"},
        {R"({"id":6,"nam":"f","k":0})", true, false, "id,nam,k", "6|f|0"},
        {R"({"abcdefg":7,"abcdefgh":8,"abcdefghijk":9})", true, true, "abcdefg,abcdefgh,abcdefghijk",
         "7|8|9"},
        {R"({"abcdefg":7,"abcdefgh":8,"abcdefghijk":9})", true, false, "abcdefg,abcdefgh,abcdefghijk",
         "7|8|9"},
        {R"({"abcdefx":1,"abcdefgx":2,"abcdefghijx":3})", true, true, "abcdefx,abcdefgx,abcdefghijx",
         "1|2|3"},
        {R"({"abcdefgh":1,"abcdefg":2,"abcdefghij":3})", true, true, "abcdefgh,abcdefg,abcdefghij", "1|2|3"},
        {R"({"a\"b":1,"":2})", true, true, "a\"b,,abcdefghij", "1|2"},
        {R"({"a\"b":3,"":4})", true, false, "a\"b,,abcdefghij", "3|4"},
        // Not flat: the caller parses these; a name met on the way is decoded again next time.
        {R"({"id":1,"o":{"x":1}})", false, true, nullptr, nullptr},
        {R"({"id":1,"o":2})", true, false, "id,o,abcdefghij", "1|2"},
        {R"({"id":01})", false, false, nullptr, nullptr},
        {R"([1,2])", false, false, nullptr, nullptr},
        {R"({"id":1} {"id":2})", false, false, nullptr, nullptr},
    };
    TJsonDocument doc;
    std::vector<TJsonDocument::TMemberName> names;
    std::vector<std::string_view> values;
    for (const TScanStep& step : kSteps) {
        std::string text = step.Text;
        bool renamed = false;
        const bool flat = doc.ScanFlatObject(text, names, values, renamed);
        ASSERT_EQ(flat, step.Flat) << step.Text;
        EXPECT_EQ(renamed, step.Renamed) << step.Text;
        if (!flat) continue;
        std::string joined;
        for (size_t i = 0; i < names.size(); ++i) joined += (i ? "," : "") + names[i].Text;
        EXPECT_EQ(joined, step.Names) << step.Text;
        std::string shown;
        for (size_t i = 0; i < values.size(); ++i) shown += (i ? "|" : "") + std::string(values[i]);
        EXPECT_EQ(shown, step.Values) << step.Text;
    }
}

// A scan's values stay valid while a tree is parsed meanwhile (the scan has a parser of its own).
TEST(JsonDocument, ScannedValuesOutliveAParse) {
    TJsonDocument doc;
    std::vector<TJsonDocument::TMemberName> names;
    std::vector<std::string_view> values;
    bool renamed = false;
    std::string text = R"({"s":"caf\u00e9 \"x\"","n":12})";
    ASSERT_TRUE(doc.ScanFlatObject(text, names, values, renamed));
    doc.Parse(R"({"other":"zzzzzzzzzzzzzzzzzzzzzzzzzzzzzz","n":99})");
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0], "caf\xC3\xA9 \"x\"");
    EXPECT_EQ(values[1], "12");
}

}  // namespace
}  // namespace quorlix
