/*
 * Runs HTTP requests through libcurl, one easy handle inside its own multi handle per request.
 * THttpClient::Start copies the request, options and progress hook into a TImpl, whose Setup
 * configures the handle, the body, the callbacks and an optional ".part" file before adding the
 * handle to the multi handle. THttpTransfer::Poll advances the transfer without blocking, and when
 * libcurl reports it done, Finish gathers status, URL, redirect count and length and settles the
 * part file. Result then returns the response or raises the recorded failure. Perform is Start
 * plus a Poll/Wait loop that calls OnWait between steps.
 */
#include "platform/net/UHttpClient.h"

#include <curl/curl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/rtl/UFileUtils.h"

namespace quorlix {

namespace {

// curl_global_init runs at most once per process, even when several threads start their first
// request together.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// These are the characters UrlEncode keeps as they are; every other byte is percent-encoded,
// including space and each byte of a multibyte UTF-8 character.
bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Loopback never goes through a proxy; the environment's own exceptions are kept.
std::string NoProxyList(bool withEnvironment) {
    // The loopback entries are always present, whichever list is built.
    std::string list = "localhost,127.0.0.1,::1";
    if (!withEnvironment) return list;
    for (const char* name : {"no_proxy", "NO_PROXY"}) {
        const char* v = std::getenv(name);
        if (v && *v) {
            list = std::string(v) + "," + list;
            break;
        }
    }
    return list;
}

}  // namespace

// A space becomes "%20", not '+'. "a b" gives "a%20b", and "é" (UTF-8 bytes C3 A9) gives "%C3%A9".
std::string UrlEncode(const std::string& text) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string r;
    r.reserve(text.size());
    for (unsigned char c : text) {
        if (IsUnreserved(c)) {
            r += static_cast<char>(c);
        } else {
            r += '%';
            // The high nibble comes first, then the low one: '/' (0x2F) gives "%2F".
            r += kHex[c >> 4];
            r += kHex[c & 15];
        }
    }
    return r;
}

// Pairs are joined in their given order and duplicate names are kept. An empty list gives an empty
// string, and {("q","a b"),("n","1")} gives "q=a%20b&n=1".
std::string UrlEncodeFields(const THttpFields& fields) {
    std::string r;
    for (const auto& [name, value] : fields) {
        if (!r.empty()) r += '&';
        r += UrlEncode(name);
        r += '=';
        r += UrlEncode(value);
    }
    return r;
}

// Lines without a colon are skipped and the first matching name wins. For example, "Content-Type:
// text/html" asked for as "content-type" returns "text/html".
std::string THttpResponse::Header(const std::string& name) const {
    for (const std::string& line : Headers) {
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        if (SameText(Trim(line.substr(0, colon)), name)) return Trim(line.substr(colon + 1));
    }
    return {};
}

// ---- one transfer ---------------------------------------------------------------------------

struct THttpTransfer::TImpl {
    THttpRequest Request;
    THttpOptions Options;
    THttpProgress OnProgress;
    // Only Perform sets this, pointing at THttpClient::AbortRequested; it stays null for transfers
    // from Start.
    const std::atomic<bool>* ClientAbort = nullptr;  // the blocking caller's flag, not owned
    // This is set by THttpTransfer::Abort, or when the progress hook returns false. OnXferInfo
    // checks it.
    std::atomic<bool> AbortFlag{false};

    CURLM* Multi = nullptr;
    CURL* Easy = nullptr;
    curl_mime* Mime = nullptr;
    curl_slist* HeaderList = nullptr;
    std::string PostData;  // must live as long as the request
    // This is registered with CURLOPT_ERRORBUFFER. RaiseError prefers its detailed text to
    // curl_easy_strerror's generic one.
    char ErrorBuffer[CURL_ERROR_SIZE] = {};

    std::FILE* BodyFile = nullptr;
    std::string PartFileName;
    bool WriteFailed = false;
    int WriteErrno = 0;

    THttpResponse Response;
    bool Finished = false;
    CURLcode Code = CURLE_OK;

