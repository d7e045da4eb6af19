/*
 * Asks the version-check service for the latest version, either blocking (Check) or polled
 * (StartCheck, then PollCheck). Both paths start with BeginCheck, which records the running
 * version. Both end with EndCheck, which trims the answer, compares it with the running version
 * and stores today as CheckUpdateDate. A non-200 status gives empty text, which names no version.
 * A failed request answers with the running version text. IsUpdateCheckDue decides from the stored
 * settings whether a check should run at all.
 */
#include "app/UUpdateChecker.h"

#include <algorithm>

#include "app/UAppConfig.h"
#include "app/UProductInfo.h"
#include "app/USystemUtils.h"
#include "platform/net/UHttpClient.h"
#include "platform/rtl/UDateUtils.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

const char* const kUserAgent = "Mozilla/5.0 (compatible; fpweb)";

THttpOptions VersionCheckOptions() {
    THttpOptions o;
    o.UserAgent = kUserAgent;
    o.ConnectTimeoutMs = TUpdateChecker::kTimeoutMs;
    o.TimeoutMs = TUpdateChecker::kTimeoutMs;
    return o;
}

// Any status other than 200 yields empty text, which ParseVersion rejects, so IsOtherVersion
// reports nothing new.
std::string BodyOf200(const THttpResponse& r) { return r.StatusCode == 200 ? r.Body : std::string(); }

// Dotted whole numbers; false for anything else (empty parts, signs, letters).
bool ParseVersion(const std::string& text, std::vector<long long>& parts) {
    parts.clear();
    if (text.empty()) return false;
    for (const std::string& piece : SplitString(text, ".")) {
        // At most 12 digits, so std::stoll cannot overflow: the largest accepted part is below
        // 10^12.
        if (piece.empty() || piece.size() > 12) return false;
        for (char c : piece)
            if (c < '0' || c > '9') return false;
        parts.push_back(std::stoll(piece));
    }
    return true;
}

// The stored day as a date; false when the text is not a date "yyyymmdd".
bool ParseCheckDate(const std::string& text, TDateTime& day) {
    // Characters 0 to 3 are the year, 4 and 5 the month, 6 and 7 the day; TryEncodeDate refuses
    // impossible values such as month 13.
    if (text.size() != 8) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return TryEncodeDate(std::stoi(text.substr(0, 4)), std::stoi(text.substr(4, 2)),
                         std::stoi(text.substr(6, 2)), day);
}

}  // namespace

TUpdateChecker::TUpdateChecker() = default;
TUpdateChecker::~TUpdateChecker() = default;

std::string TUpdateChecker::VersionCheckUrl() {
    return GetWebPageUrl("/versioncheck.php") + "?product=" + UrlEncode(kProductName) +
           "&os=" + UrlEncode(GetAppArchName()) + "&version=" + UrlEncode(GetAppFullVersion());
}

void TUpdateChecker::BeginCheck() { CurrentVersion = GetAppVersionText(); }

void TUpdateChecker::EndCheck(const std::string& latest) {
    LatestVersion = Trim(latest);
    // Any other version is news, an older one too (the service may have withdrawn ours).
    HasNewVersion = IsOtherVersion(LatestVersion, GetAppFullVersion());
    // The day is stored on every ending, failed queries included, so a failing service is asked at
    // most about once a day.
    WriteAppConfig("CheckUpdateDate", FormatDateTime("yyyymmdd", Now()));
}

void TUpdateChecker::Check(const std::function<void()>& onWait) {
    // Any background query is dropped first, so a later PollCheck cannot overwrite this result.
    CancelCheck();
    BeginCheck();
    std::string latest;
    try {
        THttpClient client(VersionCheckOptions());
        client.OnWait = onWait;
        latest = BodyOf200(client.Get(VersionCheckUrl()));
    } catch (const std::exception&) {
        latest = CurrentVersion;  // no answer: nothing new
    }
    EndCheck(latest);
}

