/*
 * A small HTTP/1.1 server for tests, plain or over TLS, listening on a free port of the given IPv4
 * address. One acceptor thread hands each connection to its own worker thread, which reads a
 * single request, records it, asks the handler for a response, writes it with "Connection: close"
 * (optionally trickled) and closes. Lock guards Stopping, Workers and Recorded, and StoppingCond
 * wakes trickling workers when the destructor stops the server. The request helpers decode
 * queries, form bodies and multipart bodies after the fact; TTestGate is a one-shot flag that
 * tests can open and wait on.
 */
#include "QxHttpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace quorlix::test {

namespace {

std::string Lower(std::string s) {
    // tolower gets the char as unsigned char, since a negative value other than EOF is undefined
    // for it.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string TrimText(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    // A text of blanks only becomes empty.
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

std::string PercentDecode(const std::string& s, bool plusIsSpace) {
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
        // Decodes only when two hex digits follow: "%41" gives "A", while "%4" at the end or "%zz"
        // stay as written.
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            r += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            r += (plusIsSpace && s[i] == '+') ? ' ' : s[i];
        }
    }
    return r;
}

std::vector<std::pair<std::string, std::string>> SplitPairs(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> r;
    size_t pos = 0;
    // Example: "a=1&b&c=%20" gives (a,"1"), (b,""), (c," "); empty text gives no pairs, and a
    // trailing '&' adds a final ("","").
    while (pos <= text.size() && !text.empty()) {
        size_t amp = text.find('&', pos);
        std::string piece = text.substr(pos, amp == std::string::npos ? std::string::npos : amp - pos);
        size_t eq = piece.find('=');
        r.emplace_back(PercentDecode(piece.substr(0, eq), true),
                       eq == std::string::npos ? std::string() : PercentDecode(piece.substr(eq + 1), true));
        if (amp == std::string::npos) break;
        pos = amp + 1;
    }
    return r;
}

// The value of attribute `key` in a header value such as `form-data; name="a"; filename="b"`.
std::string Attribute(const std::string& value, const std::string& key) {
    // The search runs on a lowered copy of the same length, so positions carry over to value and
    // the result keeps its case; key must be lowercase to match.
    std::string lower = Lower(value);
    size_t p = 0;
    while ((p = lower.find(key + "=", p)) != std::string::npos) {
        // A match must start the text or follow a blank or ';', so key "name" is not found inside
        // "filename=".
        if (p == 0 || lower[p - 1] == ' ' || lower[p - 1] == ';') {
            size_t v = p + key.size() + 1;
            if (v < value.size() && value[v] == '"') {
                // A quote with no closing quote takes the rest of the value.
                size_t end = value.find('"', v + 1);
                return value.substr(v + 1, end - v - 1);
            }
            size_t end = value.find(';', v);
            // An unquoted value runs to the next ';' and is trimmed.
            return TrimText(value.substr(v, end == std::string::npos ? std::string::npos : end - v));
        }
        ++p;
    }
    return {};
}

const char* Reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 204: return "No Content";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 307: return "Temporary Redirect";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        // Codes not listed get the phrase "Status".
        default: return "Status";
    }
}

}  // namespace

// ---- requests ----------------------------------------------------------------------------------

std::string THttpTestRequest::Header(const std::string& name) const {
    // Names compare without case; the first match wins and a missing header gives an empty text.
    for (const auto& [n, v] : Headers)
        if (Lower(n) == Lower(name)) return v;
    return {};
}

std::string THttpTestRequest::QueryValue(const std::string& key) const {
    // Keys and values are percent-decoded with '+' as a blank; an absent key and an empty value
    // both give "".
    for (const auto& [k, v] : SplitPairs(Query))
        if (k == key) return v;
    return {};
}

std::vector<std::pair<std::string, std::string>> THttpTestRequest::FormFields() const {
    return SplitPairs(Body);
}

