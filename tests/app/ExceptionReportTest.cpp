// The exception report's request against a local report service the test starts.
#include <gtest/gtest.h>

#include "QxHttpTestServer.h"
#include "QxTestEnv.h"
#include "app/UAppConfig.h"
#include "app/UExceptionReport.h"
#include "app/UFlagUtils.h"
#include "app/ULog.h"
#include "app/USystemUtils.h"
#include "platform/net/UHttpClient.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {
namespace {

using test::THttpTestRequest;
using test::THttpTestResponse;
using test::THttpTestServer;

class ExceptionReport : public ::testing::Test {
protected:
    void SetUp() override {
        Server = std::make_unique<THttpTestServer>([this](const THttpTestRequest&) {
            THttpTestResponse r;
            r.Status = Status;
            r.Body = "stored";
            return r;
        });
        WriteAppConfig("WebSite", Server->Url(""));
        TDebugHelper::ClearLog();
        TLog::Global().Debug("a line of the debug log");
    }
    test::TTempConfigHome Home;
    test::TTempDir Dir;
    int Status = 200;
    std::unique_ptr<THttpTestServer> Server;
};

TEST_F(ExceptionReport, FillsTheFieldsInOrder) {
    TExceptionReport report;
    report.FillFields("Access violation at address 0");
    std::vector<std::string> names;
    for (size_t i = 0; i < report.Fields.Count(); ++i) names.push_back(report.Fields.Names(i));
    EXPECT_EQ(names, (std::vector<std::string>{"app_name", "os_version", "app_version", "info", "msg"}));
    EXPECT_EQ(report.Field("app_name"), "Quorlix");
    EXPECT_EQ(report.Field("os_version"), GetAppArchName());
    EXPECT_EQ(report.Field("app_version"), "2.8.4.251028");
    EXPECT_EQ(report.Field("info"), "Exception: Access violation at address 0\r\n\r\nSystem Info: \r\n");
    EXPECT_EQ(report.Field("msg"), "Access violation at address 0");
    report.SetField("msg", "");
    EXPECT_EQ(report.Fields.IndexOfName("msg"), -1);
}

TEST(ExceptionReportKeyword, NamesTheKindOfFailure) {
    EXPECT_EQ(TExceptionReport::MessageKeyword("Assertion failure (x.cpp, 3)"), "Assertion failure");
    EXPECT_EQ(TExceptionReport::MessageKeyword("Access violation at 0"), "Memory Error");
    EXPECT_EQ(TExceptionReport::MessageKeyword("the UniDAC provider said no"), "Database Error");
    EXPECT_EQ(TExceptionReport::MessageKeyword("access violation"), "access violation");
    EXPECT_EQ(TExceptionReport::MessageKeyword("Disk full"), "Disk full");
}

TEST_F(ExceptionReport, WithoutScreenshotAndLogPostsUrlEncodedAndKeepsTheLog) {
    TExceptionReport report;
    report.ScreenshotFile = Dir.File("screenshot.jpg");
    test::WriteWholeFile(report.ScreenshotFile, "jpeg");
    report.FillFields("Disk full");
    report.Send(false, false);
    EXPECT_TRUE(report.Sent);
    THttpTestRequest req = Server->Requests().at(0);
    EXPECT_EQ(req.Method, "POST");
    EXPECT_EQ(req.Path, "/report_exception.php");
    EXPECT_EQ(req.Header("Content-Type"), "application/x-www-form-urlencoded");
    auto fields = req.FormFields();
    ASSERT_EQ(fields.size(), 5u);
    EXPECT_EQ(fields[4], std::make_pair(std::string("msg"), std::string("Disk full")));
    EXPECT_NE(TDebugHelper::GetLogText().find("a line of the debug log"), std::string::npos);
}

TEST_F(ExceptionReport, WithScreenshotAndLogPostsMultipartAndEmptiesTheLog) {
    TExceptionReport report;
    report.ScreenshotFile = Dir.File("screenshot.jpg");
    test::WriteWholeFile(report.ScreenshotFile, "\xFF\xD8jpeg");
    report.FillFields("Disk full");
    report.Send(true, true);
    EXPECT_TRUE(report.Sent);
    auto parts = Server->Requests().at(0).MultipartParts();
    std::vector<std::string> names;
    for (const auto& p : parts) names.push_back(p.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"app_name", "os_version", "app_version", "info", "msg", "log",
                                               "screenshot"}));
    EXPECT_NE(parts[5].Content.find("a line of the debug log"), std::string::npos);
    EXPECT_EQ(parts[6].FileName, "screenshot.jpg");
    EXPECT_EQ(parts[6].Content, "\xFF\xD8jpeg");
    EXPECT_EQ(TDebugHelper::GetLogText().find("a line of the debug log"), std::string::npos);
}

TEST_F(ExceptionReport, AFailedSendIsNoSuccessAndKeepsTheLog) {
    TExceptionReport report;
    report.FillFields("Disk full");
    Status = 500;
    EXPECT_THROW(report.Send(false, true), Exception);
    EXPECT_FALSE(report.Sent);
    EXPECT_NE(TDebugHelper::GetLogText().find("a line of the debug log"), std::string::npos);

    WriteAppConfig("WebSite", "http://127.0.0.1:" + std::to_string(THttpTestServer::ClosedPort()));
    EXPECT_THROW(report.Send(false, true), EHttpError);
    EXPECT_FALSE(report.Sent);
    EXPECT_NE(TDebugHelper::GetLogText().find("a line of the debug log"), std::string::npos);
}

TEST(FlagTexts, ConvertBetweenCellsAndSettings) {
    EXPECT_EQ(BoolToFlag(true), "1");
    EXPECT_EQ(BoolToFlag(false), "0");
    EXPECT_TRUE(FlagToBool("1"));
    EXPECT_FALSE(FlagToBool("-1"));
    EXPECT_EQ(NormalizeBoolFlag("-1"), "1");
    EXPECT_EQ(NormalizeBoolFlag("True"), "1");
    EXPECT_EQ(NormalizeBoolFlag("true"), "0");
    EXPECT_EQ(FlagToBoolStr("1"), "-1");
    EXPECT_EQ(FlagToBoolStr("True"), "0");
}

}  // namespace
}  // namespace quorlix