void TUpdateChecker::StartCheck() {
    // A running query is left alone and BeginCheck is not repeated.
    if (Pending) return;
    BeginCheck();
    THttpClient client(VersionCheckOptions());
    THttpRequest request;
    request.Url = VersionCheckUrl();
    try {
        Pending = client.Start(request);
    } catch (const std::exception&) {
        // A failure to start ends the check at once with the running version; Pending stays empty,
        // so PollCheck then returns true.
        EndCheck(CurrentVersion);
    }
}

bool TUpdateChecker::PollCheck() {
    // Nothing pending counts as finished, so a timer may poll before a start or after the end.
    if (!Pending) return true;
    // Still running: the fields keep their values until a later poll.
    if (!Pending->Poll()) return false;
    std::string latest;
    try {
        latest = BodyOf200(Pending->Result());
    } catch (const std::exception&) {
        latest = CurrentVersion;
    }
    // Reset before EndCheck, so IsChecking is already false once the fields are set.
    Pending.reset();
    EndCheck(latest);
    return true;
}

void TUpdateChecker::CancelCheck() { Pending.reset(); }

TUpdateChecker& GetUpdateChecker() {
    // Constructed on the first call and destroyed at program exit.
    static TUpdateChecker checker;
    return checker;
}

bool IsUpdateCheckDue(TUpdateChecker& checker) {
    // FirstRun is worked out again on every call.
    checker.FirstRun = false;
    std::string flag = ReadAppConfig("NotNotifyUpdate");
    // An empty or missing opt-out means the first run; "False" is written, so the next start is
    // not a first run.
    if (flag.empty()) {
        WriteAppConfig("NotNotifyUpdate", "False");
        checker.NotNotify = false;
        checker.FirstRun = true;
    } else {
        // Text that is not a boolean counts as false, so checks go on.
        checker.NotNotify = StrToBoolDef(Trim(flag), false);
    }
    if (checker.FirstRun) return true;
    if (checker.NotNotify) return false;
    std::string stored = Trim(ReadAppConfig("CheckUpdateDate"));
    // Only EndCheck writes the date, so a check that has never ended leaves nothing due.
    if (stored.empty()) return false;
    TDateTime day;
    // A damaged date must not stop every later check.
    if (!ParseCheckDate(stored, day)) return true;
    // TDateTime differences are in days and the stored day begins at midnight: 1.5 days later a
    // check is due, 0.4 days later it is not.
    return Now() - day > 1.0;
}

void CheckUpdateIfDue(TUpdateChecker& checker) {
    if (IsUpdateCheckDue(checker)) checker.Check();
}

bool IsOtherVersion(const std::string& latest, const std::string& current) {
    std::vector<long long> a, b;
    if (!ParseVersion(Trim(latest), a) || !ParseVersion(Trim(current), b)) return false;
    // A latest version of only zeros, such as "0" or "0.0", names no version.
    if (std::all_of(a.begin(), a.end(), [](long long part) { return part == 0; })) return false;
    // current is padded with zeros to latest's length, and only latest's parts are compared.
    // Latest "2.8" against "2.8.4.251028" compares 2,8 with 2,8, so they are equal. Latest "2.8.5"
    // compares with 2,8,4, so it is other.
    b.resize(std::max(a.size(), b.size()), 0);
    return !std::equal(a.begin(), a.end(), b.begin());
}

std::string HttpGetText(const std::string& url, const std::function<void()>& onWait) {
    THttpClient client(VersionCheckOptions());
    client.OnWait = onWait;
    return BodyOf200(client.Get(url));
}

std::string ExtractUrlFileName(const std::string& url) {
    // Without a slash the whole text is returned; with a trailing slash the result is empty.
    size_t slash = url.rfind('/');
    return slash == std::string::npos ? url : url.substr(slash + 1);
}

std::string GetProductPageUrl() { return GetWebPageUrl("/quorlix/"); }

std::string GetUpdateNewsUrl() {
    return GetWebPageUrl("/update_news.php") + "?product=" + UrlEncode(kProductName);
}

}  // namespace quorlix
