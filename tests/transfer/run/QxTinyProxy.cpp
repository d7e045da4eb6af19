#include "QxTinyProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "QxHttpTestServer.h"

extern char** environ;

namespace quorlix::test {

namespace {

// Readiness probe: true only when a TCP connect to loopback on the port succeeds right now.
bool Accepts(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

std::string TTinyProxy::Program() {
    const char* path = std::getenv("PATH");
    // The fallback folders come after PATH, so a tinyproxy found on PATH wins, and an unset PATH
    // still searches them.
    std::stringstream folders(std::string(path ? path : "") + ":/usr/bin:/usr/sbin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (folder.empty()) continue;
        const std::string candidate = folder + "/tinyproxy";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

TTinyProxy::TTinyProxy(const std::string& dir, const std::string& user, const std::string& password) {
    const std::string program = Program();
    if (program.empty()) {
        Error = "tinyproxy is not installed (scripts/setup installs it)";
        return;
    }
    PortNumber = THttpTestServer::ClosedPort();
    const std::string conf = dir + "/tinyproxy.conf";
    {
        std::ofstream out(conf);
        out << "Port " << PortNumber << "\nListen 127.0.0.1\nTimeout 30\nMaxClients 20\nAllow 127.0.0.1\n"
            << "LogLevel Info\nLogFile \"" << dir << "/tinyproxy.log\"\n";
        if (!user.empty()) out << "BasicAuth " << user << " " << password << "\n";
    }
    // argv points into the strings of args, so args must live until posix_spawn returns.
    std::vector<std::string> args = {program, "-d", "-c", conf};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&Pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        Pid = -1;
        Error = "cannot start " + program;
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Accepts(PortNumber)) {
        int status = 0;
        // If waitpid returns Pid, the child has already exited, so more waiting cannot help. The
        // blocking waitpid that follows reaps it either way.
        if (::waitpid(Pid, &status, WNOHANG) == Pid || std::chrono::steady_clock::now() > deadline) {
            ::kill(Pid, SIGKILL);
            ::waitpid(Pid, &status, 0);
            Pid = -1;
            Error = "tinyproxy did not come up on port " + std::to_string(PortNumber);
            return;
        }
        // At 20 ms a poll, the ten-second deadline allows roughly 500 probes.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

TTinyProxy::~TTinyProxy() {
    // Pid is -1 after a failed start, and kill(-1) would signal every process the user may signal.
    if (Pid <= 0) return;
    ::kill(Pid, SIGTERM);
    int status = 0;
    ::waitpid(Pid, &status, 0);
}

}  // namespace quorlix::test
