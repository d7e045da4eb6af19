// The program itself registers every window folder that is built: a folder whose registration is
// not called from RegisterWindows() works in its own tests and never in the program.
#include <gtest/gtest.h>

#include "gui/UWindowRegistry.h"
#include "gui/shell/UShellPlugins.h"
#include "gui/wizard/USetTableDlg.h"
#include "gui/wizard/UWizardPageFactory.h"

namespace quorlix::test {
namespace {

TEST(WindowRegistry, TheProgramRegistersEveryBuiltWindow) {
    // Starting from a reset leaves every pointer empty, so each check below passes only if
    // RegisterWindows set it.
    TShellPlugins::Reset();
    RegisterWindows();
    EXPECT_TRUE(TShellPlugins::LogonDialog) << "logon dialog";
    EXPECT_TRUE(TShellPlugins::MongoObjectView) << "MongoDB tree";
    EXPECT_TRUE(TShellPlugins::DBObjectView) << "database tree";
    EXPECT_TRUE(TShellPlugins::MongoPageManager) << "MongoDB query pages";
    EXPECT_TRUE(TShellPlugins::DBPageManager) << "SQL pages";
    EXPECT_TRUE(TShellPlugins::RunConvertWizard) << "wizards";
    EXPECT_TRUE(TShellPlugins::RunConvertWizardForSession) << "wizard of a session file";
    EXPECT_TRUE(TShellPlugins::ShowInfoDialog) << "database information";
    EXPECT_TRUE(TShellPlugins::CreateTable) << "create-table dialog";
    EXPECT_TRUE(TShellPlugins::ViewTableStruct) << "table-structure dialog";
    EXPECT_TRUE(TShellPlugins::EditTableStruct) << "edit-table dialog";
    // The wizard's "Create New Table" is wired through TSetTableDlg rather than TShellPlugins.
    EXPECT_TRUE(TSetTableDlg::NewTableCreator) << "the wizard's \"Create New Table\"";
    // The wizard's later pages come from TWizardPageFactory::Creators, and all seven are checked
    // at once.
    const TWizardPageCreators& pages = TWizardPageFactory::Creators;
    EXPECT_TRUE(pages.SelectDestDBSchemaDlg && pages.ItemMapDlg && pages.PreviewSummaryDlg &&
                pages.SimpleSummaryDlg && pages.OutputDlg && pages.OutputAllDlg && pages.TableDestDataViewer)
        << "the wizards' later pages";
    // Everything RegisterWindows set is cleared here, including the wizard pages and
    // NewTableCreator, so tests that run afterwards see none of these windows.
    ReleaseWindows();
    TShellPlugins::Reset();
    TWizardPageFactory::Reset();
    TSetTableDlg::NewTableCreator = nullptr;
}

}  // namespace
}  // namespace quorlix::test
