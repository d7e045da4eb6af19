// The outputers: the lines they write for the status events of a run, into a log file, a memo
// and a progress display.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "QxTestEnv.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/run/UBatchOutputer.h"
#include "transfer/run/UConvertStatus.h"
#include "transfer/run/UOutputer.h"
#include "transfer/run/UProgressConvertOutputer.h"

namespace quorlix {
namespace {

// A memo that records every line it gets, so tests can read what the outputer wrote.
class TMemo : public TOutputMemo {
public:
    std::vector<std::string> Lines;
    void AddLine(const std::string& line) override { Lines.push_back(line); }
    void Clear() override { Lines.clear(); }
};

// A display that keeps the last message, notice and bar position. Busy counts busy-cursor begins
// minus ends, so 0 means balanced.
class TDisplay : public TProgressDisplay {
public:
    std::string Message, Notice;
    int Bar = 0, Busy = 0;
    void Prepare() override {}
    void SetBarMax(int) override {}
    void SetBarPosition(int position) override { Bar = position; }
    void SetPercentText(const std::string&) override {}
    void SetMessageText(const std::string& text) override { Message = text; }
    void SetNoticeText(const std::string& text) override { Notice = text; }
    void BeginBusyCursor() override { ++Busy; }
    void EndBusyCursor() override { --Busy; }
};

// The lines of a log file without their time stamps; every line must carry one.
std::vector<std::string> LogLines(const std::string& fileName) {
    std::vector<std::string> lines;
    // Matches a "[YYYY-MM-DD hh.mm.ss.mmm] " prefix and captures the text after it.
    static const std::regex stamp(R"(^\[\d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d\.\d{3}\] (.*)$)");
    for (const std::string& line : SplitString(test::ReadWholeFile(fileName), "\r\n")) {
        if (line.empty()) continue;
        std::smatch m;
        EXPECT_TRUE(std::regex_match(line, m, stamp)) << line;
        // A line without a stamp has already failed the expectation above; it is kept whole.
        lines.push_back(m.size() > 1 ? m[1].str() : line);
    }
    return lines;
}

// An item of 1000 documents of which 2 failed, 3.5 s long.
void FinishedItem(TConvertStatus& status) {
    status.TotalRows = 1000;
    status.Start();
    status.ConvertedRows = 998;
    status.ErrorCount = 2;
    // Moved back 3500 ticks after Start, so the end line shows an elapsed time of 00:00:03.5xx.
    status.StartTime = TConvertStatus::TickCount() - 3500;
}

TEST(LogConvertOutputer, EndLineWithFailedRows) {
    test::TTempDir dir;
    const std::string log = dir.File("run.log");
    TConvertStatus status;
    TLogConvertOutputer out;
    out.SetLogFile(log);
    out.SetStatus(&status);
    // Binding passes the outputer's unit word, "records" by default, to the status.
    out.Bind();
    EXPECT_EQ(out.UnitWord, "records");
    EXPECT_EQ(status.RowUnitName, "records");
    FinishedItem(status);
    status.Finish();
    auto lines = LogLines(log);
    // With no source or target text, the finish writes just the end line, and the 2 errors add
    // "can not convert".
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(std::regex_match(
        lines[0], std::regex(R"(998 records,    Elapsed: 00:00:03\.5\d\d\.    2 records can not convert\.)")))
        << lines[0];

    status.ErrorCount = 0;
    status.SourceText = "Form Mongo Collection: orders";
    status.TargetText = "To Table: orders";
    status.Finish();
    lines = LogLines(log);
    // Source and target texts each get a line of their own before the end line. With no errors,
    // the end line has no failed-rows part.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "Form Mongo Collection: orders");
    EXPECT_EQ(lines[2], "To Table: orders");
    EXPECT_TRUE(std::regex_match(lines[3], std::regex(R"(998 records,    Elapsed: 00:00:03\.5\d\d)")))
        << lines[3];

    // The rows an item left unread are counted on the same line, known or not.
    status.SourceText.clear();
    status.ErrorCount = 2;
    // 0 unread rows adds nothing, 400 is counted, and -1 means the count is not known.
    for (const int64_t unread : {int64_t{0}, int64_t{400}, int64_t{-1}}) {
        status.UnreadRows = unread;
        status.Finish();
    }
    lines = LogLines(log);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_TRUE(std::regex_match(lines[4], std::regex(R"(998 records,.*2 records can not convert\.)")))
        << lines[4];
    EXPECT_TRUE(
        std::regex_match(lines[5], std::regex(R"(998 records,.*2 records can not convert\.    400 records )"
                                              R"(not read \(the item ended before the source did: they )"
                                              R"(are not in the table\)\.)")))
        << lines[5];
    EXPECT_NE(lines[6].find("can not convert.    records not read, how many is not known (the item"),
              std::string::npos)
        << lines[6];
}

TEST(LogConvertOutputer, ErrorAndStopTextsGoToTheLog) {
    test::TTempDir dir;
    TConvertStatus status;
    TLogConvertOutputer out;
    out.SetLogFile(dir.File("run.log"));
    out.SetStatus(&status);
    out.UnitWord = "documents";
    out.Bind();
    // A unit word set before Bind reaches the status.
    EXPECT_EQ(status.RowUnitName, "documents");
    status.ErrorText = "Set Value Error, at  Row 3";
    status.FireError();
    status.StopMessage = "Maxinum error count (1) exceeded. ";
    status.FireStop();
    status.FireProgress();  // the log outputer ignores progress, start and init events
    status.FireBeforeInit();
    status.FireAfterInit();
    EXPECT_EQ(LogLines(dir.File("run.log")),
              (std::vector<std::string>{"Set Value Error, at  Row 3", "Maxinum error count (1) exceeded. "}));
}

TEST(LogConvertOutputer, NoLogFileWritesNothing) {
    TConvertStatus status;
    TLogConvertOutputer out;
    out.SetStatus(&status);
    out.Bind();
    // Without a log file, Output and the finish write nothing and raise nothing.
    EXPECT_NO_THROW(out.Output("line"));
    EXPECT_NO_THROW(status.Finish());
    TLogConvertOutputer unbound;
    // Binding without a status throws.
    EXPECT_THROW(unbound.Bind(), Exception);
}

// After the first line the log could not take, no later line goes to it, also once it could be
// written again: a log does not go on after a gap.
TEST(LogConvertOutputer, UnwritableLogFileRaisesAndTakesNoLaterLine) {
    test::TTempDir dir;
    TLogConvertOutputer out;
    out.SetLogFile(dir.File("missing/run.log"));
    // The log's directory does not exist, so the first write throws, and its failure text is kept.
    EXPECT_THROW(out.Output("line"), EInOutError);
    const std::string failure = out.WriteFailure;
    EXPECT_NE(failure, "");
    std::filesystem::create_directories(dir.File("missing"));
    // Once the directory exists, a later line is still refused and the first failure text stays.
    // The file is never created.
    EXPECT_FALSE(out.TryOutput("later line"));
    EXPECT_EQ(out.WriteFailure, failure);
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing/run.log")));
}

class ProgressConvertOutputerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Out.SetControls(&Display, &Memo);
        Out.SetStatus(&Status);
        // Clear runs before Bind, so the memo starts empty for every test.
        Out.Clear();
        Out.Bind();
    }
    TMemo Memo;
    TDisplay Display;
    TConvertStatus Status;
    TProgressConvertOutputer Out;
};

