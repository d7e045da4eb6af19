#pragma once
// Stop requests from the terminal or the system (SIGINT, SIGTERM) for a run without a window.
//
// After InstallStopSignalHandlers the first of these signals is only noted: StopSignal answers its
// number, and the run stops at its next row boundary, finishing what it wrote, as the Stop button
// of the window does. A second one ends the process at once, as the signal does without a handler,
// after writing the run's totals so far on standard error (URunTotals.h).
// The handlers are process-wide; the flag may be read from any thread.
#include <string>

namespace quorlix {

void InstallStopSignalHandlers();
// The signal that asked the run to stop; 0 while none arrived.
int StopSignal();
// "SIGINT", "SIGTERM", else "signal <n>".
std::string StopSignalName(int signal);

}  // namespace quorlix
