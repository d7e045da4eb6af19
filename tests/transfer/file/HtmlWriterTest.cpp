// The HTML writer: the built-in template's page, template files and their errors, the table name,
// and values and names that hold markup.
#include <gtest/gtest.h>

#include "QxTestEnv.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/file/UHtmlWriter.h"

namespace quorlix {
namespace {

using test::ReadWholeFile;

class HtmlWriterTest : public ::testing::Test {
protected:
    // Drives the writer in its required order: field names and file name, BeforeWork, then for
    // each row NewRecord, SetValue per column and Write, and finally AfterWork. It returns the
    // file read back from Writer.FileName.
    std::string Run(const std::vector<std::vector<std::string>>& rows,
                    std::initializer_list<const char*> names = {"id"}) {
        TStringList list;
        for (const char* n : names) list.Add(n);
        Writer.SetFieldNames(list);
        Writer.SetFileName(File);
        Writer.BeforeWork();
        for (const auto& row : rows) {
            Writer.NewRecord();
            for (size_t i = 0; i < row.size(); ++i) Writer.SetValue(static_cast<int>(i), row[i]);
            Writer.Write();
        }
        Writer.AfterWork();
        return ReadWholeFile(Writer.FileName);
    }
    test::TTempDir Dir;
    // Built from Dir, which works only because Dir is declared above it and members initialize in
    // declaration order.
    std::string File = Dir.File("orders.html");
    THtmlWriter Writer;
};

TEST_F(HtmlWriterTest, BuiltInTemplatePage) {
    Writer.SourceTableName = "orders";
    const std::string page = Run({{"1"}, {"2"}});
    // The expected page is the default template with its three placeholders filled. That means one
    // header row of th cells and one tr per record, with each tag followed by CRLF.
    std::string expected = THtmlWriter::DefaultTemplate();
    expected = ReplaceAll(expected, "{TableCaption}", "orders");
    expected = ReplaceAll(expected, "{TableHeader}", "<tr>\r\n<th>id</th>\r\n</tr>\r\n");
    expected = ReplaceAll(expected, "{TableContent}",
                          "<tr>\r\n<td>1</td>\r\n</tr>\r\n<tr>\r\n<td>2</td>\r\n</tr>\r\n");
    EXPECT_EQ(page, expected);
    EXPECT_EQ(page.substr(0, 8), "<html>\r\n");
    EXPECT_NE(page.find("thead {\tbackground-color: #333;\tcolor: white;"), std::string::npos);
}

TEST_F(HtmlWriterTest, MarkupInValuesNamesAndTableNameIsText) {
    // Quotes and angle brackets in the table name, the values and the field names must come out as
    // entities, as must & and the single quote as &#39;.
    Writer.SourceTableName = "a\"<b>";
    test::WriteWholeFile(Dir.File("t.html"), "<table id=\"{TableName}\">{TableHeader}{TableContent}</table>");
    Writer.SetTemplateFile(Dir.File("t.html"));
    // The written page ends with CRLF even though the template does not.
    EXPECT_EQ(Run({{"<script>x</script>&'"}}, {"<i>n</i>"}),
              "<table id=\"a&quot;&lt;b&gt;\"><tr>\r\n<th>&lt;i&gt;n&lt;/i&gt;</th>\r\n</tr>\r\n"
              "<tr>\r\n<td>&lt;script&gt;x&lt;/script&gt;&amp;&#39;</td>\r\n</tr>\r\n</table>\r\n");
}

TEST_F(HtmlWriterTest, TemplateWithoutHeaderTagPutsTheHeaderAfterTheHead) {
    test::WriteWholeFile(Dir.File("t.html"), "<p>{TableCaption}</p>{TableContent}<end>");
    Writer.SetTemplateFile(Dir.File("t.html"));
    // The template has no {TableHeader} and no table name is set. The caption comes from the file
    // name orders.html, and the header row goes right before the content.
    EXPECT_EQ(Run({{"1"}}),
              "<p>orders</p><tr>\r\n<th>id</th>\r\n</tr>\r\n<tr>\r\n<td>1</td>\r\n</tr>\r\n<end>\r\n");
}

// Each failing BeforeWork is followed by CloseOutput before the writer is reused with another
// template.
TEST_F(HtmlWriterTest, TemplateErrors) {
    Writer.SetFileName(File);
    Writer.SetTemplateFile(Dir.File("missing.html"));
    try {
        Writer.BeforeWork();
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Template file " + Dir.File("missing.html") + " not exists.");
    }
    Writer.CloseOutput();
    // A template that has a header tag but no content tag is refused.
    test::WriteWholeFile(Dir.File("bad.html"), "<html>{TableHeader}</html>");
    Writer.SetTemplateFile(Dir.File("bad.html"));
    try {
        Writer.BeforeWork();
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  Dir.File("bad.html") + " is not a valid template file, no {TableContent} tag.");
    }
    Writer.CloseOutput();
    // Neither failure leaves anything in the output file.
    EXPECT_EQ(ReadWholeFile(File), "");
}

TEST_F(HtmlWriterTest, TableNameFromAFileNamePatternStopsAtThePlaceholder) {
    // In a name with a #...# pattern, the table name is the part before the first '#' without its
    // trailing underscore. So report_#yyyy#.html gives report.
    File = Dir.File("report_#yyyy#.html");
    const std::string page = Run({});
    EXPECT_NE(page.find("<caption>report</caption>"), std::string::npos);
}

}  // namespace
}  // namespace quorlix