std::vector<THttpTestRequest::TPart> THttpTestRequest::MultipartParts() const {
    std::vector<TPart> parts;
    // Without a boundary attribute the body yields no parts.
    std::string boundary = Attribute(Header("Content-Type"), "boundary");
    if (boundary.empty()) return parts;
    // Expects "--boundary CRLF headers CRLF CRLF content CRLF --boundary"; text before the first
    // delimiter is ignored, and a part whose header end or next delimiter is missing ends the
    // list.
    const std::string delim = "--" + boundary;
    size_t pos = Body.find(delim);
    while (pos != std::string::npos) {
        pos += delim.size();
        if (Body.compare(pos, 2, "--") == 0) break;  // the closing delimiter
        pos += 2;                                    // CR LF after the delimiter
        size_t headEnd = Body.find("\r\n\r\n", pos);
        if (headEnd == std::string::npos) break;
        std::string head = Body.substr(pos, headEnd - pos);
        size_t next = Body.find("\r\n" + delim, headEnd + 4);
        if (next == std::string::npos) break;
        TPart part;
        // The CRLF before the next delimiter belongs to the delimiter, not to the content.
        part.Content = Body.substr(headEnd + 4, next - headEnd - 4);
        size_t lineStart = 0;
        while (lineStart < head.size()) {
            size_t lineEnd = head.find("\r\n", lineStart);
            std::string line = head.substr(
                lineStart, lineEnd == std::string::npos ? std::string::npos : lineEnd - lineStart);
            size_t colon = line.find(':');
            if (colon != std::string::npos) {
                std::string name = Lower(TrimText(line.substr(0, colon)));
                std::string value = TrimText(line.substr(colon + 1));
                if (name == "content-disposition") {
                    part.Name = Attribute(value, "name");
                    part.FileName = Attribute(value, "filename");
                } else if (name == "content-type") {
                    part.ContentType = value;
                }
            }
            if (lineEnd == std::string::npos) break;
            lineStart = lineEnd + 2;
        }
        parts.push_back(std::move(part));
        // Skips that CRLF so pos points at the next delimiter, as it did on entry to the loop.
        pos = next + 2;
    }
    return parts;
}

// ---- certificate ---------------------------------------------------------------------------------

THttpTestCert THttpTestCert::Make(const std::string& dir) {
    THttpTestCert c{dir + "/cert.pem", dir + "/key.pem"};
    std::string cmd =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj "
        "/CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
        c.KeyFile + "' -out '" + c.CertFile + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("openssl could not make a test certificate");
    return c;
}

// ---- server ---------------------------------------------------------------------------------------

struct THttpTestServer::TTls {
    // Owned context, freed with the server.
    SSL_CTX* Ctx = nullptr;
    ~TTls() {
        if (Ctx) SSL_CTX_free(Ctx);
    }
};

