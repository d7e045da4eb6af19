/*
 * Fills TWizardPageFactory's creator slots and the dialog hooks of the shell, session saver,
 * batch-file creator and set-table page with constructors of the concrete dialogs. Those slots are
 * std::function values, so the code that calls them depends on no dialog class. Registration has
 * to come before a step or hook is used; until then the factory shows its unavailable page.
 * TWizardPageFactory::Reset clears the page creators again, and another call here fills them anew.
 */
#include "gui/wizard/UWizardWindows.h"

#include "gui/shell/UShellPlugins.h"
#include "gui/wizard/UDestSetPages.h"
#include "gui/wizard/UOpenUrlDlg.h"
#include "gui/wizard/UOutputDlg.h"
#include "gui/wizard/USessionDialogs.h"
#include "gui/wizard/USetTableDlg.h"
#include "gui/wizard/USummaryDlg.h"
#include "gui/wizard/UViewDataForm.h"
#include "gui/wizard/UWizardPageFactory.h"
#include "transfer/options/UDestTableCreator.h"

namespace quorlix {

void RegisterWizardPageWindows() {
    TWizardPageCreators& c = TWizardPageFactory::Creators;
    // Every creator makes a new page on each call and captures nothing.
    c.SelectDestDBSchemaDlg = [] { return std::make_unique<TSelectDestDBSchemaDlg>(); };
    c.ItemMapDlg = [] { return std::make_unique<TItemMapDlg>(); };
    c.PreviewSummaryDlg = [] { return std::make_unique<TPreviewSummaryDlg>(); };
    c.SimpleSummaryDlg = [] { return std::make_unique<TSimpleSummaryDlg>(); };
    c.OutputDlg = [] { return std::make_unique<TOutputDlg>(); };
    c.OutputAllDlg = [] { return std::make_unique<TOutputAllDlg>(); };
    // The source type names the file type, which gives the proposed file's extension.
    c.OpenUrlDlg = [](const std::string& sourceType) {
        auto page = std::make_unique<TOpenUrlDlg>();
        page->FileType = sourceType;
        return page;
    };
    c.TableDestDataViewer = [] { return std::make_unique<TTableDestDataViewer>(); };
    TShellPlugins::ShowInfoDialog = [](QWidget*) {
        TQuorlixInfoDlg dialog;  // without an owner, as the main window shows it
        // exec runs the dialog modally, so the hook returns only once it is closed.
        dialog.exec();
    };
    TSessionSaver::DialogMaker = [] { return std::make_unique<TSessionSaveDlg>(); };
    TLogonBatchFileCreator::DialogMaker = [](std::unique_ptr<TBatchOptions> options) {
        // The batch options pass into the dialog, which owns them from then on.
        return std::make_unique<TSimpleBatchFileCreateDlg>(std::move(options));
    };
    RegisterNewTableCreator();
}

void RegisterNewTableCreator() {
    TSetTableDlg::NewTableCreator = [](const std::string& schema, TSourceOptions& source,
                                       std::string& tableName, QWidget*) {
        TDestTableCreator creator;
        creator.Schema = schema;
        creator.SetSourceOptions(&source);
        // When Execute returns false, tableName is left untouched and the page is told that no
        // table was made.
        if (!creator.Execute()) return false;
        tableName = creator.GetTableName();
        return true;
    };
}

}  // namespace quorlix
