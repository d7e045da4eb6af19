/*
 * Checks line counting of text files: exact counts for small inputs in several encodings, a
 * rounded estimate for a large file, a cache that keys a count on a file's modification time and
 * size, and a log entry that describes a file once. Each test writes its files into a TTempDir, so
 * nothing outlives the test.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <utime.h>

#include "QxTestEnv.h"
#include "app/ULog.h"
#include "app/UStringUtils.h"
#include "app/UTxtFileLineCounter.h"
#include "platform/rtl/UCodecs.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {
namespace {

using test::TTempDir;
using test::WriteWholeFile;

struct TCountCase {
    std::string Bytes;
    int64_t Lines;
};
// Failure output names a case by its expected count only, since the bytes may hold NULs and raw
// UTF-16.
void PrintTo(const TCountCase& c, std::ostream* os) { *os << c.Lines; }

class CountLinesCases : public ::testing::TestWithParam<TCountCase> {};

TEST_P(CountLinesCases, Exact) {
    TTempDir dir;
    const std::string file = dir.File("c.txt");
    WriteWholeFile(file, GetParam().Bytes);
    const TCountLineResult r = CountFileLines(file);
    EXPECT_EQ(r.LineCount, GetParam().Lines);
    EXPECT_FALSE(r.IsEstimate);
}

// The cases show the rules: empty input is 0 lines and a final line end adds no line. A lone NUL
// is a line, but a NUL after the last line end is not. CRLF counts once, and UTF-16 text after its
// byte order mark is counted in two-byte units.
INSTANTIATE_TEST_SUITE_P(All, CountLinesCases,
                         ::testing::Values(TCountCase{"", 0}, TCountCase{"a\nb", 2}, TCountCase{"a\nb\n", 2},
                                           TCountCase{"\n", 1}, TCountCase{std::string("a\n\0", 3), 1},
                                           TCountCase{"x", 1}, TCountCase{std::string("\0", 1), 1},
                                           TCountCase{"a\r\nb\r\nc", 3},
                                           TCountCase{"\xFF\xFE" + Utf8ToUtf16LE("a\r\nb"), 2},
                                           TCountCase{"\xFF\xFE" + Utf8ToUtf16LE("a\r\nb\r\n"), 2},
                                           TCountCase{"\xFE\xFF" + Utf8ToUtf16BE("a\nb\nc"), 3},
                                           // U+0A0A holds two LF bytes but is no line end in UTF-16.
                                           TCountCase{"\xFF\xFE" + Utf8ToUtf16LE("\xe0\xa8\x8a\n"), 1}));

TEST(LineCounter, LargeFileIsAnEstimate) {
    TTempDir dir;
    const std::string file = dir.File("big.txt");
    {
        // 300 MiB of lines of 100 bytes, written sparsely-fast in 1 MiB pieces.
        std::string piece;
        while (piece.size() < 1048576 - 100) piece += std::string(99, 'x') + "\n";
        // The loop stops once 10485 lines fill 1048500 bytes; resize pads with 76 'y' bytes, and
        // the last of them becomes a line end.
        piece.resize(1048576, 'y');
        piece.back() = '\n';
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ(::write(fd, piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
        ::close(fd);
    }
    // The test relies only on the estimate flag, a count rounded to whole thousands, and a count
    // within 1000 of the exact 3145800.
    const TCountLineResult r = CountFileLines(file);
    EXPECT_TRUE(r.IsEstimate);
    EXPECT_EQ(r.LineCount % 1000, 0);
    const int64_t exact = 300 * (10485 + 1);  // lines per piece: 10485 of 100 bytes and the filler
    EXPECT_NEAR(static_cast<double>(r.LineCount), static_cast<double>(exact), 1000.0);
}

TEST(LineCounter, CacheCountsAgainAfterAChange) {
    TTempDir dir;
    const std::string file = dir.File("cached.txt");
    WriteWholeFile(file, "a\nb\n");
    // Clear drops counts left by earlier tests, so the first call here really counts the file.
    TFileLineCountCache::Clear();
    EXPECT_EQ(TFileLineCountCache::GetLineCount(file).LineCount, 2);
    WriteWholeFile(file, "a\nb\nc\n");
    // A fixed time differs from the time the write just before set, so the next lookup sees a
    // change.
    struct utimbuf same {};
    same.actime = same.modtime = 1700000000;
    utime(file.c_str(), &same);
    EXPECT_EQ(TFileLineCountCache::GetLineCount(file).LineCount, 3);  // new time text: counted again
    WriteWholeFile(file, "ab\ncd\n");
    utime(file.c_str(), &same);
    // "ab\ncd\n" has the same 6 bytes as "a\nb\nc\n", so with the same time the stale count of 3
    // comes back although the file now holds 2 lines.
    EXPECT_EQ(TFileLineCountCache::GetLineCount(file).LineCount, 3);  // same time and size: the cached count
    WriteWholeFile(file, "a\n");
    utime(file.c_str(), &same);
    EXPECT_EQ(TFileLineCountCache::GetLineCount(file).LineCount,
              1);  // same second, other size: counted again
    EXPECT_THROW(TFileLineCountCache::GetLineCount(dir.File("missing")), EInOutError);
}

TEST(LineCounter, LogFileInfoOnce) {
    TTempDir dir;
    const std::string file = dir.File("described.txt");
    WriteWholeFile(file, "h1\nh2\n");
    TDebugHelper::ClearLog();
    // A file that cannot be read leaves nothing in the log.
    LogFileInfo(dir.File("missing.txt"), true, true);
    EXPECT_EQ(TDebugHelper::GetLogText().find("missing.txt"), std::string::npos);
    LogFileInfo(file, true, true);
    LogFileInfo(file, true, true);
    const std::string log = TDebugHelper::GetLogText();
    // The second call for the same file adds no entry.
    EXPECT_EQ(CountSubText(file, log), 1) << log;
    EXPECT_NE(log.find("6 Bytes"), std::string::npos) << log;
    EXPECT_NE(log.find("2 lines"), std::string::npos) << log;
    // The file's first lines are one message: its line breaks are written out.
    EXPECT_NE(log.find("h1\\r\\nh2\\r\\n"), std::string::npos) << log;
}

}  // namespace
}  // namespace quorlix
