/*
 * Shows a run's progress on an output page: each line goes to the memo and then to the log file,
 * and the status events drive the owned TGUIProgressMonitor. DoStart sets the monitor's unit,
 * start tick, total and position 0; DoProgress refreshes the total and the throttled position
 * between rows. DoEnd draws the final position, writes one end line to monitor, memo and log, and
 * gathers error and stop into the notice. DoBeforeInit and DoAfterInit bracket an item's
 * initialisation with a busy cursor.
 */
#include "transfer/run/UProgressConvertOutputer.h"

#include "transfer/run/UConvertStatus.h"

namespace quorlix {

TProgressConvertOutputer::TProgressConvertOutputer()
    : OwnedMonitor(std::make_unique<TGUIProgressMonitor>()) {}

void TProgressConvertOutputer::SetControls(TProgressDisplay* display, TOutputMemo* memo) {
    OwnedMonitor->SetControls(display);
    Display = display;
    Memo = memo;
}

void TProgressConvertOutputer::Output(const std::string& msg) {
    // The memo takes the line first, so the page shows it even when the log file then refuses it
    // and raises.
    if (Memo) Memo->AddLine(msg);
    TConvertOutputer::Output(msg);
}

void TProgressConvertOutputer::Clear() {
    if (Memo) Memo->Clear();
    OwnedMonitor->Reset();
}

void TProgressConvertOutputer::DoError() { Output(Status->ErrorText); }

// The stop message is not written as a line here; it shows only in the notice, where DoEnd sets it
// again.
void TProgressConvertOutputer::DoStop() { OwnedMonitor->SetNotice(Status->StopMessage); }

void TProgressConvertOutputer::DoStart() {
    if (!UnitWord.empty()) OwnedMonitor->UnitWord = UnitWord;
    // The monitor's Clock is used when set, so a replaced clock also measures this item's elapsed
    // time.
    OwnedMonitor->StartTick = OwnedMonitor->Clock ? OwnedMonitor->Clock() : TProgressMonitor::TickCount();
    OwnedMonitor->SetTotal(Status->TotalRows);
    OwnedMonitor->SetTotalIsEstimate(Status->RowCountIsEstimate);
    // LastShowTick is not cleared by Reset, so within 1000 ms of the previous redraw this draws
    // nothing.
    OwnedMonitor->SetPosition(0);
}

void TProgressConvertOutputer::DoProgress() {
    // The total may come during the rows (a count taken beside the read).
    OwnedMonitor->SetTotal(Status->TotalRows);
    OwnedMonitor->SetTotalIsEstimate(Status->RowCountIsEstimate);
    // The position is ConvertedRows, so failed rows do not advance the bar.
    OwnedMonitor->SetPosition(Status->ConvertedRows);
}

void TProgressConvertOutputer::DoEnd() {
    OwnedMonitor->SetTotal(Status->TotalRows);
    // ShowPosition is not throttled, so the final count is drawn even right after a redraw.
    OwnedMonitor->ShowPosition(Status->ConvertedRows);
    std::string line = EndLineStart();
    if (!Status->SourceText.empty() && !Status->TargetText.empty())
        line += ".    " + Status->SourceText + ",    " + Status->TargetText;
    // EndLineCounts("") puts no separator before its first count; with no counts the line ends in
    // ".    ".
    line += ".    " + EndLineCounts("");
    OwnedMonitor->SetMessage(line);
    Output(line);
    if (const std::string unmatched = UnmatchedText(); !unmatched.empty()) Output(unmatched);
    std::string notice;
    // Example: an error and a stop give "Error, please see log.    " followed by the stop message.
    if (!Status->ErrorText.empty()) notice = "Error, please see log.    ";
    if (!Status->StopMessage.empty()) notice += Status->StopMessage;
    if (!notice.empty()) OwnedMonitor->SetNotice(notice);
}

void TProgressConvertOutputer::DoBeforeInit() {
    if (!Display) return;
    Display->SetMessageText("Preparing ......");
    // Busy keeps a second DoBeforeInit without DoAfterInit from pushing the cursor twice.
    if (!Busy) Display->BeginBusyCursor();
    Busy = true;
}

void TProgressConvertOutputer::DoAfterInit() {
    if (!Display) return;
    if (Busy) Display->EndBusyCursor();
    Busy = false;
    Display->SetMessageText("");
}

}  // namespace quorlix
