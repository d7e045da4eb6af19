/*
 * Runs an SSH local port forward with libssh. OpenTunnel connects, checks the host key against a
 * known-hosts file, authenticates, binds a loopback listener and starts a worker thread running
 * Loop. Loop polls a wake pipe, the listener, each client socket and the session socket. Accept
 * opens a forwarding channel for each new client, and Pump moves bytes both ways, buffering server
 * data in TForward::ToSocket. After OpenTunnel succeeds only the worker touches the session; Close
 * wakes the worker through the pipe, joins it, and only then frees the listener and session.
 */
#include "platform/net/USSHConnection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <libssh/libssh.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

// Name of the known-hosts file inside KeyStoragePath; it is used only when that path is set.
constexpr const char* kKnownHostsFileName = "ssh_known_hosts";
// Size of the stack buffer Pump uses for each socket receive and each channel read.
constexpr size_t kChunk = 32 * 1024;
// Bytes from the server kept for a slow local client before the channel is no longer read (the
// SSH window then holds the server back).
constexpr size_t kMaxPending = 1024 * 1024;
// How long poll waits when the last round moved nothing, so a dropped session is still noticed by
// ssh_is_connected within about this interval when no descriptor fires.
constexpr int kIdlePollMs = 200;

// Gives "unknown error" for a null session or an empty message, so every exception text carries
// some reason.
std::string SessionError(ssh_session session) {
    const char* e = session ? ssh_get_error(session) : nullptr;
    return e && *e ? std::string(e) : std::string("unknown error");
}

// Standard base64 (the public-key blob of the known-hosts form).
std::string DecodeBase64(const std::string& text) {
    // Shifts six bits at a time into value and emits a byte whenever eight or more are held; "="
    // padding and any other non-alphabet character are skipped. For "TWFu" the held bits reach 12,
    // 10 and 8 on the second, third and fourth characters, giving three bytes. Only the low bits
    // of value are read, so losing its high bits does no harm.
    std::string out;
    unsigned value = 0;
    int bits = 0;
    for (char c : text) {
        int d;
        if (c >= 'A' && c <= 'Z')
            d = c - 'A';
        else if (c >= 'a' && c <= 'z')
            d = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            d = c - '0' + 52;
        else if (c == '+')
            d = 62;
        else if (c == '/')
            d = 63;
        else
            continue;
        value = (value << 6) | static_cast<unsigned>(d);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((value >> bits) & 0xFF));
        }
    }
    return out;
}

// The bits of the n-th SSH string/mpint of a key blob (RSA: e then n; DSA: p first).
int MpintBits(const std::string& blob, int index) {
    // Each item is a 4-byte big-endian length followed by that many bytes; next returns false when
    // the length or the body runs past the end, and the result is then 0.
    size_t pos = 0;
    auto next = [&](std::string& item) {
        if (pos + 4 > blob.size()) return false;
        const auto* p = reinterpret_cast<const unsigned char*>(blob.data() + pos);
        const size_t len = (size_t(p[0]) << 24) | (size_t(p[1]) << 16) | (size_t(p[2]) << 8) | size_t(p[3]);
        pos += 4;
        if (pos + len > blob.size()) return false;
        item = blob.substr(pos, len);
        pos += len;
        return true;
    };
    std::string item;
    if (!next(item)) return 0;  // the key type name
    // Skips index further items after the type name, so index 0 yields the first number and index
    // 1 the second.
    for (int i = 0; i <= index; ++i)
        if (!next(item)) return 0;
    // Leading zero bytes, which an mpint adds when the top bit is set, are dropped before
    // counting; an empty or all-zero number gives 0.
    size_t first = 0;
    while (first < item.size() && item[first] == 0) ++first;
    if (first == item.size()) return 0;
    // For a 257-byte RSA modulus starting 00 80, first is 1, (257-1-1)*8 gives 2040, and the 0x80
    // byte adds 8, giving 2048.
    int bits = static_cast<int>((item.size() - first - 1) * 8);
    for (unsigned char top = static_cast<unsigned char>(item[first]); top; top >>= 1) ++bits;
    return bits;
}

