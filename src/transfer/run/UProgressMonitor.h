#pragma once
// Progress monitors: how far a long operation (one transfer item, the items of a session, a
// download) has come, as a bar position, a percentage, a message line with counts, elapsed and
// remaining time, and a notice line for warnings.
//
// TGUIProgressMonitor does the counting and keeps the texts; it draws them on a TProgressDisplay
// that the window implements (bar, message, notice and percent labels of a page), so the counting
// runs and is tested without a window. Its visible updates pump the window's messages
// (gUIAgent->ProcessMessages), which is how a click on Stop reaches a running transfer. The
// throttled SetPosition redraws at most once per 1000 ms and otherwise costs one clock reading.
//
// Window thread only.
#include <cstdint>
#include <functional>
#include <string>

namespace quorlix {

class TProgressMonitor {
public:
    virtual ~TProgressMonitor() = default;

    // Milliseconds of the monotonic clock when the operation began; set by whoever starts it.
    int64_t StartTick = 0;
    // The word after each count ("records", "collections").
    std::string UnitWord = "records";
    bool TotalIsEstimate = false;
    void SetTotalIsEstimate(bool value) { TotalIsEstimate = value; }

    // -1: unknown.
    virtual void SetTotal(int64_t total) = 0;
    // Shown at most once per 1000 ms.
    virtual void SetPosition(int64_t position) = 0;
    // Shown at once (the end of an item or a download).
    virtual void ShowPosition(int64_t position) = 0;
    virtual void Reset() = 0;
    virtual void SetNotice(const std::string& text) = 0;
    virtual void SetMessage(const std::string& text) = 0;

    // Milliseconds of the monotonic clock.
    static int64_t TickCount();
};

// Does nothing: the monitor of an operation without a window.
class TMockProgressMonitor : public TProgressMonitor {
public:
    void SetTotal(int64_t) override {}
    void SetPosition(int64_t) override {}
    void ShowPosition(int64_t) override {}
    void Reset() override {}
    void SetNotice(const std::string&) override {}
    void SetMessage(const std::string&) override {}
};

// The controls a progress monitor draws on, implemented by the window that shows them. Each setter
// repaints its control.
class TProgressDisplay {
public:
    virtual ~TProgressDisplay() = default;
    // Called once when the monitor takes the controls: the notice in blue, the message and notice
    // labels show their full text as a hint.
    virtual void Prepare() = 0;
    virtual void SetBarMax(int max) = 0;
    virtual void SetBarPosition(int position) = 0;
    virtual void SetPercentText(const std::string& text) = 0;
    // The message label's text and hint.
    virtual void SetMessageText(const std::string& text) = 0;
    // The notice label's text and hint.
    virtual void SetNoticeText(const std::string& text) = 0;
    // The hour-glass cursor of the page, pushed and popped.
    virtual void BeginBusyCursor() = 0;
    virtual void EndBusyCursor() = 0;
};

class TGUIProgressMonitor : public TProgressMonitor {
public:
    TGUIProgressMonitor();

    // The shown total; -1 unknown.
    int64_t Total = 0;
    // When the throttled SetPosition last redrew; kNever before its first redraw.
    static constexpr int64_t kNever = INT64_MIN;
    int64_t LastShowTick = kNever;
    // The clock (milliseconds); the monotonic clock unless replaced.
    std::function<int64_t()> Clock;

    // Keeps the display (not owned; nullptr: count without drawing), prepares it, UnitWord :=
    // "records", Reset, StartTick := now.
    void SetControls(TProgressDisplay* display);
    TProgressDisplay* Display() const { return DisplayControls; }

    // Nothing when total is the shown total; otherwise it becomes the total and the bar's maximum 100.
    void SetTotal(int64_t total) override;
    void SetPosition(int64_t position) override;
    void ShowPosition(int64_t position) override;
    void Reset() override;
    void SetNotice(const std::string& text) override;
    void SetMessage(const std::string& text) override;
    // SetMessage of the current message + four blanks + text.
    void AppendMessage(const std::string& text);

    // What the controls show now.
    int BarPosition() const { return Bar; }
    const std::string& PercentText() const { return Percent; }
    const std::string& MessageText() const { return Message; }
    const std::string& NoticeText() const { return Notice; }

    // 0 for a negative position; 100 when the total is 0 or below the position (an unknown total
    // gives a full bar); else position * 100 / total rounded.
    static int BarPositionFor(int64_t position, int64_t total);

private:
    int64_t Now() const;
    void ShowBar(int64_t position);
    void ShowPercent(int64_t position);
    int64_t RemainingTime(int64_t position, int64_t elapsed) const;
    static void ProcessMessages();

    TProgressDisplay* DisplayControls = nullptr;  // not owned
    int Bar = 0;
    std::string Percent = "0 %";
    std::string Message;
    std::string Notice;
};

}  // namespace quorlix
