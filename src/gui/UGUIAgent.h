#pragma once
// The agent of the window build. The Qt application object exists only while Run runs, so a
// command-line run never needs a display.
#include "app/UUIAgent.h"

namespace quorlix {

class TGUIAgent : public TUIAgent {
public:
    ~TGUIAgent() override;
    void Initialize() override;
    int Run() override;
    void Notify(const std::string& text) override;
    void ShowExceptionReport(const std::string& message) override;
    void ReportLoggedErrors(const std::string& message) override;
    void ProcessMessages() override;
    bool Confirm(const std::string& message) override;

    // The handler of exceptions that reach the message loop: log, report, clear the statistics.
    void HandleException(const std::exception& e);

private:
    void AddExceptionLogAppender();
    bool Initialized = false;
};

}  // namespace quorlix
