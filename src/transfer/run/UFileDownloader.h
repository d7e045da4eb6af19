#pragma once
// TFileDownloader: fetches the file of a URL source by one HTTP GET into a local file, through the
// proxy of the source, following redirects (at most THttpOptions::MaxRedirects), reporting progress
// to a progress monitor; Stop ends a running download. TDownloadCache remembers what this run has
// already fetched, so that reading the same URL again (the preview, then the conversion) does not
// fetch it twice.
//
// Contract of Download:
// - It succeeds only with a 2xx answer whose whole body arrived: the body is written to
//   FileName + ".part" and renamed to FileName at the end, so FileName is either the old file
//   untouched or the complete new body.
// - Every failure raises, after its text went to the monitor: an HTTP status outside 2xx
//   ("Http Code: 404."), a transport error (name look-up, connect, TLS, a broken transfer, too many
//   redirects, a stalled transfer: fewer than Http->Options.StallBytesPerSec bytes a second for
//   StallTimeoutSec, a server that only trickles included) with the client's text, and Stop
//   (EAbort "Download Stopped."). The part file of a failed download is removed.
// - TLS certificates and host names are verified; only http and https are spoken.
// Log lines go to the logger "cmdline" at info level.
//
// Window thread only; Stop may also come from another thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace quorlix {

class THttpClient;
class THttpProxySettings;
class TProgressMonitor;

class TFileDownloader {
public:
    TFileDownloader();
    ~TFileDownloader();
    TFileDownloader(const TFileDownloader&) = delete;
    TFileDownloader& operator=(const TFileDownloader&) = delete;

    // Set by the caller before Download (not owned; nullptr: no proxy of its own).
    const THttpProxySettings* ProxySettings = nullptr;
    // Bytes received of the current request and the length its answer announced (-1: unknown).
    int64_t DownloadedBytes = 0;
    int64_t ContentLength = -1;
    // The HTTP client (owned); its Options hold the time-outs, the redirect limit and the
    // certificate store.
    std::unique_ptr<THttpClient> Http;
    // When messages were last pumped (milliseconds of the monotonic clock).
    int64_t LastPumpTick = 0;
    std::atomic<bool> Stopped{false};

    // Keeps the monitor (not owned; nullptr: report nowhere).
    TFileDownloader& SetProgressMonitor(TProgressMonitor* monitor);
    TProgressMonitor* ProgressMonitor() const { return Monitor; }

    // Fetches url into fileName unless the cache has it (see the contract above).
    void Download(const std::string& url, const std::string& fileName);
    // Ends the running download.
    void Stop();

    // The bar position for received bytes of an announced length: 0 to 100 rounded; 0 while the
    // length is unknown or 0.
    static int PositionFor(int64_t received, int64_t length);

private:
    void HttpGet(const std::string& url, const std::string& fileName);
    void Fail(const std::string& message);
    TProgressMonitor* Monitor = nullptr;  // not owned
};

// The URLs fetched in this process and the files they went to. Class-level only.
class TDownloadCache {
public:
    // Forgets every download (a command-line run does so before it runs a session).
    static void Clear();
    static void Add(const std::string& url, const std::string& fileName);
    // True when url was fetched into this very file during this run and the file still exists.
    // URLs compare exactly (their paths are case-sensitive), files by their full names.
    static bool Has(const std::string& url, const std::string& fileName);
};

// Makes TFileDownloader the download of every file source (TFileSourceOptions), without a window:
// its progress goes to a monitor that shows nothing.
void RegisterUrlDownload();

}  // namespace quorlix
