// The pieces under the JSON reader: the block reader of one-line files, the layout detection, the
// cache of layout readers, the file reader base and the whole-file reader, and a generated file of a
// few MB read record by record through every streaming layout.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "JsonTestSupport.h"
#include "QxTestEnv.h"
#include "app/UTxtFileLineCounter.h"
#include "platform/rtl/UCodecs.h"
#include "platform/rtl/UFileUtils.h"
#include "transfer/file/UBlockOneLineReader.h"
#include "transfer/file/UFileReader.h"
#include "transfer/file/UJsonFormatDetector.h"
#include "transfer/file/UJsonNodeCache.h"
#include "transfer/file/UJsonObjectReader.h"

namespace quorlix {
namespace {

using test::ForceLayout;
using test::MakeJsonReader;
using test::ReadAll;

// Rewinds with Reset and joins each block's Text until HasMore is false, so the result is the
// whole decoded file.
std::string ReadBlocks(TBlockOneLineReader& reader) {
    std::string all;
    reader.Reset();
    while (reader.HasMore()) {
        reader.ReadLine();
        all += reader.Text;
    }
    return all;
}

// A byte-order mark is removed at the start of the file only; a character cut by a block's end
// comes out whole in the next block.
TEST(BlockOneLineReader, MarkOnlyAtStartAndCharactersWhole) {
    test::TTempDir dir;
    const std::string file = dir.File("bom.json");
    // The body repeats the leading mark bytes inside a string value, so only the copy at offset 0
    // may be dropped.
    const std::string body = "{\"a\":\"\xEF\xBB\xBF-\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80-\xEF\xBB\xBF\"}";
    test::WriteWholeFile(file, "\xEF\xBB\xBF" + body);
    // Small block sizes one apart move the cut across the multi-byte sequences, while 4096 holds
    // the whole file in one block.
    for (int64_t block : {16, 17, 18, 19, 20, 4096}) {
        TBlockOneLineReader reader(block);
        reader.SetFileName(file);
        // An empty encoding name still gets the leading mark removed, as the expected text shows.
        reader.SetEncodingName("");
        reader.SetStartPosition(0);
        std::string all;
        while (reader.HasMore()) {
            reader.ReadLine();
            // Every block is whole UTF-8 text.
            EXPECT_TRUE(IsValidUtf8(reader.Text)) << block;
            all += reader.Text;
        }
        // The joined blocks equal the body, so nothing is lost or doubled at any cut.
        EXPECT_EQ(all, body) << block;
    }
}

TEST(BlockOneLineReader, DecodesUtf16InBlocks) {
    test::TTempDir dir;
    const std::string file = dir.File("u16.json");
    const std::string text = "[{\"a\":\"\xC3\xA9\xE2\x82\xAC\"},{\"a\":\"x\"}]";
    // The file is the two-byte mark followed by the text encoded as UTF-16 little endian, read in
    // blocks of 7.
    test::WriteWholeFile(file, "\xFF\xFE" + Utf8ToUtf16LE(text));
    TBlockOneLineReader reader(7);
    reader.SetFileName(file);
    reader.SetEncodingName("Auto Detect");
    // The file name is set before the encoding, so Auto Detect can look at the file and resolve to
    // the little-endian name.
    EXPECT_EQ(reader.EncodingName, "UCS-2LE (Unicode Little Endian)");
    EXPECT_EQ(ReadBlocks(reader), text);
}

// A record that crosses the 4 MiB block boundary parses: the text before its "{" is not part of it.
TEST(JsonLayouts, RecordAcrossBlockBoundaries) {
    test::TTempDir dir;
    const std::string file = dir.File("big.json");
    std::string text = "[";
    int n = 0;
    // Records are added until the text passes 4,500,000 bytes, beyond the 4 MiB (4,194,304-byte)
    // block, so at least one record straddles the boundary.
    while (text.size() < 4500000) {
        // Separators alternate between ", " and ",", and padding of n % 97 characters changes each
        // record's length, so the boundary falls at varied places.
        if (n) text += n % 2 ? ", " : ",";
        ++n;
        // The string value holds braces and a comma, which must neither end nor start a record.
        text += "{\"id\":" + std::to_string(n) + ",\"s\":\"a } b }, {\",\"pad\":\"" +
                std::string(n % 97, 'x') + "\"}";
    }
    text += "]";
    test::WriteWholeFile(file, text);
    // Forces the streaming one-line-array layout in place of whatever detection would choose.
    ForceLayout(file, "OneLineArray");
    auto reader = MakeJsonReader(file, "[]");
    const test::TReadResult r = ReadAll(*reader);
    ASSERT_TRUE(r.Errors.empty()) << r.Errors.front();
    ASSERT_EQ(static_cast<int>(r.Rows.size()), n);
    // Each row's first field, before '|', is its id. Ids 1..n in order show that no record was
    // lost, merged or reordered at the boundary.
    for (int i = 0; i < n; ++i) ASSERT_EQ(r.Rows[i].substr(0, r.Rows[i].find('|')), std::to_string(i + 1));
    // 11 characters are taken: the ten of the string value plus the '|' that follows it.
    EXPECT_EQ(r.Rows[0].substr(r.Rows[0].find('|') + 1, 11), "a } b }, {|");
}

// A file of a few MB read record by record through each layout that streams: every record once, in
// order, with its values.
TEST(JsonLayouts, GeneratedFileThroughEveryStreamingLayout) {
    test::TTempDir dir;
    const int n = 20000;
    // Odd ids get ok true and even ids get false; price is the id followed by ".50".
    auto record = [](int i) {
        return "{\"id\":" + std::to_string(i) + ",\"name\":\"n" + std::to_string(i) +
               "\",\"price\":" + std::to_string(i) + ".50,\"ok\":" + (i % 2 ? "true" : "false") +
               ",\"note\":null}";
    };
    for (const test::TStreamingLayout& l : test::kStreamingLayouts) {
        const std::string file = dir.File(std::string(l.Layout) + ".json");
        // Each streaming layout writes the same n records in its own shape, and unforced detection
        // must then name that layout.
        test::WriteLayoutFile(file, l, n, record);
        EXPECT_EQ(GetJsonObjectReader(file, "UTF-8")->LayoutName(), std::string(l.Layout));
        auto reader = MakeJsonReader(file, l.Item);
        const test::TReadResult r = ReadAll(*reader);
        EXPECT_TRUE(r.Errors.empty()) << l.Layout;
        EXPECT_EQ(r.ColumnText(), "id,name,price,ok,note") << l.Layout;
        ASSERT_EQ(static_cast<int>(r.Rows.size()), n) << l.Layout;
        EXPECT_EQ(r.Rows[0], "1|n1|1.50|true|null") << l.Layout;
        // The last id, 20000, is even, so its ok is false.
        EXPECT_EQ(r.Rows[n - 1],
                  std::to_string(n) + "|n" + std::to_string(n) + "|" + std::to_string(n) + ".50|false|null")
            << l.Layout;
        EXPECT_GT(r.Count, 0) << l.Layout;
    }
}

// One file content with the answer expected from each of the six detector checks. The checks are
// independent, so one content may satisfy several; an array of object lines is also an array.
struct TDetectCase {
    const char* Content;
    bool OneLineOneByOne, ObjectPerLine, MultiLineObjects, Array, ArrayOfObjectLines, OneLineArray;
};
// Shows each parameterized case by its content in test output.
void PrintTo(const TDetectCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Content); }

class JsonDetect : public ::testing::TestWithParam<TDetectCase> {};

TEST_P(JsonDetect, TellsTheLayout) {
    test::TTempDir dir;
    const std::string file = dir.File("d.json");
    test::WriteWholeFile(file, GetParam().Content);
    // The shared global detector; each check is given the file name and the encoding.
    TJsonFormatDetector& d = gJsonFormatDetector;
    EXPECT_EQ(d.IsOneLineOneByOne(file, "UTF-8"), GetParam().OneLineOneByOne);
    EXPECT_EQ(d.IsObjectPerLine(file, "UTF-8"), GetParam().ObjectPerLine);
    EXPECT_EQ(d.IsMultiLineObjects(file, "UTF-8"), GetParam().MultiLineObjects);
    EXPECT_EQ(d.IsArray(file, "UTF-8"), GetParam().Array);
    EXPECT_EQ(d.IsArrayOfObjectLines(file, "UTF-8"), GetParam().ArrayOfObjectLines);
    EXPECT_EQ(d.IsOneLineArray(file, "UTF-8"), GetParam().OneLineArray);
}

// A quoted brace must not end an object, and one object alone on one line is not one-by-one. A
// wrapping object whose member holds an array counts as an array just like a top-level one. An
// array whose objects span several lines is an array but not one of object lines.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonDetect,
    ::testing::Values(TDetectCase{"{\"a\":\"}\"},{\"a\":2}", true, false, false, false, false, false},
                      // One object on one line, nothing after it: not one-by-one (read whole).
                      TDetectCase{"{\"a\":\"},{\"}", false, false, false, false, false, false},
                      TDetectCase{"{\"a\":1}\n{\"a\":2}\n\n", false, true, false, false, false, false},
                      TDetectCase{"{\n\"a\": 1\n},\n\n{\n\"a\": 2\n}\n", false, false, true, false, false,
                                  false},
                      TDetectCase{"[\n{\"a\":1},\n{\"a\":2}\n]\n", false, false, false, true, true, false},
                      TDetectCase{"{\"data\" : [\n{\"a\":1}\n]}\n", false, false, false, true, true, false},
                      TDetectCase{"[\n {\n  \"a\": 1\n }\n]\n", false, false, false, true, false, false},
                      TDetectCase{"[{\"a\":1},{\"a\":2}]", false, false, false, false, false, true},
                      TDetectCase{"{\"d\":[{\"a\":1}]}", false, false, false, false, false, true}));

