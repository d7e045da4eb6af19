// The XML writer's bytes: declaration, roots, records in each node mode, nested names, names made
// valid, escapes, CDATA, embedded elements, and the per-row document of "As Origin XML".
#include <gtest/gtest.h>

#include <cstring>
#include <pugixml.hpp>

#include "QxTestEnv.h"
#include "transfer/file/UXmlWriter.h"
#include "transfer/table/UTableStruct.h"

namespace quorlix {
namespace {

using test::ReadWholeFile;

class XmlWriterTest : public ::testing::Test {
protected:
    // Sets both target and source names to the same list, since the name-making and nesting cases
    // below read them.
    void Names(std::initializer_list<const char*> names) {
        TStringList list;
        for (const char* n : names) list.Add(n);
        Writer.SetFieldNames(list);
        Writer.SourceFieldNames.Assign(list);
    }
    std::string Run(const std::vector<std::vector<std::string>>& rows) {
        Writer.SetFileName(File);
        Writer.BeforeWork();
        for (const auto& row : rows) {
            Writer.NewRecord();
            for (size_t i = 0; i < row.size(); ++i) Writer.SetValue(static_cast<int>(i), row[i]);
            Writer.Write();
        }
        Writer.AfterWork();
        return ReadWholeFile(File);
    }
    // Well-formed, as a strict parser sees it.
    static bool WellFormed(const std::string& bytes) {
        pugi::xml_document doc;
        // The parse result converts to true only on success. encoding_auto lets the parser pick
        // the encoding from a BOM or the declaration.
        return doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
    }
    test::TTempDir Dir;
    std::string File = Dir.File("out.xml");
    TXmlWriter Writer;
};

TEST_F(XmlWriterTest, DefaultsWithSourceTable) {
    Names({"id", "name"});
    Writer.SourceTableName = "T";
    Writer.SetEncoding("UTF-8 + BOM");
    // The source table name T becomes the record element under the default root DataSet. Each
    // level adds one tab, and < and & in text are escaped.
    EXPECT_EQ(Run({{"1", "a < b & c"}}),
              "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<DataSet>\r\n"
              "\t<T>\r\n\t\t<id>1</id>\r\n\t\t<name>a &lt; b &amp; c</name>\r\n\t</T>\r\n</DataSet>\r\n");
}

TEST_F(XmlWriterTest, NestedRootsAndNoRoots) {
    Names({"id"});
    // A slash in the root name opens one element per part, a then b. The record element defaults
    // to Record.
    Writer.SetRootName("a/b");
    Writer.SetWithoutXmlHeader(true);
    EXPECT_EQ(Run({{"1"}}),
              "<a>\r\n\t<b>\r\n\t\t<Record>\r\n\t\t\t<id>1</id>\r\n\t\t</Record>\r\n\t</b>\r\n</a>\r\n");
    TXmlWriter same;
    TStringList names;
    names.Add("id");
    same.SetFieldNames(names);
    same.SetRootName("row");
    // When the root and record names are the same, only one element is written, and it holds the
    // fields directly.
    same.SetRecordName("row");
    same.SetWithoutXmlHeader(true);
    same.SetFileName(Dir.File("same.xml"));
    same.BeforeWork();
    same.NewRecord();
    same.SetValue(0, "1");
    same.Write();
    same.AfterWork();
    EXPECT_EQ(ReadWholeFile(Dir.File("same.xml")), "<row>\r\n\t<id>1</id>\r\n</row>\r\n");
}

TEST_F(XmlWriterTest, AttributesEscapedAndNamesMadeValid) {
    Names({"id", "my name", "my_name", "1st", "a:b"});
    // In attribute mode the fields become attributes of an empty Record element. The expected text
    // has two spaces after the element name.
    Writer.SetFieldNodeType("Attribute");
    Writer.SetWithoutXmlHeader(true);
    Writer.SetRootName("r");
    // Quote, ampersand, apostrophe and angle brackets become entities. Tab, LF and CR become
    // character references, so a parser's attribute normalisation keeps them. The value null
    // becomes empty.
    const std::string text = Run({{"1", "\"q\" & 'a'<>", "x\ty\nz\r", "", "null"}});
    // Name trace: "my name" becomes my_name, so the next "my_name" collides and becomes my_name_2.
    // "1st" gets a leading _ and "a:b" becomes a_b.
    EXPECT_EQ(text,
              "<r>\r\n\t<Record  id=\"1\" my_name=\"&quot;q&quot; &amp; &apos;a&apos;&lt;&gt;\" "
              "my_name_2=\"x&#9;y&#10;z&#13;\" _1st=\"\" a_b=\"\"/>\r\n</r>\r\n");
    EXPECT_TRUE(WellFormed(text));
}

TEST_F(XmlWriterTest, SlashNamesNestAndRecordPrefixIsDropped) {
    // The leading Record/ matches the record name and is dropped. Adjacent columns sharing the
    // prefix a share one <a>. The later a/bc/z is not adjacent to the others, so it opens a new
    // <a>.
    Names({"Record/a/x", "Record/a/y", "b", "a/bc/z"});
    Writer.SetWithoutXmlHeader(true);
    Writer.SetRootName("r");
    EXPECT_EQ(Run({{"1", "2", "3", "4"}}),
              "<r>\r\n\t<Record>\r\n"
              "\t\t<a>\r\n\t\t\t<x>1</x>\r\n\t\t\t<y>2</y>\r\n\t\t</a>\r\n"
              "\t\t<b>3</b>\r\n"
              "\t\t<a>\r\n\t\t\t<bc>\r\n\t\t\t\t<z>4</z>\r\n\t\t\t</bc>\r\n\t\t</a>\r\n"
              "\t</Record>\r\n</r>\r\n");
}

TEST_F(XmlWriterTest, LobValuesInSplitCdata) {
    Names({"memo"});
    // Memo values are written as CDATA sections.
    Writer.FieldTypes["memo"] = ftMemo;
    Writer.SetWithoutXmlHeader(true);
    Writer.SetRootName("r");
    const std::string text = Run({{"a]]>b\x01"}, {""}});
    // The ]]> inside the value is split across two sections so the first does not close early. The
    // control byte 01 comes out as the three bytes EF BF BD. An empty memo gives an empty element
    // with no CDATA.
    EXPECT_EQ(text,
              "<r>\r\n\t<Record>\r\n\t\t<memo>\r\n<![CDATA[\r\na]]]]><![CDATA[>b\xef\xbf\xbd\r\n]]>\r\n    "
              "</memo>\r\n"
              "\t</Record>\r\n\t<Record>\r\n\t\t<memo></memo>\r\n\t</Record>\r\n</r>\r\n");
    EXPECT_TRUE(WellFormed(text));
}

TEST_F(XmlWriterTest, EmbeddedElementOnlyWhenItParses) {
    Names({"addr"});
    Writer.SetWithoutXmlHeader(true);
    Writer.SetRootName("r");
    // The first value parses as one element, so its child is written as markup. The second has
    // mismatched tags, and the third has a second top-level element. Both are written as escaped
    // text.
    const std::string text = Run(
        {{"<addr><city>Bern &amp; Thun</city></addr>"}, {"<addr><city>x</addr>"}, {"<addr>a</addr><evil/>"}});
    EXPECT_EQ(text,
              "<r>\r\n"
              "\t<Record>\r\n\t\t<addr>\t\t\t<city>Bern &amp; Thun</city>\r\n\t\t</addr>\r\n\t</Record>\r\n"
              "\t<Record>\r\n\t\t<addr>&lt;addr&gt;&lt;city&gt;x&lt;/addr&gt;</addr>\r\n\t</Record>\r\n"
              "\t<Record>\r\n\t\t<addr>&lt;addr&gt;a&lt;/addr&gt;&lt;evil/&gt;</addr>\r\n\t</Record>\r\n"
              "</r>\r\n");
    EXPECT_TRUE(WellFormed(text));
}

struct TEncodingCase {
    const char* Encoding;
    const char* Declared;
    const char* Bom;
};
void PrintTo(const TEncodingCase& c, std::ostream* os) { *os << c.Encoding; }

// Combines the fixture's helpers with a parameter.
class XmlDeclaration : public XmlWriterTest, public ::testing::WithParamInterface<TEncodingCase> {};

TEST_P(XmlDeclaration, NamesTheEncodingWritten) {
    const auto& c = GetParam();
    Names({"v"});
    Writer.SetEncoding(c.Encoding);
    const std::string bytes = Run({{"\xc3\xa9"}});
    const std::string bom = c.Bom;
    ASSERT_EQ(bytes.substr(0, bom.size()), bom);
    if (bom.empty()) {
        // 30 is the length of the declaration up to the opening quote of the encoding value, and 5
        // covers the closing quote, ?>, CR and LF. The declaration is only checked when there is
        // no BOM.
        EXPECT_EQ(bytes.substr(0, 30 + std::strlen(c.Declared) + 5),
                  std::string("<?xml version=\"1.0\" encoding=\"") + c.Declared + "\"?>\r\n");
    }
    // The parse succeeding shows that the bytes written can be read in the encoding that was
    // declared.
    EXPECT_TRUE(WellFormed(bytes));
}

const TEncodingCase kEncodings[] = {
    {"utf8", "UTF-8", ""},
    {"ANSI", "windows-1252", ""},
    {"ISO-8859-1 (Western European)", "ISO-8859-1", ""},
    {"ISO-8859-15 (Latin 9)", "ISO-8859-15", ""},
    {"UCS-2LE (Unicode Little Endian)", "UTF-16", "\xFF\xFE"},
    {"UCS-2BE (Unicode Big Endian)", "UTF-16BE", "\xFE\xFF"},
    // A code page that is not declared: the file becomes UTF-8.
    {"CP1250 (Central European)", "UTF-8", ""},
};

INSTANTIATE_TEST_SUITE_P(Encodings, XmlDeclaration, ::testing::ValuesIn(kEncodings));

TEST_F(XmlWriterTest, UndeclaredCodePageWritesUtf8) {
    Names({"v"});
    Writer.SetEncoding("cp1252");
    // "cp1252" is not declared, so é keeps its two UTF-8 bytes. This holds even though "ANSI" is
    // declared as windows-1252.
    EXPECT_NE(Run({{"\xc3\xa9"}}).find("<v>\xc3\xa9</v>"), std::string::npos);
}

TEST_F(XmlWriterTest, OriginDocumentFromNodeKinds) {
    // Each column's node kind comes from the source structure. The table name order becomes the
    // row element.
    Names({"id", "item", "item/@qty", "note", "skip"});
    TTableStruct source;
    TFieldProperties& p = source.FieldProperties();
    p.TableName = "order";
    for (const char* n : {"id", "item", "item/@qty", "note", "skip"}) p.SelectedFieldNames.Add(n);
    p.NodeKinds.SetValue("id", "Attribute");
    p.NodeKinds.SetValue("item/@qty", "Attribute");
    p.NodeKinds.SetValue("item", "Element");
    p.NodeKinds.SetValue("note", "Element");
    Writer.InitBySourceTableStruct(source);
    Writer.SetFieldNodeType("As Origin XML");
    Writer.SetWithoutXmlHeader(true);
    Writer.SetRootName("orders");
    // Trace: "a;<item ...>b</item>" gives two item elements; the second is parsed and keeps
    // kind="x". The parts of 2;3 go one per item as _qty. Note is not well-formed (bare &), so it
    // is escaped, and skip, which has no node kind, is left out.
    const std::string text = Run({{"7\"", "a;<item kind=\"x\">b</item>", "2;3", "<p>&</p>", "z"}});
    EXPECT_EQ(
        text,
        "<orders>\r\n\t<order id=\"7&quot;\"><item _qty=\"2\">a</item><item kind=\"x\" _qty=\"3\">b</item>"
        "<note>&lt;p&gt;&amp;&lt;/p&gt;</note></order>\r\n</orders>\r\n");
    EXPECT_TRUE(WellFormed(text));
}

// A column without a name but with a node kind is written under the name "_" in the row's document.
TEST_F(XmlWriterTest, OriginDocumentKeepsAColumnWithoutName) {
    // The second column's name is empty, and so is its node-kind key.
    Names({"id", ""});
    TTableStruct source;
    TFieldProperties& p = source.FieldProperties();
    p.TableName = "r";
    for (const char* n : {"id", ""}) p.SelectedFieldNames.Add(n);
    p.NodeKinds.SetValue("id", "Attribute");
    p.NodeKinds.SetValue("", "Element");
    Writer.InitBySourceTableStruct(source);
    Writer.SetFieldNodeType("As Origin XML");
    Writer.SetWithoutXmlHeader(true);
    Writer.SetRootName("rows");
    // An empty column name becomes the element name _.
    EXPECT_EQ(Run({{"1", "x"}}), "<rows>\r\n\t<r id=\"1\"><_>x</_></r>\r\n</rows>\r\n");
}

TEST(XmlNames, MadeValid) {
    EXPECT_EQ(MakeXmlName("name"), "name");
    EXPECT_EQ(MakeXmlName("my field"), "my_field");
    EXPECT_EQ(MakeXmlName("1st"), "_1st");
    // A leading hyphen, like a leading digit, gets a _ prefix.
    EXPECT_EQ(MakeXmlName("-x"), "_-x");
    EXPECT_EQ(MakeXmlName("a:b"), "a_b");
    // A $ is replaced by _ rather than prefixed, while non-ASCII letters are kept. An empty name
    // becomes _.
    EXPECT_EQ(MakeXmlName("$id"), "_id");
    EXPECT_EQ(MakeXmlName("caf\xc3\xa9"), "caf\xc3\xa9");
    EXPECT_EQ(MakeXmlName(""), "_");
}

}  // namespace
}  // namespace quorlix
