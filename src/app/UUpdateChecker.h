#pragma once
// The update check: at most once a day at start-up, and on demand, the version-check service is
// asked for the latest version of the product ("/versioncheck.php?product=...&os=...&version=..."
// on the maker's web site); a version other than the running one, newer or older, is announced by
// the window.
//
// Settings in section "App" of "conf.ini": NotNotifyUpdate (the user's opt-out; "False" is written
// at the first run) and CheckUpdateDate (the day of the last check, "yyyymmdd").
//
// The check has a blocking form (Check) and a polled one (StartCheck, then PollCheck from a timer)
// that never holds up its caller; either ends within about 10 s.
#include <functional>
#include <memory>
#include <string>

namespace quorlix {

class THttpTransfer;

class TUpdateChecker {
public:
    TUpdateChecker();
    ~TUpdateChecker();

    bool HasNewVersion = false;
    bool NotNotify = false;
    bool FirstRun = false;
    std::string CurrentVersion;
    std::string LatestVersion;

    // One query of the service; onWait runs about every 50 ms while it waits.
    void Check(const std::function<void()>& onWait = {});
    // Starts a query in the background; a query already running goes on.
    void StartCheck();
    // Moves the background query on; true once it has ended and the fields are set (also when
    // nothing was started).
    bool PollCheck();
    bool IsChecking() const { return Pending != nullptr; }
    // Drops a background query; the fields stay as they were.
    void CancelCheck();

    static constexpr long kTimeoutMs = 10000;
    static std::string VersionCheckUrl();

private:
    void BeginCheck();
    void EndCheck(const std::string& latest);
    std::unique_ptr<THttpTransfer> Pending;
};

// The process-wide checker, made on first use.
TUpdateChecker& GetUpdateChecker();

// Reads the opt-out (writing "False" at the first run) and tells whether a check is due: at the
// first run always, with the opt-out never, otherwise when more than a day has passed since the
// start of the stored day. A missing date is not due; a damaged one is.
bool IsUpdateCheckDue(TUpdateChecker& checker);
// Check when due.
void CheckUpdateIfDue(TUpdateChecker& checker);

// True when latest names a version (dotted whole numbers such as "2.9" or "2.8.5", not all 0) other
// than current, compared part by part as far as latest goes: "2.8" and "2.8.4" name the running
// "2.8.4.251028", "2.8.5" and "2.7" do not. A text that is no such number names no version.
bool IsOtherVersion(const std::string& latest, const std::string& current);

// The body of a GET of url when the status is 200, else the empty text (User-Agent
// "Mozilla/5.0 (compatible; fpweb)"). A failure to get any response raises EHttpError.
std::string HttpGetText(const std::string& url, const std::function<void()>& onWait = {});

// The text after the last "/" of url; the whole text without "/", empty when it ends with "/".
std::string ExtractUrlFileName(const std::string& url);

// The product page and the update-news page the update dialog links to.
std::string GetProductPageUrl();
std::string GetUpdateNewsUrl();

}  // namespace quorlix