// CreateReader's choice on small files: one-by-one, one-per-line and multi-line objects get
// streaming readers counting each object. Every array and a lone object are read whole, with a
// count of 1.
TEST(JsonLayouts, SmallFilesOfEveryLayoutAreChosen) {
    test::TTempDir dir;
    struct {
        const char* Content;
        const char* Layout;
        int64_t Count;
    } cases[] = {
        {"{\"a\":1},{\"a\":2}", "OneLineOneByOne", 2},
        {"{\"a\":1}\n{\"a\":2}\n", "OneLine", 2},
        {"{\n\"a\": 1\n}\n{\n\"a\": 2\n}\n", "MultiLine", 2},
        {"[\n{\"a\":1}\n]\n", "Whole", 1},
        {"[{\"a\":1},{\"a\":2}]", "Whole", 1},
        {"{\"a\":1}", "Whole", 1},
    };
    int i = 0;
    for (const auto& c : cases) {
        const std::string file = dir.File("l" + std::to_string(i++) + ".json");
        test::WriteWholeFile(file, c.Content);
        auto reader = TJsonObjectReader::CreateReader(file, "UTF-8");
        EXPECT_EQ(reader->LayoutName(), std::string(c.Layout)) << c.Content;
        EXPECT_EQ(reader->RecordCount, c.Count) << c.Content;
    }
}

