/*
 * Reports a batch run's progress through a progress monitor it owns: Start resets the counts,
 * SetTotal gives the item count, and each item then names its source, destination, rows and
 * result. The position counts the items that ended "Success" or "Partly", and Finish adds the
 * total rows as a message.
 */
#include "transfer/run/UBatchOutputer.h"

#include "platform/rtl/USysUtils.h"

namespace quorlix {

TProgressBatchOutputer::TProgressBatchOutputer() : OwnedMonitor(std::make_unique<TGUIProgressMonitor>()) {}

void TProgressBatchOutputer::SetControls(TProgressDisplay* display, const std::string& unitWord) {
    OwnedMonitor->SetControls(display);
    OwnedMonitor->UnitWord = unitWord;
}

void TProgressBatchOutputer::Start() {
    OwnedMonitor->Reset();
    // The monitor's own clock, when set, gives the start tick; otherwise the system tick count.
    OwnedMonitor->StartTick = OwnedMonitor->Clock ? OwnedMonitor->Clock() : TProgressMonitor::TickCount();
    SourceItem.clear();
    DestItem.clear();
    Done = 0;
    Rows = 0;
}

void TProgressBatchOutputer::SetTotal(int64_t itemCount) {
    Total = itemCount;
    OwnedMonitor->SetTotal(itemCount);
}

void TProgressBatchOutputer::SetSourceItem(const std::string& name) {
    SourceItem = name;
    // Clearing the destination keeps Refresh from moving the position until this item's
    // destination is named.
    DestItem.clear();
    Rows = 0;
}

void TProgressBatchOutputer::SetResult(const std::string& text) {
    // An item that failed or ended before its last row is not done.
    if (text == "Success" || text == "Partly") ++Done;
    Refresh();
}

void TProgressBatchOutputer::SetRows(int64_t count) {
    Rows = count;
    Refresh();
}

void TProgressBatchOutputer::SetDestItem(const std::string& name) {
    DestItem = name;
    Refresh();
}

void TProgressBatchOutputer::Refresh() {
    if (SourceItem.empty() || DestItem.empty()) return;
    OwnedMonitor->SetPosition(Done);
    // When every item is done, for example 5 of 5, the position is shown at once.
    if (Done >= Total) OwnedMonitor->ShowPosition(Done);
}

void TProgressBatchOutputer::Finish(int64_t totalRows) {
    OwnedMonitor->ShowPosition(Done);
    OwnedMonitor->AppendMessage("Total Records: " + IntToStr(totalRows));
}

void TProgressBatchOutputer::SetMessage(const std::string& text) { OwnedMonitor->SetNotice(text); }

}  // namespace quorlix
