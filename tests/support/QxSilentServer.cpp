/*
 * Runs a listener on a kernel-chosen loopback port with one worker thread that accepts each
 * connection, sends the optional greeting and then keeps the socket open without ever reading it.
 * The destructor wakes the worker through a pipe, joins it and only then closes the listener, the
 * pipe and every held socket, so Run never uses a closed descriptor; Accepted reads Held under
 * Lock while Run appends to it.
 */
#include "QxSilentServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <utility>

namespace quorlix::test {

TSilentServer::TSilentServer(std::string greeting) : Greeting(std::move(greeting)) {
    ListenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname below reads the chosen one back into a.
    a.sin_port = 0;
    socklen_t len = sizeof(a);
    if (ListenFd < 0 || ::bind(ListenFd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 ||
        ::listen(ListenFd, 64) != 0 || ::getsockname(ListenFd, reinterpret_cast<sockaddr*>(&a), &len) != 0 ||
        ::pipe2(WakeFd, O_CLOEXEC) != 0) {
        if (ListenFd >= 0) ::close(ListenFd);
        throw std::runtime_error("TSilentServer: cannot listen on 127.0.0.1");
    }
    ListenPort = ntohs(a.sin_port);
    // Started last, once both ListenFd and the wake pipe exist, since Run polls both.
    Worker = std::thread([this] { Run(); });
}

TSilentServer::~TSilentServer() {
    // One byte on the pipe makes poll in Run return with fds[1] ready, so the join does not wait
    // forever.
    char wake = 0;
    (void)!::write(WakeFd[1], &wake, 1);
    Worker.join();
    ::close(ListenFd);
    ::close(WakeFd[0]);
    ::close(WakeFd[1]);
    for (int fd : Held) ::close(fd);
}

size_t TSilentServer::Accepted() const {
    std::lock_guard<std::mutex> guard(Lock);
    return Held.size();
}

void TSilentServer::Run() {
    for (;;) {
        pollfd fds[2] = {{ListenFd, POLLIN, 0}, {WakeFd[0], POLLIN, 0}};
        // A failed poll, for example one interrupted by a signal, is simply retried.
        if (::poll(fds, 2, -1) < 0) continue;
        // The wake pipe wins over a pending connection, so nothing is accepted once the destructor
        // has begun.
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) continue;
        int fd = ::accept4(ListenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // A few bytes fit the socket's buffer: the write does not wait for the client.
        if (!Greeting.empty()) (void)!::send(fd, Greeting.data(), Greeting.size(), MSG_NOSIGNAL);
        std::lock_guard<std::mutex> guard(Lock);
        Held.push_back(fd);
    }
}

}  // namespace quorlix::test