TEST(JsonLayouts, WholeDocumentBeyondTheLimitIsRefused) {
    test::TTempDir dir;
    const std::string file = dir.File("huge.json");
    {
        // The block closes the file before the reader opens it.
        FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // A sparse file: the size is checked before anything is read.
        ASSERT_EQ(::ftruncate(fileno(f), TJsonObjectReader::kMaxWholeDocument + 1), 0);
        std::fclose(f);
    }
    try {
        // The constructor itself throws, so no reader is ever built.
        TWholeJsonObjectReader reader(file, "UTF-8");
        FAIL() << "read";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot read single JSON Object >    2.000 GB.");
    }
}

// ---- cache ----

TEST(JsonNodeCache, KeysMapBackToTheFileName) {
    // '=' in the path is written as __eq__ and the encoding follows after _|_; KeyFileName
    // reverses the escape.
    const std::string key = TJsonNodeCache::MakeKey("/tmp/a=b.json", "UTF-8");
    EXPECT_EQ(key, "/tmp/a__eq__b.json_|_UTF-8");
    EXPECT_EQ(TJsonNodeCache::KeyFileName(key), "/tmp/a=b.json");
}

// A file rewritten within the same second with the same size gets a new reader; the old one stays
// alive for whoever still holds it.
TEST(JsonNodeCache, RewrittenFileGetsANewReaderAndTheOldOneLives) {
    test::TTempDir dir;
    const std::string file = dir.File("c.json");
    // Both versions carry the same modification second; only the nanoseconds differ.
    auto stamp = [&](long nanoseconds) {
        const struct timespec times[2] = {{1700000000, nanoseconds}, {1700000000, nanoseconds}};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    };
    test::WriteWholeFile(file, "{\"a\":1}\n{\"a\":2}\n");
    stamp(100);
    std::shared_ptr<TJsonObjectReader> first = GetJsonObjectReader(file, "UTF-8");
    // A second request for the unchanged file returns the same shared reader.
    EXPECT_EQ(GetJsonObjectReader(file, "UTF-8"), first);
    // Two records on two lines; after the rewrite the same call gives 3, counting the empty middle
    // line.
    EXPECT_EQ(TFileLineCountCache::GetLineCount(file).LineCount, 2);
    // Same length (16 bytes) and same second as the first version, so the change shows only in the
    // nanoseconds.
    test::WriteWholeFile(file, "{\"a\":7}\n\n{\"a\":8}");
    stamp(200);
    std::shared_ptr<TJsonObjectReader> second = GetJsonObjectReader(file, "UTF-8");
    EXPECT_NE(second, first);
    second->Reset();
    second->Next();
    EXPECT_EQ(second->RootJsonNode().ChildByName("a").Value(), "7");
    // The first reader, still held here, can still be reset and read.
    first->Reset();
    first->Next();
    EXPECT_TRUE(first->RootJsonNode().IsObject());
    // The line count follows the rewrite too.
    EXPECT_EQ(TFileLineCountCache::GetLineCount(file).LineCount, 3);
}

