// The URL download: what each kind of answer leaves in the local file and on the monitor, the
// cache of this run, progress, Stop, TLS verification, a local proxy, a JSON file source read after
// its download, and the command line forgetting the cache.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "JsonTestSupport.h"
#include "QxHttpTestServer.h"
#include "QxTestEnv.h"
#include "QxTinyProxy.h"
#include "app/UApp.h"
#include "app/ULog.h"
#include "app/UUIAgent.h"
#include "platform/net/UHttpClient.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UScopeExit.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/base/UDataConvertModel.h"
#include "transfer/file/UHttpProxySettings.h"
#include "transfer/options/UJsonSourceOptions.h"
#include "transfer/run/UFileDownloader.h"
#include "transfer/run/UProgressMonitor.h"
#include "transfer/session/UCmdLineProcessor.h"
#include "transfer/session/UQuorlixSessionObjectFactory.h"

namespace quorlix::test {
namespace {

const std::string kOld = "{\"id\":\"old\"}\n";
const std::string kNew = "{\"id\":1}\n{\"id\":2}\n{\"id\":3}\n";

// What the downloader tells its monitor.
struct TRecordingMonitor : TProgressMonitor {
    std::vector<std::string> Calls;
    std::vector<int64_t> Positions;
    std::string Message;
    void SetTotal(int64_t total) override { Calls.push_back("SetTotal " + std::to_string(total)); }
    void SetPosition(int64_t position) override { Positions.push_back(position); }
    void ShowPosition(int64_t position) override {
        Positions.push_back(position);
        Calls.push_back("ShowPosition " + std::to_string(position));
    }
    void Reset() override { Calls.push_back("Reset"); }
    void SetNotice(const std::string&) override {}
    void SetMessage(const std::string& text) override { Message = text; }
};

THttpTestResponse Answer(int status, const std::string& body = std::string(),
                         std::vector<std::pair<std::string, std::string>> headers = {}) {
    THttpTestResponse r;
    r.Status = status;
    r.Body = body;
    r.Headers = std::move(headers);
    return r;
}

// The answers of the test server, by path.
THttpTestResponse Route(const THttpTestRequest& request) {
    const std::string& p = request.Path;
    if (p == "/ok") return Answer(200, kNew);
    if (p == "/missing") return Answer(404, "not here");
    if (p == "/error") return Answer(500, "failed");
    if (p == "/found") return Answer(302, "", {{"Location", "/ok"}});
    if (p == "/moved") return Answer(301, "", {{"Location", "/found"}});
    if (p == "/temporary") return Answer(307, "", {{"Location", "/ok"}});
    if (p == "/loop") return Answer(302, "", {{"Location", "/loop"}});
    if (p == "/nowhere") return Answer(302, "");
    if (p == "/to-missing") return Answer(302, "", {{"Location", "/missing"}});
    // Announces 10000 bytes and closes after 4000.
    if (p == "/broken") return Answer(200, std::string(4000, 'x'), {{"Content-Length", "10000"}});
    return Answer(404);
}

class Download : public ::testing::Test {
protected:
    void SetUp() override {
        TDownloadCache::Clear();
        TLog::GetLogger("cmdline").AddAppender(&Log);
    }
    void TearDown() override {
        TLog::GetLogger("cmdline").RemoveAppender(&Log);
        TDownloadCache::Clear();
    }
    // A local file that holds an old copy.
    std::string OldCopy(const std::string& name = "data.json") {
        const std::string file = Dir.File(name);
        WriteWholeFile(file, kOld);
        return file;
    }
    // Downloads url into file; the exception's text, empty on success.
    std::string Fetch(TFileDownloader& downloader, const std::string& url, const std::string& file) {
        try {
            downloader.Download(url, file);
            return {};
        } catch (const std::exception& e) {
            return e.what();
        }
    }
    TTempConfigHome Home;
    TTempDir Dir;
    TMemoryLogAppender Log;
    THttpTestServer Server{&Route};
};

struct TAnswerCase {
    const char* Path;
    bool Fetched;         // the new body replaced the old copy
    const char* Failure;  // the start of the error text (empty on success)
    size_t Requests;
};
void PrintTo(const TAnswerCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Path); }

class DownloadAnswers : public Download, public ::testing::WithParamInterface<TAnswerCase> {};

// The local file is either the old copy, untouched, or the whole new body; a failure raises with
// the text the monitor shows, and only a success is cached.
TEST_P(DownloadAnswers, OldCopyIsReplacedOnlyByACompleteBody) {
    const TAnswerCase& c = GetParam();
    const std::string file = OldCopy();
    TRecordingMonitor monitor;
    TFileDownloader downloader;
    downloader.SetProgressMonitor(&monitor);
    const std::string url = Server.Url(c.Path);
    const std::string error = Fetch(downloader, url, file);

    EXPECT_EQ(ReadWholeFile(file), c.Fetched ? kNew : kOld);
    EXPECT_FALSE(FileExists(file + ".part"));
    EXPECT_EQ(Server.RequestCount(), c.Requests);
    EXPECT_EQ(TDownloadCache::Has(url, file), c.Fetched);
    if (c.Fetched) {
        EXPECT_EQ(error, "");
        EXPECT_EQ(monitor.Message, "Download Complete.");
        ASSERT_FALSE(monitor.Positions.empty());
        EXPECT_EQ(monitor.Positions.back(), 100);
        EXPECT_NE(Log.GetText().find("End download"), std::string::npos);
    } else {
        EXPECT_EQ(error.rfind(c.Failure, 0), 0u) << error;
        EXPECT_EQ(monitor.Message, error);
        EXPECT_EQ(Log.GetText().find("End download"), std::string::npos);
    }
    EXPECT_EQ(monitor.Calls.at(0), "Reset");
    EXPECT_EQ(monitor.Calls.at(1), "SetTotal 100");
}

const TAnswerCase kAnswerCases[] = {
    {"/ok", true, "", 1},
    {"/found", true, "", 2},
    {"/moved", true, "", 3},
    {"/temporary", true, "", 2},
    {"/missing", false, "Http Code: 404.", 1},
    {"/error", false, "Http Code: 500.", 1},
    {"/to-missing", false, "Http Code: 404.", 2},
    {"/nowhere", false, "Http Code: 302.", 1},
    // The redirect limit of the client (10), then a transport error.
    {"/loop", false, "HTTP request to ", 11},
    {"/broken", false, "HTTP request to ", 1},
};

INSTANTIATE_TEST_SUITE_P(Answers, DownloadAnswers, ::testing::ValuesIn(kAnswerCases), [](const auto& info) {
    std::string name = info.param.Path + 1;
    for (char& ch : name)
        if (ch == '-') ch = '_';
    return name;
});

TEST_F(Download, LogNamesTheSourceAndTheTarget) {
    const std::string file = OldCopy();
    TFileDownloader downloader;
    EXPECT_EQ(Fetch(downloader, Server.Url("/ok"), file), "");
    const std::string log = Log.GetText();
    const size_t start = log.find("Start download");
    const size_t from = log.find("From " + Server.Url("/ok"));
    const size_t to = log.find("To " + file);
    const size_t end = log.find("End download");
    ASSERT_NE(start, std::string::npos) << log;
    EXPECT_LT(start, from);
    EXPECT_LT(from, to);
    EXPECT_LT(to, end);
    EXPECT_NE(end, std::string::npos);
}

TEST_F(Download, NoServerIsATransportFailure) {
    const std::string file = OldCopy();
    TFileDownloader downloader;
    const std::string url = "http://127.0.0.1:" + std::to_string(THttpTestServer::ClosedPort()) + "/ok";
    EXPECT_EQ(Fetch(downloader, url, file).rfind("HTTP request to " + url + " failed: ", 0), 0u);
    EXPECT_EQ(ReadWholeFile(file), kOld);
}

// A URL fetched into a file in this run is not fetched again while the file exists; another file,
// a cleared cache or a deleted file fetch it again.
TEST_F(Download, CacheSkipsARepeatIntoTheSameFileOnly) {
    TFileDownloader downloader;
    const std::string url = Server.Url("/ok");
    const std::string a = Dir.File("a.json");
    EXPECT_EQ(Fetch(downloader, url, a), "");
    EXPECT_EQ(Fetch(downloader, url, a), "");
    EXPECT_EQ(Server.RequestCount(), 1u);
    EXPECT_NE(Log.GetText().find(url + " in download cache"), std::string::npos);

    // An old copy in another file was never fetched in this run.
    const std::string b = OldCopy("b.json");
    EXPECT_EQ(Fetch(downloader, url, b), "");
    EXPECT_EQ(Server.RequestCount(), 2u);
    EXPECT_EQ(ReadWholeFile(b), kNew);

    TDownloadCache::Clear();
    EXPECT_EQ(Fetch(downloader, url, a), "");
    EXPECT_EQ(Server.RequestCount(), 3u);
    std::filesystem::remove(a);
    EXPECT_EQ(Fetch(downloader, url, a), "");
    EXPECT_EQ(Server.RequestCount(), 4u);
    EXPECT_EQ(ReadWholeFile(a), kNew);
}

TEST(DownloadPosition, FollowsTheAnnouncedLength) {
    EXPECT_EQ(TFileDownloader::PositionFor(4096, 10000), 41);
    EXPECT_EQ(TFileDownloader::PositionFor(8192, 10000), 82);
    EXPECT_EQ(TFileDownloader::PositionFor(10000, 10000), 100);
    EXPECT_EQ(TFileDownloader::PositionFor(12000, 10000), 100);
    EXPECT_EQ(TFileDownloader::PositionFor(0, 10000), 0);
    // Unknown or empty lengths show nothing until the end.
    EXPECT_EQ(TFileDownloader::PositionFor(500, -1), 0);
    EXPECT_EQ(TFileDownloader::PositionFor(500, 0), 0);
}

TEST_F(Download, ProgressRisesToTheEnd) {
    const std::string body(1024 * 1024, 'b');
    THttpTestServer big([&](const THttpTestRequest&) { return Answer(200, body); });
    TRecordingMonitor monitor;
    TFileDownloader downloader;
    downloader.SetProgressMonitor(&monitor);
    EXPECT_EQ(Fetch(downloader, big.Url("/big"), Dir.File("big.json")), "");
    EXPECT_EQ(downloader.ContentLength, static_cast<int64_t>(body.size()));
    EXPECT_EQ(downloader.DownloadedBytes, static_cast<int64_t>(body.size()));
    ASSERT_GE(monitor.Positions.size(), 2u);
    for (size_t i = 1; i < monitor.Positions.size(); ++i)
        EXPECT_LE(monitor.Positions[i - 1], monitor.Positions[i]);
    EXPECT_EQ(monitor.Calls.back(), "ShowPosition 100");
    EXPECT_EQ(ReadWholeFile(Dir.File("big.json")).size(), body.size());
}

// Stop (the window's button, here from another thread while the server has not answered) ends the
// request; the old copy stays and nothing is cached.
TEST_F(Download, StopKeepsTheOldCopy) {
    TTestGate gate;
    THttpTestServer slow([&](const THttpTestRequest&) {
        gate.Wait(10000);
        return Answer(200, kNew);
    });
    const std::string file = OldCopy();
    TRecordingMonitor monitor;
    TFileDownloader downloader;
    downloader.SetProgressMonitor(&monitor);
    std::thread stopper([&] {
        while (slow.RequestCount() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        downloader.Stop();
    });
    try {
        downloader.Download(slow.Url("/slow"), file);
        ADD_FAILURE() << "the download must stop";
    } catch (const EAbort& e) {
        EXPECT_STREQ(e.what(), "Download Stopped.");
    }
    stopper.join();
    gate.Open();
    EXPECT_EQ(monitor.Message, "Download Stopped.");
    EXPECT_EQ(ReadWholeFile(file), kOld);
    EXPECT_FALSE(FileExists(file + ".part"));
    EXPECT_FALSE(TDownloadCache::Has(slow.Url("/slow"), file));
    // The next download starts afresh.
    EXPECT_EQ(Fetch(downloader, Server.Url("/ok"), file), "");
    EXPECT_EQ(ReadWholeFile(file), kNew);
}

// A server that only trickles its body (3 bytes at a time, about 10 bytes a second) never stalls
// completely, yet the download must give up: with a stall limit (here 100 bytes a second over one
// second) it ends with the client's text on the monitor, and the old copy stays; nothing is kept
// of what arrived. Stop, as the window's button does it while its messages are pumped, ends such a
// download too.
THttpTestResponse Trickle(const THttpTestRequest&) {
    THttpTestResponse r = Answer(200, std::string(100000, 't'));
    r.TrickleBytes = 3;
    r.TrickleIntervalMs = 300;
    return r;
}

// The window's message pump, which presses Stop once some of the body has arrived.
struct TStopPressingAgent : TUIAgent {
    std::function<void()> Pumped;
    void Initialize() override {}
    int Run() override { return 0; }
    void Notify(const std::string&) override {}
    void ShowExceptionReport(const std::string&) override {}
    void ReportLoggedErrors(const std::string&) override {}
    void ProcessMessages() override { Pumped(); }
    bool Confirm(const std::string&) override { return false; }
    bool AskYesNo(const std::string&) override { return false; }
};

TEST_F(Download, TricklingServerIsGivenUpWithAMessage) {
    THttpTestServer slow(&Trickle);
    const std::string url = slow.Url("/slow");
    for (const bool pressStop : {false, true}) {
        SCOPED_TRACE(pressStop ? "Stop" : "stall limit");
        const std::string file = OldCopy();
        TRecordingMonitor monitor;
        TFileDownloader downloader;
        downloader.SetProgressMonitor(&monitor);
        // A backstop, so that a download that goes on fails here (with another text) instead of
        // running for hours.
        downloader.Http->Options.TimeoutMs = 20000;
        TStopPressingAgent agent;
        agent.Pumped = [&] {
            if (downloader.DownloadedBytes > 0) downloader.Stop();
        };
        TRestoreOnExit uiAgent(gUIAgent);
        if (pressStop) {
            gUIAgent = &agent;
        } else {
            downloader.Http->Options.StallTimeoutSec = 1;
            downloader.Http->Options.StallBytesPerSec = 100;
        }
        const std::string error = Fetch(downloader, url, file);
        if (pressStop) {
            EXPECT_EQ(error, "Download Stopped.");
        } else {
            EXPECT_EQ(error.rfind("HTTP request to " + url + " failed: ", 0), 0u) << error;
            EXPECT_NE(error.find("too slow"), std::string::npos) << error;
        }
        EXPECT_EQ(monitor.Message, error);
        EXPECT_GT(downloader.DownloadedBytes, 0);
        EXPECT_EQ(ReadWholeFile(file), kOld);
        EXPECT_FALSE(FileExists(file + ".part"));
        EXPECT_FALSE(TDownloadCache::Has(url, file));
    }
}

TEST_F(Download, HttpsCertificateIsVerified) {
    const THttpTestCert cert = THttpTestCert::Make(Dir.Path().string());
    THttpTestServer secure([](const THttpTestRequest&) { return Answer(200, kNew); }, &cert);
    const std::string file = OldCopy();
    TFileDownloader downloader;
    EXPECT_EQ(Fetch(downloader, secure.Url("/ok"), file).rfind("HTTP request to ", 0), 0u);
    EXPECT_EQ(ReadWholeFile(file), kOld);
    downloader.Http->Options.CAFile = cert.CertFile;
    EXPECT_EQ(Fetch(downloader, secure.Url("/ok"), file), "");
    EXPECT_EQ(ReadWholeFile(file), kNew);
}

// ---- through a local proxy ----------------------------------------------------------------------

class DownloadThroughProxy : public Download {
protected:
    void SetUp() override {
        Download::SetUp();
        if (!Proxy.Running()) {
            if (RunningUnderCI()) FAIL() << Proxy.Error;
            GTEST_SKIP() << Proxy.Error;
        }
        Settings.UseHttpProxy = true;
        Settings.HttpProxyHost = "127.0.0.1";
        Settings.HttpProxyPort = std::to_string(Proxy.Port());
        Settings.HttpProxyUsername = "qxuser";
        Settings.HttpProxyPassword = "qx-pass";
    }
    // Loopback is never sent through a proxy; 127.0.0.2 is not exempt.
    THttpTestServer Remote{&Route, nullptr, "127.0.0.2"};
    TTinyProxy Proxy{Dir.Path().string(), "qxuser", "qx-pass"};
    THttpProxySettings Settings;
};

TEST_F(DownloadThroughProxy, GoesThroughTheProxyWithItsLogin) {
    const std::string file = OldCopy();
    TFileDownloader downloader;
    downloader.ProxySettings = &Settings;
    EXPECT_EQ(Fetch(downloader, Remote.Url("/found"), file), "");
    EXPECT_EQ(ReadWholeFile(file), kNew);
    ASSERT_EQ(Remote.RequestCount(), 2u);
    for (const THttpTestRequest& r : Remote.Requests())
        EXPECT_NE(r.Header("Via").find("tinyproxy"), std::string::npos) << r.Path;

    // Without the proxy the same server is asked directly.
    THttpProxySettings off = Settings;
    off.UseHttpProxy = false;
    downloader.ProxySettings = &off;
    TDownloadCache::Clear();
    EXPECT_EQ(Fetch(downloader, Remote.Url("/ok"), file), "");
    EXPECT_EQ(Remote.Requests().back().Header("Via"), "");
}

TEST_F(DownloadThroughProxy, ProxyRefusalsAreFailures) {
    const std::string file = OldCopy();
    TFileDownloader downloader;
    THttpProxySettings anonymous = Settings;
    anonymous.HttpProxyUsername.clear();
    anonymous.HttpProxyPassword.clear();
    downloader.ProxySettings = &anonymous;
    EXPECT_EQ(Fetch(downloader, Remote.Url("/ok"), file), "Http Code: 407.");
    // tinyproxy answers a wrong login with 401.
    THttpProxySettings wrong = Settings;
    wrong.HttpProxyPassword = "other";
    downloader.ProxySettings = &wrong;
    EXPECT_EQ(Fetch(downloader, Remote.Url("/ok"), file), "Http Code: 401.");
    // The proxy passes on the answer of the server.
    downloader.ProxySettings = &Settings;
    EXPECT_EQ(Fetch(downloader, Remote.Url("/missing"), file), "Http Code: 404.");
    THttpProxySettings absent = Settings;
    absent.HttpProxyPort = std::to_string(THttpTestServer::ClosedPort());
    downloader.ProxySettings = &absent;
    EXPECT_EQ(Fetch(downloader, Remote.Url("/ok"), file).rfind("HTTP request to ", 0), 0u);
    EXPECT_EQ(ReadWholeFile(file), kOld);
    EXPECT_EQ(Remote.RequestCount(), 1u);
}

// ---- a file source over the download ------------------------------------------------------------

class UrlSource : public Download {
protected:
    void SetUp() override {
        Download::SetUp();
        RegisterUrlDownload();
        gGUIMode = false;
    }
    void TearDown() override {
        TFileSourceOptions::SetDownloadFunction(nullptr);
        Download::TearDown();
    }
    std::string Session(const std::string& keys) {
        const std::string file = Dir.File("s.uld");
        WriteWholeFile(file, "[Convert]\r\n" + keys);
        return file;
    }
    TRestoreOnExit<bool> KeepGuiMode{gGUIMode};
};

// The command line fetches the file and reads the fetched rows; a failed fetch stops the load,
// so the old copy is never converted.
TEST_F(UrlSource, ReadsTheDownloadedFileAndNeverAnOldCopy) {
    const std::string file = OldCopy("orders.json");
    auto options = NewModel<TJsonSourceOptions>();
    options->LoadFromFile(Session("SourceFile=" + file + "\r\nSourceUrl=" + Server.Url("/found") + "\r\n"),
                          "Convert");
    options->PrepareConvert();
    const TReadResult read = ReadAll(*options->DataReader());
    EXPECT_EQ(read.ColumnText(), "id");
    EXPECT_EQ(read.RowText(), "1\n2\n3");
    EXPECT_EQ(options->TableName, "orders");

    WriteWholeFile(file, kOld);
    auto failing = NewModel<TJsonSourceOptions>();
    try {
        failing->LoadFromFile(
            Session("SourceFile=" + file + "\r\nSourceUrl=" + Server.Url("/missing") + "\r\n"), "Convert");
        ADD_FAILURE() << "the load must fail";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Download exception: Http Code: 404.");
    }
    auto broken = NewModel<TJsonSourceOptions>();
    try {
        broken->LoadFromFile(
            Session("SourceFile=" + file + "\r\nSourceUrl=" + Server.Url("/broken") + "\r\n"), "Convert");
        ADD_FAILURE() << "the load must fail";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Download exception: HTTP request to ", 0), 0u) << e.what();
    }
    EXPECT_EQ(ReadWholeFile(file), kOld);
}

// A session file names the local copy; the files the program keeps in its configuration folder
// are never replaced, nor is a file that is not of the source's kind elsewhere.
TEST_F(UrlSource, DownloadNeverReplacesTheProgramsOwnFiles) {
    std::filesystem::create_directories(Home.ConfigPath());
    const std::string config = Home.ConfigPath();
    const std::string refused[] = {config + "conf.ini",
                                   config + "MongoDB_2024_01_01_00_00_00.ini",
                                   config + "recent_mongodb_list.txt",
                                   config + "exception.log",
                                   config + "nightly.uld",
                                   config + "ssh_known_hosts",
                                   Dir.File("notes.txt"),
                                   ""};
    for (const std::string& target : refused) {
        if (!target.empty()) WriteWholeFile(target, "keep");
        auto options = NewModel<TJsonSourceOptions>();
        try {
            options->LoadFromFile(
                Session("SourceFile=" + target + "\r\nSourceUrl=" + Server.Url("/ok") + "\r\n"), "Convert");
            ADD_FAILURE() << "downloaded into " << target;
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Download exception: ", 0), 0u) << e.what();
        }
        if (!target.empty()) {
            EXPECT_EQ(ReadWholeFile(target), "keep") << target;
        }
    }
    EXPECT_EQ(Server.RequestCount(), 0u);
    // A folder is no file.
    auto folder = NewModel<TJsonSourceOptions>();
    EXPECT_THROW(folder->LoadFromFile(Session("SourceFile=" + Dir.Path().string() +
                                              "\r\nSourceUrl=" + Server.Url("/ok") + "\r\n"),
                                      "Convert"),
                 Exception);
    // Any other name in the configuration folder, and a ".json" file anywhere, are fetched.
    for (const std::string& target : {config + "orders_export.json", config + "orders", Dir.File("x.json")}) {
        auto options = NewModel<TJsonSourceOptions>();
        options->LoadFromFile(Session("SourceFile=" + target + "\r\nSourceUrl=" + Server.Url("/ok") + "\r\n"),
                              "Convert");
        EXPECT_EQ(ReadWholeFile(target), kNew) << target;
    }
}

TEST_F(UrlSource, ProxyKeysOfTheSessionAreUsed) {
    TTinyProxy proxy(Dir.Path().string());
    if (!proxy.Running()) {
        if (RunningUnderCI()) FAIL() << proxy.Error;
        GTEST_SKIP() << proxy.Error;
    }
    THttpTestServer remote(&Route, nullptr, "127.0.0.2");
    // Into the configuration folder any name is allowed; the folder is made on demand.
    const std::string file = Home.ConfigPath() + "fetched_orders";
    auto options = NewModel<TJsonSourceOptions>();
    options->LoadFromFile(Session("SourceFile=" + file + "\r\nSourceUrl=" + remote.Url("/ok") +
                                  "\r\nUseHttpProxy=1\r\nHttpProxyHost=127.0.0.1\r\nHttpProxyPort=" +
                                  std::to_string(proxy.Port()) + "\r\n"),
                          "Convert");
    ASSERT_EQ(remote.RequestCount(), 1u);
    EXPECT_NE(remote.Requests()[0].Header("Via").find("tinyproxy"), std::string::npos);
    options->PrepareConvert();
    EXPECT_EQ(ReadAll(*options->DataReader()).Rows.size(), 3u);
}

TEST_F(Download, CommandLineRunForgetsTheCache) {
    const std::string file = OldCopy();
    TDownloadCache::Add(Server.Url("/ok"), file);
    ASSERT_TRUE(TDownloadCache::Has(Server.Url("/ok"), file));
    const std::string session = Dir.File("run.uld");
    WriteWholeFile(session, "[Convert]\r\nConvertType=MongoCollectionToTable\r\n");
    TQuorlixSessionObjectFactory sessions;
    TQuorlixCmdLineProcessor processor;
    processor.SetSessionObjectFactory(&sessions);
    processor.Process({"session=" + session, "logfile=" + Dir.File("run.log")});
    EXPECT_FALSE(TDownloadCache::Has(Server.Url("/ok"), file));
}

}  // namespace
}  // namespace quorlix::test
