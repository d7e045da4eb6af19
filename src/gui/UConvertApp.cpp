/*
 * Wires the transfer application. The constructor refuses a second application before the base
 * exists and records this one as gApp. Construct then creates the factories in order and publishes
 * the session factory globally. The destructor clears those globals.
 */
#include "gui/UConvertApp.h"

#include "app/ULog.h"
#include "gui/UGUIAgent.h"
#include "platform/rtl/UProgrammingError.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/session/UQuorlixSessionObjectFactory.h"

namespace quorlix {

namespace {
// A second application object is refused before anything is created.
std::unique_ptr<TUIAgent> NewAgentForFirstApp() {
    // The check runs as the base-class argument is built, so nothing of a second application
    // exists when it throws.
    if (gApp) throw EAbort();
    return std::make_unique<TGUIAgent>();
}
}  // namespace

TConvertApp::TConvertApp() : TDataApp(NewAgentForFirstApp()) { gApp = this; }

void TConvertApp::Construct() {
    try {
        CreateSessionObjectFactory();
        CreateObjectFactories();
        // The global points to the factory only after both factory steps succeed.
        gSessionObjectFactory = SessionObjectFactory.get();
        gUseIsoDateTimeText = UseIsoDateTimeText();
        CreateSessionManager();
    } catch (const EAbort&) {
        // An abort passes on unreported; any other error is shown once and then turned into an
        // abort.
        throw;
    } catch (const std::exception& e) {
        gUIAgent->ShowExceptionReport(ErrorText(e));
        throw EAbort();
    }
}

TConvertApp::~TConvertApp() {
    // The global is cleared before the factory is freed, so it never points to a freed object.
    gSessionObjectFactory = nullptr;
    SessionObjectFactory.reset();
    // gApp is cleared only when it still names this object.
    if (gApp == this) gApp = nullptr;
}

}  // namespace quorlix