TEST(JsonNodeCache, FiftyFirstFileEvictsTheFirst) {
    // Starts from an empty cache so the count below covers only this test's files.
    TJsonNodeCache::Clear();
    test::TTempDir dir;
    std::vector<std::shared_ptr<TJsonObjectReader>> held;
    // 51 files, f0 through f50, against a cache that keeps 50, so f0, the first requested, is the
    // one dropped.
    for (int i = 0; i <= 50; ++i) {
        const std::string file = dir.File("f" + std::to_string(i) + ".json");
        test::WriteWholeFile(file, "{\"i\":" + std::to_string(i) + "}\n{\"i\":0}\n");
        held.push_back(GetJsonObjectReader(file, "UTF-8"));
    }
    EXPECT_EQ(TJsonNodeCache::Count(), 50u);
    EXPECT_FALSE(TJsonNodeCache::IsCached(TJsonNodeCache::MakeKey(dir.File("f0.json"), "UTF-8")));
    EXPECT_TRUE(TJsonNodeCache::IsCached(TJsonNodeCache::MakeKey(dir.File("f1.json"), "UTF-8")));
    // The evicted reader is still usable by its holder.
    held[0]->Reset();
    held[0]->Next();
    // f0's first record is {"i":0}, so the evicted reader gives 0.
    EXPECT_EQ(held[0]->RootJsonNode().ChildByName("i").Value(), "0");
    // Clears again so later tests do not find these readers cached.
    TJsonNodeCache::Clear();
}

// ---- file reader base and whole-file reader ----

TEST(FileReader, MissingAndEmptyFiles) {
    test::TTempDir dir;
    TWholeFileAsOneColumnReader reader;
    // The inner catch checks the message and then rethrows, so EXPECT_THROW still sees the
    // exception.
    EXPECT_THROW(
        {
            try {
                reader.SetSourceFile(dir.File("none.txt"));
            } catch (const Exception& e) {
                EXPECT_EQ(std::string(e.what()), "Can not find file: " + dir.File("none.txt"));
                throw;
            }
        },
        Exception);
    const std::string empty = dir.File("empty.txt");
    test::WriteWholeFile(empty, "");
    // An empty local file is refused, yet the same empty file is accepted once SourceUrl is set.
    EXPECT_THROW(reader.SetSourceFile(empty), Exception);
    reader.SourceUrl = "http://example.invalid/x";
    EXPECT_NO_THROW(reader.SetSourceFile(empty));
}

