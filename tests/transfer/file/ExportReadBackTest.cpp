// Exports through a file destination, its export options and the writer, run by the convert item and
// the row loop, then read back by an independent reader (Python's json, xml.etree, html.parser,
// csv, openpyxl, xlrd): every value, its type, the file's encoding and the escapes, compared both
// ways (a missing and an extra record or member both fail).
#include <gtest/gtest.h>

#include <algorithm>

#include "FileTestDoubles.h"
#include "QxFileReadBack.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UUtf8.h"
#include "transfer/file/UFileWriter.h"

namespace quorlix::test {
namespace {

// Each test builds its own TTempConfigHome and TTempDir, so no run sees another's settings or
// files. RunExport takes a format name, a target path, an encoding name, the columns, the rows and
// an optional callback that sets fields on that format's option model before the run, and returns
// LastError and Converted. ReadBack then parses the file with the named reader, with an optional
// Python codec, into a TJson tree that each test compares with values derived from kRows. kColumns
// gives each cell of a kRows row its type by position: id, name, price, ok, doc.
const std::vector<TColumn> kColumns = {
    {"id", ftInteger}, {"name", ftString}, {"price", ftFloat}, {"ok", ftBoolean}, {"doc", ftMemo}};

// Values that break careless writers: quotes and braces that look like JSON members, markup, the
// end of a CDATA section, control characters, line breaks, backslashes, characters of several
// bytes; an embedded document, a text that only looks like one, an array, null.
const TRows kRows = {
    {"1", "a \"b\": {x}", "1.5", "true", "{\"nested\": {\"k\": [1, 2]}, \"s\": \"x\\\"y\"}"},
    {"2", "<tag a='1'>&amp;</tag> ]]> & <", "-0.25", "false", "{\"x\":1}, \"admin\": {\"y\":2}"},
    {"3", "ctl\x01\x02\x1f end \\ back\\", "1e3", "", "[1, \"two\", null]"},
    {"4", "tab\there\r\nline", "", "TRUE", "null"},
    {"5", "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80", "12", "false", "plain"},
};

// The records as JSON should give them.
TJson ExpectedJsonRecords() {
    TJson records = TJson::array();
    // Row 0's doc is a whole JSON document, so it is expected as the parsed object. The name stays
    // a plain string despite its quotes and braces.
    records.push_back({{"id", 1},
                       {"name", "a \"b\": {x}"},
                       {"price", 1.5},
                       {"ok", true},
                       {"doc", TJson::parse(kRows[0][4])}});
    // Row 1's doc is two members rather than one document, so it is expected as the raw string.
    // Embedding it would add an "admin" member.
    records.push_back(
        {{"id", 2}, {"name", kRows[1][1]}, {"price", -0.25}, {"ok", false}, {"doc", kRows[1][4]}});
    // "1e3" is expected as the number 1000.0 and the empty ok cell as null. The doc text is a JSON
    // array and is expected parsed.
    records.push_back({{"id", 3},
                       {"name", kRows[2][1]},
                       {"price", 1000.0},
                       {"ok", nullptr},
                       {"doc", TJson::parse(kRows[2][4])}});
    // An empty price gives null and "TRUE" gives true. The memo text "null" gives JSON null, not
    // the string "null".
    records.push_back({{"id", 4}, {"name", kRows[3][1]}, {"price", nullptr}, {"ok", true}, {"doc", nullptr}});
    // "12" is expected as the integer 12. ExpectSameJson compares numbers as doubles, so a float
    // 12.0 passes as well.
    records.push_back({{"id", 5}, {"name", kRows[4][1]}, {"price", 12}, {"ok", false}, {"doc", "plain"}});
    return records;
}

// Compares numbers by value (1000 and 1e3 are the same number).
void ExpectSameJson(const TJson& actual, const TJson& expected) {
    // A missing or extra record fails here, before any index into actual.
    ASSERT_EQ(actual.size(), expected.size()) << actual.dump();
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_TRUE(actual[i].is_object()) << actual[i].dump();
        // The loop below walks only the expected keys, so this count is what makes an extra member
        // in actual fail.
        EXPECT_EQ(actual[i].size(), expected[i].size()) << actual[i].dump();
        for (const auto& [key, value] : expected[i].items()) {
            ASSERT_TRUE(actual[i].contains(key)) << key << " in " << actual[i].dump();
            // Only numbers are compared by value. Every other kind must match exactly, type
            // included, so the string "1" against the number 1 fails.
            if (value.is_number())
                EXPECT_EQ(actual[i][key].get<double>(), value.get<double>()) << key;
            else
                EXPECT_EQ(actual[i][key], value) << key;
        }
    }
}

// Layout goes into JsonFormat and ArrayName into the option of that name. Reader names the
// ReadBack parser, Encoding is the export's encoding name, and PythonCodec is the codec the reader
// decodes with.
struct TJsonLayoutCase {
    const char* Name;
    const char* Layout;
    const char* ArrayName;
    const char* Reader;
    const char* Encoding;
    const char* PythonCodec;
};
// Lets gtest name a failing case by Name instead of dumping the struct's bytes.
void PrintTo(const TJsonLayoutCase& c, std::ostream* os) { *os << c.Name; }

// "utf-8-sig" drops a leading UTF-8 byte order mark. Python's "utf-16" reads either byte order
// when the text starts with a byte order mark, which is why both UCS-2 cases share it.
const TJsonLayoutCase kJsonLayouts[] = {
    {"ArrayWithName", "Array With Name", "", "json", "UTF-8", "utf-8"},
    {"NestedArrayName", "Array With Name", "outer.inner", "json", "UTF-8BOM", "utf-8-sig"},
    {"ArrayWithoutName", "Array Without Name", "", "json", "UCS-2LE (Unicode Little Endian)", "utf-16"},
    {"OneByOne", "One By One", "", "onebyone", "UCS-2BE (Unicode Big Endian)", "utf-16"},
    {"JsonLines", "JSON Lines", "", "jsonlines", "UTF-8", "utf-8"},
    {"MongoExport", "MongoDB Export Format", "", "jsonlines", "UTF-8", "utf-8"},
};

class JsonExport : public ::testing::TestWithParam<TJsonLayoutCase> {};

// Runs once per row of kJsonLayouts and checks that the records read back equal
// ExpectedJsonRecords in count, members, values and types.
TEST_P(JsonExport, EveryLayoutParsesWithItsValuesAndTypes) {
    const auto& c = GetParam();
    TTempConfigHome home;
    TTempDir dir;
    const std::string file = dir.File("items.json");
    // The cast is valid because the format name "Json" makes RunExport create a
    // TJsonExportOptions.
    const TExportResult r = RunExport("Json", file, c.Encoding, kColumns, kRows, [&](TFileExportOptions& o) {
        auto& json = static_cast<TJsonExportOptions&>(o);
        json.JsonFormat = c.Layout;
        json.ArrayName = c.ArrayName;
    });
    // Checked before reading, so a failed export is reported as its error rather than as a parse
    // failure.
    ASSERT_EQ(r.LastError, "");
    // Converted counts the rows written and must equal the five rows of kRows.
    EXPECT_EQ(r.Converted, 5);
    TJson read = ReadBack(c.Reader, file, c.PythonCodec);
    // Only this layout wraps the records in an object. The other layouts are read straight as an
    // array of records.
    if (std::string(c.Layout) == "Array With Name") {
        ASSERT_TRUE(read.is_object()) << read.dump();
        // An empty ArrayName expects the array under "items". "outer.inner" expects {"outer":
        // {"inner": [...]}}, walked one part at a time.
        for (const std::string& part : SplitString(*c.ArrayName ? c.ArrayName : "items", ".")) {
            ASSERT_TRUE(read.contains(part)) << read.dump();
            // read[part] refers into read itself, so the child is copied into a new TJson before
            // it replaces read.
            read = TJson(read[part]);
        }
    }
    ExpectSameJson(read, ExpectedJsonRecords());
}

// The generator turns Name into the test's suffix, e.g.
// Layouts/JsonExport.EveryLayoutParsesWithItsValuesAndTypes/NestedArrayName.
INSTANTIATE_TEST_SUITE_P(Layouts, JsonExport, ::testing::ValuesIn(kJsonLayouts),
                         [](const ::testing::TestParamInfo<TJsonLayoutCase>& i) {
                             return std::string(i.param.Name);
                         });

// XML cannot hold control characters other than tab and line ends.
std::string AsXmlKeepsIt(const std::string& v) {
    // Builds the text an XML reader should return. It walks the UTF-8 value one character at a
    // time, and NextUtf8Char moves pos past the character it decodes.
    std::string out;
    for (size_t pos = 0; pos < v.size();) {
        const size_t start = pos;
        const uint32_t ch = NextUtf8Char(v, pos);
        // For "ctl\x01\x02\x1f end", the three control characters each become kReplacementChar.
        // Every other character, multi-byte ones included, is copied byte for byte from start to
        // pos.
        if (ch < 0x20 && ch != '\t' && ch != '\n' && ch != '\r')
            AppendUtf8(out, kReplacementChar);
        else
            out.append(v, start, pos - start);
    }
    return out;
}

// NodeType goes into FieldNodeType, and Declared is the encoding name the XML declaration must
// carry. Every value other than "Attribute" is checked as child elements, so the empty NodeType
// must give child elements.
struct TXmlCase {
    const char* Name;
    const char* NodeType;
    const char* Encoding;
    const char* Declared;
};
void PrintTo(const TXmlCase& c, std::ostream* os) { *os << c.Name; }

const TXmlCase kXmlCases[] = {
    {"ChildElementsUtf8", "Child Element", "UTF-8", "UTF-8"},
    {"ChildElementsUtf16", "", "UCS-2LE (Unicode Little Endian)", "UTF-16"},
    {"AttributesUtf8Bom", "Attribute", "UTF-8BOM", "UTF-8"},
    {"AttributesUtf16BE", "Attribute", "UCS-2BE (Unicode Big Endian)", "UTF-16BE"},
};

class XmlExport : public ::testing::TestWithParam<TXmlCase> {};

TEST_P(XmlExport, ElementsAndAttributesKeepEveryValue) {
    const auto& c = GetParam();
    TTempConfigHome home;
    TTempDir dir;
    const std::string file = dir.File("items.xml");
    const TExportResult r = RunExport("Xml", file, c.Encoding, kColumns, kRows, [&](TFileExportOptions& o) {
        static_cast<TXmlExportOptions&>(o).FieldNodeType = c.NodeType;
    });
    ASSERT_EQ(r.LastError, "");
    // No codec is passed, because the XML parser takes the encoding from the file's own
    // declaration.
    const TJson read = ReadBack("xml", file);
    ASSERT_TRUE(read.is_object());
    // The declaration must match exactly. UCS-2LE is declared as "UTF-16" but UCS-2BE as
    // "UTF-16BE".
    EXPECT_EQ(read["declaration"], std::string("<?xml version=\"1.0\" encoding=\"") + c.Declared + "\"?>");
    const TJson& root = read["root"];
    EXPECT_EQ(root["tag"], "DataSet");
    // The root must have one child per row, so a lost or extra record fails here.
    ASSERT_EQ(root["children"].size(), kRows.size());
    const bool attributes = std::string(c.NodeType) == "Attribute";
    for (size_t i = 0; i < kRows.size(); ++i) {
        const TJson& record = root["children"][i];
        EXPECT_EQ(record["tag"], "items");
        // Both sides are maps keyed by field name. Order of fields does not matter, but a missing
        // or extra field fails the comparison.
        std::map<std::string, std::string> got, want;
        if (attributes) {
            // In attribute mode a record must have no child elements, and in element mode no
            // attributes, so a value can't be written both ways.
            EXPECT_TRUE(record["children"].empty());
            for (const auto& [k, v] : record["attrib"].items()) got[k] = v.get<std::string>();
        } else {
            EXPECT_TRUE(record["attrib"].empty());
            for (const auto& child : record["children"]) got[child["tag"]] = child["text"].get<std::string>();
        }
        // "null" is an empty value in XML.
        for (size_t k = 0; k < kColumns.size(); ++k)
            want[kColumns[k].Name] = kRows[i][k] == "null" ? "" : AsXmlKeepsIt(kRows[i][k]);
        // A memo column is a CDATA section on lines of its own.
        if (!attributes && !want["doc"].empty()) want["doc"] = "\n\n" + want["doc"] + "\n\n    ";
        // Row 3's doc "null" is expected as "" and gets no CDATA padding. Row 2's doc keeps its
        // text, since it holds no control characters.
        EXPECT_EQ(got, want) << "record " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, XmlExport, ::testing::ValuesIn(kXmlCases),
                         [](const ::testing::TestParamInfo<TXmlCase>& i) {
                             return std::string(i.param.Name);
                         });

// A column without a name keeps its values: the member "" in JSON, the element or attribute "_"
// in XML, read back by Python's parsers.
TEST(ExportOfAColumnWithoutName, KeepsItsValues) {
    // The middle column has an empty name, and it is exported between two named ones.
    const std::vector<TColumn> cols = {{"id", ftInteger}, {"", ftString}, {"name", ftString}};
    const TRows rows = {{"1", "x", "a"}, {"2", "y", "b"}};
    struct {
        const char* Format;
        const char* Layout;  // JSON layout or XML node type
        const char* Reader;
    } cases[] = {
        {"Json", "Array Without Name", "json"},
        {"Json", "JSON Lines", "jsonlines"},
        {"Json", "One By One", "onebyone"},
        {"Xml", "Child Element", "xml"},
        {"Xml", "Attribute", "xml"},
    };
    // Each case gets a fresh config home and folder, so the five exports never read each other's
    // files.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Format) + " " + c.Layout);
        TTempConfigHome home;
        TTempDir dir;
        const bool json = std::string(c.Format) == "Json";
        const std::string file = dir.File(json ? "items.json" : "items.xml");
        const TExportResult r = RunExport(c.Format, file, "UTF-8", cols, rows, [&](TFileExportOptions& o) {
            if (json)
                static_cast<TJsonExportOptions&>(o).JsonFormat = c.Layout;
            else
                static_cast<TXmlExportOptions&>(o).FieldNodeType = c.Layout;
        });
        ASSERT_EQ(r.LastError, "");
        EXPECT_EQ(r.Converted, 2);
        const TJson read = ReadBack(c.Reader, file);
        if (json) {
            // JSON must keep the empty name as the member "". ExpectSameJson also counts members,
            // so dropping or renaming it fails.
            ExpectSameJson(read, TJson::array({{{"id", 1}, {"", "x"}, {"name", "a"}},
                                               {{"id", 2}, {"", "y"}, {"name", "b"}}}));
            // Skips the XML checks below for the JSON cases.
            continue;
        }
        ASSERT_TRUE(read.is_object());
        const TJson& records = read["root"]["children"];
        ASSERT_EQ(records.size(), rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            // Collected as pairs, so an attribute and an element with the same name would both
            // show.
            std::vector<std::pair<std::string, std::string>> got;
            if (std::string(c.Layout) == "Attribute")
                for (const auto& [k, v] : records[i]["attrib"].items())
                    got.emplace_back(k, v.get<std::string>());
            else
                for (const auto& child : records[i]["children"])
                    got.emplace_back(child["tag"], child["text"].get<std::string>());
            // Sorting makes the order of attributes or children irrelevant. "_" sorts before "id"
            // and "name" because '_' is below every lowercase letter.
            std::sort(got.begin(), got.end());
            EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                               {"_", rows[i][1]}, {"id", rows[i][0]}, {"name", rows[i][2]}}))
                << "record " << i;
        }
    }
}

