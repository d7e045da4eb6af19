// The HTTP client against a local server the test starts.
#include <gtest/gtest.h>

#include <filesystem>

#include "QxHttpTestServer.h"
#include "QxTestEnv.h"
#include "platform/net/UHttpClient.h"

namespace quorlix {
namespace {

using test::THttpTestRequest;
using test::THttpTestResponse;
using test::THttpTestServer;

THttpTestResponse Text(int status, const std::string& body) {
    THttpTestResponse r;
    r.Status = status;
    r.Body = body;
    return r;
}

THttpTestResponse Redirect(int status, const std::string& location) {
    THttpTestResponse r;
    r.Status = status;
    r.Headers.emplace_back("Location", location);
    return r;
}

// /n/<k> redirects to /n/<k-1>; /n/0 answers "end".
THttpTestResponse Chain(const THttpTestRequest& req) {
    if (req.Path.rfind("/n/", 0) != 0) return Text(404, "no");
    int k = std::stoi(req.Path.substr(3));
    return k == 0 ? Text(200, "end") : Redirect(302, "/n/" + std::to_string(k - 1));
}

TEST(HttpClient, GetReturnsBodyStatusAndHeadersOfEveryStatus) {
    THttpTestServer server([](const THttpTestRequest& req) {
        if (req.Path == "/missing") return Text(404, "not here");
        THttpTestResponse r = Text(200, "hello " + req.QueryValue("who"));
        r.Headers.emplace_back("X-Answer", "42");
        return r;
    });
    THttpClient client;
    client.Options.UserAgent = "Mozilla/5.0 (compatible; fpweb)";
    THttpResponse r = client.Get(server.Url("/greet?who=" + UrlEncode("a b&c")));
    EXPECT_EQ(r.StatusCode, 200);
    EXPECT_TRUE(r.IsSuccess());
    EXPECT_EQ(r.Body, "hello a b&c");
    EXPECT_EQ(r.Header("x-answer"), "42");
    EXPECT_EQ(r.ContentLength, 11);
    EXPECT_EQ(server.Requests().at(0).Header("User-Agent"), "Mozilla/5.0 (compatible; fpweb)");
    EXPECT_EQ(server.Requests().at(0).Method, "GET");

    // A status is a result, not an error.
    r = client.Get(server.Url("/missing"));
    EXPECT_EQ(r.StatusCode, 404);
    EXPECT_FALSE(r.IsSuccess());
    EXPECT_EQ(r.Body, "not here");
}

TEST(HttpClient, FollowsRedirectsUpToTheLimit) {
    THttpTestServer server(Chain);
    THttpClient client;
    client.Options.MaxRedirects = 3;
    THttpResponse r = client.Get(server.Url("/n/3"));
    EXPECT_EQ(r.StatusCode, 200);
    EXPECT_EQ(r.Body, "end");
    EXPECT_EQ(r.RedirectCount, 3);
    EXPECT_EQ(r.EffectiveUrl, server.Url("/n/0"));

    try {
        client.Get(server.Url("/n/4"));
        FAIL() << "a fourth redirect must fail";
    } catch (const EHttpError& e) {
        EXPECT_FALSE(e.Aborted());
        EXPECT_NE(std::string(e.what()).find(server.Url("/n/4")), std::string::npos) << e.what();
    }

    // Without following, the redirect itself is the answer.
    client.Options.FollowRedirects = false;
    r = client.Get(server.Url("/n/2"));
    EXPECT_EQ(r.StatusCode, 302);
    EXPECT_EQ(r.Header("Location"), "/n/1");
}

TEST(HttpClient, SpeaksOnlyHttpEvenWhenRedirected) {
    THttpTestServer server([](const THttpTestRequest&) { return Redirect(302, "file:///etc/passwd"); });
    THttpClient client;
    EXPECT_THROW(client.Get("file:///etc/passwd"), EHttpError);
    EXPECT_THROW(client.Get(server.Url("/x")), EHttpError);
}

TEST(HttpClient, PostsUrlEncodedAndMultipartForms) {
    THttpTestServer server([](const THttpTestRequest&) { return Text(200, "ok"); });
    THttpClient client;
    const THttpFields fields = {{"app_name", "Quorlix"}, {"info", "a=b&c d\r\nÄ"}, {"empty", ""}};
    THttpResponse r = client.PostForm(server.Url("/form"), fields);
    EXPECT_EQ(r.Body, "ok");
    THttpTestRequest form = server.Requests().at(0);
    EXPECT_EQ(form.Method, "POST");
    EXPECT_EQ(form.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(form.FormFields(), fields);

    test::TTempDir dir;
    const std::string picture = dir.File("shot.jpg");
    test::WriteWholeFile(picture, std::string("\xFF\xD8\x00\x01jpeg", 8));
    client.PostMultipart(server.Url("/multi"), {{"msg", "boom"}, {"log", "line 1\r\nline 2"}},
                         {{"screenshot", picture, "image/jpeg"}});
    THttpTestRequest multi = server.Requests().at(1);
    EXPECT_NE(multi.Header("Content-Type").find("multipart/form-data"), std::string::npos);
    EXPECT_TRUE(multi.Header("Expect").empty());
    auto parts = multi.MultipartParts();
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].Name, "msg");
    EXPECT_EQ(parts[0].Content, "boom");
    EXPECT_EQ(parts[1].Content, "line 1\r\nline 2");
    EXPECT_EQ(parts[2].Name, "screenshot");
    EXPECT_EQ(parts[2].FileName, "shot.jpg");
    EXPECT_EQ(parts[2].ContentType, "image/jpeg");
    EXPECT_EQ(parts[2].Content, std::string("\xFF\xD8\x00\x01jpeg", 8));