int KeyBits(ssh_key key) {
    // Curve keys have fixed sizes. RSA and DSA are measured from the exported public blob, using n
    // (the second number) for RSA and p (the first) for DSA. Any other type, or a failed export,
    // gives 0.
    switch (ssh_key_type(key)) {
        case SSH_KEYTYPE_ED25519:
        case SSH_KEYTYPE_SK_ED25519: return 256;
        case SSH_KEYTYPE_ECDSA_P256:
        case SSH_KEYTYPE_SK_ECDSA: return 256;
        case SSH_KEYTYPE_ECDSA_P384: return 384;
        case SSH_KEYTYPE_ECDSA_P521: return 521;
        case SSH_KEYTYPE_RSA:
        case SSH_KEYTYPE_DSS: {
            char* b64 = nullptr;
            if (ssh_pki_export_pubkey_base64(key, &b64) != SSH_OK || !b64) return 0;
            const std::string blob = DecodeBase64(b64);
            ssh_string_free_char(b64);
            return MpintBits(blob, ssh_key_type(key) == SSH_KEYTYPE_RSA ? 1 : 0);
        }
        default: return 0;
    }
}

// One local client and its channel.
struct TForward {
    int Fd = -1;
    // Opened by Accept; the destructor closes and frees it, so erasing a forward from Loop's list
    // releases both the channel and the client socket.
    ssh_channel Channel = nullptr;
    std::string ToSocket;     // from the server, not yet sent to the client
    bool SocketEof = false;   // the client closed its sending side
    bool ChannelEof = false;  // the server side closed its sending side
    // Set once the client socket's sending side was shut down, so shutdown runs only once.
    bool ShutWr = false;
    // Loop removes forwards with this flag at the end of the round.
    bool Dead = false;

    ~TForward() {
        if (Channel) {
            ssh_channel_close(Channel);
            ssh_channel_free(Channel);
        }
        if (Fd >= 0) ::close(Fd);
    }
};

}  // namespace

struct TSSHConnection::TImpl {
    ssh_session Session = nullptr;
    int ListenFd = -1;
    // Loop polls the read end; Close writes one byte to the write end to make Loop return.
    int WakeFd[2] = {-1, -1};
    std::thread Worker;
    // Cleared by the worker when the session drops and read by the caller's thread in
    // IsTunnelOpen, hence atomic.
    std::atomic<bool> SessionUp{false};
    std::string DestHost;
    int DestPort = 0;

    void Loop();
    void Accept(std::vector<std::unique_ptr<TForward>>& forwards);
    bool Pump(TForward& f, short revents);
    void Close();
};

void TSSHConnection::TImpl::Accept(std::vector<std::unique_ptr<TForward>>& forwards) {
    sockaddr_in peer{};
    socklen_t len = sizeof(peer);
    // Nonblocking, so Pump's recv and send never stall the loop.
    int fd = ::accept4(ListenFd, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    auto f = std::make_unique<TForward>();
    f->Fd = fd;
    // Returning destroys f, which closes fd, so a client that arrives after the session dropped is
    // disconnected at once.
    if (!SessionUp) return;  // the client sees the connection closed
    f->Channel = ssh_channel_new(Session);
    if (!f->Channel || ssh_channel_open_forward(f->Channel, DestHost.c_str(), DestPort, "127.0.0.1",
                                                ntohs(peer.sin_port)) != SSH_OK) {
        // The SSH server could not reach the destination: the client sees the connection closed.
        if (!ssh_is_connected(Session)) SessionUp = false;
        // f is destroyed here, releasing the channel if one was created and closing the client
        // socket.
        return;
    }
    forwards.push_back(std::move(f));
}

// Moves what is ready in both directions; false when nothing moved.
bool TSSHConnection::TImpl::Pump(TForward& f, short revents) {
    // Loop uses moved to decide whether to poll again without waiting.
    bool moved = false;
    char buf[kChunk];
    // POLLHUP and POLLERR also lead to recv, so a closed or failed client shows up as 0 or an
    // error instead of being polled forever.
    if (!f.SocketEof && (revents & (POLLIN | POLLHUP | POLLERR))) {
        ssize_t n = ::recv(f.Fd, buf, sizeof(buf), 0);
        if (n > 0) {
            moved = true;
            size_t done = 0;
            // ssh_channel_write may take fewer bytes than offered, so the loop repeats until the
            // whole received chunk is on the channel.
            while (done < static_cast<size_t>(n)) {
                int w = ssh_channel_write(f.Channel, buf + done, static_cast<uint32_t>(n - done));
                if (w == SSH_ERROR) {
                    f.Dead = true;
                    return true;
                }
                done += static_cast<size_t>(w);
            }
        } else if (n == 0) {
            moved = true;
            f.SocketEof = true;
            // A client half-close becomes a channel EOF, while data from the server keeps flowing
            // until the server closes too.
            ssh_channel_send_eof(f.Channel);
        } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            f.Dead = true;
            return true;
        }
    }
    // Reads what the channel has now, but stops once ToSocket reaches kMaxPending.
    while (!f.ChannelEof && f.ToSocket.size() < kMaxPending) {
        int n = ssh_channel_read_nonblocking(f.Channel, buf, sizeof(buf), 0);
        if (n > 0) {
            moved = true;
            f.ToSocket.append(buf, static_cast<size_t>(n));
        } else if (n == SSH_EOF || (n == 0 && ssh_channel_is_eof(f.Channel))) {
            moved = true;
            f.ChannelEof = true;
        } else if (n < 0) {
            f.Dead = true;
            return true;
        } else {
            break;
        }
    }
    if (!f.ToSocket.empty()) {
        // Sends once per round, and the rest waits in ToSocket while Loop asks for POLLOUT.
        // MSG_NOSIGNAL turns a closed client into an error instead of SIGPIPE.
        ssize_t n = ::send(f.Fd, f.ToSocket.data(), f.ToSocket.size(), MSG_NOSIGNAL);
        if (n > 0) {
            moved = true;
            f.ToSocket.erase(0, static_cast<size_t>(n));
        } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            f.Dead = true;
            return true;
        }
    }
    // The server's EOF reaches the client as a write shutdown only after every buffered byte was
    // sent, so no data is cut off.
    if (f.ChannelEof && f.ToSocket.empty() && !f.ShutWr) {
        ::shutdown(f.Fd, SHUT_WR);
        f.ShutWr = true;
        moved = true;
    }
    // The forward ends when both sides reached EOF with nothing left to deliver, or when the
    // channel was closed.
    if (f.ToSocket.empty() && ((f.SocketEof && f.ChannelEof) || ssh_channel_is_closed(f.Channel)))
        f.Dead = true;
    return moved;
}

