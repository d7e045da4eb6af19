#include "platform/rtl/UStopSignal.h"

#include <unistd.h>

#include <csignal>
#include <cstring>

#include "platform/rtl/URunTotals.h"

namespace quorlix {

namespace {

volatile std::sig_atomic_t gStopSignal = 0;

void OnStopSignal(int signal) {
    if (gStopSignal != 0) {
        // Asked twice: no waiting for a row boundary any more (the run may be stuck in a call to
        // a target that does not answer). The log cannot be written from here; what the run
        // knows of its rows goes to standard error.
        WriteRunTotals(STDERR_FILENO, signal == SIGINT    ? "Ended at once by a second SIGINT"
                                      : signal == SIGTERM ? "Ended at once by a second SIGTERM"
                                                          : "Ended at once by a second stop signal");
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    gStopSignal = signal;
}

}  // namespace

void InstallStopSignalHandlers() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Calls that block in the client libraries go on; the run looks at the flag between rows.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int StopSignal() { return gStopSignal; }

std::string StopSignalName(int signal) {
    if (signal == SIGINT) return "SIGINT";
    if (signal == SIGTERM) return "SIGTERM";
    return "signal " + std::to_string(signal);
}

}  // namespace quorlix
