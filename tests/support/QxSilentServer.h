#pragma once
// A server that never answers: a listener on a free port of 127.0.0.1 that accepts every
// connection and then neither reads nor writes until it is destroyed (or, given a greeting, writes
// that first and then nothing). It stands for a database, MongoDB or SSH server that has hung after
// taking the connection, or after its first words (or a port held by something that is not the
// server), so a client's connect, handshake and login waits can be shown to end.
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quorlix::test {

class TSilentServer {
public:
    // greeting: bytes written to each connection right after it is taken.
    explicit TSilentServer(std::string greeting = std::string());
    // Closes the listener and every accepted connection (the clients then see the peer close).
    ~TSilentServer();
    TSilentServer(const TSilentServer&) = delete;
    TSilentServer& operator=(const TSilentServer&) = delete;

    std::string Host() const { return "127.0.0.1"; }
    int Port() const { return ListenPort; }
    // Connections taken so far.
    size_t Accepted() const;

private:
    void Run();

    int ListenFd = -1;
    int WakeFd[2] = {-1, -1};  // written by the destructor to end Run
    int ListenPort = 0;
    std::string Greeting;
    mutable std::mutex Lock;
    std::vector<int> Held;  // accepted connections, kept open and silent
    std::thread Worker;
};

}  // namespace quorlix::test
