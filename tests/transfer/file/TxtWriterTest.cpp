// The delimited text writer and the flat-file base: bytes on disk for each setting.
#include <gtest/gtest.h>

#include "QxTestEnv.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/file/UTxtWriter.h"

namespace quorlix {
namespace {

using test::ReadWholeFile;

// Writes rows through a writer configured by setup and returns the file's bytes.
class TxtWriterTest : public ::testing::Test {
protected:
    // Runs the writer's full sequence: name the file, BeforeWork, then for each row NewRecord,
    // SetValue by column position and Write, then AfterWork. The file is read back only after
    // AfterWork has returned.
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
    // Sets the target field names that the rows are written against. Tests that call no Names get
    // no columns, and each row then comes out as an empty line.
    void Names(std::initializer_list<const char*> names) {
        TStringList list;
        for (const char* n : names) list.Add(n);
        Writer.SetFieldNames(list);
    }
    test::TTempDir Dir;
    // Members are initialised in declaration order, so Dir already exists when File takes a path
    // inside it.
    std::string File = Dir.File("out.csv");
    TTxtWriter Writer;
};

// The settings of the bad-row file.
TEST_F(TxtWriterTest, BadRowFileBytes) {
    Names({"a", "b"});
    // The source names are set to the same list as the target names.
    Writer.SetSourceFieldNames(Writer.FieldNames);
    Writer.SetEncoding("UTF-8 + BOM");
    Writer.SetDelimiter(",");
    Writer.SetQuoteChar('"');
    Writer.SetHeader(true);
    // Trace: the header is "a","b" after the BOM. In a"b CR LF c the inner quote is doubled and
    // the line break becomes one space, giving "a""b c". The value null becomes an empty quoted
    // "". Every line ends in CR LF.
    EXPECT_EQ(Run({{"a\"b\r\nc", "null"}, {"12", "x"}}),
              "\xEF\xBB\xBF\"a\",\"b\"\r\n\"a\"\"b c\",\"\"\r\n\"12\",\"x\"\r\n");
}

TEST_F(TxtWriterTest, NoQuoteTextEnclosesOnlyValuesHoldingTheDelimiter) {
    Names({"a", "b"});
    Writer.SetDelimiter(";");
    // With no quote character, only x;y is enclosed, because it holds the delimiter. The quotes
    // inside say "hi" are left as they are, unenclosed.
    EXPECT_EQ(Run({{"x;y", "say \"hi\""}}), "\"x;y\";say \"hi\"\r\n");
}

TEST_F(TxtWriterTest, OtherQuoteTextLeavesInnerQuotes) {
    Names({"a"});
    Writer.SetDelimiter(",");
    Writer.SetQuoteChar('\'');
    // With ' as the quote character the value is wrapped in single quotes, but its inner
    // apostrophe is not doubled.
    EXPECT_EQ(Run({{"it's, ok"}}), "'it's, ok'\r\n");
}

TEST_F(TxtWriterTest, LineBreaksInValuesButNotInHeaders) {
    Names({"h\r\n1"});
    Writer.SetDelimiter(",");
    Writer.SetQuoteChar('"');
    Writer.SetHeader(true);
    // The header name keeps its CR LF inside its quotes. In the values, CR LF becomes one space
    // ("a b"), a lone LF is removed ("cd"), and a lone CR becomes a space ("e f").
    EXPECT_EQ(Run({{"a\r\nb"}, {"c\nd"}, {"e\rf"}}), "\"h\r\n1\"\r\n\"a b\"\r\n\"cd\"\r\n\"e f\"\r\n");
}

// The header line quotes its names as the rows quote their values, so that a reader splits both
// alike: a double quote doubled inside double quotes, a name holding the delimiter enclosed when
// there is no quote text, other quote texts left alone inside.
TEST(TxtWriterHeader, NamesQuotedAsValues) {
    struct {
        const char* Delimiter;
        const char* QuotedBy;
        const char* Name;
        const char* Line;  // the header line and the row of the one value that is the name
    } cases[] = {
        {",", "\"", "say \"hi\"", "\"say \"\"hi\"\"\",\"x\"\r\n\"say \"\"hi\"\"\",\"say \"\"hi\"\"\"\r\n"},
        {",", "\"", "a,b", "\"a,b\",\"x\"\r\n\"a,b\",\"a,b\"\r\n"},
        {";", "", "x;y", "\"x;y\";x\r\n\"x;y\";\"x;y\"\r\n"},
        {";", "", "say \"hi\"", "say \"hi\";x\r\nsay \"hi\";say \"hi\"\r\n"},
        {",", "'", "it's", "'it's','x'\r\n'it's','it's'\r\n"},
    };
    // Each case gets its own folder and writer, so no setting carries over from one case to the
    // next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        test::TTempDir dir;
        const std::string file = dir.File("h.csv");
        TTxtWriter writer;
        TStringList names;
        names.Add(c.Name);
        names.Add("x");
        writer.SetFieldNames(names);
        writer.SetDelimiter(c.Delimiter);
        // SetQuotedBy takes text; an empty string means there is no quote text. In that case the
        // plain name x is written bare.
        writer.SetQuotedBy(c.QuotedBy);
        writer.SetHeader(true);
        writer.SetFileName(file);
        writer.BeforeWork();
        writer.NewRecord();
        // Both columns take the name as their value, so the row line shows value quoting right
        // under the header quoting of the same text.
        writer.SetValue(0, c.Name);
        writer.SetValue(1, c.Name);
        writer.Write();
        writer.AfterWork();
        EXPECT_EQ(ReadWholeFile(file), c.Line);
    }
}

TEST_F(TxtWriterTest, BareNumbersByFieldType) {
    Names({"n", "b"});
    // FieldTypes is keyed by field name, not by position.
    Writer.FieldTypes["n"] = ftInteger;
    Writer.FieldTypes["b"] = ftFMTBcd;
    Writer.SetDelimiter(",");
    Writer.SetQuoteChar('"');
    Writer.SetQuoteNumbers(false);
    Writer.SetTrailingDelimiter(true);
    // With quoted numbers off, the integer 12 is bare but the ftFMTBcd value 3.5 is still quoted.
    // The trailing delimiter puts a comma before the CR LF.
    EXPECT_EQ(Run({{"12", "3.5"}}), "12,\"3.5\",\r\n");
}

TEST_F(TxtWriterTest, NoColumnsGiveEmptyLinesAndNullStaysCaseSensitive) {
    // Two rows with no columns give just two CR LF pairs.
    EXPECT_EQ(Run({{}, {}}), "\r\n\r\n");
    TTxtWriter other;
    TStringList names;
    names.Add("a");
    other.SetFieldNames(names);
    // This writer never had BeforeWork called, yet NewRecord and SetValue still fill Values.
    other.NewRecord();
    other.SetValue(0, "NULL");
    EXPECT_EQ(other.Values[0], "NULL");
    other.SetValue(0, "null");
    // Only the lowercase text null maps to an empty value; NULL is kept as written.
    EXPECT_EQ(other.Values[0], "");
}

TEST_F(TxtWriterTest, DelimiterNames) {
    Writer.SetDelimiterName("TAB");
    EXPECT_EQ(Writer.Delimiter, "\t");
    Writer.SetDelimiterName("WHITESPACE");
    EXPECT_EQ(Writer.Delimiter, " ");
    // The names are matched case-sensitively: "tab" is not recognised and is used as a
    // three-character delimiter.
    Writer.SetDelimiterName("tab");
    EXPECT_EQ(Writer.Delimiter, "tab");
}

TEST_F(TxtWriterTest, ColumnIndexMapPlacesAndDropsValues) {
    Names({"a", "b", "c"});
    // Entry i of the map picks the input value for output column i. With 2, -1, 0 and inputs v0,
    // v1, v2, the output is v2, then empty, then v0. Here v1 is dropped and the field count stays
    // 3.
    Writer.ColumnIndexMap.Add("2");
    Writer.ColumnIndexMap.Add("-1");
    Writer.ColumnIndexMap.Add("0");
    Writer.SetDelimiter(",");
    EXPECT_EQ(Writer.GetFieldCount(), 3);
    EXPECT_EQ(Run({{"v0", "v1", "v2"}}), "v2,,v0\r\n");
}

struct TEncodingCase {
    const char* Encoding;
    const char* Bytes;
    // The length is stored separately because the UCS-2 cases contain NUL bytes, which would cut a
    // C-string comparison short.
    size_t Size;
};
// Shows each parameter in test names and failures by its encoding text only.
void PrintTo(const TEncodingCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Encoding); }