// The ANSI code page is declared under its own name, and what the code page lacks becomes "?".
TEST(XmlExportEncoding, AnsiIsDeclaredAsWindows1252) {
    TTempConfigHome home;
    TTempDir dir;
    const std::string file = dir.File("ansi.xml");
    const std::vector<TColumn> cols = {{"name", ftString}};
    // The first row's characters all exist in the code page. The second row holds only a character
    // the code page lacks.
    ASSERT_EQ(
        RunExport("Xml", file, "ANSI", cols, {{"caf\xc3\xa9 \xe2\x82\xac"}, {"\xe6\x97\xa5"}}).LastError, "");
    const std::string bytes = ReadWholeFile(file);
    // The declaration is exactly the first 45 bytes of the file.
    EXPECT_EQ(bytes.substr(0, 45), "<?xml version=\"1.0\" encoding=\"windows-1252\"?>");
    // Finding these bytes shows the text is stored as single code-page bytes, not as UTF-8.
    EXPECT_NE(bytes.find("caf\xe9 \x80"), std::string::npos);
    const TJson read = ReadBack("xml", file);
    ASSERT_TRUE(read.is_object());
    // Python decodes the code-page bytes back to the same UTF-8 text that was exported.
    EXPECT_EQ(read["root"]["children"][0]["children"][0]["text"], "caf\xc3\xa9 \xe2\x82\xac");
    // The missing character is written as "?", so the row reads back as that single character.
    EXPECT_EQ(read["root"]["children"][1]["children"][0]["text"], "?");
}