TEST(FileReader, WholeFileIsOneRow) {
    test::TTempDir dir;
    const std::string file = dir.File("doc.txt");
    // The file holds the mark, 600 'a' characters and two more bytes forming one character.
    test::WriteWholeFile(file, "\xEF\xBB\xBF" + std::string(600, 'a') + "\xC3\xA9");
    TWholeFileAsOneColumnReader reader;
    reader.SetSourceFile(file);
    reader.SourceEncoding = "UTF-8BOM";
    // Adds a FileName column after the content column, holding the file's base name.
    reader.AddCustomColumnName("FileName");
    const test::TReadResult r = ReadAll(reader);
    EXPECT_EQ(r.ColumnText(), "FileContent,FileName");
    ASSERT_EQ(r.Rows.size(), 1u);
    // The mark is dropped and the rest of the content kept whole.
    EXPECT_EQ(r.Rows[0], std::string(600, 'a') + "\xC3\xA9|doc.txt");
    reader.OpenForPreview();
    // Preview cuts the content value down to its first 509 characters.
    EXPECT_EQ(reader.GetValue(0), std::string(509, 'a'));
    // GotoIndex(1) equals the row count, so it is accepted and leaves no row; GotoIndex(2) is past
    // it and throws.
    reader.GotoIndex(1);
    EXPECT_FALSE(reader.HasRow());
    try {
        reader.GotoIndex(2);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Index out range. Index: 2, Total: 1");
    }
    EXPECT_EQ(reader.GetPositionText(), " Row 1");
}

struct TBadNameCase {
    const char* Source;
    const char* Bad;
};
void PrintTo(const TBadNameCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Source); }

class FileReaderBadName : public ::testing::TestWithParam<TBadNameCase> {};

TEST_P(FileReaderBadName, BesideTheSource) {
    TWholeFileAsOneColumnReader reader;
    reader.SourceFile = GetParam().Source;
    EXPECT_EQ(reader.GetBadFileName(), GetParam().Bad);
}

INSTANTIATE_TEST_SUITE_P(Cases, FileReaderBadName,
                         ::testing::Values(TBadNameCase{"/d/data.json", "/d/data_bad.txt"},
                                           TBadNameCase{"/d/list.txt", "/d/list_bad.csv"},
                                           TBadNameCase{"/d/report.xlsx", "/d/report_bad.csv"},
                                           TBadNameCase{"/d/report.XLSX", "/d/report_bad.txt"}));

// A data column named "Url", "FileName" or "FileNameWithoutExt" keeps its data unless a file
// column of that name was configured.
TEST(FileReader, DataColumnsNamedLikeFileColumnsKeepTheirData) {
    test::TTempDir dir;
    const std::string file = dir.File("names.json");
    test::WriteWholeFile(
        file, "{\"Url\":\"u1\",\"FileName\":\"f1\",\"FileNameWithoutExt\":\"g1\"}\n{\"Url\":\"u2\"}\n");
    // Without custom columns all three members are plain data; the second record lacks two of
    // them, so they come out empty.
    auto plain = MakeJsonReader(file, "");
    EXPECT_EQ(ReadAll(*plain).RowText(), "u1|f1|g1\nu2||");
    auto withColumn = MakeJsonReader(file, "");
    // Adding FileName as a custom column fills the data column of that name with the file's base
    // name too, and appends another FileName column. Url and FileNameWithoutExt keep their data.
    withColumn->AddCustomColumnName("FileName");
    const test::TReadResult r = ReadAll(*withColumn);
    EXPECT_EQ(r.ColumnText(), "Url,FileName,FileNameWithoutExt,FileName");
    EXPECT_EQ(r.RowText(), "u1|names.json|g1|names.json\nu2|names.json||names.json");
}

}  // namespace
}  // namespace quorlix
