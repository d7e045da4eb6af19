// The counting of the progress monitor (bar, percentage, message line) on a clock the test moves,
// drawn on a display that records what it was told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "transfer/run/UProgressMonitor.h"

namespace quorlix {
namespace {

// Keeps every Prepare, BarMax and Bar call in order in Calls, but only the last value of each
// text; BusyDepth goes up and down with the busy-cursor calls.
class TRecordingDisplay : public TProgressDisplay {
public:
    std::vector<std::string> Calls;
    std::string Message, Notice, Percent;
    int Bar = -1;
    int BusyDepth = 0;
    void Prepare() override { Calls.push_back("Prepare"); }
    void SetBarMax(int max) override { Calls.push_back("BarMax " + std::to_string(max)); }
    void SetBarPosition(int position) override {
        Bar = position;
        Calls.push_back("Bar " + std::to_string(position));
    }
    void SetPercentText(const std::string& text) override { Percent = text; }
    void SetMessageText(const std::string& text) override { Message = text; }
    void SetNoticeText(const std::string& text) override { Notice = text; }
    void BeginBusyCursor() override { ++BusyDepth; }
    void EndBusyCursor() override { --BusyDepth; }
};

class ProgressMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock reads Now, so a test moves time by adding to Now; it is set before SetControls
        // so that StartTick is taken from it.
        Monitor.Clock = [this] { return Now; };
        Monitor.SetControls(&Display);  // StartTick := Now
    }
    // Ticks are milliseconds: 10000 added shows as Elapsed 00:00:10.
    int64_t Now = 100000;
    TRecordingDisplay Display;
    TGUIProgressMonitor Monitor;
};

TEST_F(ProgressMonitorTest, SetControlsPreparesAndResets) {
    EXPECT_EQ(Display.Calls.front(), "Prepare");
    EXPECT_EQ(Display.Bar, 0);
    EXPECT_EQ(Display.Percent, "0 %");
    EXPECT_EQ(Display.Message, "");
    EXPECT_EQ(Monitor.UnitWord, "records");
    EXPECT_EQ(Monitor.StartTick, 100000);
}

// After 10 s, 500 of 2000 is 25 %, and the remaining 1500 at 50 a second take 30 s.
TEST_F(ProgressMonitorTest, MessageLineWithElapsedAndRemaining) {
    Monitor.SetTotal(2000);
    Now += 10000;
    Monitor.SetPosition(500);
    EXPECT_EQ(Display.Message, "500 records / 2000 records    Elapsed: 00:00:10    Remaining: 00:00:30");
    EXPECT_EQ(Display.Percent, "25 %");
    EXPECT_EQ(Display.Bar, 25);

    Monitor.SetTotalIsEstimate(true);
    Now += 1000;
    Monitor.SetPosition(550);
    EXPECT_EQ(Display.Message.rfind("550 records / 2000 (estimated) records    Elapsed: 00:00:11", 0), 0u)
        << Display.Message;
}

// Past the total, SetPosition raises the total to the position plus 1 % (1200 + 12 = 1212), so the
// text stops at 99 % while the bar is full. ShowPosition instead makes the total the position
// itself, so the text reads 100 % and the line has no Remaining part.
TEST_F(ProgressMonitorTest, PositionBeyondTheTotal) {
    Monitor.SetTotal(1000);
    Monitor.SetPosition(1200);
    EXPECT_EQ(Monitor.Total, 1212);  // the total grows 1 % past the position
    EXPECT_EQ(Display.Percent, "99 %");
    EXPECT_EQ(Display.Bar, 100);

    TGUIProgressMonitor shown;
    shown.Clock = [this] { return Now; };
    shown.SetControls(&Display);
    shown.SetTotal(1000);
    Now += 2000;
    shown.ShowPosition(1200);
    EXPECT_EQ(shown.Total, 1200);
    EXPECT_EQ(Display.Percent, "100 %");
    EXPECT_EQ(Display.Message, "1200 records / 1200 records    Elapsed: 00:00:02");
}

// 100 of 400 in 4 s leaves 300, which at 25 a second takes 12 s.
TEST_F(ProgressMonitorTest, ShowPositionBelowTheTotalShowsRemaining) {
    Monitor.SetTotal(400);
    Now += 4000;
    Monitor.ShowPosition(100);
    EXPECT_EQ(Display.Message, "100 records / 400 records    Elapsed: 00:00:04    Remaining: 00:00:12");
}

// A total of -1 is unknown: the bar is shown full, the line says "> position", and the percent
// text is not changed.
TEST_F(ProgressMonitorTest, UnknownTotal) {
    Monitor.SetTotal(-1);
    Monitor.SetPosition(300);
    EXPECT_EQ(Display.Bar, 100);
    EXPECT_EQ(Display.Message.rfind("300 records / > 300 records", 0), 0u) << Display.Message;
    EXPECT_EQ(Display.Percent, "0 %");  // left as it was
}

// SetPosition redraws only when 1000 ticks have passed since the last redraw: 200 is skipped, 200
// + 800 is drawn.
TEST_F(ProgressMonitorTest, RedrawsAtMostOncePerSecond) {
    Monitor.SetTotal(100);
    Monitor.SetPosition(10);
    EXPECT_EQ(Display.Bar, 10);
    Now += 200;
    Monitor.SetPosition(20);
    EXPECT_EQ(Display.Bar, 10);
    Now += 800;
    Monitor.SetPosition(30);
    EXPECT_EQ(Display.Bar, 30);
    Monitor.ShowPosition(40);  // never throttled
    EXPECT_EQ(Display.Bar, 40);
}

// Setting the total it already has sends nothing to the display; a new total resets the bar's
// maximum to 100, whatever the total is.
TEST_F(ProgressMonitorTest, SetTotalWithTheShownValueLeavesTheBar) {
    Monitor.SetTotal(50);
    const size_t calls = Display.Calls.size();
    Monitor.SetTotal(50);
    EXPECT_EQ(Display.Calls.size(), calls);
    Monitor.SetTotal(60);
    EXPECT_EQ(Display.Calls.back(), "BarMax 100");
}

// Negative positions clamp to 0; a zero or unknown total, or a position past it, gives a full bar;
// 1/3 and 2/3 round to 33 and 67; 64-bit counts do not overflow.
TEST(ProgressMonitor, BarPositions) {
    struct {
        int64_t Position, Total;
        int Bar;
    } cases[] = {{-5, 100, 0},
                 {0, 0, 100},
                 {5, -1, 100},
                 {101, 100, 100},
                 {1, 3, 33},
                 {2, 3, 67},
                 {3000000000LL, 6000000000LL, 50}};
    for (const auto& c : cases)
        EXPECT_EQ(TGUIProgressMonitor::BarPositionFor(c.Position, c.Total), c.Bar)
            << c.Position << "/" << c.Total;
}

// With no display the monitor still computes the bar, the percent and the message line.
TEST(ProgressMonitor, CountsWithoutADisplay) {
    TGUIProgressMonitor monitor;
    monitor.SetControls(nullptr);
    monitor.SetTotal(10);
    monitor.ShowPosition(5);
    EXPECT_EQ(monitor.BarPosition(), 50);
    EXPECT_EQ(monitor.PercentText(), "50 %");
    monitor.AppendMessage("Total Records: 5");
    EXPECT_NE(monitor.MessageText().find("    Total Records: 5"), std::string::npos);
    TMockProgressMonitor mock;  // does nothing, raises nothing
    mock.SetPosition(1);
    mock.Reset();
}

}  // namespace
}  // namespace quorlix
