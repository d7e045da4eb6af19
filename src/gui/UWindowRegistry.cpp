#include "gui/UWindowRegistry.h"

#include "gui/wizard/UConvertWizard.h"
#include "gui/wizard/UWizardWindows.h"

namespace quorlix {

void RegisterWindows() {
    // Each window folder adds its registration here as it comes: the logon windows (the logon
    // dialog and the logon-form creators), the browsing windows (the two trees and page managers),
    // the table dialogs and the wizards (the wizard runners, the session-save and batch-file
    // dialogs, the information dialog). The main window finds them in TShellPlugins.
    RegisterWizardWindows();
    RegisterWizardPageWindows();
}

}  // namespace quorlix
