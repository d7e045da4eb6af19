#pragma once
// The bound of a connect. A server that takes the connection and then never answers (hung, or a
// port held by something that is not the server) must not hold the caller - in the window, its
// only thread - for as long as the operating system keeps the socket open: every provider ends its
// connect, the protocol's handshake and the login within the bound and then raises NoAnswerError,
// which names the server. The bound is the connect's only: no statement of the open session is
// cut by it.
//
// The bound is the provider option "ConnectionTimeout" (seconds) when the connection sets one,
// else kDefaultConnectTimeout; a kind whose connection string has a setting of its own (MongoDB's
// connectTimeoutMS) uses that one.
#include <chrono>
#include <string>

#include "platform/dac/UDBError.h"

namespace quorlix {

class TStringList;

constexpr int kDefaultConnectTimeout = 15;  // seconds

// The option "ConnectionTimeout" when it holds a positive whole number of seconds, else
// kDefaultConnectTimeout.
int ConnectTimeoutSeconds(const TStringList* options);

// host ":" port as messages name a server ("[" IPv6 address "]:" port); an empty host is
// "localhost", a port of 0 or less is left out (a host list names its ports itself).
std::string ServerAddress(const std::string& host, int port);

// "The server <server> did not answer in time (waited <n> seconds)." - with ": " and the client's
// own text in place of the full stop when there is one.
EDatabaseError NoAnswerError(const std::string& server, int milliseconds,
                             const std::string& clientText = std::string());

// The clock of one connect attempt against its bound.
class TConnectDeadline {
public:
    explicit TConnectDeadline(int milliseconds);
    int Milliseconds() const { return Bound; }
    // Milliseconds left until the bound (0 once it has passed).
    int Remaining() const;
    // True when the attempt has used up its bound: a client that gives up on its own timer (the
    // bound handed to it) ends at about that time, so a failure after nine tenths of the bound is
    // the client giving up waiting, not an answer of the server.
    bool UsedUp() const;

private:
    std::chrono::steady_clock::time_point Start;
    int Bound;
};

}  // namespace quorlix