void TSSHConnection::TImpl::Loop() {
    std::vector<std::unique_ptr<TForward>> forwards;
    std::vector<pollfd> fds;
    bool moved = false;
    for (;;) {
        fds.clear();
        // fds keeps a fixed layout: index 0 is the wake pipe, 1 the listener, 2+i forward i, and
        // the session socket last when it is added.
        fds.push_back({WakeFd[0], POLLIN, 0});
        fds.push_back({ListenFd, POLLIN, 0});
        // The session socket is watched only while some channel may be read; otherwise a readable
        // socket that nobody reads would wake the loop without end.
        bool readable = false;
        for (auto& f : forwards) {
            short ev = 0;
            if (!f->SocketEof) ev |= POLLIN;
            if (!f->ToSocket.empty()) ev |= POLLOUT;
            if (!f->ChannelEof && f->ToSocket.size() < kMaxPending) readable = true;
            fds.push_back({f->Fd, ev, 0});
        }
        const int sessionFd = ssh_get_fd(Session);
        if (readable && sessionFd >= 0) fds.push_back({sessionFd, POLLIN, 0});
        // After a round that moved data, poll does not wait, so further channel data is pumped at
        // once; otherwise it sleeps up to kIdlePollMs. A poll failure other than EINTR stops the
        // loop.
        if (::poll(fds.data(), fds.size(), moved ? 0 : kIdlePollMs) < 0 && errno != EINTR) break;
        // Any event on the wake pipe ends the loop, because Close has written to it and is waiting
        // in join.
        if (fds[0].revents) break;
        moved = false;
        for (size_t i = 0; i < forwards.size(); ++i) {
            // Every forward is pumped, even with no events on its socket, because server data
            // arrives through the session socket rather than the client's.
            if (Pump(*forwards[i], fds[2 + i].revents)) moved = true;
        }
        std::erase_if(forwards, [](const std::unique_ptr<TForward>& f) { return f->Dead; });
        // Accepting happens after pumping, because fds has entries only for the forwards that
        // existed when it was built.
        if (fds[1].revents & POLLIN) {
            Accept(forwards);
            moved = true;
        }
        // A lost session drops every forward, closing the clients. The loop keeps running, so
        // later clients are accepted and closed by Accept until Close stops it.
        if (!ssh_is_connected(Session)) {
            SessionUp = false;
            forwards.clear();
        }
    }
    forwards.clear();
}

