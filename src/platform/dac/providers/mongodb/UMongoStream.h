#pragma once
// The streams of a MongoDB client as the program reads them: each connection the client makes is
// the client library's own stream (TCP, TLS) inside one of ours, which waits for the server in
// short slices, so that a read can be given up while it waits:
// - once a stop signal has come, as every wait for a server (platform/dac/UServerWait.h): the read
//   ends as a failed read of the stream, and the cursor or command with it;
// - at the client's socket timeout (socketTimeoutMS), as the library's own stream would.
// Either way the failure raised for it names the server and how long it was waited on
// (TakeGivenUpRead). A server that is gone is noticed by the keepalive the library sets on its
// sockets.
#include <atomic>
#include <functional>
#include <string>

struct _mongoc_client_t;

namespace quorlix {

// Makes every connection of client (a mongoc_client_t, before its first command) such a stream
// (nothing with a client library that does not export its default way of connecting).
void WatchMongoReads(_mongoc_client_t* client);

// The streams of a client that reads beside a connection's own work (a count while the rows are
// read): watched as above, and besides given up at once when Abandon turns true (the one who
// waits for the answer no longer does). A read of theirs that is given up is not told (the
// caller knows what it gave up; TakeGivenUpRead of other threads, and the ended waits of a stop,
// never hold it). Owned by the caller, who keeps it until the client is destroyed.
struct TMongoSideWatch {
    _mongoc_client_t* Client = nullptr;
    std::atomic<bool> Abandon{false};
};
void WatchMongoSideReads(TMongoSideWatch& watch);

// While an object lives, before(): is called on its thread before each message that thread's
// watched streams send (a command, a getMore), before the answer is waited for. One at a time on a
// thread; before() must not use the client.
class TMongoBeforeSend {
public:
    explicit TMongoBeforeSend(const std::function<void()>& before);
    ~TMongoBeforeSend();
    TMongoBeforeSend(const TMongoBeforeSend&) = delete;
    TMongoBeforeSend& operator=(const TMongoBeforeSend&) = delete;

private:
    const std::function<void()>* Outer;
};

// "The MongoDB server <host:port> did not answer for <n> seconds[; the wait was ended after
// SIGTERM]" when the latest read of this thread's streams was given up (else when another
// thread's was and nobody took it yet: a read-ahead's, told by the cursor's owner), else empty;
// cleared by the call.
std::string TakeGivenUpRead();

}  // namespace quorlix
