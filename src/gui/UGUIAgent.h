#pragma once
// The agent of the window build. The Qt application object exists only while the window runs, so a
// command-line run never needs a display.
#include <memory>

#include "app/UUIAgent.h"

class QApplication;

namespace quorlix {

class TGUIAgent : public TUIAgent {
public:
    ~TGUIAgent() override;
    void Initialize() override;
    // Uses the Qt application object that exists (made by CreateApplication), else makes one.
    int Run() override;
    void Notify(const std::string& text) override;
    // The exception report dialog; without a window (a command-line run) the message goes to
    // standard error.
    void ShowExceptionReport(const std::string& message) override;
    void ReportLoggedErrors(const std::string& message) override;
    void ProcessMessages() override;
    bool Confirm(const std::string& message) override;
    bool AskYesNo(const std::string& message) override;

    // The handler of exceptions that reach the message loop: log, report, clear the statistics.
    void HandleException(const std::exception& e);

    // The program's Qt application object: it routes every exception that leaves an event handler
    // to the agent of the run (gUIAgent).
    static std::unique_ptr<QApplication> CreateApplication();

private:
    void AddExceptionLogAppender();
    bool Initialized = false;
};

}  // namespace quorlix
