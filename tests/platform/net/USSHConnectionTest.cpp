// The SSH tunnel against the sshd that scripts/services/sshd starts: logons, host keys, forwarding.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "QxTestEnv.h"
#include "platform/net/USSHConnection.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix::test {

namespace {

// A loopback TCP listener on a free port; -1 when none can be had.
int Listen(int& port, const char* address = "127.0.0.1") {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, address, &a.sin_addr);
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return -1;
    }
    socklen_t len = sizeof(a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

int ConnectTo(const char* address, int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, address, &a.sin_addr);
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// An echo server on 127.0.0.1: every connection gets back what it sends, until it closes its side.
class TEchoServer {
public:
    TEchoServer() {
        ListenFd = Listen(Port);
        Worker = std::thread([this] { Run(); });
    }
    ~TEchoServer() {
        Stop = true;
        ::shutdown(ListenFd, SHUT_RDWR);
        Worker.join();
        for (auto& t : Clients) t.join();
        ::close(ListenFd);
    }
    int Port = 0;

private:
    void Run() {
        while (!Stop) {
            pollfd p{ListenFd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            int fd = ::accept(ListenFd, nullptr, nullptr);
            if (fd < 0) continue;
            Clients.emplace_back([fd] {
                char buf[65536];
                for (;;) {
                    ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
                    if (n <= 0) break;
                    for (ssize_t done = 0; done < n;) {
                        ssize_t w = ::send(fd, buf + done, static_cast<size_t>(n - done), MSG_NOSIGNAL);
                        if (w <= 0) break;
                        done += w;
                    }
                }
                ::close(fd);
            });
        }
    }
    int ListenFd = -1;
    std::atomic<bool> Stop{false};
    std::thread Worker;
    std::vector<std::thread> Clients;
};

// Sends data through fd (from a thread of its own, so both directions flow) and reads back as many
// bytes; the received text.
std::string RoundTrip(int fd, const std::string& data) {
    std::thread writer([&] {
        for (size_t done = 0; done < data.size();) {
            ssize_t w = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (w <= 0) break;
            done += static_cast<size_t>(w);
        }
    });
    std::string got;
    char buf[65536];
    while (got.size() < data.size()) {
        ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
    }
    writer.join();
    return got;
}

class SSHTunnel : public ::testing::Test {
protected:
    void SetUp() override { QX_REQUIRE_SERVICE("SSH"); }
    // A tunnel to the test server with its key store in a fresh folder that already trusts it.
    void Configure(TSSHConnection& ssh, bool trustServer = true) {
        ssh.Host = ServiceVar("SSH", "HOST");
        ssh.Port = StrToInt(ServiceVar("SSH", "PORT"));
        ssh.UserName = ServiceVar("SSH", "USER");
        ssh.KeyStoragePath = Store.Path().string();
        if (!ServiceVar("SSH", "PASSWORD").empty()) {
            ssh.AuthKind = "Password";
            ssh.Password = ServiceVar("SSH", "PASSWORD");
        } else {
            ssh.AuthKind = "PublicKey";
            ssh.KeyFile = ServiceVar("SSH", "KEY");
        }
        ssh.LocalPort = FreePort();
        if (trustServer) WriteKnownHost(ServiceVar("SSH", "HOSTKEY"));
    }
    void WriteKnownHost(const std::string& keyLine) {
        std::ofstream(Store.File("ssh_known_hosts")) << ServerName() << " " << keyLine << "\n";
    }
    std::string ServerName() const {
        return "[" + ServiceVar("SSH", "HOST") + "]:" + ServiceVar("SSH", "PORT");
    }
    static int FreePort() {
        int port = 0;
        int fd = Listen(port);
        ::close(fd);
        return port;
    }
    TTempDir Store;
};

}  // namespace

TEST_F(SSHTunnel, ForwardsBothWaysForSeveralClientsOnLoopbackOnly) {
    TEchoServer echo;
    TSSHConnection ssh;
    Configure(ssh);
    ssh.DestHost = "127.0.0.1";
    ssh.DestPort = echo.Port;
    const int first = ssh.LocalPort;
    ssh.OpenTunnel();
    EXPECT_TRUE(ssh.IsTunnelOpen());
    EXPECT_EQ(ssh.LocalPort, first);

    // Several megabytes each way: the SSH window and the pending buffer must not stall.
    std::string big(3 * 1024 * 1024 + 17, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 23);
    int a = ConnectTo("127.0.0.1", ssh.LocalPort);
    int b = ConnectTo("127.0.0.1", ssh.LocalPort);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_EQ(RoundTrip(b, "hello"), "hello");
    EXPECT_EQ(RoundTrip(a, big), big);
    EXPECT_EQ(RoundTrip(b, "again"), "again");
    // The client closes its side: the forwarded connection ends and the server's end closes too.
    ::shutdown(a, SHUT_WR);
    char c;
    EXPECT_EQ(::recv(a, &c, 1, 0), 0);
    ::close(a);
    ::close(b);

    // The local end is bound to 127.0.0.1 only: another loopback address is refused.
    const int other = ConnectTo("127.0.0.2", ssh.LocalPort);
    EXPECT_LT(other, 0);
    if (other >= 0) ::close(other);

    ssh.CloseTunnel();
    EXPECT_FALSE(ssh.IsTunnelOpen());
    EXPECT_LT(ConnectTo("127.0.0.1", ssh.LocalPort), 0);
}

TEST_F(SSHTunnel, DestinationIsNamedAsTheSSHServerSeesIt) {
    TEchoServer echo;
    TSSHConnection ssh;
    Configure(ssh);
    ssh.DestHost = "localhost";  // the SSH host itself
    ssh.DestPort = echo.Port;
    ssh.OpenTunnel();
    int fd = ConnectTo("127.0.0.1", ssh.LocalPort);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(RoundTrip(fd, "via localhost"), "via localhost");
    ::close(fd);
}

TEST_F(SSHTunnel, PublicKeyLogon) {
    TEchoServer echo;
    TSSHConnection ssh;
    Configure(ssh);
    ssh.AuthKind = "PublicKey";
    ssh.KeyFile = ServiceVar("SSH", "KEY");
    ssh.Password.clear();
    ssh.DestHost = "127.0.0.1";
    ssh.DestPort = echo.Port;
    ssh.OpenTunnel();
    int fd = ConnectTo("127.0.0.1", ssh.LocalPort);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(RoundTrip(fd, "key"), "key");
    ::close(fd);
}

TEST_F(SSHTunnel, WrongPasswordAndMissingKeyFileAreReported) {
    if (ServiceVar("SSH", "PASSWORD").empty()) GTEST_SKIP() << "the test server has no password login";
    TSSHConnection ssh;
    Configure(ssh);
    ssh.Password = "wrong-" + ssh.Password;
    try {
        ssh.OpenTunnel();
        FAIL() << "a wrong password logged on";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("SSH authentication of user " + ssh.UserName), std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(ssh.IsTunnelOpen());
    ssh.AuthKind = "PublicKey";
    ssh.KeyFile = Store.File("no_such_key");
    try {
        ssh.OpenTunnel();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Can not read the SSH private key file " + ssh.KeyFile + ".");
    }
}

TEST_F(SSHTunnel, UnknownKeyIsAskedOnceThenStoredByHostAndPort) {
    TSSHConnection ssh;
    Configure(ssh, false);
    ssh.DestHost = "127.0.0.1";
    ssh.DestPort = 9;

    // No handler: refused.
    EXPECT_THROW(ssh.OpenTunnel(), Exception);

    int asked = 0;
    TSSHServerKeyInfo seen;
    ssh.OnUnknownServerKey = [&](const TSSHServerKeyInfo& key) {
        ++asked;
        seen = key;
        return false;
    };
    try {
        ssh.OpenTunnel();
        FAIL() << "a declined key connected";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("was not accepted"), std::string::npos) << e.what();
    }
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(seen.Name, ServerName());
    EXPECT_EQ(seen.Fingerprint, ServiceVar("SSH", "FINGERPRINT"));
    EXPECT_EQ(seen.KeyType, "ssh-ed25519");
    EXPECT_EQ(seen.Bits, 256);
    EXPECT_FALSE(std::filesystem::exists(ssh.KnownHostsFile()) &&
                 ReadWholeFile(ssh.KnownHostsFile()).find("ssh-ed25519") != std::string::npos);

    ssh.OnUnknownServerKey = [&](const TSSHServerKeyInfo&) {
        ++asked;
        return true;
    };
    ssh.OpenTunnel();
    EXPECT_TRUE(ssh.IsTunnelOpen());
    EXPECT_EQ(asked, 2);
    ssh.CloseTunnel();
    const std::string stored = ReadWholeFile(ssh.KnownHostsFile());
    EXPECT_NE(stored.find(ServiceVar("SSH", "HOSTKEY").substr(12)), std::string::npos) << stored;

    // Known now: never asked again.
    ssh.OpenTunnel();
    EXPECT_EQ(asked, 2);
}

TEST_F(SSHTunnel, ChangedKeyIsRefusedAndNotStored) {
    TSSHConnection ssh;
    Configure(ssh, false);
    // Another server's key under this server's name and port.
    const std::string otherKey =
        "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIADh4dFbIRoduqx9UmpIO6FmpKAe5agIwfsPRAV/HVvJ";
    WriteKnownHost(otherKey);
    const std::string before = ReadWholeFile(ssh.KnownHostsFile());
    bool asked = false;
    ssh.OnUnknownServerKey = [&](const TSSHServerKeyInfo&) {
        asked = true;
        return true;
    };
    try {
        ssh.OpenTunnel();
        FAIL() << "a changed key connected";
    } catch (const Exception& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("differs from the key stored for it"), std::string::npos) << m;
        EXPECT_NE(m.find(ServiceVar("SSH", "FINGERPRINT")), std::string::npos) << m;
    }
    EXPECT_FALSE(asked);
    EXPECT_FALSE(ssh.IsTunnelOpen());
    EXPECT_EQ(ReadWholeFile(ssh.KnownHostsFile()), before);

    // The same key stored for another port of the same host does not count for this one.
    std::ofstream(ssh.KnownHostsFile())
        << "[" << ServiceVar("SSH", "HOST") << "]:1 " << ServiceVar("SSH", "HOSTKEY") << "\n";
    asked = false;
    ssh.OpenTunnel();
    EXPECT_TRUE(asked);
}

