#pragma once
// The start-task dialog: the four kinds of new transfer and the recently saved session files of
// each kind; the choice comes back as a task keyword (Task) that the main window runs.
#include <QDialog>

#include <string>

class QCheckBox;
class QMenu;
class QToolButton;

namespace quorlix {

class TLinkLabel;

class TStartTaskDlg : public QDialog {
    Q_OBJECT
public:
    explicit TStartTaskDlg(QWidget* parent = nullptr);
    // The keyword of the user's choice; empty when the dialog was closed without one.
    std::string Task;

    // Fills the session menus from gSavedTaskStore, newest first, and sets the check box.
    void Prepare();
    QMenu* SessionMenu(int kind) const { return SessionMenus[kind]; }
    QCheckBox* chkNotShowOnStart;

private:
    void Choose(const std::string& task);
    QMenu* SessionMenus[4] = {};
};

}  // namespace quorlix
