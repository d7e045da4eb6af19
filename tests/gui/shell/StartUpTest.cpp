// The window branch of the start-up, on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QTimer>

#include <memory>

#include "QxHttpTestServer.h"
#include "QxTestEnv.h"
#include "app/UApp.h"
#include "app/UAppConfig.h"
#include "app/USystemUtils.h"
#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "gui/UQuorlixApp.h"
#include "gui/shell/UMainForm.h"
#include "platform/rtl/USysUtils.h"

using namespace quorlix;

TEST(StartUp, WithoutParametersOpensTheMainWindow) {
    test::TTempConfigHome home;
    WriteAppConfig("WebSite", "http://127.0.0.1:" + std::to_string(test::THttpTestServer::ClosedPort()));
    SetProgramParams({});
    auto app = std::make_unique<TQuorlix>();
    EXPECT_EQ(app->Name, "Quorlix");
    EXPECT_EQ(TApp::GetInstance(), app.get());
    EXPECT_NE(TDBGlobalStore::DestDBObjectFactory, nullptr);
    EXPECT_EQ(TDBGlobalStore::DestDBObjectFactory->GetDBType(), "Access");

    EXPECT_THROW(TQuorlix second, EAbort);  // one application object per run
    EXPECT_EQ(TApp::GetInstance(), app.get());

    bool sawWindow = false;
    std::string title;
    int menus = 0;
    // Looks at the window once the loop runs, then ends the loop.
    QTimer::singleShot(0, [&] {
        sawWindow = gMainForm && gMainForm->isVisible() && gGUIMode;
        if (gMainForm) {
            title = gMainForm->windowTitle().toStdString();
            menus = static_cast<int>(gMainForm->menuBar()->actions().size());
        }
        QApplication::quit();
    });
    EXPECT_EQ(app->Run(), 0);
    EXPECT_TRUE(sawWindow);
    EXPECT_EQ(title, "Quorlix");
    EXPECT_EQ(menus, 4);
    EXPECT_EQ(gMainForm, nullptr);
    // The owner frees the application object and its factories.
    app.reset();
    EXPECT_EQ(gApp, nullptr);
    EXPECT_EQ(TDBGlobalStore::DestDBObjectFactory, nullptr);
    EXPECT_THROW(TApp::GetInstance(), Exception);
    EXPECT_THROW(GetDataApp(), Exception);
}
