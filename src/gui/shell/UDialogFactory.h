#pragma once
// The main window's one entry to its modal dialogs: the about box, the start-task dialog (on demand
// and once at launch) and the two faces of the update dialog. The start-up update notice asks the
// version-check service in the background: the window opens at once, and the notice appears when a
// newer version is known (after any modal dialog that is open then has closed).
#include <QObject>

#include <string>

class QTimer;
class QWidget;

namespace quorlix {

class TDialogFactory : public QObject {
    Q_OBJECT
public:
    explicit TDialogFactory(QWidget* owner);
    ~TDialogFactory() override;

    bool StartTaskShown = false;

    void ShowAbout();
    // The keyword the user chose; empty when closed without a choice.
    std::string ShowStartTask();
    // ShowStartTask once per factory, when the setting ShowTaskListOnLaunch allows it.
    std::string ShowStartTaskOnLaunch();
    // "Check Update": a check at once, then the dialog with its result.
    void CheckUpdate();
    // The start-up notice: a background check when one is due.
    void NotifyUpdate();
    // The background check has not ended (or its notice waits for a modal dialog to close).
    bool UpdateNoticePending() const;

    // Shows the update dialog with the new-version or the latest-version texts.
    void ShowUpdateDialog(const std::string& caption, bool newVersion);

private:
    void PollUpdate();
    QWidget* Owner;
    QTimer* UpdateTimer;
    bool CheckResultWaiting = false;
    bool ManualCheckRunning = false;
};

}  // namespace quorlix
