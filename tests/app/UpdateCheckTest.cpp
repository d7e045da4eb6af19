// The update check against a local version-check service the test starts.
#include <chrono>
#include <gtest/gtest.h>

#include "QxHttpTestServer.h"
#include "QxTestEnv.h"
#include "app/UAppConfig.h"
#include "app/UProductInfo.h"
#include "app/USystemUtils.h"
#include "app/UUpdateChecker.h"
#include "platform/net/UHttpClient.h"
#include "platform/rtl/UDateUtils.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {
namespace {

using test::THttpTestRequest;
using test::THttpTestResponse;
using test::THttpTestServer;

// One comparison: the text the service answered, the running version, and whether the answer
// counts as a different version.
struct TVersionCase {
    const char* Latest;
    const char* Current;
    bool Other;
};
void PrintTo(const TVersionCase& c, std::ostream* os) { *os << c.Latest << " against " << c.Current; }
class OtherVersion : public ::testing::TestWithParam<TVersionCase> {};
TEST_P(OtherVersion, ComparesDottedNumbersAsFarAsTheAnswerGoes) {
    EXPECT_EQ(IsOtherVersion(GetParam().Latest, GetParam().Current), GetParam().Other)
        << GetParam().Latest << " against " << GetParam().Current;
}
// The parts are compared as numbers, and only as many parts as the answer has, so "2.8" and "2.08"
// match the running version. A differing part, or an extra part beyond the running version, counts
// as other, in either direction. Blanks and line breaks around the answer are trimmed. Empty text,
// zero, negative numbers and anything that is not a dotted number are never announced.
INSTANTIATE_TEST_SUITE_P(
    Cases, OtherVersion,
    ::testing::Values(TVersionCase{"2.9", "2.8.4.251028", true}, TVersionCase{"2.7", "2.8.4.251028", true},
                      TVersionCase{"2.8", "2.8.4.251028", false},
                      TVersionCase{"2.8.4", "2.8.4.251028", false},
                      TVersionCase{"2.8.4.251028", "2.8.4.251028", false},
                      TVersionCase{"2.8.4.251029", "2.8.4.251028", true},
                      TVersionCase{"2.8.4.251028.1", "2.8.4.251028", true},
                      TVersionCase{"2.08", "2.8.4.251028", false},
                      TVersionCase{"2.8.5", "2.8.4.251028", true}, TVersionCase{"3", "2.8.4.251028", true},
                      TVersionCase{"1.9", "2.8.4.251028", true}, TVersionCase{"2.10", "2.9", true},
                      TVersionCase{" 2.9\r\n", "2.8", true}, TVersionCase{"0", "2.8", false},
                      TVersionCase{"0.0", "2.8", false}, TVersionCase{"", "2.8", false},
                      TVersionCase{"2,9", "2.8", false}, TVersionCase{"<html>", "2.8", false},
                      TVersionCase{"2..9", "2.8", false}, TVersionCase{"-3", "2.8", false}));

class UpdateCheck : public ::testing::Test {
protected:
    // Points the WebSite setting at the test server, so the checker asks that server.
    void Serve(THttpTestServer& server) { WriteAppConfig("WebSite", server.Url("/")); }
    test::TTempConfigHome Home;
    TUpdateChecker Checker;
};

TEST_F(UpdateCheck, FirstRunIsDueAndWritesTheOptOutKey) {
    // With no stored settings the check is due, FirstRun is set, and NotNotifyUpdate is written as
    // False.
    EXPECT_TRUE(IsUpdateCheckDue(Checker));
    EXPECT_TRUE(Checker.FirstRun);
    EXPECT_FALSE(Checker.NotNotify);
    EXPECT_EQ(ReadAppConfig("NotNotifyUpdate"), "False");
}

struct TDueCase {
    const char* NotNotify;
    const char* Date;  // "today", "yesterday", "2days", or the text itself
    bool Due;
};
void PrintTo(const TDueCase& c, std::ostream* os) {
    *os << c.NotNotify << " " << ::testing::PrintToString(c.Date);
}
class UpdateCheckDue : public UpdateCheck, public ::testing::WithParamInterface<TDueCase> {};
TEST_P(UpdateCheckDue, FollowsTheOptOutAndTheStoredDay) {
    WriteAppConfig("NotNotifyUpdate", GetParam().NotNotify);
    std::string date = GetParam().Date;
    // Relative day names become yyyymmdd text from the clock, so the cases hold on any day; an
    // empty date writes nothing.
    if (date == "today") date = FormatDateTime("yyyymmdd", Now());
    if (date == "yesterday") date = FormatDateTime("yyyymmdd", IncDay(Now(), -1));
    if (date == "2days") date = FormatDateTime("yyyymmdd", IncDay(Now(), -2));
    if (!date.empty()) WriteAppConfig("CheckUpdateDate", date);
    EXPECT_EQ(IsUpdateCheckDue(Checker), GetParam().Due);
    // Once the opt-out key exists, the call is not a first run.
    EXPECT_FALSE(Checker.FirstRun);
}
// "False", "0" and unrecognised text such as "nonsense" allow a check, while "True", "-1" and "7"
// block it. A check is due only when the stored day lies before today, and a missing day with the
// key present is not due.
INSTANTIATE_TEST_SUITE_P(Cases, UpdateCheckDue,
                         ::testing::Values(TDueCase{"False", "today", false},
                                           TDueCase{"False", "yesterday", true}, TDueCase{"0", "2days", true},
                                           TDueCase{"False", "", false}, TDueCase{"-1", "2days", false},
                                           TDueCase{"True", "2days", false}, TDueCase{"7", "2days", false},
                                           TDueCase{"nonsense", "2days", true},
                                           // damaged dates count as due instead of failing every start
                                           TDueCase{"False", "20xx0101", true},
                                           TDueCase{"False", "20251399", true},
                                           TDueCase{"False", "2025-01-01", true}));

TEST_F(UpdateCheck, AsksTheServiceAndAnnouncesEveryOtherVersion) {
    std::string answer = "2.9\r\n";
    // Any other path gets 404 with the same body, so an announced version also shows that the
    // request went to /versioncheck.php.
    THttpTestServer server([&](const THttpTestRequest& req) {
        THttpTestResponse r;
        if (req.Path != "/versioncheck.php") r.Status = 404;
        r.Body = answer;
        return r;
    });
    Serve(server);
    Checker.Check();
    EXPECT_TRUE(Checker.HasNewVersion);
    // CurrentVersion holds two parts while the query sends the full version, and the check day is
    // stored as today.
    EXPECT_EQ(Checker.CurrentVersion, "2.8");
    EXPECT_EQ(Checker.LatestVersion, "2.9");
    EXPECT_EQ(ReadAppConfig("CheckUpdateDate"), FormatDateTime("yyyymmdd", Now()));
    THttpTestRequest req = server.Requests().at(0);
    // The query carries the product, the architecture and the full version, and the request sends
    // a fixed User-Agent.
    EXPECT_EQ(req.Query, "product=Quorlix&os=" + GetAppArchName() + "&version=2.8.4.251028");
    EXPECT_EQ(req.Header("User-Agent"), "Mozilla/5.0 (compatible; fpweb)");

    // A lower version is announced as well; our own, "0" and an empty body are not.
    for (const auto& [body, announced] : std::vector<std::pair<const char*, bool>>{
             {"2.7", true}, {"2.8", false}, {"0", false}, {"", false}}) {
        // The same checker is reused, and each Check replaces the previous result.
        answer = body;
        Checker.Check();
        EXPECT_EQ(Checker.HasNewVersion, announced) << body;
    }
}

TEST_F(UpdateCheck, NoAnswerMeansNothingNewAndTheDayIsStillWritten) {
    // A refused connection is no error: nothing is announced, LatestVersion equals the current
    // version, and today is still stored, so the check is not due again until the next day.
    WriteAppConfig("WebSite", "http://127.0.0.1:" + std::to_string(THttpTestServer::ClosedPort()));
    Checker.Check();
    EXPECT_FALSE(Checker.HasNewVersion);
    EXPECT_EQ(Checker.LatestVersion, Checker.CurrentVersion);
    EXPECT_EQ(ReadAppConfig("CheckUpdateDate"), FormatDateTime("yyyymmdd", Now()));

    THttpTestServer failing([](const THttpTestRequest&) {
        THttpTestResponse r;
        r.Status = 500;
        r.Body = "3.0";
        return r;
    });
    // A 500 status counts as no answer even though its body holds a higher version, and
    // LatestVersion is left empty here.
    Serve(failing);
    Checker.Check();
    EXPECT_FALSE(Checker.HasNewVersion);
    EXPECT_EQ(Checker.LatestVersion, "");
}

TEST_F(UpdateCheck, BackgroundCheckNeverWaitsForTheService) {
    // The gate holds back the reply, so the checker can be observed while its request is still
    // open.
    test::TTestGate gate;
    THttpTestServer server([&](const THttpTestRequest&) {
        gate.Wait(10000);
        THttpTestResponse r;
        r.Body = "3.0";
        return r;
    });
    Serve(server);
    // StartCheck returns at once, and while the request is open PollCheck reports false and
    // HasNewVersion stays unset.
    Checker.StartCheck();
    EXPECT_TRUE(Checker.IsChecking());
    EXPECT_FALSE(Checker.PollCheck());
    EXPECT_FALSE(Checker.HasNewVersion);
    gate.Open();
    // Once the gate is open the service answers at once; 30 s is far beyond that.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Polls until PollCheck reports the end, after which IsChecking is false and the result is
    // visible on the checker.
    bool ended = Checker.PollCheck();
    while (!ended && std::chrono::steady_clock::now() < end) ended = Checker.PollCheck();
    ASSERT_TRUE(ended) << "the background check had not ended 30 s after the service answered";
    EXPECT_FALSE(Checker.IsChecking());
    EXPECT_TRUE(Checker.HasNewVersion);
    EXPECT_EQ(Checker.LatestVersion, "3.0");
}

TEST_F(UpdateCheck, HttpGetTextGivesTheBodyOf200Only) {
    THttpTestServer server([](const THttpTestRequest& req) {
        THttpTestResponse r;
        // Any status other than 200 (204 here) gives empty text, and a refused connection throws
        // EHttpError.
        r.Status = req.Path == "/ok" ? 200 : 204;
        r.Body = req.Path == "/ok" ? "text" : "";
        return r;
    });
    EXPECT_EQ(HttpGetText(server.Url("/ok")), "text");
    EXPECT_EQ(HttpGetText(server.Url("/empty")), "");
    EXPECT_THROW(HttpGetText("http://127.0.0.1:" + std::to_string(THttpTestServer::ClosedPort())),
                 EHttpError);
}

TEST(UrlFileName, IsTheTextAfterTheLastSlash) {
    // Only the last slash splits: a trailing slash gives empty text, a name without a slash comes
    // back whole, and a query string stays attached.
    EXPECT_EQ(ExtractUrlFileName("http://h/a/report.json"), "report.json");
    EXPECT_EQ(ExtractUrlFileName("http://h/a/"), "");
    EXPECT_EQ(ExtractUrlFileName("report.json"), "report.json");
    EXPECT_EQ(ExtractUrlFileName("http://h/export?id=5&fmt=json"), "export?id=5&fmt=json");
}

TEST(ProductInfo, AddressesAreSettingsWithDefaults) {
    test::TTempConfigHome home;
    // Without settings the built-in defaults apply. WebSite and SupportEmail settings override
    // them, and a page path is joined to the site without doubling the slash.
    EXPECT_EQ(GetWebSiteUrl(), "https://www.quorlix.com");
    EXPECT_EQ(GetProductPageUrl(), "https://www.quorlix.com/quorlix/");
    EXPECT_EQ(GetUpdateNewsUrl(), "https://www.quorlix.com/update_news.php?product=Quorlix");
    EXPECT_EQ(GetSupportEmail(), "support@quorlix.com");
    WriteAppConfig("WebSite", "http://intranet.example/mirror/");
    WriteAppConfig("SupportEmail", "help@example.org");
    EXPECT_EQ(GetWebPageUrl("/quorlix/help.html"), "http://intranet.example/mirror/quorlix/help.html");
    EXPECT_EQ(GetSupportEmail(), "help@example.org");
    EXPECT_EQ(GetAppFullVersion(), "2.8.4.251028");
}

}  // namespace
}  // namespace quorlix
