#pragma once
// Stop requests from the terminal or the system (SIGINT, SIGTERM) for a run without a window.
//
// After InstallStopSignalHandlers the first of these signals is only noted: StopSignal answers its
// number, and the run stops at its next row boundary, finishing what it wrote, as the Stop button
// of the window does. A second one ends the process at once, as the signal does without a handler,
// after writing the run's totals so far on standard error (URunTotals.h).
// The handlers are process-wide; the flag may be read from any thread.
//
// A run that waits for a server when the first signal comes is not left waiting: the time of the
// signal and a descriptor that becomes readable with it let a watcher end such waits
// (platform/dac/UServerWait.h).
#include <cstdint>
#include <string>

namespace quorlix {

void InstallStopSignalHandlers();
// True once InstallStopSignalHandlers ran.
bool StopSignalsInstalled();
// The signal that asked the run to stop; 0 while none arrived.
int StopSignal();
// When the first stop signal arrived, in milliseconds of the monotonic clock (MonotonicMs); 0
// while none did.
int64_t StopSignalTime();
// A descriptor that becomes readable when the first stop signal arrives (nothing is to be read
// from it); -1 before InstallStopSignalHandlers.
int StopSignalFd();
// The monotonic clock (CLOCK_MONOTONIC, as std::chrono::steady_clock) in milliseconds.
int64_t MonotonicMs();
// "SIGINT", "SIGTERM", else "signal <n>".
std::string StopSignalName(int signal);

}  // namespace quorlix
