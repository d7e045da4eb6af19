/*
 * Builds every action, menu, pop-up and toolbar button of the main window in one constructor. Each
 * QAction gets the window as its Qt parent and an object name equal to its field name. The edit
 * actions are added to the window itself with window-wide shortcuts and forward to whatever widget
 * has the focus through OnFocusedEditor. The same QAction objects are shared by the menu bar, the
 * tree pop-ups and the toolbar drop-downs, so enabling one action changes every place it appears.
 * DBActions and DBButtons list what is switched on and off together with the connection state.
 */
#include "gui/shell/UMainFormActions.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include "platform/ui/UFormUtil.h"

namespace quorlix {

namespace {

// The hint falls back to the caption, so a command given no hint shows its caption as both tooltip
// and status-bar text.
QAction* NewAction(QMainWindow* w, const char* name, const char* caption, const char* hint = nullptr) {
    auto* a = new QAction(caption, w);
    a->setObjectName(name);
    a->setToolTip(hint ? hint : caption);
    a->setStatusTip(hint ? hint : caption);
    return a;
}

// The menu's own action is named after the menu with "Item" appended, e.g. "mniOpenSession" gives
// "mniOpenSessionItem"; DBActions uses that action to grey out the whole submenu.
QMenu* NewMenu(QWidget* parent, const char* name, const char* caption) {
    auto* m = new QMenu(caption, parent);
    m->setObjectName(name);
    m->menuAction()->setObjectName(QString(name) + "Item");
    return m;
}

// The icon comes from the toolbar's style and the button is added to the bar as a widget; a later
// setDefaultAction takes over the text, tooltip and icon from the action.
QToolButton* NewButton(QToolBar* bar, const char* name, const QString& text, const QString& hint,
                       QStyle::StandardPixmap icon, Qt::ToolButtonStyle style) {
    auto* b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setIcon(bar->style()->standardIcon(icon));
    b->setToolButtonStyle(style);
    bar->addWidget(b);
    return b;
}

// The edit command on whatever editor has the focus (line edits, memos, the editors of the query
// windows: every one of them has these slots).
void OnFocusedEditor(const char* slot) {
    // With no focused widget there is no editor to act on, so the command does nothing.
    QWidget* w = QApplication::focusWidget();
    if (!w) return;
    // Delete is handled apart: "del" is a slot of QLineEdit only, the text editors delete at the
    // cursor (the selection, if there is one), and any other widget is tried for a
    // removeSelectedText() method.
    if (std::string(slot) == "del") {
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->del();
        } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
            // The edit is made on a copy of the cursor, which is then set back so the editor's
            // cursor follows the change.
            QTextCursor c = p->textCursor();
            c.deleteChar();
            p->setTextCursor(c);
        } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
            QTextCursor c = t->textCursor();
            c.deleteChar();
            t->setTextCursor(c);
        } else if (w->metaObject()->indexOfMethod("removeSelectedText()") >= 0) {
            QMetaObject::invokeMethod(w, "removeSelectedText");
        }
        return;
    }
    // Other commands are invoked by name only when the widget's meta-object has a no-argument
    // method of that name, e.g. "copy" looks up "copy()"; a widget without it ignores the
    // shortcut.
    if (w->metaObject()->indexOfMethod((std::string(slot) + "()").c_str()) >= 0)
        QMetaObject::invokeMethod(w, slot);
}

// Adding the action to the window with Qt::WindowShortcut makes the shortcut work anywhere in the
// window although no menu holds the action. The lambda keeps the slot pointer, so the text must
// live as long as the action, as the string literals used here do.
QAction* EditAction(QMainWindow* w, const char* name, const char* caption, QKeySequence keys,
                    const char* slot) {
    QAction* a = NewAction(w, name, caption);
    a->setShortcut(keys);
    a->setShortcutContext(Qt::WindowShortcut);
    w->addAction(a);
    QObject::connect(a, &QAction::triggered, w, [slot] { Guarded([slot] { OnFocusedEditor(slot); }); });
    return a;
}

}  // namespace

