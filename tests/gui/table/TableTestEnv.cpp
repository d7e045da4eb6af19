/*
 * Implements the table dialog fixture. A gtest global environment makes the offscreen Qt
 * application before the first test and destroys it after the last. Each test's SetUp registers
 * the table dialogs and hooks message boxes and guarded errors into Messages and Errors, answering
 * every question with Answer, and TearDown undoes the hooks and registries. WhenModal, Click and
 * Grid drive the windows a test opens.
 */
#include "TableTestEnv.h"

#include <QAbstractButton>
#include <QTimer>

#include <filesystem>

#include "db/catalog/UDBDictionary.h"
#include "db/dialect/UDBHelper.h"
#include "gui/UGUIAgent.h"
#include "gui/shell/UShellPlugins.h"
#include "gui/table/UTableDialogs.h"
#include "platform/dac/UUniConnection.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UFormUtil.h"
#include "platform/ui/UStringGrid.h"
#include "transfer/table/UCreateTableCommand.h"

namespace quorlix::test {

namespace {

class TQtEnvironment : public ::testing::Environment {
public:
    // The last argument 0 keeps a QT_QPA_PLATFORM value already set in the environment.
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        App = TGUIAgent::CreateApplication();
    }
    void TearDown() override { App.reset(); }
    std::unique_ptr<QApplication> App;
};
const auto* const kQtEnv = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

}  // namespace

void TTableDialogTest::SetUp() {
    RegisterTableDialogs();
    SetMessageHook([this](const TMessageRequest& r) {
        Messages.push_back(r.Text);
        return Answer;
    });
    SetGuardErrorHandler([this](const std::exception& e) { Errors.push_back(e.what()); });
}

void TTableDialogTest::TearDown() {
    SetMessageHook({});
    SetGuardErrorHandler({});
    TShellPlugins::Reset();
    TCreateTableCommand::DialogMaker = {};
    // Destroys objects queued by deleteLater, such as the WhenModal timers, before the next test
    // starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TTableDialogTest::WhenModal(std::function<void(QWidget*)> step) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, step] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        timer->stop();
        // deleteLater rather than delete, because the timer is still inside its own timeout signal
        // here.
        timer->deleteLater();
        QCoreApplication::processEvents();  // the window's layout settles first
        step(modal);
    });
    timer->start();
}

void TTableDialogTest::Click(QWidget* owner, const char* name) {
    auto* button = owner->findChild<QAbstractButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    ASSERT_TRUE(button->isVisibleTo(button->window())) << name;
    button->click();
}

TStringGrid* TTableDialogTest::Grid(QWidget* owner, const char* name) {
    return owner->findChild<TStringGrid*>(name);
}

}  // namespace quorlix::test
