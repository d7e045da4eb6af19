/*
 * Checks the text-file helpers: the encoding table and its name conversions, decoding bytes to
 * UTF-8, detecting and removing byte-order marks, reading the head, tail, first or last lines of a
 * file, previews, writing and appending with CR LF endings, and small file and folder queries.
 * Each test gets its own TTempDir. Files are written and read back with the raw WriteWholeFile and
 * ReadWholeFile helpers, so the bytes on disk are checked directly. Missing files are expected to
 * raise EInOutError, while an empty target path is expected to be ignored.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <clocale>
#include <fstream>
#include <sstream>

#include "QxTestEnv.h"
#include "app/UTextFileUtil.h"
#include "platform/rtl/UCodecs.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {
namespace {

using test::ReadWholeFile;
using test::TTempDir;
using test::WriteWholeFile;

TEST(EncodingTable, OrderAndNames) {
    // The table holds 28 rows of the form code=display name in a fixed order, with the UTF-8 row
    // first; Values looks a row up by its code key.
    ASSERT_EQ(gEncodingTable.Count(), 28u);
    EXPECT_EQ(gEncodingTable[0], "utf8=UTF-8");
    EXPECT_EQ(gEncodingTable[7], "cp1254=CP1254 (Turkish )");
    EXPECT_EQ(gEncodingTable[27], "ucs2be=UCS-2BE (Unicode Big Endian)");
    EXPECT_EQ(gEncodingTable.Values("KOI8"), "KOI-8 (Cyrillic)");
    TStringList names;
    names.Add("stale");
    // The stale item shows that GetEncodingDisplayNames replaces the list, which then holds only
    // display names in table order.
    GetEncodingDisplayNames(names);
    ASSERT_EQ(names.Count(), 28u);
    EXPECT_EQ(names[1], "UTF-8BOM");
    EXPECT_EQ(names[26], "UCS-2LE (Unicode Little Endian)");
    // Every display name maps back to its own code, and every code page converts here.
    for (int i = 0; i < kEncodingCount; ++i) {
        const TEncodingInfo& e = EncodingTableRows()[i];
        EXPECT_EQ(NormalizeEncodingName(e.DisplayName), e.Code);
        EXPECT_EQ(EncodingDisplayName(e.Code), e.DisplayName);
        // Rows with an empty iconv name are skipped, so only rows that name a converter are probed
        // with IsEncodingKnown.
        if (*e.IconvName) {
            EXPECT_TRUE(IsEncodingKnown(e.IconvName)) << e.IconvName;
        }
    }
}

TEST(EncodingTable, NamesAndCodecs) {
    // A known display name normalizes to its code; unknown text comes back lower-cased with its
    // hyphen dropped, keeping blanks and the plus sign.
    EXPECT_EQ(NormalizeEncodingName("CP1252 (Western European)"), "cp1252");
    EXPECT_EQ(NormalizeEncodingName("UTF-8"), "utf8");
    EXPECT_EQ(NormalizeEncodingName("UCS-2BE (Unicode Big Endian)"), "ucs2be");
    EXPECT_EQ(NormalizeEncodingName("KOI-8 (Cyrillic)"), "koi8");
    EXPECT_EQ(NormalizeEncodingName("UTF-8 + BOM"), "utf8 + bom");

    // Other spellings such as "Unicode", "ANSI", "UTF-8 + BOM", a code or a display name are all
    // accepted, and anything unknown falls back to UTF-8.
    EXPECT_EQ(EncodingDisplayName("Unicode"), "UCS-2LE (Unicode Little Endian)");
    EXPECT_EQ(EncodingDisplayName("Unicode Big Endian"), "UCS-2BE (Unicode Big Endian)");
    EXPECT_EQ(EncodingDisplayName("UTF-8 + BOM"), "UTF-8BOM");
    EXPECT_EQ(EncodingDisplayName("ANSI"), "ANSI");
    EXPECT_EQ(EncodingDisplayName("cp1252"), "CP1252 (Western European)");
    EXPECT_EQ(EncodingDisplayName("CP1252 (Western European)"), "CP1252 (Western European)");
    EXPECT_EQ(EncodingDisplayName("no such encoding"), "UTF-8");

    // Only the two UCS-2 byte orders and ANSI get their own codec value; other code pages such as
    // cp1251, and unknown names, map to Utf8.
    EXPECT_EQ(GetTextEncoding("UCS-2BE (Unicode Big Endian)"), TTextCodec::Utf16BE);
    EXPECT_EQ(GetTextEncoding("ucs2le"), TTextCodec::Utf16LE);
    EXPECT_EQ(GetTextEncoding("ANSI"), TTextCodec::Ansi);
    EXPECT_EQ(GetTextEncoding("cp1251"), TTextCodec::Utf8);
    EXPECT_EQ(GetTextEncoding("whatever"), TTextCodec::Utf8);

    // Empty text, and "auto detect" in any letter case, both request detection.
    EXPECT_TRUE(IsAutoDetectEncoding(""));
    EXPECT_TRUE(IsAutoDetectEncoding("auto DETECT"));
    EXPECT_FALSE(IsAutoDetectEncoding("UTF-8"));
}

struct TDecodeCase {
    const char* Encoding;
    std::string Bytes;
    const char* Utf8;
};
void PrintTo(const TDecodeCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Encoding); }

class DecodeCases : public ::testing::TestWithParam<TDecodeCase> {};

TEST_P(DecodeCases, IntoUtf8) {
    EXPECT_EQ(DecodeToUtf8(GetParam().Bytes, GetParam().Encoding), GetParam().Utf8);
}

// UTF-8 input passes through unchanged even with an invalid byte, and an unknown code page returns
// the input unchanged instead of failing. The UCS-2 samples contain zero bytes, so they are built
// with an explicit length.
INSTANTIATE_TEST_SUITE_P(
    All, DecodeCases,
    ::testing::Values(
        TDecodeCase{"UTF-8", "gr\xc3\xbc\xc3\x9f", "gr\xc3\xbc\xc3\x9f"},
        TDecodeCase{"UTF-8", "bad \xff byte", "bad \xff byte"},  // UTF-8 bytes pass as they are
        TDecodeCase{"ANSI", "\x80 \xe9", "\xe2\x82\xac \xc3\xa9"},
        TDecodeCase{"CP1251 (Cyrillic)", "\xcf\xf0\xe8", "\xd0\x9f\xd1\x80\xd0\xb8"},
        TDecodeCase{"KOI-8 (Cyrillic)", "\xf0\xd2\xc9", "\xd0\x9f\xd1\x80\xd0\xb8"},
        TDecodeCase{"CP932 (Japanese)", "\x93\xfa\x96\x7b", "\xe6\x97\xa5\xe6\x9c\xac"},
        TDecodeCase{"UCS-2LE (Unicode Little Endian)", std::string("a\0\xac\x20", 4), "a\xe2\x82\xac"},
        TDecodeCase{"UCS-2BE (Unicode Big Endian)", std::string("\0a\x20\xac", 4), "a\xe2\x82\xac"},
        TDecodeCase{"ISO-8859-15 (Latin 9)", "\xa4", "\xe2\x82\xac"},
        TDecodeCase{"Macintosh (Western European)", "\x8a", "\xc3\xa4"},
        TDecodeCase{"no-such-page", "\xa4x", "\xa4x"}));

TEST(TextFiles, DetectionAndByteOrderMarks) {
    TTempDir dir;
    struct TDetectCase {
        std::string Bytes;
        const char* Expected;
    };
    // Detection relies only on a byte-order mark. Without one, even non-UTF-8 bytes report UTF-8,
    // and the first two bytes of the UTF-8 mark are not enough for UTF-8BOM.
    const TDetectCase cases[] = {
        {"", "UTF-8"},
        {"plain ascii", "UTF-8"},
        {"caf\xe9 in cp1252", "UTF-8"},
        {"\xEF\xBB\xBFmarked", "UTF-8BOM"},
        {std::string("\xFF\xFE"
                     "a\0",
                     4),
         "UCS-2LE (Unicode Little Endian)"},
        {std::string("\xFE\xFF\0a", 4), "UCS-2BE (Unicode Big Endian)"},
        {"\xEF\xBB", "UTF-8"},
    };
    for (const TDetectCase& c : cases) {
        // The same file is overwritten for each case, so each detection sees only that case's
        // bytes.
        const std::string file = dir.File("detect.txt");
        WriteWholeFile(file, c.Bytes);
        EXPECT_EQ(DetectFileEncoding(file), c.Expected) << c.Bytes;
    }
    EXPECT_THROW(DetectFileEncoding(dir.File("missing.txt")), EInOutError);

    // The UTF-8 mark is stripped whatever follows it, but a UTF-16 mark only when it is the whole
    // text; followed by more bytes it stays.
    EXPECT_EQ(RemoveBOM("\xEF\xBB\xBF"
                        "abc"),
              "abc");
    EXPECT_EQ(RemoveBOM("\xEF\xBB\xBF"), "");
    EXPECT_EQ(RemoveBOM("\xFE\xFF"), "");
    EXPECT_EQ(RemoveBOM("\xFF\xFE"), "");
    EXPECT_EQ(RemoveBOM("\xFF\xFE"
                        "a"),
              "\xFF\xFE"
              "a");
    EXPECT_EQ(RemoveBOM("abc"), "abc");

    // After peeking, the read position is still 4, and the arguments 0 and 99 give 0 instead of a
    // byte.
    std::istringstream stream("abcdef");
    stream.seekg(4);
    EXPECT_EQ(PeekStreamByte(stream, 2), 'b');
    EXPECT_EQ(stream.tellg(), 4);
    EXPECT_EQ(PeekStreamByte(stream, 0), 0);
    EXPECT_EQ(PeekStreamByte(stream, 99), 0);
    EXPECT_EQ(stream.tellg(), 4);
}

TEST(TextFiles, HeadTailWholeAndLastLines) {
    TTempDir dir;
    const std::string marked = dir.File("marked.txt");
    WriteWholeFile(marked, "\xEF\xBB\xBFline1\r\nline2\r\n");
    EXPECT_EQ(ReadFileHead(marked, "", 1000), "line1\r\nline2\r\n");
    // The limit counts raw file bytes including the mark: 8 bytes are the 3 mark bytes plus
    // "line1", and the mark is then removed.
    EXPECT_EQ(ReadFileHead(marked, "", 8), "line1");
    EXPECT_EQ(ReadFileTail(marked, "", 1000), "\xEF\xBB\xBFline1\r\nline2\r\n");  // the mark stays
    // The tail limit counts from the end of the file: the last 7 bytes are exactly "line2\r\n".
    EXPECT_EQ(ReadFileTail(marked, "", 7), "line2\r\n");
    EXPECT_EQ(LoadFileAsUtf8(marked, ""), "line1\r\nline2\r\n");

    const std::string wide = dir.File("wide.txt");
    // With no encoding named, the UCS-2LE mark is detected and the head comes back as UTF-8.
    WriteWholeFile(wide, "\xFF\xFE" + Utf8ToUtf16LE("a\xc3\xa4\nb"));
    EXPECT_EQ(ReadFileHead(wide, "", 1000), "a\xc3\xa4\nb");
    EXPECT_EQ(LoadFileAsUtf8(wide, "UCS-2LE (Unicode Little Endian)"), "a\xc3\xa4\nb");
    EXPECT_EQ(ReadFileTail(wide, "", 3), "b");  // starts on a code unit: the last 2 bytes

    const std::string cyr = dir.File("cyr.txt");
    WriteWholeFile(cyr, "\xcf\xf0\xe8");
    EXPECT_EQ(LoadFileAsUtf8(cyr, "CP1251 (Cyrillic)"), "\xd0\x9f\xd1\x80\xd0\xb8");
    // With no encoding named and no mark, detection reports UTF-8, so the single-byte code page
    // bytes come back unconverted.
    EXPECT_EQ(LoadFileAsUtf8(cyr, ""), "\xcf\xf0\xe8");

    EXPECT_THROW(ReadFileHead(dir.File("missing"), "UTF-8", 10), EInOutError);
    EXPECT_THROW(ReadFileTail(dir.File("missing"), "UTF-8", 10), EInOutError);
    EXPECT_THROW(LoadFileAsUtf8(dir.File("missing"), "UTF-8"), EInOutError);
    EXPECT_THROW(LoadTextFromFile(dir.File("missing")), EInOutError);

    const std::string lf = dir.File("lf.txt");
    WriteWholeFile(lf, "a\nb\rc");
    // A lone LF and a lone CR both become CR LF, and the text gains a final CR LF.
    EXPECT_EQ(LoadTextFromFile(lf), "a\r\nb\r\nc\r\n");

    const std::string five = "1\r\n2\r\n3\r\n4\r\n5";
    // A count of 0, or one at least as large as the number of lines, returns the text untouched. A
    // smaller count returns those last lines, each ending in CR LF, including the final line,
    // which had none.
    EXPECT_EQ(LastLinesOfText(five, 0), five);
    EXPECT_EQ(LastLinesOfText(five, 5), five);
    EXPECT_EQ(LastLinesOfText(five, 2), "4\r\n5\r\n");
    const std::string log = dir.File("log.txt");
    WriteWholeFile(log, five);
    EXPECT_EQ(ReadLastLines(log, "", 3), "3\r\n4\r\n5\r\n");
}

TEST(TextFiles, FirstLinesAndPreview) {
    TTempDir dir;
    const std::string file = dir.File("lines.txt");
    std::string text;
    // Each of the 150 lines has trailing blanks and a tab before CR LF, so the tests can see which
    // readers trim.
    for (int i = 1; i <= 150; ++i) text += "line " + std::to_string(i) + " \t\r\n";
    WriteWholeFile(file, text);
    TStringList list;
    list.Add("old");
    // The list's contents are replaced, and each line is trimmed; "Auto Detect" asks for
    // detection.
    ReadFirstLinesToList(file, 3, list, "Auto Detect");
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"line 1", "line 2", "line 3"}));
    EXPECT_EQ(ReadFirstLines(file, "", 0), "");
    // ReadFirstLines also trims and ends each line with CR LF; a count of 0 gives empty text.
    EXPECT_EQ(ReadFirstLines(file, "UTF-8", 2), "line 1\r\nline 2\r\n");

    const std::string preview = GetFilePreviewText(file, "", 150);
    EXPECT_EQ(preview.substr(0, 8), "line 1\r\n");
    EXPECT_NE(preview.find("line 80\r\n\r\n\r\n...\r\n\r\n\r\nline 131 \t\r\n"), std::string::npos);
    EXPECT_EQ(preview.find("line 81\r\n"), std::string::npos);
    EXPECT_EQ(GetFilePreviewText(file, "", 100), ReadFirstLines(file, "", 100));

    const std::string big = dir.File("big.txt");
    // A single line of 100001 bytes is cut at 100000 and followed by the marker, even though only
    // one line was asked for.
    WriteWholeFile(big, std::string(100001, 'x'));
    EXPECT_EQ(GetFilePreviewText(big, "", 1), std::string(100000, 'x') + "\r\n\r\n...\r\n\r\n\r\n");
}

TEST(TextFiles, WriteAppendAndCreate) {
    TTempDir dir;
    const std::string file = dir.File("out.txt");
    // Writing always ends the text with CR LF, so even empty text produces a two-byte file.
    WriteTextToFile("", file);
    EXPECT_EQ(ReadWholeFile(file), "\r\n");
    WriteTextToFile("gr\xc3\xbc\xc3\x9f", file);
    EXPECT_EQ(ReadWholeFile(file), "gr\xc3\xbc\xc3\x9f\r\n");
    AppendTextToFile("row 2", file);
    // Appending to a missing file creates it.
    AppendTextToFile("row 3", dir.File("new.txt"));
    EXPECT_EQ(ReadWholeFile(file), "gr\xc3\xbc\xc3\x9f\r\nrow 2\r\n");
    EXPECT_EQ(ReadWholeFile(dir.File("new.txt")), "row 3\r\n");
    // An empty path is ignored without raising, but a missing folder raises EInOutError.
    EXPECT_NO_THROW(WriteTextToFile("x", ""));
    EXPECT_NO_THROW(AppendTextToFile("x", ""));
    EXPECT_THROW(WriteTextToFile("x", dir.File("no/such/dir/f.txt")), EInOutError);
    EXPECT_THROW(AppendTextToFile("x", dir.File("no/such/dir/f.txt")), EInOutError);

    std::string message = "stale";
    // On success the message is cleared and the file holds one CR LF; on failure the message names
    // the path.
    EXPECT_TRUE(TryCreateEmptyFile(dir.File("empty.txt"), message));
    EXPECT_EQ(message, "");
    EXPECT_EQ(ReadWholeFile(dir.File("empty.txt")), "\r\n");
    EXPECT_FALSE(TryCreateEmptyFile(dir.File("no/such/dir/f.txt"), message));
    EXPECT_NE(message.find("no/such/dir/f.txt"), std::string::npos);
}

TEST(TextFiles, FilesAndFolders) {
    TTempDir dir;
    // A file that does not exist yet counts as writable.
    EXPECT_TRUE(IsFileWritable(dir.File("not-there.txt")));
    const std::string file = dir.File("w.txt");
    WriteWholeFile(file, "x");
    EXPECT_TRUE(IsFileWritable(file));
    EXPECT_EQ(ReadWholeFile(file), "x");
    if (geteuid() != 0) {  // root may write anything
        chmod(file.c_str(), 0444);
        EXPECT_FALSE(IsFileWritable(file));
    }

    // A folder holding a file is not empty, and a missing folder is not reported as empty either.
    EXPECT_FALSE(IsFolderEmpty(dir.Path().string() + "/"));  // holds w.txt
    EXPECT_FALSE(IsFolderEmpty(dir.File("missing-folder")));
    // Every missing level is created, so c is new and empty while a holds b.
    ForceFolderPath(dir.File("a/b/c"));
    EXPECT_TRUE(IsFolderEmpty(dir.File("a/b/c")));
    EXPECT_FALSE(IsFolderEmpty(dir.File("a")));
    ForceFolderPath(dir.File("a/b/c"));  // existing folders are fine

    // Only a dot in the last path segment starts an extension: a dot in a folder name is ignored,
    // and only the final part of .tar.gz is removed.
    EXPECT_EQ(ExtractFileNameNoExt("/x/y/orders.csv"), "orders");
    EXPECT_EQ(ExtractFileNameNoExt("/x/y.d/orders"), "orders");
    EXPECT_EQ(RemoveFileExt("/x/orders.tar.gz"), "/x/orders.tar");
    EXPECT_EQ(RemoveFileExt("/x.d/orders"), "/x.d/orders");

    const std::string mdb = dir.File("db.mdb");
    // The lock file is looked for beside the database, with the same name and the .ldb extension;
    // an empty path gives false.
    EXPECT_FALSE(AccessLockFileExists(mdb));
    WriteWholeFile(dir.File("db.ldb"), "");
    EXPECT_TRUE(AccessLockFileExists(mdb));
    EXPECT_FALSE(AccessLockFileExists(""));
}

TEST(TextFiles, FormatFileSize) {
    // Sizes below 1024 stay in bytes, negative ones included. Larger sizes are divided by 1024 per
    // unit and shown with three decimals: 1536000 / 1024 / 1024 = 1.4648, shown as 1.465 MB. The
    // gigabyte form carries three leading blanks.
    EXPECT_EQ(FormatFileSize(0), "0 Bytes");
    EXPECT_EQ(FormatFileSize(-5), "-5 Bytes");
    EXPECT_EQ(FormatFileSize(1023), "1023 Bytes");
    EXPECT_EQ(FormatFileSize(1024), "1.000 KB");
    EXPECT_EQ(FormatFileSize(1536000), "1.465 MB");
    EXPECT_EQ(FormatFileSize(1610612736), "   1.500 GB");
    TTempDir dir;
    WriteWholeFile(dir.File("s"), std::string(2048, 'x'));
    // The size is read from disk and formatted the same way: 2048 bytes give 2.000 KB.
    EXPECT_EQ(GetFileSizeText(dir.File("s")), "2.000 KB");
}

}  // namespace
}  // namespace quorlix