void TSSHConnection::TImpl::Close() {
    // Joining the worker before the descriptors and session are released keeps it from using them
    // after they are freed.
    if (Worker.joinable()) {
        const char stop = 1;
        while (::write(WakeFd[1], &stop, 1) < 0 && errno == EINTR) {}
        Worker.join();
    }
    for (int& fd : WakeFd) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    if (ListenFd >= 0) ::close(ListenFd);
    ListenFd = -1;
    // Also frees a session left by a failed OpenTunnel, where no worker was started.
    if (Session) {
        ssh_disconnect(Session);
        ssh_free(Session);
        Session = nullptr;
    }
    SessionUp = false;
}

// --- TSSHConnection ---------------------------------------------------------------------------

TSSHConnection::TSSHConnection() : Impl(std::make_unique<TImpl>()) {}

// Stops the worker before Impl is destroyed, because the worker's lambda refers to Impl.
TSSHConnection::~TSSHConnection() { CloseTunnel(); }

std::string TSSHConnection::KnownHostsFile() const {
    return KeyStoragePath.empty() ? std::string()
                                  : IncludeTrailingPathDelimiter(KeyStoragePath) + kKnownHostsFileName;
}

// True from a successful OpenTunnel until CloseTunnel runs or the worker sees the session drop.
bool TSSHConnection::IsTunnelOpen() const { return Impl->Worker.joinable() && Impl->SessionUp; }

void TSSHConnection::CloseTunnel() { Impl->Close(); }