class Encodings : public ::testing::TestWithParam<TEncodingCase> {};

TEST_P(Encodings, MarkAndConversion) {
    test::TTempDir dir;
    TTxtWriter w;
    TStringList names;
    names.Add("a");
    w.SetFieldNames(names);
    w.SetEncoding(GetParam().Encoding);
    w.SetFileName(dir.File("e.txt"));
    w.BeforeWork();
    w.NewRecord();
    w.SetValue(0, "\xC3\xA9");  // é
    w.Write();
    w.AfterWork();
    // The expected bytes are built with an explicit size so that embedded NULs are compared too.
    EXPECT_EQ(ReadWholeFile(dir.File("e.txt")), std::string(GetParam().Bytes, GetParam().Size));
}

// Byte counts: plain UTF-8 is 2 + CR LF = 4. Adding the 3-byte BOM gives 7. UCS-2 uses 2 bytes for
// the mark plus 2 bytes each for é, CR and LF, giving 8. The single-byte encodings give 1 + 2 = 3.
// Different spellings of the same encoding must give the same bytes.
INSTANTIATE_TEST_SUITE_P(
    All, Encodings,
    ::testing::Values(TEncodingCase{"utf8", "\xC3\xA9\r\n", 4},
                      TEncodingCase{"UTF-8 + BOM", "\xEF\xBB\xBF\xC3\xA9\r\n", 7},
                      TEncodingCase{"utf8bom", "\xEF\xBB\xBF\xC3\xA9\r\n", 7},
                      TEncodingCase{"UCS-2LE (Unicode Little Endian)", "\xFF\xFE\xE9\x00\r\x00\n\x00", 8},
                      TEncodingCase{"ucs2be", "\xFE\xFF\x00\xE9\x00\r\x00\n", 8},
                      TEncodingCase{"ANSI", "\xE9\r\n", 3}, TEncodingCase{"iso88591", "\xE9\r\n", 3}));