TEST(HtmlExport, EveryValueIsTextInItsCell) {
    TTempConfigHome home;
    TTempDir dir;
    const std::string file = dir.File("items.html");
    // No options callback, so the HTML model's defaults are used.
    ASSERT_EQ(RunExport("Html", file, "UTF-8", kColumns, kRows).LastError, "");
    const TJson read = ReadBack("html", file);
    ASSERT_TRUE(read.is_object());
    EXPECT_EQ(read["caption"], "items");
    // Values such as "<tag a='1'>" must not become elements inside cells. The list of tags found
    // in cells has to stay empty, so every such value is escaped.
    EXPECT_EQ(read["tags_in_cells"], TJson::array());
    EXPECT_EQ(read["header"], TJson::array({"id", "name", "price", "ok", "doc"}));
    ASSERT_EQ(read["rows"].size(), kRows.size());
    for (size_t i = 0; i < kRows.size(); ++i) {
        TJson want = TJson::array();
        // Apart from "null" becoming an empty cell, each value must read back verbatim, control
        // characters included, unlike in XML.
        for (const std::string& v : kRows[i]) want.push_back(v == "null" ? "" : v);
        EXPECT_EQ(read["rows"][i], want) << "row " << i;
    }
}

struct TSheetCase {
    const char* Name;
    const char* File;
    const char* Reader;
};
void PrintTo(const TSheetCase& c, std::ostream* os) { *os << c.Name; }

