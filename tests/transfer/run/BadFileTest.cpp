// The bad-row file: its bytes, where it lies, the backup of the previous run's file, what a run
// without failures leaves alone, files other runs are writing, rows that follow a batch writer's
// text block, and rows the file cannot take (a full disk).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>

#include <filesystem>

#include "QxTestEnv.h"
#include "RunnerTestDoubles.h"
#include "platform/rtl/UFileUtils.h"
#include "transfer/run/UBadFileCreator.h"

namespace quorlix::test {
namespace {

const std::string kBom = "\xEF\xBB\xBF";

// A reader positioned on each of its rows in turn.
class BadFile : public ::testing::Test {
protected:
    void SetUp() override {
        Reader.Names = {"id", "text"};
        Reader.Rows = {{"1", "a\"b\r\nc"}, {"2", "null"}, {"3", "plain"}};
        Reader.BadFileName = "/var/lib/elsewhere/orders_bad.csv";
        Reader.Open();
        std::filesystem::create_directories(Home.ConfigPath());
    }
    std::string Path() const { return Home.ConfigPath() + "orders_bad.csv"; }

    TTempConfigHome Home;
    TScriptReader Reader;
    TBadFileCreator Bad;
};

TEST_F(BadFile, RowsAreQuotedUtf8WithHeaderInTheConfigurationFolder) {
    Bad.StartCreate(&Reader);
    Reader.Next();
    Bad.WriteRow();
    Reader.Next();
    Bad.WriteRow();
    Bad.Close();
    EXPECT_TRUE(Bad.HasRows);
    EXPECT_EQ(Bad.FileName, Path());
    EXPECT_EQ(ReadWholeFile(Path()), kBom + "\"id\",\"text\"\r\n\"1\",\"a\"\"b c\"\r\n\"2\",\"\"\r\n");
    EXPECT_FALSE(FileExists("/var/lib/elsewhere/orders_bad.csv"));
}

// A run deletes only a file it made itself: the failed rows of an earlier run stay where they are
// when a later run fails nothing.
TEST_F(BadFile, PreviousFileIsKeptAsBakAndKeptWhenNothingFails) {
    WriteWholeFile(Path(), "old run");
    Bad.StartCreate(&Reader);
    Reader.Next();
    Bad.WriteRow();
    Bad.Close();
    EXPECT_EQ(ReadWholeFile(Path() + ".bak"), "old run");
    const std::string written = ReadWholeFile(Path());

    Bad.EndRun();  // the next run
    Bad.StartCreate(&Reader);
    Bad.ClearHasRows();
    Bad.Close();
    EXPECT_EQ(ReadWholeFile(Path()), written);
    EXPECT_TRUE(FileExists(Path() + ".bak"));
}

// Another run writing the file holds a lock on it: this run neither replaces nor deletes it and
// writes a numbered file.
TEST_F(BadFile, FileAnotherRunIsWritingIsLeftAlone) {
    WriteWholeFile(Path(), "other run");
    TFileDescriptor other(::open(Path().c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(other.Get(), LOCK_EX | LOCK_NB), 0);
    Bad.StartCreate(&Reader);
    Reader.Next();
    Bad.WriteRow();
    EXPECT_EQ(Bad.FileName, Home.ConfigPath() + "orders_bad_2.csv");
    // While this item writes, its own file is locked against the next run.
    {
        TFileDescriptor probe(::open(Bad.FileName.c_str(), O_RDONLY | O_CLOEXEC));
        EXPECT_NE(::flock(probe.Get(), LOCK_SH | LOCK_NB), 0);
    }
    Bad.Close();
    EXPECT_EQ(ReadWholeFile(Path()), "other run");
    EXPECT_FALSE(FileExists(Path() + ".bak"));
    EXPECT_EQ(ReadWholeFile(Home.ConfigPath() + "orders_bad_2.csv"),
              kBom + "\"id\",\"text\"\r\n\"1\",\"a\"\"b c\"\r\n");

    Bad.EndRun();
    Bad.StartCreate(&Reader);
    Bad.ClearHasRows();
    Bad.Close();  // nothing failed: the other run's file stays
    EXPECT_EQ(ReadWholeFile(Path()), "other run");
}

// Two items of one run whose names give the same file: the later one neither replaces nor deletes
// the earlier one's file.
TEST_F(BadFile, ItemsOfOneRunWithTheSameFileNameKeepTheirFiles) {
    Bad.StartCreate(&Reader);
    Reader.Next();
    Bad.WriteRow();
    Bad.Close();
    Bad.StartCreate(&Reader);  // fails nothing
    EXPECT_EQ(Bad.FileName, Home.ConfigPath() + "orders_bad_2.csv");
    Bad.ClearHasRows();
    Bad.Close();
    Bad.StartCreate(&Reader);  // fails a row
    Reader.Next();
    Bad.WriteRow();
    Bad.Close();
    EXPECT_EQ(ReadWholeFile(Path()), kBom + "\"id\",\"text\"\r\n\"1\",\"a\"\"b c\"\r\n");
    EXPECT_EQ(ReadWholeFile(Home.ConfigPath() + "orders_bad_2.csv"),
              kBom + "\"id\",\"text\"\r\n\"2\",\"\"\r\n");
    EXPECT_FALSE(FileExists(Path() + ".bak"));
}

TEST_F(BadFile, RowsAfterATextBlockAreAppendedToTheSameFile) {
    WriteWholeFile(Path(), "old run");
    Bad.StartCreate(&Reader);
    Bad.WriteText("\"x\",\"batch\"");
    Bad.WriteText("");
    Reader.Next();
    Bad.WriteRow();
    Bad.Close();
    EXPECT_EQ(ReadWholeFile(Path()),
              kBom + "\"id\",\"text\"\r\n\"x\",\"batch\"\r\n\r\n\"1\",\"a\"\"b c\"\r\n");
    // The previous run's file, not this item's own first part.
    EXPECT_EQ(ReadWholeFile(Path() + ".bak"), "old run");
}

// Rows the file cannot take are counted with the reason, whether the disk is full from the start
// or fills up; the file keeps whole rows only.
TEST_F(BadFile, RowsTheFileCannotTakeAreCountedLost) {
    struct TCase {
        const char* Name;
        bool FullDisk;   // else the disk fills up after the first rows
        bool TextBlock;  // the failed rows come as one batch writer's text
        const char* Reason;
    };
    const TCase cases[] = {
        {"FullDisk", true, false, "No space left on device"},
        {"FullDiskTextBlock", true, true, "No space left on device"},
        {"DiskFillsUp", false, false, "File too large"},
        {"DiskFillsUpAfterATextBlock", false, true, "File too large"},
    };
    Reader.Rows.clear();
    for (int i = 0; i < 200; ++i) Reader.Rows.push_back({IntToStr(i), "text of row " + IntToStr(i)});
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::filesystem::remove(Path());
        if (c.FullDisk) LinkToFullDisk(Path());
        Reader.Open();
        TBadFileCreator bad;
        bad.StartCreate(&Reader);
        {
            std::unique_ptr<TFileSizeLimit> limit;
            if (!c.FullDisk) limit = std::make_unique<TFileSizeLimit>(2000);
            if (c.TextBlock) bad.WriteText("\"batch\",\"rows\"", 2);
            for (int i = 0; i < 200; ++i) {
                Reader.Next();
                bad.WriteRow();
            }
            bad.Flush();
            EXPECT_EQ(bad.SentRows(), c.TextBlock ? 202 : 200);
            bad.Close();
        }
        const std::string text = c.FullDisk ? std::string() : ReadWholeFile(Path());
        int64_t kept = 0;
        for (int i = 0; i < 200; ++i)
            kept += text.find("\"text of row " + IntToStr(i) + "\"\r\n") != std::string::npos;
        if (c.TextBlock && text.find("\"batch\",\"rows\"\r\n") != std::string::npos) kept += 2;
        if (!c.FullDisk) {
            EXPECT_GT(kept, 0) << text;
            EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << "a cut row is left at the end";
        }
        EXPECT_EQ(bad.LostRows(), bad.SentRows() - kept);
        EXPECT_NE(bad.LossReason().find(Path()), std::string::npos) << bad.LossReason();
        EXPECT_NE(bad.LossReason().find(c.Reason), std::string::npos) << bad.LossReason();
    }
}

// A start of the file that fails (the mark does not fit) leaves no half-made file: the next failed
// row tries again without moving that file over the previous run's ".bak".
TEST_F(BadFile, FailedStartKeepsThePreviousRunsFile) {
    WriteWholeFile(Path(), "previous run");
    Bad.StartCreate(&Reader);
    {
        TFileSizeLimit limit(2);
        Reader.Next();
        Bad.WriteRow();
        Reader.Next();
        Bad.WriteRow();
    }
    EXPECT_EQ(Bad.LostRows(), 2);
    EXPECT_EQ(ReadWholeFile(Path() + ".bak"), "previous run");
    Reader.Next();
    Bad.WriteRow();  // room again
    Bad.Close();
    EXPECT_EQ(ReadWholeFile(Path()), kBom + "\"id\",\"text\"\r\n\"3\",\"plain\"\r\n");
    EXPECT_EQ(ReadWholeFile(Path() + ".bak"), "previous run");
}

}  // namespace
}  // namespace quorlix::test
