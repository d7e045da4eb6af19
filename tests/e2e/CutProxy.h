#pragma once
// A TCP proxy in front of a database server that loses the answer to one statement: it forwards
// everything both ways until the client has sent the nth statement whose bytes hold the trigger
// text ("COMMIT", "insert into"), lets the server carry it out, and closes both connections as
// soon as the server starts to answer, without forwarding the answer. The server has done the
// work (the commit happened); the client never hears of it. An empty trigger cuts nothing.
//
// Frozen instead (freeze): the nth such statement never reaches the server, and nothing more goes
// either way on that connection until the proxy ends; the client waits for an answer that does
// not come, as from a server that stopped.
//
// Frozen by volume instead (FreezeAfterClientBytes, before the client connects): the first client
// bytes beyond that many on one connection never reach the server, and the connection freezes as
// above - for a protocol whose statements cannot be told by their text (an encrypted wire). The
// proxy then takes client bytes into a small receive buffer only, so that a client that goes on
// sending soon blocks in its write, as against a server that reads no more.
//
// Cut inside the answer instead (CutInsideAnswer, before the client connects): the client gets the
// first half of the first part of the answer, then the connection ends, as when a server dies
// while it answers.
//
// Down for good (StayDown, before the client connects): once the connection is cut (or frozen),
// every later connection is closed at once (or frozen as it comes), as a server that was killed
// (or stopped) refuses (or ignores) the retries of its clients too.
//
// Slow instead (DelayEachMessage, before the client connects): every chunk the client sends waits
// that many milliseconds before it goes on to the server, as through a network that takes that
// long one way, or a server that takes its time over each command; nothing is cut. The chunks of
// one connection keep their order; other connections and the server's answers are not held up
// meanwhile.
//
// With refuseEncryption the proxy stands for a PostgreSQL server without SSL: it answers the
// client's SSL (or GSS encryption) request at the start of a connection with "N" itself, as such a
// server does, and forwards the rest, so the server behind it sees a plain connection.
//
// With HideMysqlTls (before the client connects) the proxy stands for a MariaDB or MySQL server
// without TLS: the server's greeting reaches the client without the capability CLIENT_SSL, as such
// a server sends it.
#include <atomic>
#include <string>
#include <thread>

namespace quorlix::test {

class TCutProxy {
public:
    TCutProxy(const std::string& host, int port, std::string trigger, int nth, bool freeze = false,
              bool refuseEncryption = false);
    ~TCutProxy();
    TCutProxy(const TCutProxy&) = delete;
    TCutProxy& operator=(const TCutProxy&) = delete;

    // The loopback port clients connect to.
    int Port() const { return ListenPort; }
    // The connection was cut (or frozen).
    bool Cut() const { return CutDone; }
    void CutInsideAnswer() { HalfAnswer = true; }
    void FreezeAfterClientBytes(size_t bytes) { FreezeAt = bytes; }
    void DelayEachMessage(int milliseconds) { DelayMs = milliseconds; }
    void StayDown() { Down = true; }
    void HideMysqlTls() { HideTls = true; }

private:
    void Loop();

    std::string Host;
    int ServerPort;
    std::string Trigger;
    int Nth;
    bool Freeze;
    bool RefuseEncryption;
    int Listener = -1;
    int ListenPort = 0;
    int WakeRead = -1, WakeWrite = -1;
    std::atomic<bool> CutDone{false};
    std::atomic<bool> HalfAnswer{false};
    std::atomic<size_t> FreezeAt{0};
    std::atomic<int> DelayMs{0};
    std::atomic<bool> Down{false};
    std::atomic<bool> HideTls{false};
    std::thread Worker;
};

}  // namespace quorlix::test
