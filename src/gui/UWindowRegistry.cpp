#include "gui/UWindowRegistry.h"

#include "gui/browse/UBrowseWindows.h"
#include "gui/logon/ULogonWindows.h"
#include "gui/table/UTableDialogs.h"
#include "gui/wizard/UConvertWizard.h"
#include "gui/wizard/UWizardWindows.h"

namespace quorlix {

void RegisterWindows() {
    // Each window folder adds its registration here as it comes: the logon windows (the logon
    // dialog and the logon-form creators), the browsing windows (the two trees and page managers),
    // the table dialogs and the wizards (the wizard runners, the session-save and batch-file
    // dialogs, the information dialog). The main window finds them in TShellPlugins.
    RegisterLogonWindows();
    RegisterBrowseWindows();
    RegisterWizardWindows();
    RegisterWizardPageWindows();
    RegisterTableDialogs();
}

void ReleaseWindows() { ReleaseLogonWindows(); }

}  // namespace quorlix