namespace {
// Reads and writes either plain or through TLS.
struct TConn {
    // Not closed here: Serve frees Ssl and closes Fd.
    int Fd;
    SSL* Ssl = nullptr;
    ssize_t Read(char* buf, size_t n) {
        // A return of zero or less means the peer closed or an error occurred, on both paths.
        return Ssl ? SSL_read(Ssl, buf, static_cast<int>(n)) : ::read(Fd, buf, n);
    }
    bool WriteAll(const std::string& data) {
        // Loops because send and SSL_write may accept only part of the data.
        size_t done = 0;
        while (done < data.size()) {
            // A client that went away is a failed write, not a SIGPIPE (plain connections).
            ssize_t w = Ssl ? SSL_write(Ssl, data.data() + done, static_cast<int>(data.size() - done))
                            : ::send(Fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (w <= 0) return false;
            done += static_cast<size_t>(w);
        }
        return true;
    }
};
}  // namespace

THttpTestServer::THttpTestServer(THandler handler, const THttpTestCert* tls, const std::string& bindAddress)
    : Handler(std::move(handler)), Address(bindAddress) {
    // The TLS context is ready before the socket exists, so no connection can arrive without it.
    if (tls) {
        Tls = std::make_unique<TTls>();
        Tls->Ctx = SSL_CTX_new(TLS_server_method());
        if (!Tls->Ctx ||
            SSL_CTX_use_certificate_file(Tls->Ctx, tls->CertFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_use_PrivateKey_file(Tls->Ctx, tls->KeyFile.c_str(), SSL_FILETYPE_PEM) != 1)
            throw std::runtime_error("the test server cannot load its certificate");
    }
    ListenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(ListenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // Address must be a dotted IPv4 literal; host names are refused.
    if (::inet_pton(AF_INET, Address.c_str(), &addr.sin_addr) != 1)
        throw std::runtime_error("the test server cannot bind to " + Address);
    // Port 0 lets the kernel pick a free port, read back below into PortNumber.
    addr.sin_port = 0;
    if (::bind(ListenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(ListenFd, 16) != 0)
        throw std::runtime_error("the test server cannot listen");
    socklen_t len = sizeof addr;
    ::getsockname(ListenFd, reinterpret_cast<sockaddr*>(&addr), &len);
    PortNumber = ntohs(addr.sin_port);
    // Started last, once PortNumber is set and Url is valid.
    Acceptor = std::thread([this] { AcceptLoop(); });
}

THttpTestServer::~THttpTestServer() {
    {
        std::lock_guard<std::mutex> g(Lock);
        // Set under Lock so AcceptLoop and trickle waits see it consistently.
        Stopping = true;
    }
    StoppingCond.notify_all();
    ::shutdown(ListenFd, SHUT_RDWR);
    ::close(ListenFd);
    // The acceptor is joined before Workers is taken, so no worker can be added after the swap.
    Acceptor.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> g(Lock);
        workers.swap(Workers);
    }
    // Joined outside Lock, since workers take Lock themselves to record requests and to wait while
    // trickling.
    for (auto& t : workers) t.join();
}

std::string THttpTestServer::Url(const std::string& path) const {
    return std::string(Tls ? "https" : "http") + "://" + Address + ":" + std::to_string(PortNumber) + path;
}

std::vector<THttpTestRequest> THttpTestServer::Requests() const {
    std::lock_guard<std::mutex> g(Lock);
    // A copy under Lock, so workers can go on appending.
    return Recorded;
}

size_t THttpTestServer::RequestCount() const {
    std::lock_guard<std::mutex> g(Lock);
    return Recorded.size();
}

int THttpTestServer::ClosedPort() {
    // Binds a loopback socket to port 0, reads the port the kernel gave and closes it without
    // listening; nothing holds that port afterwards.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

void THttpTestServer::AcceptLoop() {
    for (;;) {
        // accept blocks outside Lock; Lock is then held while checking Stopping and adding a
        // worker, so the destructor's swap sees a complete list.
        int fd = ::accept(ListenFd, nullptr, nullptr);
        std::lock_guard<std::mutex> g(Lock);
        // Any accept failure ends the loop, including the one caused by closing ListenFd; a
        // connection accepted after stopping is closed unserved.
        if (fd < 0 || Stopping) {
            if (fd >= 0) ::close(fd);
            return;
        }
        Workers.emplace_back([this, fd] { Serve(fd); });
    }
}

void THttpTestServer::Serve(int fd) {
    TConn conn{fd};
    if (Tls) {
        conn.Ssl = SSL_new(Tls->Ctx);
        SSL_set_fd(conn.Ssl, fd);
        // A failed handshake closes the connection without recording anything.
        if (SSL_accept(conn.Ssl) != 1) {  // e.g. the client refused the certificate
            SSL_free(conn.Ssl);
            ::close(fd);
            return;
        }
    }
    std::string data;
    char buf[16384];
    size_t headEnd;
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
        ssize_t n = conn.Read(buf, sizeof buf);
        // If the peer stops before the blank line, nothing is recorded and no response is sent.
        if (n <= 0) break;
        data.append(buf, static_cast<size_t>(n));
    }
    if (headEnd != std::string::npos) {
        THttpTestRequest req;
        std::string head = data.substr(0, headEnd);
        size_t lineEnd = head.find("\r\n");
        std::string requestLine = head.substr(0, lineEnd);
        // Example: "GET /a?b=1 HTTP/1.1" gives Method "GET", Target "/a?b=1", Path "/a" and Query
        // "b=1".
        size_t sp1 = requestLine.find(' '), sp2 = requestLine.rfind(' ');
        req.Method = requestLine.substr(0, sp1);
        req.Target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
        size_t q = req.Target.find('?');
        req.Path = req.Target.substr(0, q);
        if (q != std::string::npos) req.Query = req.Target.substr(q + 1);
        size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
        while (pos < head.size()) {
            size_t e = head.find("\r\n", pos);
            std::string line = head.substr(pos, e == std::string::npos ? std::string::npos : e - pos);
            size_t colon = line.find(':');
            if (colon != std::string::npos)
                req.Headers.emplace_back(TrimText(line.substr(0, colon)), TrimText(line.substr(colon + 1)));
            if (e == std::string::npos) break;
            pos = e + 2;
        }
        // Starts with the body bytes that arrived with the header.
        req.Body = data.substr(headEnd + 4);
        // A missing or non-numeric Content-Length reads as 0, so only the bytes already received
        // form the body.
        size_t length = static_cast<size_t>(std::atoll(req.Header("Content-Length").c_str()));
        while (req.Body.size() < length) {
            ssize_t n = conn.Read(buf, sizeof buf);
            if (n <= 0) break;
            req.Body.append(buf, static_cast<size_t>(n));
        }
        {
            std::lock_guard<std::mutex> g(Lock);
            // Recorded before the handler runs, so Requests shows the request while the response
            // is still being made.
            Recorded.push_back(req);
        }
        // The handler runs outside Lock; without a handler the default response is sent.
        THttpTestResponse resp = Handler ? Handler(req) : THttpTestResponse{};
        // Drop closes the connection without any reply.
        if (!resp.Drop) {
            std::string out = "HTTP/1.1 " + std::to_string(resp.Status) + " " + Reason(resp.Status) + "\r\n";
            bool hasLength = false;
            for (const auto& [n, v] : resp.Headers) {
                out += n + ": " + v + "\r\n";
                if (Lower(n) == "content-length") hasLength = true;
            }
            // Content-Length is added unless the handler gave one.
            if (!hasLength) out += "Content-Length: " + std::to_string(resp.Body.size()) + "\r\n";
            out += "Connection: close\r\n\r\n";
            // With TrickleBytes 0 the whole response goes in one write.
            if (resp.TrickleBytes == 0) {
                out += resp.Body;
                conn.WriteAll(out);
            } else if (conn.WriteAll(out)) {
                // Headers first, then chunks of TrickleBytes with a wait after each; 10 bytes at 4
                // go as 4, 4 and 2.
                for (size_t at = 0; at < resp.Body.size(); at += resp.TrickleBytes) {
                    if (!conn.WriteAll(resp.Body.substr(at, resp.TrickleBytes))) break;
                    std::unique_lock<std::mutex> g(Lock);
                    // The wait ends early once Stopping is set, so the destructor need not wait
                    // out the trickle.
                    if (StoppingCond.wait_for(g, std::chrono::milliseconds(resp.TrickleIntervalMs),
                                              [this] { return Stopping; }))
                        break;
                }
            }
        }
    }
    if (conn.Ssl) {
        // Sends the TLS close notification before the socket is shut down and closed.
        SSL_shutdown(conn.Ssl);
        SSL_free(conn.Ssl);
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

// ---- gate -------------------------------------------------------------------------------------------

void TTestGate::Open() {
    std::lock_guard<std::mutex> g(Lock);
    // The flag stays set, so any later Wait returns at once.
    IsOpen = true;
    Cond.notify_all();
}

bool TTestGate::Wait(int timeoutMs) {
    std::unique_lock<std::mutex> g(Lock);
    // True when the gate is or becomes open within timeoutMs, false on timeout; the predicate
    // guards against spurious wakeups.
    return Cond.wait_for(g, std::chrono::milliseconds(timeoutMs), [this] { return IsOpen; });
}

}  // namespace quorlix::test
