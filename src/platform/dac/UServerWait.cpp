/*
 * Keeps a list of calls that are waiting on a server. After the first stop signal, a detached
 * watcher thread walks that list every kWatchEveryMs, asks the server to cancel a call that has
 * run past its grace time, and cuts the connection if the call still has not ended. A TServerWait
 * adds its entry when it is built and removes it when destroyed, under the same lock the watcher
 * holds while it calls breakers. When the call then fails, Rethrow or GivenUpError turn the
 * failure into a message that names the server and the time waited. A separate list holds given-up
 * texts that may never be reported.
 */
#include "platform/dac/UServerWait.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <time.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/rtl/UStopSignal.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

// Pause between the watcher's passes, so a cancel or a cut comes up to this long after its
// deadline.
constexpr int kWatchEveryMs = 100;

std::mutex gLock;                          // guards gWaits and the breakers' calls
std::vector<TServerWait::TEntry*> gWaits;  // the calls in progress, not owned
std::once_flag gWatcherStarted;
std::mutex gEndedLock;            // guards gEnded
std::vector<std::string> gEnded;  // see NoteEndedWait

// Moves an entry one step per pass: None becomes Cancelled once kStopCancelAfterMs has passed
// since the later of the signal and the call's start, and Cancelled becomes Aborted
// kStopAbortAfterMs after the cancel. Example: signal at 10000 and call start at 11000 give from =
// 11000, a cancel at 13000 or later, and then a cut at 16000 or later. Runs only with gLock held.
void ActOn(TServerWait::TEntry& e, int64_t now) {
    const int64_t from = std::max(StopSignalTime(), e.Start);
    const int end = e.End.load();
    if (end == static_cast<int>(TServerWait::TEnd::None) && now - from >= kStopCancelAfterMs) {
        // End is set before CancelWait, so that when the cancel makes the call return, Ended() on
        // the calling thread already reads Cancelled.
        e.End = static_cast<int>(TServerWait::TEnd::Cancelled);
        e.CancelledAt = now;
        e.Breaker->CancelWait();
    } else if (end == static_cast<int>(TServerWait::TEnd::Cancelled) &&
               now - e.CancelledAt >= kStopAbortAfterMs) {
        e.End = static_cast<int>(TServerWait::TEnd::Aborted);
        e.Breaker->AbortWait();
    }
}

void Watch() {
    // Sleeps until the first stop signal; from then on looks at the calls in progress.
    pollfd stop{StopSignalFd(), POLLIN, 0};
    while (StopSignal() == 0) ::poll(&stop, 1, stop.fd >= 0 ? -1 : 1000);
    // Once the first signal has come, this loop never ends; the detached thread runs for the rest
    // of the process.
    for (;;) {
        {
            // gLock stays held across every breaker call, so a TServerWait destructor waits here
            // until the pass ends. This is what keeps a breaker from being called after its wait
            // is gone.
            std::lock_guard<std::mutex> lock(gLock);
            const int64_t now = MonotonicMs();
            for (TServerWait::TEntry* e : gWaits) ActOn(*e, now);
        }
        timespec pause{0, kWatchEveryMs * 1000000L};
        ::nanosleep(&pause, nullptr);
    }
}

void StartWatcher() {
    // The stop signals go to the program's own threads, not to the watcher.
    sigset_t blocked, old;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &blocked, &old);
    try {
        std::thread(Watch).detach();
    } catch (const std::exception&) {
        // Without the watcher a stop waits for the call, as it did before; the run goes on.
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace

void NoteEndedWait(const std::string& text) {
    std::lock_guard<std::mutex> lock(gEndedLock);
    gEnded.push_back(text);
}

// Drops every noted text that occurs anywhere inside reported, so a noted text that was reported
// inside a longer message is not handed out again.
void ForgetEndedWaitsTold(const std::string& reported) {
    std::lock_guard<std::mutex> lock(gEndedLock);
    if (gEnded.empty()) return;
    gEnded.erase(
        std::remove_if(gEnded.begin(), gEnded.end(),
                       [&](const std::string& text) { return reported.find(text) != std::string::npos; }),
        gEnded.end());
}

std::vector<std::string> TakeEndedWaits() {
    std::lock_guard<std::mutex> lock(gEndedLock);
    std::vector<std::string> out;
    // The swap empties the list under the lock and hands out the texts in the order they were
    // noted.
    out.swap(gEnded);
    return out;
}

void SetServerKeepAlive(int socket) noexcept {
    if (socket < 0) return;
    int on = 1, idle = kKeepAliveIdleSeconds, interval = kKeepAliveIntervalSeconds, probes = kKeepAliveProbes;
    // A descriptor that is not a socket fails here and the TCP options are skipped; failures of
    // the three options below are ignored.
    if (::setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0) return;  // no socket
    ::setsockopt(socket, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(socket, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(socket, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
}

TServerWait::TServerWait(IServerWaitBreaker* breaker) {
    // Only a run with stop signals can be stopped during a wait.
    if (!breaker || !StopSignalsInstalled()) return;
    std::call_once(gWatcherStarted, StartWatcher);
    Entry.Breaker = breaker;
    Entry.Start = MonotonicMs();
    std::lock_guard<std::mutex> lock(gLock);
    gWaits.push_back(&Entry);
}

TServerWait::~TServerWait() {
    if (!Entry.Breaker) return;
    std::lock_guard<std::mutex> lock(gLock);
    gWaits.erase(std::remove(gWaits.begin(), gWaits.end(), &Entry), gWaits.end());
}

TServerWait::TEnd TServerWait::Ended() const { return static_cast<TEnd>(Entry.End.load()); }

std::string TServerWait::GivenUpText(const std::string& server, int64_t waitedMs, bool byStop) {
    // Rounds to the nearest second, with a minimum of one: 1499 ms gives "1 second", 1500 ms gives
    // "2 seconds", and 200 ms gives "1 second".
    const int64_t seconds = std::max<int64_t>(1, (waitedMs + 500) / 1000);
    std::string text = "The " + server + " did not answer for " + IntToStr(seconds) +
                       (seconds == 1 ? " second" : " seconds");
    if (byStop) text += "; the wait was ended after " + StopSignalName(StopSignal());
    return text;
}

void TServerWait::Rethrow(const EDatabaseError& e) const {
    // A bare throw rethrows the exception being handled, so this must be called inside the catch
    // block that caught e.
    if (Ended() == TEnd::None) throw;
    throw GivenUpError(e);
}

EDatabaseError TServerWait::GivenUpError(const EDatabaseError& e) const {
    const std::string server = Entry.Breaker ? Entry.Breaker->WaitServer() : std::string("server");
    // The time waited runs from the call's start, not from the signal; TargetUnusable is always
    // set, and ConnectionLost is also set when the watcher cut the connection.
    EDatabaseError out(GivenUpText(server, MonotonicMs() - Entry.Start, true) + ": " + e.Message(), e.Sql,
                       e.ErrorCode, e.SqlState);
    out.FailedRow = e.FailedRow;
    out.TransactionEnded = e.TransactionEnded;
    out.ConnectionLost = e.ConnectionLost || Ended() == TEnd::Aborted;
    out.CannotOpenFile = e.CannotOpenFile;
    out.TargetUnusable = true;
    return out;
}

}  // namespace quorlix
