/*
 * Fetches a URL into a local file unless this process already fetched that URL into that same
 * file, in which case Download returns at once. Download resets the monitor to a 0–100 scale and
 * clears the stop flag, then HttpGet runs one GET through the client with the source's proxy and
 * redirects followed. Its progress callback records byte counts and moves the bar; its wait
 * callback pumps window messages about once a second. The Stopped flag set by Stop is read in both
 * callbacks; an aborted request raises EAbort, while any other client error or a non-2xx status
 * goes through Fail. Only a download that returned normally is added to the cache.
 */
#include "transfer/run/UFileDownloader.h"

#include <cmath>
#include <utility>
#include <vector>

#include "app/UAppConfig.h"
#include "app/ULog.h"
#include "app/UUIAgent.h"
#include "platform/net/UHttpClient.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/file/UHttpProxySettings.h"
#include "transfer/options/UFileSourceOptions.h"
#include "transfer/run/UProgressMonitor.h"

namespace quorlix {

namespace {

TLogger& CmdLineLog() { return TLog::GetLogger("cmdline"); }

// (url, full file name) of every download of this run.
std::vector<std::pair<std::string, std::string>>& CacheEntries() {
    // Function-local static, built on first use; entries only accumulate until Clear, and the same
    // pair may be added more than once.
    static std::vector<std::pair<std::string, std::string>> entries;
    return entries;
}

constexpr int64_t kPumpIntervalMs = 1000;

}  // namespace

// ---- TDownloadCache ------------------------------------------------------------------------------

void TDownloadCache::Clear() { CacheEntries().clear(); }

void TDownloadCache::Add(const std::string& url, const std::string& fileName) {
    // Stored expanded so that Has compares full names, whatever relative form the caller passed.
    CacheEntries().emplace_back(url, ExpandFileName(fileName));
}

bool TDownloadCache::Has(const std::string& url, const std::string& fileName) {
    // The file must be the one this URL went to: another file of the same name pattern may be an
    // old copy that was never fetched in this run.
    const std::string full = ExpandFileName(fileName);
    for (const auto& [u, f] : CacheEntries())
        if (u == url && f == full) return FileExists(fileName);
    return false;
}

// ---- TFileDownloader -----------------------------------------------------------------------------

TFileDownloader::TFileDownloader() : Http(std::make_unique<THttpClient>()) {}
TFileDownloader::~TFileDownloader() = default;

TFileDownloader& TFileDownloader::SetProgressMonitor(TProgressMonitor* monitor) {
    Monitor = monitor;
    return *this;
}

void TFileDownloader::Stop() {
    Stopped = true;
    Http->Abort();
}

int TFileDownloader::PositionFor(int64_t received, int64_t length) {
    if (length <= 0 || received <= 0) return 0;
    if (received >= length) return 100;
    // Rounds to the nearest percent: 512 of 2048 gives 25, 1 of 3 gives 33.
    return static_cast<int>(std::lround(static_cast<double>(received) * 100.0 / static_cast<double>(length)));
}

void TFileDownloader::Fail(const std::string& message) {
    if (Monitor) Monitor->SetMessage(message);
    CmdLineLog().Info(message);
    // The text reaches the monitor and the log before the throw, so a caller that swallows the
    // exception still leaves it shown.
    throw Exception(message);
}

void TFileDownloader::Download(const std::string& url, const std::string& fileName) {
    if (TDownloadCache::Has(url, fileName)) {
        CmdLineLog().Info(url + " in download cache");
        return;
    }
    CmdLineLog().Info("Start download");
    CmdLineLog().Info("From " + url);
    CmdLineLog().Info("To " + fileName);
    // Cleared here, so a Stop made before this call does not end this download.
    Stopped = false;
    if (Monitor) {
        Monitor->Reset();
        Monitor->SetTotal(100);
        Monitor->StartTick = TProgressMonitor::TickCount();
    }
    // The first pump waits a full interval from here.
    LastPumpTick = TProgressMonitor::TickCount();
    // The proposed name of a URL lies in the configuration folder, which need not exist yet.
    if (IncludeTrailingPathDelimiter(ExtractFilePath(ExpandFileName(fileName))) ==
        IncludeTrailingPathDelimiter(ExpandFileName(GetAppConfigPath("Quorlix"))))
        ForceAppConfigPath();

    HttpGet(url, fileName);

    if (Monitor) {
        Monitor->ShowPosition(100);
        Monitor->SetMessage("Download Complete.");
    }
    TDownloadCache::Add(url, fileName);
    CmdLineLog().Info("End download");
}

void TFileDownloader::HttpGet(const std::string& url, const std::string& fileName) {
    DownloadedBytes = 0;
    // Reset per request; ContentLength stays -1 until the client reports a total.
    ContentLength = -1;
    // Left default when there are no settings or UseHttpProxy is off.
    THttpProxy proxy;
    if (ProxySettings && ProxySettings->UseHttpProxy) {
        proxy.Host = ProxySettings->HttpProxyHost;
        proxy.Port = ProxySettings->HttpProxyPort;
        proxy.User = ProxySettings->HttpProxyUsername;
        proxy.Password = ProxySettings->HttpProxyPassword;
    }
    Http->Options.Proxy = proxy;
    Http->Options.FollowRedirects = true;
    Http->OnProgress = [this](int64_t received, int64_t total) {
        if (total >= 0) ContentLength = total;
        DownloadedBytes = received;
        // Without an announced length no position is shown until the end.
        if (ContentLength > 0 && Monitor) Monitor->SetPosition(PositionFor(DownloadedBytes, ContentLength));
        return !Stopped;
    };
    // Keeps the window alive while the request runs, so that Stop can be pressed.
    Http->OnWait = [this] {
        const int64_t now = TProgressMonitor::TickCount();
        // At most one pump per interval: calls 300 and 900 ms after the last pump do nothing, one
        // at 1100 ms pumps.
        if (now - LastPumpTick <= kPumpIntervalMs) return;
        LastPumpTick = now;
        if (gUIAgent) gUIAgent->ProcessMessages();
        // A Stop pressed while messages were pumped aborts the request at once.
        if (Stopped) Http->Abort();
    };

    THttpResponse response;
    try {
        response = Http->GetToFile(url, fileName);
    } catch (const EHttpError& e) {
        // Stopped is checked as well as Aborted, since a stop may surface as another client error.
        if (Stopped || e.Aborted()) {
            if (Monitor) Monitor->SetMessage("Download Stopped.");
            CmdLineLog().Info("Download Stopped.");
            throw EAbort("Download Stopped.");
        }
        // Fail always throws, so response is never read after a failed request.
        Fail(e.what());
    }
    if (!response.IsSuccess()) Fail(Format("Http Code: %d.", response.StatusCode));
}

// ---- the download of file sources ----------------------------------------------------------------

void RegisterUrlDownload() {
    TFileSourceOptions::SetDownloadFunction(
        [](const std::string& url, const std::string& fileName, const THttpProxySettings& proxy) {
            TMockProgressMonitor monitor;
            TFileDownloader downloader;
            downloader.SetProgressMonitor(&monitor);
            downloader.ProxySettings = &proxy;
            downloader.Download(url, fileName);
        });
}

}  // namespace quorlix
