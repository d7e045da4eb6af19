/*
 * Keeps a conversion's counts and times and passes its events to whichever handlers are set. Start
 * clears the counts, takes the start time and fires OnStart; Finish stamps the end time and fires
 * OnEnd.
 */
#include "transfer/run/UConvertStatus.h"

#include <chrono>

namespace quorlix {

// Milliseconds from a monotonic clock, so only differences such as GetElapsed mean anything.
double TConvertStatus::TickCount() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double, std::milli>(now).count();
}

void TConvertStatus::Fire(const TConvertStatusEvent& event) {
    if (event) event(*this);
}

void TConvertStatus::ClearCounts() {
    ConvertedRows = 0;
    ErrorCount = 0;
    InDoubtRows = 0;
    UnmatchedRows = -1;
    UnreadRows = 0;
    SourceFailed = false;
}

void TConvertStatus::Start() {
    ClearCounts();
    StopMessage.clear();
    ErrorText.clear();
    // A preset ItemStartTime is used once and then cleared, so the next Start takes the current
    // time.
    StartTime = ItemStartTime > 0 ? ItemStartTime : TickCount();
    ItemStartTime = 0;
    Fire(OnStart);
}

void TConvertStatus::Finish() {
    EndTime = TickCount();
    Fire(OnEnd);
}

double TConvertStatus::GetElapsed() const { return TickCount() - StartTime; }

// E.g. an estimate with 950 converted, 3 errors and 2 in doubt gives 955; an exact 1000 with 980
// converted and nothing failed or unread gives 980.
void TConvertStatus::FixTotal() {
    // An estimate becomes the rows taken from the source: those converted and those that failed.
    if (RowCountIsEstimate)
        TotalRows = ConvertedRows + ErrorCount + InDoubtRows;
    else if (TotalRows != ConvertedRows && ErrorCount == 0 && InDoubtRows == 0 && UnreadRows == 0)
        TotalRows = ConvertedRows;
}

void TConvertStatus::FireError() { Fire(OnError); }
void TConvertStatus::FireStop() { Fire(OnStop); }
void TConvertStatus::FireProgress() { Fire(OnProgress); }
void TConvertStatus::FireBeforeInit() { Fire(OnBeforeInit); }
void TConvertStatus::FireAfterInit() { Fire(OnAfterInit); }

}  // namespace quorlix