    // The easy handle leaves the multi handle before either is cleaned up. DropPartFile then
    // deletes any unfinished part file, so a transfer freed mid-way leaves no ".part" behind.
    ~TImpl() {
        if (Multi && Easy) curl_multi_remove_handle(Multi, Easy);
        if (Easy) curl_easy_cleanup(Easy);
        if (Multi) curl_multi_cleanup(Multi);
        if (Mime) curl_mime_free(Mime);
        if (HeaderList) curl_slist_free_all(HeaderList);
        DropPartFile();
    }

    // Calling this twice does no harm. Both Finish and the destructor call it.
    void DropPartFile() {
        if (BodyFile) {
            std::fclose(BodyFile);
            BodyFile = nullptr;
        }
        if (!PartFileName.empty()) {
            std::remove(PartFileName.c_str());
            PartFileName.clear();
        }
    }

    bool AbortWanted() const { return AbortFlag || (ClientAbort && *ClientAbort); }

    // Returning fewer bytes than were given makes libcurl end with CURLE_WRITE_ERROR. WriteFailed
    // and errno are kept so that RaiseError names the file error instead.
    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<TImpl*>(user);
        size_t n = size * count;
        if (self->BodyFile) {
            if (std::fwrite(data, 1, n, self->BodyFile) != n) {
                self->WriteFailed = true;
                self->WriteErrno = errno;
                return 0;  // ends the transfer with a write error
            }
        } else {
            self->Response.Body.append(data, n);
        }
        return n;
    }

    // Each call carries one header line with its CR LF, which is stripped. The blank line that
    // ends a header block is dropped. After a 301 followed by a 200, only the 200's headers
    // remain.
    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<TImpl*>(user);
        size_t n = size * count;
        std::string line(data, n);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        // A status line starts the headers of the next response (a redirect, "100 Continue").
        if (StartsStr("HTTP/", line))
            self->Response.Headers.clear();
        else if (!line.empty())
            self->Response.Headers.push_back(line);
        return n;
    }

    // A non-zero return ends the transfer with CURLE_ABORTED_BY_CALLBACK, reported as "stopped"
    // with Aborted(). The announced Content-Length is preferred; for a chunked body it stays -1
    // unless libcurl knows a positive dlTotal.
    static int OnXferInfo(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t) {
        auto* self = static_cast<TImpl*>(user);
        if (self->AbortWanted()) return 1;
        if (self->OnProgress) {
            curl_off_t length = -1;
            if (curl_easy_getinfo(self->Easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK)
                length = -1;
            if (length < 0 && dlTotal > 0) length = dlTotal;
            if (!self->OnProgress(static_cast<int64_t>(dlNow), static_cast<int64_t>(length))) {
                self->AbortFlag = true;
                return 1;
            }
        }
        return 0;
    }

    // The return codes of curl_easy_setopt are not checked here.
    void Set(CURLoption option, long value) { curl_easy_setopt(Easy, option, value); }
    void Set(CURLoption option, const std::string& value) { curl_easy_setopt(Easy, option, value.c_str()); }

    // Setup may throw part-way. Start's unique_ptr then frees whatever was created through the
    // destructor.
    void Setup() {
        GlobalInit();
        Easy = curl_easy_init();
        Multi = curl_multi_init();
        if (!Easy || !Multi)
            throw EHttpError("Cannot start an HTTP request: out of memory", CURLE_OUT_OF_MEMORY, false,
                             false);

        Set(CURLOPT_URL, Request.Url);
        Set(CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(Easy, CURLOPT_ERRORBUFFER, ErrorBuffer);
        // Both the first request and any redirect target are limited to http and https.
        Set(CURLOPT_PROTOCOLS_STR, std::string("http,https"));
        Set(CURLOPT_REDIR_PROTOCOLS_STR, std::string("http,https"));
        Set(CURLOPT_SSL_VERIFYPEER, 1L);
        Set(CURLOPT_SSL_VERIFYHOST, 2L);
        if (!Options.CAFile.empty()) Set(CURLOPT_CAINFO, Options.CAFile);
        if (!Options.UserAgent.empty()) Set(CURLOPT_USERAGENT, Options.UserAgent);
        if (Options.ConnectTimeoutMs > 0) Set(CURLOPT_CONNECTTIMEOUT_MS, Options.ConnectTimeoutMs);
        if (Options.TimeoutMs > 0) Set(CURLOPT_TIMEOUT_MS, Options.TimeoutMs);
        // Both values must be positive. With 1024 and 60, a transfer averaging under 1024 bytes a
        // second over 60 seconds ends with CURLE_OPERATION_TIMEDOUT, which gives Timeout().
        if (Options.StallTimeoutSec > 0 && Options.StallBytesPerSec > 0) {
            Set(CURLOPT_LOW_SPEED_LIMIT, Options.StallBytesPerSec);
            Set(CURLOPT_LOW_SPEED_TIME, Options.StallTimeoutSec);
        }
        Set(CURLOPT_FOLLOWLOCATION, Options.FollowRedirects ? 1L : 0L);
        // A negative limit is treated as 0.
        Set(CURLOPT_MAXREDIRS, static_cast<long>(Options.MaxRedirects < 0 ? 0 : Options.MaxRedirects));

        if (Options.Proxy.Enabled()) {
            Set(CURLOPT_PROXY, Options.Proxy.Host);
            if (!Trim(Options.Proxy.Port).empty()) {
                // " 8080 " gives 8080, while "abc" or "70000" throws before any connection is
                // made. An empty port leaves libcurl's default for the proxy.
                int port = StrToIntDef(Trim(Options.Proxy.Port), -1);
                if (port <= 0 || port > 65535)
                    throw EHttpError("The proxy port \"" + Options.Proxy.Port + "\" is not a port number",
                                     CURLE_BAD_FUNCTION_ARGUMENT, false, false);
                Set(CURLOPT_PROXYPORT, static_cast<long>(port));
            }
            if (!Options.Proxy.User.empty()) {
                Set(CURLOPT_PROXYUSERNAME, Options.Proxy.User);
                Set(CURLOPT_PROXYPASSWORD, Options.Proxy.Password);
            }
            // With a proxy of our own, only loopback bypasses it. Without one, the environment's
            // no_proxy entries are kept as well.
            Set(CURLOPT_NOPROXY, NoProxyList(false));
        } else {
            Set(CURLOPT_NOPROXY, NoProxyList(true));
        }

        // No "Expect: 100-continue" round trip before a form body.
        HeaderList = curl_slist_append(HeaderList, "Expect:");
        curl_easy_setopt(Easy, CURLOPT_HTTPHEADER, HeaderList);

        switch (Request.Kind) {
            case THttpRequest::TKind::Get: Set(CURLOPT_HTTPGET, 1L); break;
            case THttpRequest::TKind::PostForm:
                // The encoded body is kept in PostData because CURLOPT_POSTFIELDS points at it
                // instead of copying it.
                PostData = UrlEncodeFields(Request.Fields);
                Set(CURLOPT_POST, 1L);
                curl_easy_setopt(Easy, CURLOPT_POSTFIELDS, PostData.c_str());
                curl_easy_setopt(Easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(PostData.size()));
                break;
            case THttpRequest::TKind::PostMultipart: {
                Mime = curl_mime_init(Easy);
                for (const auto& [name, value] : Request.Fields) {
                    curl_mimepart* part = curl_mime_addpart(Mime);
                    curl_mime_name(part, name.c_str());
                    // The value is passed with its size, so bytes such as NUL survive.
                    curl_mime_data(part, value.data(), value.size());
                }
                for (const THttpFilePart& file : Request.Files) {
                    // A missing file is caught here, so the error names it before any network
                    // traffic.
                    if (!FileExists(file.FileName))
                        throw EHttpError("The file \"" + file.FileName + "\" to send does not exist",
                                         CURLE_READ_ERROR, false, false);
                    curl_mimepart* part = curl_mime_addpart(Mime);
                    curl_mime_name(part, file.Name.c_str());
                    if (curl_mime_filedata(part, file.FileName.c_str()) != CURLE_OK)
                        throw EHttpError("Cannot read the file \"" + file.FileName + "\" to send",
                                         CURLE_READ_ERROR, false, false);
                    curl_mime_type(part, file.ContentType.empty() ? "application/octet-stream"
                                                                  : file.ContentType.c_str());
                }
                curl_easy_setopt(Easy, CURLOPT_MIMEPOST, Mime);
                break;
            }
        }

        curl_easy_setopt(Easy, CURLOPT_WRITEFUNCTION, &TImpl::OnBody);
        curl_easy_setopt(Easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(Easy, CURLOPT_HEADERFUNCTION, &TImpl::OnHeader);
        curl_easy_setopt(Easy, CURLOPT_HEADERDATA, this);
        Set(CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(Easy, CURLOPT_XFERINFOFUNCTION, &TImpl::OnXferInfo);
        curl_easy_setopt(Easy, CURLOPT_XFERINFODATA, this);

        // The body goes to FileName + ".part", opened with "wb", which truncates an old part file.
        // FileName itself stays untouched until Finish renames the part file onto it.
        if (!Request.BodyFileName.empty()) {
            PartFileName = Request.BodyFileName + ".part";
            BodyFile = std::fopen(PartFileName.c_str(), "wb");
            if (!BodyFile) {
                int err = errno;
                // The name is cleared so that DropPartFile never removes a file this transfer did
                // not create.
                PartFileName.clear();
                throw EHttpError(
                    "Cannot create file \"" + Request.BodyFileName + ".part\": " + std::strerror(err),
                    CURLE_WRITE_ERROR, false, false);
            }
        }
        // Nothing goes over the network until the first Poll.
        curl_multi_add_handle(Multi, Easy);
    }

    // Poll calls this once, when libcurl reports the easy handle done or the multi handle fails.
    void Finish(CURLcode code) {
        Finished = true;
        Code = code;
        long status = 0;
        curl_easy_getinfo(Easy, CURLINFO_RESPONSE_CODE, &status);
        Response.StatusCode = static_cast<int>(status);
        char* url = nullptr;
        if (curl_easy_getinfo(Easy, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url)
            Response.EffectiveUrl = url;
        long redirects = 0;
        curl_easy_getinfo(Easy, CURLINFO_REDIRECT_COUNT, &redirects);
        Response.RedirectCount = static_cast<int>(redirects);
        curl_off_t length = -1;
        if (curl_easy_getinfo(Easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK)
            Response.ContentLength = static_cast<int64_t>(length);

        // A failed fclose turns a successful transfer into a write error. For a 404, the part file
        // is deleted, the target stays as it was, and the 404 response is still returned with an
        // empty Body.
        if (BodyFile) {
            bool closed = std::fclose(BodyFile) == 0;
            BodyFile = nullptr;
            if (!closed && Code == CURLE_OK) {
                WriteFailed = true;
                WriteErrno = errno;
                Code = CURLE_WRITE_ERROR;
            }
            if (Code == CURLE_OK && Response.IsSuccess()) {
                if (std::rename(PartFileName.c_str(), Request.BodyFileName.c_str()) != 0) {
                    WriteFailed = true;
                    WriteErrno = errno;
                    Code = CURLE_WRITE_ERROR;
                } else {
                    PartFileName.clear();
                }
            }
            DropPartFile();
        }
    }

    // Reasons are checked in a fixed order: a file error first, then a stop, then libcurl's
    // buffer, then the generic text for the code.
    [[noreturn]] void RaiseError() const {
        std::string reason;
        if (WriteFailed)
            reason = "cannot write file \"" + Request.BodyFileName + "\": " + std::strerror(WriteErrno);
        else if (Code == CURLE_ABORTED_BY_CALLBACK)
            reason = "stopped";
        else if (ErrorBuffer[0])
            reason = ErrorBuffer;
        else
            reason = curl_easy_strerror(Code);
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
        throw EHttpError("HTTP request to " + Request.Url + " failed: " + reason, static_cast<int>(Code),
                         Code == CURLE_ABORTED_BY_CALLBACK, Code == CURLE_OPERATION_TIMEDOUT);
    }
};

THttpTransfer::THttpTransfer(std::unique_ptr<TImpl> impl) : Impl(std::move(impl)) {}
THttpTransfer::~THttpTransfer() = default;

// curl_multi_perform does not wait. A failure of the multi handle itself is recorded as
// CURLE_FAILED_INIT.
bool THttpTransfer::Poll() {
    if (Impl->Finished) return true;
    int running = 0;
    CURLMcode mc = curl_multi_perform(Impl->Multi, &running);
    if (mc != CURLM_OK) {
        Impl->Finish(CURLE_FAILED_INIT);
        return true;
    }
    int left = 0;
    // All queued messages are read so that none is left for a later call.
    while (CURLMsg* msg = curl_multi_info_read(Impl->Multi, &left)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == Impl->Easy) Impl->Finish(msg->data.result);
    }
    return Impl->Finished;
}

void THttpTransfer::Wait(int timeoutMs) {
    if (Impl->Finished) return;
    // A negative timeout becomes 0, so the call returns at once.
    curl_multi_poll(Impl->Multi, nullptr, 0, timeoutMs < 0 ? 0 : timeoutMs, nullptr);
}

bool THttpTransfer::Done() const { return Impl->Finished; }

// This may be called more than once; each call returns a copy or raises again.
THttpResponse THttpTransfer::Result() {
    if (!Impl->Finished) throw Exception("The HTTP request to " + Impl->Request.Url + " has not ended yet");
    if (Impl->Code != CURLE_OK) Impl->RaiseError();
    return Impl->Response;
}

void THttpTransfer::Abort() { Impl->AbortFlag = true; }

// ---- the client -----------------------------------------------------------------------------

std::unique_ptr<THttpTransfer> THttpClient::Start(const THttpRequest& request) {
    // Copies are taken, so later changes to the client's Options or OnProgress do not reach this
    // transfer.
    auto impl = std::make_unique<THttpTransfer::TImpl>();
    impl->Request = request;
    impl->Options = Options;
    impl->OnProgress = OnProgress;
    impl->Setup();
    return std::unique_ptr<THttpTransfer>(new THttpTransfer(std::move(impl)));
}

THttpResponse THttpClient::Perform(const THttpRequest& request) {
    // The flag is cleared here, so an Abort made before Perform starts has no effect.
    AbortRequested = false;
    std::unique_ptr<THttpTransfer> transfer = Start(request);
    transfer->Impl->ClientAbort = &AbortRequested;
    // The loop polls first, so an already-finished transfer never waits. The transfer is freed
    // when Perform returns or throws.
    while (!transfer->Poll()) {
        transfer->Wait(50);
        if (OnWait) OnWait();
    }
    return transfer->Result();
}

THttpResponse THttpClient::Get(const std::string& url) {
    THttpRequest r;
    r.Url = url;
    return Perform(r);
}

// The returned response has an empty Body; the content is in fileName only when the final status
// was 2xx.
THttpResponse THttpClient::GetToFile(const std::string& url, const std::string& fileName) {
    THttpRequest r;
    r.Url = url;
    r.BodyFileName = fileName;
    return Perform(r);
}

THttpResponse THttpClient::PostForm(const std::string& url, const THttpFields& fields) {
    THttpRequest r;
    r.Kind = THttpRequest::TKind::PostForm;
    r.Url = url;
    r.Fields = fields;
    return Perform(r);
}

THttpResponse THttpClient::PostMultipart(const std::string& url, const THttpFields& fields,
                                         const std::vector<THttpFilePart>& files) {
    THttpRequest r;
    r.Kind = THttpRequest::TKind::PostMultipart;
    r.Url = url;
    r.Fields = fields;
    r.Files = files;
    return Perform(r);
}

}  // namespace quorlix
