#pragma once
// The main window's actions, menus, toolbar and pop-up menus, made in one place with their names
// and captions. TMainForm connects the handlers; the object trees of the database windows add their
// own commands to mniSourceMongoDB, mniTargetDB and the two tree pop-ups.
#include <vector>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;
class QToolButton;
class QWidget;

namespace quorlix {

class TMainFormActions {
public:
    explicit TMainFormActions(QMainWindow* window);

    QAction* actLogon;
    QAction* actLogoff;
    QAction* actExit;
    QAction* actQuerySource;
    QAction* actQueryTarget;
    QAction* actOpenTargetSql;
    QAction* actCollectionToTable;
    QAction* actQueryToTable;
    QAction* actCollectionsToTable;   // "Similar Collections To 1 Table"
    QAction* actCollectionsToTables;  // "Collections To Tables"
    QAction* actCollectionToTableSession;
    QAction* actQueryToTableSession;
    QAction* actCollectionsToTableSession;
    QAction* actCollectionsToTablesSession;
    QAction* actCreateBatchFile;
    QAction* actViewCollectionData;
    QAction* actViewTableData;

    // The menu commands without an action of their own.
    QAction* mniDatabaseInfo;
    QAction* mniScheduledTasks;
    QAction* mniContent;
    QAction* mniShowLog;
    QAction* mniHomepage;
    QAction* mniSupportEmail;
    QAction* mniCheckUpdate;
    QAction* mniAbout;

    // The standard edit commands on the focused editor; no menu shows them.
    QAction* actEditCut;
    QAction* actEditCopy;
    QAction* actEditPaste;
    QAction* actEditSelectAll;
    QAction* actEditUndo;
    QAction* actEditDelete;

    QMenu* mniFile;
    QMenu* mniDatabase;
    QMenu* mniTools;
    QMenu* mniHelp;
    QMenu* mniOpenSession;
    QMenu* mniSourceMongoDB;
    QMenu* mniTargetDB;
    QMenu* pmMongoTree;
    QMenu* pmDBTree;
    QMenu* pmImport;
    QMenu* pmSqlQuery;
    QMenu* pmOpenSession;

    QToolBar* ToolBar;
    QToolButton* tbLogon;
    QToolButton* tbLogoff;
    QToolButton* tbImport;       // "Import Excel"
    QToolButton* tbSqlQuery;     // "Sql Query"
    QToolButton* tbOpenSession;  // hint "Open Session File"
    QToolButton* tbSelectTask;   // hint "Select Task"

    // What EnableDBActions switches on (and DisableDBActions off); actLogon goes the other way.
    std::vector<QAction*> DBActions() const;
    std::vector<QWidget*> DBButtons() const;
};

}  // namespace quorlix