// The path's sub folder does not exist at first, so the first run must create it. Each run moves
// the existing file to .bak, so after three runs the .bak holds the second run's output and the
// first is gone.
TEST(FlatFileWriter, ExistingFileMovesToBak) {
    test::TTempDir dir;
    const std::string file = dir.File("sub/out.txt");
    for (const char* content : {"first", "second", "third"}) {
        TTxtWriter w;
        TStringList names;
        names.Add("a");
        w.SetFieldNames(names);
        w.SetFileName(file);
        w.BeforeWork();
        w.NewRecord();
        w.SetValue(0, content);
        w.Write();
        w.AfterWork();
    }
    EXPECT_EQ(ReadWholeFile(file), "third\r\n");
    EXPECT_EQ(ReadWholeFile(file + ".bak"), "second\r\n");
}

TEST(FlatFileWriter, PendingTextGoesOutAboveSixteenMebibytes) {
    test::TTempDir dir;
    TTxtWriter w;
    w.SetFileName(dir.File("big.txt"));
    w.BeforeWork();
    // Fills the pending text to exactly kPendingLimit bytes. BufferLine appends Line as it is,
    // with no line break added.
    w.Line.assign(static_cast<size_t>(TFlatFileWriter::kPendingLimit), 'x');
    w.BufferLine();
    // Reaching the limit exactly does not write anything yet.
    EXPECT_EQ(FileSize(dir.File("big.txt")), 0);
    w.Line = "y";
    w.BufferLine();
    // One more byte puts the pending text over the limit, so all of it, limit + 1 bytes, goes to
    // disk and PendingLength returns to 0.
    EXPECT_EQ(FileSize(dir.File("big.txt")), TFlatFileWriter::kPendingLimit + 1);
    EXPECT_EQ(w.PendingLength, 0);
    w.AfterWork();
}

