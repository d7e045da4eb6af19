// The JSON writer's bytes for each layout, nested names, escapes and embedded documents, the
// whole-file writer, and the JSON text helpers.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "QxTestEnv.h"
#include "transfer/file/UJsonTextHelper.h"
#include "transfer/file/UJsonWriter.h"

namespace quorlix {
namespace {

using test::ReadWholeFile;

// Each test gets its own writer and a fresh temporary directory, and writes to out.json there. A
// test sets the columns, optionally a format or array name, then calls Run once.
class JsonWriterTest : public ::testing::Test {
protected:
    // Columns by name and field type (ftUnknown: no type).
    void Columns(std::initializer_list<std::pair<const char*, TFieldType>> columns) {
        TStringList names;
        for (const auto& [name, type] : columns) {
            names.Add(name);
            // A column given as ftUnknown gets no entry in FieldTypes, so the writer sees it as
            // untyped. The EmbeddedArray case relies on this.
            if (type != ftUnknown) Writer.FieldTypes[name] = type;
        }
        Writer.SetFieldNames(names);
        Writer.SourceFieldNames.Assign(names);
    }
    // The row values are set by position, so the first value of each row goes to the first column.
    // Each row is one NewRecord, its SetValue calls and one Write. AfterWork ends the file, and
    // the bytes are then read back as they are.
    std::string Run(const std::vector<std::vector<std::string>>& rows, char decimalSeparator = '.') {
        Writer.SetFileName(File);
        Writer.SetExportDateFormat(kSameAsSourceDateFormat);
        Writer.BeforeWork();
        Writer.DecimalSeparator = decimalSeparator;
        for (const auto& row : rows) {
            Writer.NewRecord();
            for (size_t i = 0; i < row.size(); ++i) Writer.SetValue(static_cast<int>(i), row[i]);
            Writer.Write();
        }
        Writer.AfterWork();
        return ReadWholeFile(File);
    }
    test::TTempDir Dir;
    // This initialiser uses Dir, so Dir must stay declared before File. Members are constructed in
    // declaration order.
    std::string File = Dir.File("out.json");
    TJsonWriter Writer;
};

// Lines end in CR LF and each level is indented by one tab. The integer is written bare and the
// string quoted. No comma follows the last record.
TEST_F(JsonWriterTest, ArrayWithoutNameBytes) {
    Columns({{"id", ftInteger}, {"name", ftString}});
    Writer.SetJsonFormat("Array Without Name");
    EXPECT_EQ(Run({{"1", "a"}, {"2", "b"}}),
              "[\r\n"
              "\t{\r\n\t\t\"id\":1,\r\n\t\t\"name\":\"a\"\r\n\t},\r\n"
              "\t{\r\n\t\t\"id\":2,\r\n\t\t\"name\":\"b\"\r\n\t}\r\n"
              "]");
}

// With no format set, the dotted array name becomes nested objects: "a" holds "b", and "b" holds
// the array of records.
TEST_F(JsonWriterTest, ArrayWithDottedNameNestsObjects) {
    Columns({{"id", ftInteger}});
    Writer.SetArrayName("a.b");
    EXPECT_EQ(Run({{"1"}}),
              "{\r\n\t\"a\":\r\n\t{\r\n\t\t\"b\":\r\n\t\t[\r\n"
              "\t\t\t{\r\n\t\t\t\t\"id\":1\r\n\t\t\t}\r\n"
              "\t\t]\r\n\t}\r\n}");
}

// Each record is one line ending in CR LF, the last one too. CR, LF and tab inside a value are
// written as the escapes \r, \n and \t.
TEST_F(JsonWriterTest, JsonLinesOneRecordPerLine) {
    Columns({{"id", ftInteger}, {"name", ftString}});
    Writer.SetJsonFormat("JSON Lines");
    EXPECT_EQ(Run({{"1", "a\r\nb"}, {"2", "c\td"}}),
              "{\"id\":1,\"name\":\"a\\r\\nb\"}\r\n{\"id\":2,\"name\":\"c\\td\"}\r\n");
}

// Even with no rows, the array opens and closes with an empty line between, so the file is still
// valid JSON.
TEST_F(JsonWriterTest, NoRowsStillParses) {
    Columns({{"id", ftInteger}});
    Writer.SetJsonFormat("Array Without Name");
    EXPECT_EQ(Run({}), "[\r\n\r\n]");
}

struct TNestCase {
    const char* Name;
    std::vector<const char*> Columns;
    const char* Expected;  // one JSON Lines record
};
void PrintTo(const TNestCase& c, std::ostream* os) { *os << c.Name; }

// The values are 1, 2, 3 and so on, by column position. Neighbouring columns with the same path
// prefix share one object. A plain column between them closes that object, which is why
// PlainBetween writes the member "a" twice.
const TNestCase kNestCases[] = {
    {"SiblingsThenPlain", {"a/x", "a/y", "b"}, "{\"a\":{\"x\":\"1\",\"y\":\"2\"},\"b\":\"3\"}"},
    {"TwoObjectsInOne", {"a/b/x", "a/c/y"}, "{\"a\":{\"b\":{\"x\":\"1\"},\"c\":{\"y\":\"2\"}}}"},
    {"PlainBetween", {"a/x", "b", "a/y"}, "{\"a\":{\"x\":\"1\"},\"b\":\"2\",\"a\":{\"y\":\"3\"}}"},
    // "a/bc" does not continue the object "a/b" although its text begins so.
    {"PrefixIsNoParent", {"a/b/x", "a/bc/y"}, "{\"a\":{\"b\":{\"x\":\"1\"},\"bc\":{\"y\":\"2\"}}}"},
    // A column without a name is the member "" (JSON allows it): its value is kept, with the
    // commas of any member.
    {"EmptyNameLast", {"a", ""}, "{\"a\":\"1\",\"\":\"2\"}"},
    {"EmptyNameFirstAndBesideAnObject", {"", "o/x", ""}, "{\"\":\"1\",\"o\":{\"x\":\"2\"},\"\":\"3\"}"},
};

class JsonNesting : public JsonWriterTest, public ::testing::WithParamInterface<TNestCase> {};

// No field types are set here, so every value is written as a quoted string.
TEST_P(JsonNesting, SlashNamesBecomeObjects) {
    const auto& c = GetParam();
    TStringList names;
    for (const char* n : c.Columns) names.Add(n);
    Writer.SetFieldNames(names);
    Writer.SetJsonFormat("JSON Lines");
    std::vector<std::string> row;
    for (size_t i = 0; i < c.Columns.size(); ++i) row.push_back(std::to_string(i + 1));
    EXPECT_EQ(Run({row}), std::string(c.Expected) + "\r\n");
}

// The Name field becomes each test's name, so names must be unique and usable as identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, JsonNesting, ::testing::ValuesIn(kNestCases),
                         [](const ::testing::TestParamInfo<TNestCase>& i) {
                             return std::string(i.param.Name);
                         });

// In this layout a nested object is indented one tab deeper than its parent. The record ends with
// CR LF and then a bare LF, as the expected text shows.
TEST_F(JsonWriterTest, NestedObjectsIndentedInMultiLineLayouts) {
    TStringList names;
    for (const char* n : {"a/x", "a/y", "b"}) names.Add(n);
    Writer.SetFieldNames(names);
    Writer.SetJsonFormat("One By One");
    EXPECT_EQ(Run({{"1", "2", "3"}}),
              "{\r\n\t\"a\":{\r\n\t\t\"x\":\"1\",\r\n\t\t\"y\":\"2\"\r\n\t},\r\n\t\"b\":\"3\"\r\n}\r\n\n");
}

struct TValueCase {
    const char* Name;
    TFieldType Type;  // ftUnknown: the column has no type
    const char* Value;
    const char* Written;
};
void PrintTo(const TValueCase& c, std::ostream* os) { *os << c.Name; }

// A value is written bare only when it is valid JSON of its type. For example, "012" is no JSON
// number, so it is quoted. An empty float becomes null, and only "True" becomes true. The byte
// 0xFF becomes U+FFFD. In the memo document, CR, LF and tab each become one space.
const TValueCase kValueCases[] = {
    {"Number", ftInteger, "12", "12"},
    {"NumberNotJson", ftInteger, "012", "\"012\""},
    {"NumberEmptyIsNull", ftFloat, "", "null"},
    {"NotANumber", ftFloat, "NaN", "\"NaN\""},
    {"Boolean", ftBoolean, "True", "true"},
    {"BooleanOther", ftBoolean, "yes", "\"yes\""},
    {"Null", ftString, "null", "null"},
    {"EmptyText", ftString, "", "\"\""},
    {"QuotesAndBackslashes", ftString, "a \"b\": {x} \\", "\"a \\\"b\\\": {x} \\\\\""},
    {"ControlCharacters", ftString, "\x01\x1f\b\f", "\"\\u0001\\u001f\\b\\f\""},
    {"InvalidUtf8", ftString, "a\xff", "\"a\xef\xbf\xbd\""},
    {"EmbeddedDocument", ftMemo, "{\"k\":\r\n\t[1, \"x\"]}", "{\"k\":   [1, \"x\"]}"},
    {"EmbeddedArray", ftUnknown, "[1,2]", "[1,2]"},
    // Looks like a document, but would add a member to the record.
    {"CraftedMembers", ftString, "{\"x\":1}, \"admin\": {\"y\":2}",
     "\"{\\\"x\\\":1}, \\\"admin\\\": {\\\"y\\\":2}\""},
    {"BrokenDocument", ftString, "{\"x\": }", "\"{\\\"x\\\": }\""},
};

class JsonValues : public JsonWriterTest, public ::testing::WithParamInterface<TValueCase> {};

TEST_P(JsonValues, BareOnlyWhenJson) {
    const auto& c = GetParam();
    Columns({{"v", c.Type}});
    Writer.SetJsonFormat("JSON Lines");
    const std::string text = Run({{c.Value}});
    EXPECT_EQ(text, std::string("{\"v\":") + c.Written + "}\r\n");
    // The last two bytes, the CR LF, are cut off. What remains must parse as JSON on its own, so
    // no value can break out of its member.
    EXPECT_TRUE(nlohmann::json::accept(text.substr(0, text.size() - 2))) << text;
}

INSTANTIATE_TEST_SUITE_P(Cases, JsonValues, ::testing::ValuesIn(kValueCases),
                         [](const ::testing::TestParamInfo<TValueCase>& i) {
                             return std::string(i.param.Name);
                         });

// With a comma as the decimal separator, "1,5" is read as 1.5 and is written with a point, as JSON
// numbers require.
TEST_F(JsonWriterTest, FloatsWithCommaSeparatorGetAPoint) {
    Columns({{"f", ftFloat}});
    Writer.SetJsonFormat("JSON Lines");
    EXPECT_EQ(Run({{"1,5"}}, ','), "{\"f\":1.5}\r\n");
}

TEST_F(JsonWriterTest, DefaultArrayNameIsTheSourceOrTheFile) {
    Columns({{"id", ftInteger}});
    // Without a format, the records go into a named array inside an object. The 14 bytes checked
    // are the opening brace, the name "out" taken from out.json, and the array's bracket.
    EXPECT_EQ(Run({}).substr(0, 14), "{\r\n\t\"out\":\r\n\t[");
    TJsonWriter other;
    other.SourceTableName = "orders";
    other.SetFileName(Dir.File("x.json"));
    other.BeforeWork();
    other.AfterWork();
    // A source table name takes precedence over the file name, even when no rows are written.
    EXPECT_EQ(other.ArrayName, "orders");
}

TEST_F(JsonWriterTest, WideEncodingMovesBackOverTheLastCommaInUnits) {
    Columns({{"id", ftInteger}});
    Writer.SetJsonFormat("Array Without Name");
    Writer.SetEncoding("ucs2le");
    const std::string bytes = Run({{"1"}});
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    // The units start after the two-byte BOM, and there are half as many as the remaining bytes.
    // Keeping only the low byte of each unit works because every character here is ASCII.
    std::u16string units(reinterpret_cast<const char16_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    std::string narrow;
    for (char16_t u : units) narrow.push_back(static_cast<char>(u));
    // Six bytes back: the closing bracket overwrites the rest of the old line end, unit for unit.
    EXPECT_EQ(narrow, "[\r\n\t{\r\n\t\t\"id\":1\r\n\t}\r\n]");
}

// Only the first column is written, and the values are joined with no separator. "null" adds
// nothing, and the second column's "x" is dropped, which gives "<a>b\r\n".
TEST(OneValueAsWholeFile, WritesFirstValuesBackToBack) {
    test::TTempDir dir;
    TOneValueAsWholeFileWriter w;
    TStringList names;
    names.Add("content");
    names.Add("other");
    w.SetFieldNames(names);
    w.SetFileName(dir.File("whole.txt"));
    w.BeforeWork();
    for (const char* v : {"<a>", "null", "b\r\n"}) {
        w.NewRecord();
        w.SetValue(0, v);
        w.SetValue(1, "x");
        w.Write();
    }
    w.AfterWork();
    EXPECT_EQ(ReadWholeFile(dir.File("whole.txt")), "<a>b\r\n");
}

TEST(JsonTextHelpers, LineAndTextKinds) {
    EXPECT_TRUE(IsJsonCommentLine("# x"));
    EXPECT_TRUE(IsJsonCommentLine("// x"));
    EXPECT_TRUE(IsJsonCommentLine("/* x */"));
    EXPECT_FALSE(IsJsonCommentLine("/* x"));
    EXPECT_FALSE(IsJsonCommentLine(" # x"));
    EXPECT_TRUE(IsObjectArrayOpenLine("{\"a\": ["));
    EXPECT_TRUE(IsJsonArrayText("[1]"));
    // Array text must start with "[" at its first character, so leading space does not match.
    EXPECT_FALSE(IsJsonArrayText(" [1]"));
    EXPECT_TRUE(IsJsonObjectText("{}"));
    EXPECT_FALSE(IsJsonCommentLine("/*/"));
    TJsonDocument doc;
    doc.Parse(R"({"o": {"b": 1, "a": "x:y"}, "l": [1], "s": "t", "n": null, "d": 1.5})");
    const TJsonNode node = doc.Root();
    // With placeholders on, nested values give fixed markers. Without them they give compact JSON
    // that keeps member order. A string gives its bare text without quotes, and null gives "null".
    EXPECT_EQ(JsonNodeValueText(node.ChildByName("o"), true), "{OBJECT}");
    EXPECT_EQ(JsonNodeValueText(node.ChildByName("o"), false), R"({"b":1,"a":"x:y"})");
    EXPECT_EQ(JsonNodeValueText(node.ChildByName("l"), true), "[ARRAY]");
    EXPECT_EQ(JsonNodeValueText(node.ChildByName("l"), false), "[1]");
    EXPECT_EQ(JsonNodeValueText(node.ChildByName("s"), false), "t");
    EXPECT_EQ(JsonNodeValueText(node.ChildByName("n"), false), "null");
    EXPECT_EQ(JsonNodeValueText(node.ChildByName("d"), false), "1.5");
    // An element of an array has no name: its text is its own JSON.
    doc.Parse(R"([{"a":1}])");
    EXPECT_EQ(JsonNodeValueText(doc.Root().Child(0), false), R"({"a":1})");
}

}  // namespace
}  // namespace quorlix
