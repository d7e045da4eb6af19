/*
 * Collects an exception report as name=value pairs in Fields and posts them with THttpClient.
 * FillFields sets the standard fields from a message; Send then sets or removes the screenshot and
 * log fields, splits the screenshot path off as a file part and posts the rest as plain fields.
 * Fields keep their values between sends, so a failed send can be repeated.
 */
#include "app/UExceptionReport.h"

#include "app/UApp.h"
#include "app/ULog.h"
#include "app/UProductInfo.h"
#include "app/USystemUtils.h"
#include "platform/net/UHttpClient.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

void TExceptionReport::SetField(const std::string& name, const std::string& value) {
    Fields.SetValue(name, value);
}

void TExceptionReport::FillFields(const std::string& message) {
    ReportMessage = message;
    std::string versionInfo;
    // Without an application object the "System Info" part of the info field stays empty.
    if (gApp) gApp->GetVersionInfo(versionInfo);
    SetField("app_name", kProductName);
    SetField("os_version", GetAppArchName());
    SetField("app_version", GetAppFullVersion());
    SetField("info", "Exception: " + message + "\r\n\r\nSystem Info: " + versionInfo + "\r\n");
    SetField("msg", message);
}

std::string TExceptionReport::MessageKeyword(const std::string& message) {
    // The rules are tried in order and the first match wins, so a message starting with "Access
    // violation" that also names UniDAC is "Memory Error".
    if (StartsStr("Assertion failure", message)) return "Assertion failure";
    if (StartsStr("Access violation", message)) return "Memory Error";
    if (message.find("UniDAC") != std::string::npos) return "Database Error";
    return message;
}

std::string TExceptionReport::ReportUrl() { return GetWebPageUrl("/report_exception.php"); }

void TExceptionReport::Send(bool includeScreenshot, bool includeLog, const std::function<void()>& onWait) {
    SetField("screenshot", includeScreenshot ? ScreenshotFile : std::string());
    SetField("log", includeLog ? TDebugHelper::GetLogText() : std::string());

    // The last field whose name holds "screenshot" is the file; every other is a plain field.
    THttpFields plain;
    std::string file;
    // Walks the fields in fill order, so the plain fields reach the service in the order they were
    // set.
    for (size_t i = 0; i < Fields.Count(); ++i) {
        std::string name = Fields.Names(i);
        if (LowerCase(name).find("screenshot") != std::string::npos)
            file = Fields.ValueFromIndex(i);
        else
            plain.emplace_back(name, Fields.ValueFromIndex(i));
    }

    THttpClient client;
    client.Options.UserAgent = std::string(kProductName) + "/" + GetAppFullVersion();
    client.Options.TimeoutMs = 60000;
    client.OnWait = onWait;
    // An empty file means no screenshot field survived, so the smaller URL-encoded form is sent
    // instead of a multipart body.
    THttpResponse response =
        file.empty() ? client.PostForm(ReportUrl(), plain)
                     : client.PostMultipart(ReportUrl(), plain, {{"screenshot", file, "image/jpeg"}});
    if (!response.IsSuccess())
        throw Exception("The report service at " + ReportUrl() + " answered with status " +
                        IntToStr(response.StatusCode));
    Sent = true;
    // Runs only after the status check, so a refused report keeps the log for another try.
    if (includeLog) TDebugHelper::ClearLog();
}

}  // namespace quorlix