TEST(FlatFileWriter, FileNamePlaceholdersAreFixedWhenSet) {
    TTxtWriter w;
    w.SetFileName("/tmp/out_#yyyy#.csv");
    EXPECT_EQ(w.FileNamePattern, "/tmp/out_#yyyy#.csv");
    // The # placeholders are already replaced when SetFileName returns; the raw text stays in
    // FileNamePattern.
    EXPECT_EQ(w.FileName.find('#'), std::string::npos);
    EXPECT_EQ(w.GetTargetText(), "To File: " + w.FileName);
}

TEST(FlatFileWriter, UnwritableFolderNamesTheFile) {
    test::TTempDir dir;
    test::WriteWholeFile(dir.File("plain"), "x");
    TTxtWriter w;
    // The path treats a regular file as a folder, so BeforeWork cannot create the output file.
    w.SetFileName(dir.File("plain/out.csv"));
    try {
        w.BeforeWork();
        // Reached only if BeforeWork returned without throwing.
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("out.csv"), std::string::npos) << e.what();
    }
}

// Rows that never reached the file (a write past the disk's room, here a file-size limit, and
// every row after it) are counted, and the file keeps whole lines only.
TEST_F(TxtWriterTest, RowsNotWrittenAreCounted) {
    Names({"a"});
    Writer.SetQuoteChar('"');
    Writer.SetDelimiter(",");
    // The file name is set before the limit block, because Run is not used here.
    Writer.SetFileName(File);
    {
        test::TFileSizeLimit limit(50);
        Writer.BeforeWork();
        for (int i = 0; i < 20; ++i) {
            Writer.NewRecord();
            Writer.SetValue(0, "row-" + IntToStr(i));
            Writer.Write();
        }
        // The rows so far only pass the disk's limit when flushed, so the error shows up at Flush.
        EXPECT_THROW(Writer.Flush(), EInOutError);
        Writer.NewRecord();
        Writer.SetValue(0, "late");
        // Once a write has failed, a later Write fails too, and its row also counts as unwritten.
        EXPECT_THROW(Writer.Write(), EInOutError);
        Writer.AfterWork();
    }
    const std::string text = ReadWholeFile(File);
    int64_t kept = 0;
    // Counts whole lines by their CR LF endings; the search resumes 2 bytes past each match.
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++kept;
    ASSERT_GT(kept, 0);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    // 20 rows plus the late one make 21 attempts; every one not ending in a whole line in the file
    // is counted.
    EXPECT_EQ(Writer.UnwrittenRows, 21 - kept);
}

}  // namespace
}  // namespace quorlix

#include "transfer/table/UTableStruct.h"

namespace quorlix {
namespace {

TEST(FileWriterDates, ReformattedIntoTheExportFormatWhenTheKindsFit) {
    TTableStruct dest;
    dest.FieldProperties().DateFormats.SetValue("d", "yyyy-mm-dd");
    dest.FieldProperties().DateFormats.SetValue("t", "hh24:mi:ss");
    TTxtWriter w;
    // The writer holds a pointer to dest. Dest is declared first, so it is destroyed after w.
    w.SetDestStruct(&dest);
    EXPECT_FALSE(w.NeedsDateConversion("d"));  // same as source
    w.ExportDateFormat = "dd/mm/yyyy";
    // Once an export format differs from the column's stored format, the date column needs
    // converting. A column with no stored format still does not.
    EXPECT_TRUE(w.NeedsDateConversion("d"));
    EXPECT_FALSE(w.NeedsDateConversion("other"));
    // The year, month and day from yyyy-mm-dd are rearranged into dd/mm/yyyy: 2024-03-05 becomes
    // 05/03/2024.
    EXPECT_EQ(w.ConvertDateValue("d", "2024-03-05"), "05/03/2024");
    // A time column cannot take a date format: its values stay as they are.
    EXPECT_EQ(w.ConvertDateValue("t", "10:11:12"), "10:11:12");
}

}  // namespace
}  // namespace quorlix
