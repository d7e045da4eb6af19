// The window branch of the start-up, on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <cstdlib>
#include <memory>

#include "QxTestEnv.h"
#include "app/UApp.h"
#include "gui/shell/UMainForm.h"
#include "gui/UQuorlixApp.h"
#include "app/USystemUtils.h"
#include "platform/rtl/USysUtils.h"
#include "db/UMultipleProxyDBObjectFactory.h"

using namespace quorlix;

namespace {
bool gSawWindow = false;
std::string gTitle;

// Runs inside the program's own QApplication as soon as it exists: look at the window once the loop
// runs, then end the loop.
void InspectAndQuit() {
    QTimer::singleShot(0, [] {
        gSawWindow = gMainForm && gMainForm->isVisible() && gGUIMode;
        if (gMainForm) gTitle = gMainForm->windowTitle().toStdString();
        QApplication::quit();
    });
}
}  // namespace
Q_COREAPP_STARTUP_FUNCTION(InspectAndQuit)

TEST(StartUp, WithoutParametersOpensTheMainWindow) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    test::TTempConfigHome home;
    SetProgramParams({});
    auto app = std::make_unique<TQuorlix>();
    EXPECT_EQ(app->Name, "Quorlix");
    EXPECT_EQ(TApp::GetInstance(), app.get());
    EXPECT_NE(TDBGlobalStore::DestDBObjectFactory, nullptr);
    EXPECT_EQ(TDBGlobalStore::DestDBObjectFactory->GetDBType(), "Access");

    EXPECT_THROW(TQuorlix second, EAbort);  // one application object per run
    EXPECT_EQ(TApp::GetInstance(), app.get());
    EXPECT_EQ(app->Run(), 0);
    EXPECT_TRUE(gSawWindow);
    EXPECT_EQ(gTitle, "Quorlix");
    // The owner frees the application object and its factories.
    app.reset();
    EXPECT_EQ(gApp, nullptr);
    EXPECT_EQ(TDBGlobalStore::DestDBObjectFactory, nullptr);
    EXPECT_THROW(TApp::GetInstance(), Exception);
    EXPECT_THROW(GetDataApp(), Exception);
}
