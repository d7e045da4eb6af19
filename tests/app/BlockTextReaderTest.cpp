#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "QxTestEnv.h"
#include "app/UBlockTextReader.h"
#include "app/ULog.h"
#include "app/UStringUtils.h"
#include "app/UTextFileUtil.h"
#include "platform/rtl/UCodecs.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {
namespace {

using test::TTempDir;
using test::WriteWholeFile;

std::vector<std::string> ReadAll(TBlockTextReader& reader) {
    std::vector<std::string> lines;
    while (reader.HasNextLine()) {
        reader.ReadLine();
        lines.push_back(reader.CurrentLine);
        if (lines.size() > 100000) break;  // a reader that never ends fails the comparison
    }
    return lines;
}

std::vector<std::string> ReadFile(const std::string& file, const std::string& encoding, int64_t blockSize,
                                  int64_t memoryLimit = 0) {
    TBlockTextReader reader(blockSize, memoryLimit);
    reader.SetFileName(file);
    reader.SetEncodingName(encoding);
    reader.SetStartPosition(0);
    return ReadAll(reader);
}

// Lines of a text at CR, LF and CR LF, without an empty line after a final line end.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0, i = 0;
    while (i < text.size()) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            i += (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// The UTF-8 file read with each block size, from the file and from its memory copy, as copies and
// as views, gives the expected lines; a view stays valid until the next line is read.
void ExpectLinesInBlocks(const std::string& file, const std::vector<std::string>& expected,
                         std::initializer_list<int64_t> blocks) {
    for (int64_t block : blocks) {
        for (int64_t memory : {int64_t(0), int64_t(1) << 24}) {
            EXPECT_EQ(ReadFile(file, "UTF-8", block, memory), expected) << block << " " << memory;
            TBlockTextReader reader(block, memory);
            reader.SetFileName(file);
            reader.SetEncodingName("UTF-8");
            reader.SetStartPosition(0);
            std::vector<std::string> views;
            std::string_view line;
            while (reader.ReadLineView(line)) views.emplace_back(line);
            EXPECT_EQ(views, expected) << block << " " << memory;
            EXPECT_EQ(reader.LinesRead, static_cast<int64_t>(expected.size()) + 1);
        }
    }
}

TEST(BlockTextReader, LinesAcrossSmallBlocks) {
    TTempDir dir;
    const std::string file = dir.File("a.txt");
    WriteWholeFile(file, "abc\ndefgh\nij");
    EXPECT_EQ(ReadFile(file, "UTF-8", 4), (std::vector<std::string>{"abc", "defgh", "ij"}));
    EXPECT_EQ(ReadFile(file, "UTF-8", 4, 1 << 20), (std::vector<std::string>{"abc", "defgh", "ij"}));

    WriteWholeFile(file, "0123456789\nsecond");
    EXPECT_EQ(ReadFile(file, "", 4), (std::vector<std::string>{"0123456789", "second"}));

    WriteWholeFile(file,
                   "\xEF\xBB\xBF"
                   "first\r\nsecond\r\n");
    EXPECT_EQ(ReadFile(file, "Auto Detect", 2), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(ReadFile(file, "UTF-8", 1 << 20), (std::vector<std::string>{"first", "second"}));

    WriteWholeFile(file, "");
    EXPECT_TRUE(ReadFile(file, "", 4).empty());
    WriteWholeFile(file, "\n");
    EXPECT_EQ(ReadFile(file, "", 4), (std::vector<std::string>{""}));
    WriteWholeFile(file, "a\r\rb\r\n\r\nc\r");
    for (int block = 1; block <= 8; ++block)
        EXPECT_EQ(ReadFile(file, "", block), (std::vector<std::string>{"a", "", "b", "", "c"})) << block;
    // A mark that is not at the start of the file is text and keeps the text before it.
    WriteWholeFile(file, "x\xEF\xBB\xBFy\n");
    EXPECT_EQ(ReadFile(file, "", 3), (std::vector<std::string>{"x\xEF\xBB\xBFy"}));
}

// The same text in every encoding of the table, read with many block sizes, gives the lines of the
// text decoded at once: no line glued to the next, none lost, none split.
class BlockBoundaries : public ::testing::TestWithParam<int> {};

TEST_P(BlockBoundaries, EveryEncodingEveryBlockSize) {
    const TEncodingInfo& enc = EncodingTableRows()[GetParam()];
    const std::string sample =
        "id;name;city\r\n1;J\xc3\xbcrgen M\xc3\xbcller;K\xc3\xb6ln\r\n2;\xd0\x96\xd0\xb5\xd0\xbd\xd1\x8f;"
        "\xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0\n\n3;\xe6\x97\xa5\xe6\x9c\xac;\xe2\x82\xac 5\r"
        "4;\xce\xb1\xce\xb2\xce\xb3;\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d;\xe0\xb8\x81;\xec\x95\x88\r\n" +
        std::string(40, 'L') + "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9" + std::string(30, 'l') + "\nlast line";
    std::string bytes;
    const std::string code = enc.Code;
    if (code == "utf8")
        bytes = sample;
    else if (code == "utf8bom")
        bytes = "\xEF\xBB\xBF" + sample;
    else if (code == "ucs2le")
        bytes = "\xFF\xFE" + Utf8ToUtf16LE(sample);
    else if (code == "ucs2be")
        bytes = "\xFE\xFF" + Utf8ToUtf16BE(sample);
    else  // characters a code page lacks become "?"
        bytes = ConvertEncoding(sample, "UTF-8", enc.IconvName, TInvalidBytes::Replace);
    const std::vector<std::string> expected = SplitLines(RemoveBOM(DecodeToUtf8(bytes, enc.DisplayName)));
    ASSERT_EQ(expected.size(), 8u);
    if (code == "utf8" || code == "ucs2le") {
        EXPECT_EQ(expected[1], "1;J\xc3\xbcrgen M\xc3\xbcller;K\xc3\xb6ln");
    }

    TTempDir dir;
    const std::string file = dir.File("enc.txt");
    WriteWholeFile(file, bytes);
    for (int64_t block : {1, 2, 3, 4, 5, 7, 8, 11, 16, 33, 64, 1 << 20}) {
        EXPECT_EQ(ReadFile(file, enc.DisplayName, block), expected) << enc.Code << " block " << block;
        EXPECT_EQ(ReadFile(file, enc.Code, block, 1 << 20), expected)
            << enc.Code << " in memory, block " << block;
    }
    if (code == "utf8bom" || code == "ucs2le" || code == "ucs2be") {
        EXPECT_EQ(ReadFile(file, "Auto Detect", 5), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(AllEncodings, BlockBoundaries, ::testing::Range(0, kEncodingCount),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(EncodingTableRows()[info.param].Code);
                         });

// Line ends of every kind far apart in large blocks (CRs are looked for a stretch at a time ahead
// of the lines being cut), read as copies and as views, give the lines of the text; a view stays
// valid until the next line is read.
TEST(BlockTextReader, LineEndsFarApartInLargeBlocks) {
    std::string text;
    for (int i = 0; i < 6000; ++i) {
        text += "line " + std::to_string(i) + std::string(static_cast<size_t>(i % 61), 'x');
        text += i % 997 == 500 ? "\r" : i % 1499 == 700 ? "\r\n" : "\n";
    }
    text += "last";
    const std::vector<std::string> expected = SplitLines(text);
    TTempDir dir;
    const std::string file = dir.File("far.txt");
    WriteWholeFile(file, text);
    ExpectLinesInBlocks(file, expected, {int64_t(1) << 20, 65536, 40000, 4099});
}

// A line far longer than a block is completed in place block after block, between short lines
// and with its line end (CR LF split by a block's end, a lone CR) anywhere; the lines around it
// are neither lost nor glued to it, as copies and as views.
TEST(BlockTextReader, LongLineBetweenShortOnes) {
    std::string text = "a\nbb\r\n";
    text += std::string(20000, 'x') + "\r\n";
    text += "c\r";
    text += std::string(7001, 'y') + "\n\n";
    text += std::string(3, 'z') + "\r\n" + std::string(9000, 'w');
    const std::vector<std::string> expected = SplitLines(text);
    TTempDir dir;
    const std::string file = dir.File("long.txt");
    WriteWholeFile(file, text);
    ExpectLinesInBlocks(file, expected, {3, 7, 64, 1000, 4096, 30000});
}

TEST(BlockTextReader, BufferStateAndReset) {
    TTempDir dir;
    const std::string file = dir.File("s.txt");
    WriteWholeFile(file, "l1\nl2\nl3\nl4\n");
    TBlockTextReader reader(6, 0);
    reader.SetFileName(file);
    reader.SetEncodingName("UTF-8");
    reader.SetStartPosition(0);
    EXPECT_TRUE(reader.HasNextLine());
    EXPECT_TRUE(reader.BufferedLinesEqual(0));
    std::vector<std::string> progress;
    reader.OnProgress = [&](const std::string& percent) { progress.push_back(percent); };

    reader.ReadLine();
    EXPECT_EQ(reader.CurrentLine, "l1");
    EXPECT_EQ(reader.LinesRead, 1);
    EXPECT_TRUE(reader.HasUnreadBytes());
    ReadAll(reader);
    EXPECT_FALSE(reader.HasUnreadBytes());
    EXPECT_EQ(reader.CurrentLine, "l4");
    EXPECT_EQ(progress.back(), "100");
    reader.ReadLine();  // nothing left
    EXPECT_EQ(reader.CurrentLine, "");
    EXPECT_EQ(reader.CurrentLineIndex, -1);
    EXPECT_EQ(reader.LinesRead, 5);

    reader.Reset();
    EXPECT_EQ(reader.LinesRead, 0);
    EXPECT_EQ(ReadAll(reader), (std::vector<std::string>{"l1", "l2", "l3", "l4"}));

    // At the end of the file every remaining line is buffered: a caller can see that exactly the
    // last line is left.
    reader.Reset();
    int lines = 0;
    while (!(!reader.HasUnreadBytes() && reader.BufferedLinesEqual(-1))) {
        reader.ReadLine();
        ++lines;
    }
    EXPECT_EQ(lines, 3);
    EXPECT_EQ(reader.CurrentLine, "l3");

    reader.SetStartPosition(6);
    EXPECT_EQ(reader.BlockPosition, 6);
    EXPECT_EQ(ReadAll(reader), (std::vector<std::string>{"l3", "l4"}));
}

TEST(BlockTextReader, MemoryCopyAndFileHandle) {
    TTempDir dir;
    const std::string file = dir.File("m.txt");
    WriteWholeFile(file, "one\ntwo\nthree\n");
    TBlockTextReader small(4, 1 << 20);
    small.SetFileName(file);
    EXPECT_TRUE(small.ReadsFromMemory());
    small.FreeOwnedObject();  // the copy goes on
    EXPECT_EQ(ReadAll(small), (std::vector<std::string>{"one", "two", "three"}));

    TBlockTextReader large(4, 10);
    large.SetFileName(file);
    EXPECT_FALSE(large.ReadsFromMemory());
    EXPECT_EQ(ReadAll(large), (std::vector<std::string>{"one", "two", "three"}));

    TBlockTextReader reader(4, 0);
    EXPECT_THROW(reader.SetFileName(dir.File("missing.txt")), EInOutError);

    TBlockTextReader byMemory;
    EXPECT_GE(byMemory.BlockSize(), 16777216);
    EXPECT_GE(byMemory.MemoryLimit(), 134217728);
}

TEST(BlockTextReader, EncodingNameAndItsLog) {
    TTempDir dir;
    const std::string file = dir.File("w.txt");
    WriteWholeFile(file, "\xFF\xFE" + Utf8ToUtf16LE("x\r\ny"));
    TDebugHelper::ClearLog();
    TBlockTextReader reader(4, 0);
    reader.SetFileName(file);
    reader.SetEncodingName("");
    EXPECT_EQ(reader.EncodingName(), "UCS-2LE (Unicode Little Endian)");
    EXPECT_EQ(reader.EncodingCode(), "ucs2le");
    reader.SetEncodingName("auto detect");  // detects and logs again
    reader.SetEncodingName("ucs2le");
    reader.SetEncodingName("ucs2le");  // unchanged: no line
    const std::string log = TDebugHelper::GetLogText();
    EXPECT_EQ(CountSubText("BlockTextReader EncodingName UCS-2LE (Unicode Little Endian)", log), 2) << log;
    EXPECT_EQ(CountSubText("BlockTextReader EncodingName ucs2le", log), 1) << log;
    EXPECT_EQ(ReadAll(reader), (std::vector<std::string>{"x", "y"}));

    // Without an encoding ReadLine detects it.
    TBlockTextReader lazy(4, 0);
    lazy.SetFileName(file);
    EXPECT_EQ(ReadAll(lazy), (std::vector<std::string>{"x", "y"}));
}

}  // namespace
}  // namespace quorlix
