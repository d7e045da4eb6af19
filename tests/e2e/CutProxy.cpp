#include "CutProxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <vector>

namespace quorlix::test {

namespace {

int ConnectTo(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
    int fd = -1;
    for (addrinfo* a = found; a; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) break;
        ::close(fd);
        fd = -1;
    }
    freeaddrinfo(found);
    if (fd >= 0) {
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    return fd;
}

bool SendAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

struct TPair {
    int Client = -1, Server = -1;
    std::string Tail;       // the last bytes from the client, for a trigger split across reads
    bool CutArmed = false;  // the nth trigger went to the server: its answer is dropped
    bool Frozen = false;    // the nth trigger was held back: nothing goes either way any more
    bool Started = false;   // the client sent more than requests for encryption
    size_t FromClient = 0;  // bytes the client sent
    bool Greeted = false;   // the server's first bytes went to the client
    // DelayEachMessage: the chunks the client sent, on their way, each with the time it goes on.
    std::deque<std::pair<std::chrono::steady_clock::time_point, std::string>> Delayed;
    void Close() {
        if (Client >= 0) ::close(Client);
        if (Server >= 0) ::close(Server);
        Client = Server = -1;
    }
};

// A PostgreSQL SSLRequest or GSSENCRequest: length 8, then the code 80877103 or 80877104.
bool IsEncryptionRequest(const char* data, size_t size) {
    static const unsigned char kSsl[8] = {0, 0, 0, 8, 0x04, 0xD2, 0x16, 0x2F};
    return size >= 8 && std::memcmp(data, kSsl, 7) == 0 &&
           (static_cast<unsigned char>(data[7]) == 0x2F || static_cast<unsigned char>(data[7]) == 0x30);
}

// Clears CLIENT_SSL in a MariaDB or MySQL server's greeting (protocol 10): the packet header, the
// protocol byte, the server's version up to its NUL, the thread id, eight bytes of the scramble and
// a filler byte, then the lower two bytes of the capabilities. Assumes the greeting arrived whole.
void ClearMysqlTlsCapability(char* data, size_t size) {
    constexpr unsigned kClientSsl = 0x0800;
    if (size < 5 || static_cast<unsigned char>(data[4]) != 10) return;
    const void* end = std::memchr(data + 5, 0, size - 5);
    if (!end) return;
    const size_t caps = static_cast<size_t>(static_cast<const char*>(end) - data) + 1 + 4 + 8 + 1;
    if (caps + 2 > size) return;
    data[caps + 1] = static_cast<char>(static_cast<unsigned char>(data[caps + 1]) & ~(kClientSsl >> 8));
}

}  // namespace

TCutProxy::TCutProxy(const std::string& host, int port, std::string trigger, int nth, bool freeze,
                     bool refuseEncryption)
    : Host(host),
      ServerPort(port),
      Trigger(std::move(trigger)),
      Nth(nth),
      Freeze(freeze),
      RefuseEncryption(refuseEncryption) {
    Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (Listener < 0 || ::bind(Listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(Listener, 16) != 0 || ::getsockname(Listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::runtime_error("TCutProxy: cannot listen");
    ListenPort = ntohs(addr.sin_port);
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0) throw std::runtime_error("TCutProxy: no pipe");
    WakeRead = wake[0];
    WakeWrite = wake[1];
    Worker = std::thread([this] { Loop(); });
}

TCutProxy::~TCutProxy() {
    const char c = 0;
    (void)!::write(WakeWrite, &c, 1);
    Worker.join();
    ::close(WakeRead);
    ::close(WakeWrite);
    ::close(Listener);
}

void TCutProxy::Loop() {
    std::vector<TPair> pairs;
    int seen = 0;
    char buf[65536];
    using TClock = std::chrono::steady_clock;
    for (;;) {
        // The chunks that are due go on; the poll wakes for the next one that will be.
        int timeout = -1;
        const TClock::time_point now = TClock::now();
        for (TPair& p : pairs) {
            while (p.Server >= 0 && !p.Delayed.empty() && p.Delayed.front().first <= now) {
                if (!SendAll(p.Server, p.Delayed.front().second.data(), p.Delayed.front().second.size())) {
                    p.Close();
                    break;
                }
                p.Delayed.pop_front();
            }
            if (p.Client >= 0 && !p.Delayed.empty()) {
                const auto wait =
                    std::chrono::duration_cast<std::chrono::milliseconds>(p.Delayed.front().first - now);
                const int ms = static_cast<int>(std::max<int64_t>(1, wait.count() + 1));
                timeout = timeout < 0 ? ms : std::min(timeout, ms);
            }
        }
        std::vector<pollfd> fds{{WakeRead, POLLIN, 0}, {Listener, POLLIN, 0}};
        for (const TPair& p : pairs) {
            // A frozen pair is left out (poll skips negative descriptors): its bytes stay where they are.
            fds.push_back({p.Frozen ? -1 : p.Client, POLLIN, 0});
            fds.push_back({p.Frozen ? -1 : p.Server, POLLIN, 0});
        }
        if (::poll(fds.data(), fds.size(), timeout) < 0) continue;
        if (fds[0].revents) break;
        if (fds[1].revents & POLLIN) {
            const int client = ::accept4(Listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0 && Down && CutDone) {
                if (Freeze) {
                    // Held open and never answered.
                    TPair p;
                    p.Client = client;
                    p.Frozen = true;
                    pairs.push_back(p);
                } else {
                    ::close(client);
                }
            } else if (client >= 0) {
                if (FreezeAt > 0) {
                    // A small receive buffer: once frozen, the proxy holds little of what the client
                    // still sends, and the client's writes block soon, as against a server that
                    // stopped reading.
                    const int size = 64 * 1024;
                    ::setsockopt(client, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
                }
                TPair p;
                p.Client = client;
                p.Server = ConnectTo(Host, ServerPort);
                if (p.Server < 0)
                    ::close(client);
                else
                    pairs.push_back(p);
            }
            continue;  // the poll set changed
        }
        for (size_t i = 0; i < pairs.size(); ++i) {
            TPair& p = pairs[i];
            const short fromClient = fds[2 + 2 * i].revents, fromServer = fds[3 + 2 * i].revents;
            if (fromClient & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = ::recv(p.Client, buf, sizeof buf, 0);
                // libpq sends a request for encryption alone, in one chunk, and waits for the answer.
                if (n == 8 && RefuseEncryption && !p.Started && IsEncryptionRequest(buf, 8)) {
                    if (!SendAll(p.Client, "N", 1)) p.Close();
                    continue;
                }
                p.Started = true;
                if (n <= 0) {
                    p.Close();
                    continue;
                }
                p.FromClient += static_cast<size_t>(n);
                if (FreezeAt > 0 && p.FromClient > FreezeAt) {
                    p.Frozen = true;
                    CutDone = true;
                    continue;
                }
                if (!Trigger.empty()) {
                    std::string window = p.Tail + std::string(buf, static_cast<size_t>(n));
                    bool armed = false;
                    for (size_t at = window.find(Trigger); at != std::string::npos;
                         at = window.find(Trigger, at + Trigger.size()))
                        if (++seen == Nth) armed = true;
                    p.Tail = window.size() >= Trigger.size()
                                 ? window.substr(window.size() - Trigger.size() + 1)
                                 : window;
                    if (armed && Freeze) {
                        p.Frozen = true;
                        CutDone = true;
                        continue;
                    }
                    p.CutArmed = p.CutArmed || armed;
                }
                if (DelayMs > 0 || !p.Delayed.empty()) {
                    // Held without holding the other connections (or this one's answers) up.
                    p.Delayed.emplace_back(TClock::now() + std::chrono::milliseconds(DelayMs.load()),
                                           std::string(buf, static_cast<size_t>(n)));
                } else if (!SendAll(p.Server, buf, static_cast<size_t>(n))) {
                    p.Close();
                    continue;
                }
            }
            if (p.Client >= 0 && (fromServer & (POLLIN | POLLHUP | POLLERR))) {
                const ssize_t n = ::recv(p.Server, buf, sizeof buf, 0);
                if (n > 0 && p.CutArmed) {
                    // The server carried the statement out and answers: the answer is lost (or
                    // cut in two). Cut is told before the client can see the connection end.
                    if (HalfAnswer) SendAll(p.Client, buf, static_cast<size_t>(n) / 2);
                    CutDone = true;
                    p.Close();
                    continue;
                }
                if (n > 0 && HideTls && !p.Greeted) ClearMysqlTlsCapability(buf, static_cast<size_t>(n));
                p.Greeted = true;
                if (n <= 0 || !SendAll(p.Client, buf, static_cast<size_t>(n))) p.Close();
            }
        }
        std::vector<TPair> open;
        for (const TPair& p : pairs)
            if (p.Client >= 0) open.push_back(p);
        pairs.swap(open);
    }
    for (TPair& p : pairs) p.Close();
}

}  // namespace quorlix::test
