#pragma once
// The user-interface agent of the run: messages, confirmations, message pumping and the exception
// report. One instance, gUIAgent, owned by the application object.
#include <memory>
#include <string>

namespace quorlix {

class TFileLogAppender;

class TUIAgent {
public:
    virtual ~TUIAgent();
    // The exception-log appender while the window runs (owned); empty otherwise.
    std::unique_ptr<TFileLogAppender> ExceptionLogAppender;

    virtual void Initialize() = 0;
    // Opens the main window and runs the message loop until the program ends; the result is the
    // process exit status.
    virtual int Run() = 0;
    virtual void Notify(const std::string& text) = 0;
    virtual void ShowExceptionReport(const std::string& message) = 0;
    virtual void ReportLoggedErrors(const std::string& message) = 0;
    virtual void ProcessMessages() = 0;
    // OK/Cancel question; true for OK. Without a window nobody can answer: false.
    virtual bool Confirm(const std::string& message) = 0;
    // Yes/No question; true for Yes. Without a window nobody can answer: false.
    virtual bool AskYesNo(const std::string& message) = 0;
};

// Not owned here: the application object owns the agent for the whole run.
extern TUIAgent* gUIAgent;

}  // namespace quorlix
