#pragma once
// The program's main window: logon and logoff, the two database trees (MongoDB source, target),
// child pages for query and data windows, and the commands that start everything else.
//
// The window is only the frame: its actions, menus and toolbar are made by TMainFormActions, its
// modal dialogs by TDialogFactory, its child pages by the two page managers, and the logon dialog,
// the trees' controllers, the page managers' pages, the wizards and the information dialog come
// from the window folders that register them (TShellPlugins). A command whose piece is not
// registered says so in a message.
#include <QMainWindow>

#include <memory>
#include <string>

#include "gui/shell/UShellPlugins.h"
#include "platform/ui/UControls.h"

class QComboBox;
class QFileDialog;
class QLabel;
class QSplitter;
class QTabWidget;
class QTreeWidget;

namespace quorlix {

class TDBDictionary;
class TDBFacade;
class TDialogFactory;
class TMainFormActions;
class TMongoLogon;
class TMultipleProxyDBObjectFactory;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    bool Activated = false;
    std::unique_ptr<ILogonDialog> LogonForm;  // nullptr while no logon dialog is registered
    std::unique_ptr<TDialogFactory> DialogFactory;
    TMongoLogon* MongoLogon = nullptr;  // gMongoObjectFactory's logon, not owned
    std::unique_ptr<TMongoFormManagerBase> MongoPageManager;
    std::unique_ptr<IMongoObjectView> MongoObjectView;
    TMultipleProxyDBObjectFactory* DBObjectFactory = nullptr;  // not owned
    std::unique_ptr<TDBFacade> DBFacade;
    std::unique_ptr<TDBFormManagerBase> DBPageManager;
    TDBDictionary* TargetDictionary = nullptr;  // taken at each logon, not owned
    std::unique_ptr<IDBObjectView> DBObjectView;
    std::unique_ptr<TMainFormActions> Actions;

    QSplitter* splMain;
    QTabWidget* pgcDB;
    QWidget* tsSource;
    QWidget* tsTarget;
    QLabel* lblDatabase;
    QComboBox* cbbMongoDatabase;
    QTreeWidget* tvMongoDB;
    QLabel* lblTargetSchema;
    QComboBox* cbbTargetSchema;
    QTreeWidget* tvTargetDB;
    QTabWidget* pgcChild;
    TImageList ilMongoObject;
    TImageList ilDBObject;
    // The one file-open dialog of the window, given a filter, a default extension and a folder
    // before each use: sessions open where they are saved (GetSessionFolder), SQL files in the
    // folder of the last one opened (at first the working folder).
    QFileDialog* OpenDialog;
    std::string SqlFolder;

    void RunWizard(const std::string& convertType);
    void OpenSessionFile(const std::string& fileName);
    // A keyword of the start-task dialog; an action runs only while it is enabled.
    void ExecuteTask(const std::string& task);
    void EnableDBActions();
    void DisableDBActions();

    void Logon();
    void Logoff();
    // The trees, tabs and caption of the logged-on window.
    void ShowLoggedOn();
    // A session made for another kind of target than the one logged on (its "TargetDB" says so):
    // asks whether to log on to the session's kind first. False when the session is not to be
    // opened (that logon was cancelled or cannot be made now).
    bool TakeSessionTarget(const std::string& fileName);
    // The logged-on caption, naming both connections as they are now.
    void ShowLogonCaption();
    // The window's state for the connections as they are: logged on with both, logged off with
    // neither, and with one only no transfer or query command (Logoff stays to log the other off).
    void ApplyConnectionState(bool sourceConnected, bool targetConnected);
    void ViewCollectionData();
    void ViewTableData();
    // The session-file dialog of one kind (".uld", ".ulq", ".uls", ".ula"); opens the chosen file.
    void OpenSessionDialog(const std::string& extension);
    void OpenTargetSqlFile();
    // Runs the file dialog in folder (empty: where it was last); the chosen file, empty when
    // cancelled.
    std::string ExecuteOpenDialog(const std::string& filter, const std::string& defaultExt,
                                  const std::string& folder);
    // The provider name of the target connection ("Target " + it + ":" captions its pages).
    std::string TargetDisplayName() const;
    // What runs once, on the first activation or show.
    void FirstActivate();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void ConnectActions();
    void ClearSource();
    void ClearTarget();
    void ShowCreatedTables();
    bool Busy() const;
};

// The main window while the message loop runs; not owned here.
extern TMainForm* gMainForm;

}  // namespace quorlix
