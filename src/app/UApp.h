#pragma once
// The base of the application object and the process-wide globals of the run.
//
// Exactly one application object exists; the program entry owns it (a TQuorlix) and runs it with Run.
// The globals are set during its construction and read by the rest of the program.
#include <memory>
#include <string>

#include "app/UUIAgent.h"

namespace quorlix {

class TDBLogonOption;

class TApp {
public:
    virtual ~TApp();
    std::string Name;

    // True when the program was started with at least one command-line parameter.
    virtual bool HasParams();
    virtual void Init() {}
    // The application object; raises "TApp not create." before it exists.
    static TApp* GetInstance();
    // Logs the start, then runs the command line (with parameters) or the window. Returns the
    // process exit status.
    virtual int Run();
    // The command-line run; its result is the process exit status (0 success, 1 a failed run, 2 a
    // command line the program cannot use).
    virtual int ExecuteCommandLine() { return 1; }
    virtual void GetVersionInfo(std::string& text);

protected:
    // Takes ownership of the agent, publishes it as gUIAgent and initializes it.
    explicit TApp(std::unique_ptr<TUIAgent> agent);
    // The window branch; the result is the exit status.
    int RunWindow();

private:
    std::unique_ptr<TUIAgent> UIAgent;
};

class TDataApp : public TApp {
public:
    // Not owned by the caller; nullptr when there is no such logon.
    virtual TDBLogonOption* GetSourceLogonOption() = 0;
    virtual TDBLogonOption* GetDestLogonOption() = 0;

protected:
    using TApp::TApp;
};

// The application object; nullptr before construction and after destruction.
extern TApp* gApp;
// True when the program runs with its window; set by Run before the window opens, never cleared.
extern bool gGUIMode;
// True while a session's option models load from a file.
extern bool gSessionLoading;
// When true the database reader gives date and time fields as fixed ISO texts (false here).
extern bool gUseIsoDateTimeText;

// gApp as a TDataApp; raises "TDataApp not create." when it is not set.
TDataApp* GetDataApp();

}  // namespace quorlix
