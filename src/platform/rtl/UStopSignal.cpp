#include "platform/rtl/UStopSignal.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/rtl/URunTotals.h"

namespace quorlix {

namespace {

volatile std::sig_atomic_t gStopSignal = 0;
std::atomic<int64_t> gStopTime{0};
static_assert(std::atomic<int64_t>::is_always_lock_free, "the time is set in a signal handler");
std::atomic<bool> gInstalled{false};
// The stop descriptor's two ends: the handler writes one byte to the second.
int gStopPipe[2] = {-1, -1};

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
    gStopTime.store(MonotonicMs());
    if (gStopPipe[1] >= 0) {
        const int saved = errno;
        const char byte = 0;
        (void)!::write(gStopPipe[1], &byte, 1);
        errno = saved;
    }
}

}  // namespace

void InstallStopSignalHandlers() {
    if (gStopPipe[0] < 0 && ::pipe2(gStopPipe, O_CLOEXEC | O_NONBLOCK) != 0) gStopPipe[0] = gStopPipe[1] = -1;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Calls that block in the client libraries go on; the run looks at the flag between rows.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    gInstalled = true;
}

bool StopSignalsInstalled() { return gInstalled.load(); }

int StopSignal() { return gStopSignal; }

int64_t StopSignalTime() { return gStopTime.load(); }

int StopSignalFd() { return gStopPipe[0]; }

int64_t MonotonicMs() {
    // clock_gettime may be called from a signal handler.
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::string StopSignalName(int signal) {
    if (signal == SIGINT) return "SIGINT";
    if (signal == SIGTERM) return "SIGTERM";
    return "signal " + std::to_string(signal);
}

}  // namespace quorlix
