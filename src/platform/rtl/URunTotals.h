#pragma once
// The totals of the run in progress, kept where the run cannot report them itself: when a second
// stop signal ends the process at once (its handler may interrupt any call) or when the run's log
// cannot be written. The row loop publishes them between rows; WriteRunTotals writes them as one
// line: the second signal's handler does (UStopSignal.cpp), and a command-line run whose log failed
// (TOutputer::WriteFailure) writes them to standard error at its end (TConvertSessionCmdHandler::Run).
//
// What the counts mean: Committed rows the target confirmed; Failed rows counted as failed (the
// bad-row file's); InDoubt rows sent to the target whose commit is not confirmed (the target may
// hold them or not); Held rows taken from the source and still held by the program, never sent
// (the target does not hold them if the process ends now); NotRead rows of the source not taken
// yet (of a count the source gave; NotReadUnknown 1 when the rest of a source may be there but
// its size is not known).
//
// Publishing (StartRunTotals, PublishItemTotals, EndItemTotals): the run's thread only. Reading
// (WriteRunTotals): any thread, and signal handlers; it takes no lock, allocates nothing and
// calls write(2) only.
#include <cstdint>

namespace quorlix {

struct TRunCounts {
    int64_t Committed = 0;
    int64_t Failed = 0;
    int64_t InDoubt = 0;
    int64_t Held = 0;
    int64_t NotRead = 0;
    int64_t NotReadUnknown = 0;
};

// The counts of both (rows not read of unknown number when either has them).
TRunCounts operator+(const TRunCounts& a, const TRunCounts& b);

// A run begins: the finished items count nothing yet, and the totals are known from now on.
void StartRunTotals();
// The current item's counts so far; the totals are those of the finished items plus these.
void PublishItemTotals(const TRunCounts& item);
// The current item ended with these counts: they join the finished items'.
void EndItemTotals(const TRunCounts& item);
// Writes "<lead>: <c> records committed, <f> failed, <d> in doubt (...)" (and the rows held and
// those not read, when there are any) as one line to fd; nothing when no run has started.
void WriteRunTotals(int fd, const char* lead) noexcept;

}  // namespace quorlix