void TSSHConnection::OpenTunnel() {
    CloseTunnel();  // no earlier session or listener stays open
    TImpl& s = *Impl;
    const int port = Port > 0 ? Port : 22;
    // If anything below throws, this guard runs CloseTunnel and frees the half-built session,
    // listener and pipe; Done is set only after the worker has started.
    struct TCloseOnFailure {
        TSSHConnection* Owner;
        bool Done = false;
        ~TCloseOnFailure() {
            if (!Done) Owner->CloseTunnel();
        }
    } guard{this};

    s.Session = ssh_new();
    if (!s.Session) throw Exception("Can not create an SSH session.");
    // Without a store, /dev/null serves as both known-hosts files, so no server key is ever found
    // there.
    const std::string knownHosts = KeyStoragePath.empty() ? std::string("/dev/null") : KnownHostsFile();
    // A Timeout of 0 or less means 15 seconds.
    long timeout = Timeout > 0 ? Timeout : 15;
    int processConfig = 0;
    ssh_options_set(s.Session, SSH_OPTIONS_HOST, Host.c_str());
    ssh_options_set(s.Session, SSH_OPTIONS_PORT, &port);
    if (!UserName.empty()) ssh_options_set(s.Session, SSH_OPTIONS_USER, UserName.c_str());
    ssh_options_set(s.Session, SSH_OPTIONS_TIMEOUT, &timeout);
    // Only our own settings and key store count, not the user's ssh configuration or system files.
    ssh_options_set(s.Session, SSH_OPTIONS_PROCESS_CONFIG, &processConfig);
    ssh_options_set(s.Session, SSH_OPTIONS_KNOWNHOSTS, knownHosts.c_str());
    ssh_options_set(s.Session, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, knownHosts.c_str());

    // libssh ends the connect and the exchange of versions and keys after the timeout; a server
    // that took the connection and never answered is told apart from one that refused.
    const auto started = std::chrono::steady_clock::now();
    if (ssh_connect(s.Session) != SSH_OK) {
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        // A failure after at least 90% of the timeout counts as no answer. With 15 seconds,
        // waited*10 >= 135000 means 13.5 s or more.
        if (waited.count() * 10 >= timeout * 1000 * 9)
            throw Exception(Format("The SSH server %s:%d did not answer in time (waited %d seconds): %s",
                                   Host, port, static_cast<int>(timeout), SessionError(s.Session)));
        throw Exception(
            Format("Can not connect to SSH server %s:%d: %s", Host, port, SessionError(s.Session)));
    }

    // Server key.
    TSSHServerKeyInfo info;
    // Uses the same naming as known-hosts entries, e.g. "[host]:2222" off port 22, so messages
    // match the stored entry.
    info.Name = port == 22 ? Host : "[" + Host + "]:" + IntToStr(port);
    {
        ssh_key key = nullptr;
        if (ssh_get_server_publickey(s.Session, &key) != SSH_OK)
            throw Exception(
                Format("Can not read the key of SSH server %s: %s", info.Name, SessionError(s.Session)));
        unsigned char* hash = nullptr;
        size_t hashLen = 0;
        // If hashing fails, the fingerprint stays empty and the key check below still runs.
        if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &hashLen) == 0) {
            char* fp = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, hashLen);
            if (fp) {
                info.Fingerprint = fp;
                ssh_string_free_char(fp);
            }
            ssh_clean_pubkey_hash(&hash);
        }
        const char* type = ssh_key_type_to_char(ssh_key_type(key));
        info.KeyType = type ? type : "";
        info.Bits = KeyBits(key);
        ssh_key_free(key);
    }
    // The server key is checked before any credentials are sent.
    switch (ssh_session_is_known_server(s.Session)) {
        case SSH_KNOWN_HOSTS_OK: break;
        case SSH_KNOWN_HOSTS_CHANGED:
        case SSH_KNOWN_HOSTS_OTHER:
            throw Exception(
                Format("The key of SSH server %s (%s %s) differs from the key stored for it; the connection "
                       "is refused. "
                       "If the server's key was changed on purpose, remove its entry from %s.",
                       info.Name, info.KeyType, info.Fingerprint, KnownHostsFile()));
        case SSH_KNOWN_HOSTS_UNKNOWN:
        case SSH_KNOWN_HOSTS_NOT_FOUND:
            // A handler may also throw its own exception, which the guard handles like any other
            // failure.
            if (!OnUnknownServerKey)
                throw Exception(
                    Format("The key of SSH server %s (%s %s) is not known; the connection is refused.",
                           info.Name, info.KeyType, info.Fingerprint));
            if (!OnUnknownServerKey(info))
                throw Exception(Format(
                    "The key of SSH server %s was not accepted; the connection is refused.", info.Name));
            // The accepted key is written only when a store folder is set; otherwise it is
            // accepted for this connection alone.
            if (!KeyStoragePath.empty()) {
                ForceDirectories(ExcludeTrailingPathDelimiter(KeyStoragePath), 0700);
                if (ssh_session_update_known_hosts(s.Session) != SSH_OK)
                    throw Exception(Format("Can not store the key of SSH server %s in %s: %s", info.Name,
                                           KnownHostsFile(), SessionError(s.Session)));
            }
            break;
        default:
            throw Exception(
                Format("Can not check the key of SSH server %s: %s", info.Name, SessionError(s.Session)));
    }

    // Authentication.
    int rc;
    // Must match "Password" exactly. Any other text means public-key authentication, from KeyFile
    // or else the agent and default identities, with Password as the passphrase.
    if (AuthKind == "Password") {
        rc = ssh_userauth_password(s.Session, nullptr, Password.c_str());
    } else if (!KeyFile.empty()) {
        ssh_key key = nullptr;
        if (ssh_pki_import_privkey_file(KeyFile.c_str(), Password.empty() ? nullptr : Password.c_str(),
                                        nullptr, nullptr, &key) != SSH_OK)
            throw Exception(Format("Can not read the SSH private key file %s.", KeyFile));
        rc = ssh_userauth_publickey(s.Session, nullptr, key);
        ssh_key_free(key);
    } else {
        rc = ssh_userauth_publickey_auto(s.Session, nullptr, Password.empty() ? nullptr : Password.c_str());
    }
    if (rc != SSH_AUTH_SUCCESS)
        throw Exception(Format("SSH authentication of user %s at %s failed: %s", UserName, info.Name,
                               SessionError(s.Session)));

    s.DestHost = DestHost.empty() ? Host : DestHost;
    s.DestPort = DestPort;

    // Local end: loopback only, three ports tried.
    for (int attempt = 0; attempt < 3 && s.ListenFd < 0; ++attempt) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) break;
        int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(LocalPort));
        if (LocalPort > 0 && LocalPort < 65536 &&
            ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 && ::listen(fd, 16) == 0) {
            s.ListenFd = fd;
        } else {
            ::close(fd);
            ++LocalPort;
        }
    }
    if (s.ListenFd < 0) throw Exception("Can not use SSH tunneling: bind listen port error.");
    // The pipe is nonblocking, so Close's write cannot hang.
    if (::pipe2(s.WakeFd, O_CLOEXEC | O_NONBLOCK) != 0)
        throw Exception(Format("Can not start the SSH tunnel: %s", std::string(std::strerror(errno))));
    // Set before the thread starts, so IsTunnelOpen is true as soon as OpenTunnel returns.
    s.SessionUp = true;
    // The worker captures s by reference; the destructor's CloseTunnel joins it before Impl goes
    // away.
    s.Worker = std::thread([&s] { s.Loop(); });
    guard.Done = true;
}

}  // namespace quorlix
