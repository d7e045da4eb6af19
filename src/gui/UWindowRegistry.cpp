#include "gui/UWindowRegistry.h"

#include "gui/browse/UBrowseWindows.h"
#include "gui/logon/ULogonWindows.h"
#include "gui/table/UTableDialogs.h"
#include "gui/wizard/UConvertWizard.h"
#include "gui/wizard/USetTableDlg.h"
#include "gui/wizard/UWizardWindows.h"
#include "transfer/table/UDestTableCreator.h"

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
    // The set-target-table page's "Create New Table" is the table dialogs' create-table dialog,
    // pre-filled from the page's source.
    TSetTableDlg::NewTableCreator = [](const std::string& schema, TSourceOptions& source, std::string& tableName,
                                       QWidget*) {
        TDestTableCreator creator;
        creator.Schema = schema;
        creator.SetSourceOptions(&source);
        if (!creator.Execute()) return false;
        tableName = creator.GetTableName();
        return true;
    };
}

void ReleaseWindows() { ReleaseLogonWindows(); }

}  // namespace quorlix
