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
#include <string>

struct _mongoc_client_t;

namespace quorlix {

// Makes every connection of client (a mongoc_client_t, before its first command) such a stream
// (nothing with a client library that does not export its default way of connecting).
void WatchMongoReads(_mongoc_client_t* client);

// "The MongoDB server <host:port> did not answer for <n> seconds[; the wait was ended after
// SIGTERM]" when the latest read of this thread's streams was given up (else when another
// thread's was and nobody took it yet: a read-ahead's, told by the cursor's owner), else empty;
// cleared by the call.
std::string TakeGivenUpRead();

}  // namespace quorlix
