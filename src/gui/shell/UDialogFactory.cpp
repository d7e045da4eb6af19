/*
 * Opens the main window's modal dialogs on its owner and runs the update checks. A manual check
 * runs in the foreground and keeps events flowing through a callback; a start-up check is started
 * in the background and polled by a 100-millisecond timer, whose being active marks a notice as
 * pending. Polling first waits for the check's result, then, when that result is a newer version,
 * for no modal dialog to be open.
 */
#include "gui/shell/UDialogFactory.h"

#include <QApplication>
#include <QTimer>

#include "app/UAppConfig.h"
#include "app/UProductInfo.h"
#include "app/UUpdateChecker.h"
#include "gui/shell/UAboutBoxDialog.h"
#include "gui/shell/UStartTaskDlg.h"
#include "platform/rtl/UIniFile.h"
#include "platform/ui/UFormUtil.h"

namespace quorlix {

TDialogFactory::TDialogFactory(QWidget* owner) : QObject(owner), Owner(owner), UpdateTimer(new QTimer(this)) {
    UpdateTimer->setInterval(100);
    // Each tick polls; stopping the timer ends the polling.
    connect(UpdateTimer, &QTimer::timeout, this, [this] { Guarded([this] { PollUpdate(); }); });
}

TDialogFactory::~TDialogFactory() {
    // A background check of this window ends with it.
    if (UpdateTimer->isActive()) GetUpdateChecker().CancelCheck();
}

void TDialogFactory::ShowAbout() {
    // On the stack: exec blocks until the box is closed.
    TAboutBoxDialog dialog(Owner);
    dialog.exec();
}

std::string TDialogFactory::ShowStartTask() {
    TStartTaskDlg dialog(Owner);
    dialog.exec();
    return dialog.Task;
}

std::string TDialogFactory::ShowStartTaskOnLaunch() {
    // Once the list was shown, later calls return empty.
    if (StartTaskShown) return {};
    TIniFile ini(GetAppConfigFileName());
    // A missing setting counts as true, so the task list shows by default.
    if (!ReadIniBool(ini, "App", "ShowTaskListOnLaunch", true)) return {};
    std::string task = ShowStartTask();
    StartTaskShown = true;
    return task;
}

void TDialogFactory::ShowUpdateDialog(const std::string& caption, bool newVersion) {
    const TUpdateChecker& c = GetUpdateChecker();
    std::string header, notice, link;
    // Both faces read the checker's versions; only the texts and the link differ.
    if (newVersion) {
        header = std::string("Updates are available for ") + kProductName + ", version " + c.LatestVersion;
        notice = "Please download and install latest version from ";
        link = GetProductPageUrl();
    } else {
        header = "This is the latest version (" + c.CurrentVersion + ") of " + kProductName;
        notice = "You can see update news on this page: ";
        link = GetUpdateNewsUrl();
    }
    TNotifyUpdateDlg dialog(Owner, caption, header, notice, link);
    dialog.exec();
}

void TDialogFactory::CheckUpdate() {
    // Events run during the check, so a second request in that time returns here instead of
    // starting another check.
    if (ManualCheckRunning) return;
    ManualCheckRunning = true;
    // A manual check ends any background notice: its timer stops and a result waiting for display
    // is dropped.
    UpdateTimer->stop();
    CheckResultWaiting = false;
    TUpdateChecker& checker = GetUpdateChecker();
    try {
        TBusyCursor busy;
        checker.Check([] { QApplication::processEvents(); });
    } catch (...) {
        ManualCheckRunning = false;
        throw;
    }
    ManualCheckRunning = false;
    ShowUpdateDialog("Check Update", checker.HasNewVersion);
}

void TDialogFactory::NotifyUpdate() {
    TUpdateChecker& checker = GetUpdateChecker();
    if (!IsUpdateCheckDue(checker)) return;
    checker.StartCheck();
    CheckResultWaiting = false;
    // From here each tick runs PollUpdate until it stops the timer.
    UpdateTimer->start();
}

bool TDialogFactory::UpdateNoticePending() const { return UpdateTimer->isActive(); }

void TDialogFactory::PollUpdate() {
    TUpdateChecker& checker = GetUpdateChecker();
    if (!CheckResultWaiting) {
        try {
            // The result is not in yet; the next tick asks again.
            if (!checker.PollCheck()) return;
        } catch (...) {
            UpdateTimer->stop();  // reported once, not at every tick
            throw;
        }
        // The result is in and is not polled again.
        CheckResultWaiting = true;
    }
    // No newer version: polling ends without a notice.
    if (!checker.HasNewVersion) {
        UpdateTimer->stop();
        return;
    }
    // The notice never lands on top of a dialog the user is busy with.
    if (QApplication::activeModalWidget()) return;
    UpdateTimer->stop();
    ShowUpdateDialog("Upgrade Notify", true);
}

}  // namespace quorlix
