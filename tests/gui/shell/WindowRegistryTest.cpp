// The program itself registers every window folder that is built: a folder whose registration is
// not called from RegisterWindows() works in its own tests and never in the program.
#include <gtest/gtest.h>

#include "gui/UWindowRegistry.h"
#include "gui/shell/UShellPlugins.h"

namespace quorlix::test {
namespace {

TEST(WindowRegistry, TheProgramRegistersEveryBuiltWindow) {
    TShellPlugins::Reset();
    RegisterWindows();
    EXPECT_TRUE(TShellPlugins::LogonDialog) << "logon dialog";
    EXPECT_TRUE(TShellPlugins::MongoObjectView) << "MongoDB tree";
    EXPECT_TRUE(TShellPlugins::DBObjectView) << "database tree";
    EXPECT_TRUE(TShellPlugins::MongoPageManager) << "MongoDB query pages";
    EXPECT_TRUE(TShellPlugins::DBPageManager) << "SQL pages";
    EXPECT_TRUE(TShellPlugins::RunConvertWizard) << "wizards";
    EXPECT_TRUE(TShellPlugins::RunConvertWizardForSession) << "wizard of a session file";
    EXPECT_TRUE(TShellPlugins::CreateTable) << "create-table dialog";
    EXPECT_TRUE(TShellPlugins::ViewTableStruct) << "table-structure dialog";
    EXPECT_TRUE(TShellPlugins::EditTableStruct) << "edit-table dialog";
    ReleaseWindows();
    TShellPlugins::Reset();
}

}  // namespace
}  // namespace quorlix::test
