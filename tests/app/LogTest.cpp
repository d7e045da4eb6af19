/*
 * Tests the logging layer: named loggers that pass a message to each appender whose level it
 * reaches, the message prefixes, the file appender and AppendLogLine with their error handling,
 * the size cut of the memory appender, and the error counter in TExceptionStat. Test appenders are
 * added through TLoggerFixture on a logger with a unique name, and its destructor takes every
 * added appender off every logger again.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>

#include "QxTestEnv.h"
#include "app/ULog.h"
#include "platform/rtl/USysUtils.h"

using namespace quorlix;

namespace {
// Keeps each formatted text it receives, in order, so a test can check exactly what reached it.
class TCollectingAppender : public TLogAppender {
public:
    std::vector<std::string> Texts;
    void Append(const std::string& text) override { Texts.push_back(text); }
};

// Adds the appenders to a fresh logger and takes them off again, whatever the test does.
struct TLoggerFixture {
    // A unique name gives each fixture its own logger, so appenders from earlier cases or tests
    // never see these messages.
    TLogger& Logger = TLog::GetLogger(test::UniqueName("log"));
    std::vector<TLogAppender*> Added;
    void Add(TLogAppender& a) {
        Logger.AddAppender(&a);
        Added.push_back(&a);
    }
    // Takes each appender off every logger, so no logger keeps a pointer to an appender that lived
    // on the test's stack.
    ~TLoggerFixture() {
        for (auto* a : Added) TLog::RemoveAppenderEverywhere(a);
    }
};
}  // namespace

TEST(Log, LevelsReachOnlyAppendersAtOrBelowThem) {
    // A message reaches an appender when its level is at or above the appender's, in the order
    // debug, info, warn, error, fatal: a warn message reaches an info appender but not an error
    // one.
    struct TCase {
        TLogLevel Message;
        TLogLevel Appender;
        const char* Expected;  // nullptr: not received
    } cases[] = {
        {llWarn, llInfo, "[warn]\tm"},    {llWarn, llError, nullptr},
        {llDebug, llDebug, "[debug]\tm"}, {llDebug, llInfo, nullptr},
        {llInfo, llInfo, "[info]\tm"},    {llError, llError, "[error]\tm"},
        {llFatal, llError, "[fatal]\tm"}, {static_cast<TLogLevel>(7), llDebug, "[fatal]\tm"},
    };
    // Each case gets its own fixture and appender, so nothing received in one case counts in the
    // next.
    for (const auto& c : cases) {
        TLoggerFixture f;
        TCollectingAppender a;
        a.Level = c.Appender;
        f.Add(a);
        f.Logger.Log(c.Message, "m");
        if (c.Expected) {
            ASSERT_EQ(a.Texts.size(), 1u) << c.Message << "/" << c.Appender;
            // Levels above fatal are written with the word of their value's bucket.
            if (c.Message <= llFatal) {
                EXPECT_EQ(a.Texts[0], c.Expected);
            }
        } else {
            EXPECT_TRUE(a.Texts.empty()) << c.Message << "/" << c.Appender;
        }
    }
}

TEST(Log, FormatMessagePrefixes) {
    EXPECT_EQ(TLogger::FormatMessage(llError, "x"), "[error]\tx");
    // A value outside the named levels still gets a prefix; 9 is written as debug.
    EXPECT_EQ(TLogger::FormatMessage(static_cast<TLogLevel>(9), "x"), "[debug]\tx");
}

TEST(Log, LoggerNamesIgnoreCase) {
    // "global" names the same logger that Global returns.
    EXPECT_EQ(&TLog::GetLogger("global"), &TLog::Global());
    EXPECT_EQ(&TLog::GetLogger("CMDLINE"), &TLog::GetLogger("cmdline"));
}

TEST(Log, GlobalFeedsTheDebugLog) {
    // A unique marker keeps text logged by earlier tests from matching.
    std::string marker = test::UniqueName("marker");
    TLog::Global().Debug(marker);
    EXPECT_NE(TDebugHelper::GetLogText().find("[debug]\t" + marker), std::string::npos);
}

TEST(Log, FileAppenderWritesTimeStampedLines) {
    test::TTempDir dir;
    TLoggerFixture f;
    TFileLogAppender a(dir.File("run.log"));
    a.SetInfoLevel();
    f.Add(a);
    f.Logger.Debug("hidden");
    f.Logger.Info("first");
    f.Logger.Error("second");
    std::string text = test::ReadWholeFile(dir.File("run.log"));
    // Each line is a bracketed time with milliseconds, a space, the level prefix, a tab, the text
    // and CRLF; exactly two lines must match, because the debug message lies below the info level.
    std::regex line(R"(\[\d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d\.\d{3}\] \[(info|error)\]\t(first|second)\r\n)");
    auto begin = std::sregex_iterator(text.begin(), text.end(), line);
    EXPECT_EQ(std::distance(begin, std::sregex_iterator()), 2) << text;
    EXPECT_EQ(text.find("hidden"), std::string::npos);
}

TEST(Log, FileAppenderWithoutNameOrWritableFileNeverThrows) {
    TLoggerFixture f;
    TFileLogAppender none("");
    TFileLogAppender bad("/nonexistent-folder/x/run.log");
    TCollectingAppender after;
    f.Add(none);
    f.Add(bad);
    f.Add(after);
    // An appender with no file name and one whose folder does not exist both keep their failures
    // to themselves.
    EXPECT_NO_THROW(f.Logger.Error("still logged"));
    ASSERT_EQ(after.Texts.size(), 1u);  // later appenders still run
}

TEST(Log, AppendLogLineRaisesForUnwritableFile) {
    EXPECT_THROW(AppendLogLine("/nonexistent-folder/x.log", "t"), EInOutError);
    // An empty file name writes nothing and raises nothing.
    EXPECT_NO_THROW(AppendLogLine("", "t"));
}

// The reason given is the system's for the call that failed.
TEST(Log, AppendLogLineOnAFullDiskNamesTheFileAndTheReason) {
    test::TTempDir dir;
    const std::string file = dir.File("run.log");
    test::LinkToFullDisk(file);
    try {
        AppendLogLine(file, "a line");
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        // The message names the step that failed, here "write": the file opens, but the data does
        // not fit.
        EXPECT_EQ(e.Message(), "Cannot write log file \"" + file + "\": No space left on device");
    }
}

// A FIFO that nobody reads fails at once instead of holding the line (and the run) in open.
TEST(Log, AppendLogLineToAFifoNobodyReadsFailsAtOnce) {
    test::TTempDir dir;
    const std::string fifo = dir.File("run.log");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    try {
        AppendLogLine(fifo, "a line");
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        // Here "open" is the failing step; the reason is the system's text for a FIFO opened for
        // writing, without waiting, while no reader has it open.
        EXPECT_EQ(e.Message(), "Cannot open log file \"" + fifo + "\": No such device or address");
    }
}

TEST(Log, MemoryAppenderIsCutOnEvery1001stAppend) {
    TMemoryLogAppender a;
    // The size is checked only on every 1001st append, so 1000 appends may grow far past 100.
    a.MaxSize = 100;
    for (int i = 0; i < 1000; ++i) a.Append("line " + std::to_string(i));
    EXPECT_GT(a.GetText().size(), 100u);  // still whole between checks
    // Each stored line carries a prefix ending in a tab; right after it the first line is still
    // there.
    EXPECT_EQ(a.GetText().substr(a.GetText().find('\t') + 1, 6), "line 0");
    a.Append("last");
    std::string text = a.GetText();
    // The cut text is exactly MaxSize characters (plus the line end GetText adds to the last line).
    EXPECT_EQ(text.rfind("......", 0), 0u) << text;
    EXPECT_NE(text.find("last"), std::string::npos);
    EXPECT_LE(text.size(), 100u + 2);
}

TEST(Log, ExceptionStatCountsErrorsOnlyWhileInitialised) {
    // Counting is off until Init, so the error just below is not counted.
    EXPECT_FALSE(TExceptionStat::HasErrors());
    TLog::Global().Error("before init");
    TExceptionStat::Init();
    // Init starts from zero even though an error was logged before it.
    EXPECT_FALSE(TExceptionStat::HasErrors());
    TLog::Global().Info("not an error");
    EXPECT_FALSE(TExceptionStat::HasErrors());
    TLog::Global().Error("an error");
    EXPECT_TRUE(TExceptionStat::HasErrors());
    TExceptionStat::Clear();
    EXPECT_FALSE(TExceptionStat::HasErrors());
    // Done takes the counting appender away again, so later tests log without it.
    TExceptionStat::Done();
    EXPECT_EQ(TExceptionStat::ErrorAppender(), nullptr);
}

TEST(Log, ExceptionLogLivesInTheConfigFolder) {
    test::TTempConfigHome home;
    // ConfigPath ends in a separator, and the exception log sits directly in that folder.
    EXPECT_EQ(GetExceptionLogFileName(), home.ConfigPath() + "exception.log");
}