TEST_F(SSHTunnel, ThreeBindsThenTheRaisedPortIsKept) {
    // Three ports in a row taken by someone else.
    int base = 0;
    std::vector<int> taken;
    for (int tries = 0; tries < 50 && taken.size() < 3; ++tries) {
        for (int fd : taken) ::close(fd);
        taken.clear();
        base = FreePort();
        for (int i = 0; i < 3; ++i) {
            int port = base + i;
            int fd = Listen(port);
            if (fd < 0) break;
            taken.push_back(fd);
        }
    }
    ASSERT_EQ(taken.size(), 3u);
    TSSHConnection ssh;
    Configure(ssh);
    ssh.DestHost = "127.0.0.1";
    ssh.DestPort = 9;
    ssh.LocalPort = base;
    try {
        ssh.OpenTunnel();
        FAIL() << "bound a taken port";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Can not use SSH tunneling: bind listen port error.");
    }
    EXPECT_EQ(ssh.LocalPort, base + 3);
    EXPECT_FALSE(ssh.IsTunnelOpen());
    for (int fd : taken) ::close(fd);

    // The next attempt starts at the raised port (another test running at the same time may hold
    // that port, so it may move on within its three tries).
    ssh.OpenTunnel();
    EXPECT_GE(ssh.LocalPort, base + 3);
    EXPECT_LE(ssh.LocalPort, base + 5);
}

TEST(SSHTunnelOffline, UnreachableServerIsReported) {
    TSSHConnection ssh;
    ssh.Host = "127.0.0.1";
    int port = 0;
    int fd = Listen(port);
    ::close(fd);  // nobody listens there now
    ssh.Port = port;
    ssh.Timeout = 5;
    try {
        ssh.OpenTunnel();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind(
                      "Can not connect to SSH server 127.0.0.1:" + IntToStr(port) + ": ", 0),
                  0u)
            << e.what();
    }
    EXPECT_FALSE(ssh.IsTunnelOpen());
    ssh.CloseTunnel();  // closing a closed tunnel is harmless
}

}  // namespace quorlix::test
