#pragma once
// Waits for a server that a stop ends. A run without a window stops at a row boundary on the first
// SIGINT or SIGTERM (UStopSignal.h); a call that waits for a server then (a statement behind a
// lock, a server that stopped answering, a read of the next documents) would hold the stop for as
// long as the server takes, without limit. Every such call of a connection whose kind can end it
// is a TServerWait: once a stop signal has come, a watcher thread gives the call
// kStopCancelAfterMs (counted from the signal, or from the call's start when it began later) to
// end on its own - a row in flight is written as between rows - then asks the server to cancel
// it, and kStopAbortAfterMs after that cuts the connection, which ends any call at once.
//
// Without a stop signal nothing is ended: a slow server (a lock wait of minutes) is waited on as
// long as it takes; a server that is gone is noticed by the connection's keepalive (each
// provider's connect sets it).
//
// Threads: a TServerWait lives on the thread that makes the call; the breaker's calls run on the
// watcher's thread while that call is in progress, never once the TServerWait is destroyed.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dac/UDBError.h"

namespace quorlix {

// How long a call may still go on once a stop signal came before it is cancelled, and how long
// after the cancel before its connection is cut.
constexpr int kStopCancelAfterMs = 2000;
constexpr int kStopAbortAfterMs = 3000;
// How long a breaker's cancel request (CancelWait) may take: a request that a server or network
// that stopped answering holds is given up after this, so that the cut comes on time.
constexpr int kStopCancelRequestMs = 2000;

// The keepalive of a connection to a server: after this many seconds without traffic the system
// probes the peer, every kKeepAliveIntervalSeconds, and gives the connection up after
// kKeepAliveProbes probes without an answer - a server that is gone (a host switched off, a
// network cut) is noticed within two minutes, while a live server that takes its time (a lock
// wait) answers the probes and is waited on.
constexpr int kKeepAliveIdleSeconds = 60;
constexpr int kKeepAliveIntervalSeconds = 10;
constexpr int kKeepAliveProbes = 6;
// Sets that keepalive on a connected TCP socket (nothing for another descriptor).
void SetServerKeepAlive(int socket) noexcept;

// Reads a stop ended whose failure may never reach the user (a read ahead of the rows on a thread
// of its own, whose failure nobody takes once the stop closed the source): each as GivenUpText
// says it. NoteEndedWait adds one; ForgetEndedWaitsTold removes those a reported text holds (the
// failure was told after all); TakeEndedWaits hands the rest out, oldest first, and empties the
// list. Any thread.
void NoteEndedWait(const std::string& text);
void ForgetEndedWaitsTold(const std::string& reported);
std::vector<std::string> TakeEndedWaits();

// What ends a wait of one connection from another thread (the connection stays in place while
// its call runs).
class IServerWaitBreaker {
public:
    virtual ~IServerWaitBreaker() = default;
    // The server as messages name it: "PostgreSQL server 127.0.0.1:5432".
    virtual std::string WaitServer() const = 0;
    // Asks the server to end what the call waits for; the call then returns with the server's
    // refusal and the connection stays usable. A kind that cannot ask leaves it to AbortWait.
    // Gives its request up after a bound of its own (about kStopCancelRequestMs: timeouts of the
    // request, or a wait for it) whatever the server does: the watcher makes the calls of all
    // waits one after another, so a request that hung would hold off every cut.
    virtual void CancelWait() noexcept = 0;
    // Cuts the connection: the call returns at once, the connection lost.
    virtual void AbortWait() noexcept = 0;
};

class TServerWait {
public:
    enum class TEnd { None, Cancelled, Aborted };

    // A call that waits for the server of breaker begins; a null breaker registers nothing (the
    // wait cannot be ended).
    explicit TServerWait(IServerWaitBreaker* breaker);
    ~TServerWait();
    TServerWait(const TServerWait&) = delete;
    TServerWait& operator=(const TServerWait&) = delete;

    // What the watcher did to the call so far.
    TEnd Ended() const;
    // The failure of a call whose wait was ended: "The <server> did not answer for <n> seconds; the
    // wait was ended after SIGTERM: " + e's message, with e's statement and codes, TargetUnusable
    // set (a retry would only wait again) and ConnectionLost when the connection was cut.
    EDatabaseError GivenUpError(const EDatabaseError& e) const;
    // In the handler of e, the failure of the call: raises e again, or GivenUpError(e) when the
    // wait was ended.
    [[noreturn]] void Rethrow(const EDatabaseError& e) const;
    // "The <server> did not answer for <n> seconds" (+ "; the wait was ended after SIGTERM" when
    // the watcher ended it): the message of a wait that was given up.
    static std::string GivenUpText(const std::string& server, int64_t waitedMs, bool byStop);

    // The watcher's record of a call (registered while Breaker is set).
    struct TEntry {
        IServerWaitBreaker* Breaker = nullptr;  // not owned
        int64_t Start = 0;                      // monotonic milliseconds
        std::atomic<int> End{0};                // a TEnd
        int64_t CancelledAt = 0;                // the watcher's
    };

private:
    TEntry Entry;
};

}  // namespace quorlix