    EXPECT_THROW(client.PostMultipart(server.Url("/multi"), {}, {{"screenshot", dir.File("none.jpg"), ""}}),
                 EHttpError);
}

TEST(HttpClient, DownloadsToAFileOnlyOnSuccessAndReportsProgress) {
    const std::string big(100000, 'x');
    THttpTestServer server([&](const THttpTestRequest& req) {
        return req.Path == "/big" ? Text(200, big) : Text(404, "error page");
    });
    test::TTempDir dir;
    const std::string file = dir.File("data.json");
    THttpClient client;
    int64_t lastReceived = 0, lastTotal = 0;
    client.OnProgress = [&](int64_t received, int64_t total) {
        lastReceived = received;
        lastTotal = total;
        return true;
    };
    THttpResponse r = client.GetToFile(server.Url("/big"), file);
    EXPECT_EQ(r.StatusCode, 200);
    EXPECT_TRUE(r.Body.empty());
    EXPECT_EQ(test::ReadWholeFile(file), big);
    EXPECT_FALSE(std::filesystem::exists(file + ".part"));
    EXPECT_EQ(lastReceived, 100000);
    EXPECT_EQ(lastTotal, 100000);

    // An error page never replaces the file.
    r = client.GetToFile(server.Url("/gone"), file);
    EXPECT_EQ(r.StatusCode, 404);
    EXPECT_EQ(test::ReadWholeFile(file), big);
    EXPECT_FALSE(std::filesystem::exists(file + ".part"));

    // Stopped from the progress hook: an error that says so, nothing written.
    const std::string other = dir.File("other.json");
    client.OnProgress = [](int64_t received, int64_t) { return received == 0; };
    try {
        client.GetToFile(server.Url("/big"), other);
        FAIL() << "a stopped download must fail";
    } catch (const EHttpError& e) {
        EXPECT_TRUE(e.Aborted()) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(other));
    EXPECT_FALSE(std::filesystem::exists(other + ".part"));
}

TEST(HttpClient, FailuresWithoutAResponseRaise) {
    THttpClient client;
    client.Options.ConnectTimeoutMs = 2000;
    try {
        client.Get("http://127.0.0.1:" + std::to_string(THttpTestServer::ClosedPort()) + "/");
        FAIL() << "a refused connection must fail";
    } catch (const EHttpError& e) {
        EXPECT_FALSE(e.Aborted());
        EXPECT_FALSE(e.Timeout());
    }

    THttpTestServer dropping([](const THttpTestRequest&) {
        THttpTestResponse r;
        r.Drop = true;
        return r;
    });
    EXPECT_THROW(client.Get(dropping.Url("/")), EHttpError);
}

TEST(HttpClient, TimesOutAndCanBeStoppedWhileWaiting) {
    test::TTestGate gate;
    THttpTestServer server([&](const THttpTestRequest&) {
        gate.Wait(10000);
        return Text(200, "late");
    });
    THttpClient client;
    client.Options.TimeoutMs = 300;
    try {
        client.Get(server.Url("/slow"));
        FAIL() << "the request must time out";
    } catch (const EHttpError& e) {
        EXPECT_TRUE(e.Timeout()) << e.what();
    }

    client.Options.TimeoutMs = 0;
    int waits = 0;
    client.OnWait = [&] {
        if (++waits == 3) client.Abort();
    };
    try {
        client.Get(server.Url("/slow"));
        FAIL() << "the request must stop";
    } catch (const EHttpError& e) {
        EXPECT_TRUE(e.Aborted()) << e.what();
    }
    EXPECT_EQ(waits, 3);
    gate.Open();
}

TEST(HttpClient, StartedTransferNeverBlocksItsCaller) {
    test::TTestGate gate;
    THttpTestServer server([&](const THttpTestRequest&) {
        gate.Wait(10000);
        return Text(200, "2.9");
    });
    THttpClient client;
    THttpRequest request;
    request.Url = server.Url("/versioncheck.php");
    auto transfer = client.Start(request);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(transfer->Poll());
    gate.Open();
    while (!transfer->Poll()) transfer->Wait(50);
    EXPECT_EQ(transfer->Result().Body, "2.9");
}

TEST(HttpClient, GoesThroughTheConfiguredProxyWithItsLogin) {
    THttpTestServer proxy([](const THttpTestRequest&) { return Text(200, "via proxy"); });
    THttpClient client;
    client.Options.Proxy = {"127.0.0.1", std::to_string(proxy.Port()), "proxyuser", "proxy secret"};
    THttpResponse r = client.Get("http://files.quorlix.invalid/data.json");
    EXPECT_EQ(r.Body, "via proxy");
    THttpTestRequest seen = proxy.Requests().at(0);
    EXPECT_EQ(seen.Target, "http://files.quorlix.invalid/data.json");
    // Basic proxyuser:proxy secret
    EXPECT_EQ(seen.Header("Proxy-Authorization"), "Basic cHJveHl1c2VyOnByb3h5IHNlY3JldA==");

    client.Options.Proxy.Port = "80x";
    try {
        client.Get("http://files.quorlix.invalid/data.json");
        FAIL() << "a bad port must fail";
    } catch (const EHttpError& e) {
        EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos);
    }
}

TEST(HttpClient, VerifiesTheServersCertificate) {
    test::TTempDir dir;
    test::THttpTestCert cert = test::THttpTestCert::Make(dir.Path().string());
    THttpTestServer server([](const THttpTestRequest&) { return Text(200, "secure"); }, &cert);
    THttpClient client;
    EXPECT_THROW(client.Get(server.Url("/")), EHttpError);  // signed by nobody the system trusts
    client.Options.CAFile = cert.CertFile;
    EXPECT_EQ(client.Get(server.Url("/")).Body, "secure");
}

TEST(HttpClient, EncodesFormTexts) {
    EXPECT_EQ(UrlEncode("a b+c/~_.-"), "a%20b%2Bc%2F~_.-");
    EXPECT_EQ(UrlEncodeFields({{"k 1", "v&=2"}, {"x", ""}}), "k%201=v%26%3D2&x=");
}

}  // namespace
}  // namespace quorlix
