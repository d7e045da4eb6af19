#pragma once
// An HTTP and HTTPS client over libcurl: GET to memory or to a file, POST of URL-encoded or multipart
// form data, with time-outs, a redirect limit, an optional proxy and a progress hook that can stop a
// request.
//
// Contract:
// - Everything runs on the calling thread. A blocking call drives its transfer in steps of at most
//   50 ms and calls OnWait between the steps, so a window can pump its messages while it waits;
//   Start returns a transfer that the caller polls instead (Poll never blocks).
// - TLS certificates and host names are always verified (CAFile replaces the system's store when
//   set). Only http and https are spoken, redirects included.
// - Without a proxy of its own, the client takes the proxy of the environment (http_proxy,
//   https_proxy, no_proxy); loopback addresses never go through a proxy.
// - A status code is a result, never an error: every response with a status comes back. Failures to
//   get any response (name look-up, connect, TLS, time-out, a stalled transfer, too many
//   redirects, stopped) raise EHttpError.
// - A body that goes to a file is written to FileName + ".part" and renamed to FileName only when
//   the final status is 2xx; otherwise the file is left untouched and the part file removed.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/USysUtils.h"

namespace quorlix {

// A request that brought no response. Aborted() tells a request stopped by Abort or by the
// progress hook; Timeout() one that ran out of time.
class EHttpError : public Exception {
public:
    EHttpError(const std::string& message, int curlCode, bool aborted, bool timeout)
        : Exception(message), CurlCode(curlCode), AbortedFlag(aborted), TimeoutFlag(timeout) {}
    int CurlCode;
    bool Aborted() const { return AbortedFlag; }
    bool Timeout() const { return TimeoutFlag; }

private:
    bool AbortedFlag;
    bool TimeoutFlag;
};

struct THttpProxy {
    std::string Host;  // empty: no proxy of our own
    std::string Port;  // text as settings keep it; empty means the proxy's default (1080)
    std::string User;
    std::string Password;  // never logged or put into a message
    bool Enabled() const { return !Host.empty(); }
};

struct THttpOptions {
    std::string UserAgent = "Quorlix";
    // 0 means no limit. The connect time-out covers name look-up, TCP and TLS set-up.
    long ConnectTimeoutMs = 10000;
    long TimeoutMs = 0;
    // A transfer that moves fewer than StallBytesPerSec bytes a second, on average, for
    // StallTimeoutSec seconds is ended as stalled (an EHttpError with Timeout(), whose text says
    // so); 0 in either: never. A server that only trickles (a few bytes a second) is a stall too.
    long StallTimeoutSec = 60;
    long StallBytesPerSec = 1024;
    bool FollowRedirects = true;
    int MaxRedirects = 10;
    THttpProxy Proxy;
    std::string CAFile;  // a PEM bundle that replaces the system's certificates when set
};

// One part of a multipart form that carries a file's content.
struct THttpFilePart {
    std::string Name;         // the form field's name
    std::string FileName;     // the local file, read when the request is sent
    std::string ContentType;  // empty: application/octet-stream
};

using THttpFields = std::vector<std::pair<std::string, std::string>>;

struct THttpRequest {
    enum class TKind { Get, PostForm, PostMultipart };
    TKind Kind = TKind::Get;
    std::string Url;
    THttpFields Fields;                // the form fields of a POST, in order
    std::vector<THttpFilePart> Files;  // the file parts of a multipart POST
    std::string BodyFileName;          // the response body goes to this file instead of Body
};

struct THttpResponse {
    int StatusCode = 0;
    std::string Body;                  // empty when the body went to a file
    std::vector<std::string> Headers;  // the final response's header lines, without the status line
    std::string EffectiveUrl;          // the address that answered (after redirects)
    int RedirectCount = 0;
    int64_t ContentLength = -1;  // announced by the final response; -1 when unknown
    bool IsSuccess() const { return StatusCode >= 200 && StatusCode < 300; }
    // The value of the first header of that name (case ignored), trimmed; empty when absent.
    std::string Header(const std::string& name) const;
};

// Bytes received so far and the announced length of the body (-1 while unknown). Return false to
// stop the request.
using THttpProgress = std::function<bool(int64_t received, int64_t total)>;

// One request in flight. Owned by the caller; freeing it stops the request.
class THttpTransfer {
public:
    ~THttpTransfer();
    THttpTransfer(const THttpTransfer&) = delete;
    THttpTransfer& operator=(const THttpTransfer&) = delete;

    // Moves the request on without blocking; true once it has ended (then Result is ready).
    bool Poll();
    // Waits at most timeoutMs for activity on the request's sockets, then returns.
    void Wait(int timeoutMs);
    bool Done() const;
    // The response; raises the request's EHttpError when it brought none. Only once Done.
    THttpResponse Result();
    // Stops the request at its next step (safe from the progress hook and from other threads).
    void Abort();

private:
    friend class THttpClient;
    struct TImpl;
    explicit THttpTransfer(std::unique_ptr<TImpl> impl);
    std::unique_ptr<TImpl> Impl;
};

class THttpClient {
public:
    THttpClient() = default;
    explicit THttpClient(THttpOptions options) : Options(std::move(options)) {}

    THttpOptions Options;
    THttpProgress OnProgress;
    // Called about every 50 ms while a blocking call waits.
    std::function<void()> OnWait;

    THttpResponse Get(const std::string& url);
    THttpResponse GetToFile(const std::string& url, const std::string& fileName);
    THttpResponse PostForm(const std::string& url, const THttpFields& fields);
    THttpResponse PostMultipart(const std::string& url, const THttpFields& fields,
                                const std::vector<THttpFilePart>& files);
    // Runs any request to its end (blocking, see OnWait).
    THttpResponse Perform(const THttpRequest& request);
    // Starts a request that the caller polls; OnProgress and Options are copied into it.
    std::unique_ptr<THttpTransfer> Start(const THttpRequest& request);

    // Stops the blocking call that runs now (from OnWait, OnProgress or another thread).
    void Abort() { AbortRequested = true; }

private:
    std::atomic<bool> AbortRequested{false};
};

// Form fields as "application/x-www-form-urlencoded" text (every byte outside A-Z a-z 0-9 - . _ ~
// percent-encoded).
std::string UrlEncodeFields(const THttpFields& fields);
// One text percent-encoded the same way (for query strings).
std::string UrlEncode(const std::string& text);

}  // namespace quorlix