TMainFormActions::TMainFormActions(QMainWindow* w) {
    // Actions are made first, because the menus, pop-ups and toolbar below only add these same
    // objects.
    actLogon = NewAction(w, "actLogon", "Logon");
    actLogoff = NewAction(w, "actLogoff", "Logoff");
    actExit = NewAction(w, "actExit", "Exit");
    actQuerySource = NewAction(w, "actQuerySource", "Source MongoDB Query");
    actQueryTarget = NewAction(w, "actQueryTarget", "Target DB Sql Query");
    actOpenTargetSql = NewAction(w, "actOpenTargetSql", "Open Target Sql File");
    actCollectionToTable = NewAction(w, "actCollectionToTable", "Collection To Table");
    actQueryToTable = NewAction(w, "actQueryToTable", "Query To Table");
    actCollectionsToTable = NewAction(w, "actCollectionsToTable", "Similar Collections To 1 Table");
    actCollectionsToTables = NewAction(w, "actCollectionsToTables", "Collections To Tables");
    actCollectionToTableSession = NewAction(w, "actCollectionToTableSession", "Collection To Table Session");
    actQueryToTableSession = NewAction(w, "actQueryToTableSession", "Query To Table Session");
    actCollectionsToTableSession =
        NewAction(w, "actCollectionsToTableSession", "Similar Collections To 1 Table Session");
    actCollectionsToTablesSession =
        NewAction(w, "actCollectionsToTablesSession", "Collections To Tables Session");
    actCreateBatchFile = NewAction(w, "actCreateBatchFile", "Create Batch File");
    actViewCollectionData = NewAction(w, "actViewCollectionData", "View Table Data");
    actViewTableData = NewAction(w, "actViewTableData", "View Table Data");

    // Logon and Logoff get standard style icons here, so the toolbar buttons that take them as
    // default actions show the same icons.
    actLogon->setIcon(w->style()->standardIcon(QStyle::SP_DialogYesButton));
    actLogoff->setIcon(w->style()->standardIcon(QStyle::SP_DialogNoButton));
    // QKeySequence::Quit and HelpContents stand for the platform's usual keys, which may be none
    // on some platforms.
    actExit->setShortcut(QKeySequence::Quit);

    mniDatabaseInfo = NewAction(w, "mniDatabaseInfo", "Database Information");
    mniScheduledTasks = NewAction(w, "mniScheduledTasks", "Scheduled Tasks");
    mniContent = NewAction(w, "mniContent", "Content");
    mniContent->setShortcut(QKeySequence::HelpContents);
    mniShowLog = NewAction(w, "mniShowLog", "Show Log");
    mniHomepage = NewAction(w, "mniHomepage", "Homepage");
    mniSupportEmail = NewAction(w, "mniSupportEmail", "Support Email");
    mniCheckUpdate = NewAction(w, "mniCheckUpdate", "Check Update");
    mniAbout = NewAction(w, "mniAbout", "About Quorlix");

    actEditCut = EditAction(w, "actEditCut", "Cut", QKeySequence("Ctrl+X"), "cut");
    actEditCopy = EditAction(w, "actEditCopy", "Copy", QKeySequence("Ctrl+C"), "copy");
    actEditPaste = EditAction(w, "actEditPaste", "Paste", QKeySequence("Ctrl+V"), "paste");
    actEditSelectAll = EditAction(w, "actEditSelectAll", "Select All", QKeySequence("Ctrl+A"), "selectAll");
    actEditUndo = EditAction(w, "actEditUndo", "Undo", QKeySequence("Ctrl+Z"), "undo");
    actEditDelete = EditAction(w, "actEditDelete", "Delete", QKeySequence(Qt::Key_Delete), "del");

    // Menus.
    QMenuBar* bar = w->menuBar();
    // mniOpenSession is a child of mniFile but is inserted only after the transfer and SQL
    // commands, so it shows as a submenu near the end of File.
    mniFile = NewMenu(bar, "mniFile", "File");
    mniOpenSession = NewMenu(mniFile, "mniOpenSession", "Open Session");
    mniFile->addAction(actCollectionToTable);
    mniFile->addAction(actQueryToTable);
    mniFile->addAction(actCollectionsToTables);
    mniFile->addAction(actCollectionsToTable);
    mniFile->addSeparator();
    mniFile->addAction(actQueryTarget);
    mniFile->addAction(actOpenTargetSql);
    mniFile->addSeparator();
    mniFile->addMenu(mniOpenSession);
    // The session submenu lists the same four transfer kinds as the File menu, in the same order.
    for (QAction* a : {actCollectionToTableSession, actQueryToTableSession, actCollectionsToTablesSession,
                       actCollectionsToTableSession})
        mniOpenSession->addAction(a);
    mniFile->addSeparator();
    mniFile->addAction(actExit);

    mniDatabase = NewMenu(bar, "mniDatabase", "Database");
    mniDatabase->addAction(actLogon);
    mniDatabase->addAction(actLogoff);
    mniDatabase->addSeparator();
    mniDatabase->addAction(mniDatabaseInfo);
    mniDatabase->addSeparator();
    mniSourceMongoDB = NewMenu(mniDatabase, "mniSourceMongoDB", "Source MongoDB");
    mniTargetDB = NewMenu(mniDatabase, "mniTargetDB", "Target Database");
    mniDatabase->addMenu(mniSourceMongoDB);
    mniDatabase->addMenu(mniTargetDB);

    mniTools = NewMenu(bar, "mniTools", "Tools");
    mniTools->addAction(actCreateBatchFile);
    mniTools->addAction(mniScheduledTasks);

    mniHelp = NewMenu(bar, "mniHelp", "Help");
    mniHelp->addAction(mniContent);
    mniHelp->addAction(mniShowLog);
    mniHelp->addSeparator();
    mniHelp->addAction(mniHomepage);
    mniHelp->addAction(mniSupportEmail);
    mniHelp->addSeparator();
    mniHelp->addAction(mniCheckUpdate);
    mniHelp->addSeparator();
    mniHelp->addAction(mniAbout);

    // The four top menus are added to the bar only once filled; their order here is their order on
    // the menu bar.
    for (QMenu* m : {mniFile, mniDatabase, mniTools, mniHelp}) bar->addMenu(m);

    // Tree pop-ups and the toolbar's drop-downs.
    const std::vector<QAction*> transfers = {actCollectionToTable, actQueryToTable, actCollectionsToTables,
                                             actCollectionsToTable};
    pmMongoTree = NewMenu(w, "pmMongoTree", "");
    pmDBTree = NewMenu(w, "pmDBTree", "");
    pmImport = NewMenu(w, "pmImport", "");
    // One QAction placed in three menus stays one command, so its triggered handler and enabled
    // state cover the tree pop-ups and the Import drop-down alike.
    for (QAction* a : transfers) {
        pmMongoTree->addAction(a);
        pmDBTree->addAction(a);
        pmImport->addAction(a);
    }
    pmSqlQuery = NewMenu(w, "pmSqlQuery", "");
    pmSqlQuery->addAction(actQuerySource);
    pmSqlQuery->addAction(actQueryTarget);
    pmOpenSession = NewMenu(w, "pmOpenSession", "");
    // The submenu's action list is copied as it is now, so this must follow the filling of
    // mniOpenSession; actions added to it later do not appear in pmOpenSession.
    for (QAction* a : mniOpenSession->actions()) pmOpenSession->addAction(a);

    ToolBar = w->addToolBar("Main");
    // QMainWindow needs a toolbar's object name to save and restore its state; the bar is also
    // fixed in place.
    ToolBar->setObjectName("ToolBar1");
    ToolBar->setMovable(false);
    ToolBar->setIconSize(QSize(24, 24));
    tbLogon = NewButton(ToolBar, "tbLogon", "Logon", "Logon", QStyle::SP_DialogYesButton,
                        Qt::ToolButtonTextBesideIcon);
    // With a default action the button triggers actLogon and follows its enabled state and icon.
    tbLogon->setDefaultAction(actLogon);
    tbLogon->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbLogoff = NewButton(ToolBar, "tbLogoff", "Logoff", "Logoff", QStyle::SP_DialogNoButton,
                         Qt::ToolButtonTextBesideIcon);
    tbLogoff->setDefaultAction(actLogoff);
    tbLogoff->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar->addSeparator();
    tbImport = NewButton(ToolBar, "tbImport", "Import Excel", "Import", QStyle::SP_ArrowRight,
                         Qt::ToolButtonTextBesideIcon);
    tbSqlQuery = NewButton(ToolBar, "tbSqlQuery", "Sql Query", "Sql Query", QStyle::SP_FileDialogDetailedView,
                           Qt::ToolButtonTextBesideIcon);
    tbOpenSession = NewButton(ToolBar, "tbOpenSession", "", "Open Session File", QStyle::SP_DialogOpenButton,
                              Qt::ToolButtonIconOnly);
    tbSelectTask = NewButton(ToolBar, "tbSelectTask", "", "Select Task", QStyle::SP_FileDialogListView,
                             Qt::ToolButtonIconOnly);
    // InstantPopup opens the drop-down on any click; these three buttons have no default action
    // and work only through their menus.
    for (auto [button, menu] : {std::pair{tbImport, pmImport}, std::pair{tbSqlQuery, pmSqlQuery},
                                std::pair{tbOpenSession, pmOpenSession}}) {
        button->setMenu(menu);
        button->setPopupMode(QToolButton::InstantPopup);
    }
}

// Logoff and all the transfer, session, query and batch commands, plus the Open Session submenu's
// own action so the whole submenu greys out; actLogon, Exit, Database Information, the help
// commands and the edit commands are not listed.
std::vector<QAction*> TMainFormActions::DBActions() const {
    return {actLogoff,
            actCollectionToTable,
            actQueryToTable,
            actCollectionsToTable,
            actCollectionsToTables,
            actCollectionToTableSession,
            actQueryToTableSession,
            actCollectionsToTableSession,
            actCollectionsToTablesSession,
            actQuerySource,
            actQueryTarget,
            actOpenTargetSql,
            actCreateBatchFile,
            mniOpenSession->menuAction()};
}

// These buttons have no default action whose enabled state they could follow, so they are listed
// to be enabled and disabled as widgets.
std::vector<QWidget*> TMainFormActions::DBButtons() const {
    return {tbImport, tbOpenSession, tbSelectTask, tbSqlQuery};
}

}  // namespace quorlix