const TSheetCase kSheetCases[] = {
    {"Xlsx", "items.xlsx", "xlsx"},
    {"XlsxUpperCaseExtension", "items.XLSX", "xlsx"},
    {"Xls", "items.xls", "xls"},
};

class SheetExport : public ::testing::TestWithParam<TSheetCase> {};

TEST_P(SheetExport, NumbersAreNumberCellsAndTextsKeepEveryCharacter) {
    const auto& c = GetParam();
    TTempConfigHome home;
    TTempDir dir;
    const std::string file = dir.File(c.File);
    // The encoding is left empty for both spreadsheet formats.
    const TExportResult r = RunExport("Excel", file, "", kColumns, kRows, [&](TFileExportOptions& o) {
        static_cast<TExcelExportOptions&>(o).SheetName = "Items";
    });
    ASSERT_EQ(r.LastError, "");
    // The extension's letter case does not change the format.
    EXPECT_EQ(ReadWholeFile(file).substr(0, 2), std::string(c.Reader) == "xlsx" ? "PK" : "\xD0\xCF");
    const auto sheets = SheetsOf(ReadBack(c.Reader, file));
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].Name, "Items");
    // The first row holds the column names as text cells.
    TReadRows want = {{S("id"), S("name"), S("price"), S("ok"), S("doc")}};
    const double ids[] = {1, 2, 3, 4, 5};
    // The empty price is expected as an empty cell ({}), not as zero or empty text.
    const std::vector<TReadCell> prices = {N(1.5), N(-0.25), N(1000), {}, N(12)};
    for (size_t i = 0; i < kRows.size(); ++i) {
        // Ids and prices are number cells. The ok column stays text ("true", "TRUE"), with an
        // empty cell for row 2's blank value.
        std::vector<TReadCell> row = {N(ids[i]), S(kRows[i][1]), prices[i],
                                      kRows[i][3].empty() ? TReadCell{} : S(kRows[i][3]), S(kRows[i][4])};
        // "null" is an empty value for a spreadsheet.
        if (kRows[i][4] == "null") row.pop_back();
        // Row 3 ends after its ok cell, because a trailing empty cell is absent from the read-back
        // row.
        want.push_back(row);
    }
    EXPECT_EQ(sheets[0].Rows, want);
}