TEST_F(ProgressConvertOutputerTest, EndLineNoticeAndMemo) {
    FinishedItem(Status);
    Status.ErrorText = "On data index 1000, Please see the Bad File: /tmp/orders_bad.csv.";
    Status.StopMessage = "Maxinum error count (1) exceeded. ";
    Status.Finish();
    ASSERT_EQ(Memo.Lines.size(), 1u);
    EXPECT_TRUE(std::regex_match(
        Memo.Lines[0],
        std::regex(R"(998 records,    Elapsed: 00:00:03\.5\d\d\.    2 records can not convert\.)")))
        << Memo.Lines[0];
    EXPECT_EQ(Display.Message, Memo.Lines[0]);
    // With errors, the notice is "Error, please see log." followed by the stop message.
    EXPECT_EQ(Display.Notice, "Error, please see log.    Maxinum error count (1) exceeded. ");
    EXPECT_EQ(Display.Bar, 100);  // ShowPosition(998) of 1000 rounds to 100

    Status.ErrorCount = 0;
    Status.ErrorText.clear();
    Status.StopMessage.clear();
    Status.SourceText = "From Mongo Query: {}";
    Status.TargetText = "To Table: t";
    // With no errors and no stop message, the finish leaves the notice alone.
    Display.Notice = "unchanged";
    Status.Finish();
    // Unlike the log, the memo line carries the source and target texts inline after the end text.
    EXPECT_TRUE(std::regex_match(
        Memo.Lines[1],
        std::regex(
            R"(998 records,    Elapsed: 00:00:03\.5\d\d\.    From Mongo Query: \{\},    To Table: t\.    )")))
        << Memo.Lines[1];
    EXPECT_EQ(Display.Notice, "unchanged");
    Out.Clear();
    // Clear empties the memo.
    EXPECT_TRUE(Memo.Lines.empty());
}

