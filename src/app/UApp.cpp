/*
 * Runs the application object: construction publishes the owned UI agent as gUIAgent and
 * initializes it, and Run calls Init before choosing the command line (any parameters) or the
 * window.
 */
#include "app/UApp.h"

#include "app/ULog.h"
#include "app/USystemUtils.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

TApp* gApp = nullptr;
bool gGUIMode = false;
bool gSessionLoading = false;
bool gUseIsoDateTimeText = false;

TApp::TApp(std::unique_ptr<TUIAgent> agent) : UIAgent(std::move(agent)) {
    gUIAgent = UIAgent.get();
    Name = "Quorlix";
    gUIAgent->Initialize();
}

TApp::~TApp() {
    // Clears gUIAgent only while it still points at this object's agent, so an agent published by
    // another object stays set.
    if (gUIAgent == UIAgent.get()) gUIAgent = nullptr;
}

bool TApp::HasParams() { return !GetProgramParams().empty(); }

TApp* TApp::GetInstance() {
    if (!gApp) throw Exception("TApp not create.");
    return gApp;
}

int TApp::Run() {
    TLog::Global().Debug("Start " + Name);
    Init();
    if (HasParams()) return ExecuteCommandLine();
    return RunWindow();
}

int TApp::RunWindow() {
    gGUIMode = true;
    return gUIAgent->Run();
}

void TApp::GetVersionInfo(std::string& text) {
    text = "App Arch Version: " + GetAppArchName() + "\r\n" + "OS Version: " + GetOSVersionText();
}

TDataApp* GetDataApp() {
    // A null gApp and an application that is not a TDataApp both give nullptr here, so both raise.
    auto* app = dynamic_cast<TDataApp*>(gApp);
    if (!app) throw Exception("TDataApp not create.");
    return app;
}

}  // namespace quorlix