INSTANTIATE_TEST_SUITE_P(Formats, SheetExport, ::testing::ValuesIn(kSheetCases),
                         [](const ::testing::TestParamInfo<TSheetCase>& i) {
                             return std::string(i.param.Name);
                         });

TEST(TextExport, CsvThroughItsOptionsReadsBackWithPythonsCsv) {
    TTempConfigHome home;
    TTempDir dir;
    const std::string file = dir.File("items.csv");
    // The cast is valid because "Csv" creates a TTxtExportOptions.
    const TExportResult r = RunExport("Csv", file, "UTF-8BOM", kColumns, kRows, [&](TFileExportOptions& o) {
        auto& t = static_cast<TTxtExportOptions&>(o);
        t.DestDelimiter = ",";
        t.DestQuotedBy = "\"";
        t.DestHeader = true;
        // With ReplaceCRLF off, row 4's "\r\n" must survive inside the quoted field, not be
        // replaced.
        t.DestReplaceCRLF = false;
    });
    ASSERT_EQ(r.LastError, "");
    // The file is written with a UTF-8 byte order mark, and "utf-8-sig" strips it so the first
    // header is "id", not the mark plus "id".
    const TJson read = ReadBack("csv", file, "utf-8-sig");
    ASSERT_TRUE(read.is_array());
    // One header row plus one row per record.
    ASSERT_EQ(read.size(), kRows.size() + 1);
    EXPECT_EQ(read[0], TJson::array({"id", "name", "price", "ok", "doc"}));
    for (size_t i = 0; i < kRows.size(); ++i) {
        TJson want = TJson::array();
        for (const std::string& v : kRows[i]) want.push_back(v == "null" ? "" : v);
        EXPECT_EQ(read[i + 1], want) << "row " << i;
    }
}

TEST(SqlExport, AppendModeWritesNoDeleteStatement) {
    TTempConfigHome home;
    TTempDir dir;
    const std::string file = dir.File("items.sql");
    const std::vector<TColumn> cols = {{"id", ftInteger}, {"name", ftString}};
    const TExportResult r =
        RunExport("Sql", file, "UTF-8", cols, {{"1", "it's"}}, [&](TFileExportOptions& o) {
            auto& s = static_cast<TSqlExportOptions&>(o);
            s.SetDestDBType("SQLite");
            s.DestTable = "items";
            s.DestMode = "Append";
        });
    ASSERT_EQ(r.LastError, "");
    const std::string script = ReadWholeFile(file);
    // Append mode must not clear the table before inserting.
    EXPECT_EQ(script.find("delete from"), std::string::npos) << script;
    // The single quote is doubled inside the SQL string literal.
    EXPECT_NE(script.find("'it''s'"), std::string::npos) << script;
}

}  // namespace
}  // namespace quorlix::test
