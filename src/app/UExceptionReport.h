#pragma once
// The request of an exception report: the form fields the dialog sends to the maker's report
// service ("/report_exception.php" on the web site), multipart with the screenshot file, URL-encoded
// without one.
#include <functional>
#include <string>

#include "platform/rtl/UStringList.h"

namespace quorlix {

class TExceptionReport {
public:
    // name=value pairs in the order they were filled; a field set to an empty value is removed.
    TStringList Fields;
    std::string ReportMessage;
    std::string ScreenshotFile;  // empty when there is none
    // Set once a send succeeded.
    bool Sent = false;

    void SetField(const std::string& name, const std::string& value);
    std::string Field(const std::string& name) const { return Fields.Values(name); }
    // app_name, os_version, app_version, info (the message and the application's version text) and
    // msg, for message.
    void FillFields(const std::string& message);

    // What the dialog's memo shows for a message: "Assertion failure", "Memory Error", "Database
    // Error" or the message itself.
    static std::string MessageKeyword(const std::string& message);
    static std::string ReportUrl();

    // Sets or removes the screenshot and log fields, posts the report and, only when the service
    // took it (a 2xx status), sets Sent and empties the debug log that went with it. Any other
    // outcome raises an Exception naming the reason; the fields and the debug log stay as they were.
    void Send(bool includeScreenshot, bool includeLog, const std::function<void()>& onWait = {});
};

}  // namespace quorlix