TEST_F(ProgressConvertOutputerTest, StartProgressStopAndInit) {
    Status.FireBeforeInit();
    // Before init, the display shows the preparing text and begins one busy cursor. After init,
    // both are undone.
    EXPECT_EQ(Display.Message, "Preparing ......");
    EXPECT_EQ(Display.Busy, 1);
    Status.FireAfterInit();
    EXPECT_EQ(Display.Message, "");
    EXPECT_EQ(Display.Busy, 0);

    Status.TotalRows = 200;
    Status.RowCountIsEstimate = true;
    Status.Start();
    // Start hands the total and the estimate flag to the monitor, and the message shows the total
    // marked as estimated.
    EXPECT_TRUE(Out.Monitor().TotalIsEstimate);
    EXPECT_EQ(Out.Monitor().Total, 200);
    EXPECT_EQ(Display.Message.rfind("0 records / 200 (estimated) records", 0), 0u) << Display.Message;

    Status.StopMessage = "Maxinum error count (50) exceeded. ";
    Status.FireStop();
    // A stop sets the notice to the stop message. An error appends its text to the memo.
    EXPECT_EQ(Display.Notice, Status.StopMessage);
    Status.ErrorText = "a row failed";
    Status.FireError();
    EXPECT_EQ(Memo.Lines.back(), "a row failed");
}

TEST(ProgressBatchOutputer, MovesOncePerItemAndCountsPartlyAsDone) {
    TDisplay display;
    TProgressBatchOutputer out;
    int64_t now = 50000;
    // A fake clock, so elapsed times in the batch display come only from the test's own steps.
    out.Monitor().Clock = [&now] { return now; };
    out.SetControls(&display, "collections");
    out.Start();
    out.SetTotal(3);

    out.SetSourceItem("a");
    out.SetResult("Partly");
    out.SetRows(10);
    // The bar moves only once the destination is set; before that it stays at 0.
    EXPECT_EQ(display.Bar, 0);  // the destination is not known yet
    out.SetDestItem("ta");
    EXPECT_EQ(out.Done, 1);
    // "Partly" counts as done: 1 of 3 items puts the bar at 33.
    EXPECT_EQ(display.Bar, 33);

    now += 2000;
    out.SetSourceItem("b");
    out.SetResult("Failed");
    out.SetDestItem("tb");
    // "Failed" does not add to Done.
    EXPECT_EQ(out.Done, 1);

    out.SetSourceItem("c");  // never told its destination
    out.SetResult("Success");
    // "Success" counts as done without a destination, but the bar does not move until the finish.
    EXPECT_EQ(out.Done, 2);
    EXPECT_EQ(display.Bar, 33);

    out.Finish(5000000000LL);
    // The finish shows 2 of 3 done, which puts the bar at 67. The record total, past 32 bits, is
    // printed in full.
    EXPECT_EQ(display.Bar, 67);
    EXPECT_NE(display.Message.find("2 collections / 3 collections"), std::string::npos) << display.Message;
    EXPECT_NE(display.Message.find("    Total Records: 5000000000"), std::string::npos) << display.Message;
    out.SetMessage("stopped");
    // SetMessage writes to the notice, not the message.
    EXPECT_EQ(display.Notice, "stopped");
}

// An item stopped before its last row is no item done: the bar and the text say what was done.
TEST(ProgressBatchOutputer, AnUnfinishedItemIsNotDone) {
    TDisplay display;
    TProgressBatchOutputer out;
    out.SetControls(&display, "collections");
    out.Start();
    out.SetTotal(1);
    out.SetSourceItem("a");
    // "Unfinished" is not done, so 0 of 1 items leaves the bar at 0.
    out.SetResult("Unfinished");
    out.SetRows(3483);
    out.SetDestItem("ta");
    out.Finish(3483);
    EXPECT_EQ(out.Done, 0);
    EXPECT_EQ(display.Bar, 0);
    EXPECT_NE(display.Message.find("0 collections / 1 collections"), std::string::npos) << display.Message;
}

}  // namespace
}  // namespace quorlix
