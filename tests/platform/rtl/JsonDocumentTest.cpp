// The JSON document the file readers parse records into: validation, exact number texts, node
// look-ups, compact JSON and the refusal of stale node handles.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace quorlix
