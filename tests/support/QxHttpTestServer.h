#pragma once
// A small HTTP/1.1 server on a free port of 127.0.0.1 for the tests of the HTTP client, the update
// check and the exception report: every request is recorded and answered by the test's handler,
// one connection at a time per thread, "Connection: close" after each answer. With a certificate it
// speaks HTTPS. Tests never talk to an outside address.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quorlix::test {

struct THttpTestRequest {
    std::string Method;
    std::string Target;  // as sent: a path with its query, or an absolute URL through a proxy
    std::string Path;    // Target up to "?"
    std::string Query;   // after "?"
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body;
    // The first header of that name (case ignored); empty when absent.
    std::string Header(const std::string& name) const;
    // The value of one key of the query (percent-decoded); empty when absent.
    std::string QueryValue(const std::string& key) const;
    // The fields of an application/x-www-form-urlencoded body, decoded, in order.
    std::vector<std::pair<std::string, std::string>> FormFields() const;
    // The parts of a multipart/form-data body: name, file name (empty for plain fields), content.
    struct TPart {
        std::string Name, FileName, ContentType, Content;
    };
    std::vector<TPart> MultipartParts() const;
};

struct THttpTestResponse {
    int Status = 200;
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body;
    // Close the connection without any answer.
    bool Drop = false;
    // Send the body slowly: TrickleBytes at a time, one piece every TrickleIntervalMs (0: all at
    // once), until it is sent, the client goes away or the server stops.
    size_t TrickleBytes = 0;
    int TrickleIntervalMs = 0;
};

// A certificate and key made for 127.0.0.1 (openssl on the PATH), in dir.
struct THttpTestCert {
    std::string CertFile, KeyFile;
    static THttpTestCert Make(const std::string& dir);
};

class THttpTestServer {
public:
    using THandler = std::function<THttpTestResponse(const THttpTestRequest&)>;
    // bindAddress: an IPv4 loopback address ("127.0.0.2" is one that clients do not exempt from
    // their proxy).
    explicit THttpTestServer(THandler handler, const THttpTestCert* tls = nullptr,
                             const std::string& bindAddress = "127.0.0.1");
    ~THttpTestServer();
    THttpTestServer(const THttpTestServer&) = delete;
    THttpTestServer& operator=(const THttpTestServer&) = delete;

    int Port() const { return PortNumber; }
    // "http://<address>:<port>" (or https) followed by path.
    std::string Url(const std::string& path = "") const;
    std::vector<THttpTestRequest> Requests() const;
    size_t RequestCount() const;

    // A port on which nothing listens (bound once, then closed).
    static int ClosedPort();

private:
    void AcceptLoop();
    void Serve(int fd);

    THandler Handler;
    struct TTls;
    std::unique_ptr<TTls> Tls;
    std::string Address;
    int ListenFd = -1;
    int PortNumber = 0;
    std::thread Acceptor;
    mutable std::mutex Lock;
    std::vector<std::thread> Workers;
    std::vector<THttpTestRequest> Recorded;
    bool Stopping = false;
    std::condition_variable StoppingCond;  // wakes the handlers that send slowly
};

// A gate a handler waits at until the test opens it (or the gate is destroyed).
class TTestGate {
public:
    ~TTestGate() { Open(); }
    void Open();
    // True when opened within timeoutMs.
    bool Wait(int timeoutMs);

private:
    std::mutex Lock;
    std::condition_variable Cond;
    bool IsOpen = false;
};

}  // namespace quorlix::test
