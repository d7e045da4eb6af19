/*
 * Counts how far an operation has come and keeps the texts a page shows, drawing them on a
 * TProgressDisplay when one is set. SetControls takes the display and resets the texts; SetTotal,
 * SetPosition and ShowPosition turn a position into bar, percent and a message with elapsed and
 * remaining time measured on Clock. SetPosition redraws at most once per 1000 ms, tracked by
 * LastShowTick. ShowBar, ShowPosition, SetNotice and Reset pump the window's messages; SetMessage
 * alone does not.
 */
#include "transfer/run/UProgressMonitor.h"

#include <chrono>
#include <cmath>

#include "app/UDateTimeText.h"
#include "app/UUIAgent.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

int64_t TProgressMonitor::TickCount() {
    using namespace std::chrono;
    // steady_clock does not go back, so differences of these values are durations unaffected by
    // wall-clock changes.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

TGUIProgressMonitor::TGUIProgressMonitor() : Clock(&TProgressMonitor::TickCount) {}

// An emptied Clock falls back to the monotonic clock.
int64_t TGUIProgressMonitor::Now() const { return Clock ? Clock() : TickCount(); }

void TGUIProgressMonitor::ProcessMessages() {
    // Without a UI agent nothing is pumped.
    if (gUIAgent) gUIAgent->ProcessMessages();
}

void TGUIProgressMonitor::SetControls(TProgressDisplay* display) {
    DisplayControls = display;
    if (DisplayControls) DisplayControls->Prepare();
    UnitWord = "records";
    Reset();
    StartTick = Now();
}

void TGUIProgressMonitor::SetTotal(int64_t total) {
    if (total == Total) return;
    Total = total;
    // The bar always spans 0 to 100 because it shows a percentage, not a row count.
    if (DisplayControls) DisplayControls->SetBarMax(100);
}

int TGUIProgressMonitor::BarPositionFor(int64_t position, int64_t total) {
    if (position < 0) return 0;
    // Examples: 50 of 200 gives 25; an unknown total -1 is below any position from 0 on, so the
    // bar is full; total 0 also gives 100.
    if (total < position || total == 0) return 100;
    return static_cast<int>(std::llround(static_cast<double>(position) * 100.0 / static_cast<double>(total)));
}

void TGUIProgressMonitor::ShowBar(int64_t position) {
    Bar = BarPositionFor(position, Total);
    if (DisplayControls) DisplayControls->SetBarPosition(Bar);
    ProcessMessages();
}

void TGUIProgressMonitor::ShowPercent(int64_t position) {
    // Reached only with Total > 0; 333 of 1000 gives "33 %".
    Percent = Format("%.0f %%", static_cast<double>(position) * 100.0 / static_cast<double>(Total));
    if (DisplayControls) DisplayControls->SetPercentText(Percent);
}

int64_t TGUIProgressMonitor::RemainingTime(int64_t position, int64_t elapsed) const {
    // An unknown total has no end to count down to.
    if (Total <= 0) return 0;
    return EstimateRemainingTime(elapsed, position, Total);
}

void TGUIProgressMonitor::SetPosition(int64_t position) {
    const int64_t now = Now();
    // Example: a redraw at 1000 ms and a call at 1500 ms returns here without drawing anything.
    if (LastShowTick != kNever && now - LastShowTick < 1000) return;
    LastShowTick = now;
    ShowBar(position);
    std::string totalText;
    if (Total > 0) {
        // A position past the total raises it to 101% of the position, e.g. 1000 of 900 becomes
        // 1010; the next SetTotal with the old value puts it back because it differs.
        if (position > Total) Total = std::llround(static_cast<double>(position) * 1.01);
        ShowPercent(position);
        totalText = IntToStr(Total);
        if (TotalIsEstimate) totalText += " (estimated)";
    } else {
        // An unknown or zero total shows "> position" and no percent.
        totalText = "> " + IntToStr(position);
    }
    const int64_t elapsed = now - StartTick;
    const int64_t remaining = RemainingTime(position, elapsed);
    SetMessage(IntToStr(position) + " " + UnitWord + " / " + totalText + " " + UnitWord +
               "    Elapsed: " + FormatElapsedTime(static_cast<double>(elapsed), false) +
               "    Remaining: " + FormatElapsedTime(static_cast<double>(remaining), false));
}

void TGUIProgressMonitor::ShowPosition(int64_t position) {
    ShowBar(position);
    if (Total > 0) {
        // At the end a too small total becomes the position, so the percent reads 100 % and no
        // remaining time is added.
        if (position > Total) Total = position;
        ShowPercent(position);
    }
    const int64_t elapsed = Now() - StartTick;
    std::string text = IntToStr(position) + " " + UnitWord + " / " + IntToStr(Total) + " " + UnitWord +
                       "    Elapsed: " + FormatElapsedTime(static_cast<double>(elapsed), false);
    // An unknown total -1 never exceeds the position, so no remaining time is shown for it.
    if (position < Total)
        text += "    Remaining: " +
                FormatElapsedTime(static_cast<double>(RemainingTime(position, elapsed)), false);
    SetMessage(text);
    ProcessMessages();
}

void TGUIProgressMonitor::Reset() {
    Bar = 0;
    Message.clear();
    Percent = "0 %";
    Notice.clear();
    // Total, StartTick and LastShowTick are left as they are.
    if (DisplayControls) {
        DisplayControls->SetBarPosition(0);
        DisplayControls->SetMessageText(Message);
        DisplayControls->SetPercentText(Percent);
        DisplayControls->SetNoticeText(Notice);
    }
    ProcessMessages();
}

void TGUIProgressMonitor::SetNotice(const std::string& text) {
    Notice = text;
    if (DisplayControls) DisplayControls->SetNoticeText(Notice);
    ProcessMessages();
}

void TGUIProgressMonitor::SetMessage(const std::string& text) {
    Message = text;
    if (DisplayControls) DisplayControls->SetMessageText(Message);
}

void TGUIProgressMonitor::AppendMessage(const std::string& text) { SetMessage(Message + "    " + text); }

}  // namespace quorlix
