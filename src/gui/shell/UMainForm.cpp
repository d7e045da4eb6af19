/*
 * The main window: a splitter holds the source and target trees in pgcDB on the left and, on the
 * right, pgcChild, the child-form page control shared by the Mongo and DB page managers. The
 * constructor builds the widgets, then fills its parts from TShellPlugins hooks and global
 * factories. Optional hooks (logon dialog, wizards, info dialog) are checked before use, and a
 * missing one is reported through NotAvailable. Logon state drives what is enabled: ShowLoggedOn
 * enables the DB actions and fills both trees, while ApplyConnectionState clears whichever side
 * dropped and closes the pages. Closing the window and switching the target are refused while
 * Busy() holds, and log-off while a source page is busy.
 */
#include "gui/shell/UMainForm.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/UStringUtils.h"
#include "db/catalog/UDBDictionary.h"
#include "db/factory/UDBFacade.h"
#include "db/factory/UDBLogon.h"
#include "db/factory/UMongoObjectFactory.h"
#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "db/logon/UMongoCommand.h"
#include "gui/shell/UDialogFactory.h"
#include "gui/shell/UMainFormActions.h"
#include "gui/shell/UShellLinks.h"
#include "platform/dac/UDBKind.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UFileNameEdit.h"
#include "platform/ui/UFormUtil.h"
#include "platform/ui/UMessageBox.h"
#include "transfer/options/UConvertTypeOptions.h"
#include "transfer/session/UBatchFileCreator.h"
#include "transfer/session/UCmdLineProcessor.h"
#include "transfer/session/USessionManager.h"

namespace quorlix {

// The destructor clears this only while it still points at the window being destroyed.
TMainForm* gMainForm = nullptr;

namespace {

// The session kinds of the four session actions.
struct TSessionKind {
    const char* Extension;
    const char* DefaultExt;
    const char* Filter;
};
// OpenSessionDialog looks these up by Extension. Filter and DefaultExt are passed unchanged to
// PrepareFileDialog.
constexpr TSessionKind kSessionKinds[] = {
    {".uld", "uld", "Convert Collection To Table Session File (*.uld)|*.uld"},
    {".ulq", "ulq", "Convert Qeury To Table Session File (*.ulq)|*.ulq"},
    {".uls", "uls", "Convert Similar Collection To 1 Table Session File (*.uls)|*.uls"},
    {".ula", "ula", "Convert Collectoins To Tables Session File (*.ula)|*.ula"},
};

const char* const kBusyWindowText =
    "Quorlix is still busy. Close the window when the running work has ended.";

void On(QAction* action, QObject* context, std::function<void()> handler) {
    // The handler is copied into the lambda and run through Guarded. Using context as the
    // connection's context ends the connection when the window is destroyed.
    QObject::connect(action, &QAction::triggered, context, [handler] { Guarded(handler); });
}

// A command that fails because the desktop lacks something says so in a box, not as an error report.
void TellIfFails(const std::function<void()>& step) {
    // Only Exception is turned into a plain message box; any other exception type propagates to
    // the enclosing Guarded.
    try {
        step();
    } catch (const Exception& e) {
        ShowMessage(e.what());
    }
}

QWidget* TopBar(QWidget* parent, QLabel* label, QComboBox* combo) {
    auto* bar = new QWidget(parent);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 4, 4, 4);
    row->addWidget(label);
    // The combo gets stretch 1, so it takes the spare width and the label keeps its natural size.
    row->addWidget(combo, 1);
    return bar;
}

}  // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
    setObjectName("MainForm");
    BuildControls();

    if (TShellPlugins::LogonDialog) LogonForm = TShellPlugins::LogonDialog(this);
    DialogFactory = std::make_unique<TDialogFactory>(this);
    // MongoLogon stays null when there is no Mongo factory, and every later use checks for that.
    MongoLogon = gMongoObjectFactory ? &gMongoObjectFactory->GetMongoLogon() : nullptr;
    MongoPageManager = TShellPlugins::MakeMongoPageManager(this, pgcChild);
    // The view is given the source widgets, the icon list, the tree menu and two callbacks into
    // this window. It needs Actions, which BuildControls has already made.
    MongoObjectView = TShellPlugins::MakeMongoObjectView(
        {cbbMongoDatabase, tvMongoDB, &ilMongoObject, Actions->pmMongoTree, Actions->mniSourceMongoDB,
         [this] { ViewCollectionData(); }, [this] { ShowLogonCaption(); }});
    // The window shares the global destination factory, and the facade works through that same
    // factory.
    DBObjectFactory = TDBGlobalStore::DestDBObjectFactory;
    DBFacade = std::make_unique<TDBFacade>();
    DBFacade->SetDBObjectFactory(DBObjectFactory);
    DBPageManager = TShellPlugins::MakeDBPageManager(this, pgcChild);
    DBObjectView = TShellPlugins::MakeDBObjectView({tvTargetDB, lblTargetSchema, cbbTargetSchema, &ilDBObject,
                                                    Actions->pmDBTree, Actions->mniTargetDB,
                                                    [this] { ViewTableData(); }});
    Actions->mniAbout->setText("About Quorlix");
    setWindowTitle("Quorlix");

    ConnectActions();
    // Code elsewhere reports created tables through this listener. The destructor clears it first,
    // so no call reaches a destroyed window.
    TTargetTablesNotice::Listener = [this] { ShowCreatedTables(); };
    // The window starts logged off: only Logon is enabled, and the two view-data actions start
    // disabled as well.
    DisableDBActions();
    Actions->actViewCollectionData->setEnabled(false);
    Actions->actViewTableData->setEnabled(false);
    Guarded([this] { DialogFactory->NotifyUpdate(); });
}

TMainForm::~TMainForm() {
    // The explicit resets fix the teardown order instead of reverse declaration order: the
    // listener first, then the views that hold this window's widgets and callbacks, before the
    // managers, facade and logon form.
    TTargetTablesNotice::Listener = {};
    MongoObjectView.reset();
    DBObjectView.reset();
    DialogFactory.reset();
    MongoPageManager.reset();
    DBPageManager.reset();
    DBFacade.reset();
    LogonForm.reset();
    if (gMainForm == this) gMainForm = nullptr;
}

void TMainForm::BuildControls() {
    setWindowIcon(AppIcon());
    // Actions must exist before the tree menus wired below and before the constructor's views,
    // which take menus and items from it.
    Actions = std::make_unique<TMainFormActions>(this);

    QStyle* s = style();
    ilMongoObject = {s->standardIcon(QStyle::SP_DriveHDIcon), s->standardIcon(QStyle::SP_DirIcon),
                     s->standardIcon(QStyle::SP_DirOpenIcon), s->standardIcon(QStyle::SP_FileIcon)};
    ilDBObject = {s->standardIcon(QStyle::SP_DriveHDIcon), s->standardIcon(QStyle::SP_DirIcon),
                  s->standardIcon(QStyle::SP_DirIcon), s->standardIcon(QStyle::SP_FileIcon),
                  s->standardIcon(QStyle::SP_FileLinkIcon)};

    splMain = new QSplitter(Qt::Horizontal, this);
    splMain->setObjectName("splMain");
    setCentralWidget(splMain);

    pgcDB = new QTabWidget(splMain);
    pgcDB->setObjectName("pgcDB");

    tsSource = new QWidget(pgcDB);
    tsSource->setObjectName("tsSource");
    auto* sourceLayout = new QVBoxLayout(tsSource);
    sourceLayout->setContentsMargins(0, 0, 0, 0);
    lblDatabase = new QLabel("Database", tsSource);
    lblDatabase->setObjectName("lblDatabase");
    cbbMongoDatabase = new QComboBox(tsSource);
    cbbMongoDatabase->setObjectName("cbbMongoDatabase");
    sourceLayout->addWidget(TopBar(tsSource, lblDatabase, cbbMongoDatabase));
    tvMongoDB = new QTreeWidget(tsSource);
    tvMongoDB->setObjectName("tvMongoDB");
    tvMongoDB->setHeaderHidden(true);
    sourceLayout->addWidget(tvMongoDB, 1);
    pgcDB->addTab(tsSource, "Source MongoDB");

    tsTarget = new QWidget(pgcDB);
    tsTarget->setObjectName("tsTarget");
    auto* targetLayout = new QVBoxLayout(tsTarget);
    targetLayout->setContentsMargins(0, 0, 0, 0);
    lblTargetSchema = new QLabel("Schema", tsTarget);
    lblTargetSchema->setObjectName("lblTargetSchema");
    cbbTargetSchema = new QComboBox(tsTarget);
    cbbTargetSchema->setObjectName("cbbTargetSchema");
    cbbTargetSchema->setEnabled(false);
    targetLayout->addWidget(TopBar(tsTarget, lblTargetSchema, cbbTargetSchema));
    tvTargetDB = new QTreeWidget(tsTarget);
    tvTargetDB->setObjectName("tvTargetDB");
    tvTargetDB->setHeaderHidden(true);
    targetLayout->addWidget(tvTargetDB, 1);
    pgcDB->addTab(tsTarget, "Target DB");

    // One loop wires both trees. popup and view are copied out of the structured binding because a
    // C++17 lambda cannot capture a structured binding.
    for (auto [tree, menu] :
         {std::pair{tvMongoDB, Actions->pmMongoTree}, std::pair{tvTargetDB, Actions->pmDBTree}}) {
        tree->setContextMenuPolicy(Qt::CustomContextMenu);
        QMenu* popup = menu;
        QTreeWidget* view = tree;
        connect(tree, &QWidget::customContextMenuRequested, this,
                [popup, view](const QPoint& pos) { popup->popup(view->viewport()->mapToGlobal(pos)); });
    }

    pgcChild = new QTabWidget(splMain);
    pgcChild->setObjectName("pgcChild");
    pgcChild->setDocumentMode(true);
    splMain->addWidget(pgcDB);
    splMain->addWidget(pgcChild);
    // Only pgcChild grows when the window widens; 300 and 700 are the starting widths of the two
    // sides.
    splMain->setStretchFactor(1, 1);
    splMain->setSizes({300, 700});

    OpenDialog = new QFileDialog(this);
    OpenDialog->setObjectName("OpenDialog");
    OpenDialog->setOption(QFileDialog::DontUseNativeDialog, true);
    OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog->setFileMode(QFileDialog::ExistingFile);
    // SqlFolder starts at the dialog's initial directory; OpenTargetSqlFile then keeps it on the
    // last chosen file's folder.
    SqlFolder = OpenDialog->directory().absolutePath().toStdString();

    PlaceWithinScreen(*this, QSize(1000, 700));
}

void TMainForm::ConnectActions() {
    TMainFormActions& a = *Actions;
    On(a.actLogon, this, [this] { Logon(); });
    On(a.actLogoff, this, [this] { Logoff(); });
    On(a.actExit, this, [this] { close(); });
    On(a.actQuerySource, this, [this] { MongoPageManager->OpenQueryForm("Source MongoDB:"); });
    On(a.actQueryTarget, this, [this] { DBPageManager->OpenSqlForm("Target " + TargetDisplayName() + ":"); });
    On(a.actOpenTargetSql, this, [this] { OpenTargetSqlFile(); });
    On(a.actCollectionToTable, this, [this] { RunWizard("MongoCollectionToTable"); });
    On(a.actQueryToTable, this, [this] { RunWizard("MongoQueryToTable"); });
    On(a.actCollectionsToTable, this, [this] { RunWizard("MongoCollectionSetToTable"); });
    On(a.actCollectionsToTables, this, [this] { RunWizard("MongoCollectionSetToTableSet"); });
    On(a.actCollectionToTableSession, this, [this] { OpenSessionDialog(".uld"); });
    On(a.actQueryToTableSession, this, [this] { OpenSessionDialog(".ulq"); });
    On(a.actCollectionsToTableSession, this, [this] { OpenSessionDialog(".uls"); });
    On(a.actCollectionsToTablesSession, this, [this] { OpenSessionDialog(".ula"); });
    On(a.actCreateBatchFile, this, [] {
        // The batch-file command needs both the dialog-maker hook and the global creator.
        if (!TLogonBatchFileCreator::DialogMaker || !gLogonBatchFileCreator)
            NotAvailable("The batch-file dialog");
        else
            ShowBatchFileDialog(*gLogonBatchFileCreator);
    });
    On(a.actViewCollectionData, this, [this] { ViewCollectionData(); });
    On(a.actViewTableData, this, [this] { ViewTableData(); });

    On(a.mniDatabaseInfo, this, [this] {
        if (TShellPlugins::ShowInfoDialog)
            TShellPlugins::ShowInfoDialog(this);
        else
            NotAvailable("The database information dialog");
    });
    // Commands that depend on the desktop (scheduler, browser, mail) report their failure in a
    // plain box.
    On(a.mniScheduledTasks, this, [] { TellIfFails(StartScheduledTasks); });
    On(a.mniContent, this, [] { TellIfFails([] { OpenUrl(GetHelpContentUrl()); }); });
    On(a.mniShowLog, this, [this] { ShowLogViewer(this); });
    On(a.mniHomepage, this, [] { TellIfFails([] { OpenUrl(GetHomepageUrl()); }); });
    On(a.mniSupportEmail, this, [] { TellIfFails([] { OpenUrl(GetSupportMailUrl()); }); });
    On(a.mniCheckUpdate, this, [this] { DialogFactory->CheckUpdate(); });
    On(a.mniAbout, this, [this] { DialogFactory->ShowAbout(); });
    // tbSelectTask is a button, not an action, so it is connected directly. The chosen task goes
    // through ExecuteTask, like the start-up task.
    connect(a.tbSelectTask, &QToolButton::clicked, this,
            [this] { Guarded([this] { ExecuteTask(DialogFactory->ShowStartTask()); }); });
}

std::string TMainForm::TargetDisplayName() const {
    // Empty until ShowLoggedOn sets TargetDictionary, and again after ClearTarget. Captions then
    // read "Target :".
    return TargetDictionary ? TargetDictionary->GetProviderName() : std::string();
}

// ---- logged-on state ----------------------------------------------------------------------------

void TMainForm::EnableDBActions() {
    // Logon and the DB actions are mutually exclusive: one set is enabled while the other is
    // disabled.
    Actions->actLogon->setEnabled(false);
    for (QAction* a : Actions->DBActions()) a->setEnabled(true);
    for (QWidget* w : Actions->DBButtons()) w->setEnabled(true);
}

void TMainForm::DisableDBActions() {
    Actions->actLogon->setEnabled(true);
    for (QAction* a : Actions->DBActions()) a->setEnabled(false);
    for (QWidget* w : Actions->DBButtons()) w->setEnabled(false);
}

void TMainForm::Logon() {
    if (!LogonForm) {
        NotAvailable("The logon dialog");
        return;
    }
    if (!LogonForm->Execute()) return;
    // Both sides are read back after the dialog, since it may have connected only one of them. A
    // partial connection goes through ApplyConnectionState, which keeps the logged-off layout but
    // leaves Log off usable for the connected side.
    const bool source = MongoLogon && MongoLogon->IsConnected();
    const bool target = DBFacade->IsConnected();
    if (!source || !target) {
        ApplyConnectionState(source, target);
        return;
    }
    ShowLoggedOn();
}

void TMainForm::ShowLoggedOn() {
    EnableDBActions();
    MongoObjectView->Refresh(*gMongoObjectFactory);
    pgcDB->setTabText(0, "Mongo (Source)");
    // The dictionary is fetched before the tab caption and the window title, which read the
    // provider name from it.
    TargetDictionary = DBObjectFactory->GetDictionary();
    DBObjectView->Refresh(*DBObjectFactory);
    pgcDB->setTabText(1, QString::fromStdString(TargetDisplayName() + " (Target)"));
    ShowLogonCaption();
}

void TMainForm::ShowLogonCaption() {
    if (!MongoLogon) return;
    setWindowTitle(
        QString::fromStdString("Quorlix -- Source Mongo: " + MongoLogon->GetConnectionDescription() +
                               "  Target " + TargetDisplayName() + ": " + DBFacade->GetDescription()));
}

void TMainForm::Logoff() {
    // The pages' work runs on these connections.
    if (MongoPageManager->Pager->AnyPageBusy()) {
        ShowMessage("A page is still busy. Log off when its work has ended.");
        return;
    }
    // Both sides are tried; the window then shows what is really connected, and the first failure
    // is reported.
    std::string failure;
    // Each side has its own try, so a failing source log-off does not stop the target log-off.
    try {
        if (MongoLogon) MongoLogon->Logoff();
    } catch (const std::exception& e) {
        failure = e.what();
    }
    try {
        DBFacade->Logoff();
    } catch (const std::exception& e) {
        if (failure.empty()) failure = e.what();
    }
    ApplyConnectionState(MongoLogon && MongoLogon->IsConnected(), DBFacade->IsConnected());
    // Thrown only after the state is applied, so the window matches the real connections even when
    // a log-off failed.
    if (!failure.empty()) throw Exception(failure);
}

void TMainForm::ClearSource() { MongoObjectView->Clear(); }

void TMainForm::ClearTarget() {
    DBObjectView->Clear();
    TargetDictionary = nullptr;
}

void TMainForm::ApplyConnectionState(bool sourceConnected, bool targetConnected) {
    // Source up and target down: the DB actions go off, the target tree is cleared, Log off stays
    // enabled and the pages close. Both down: only Logon is enabled.
    if (sourceConnected && targetConnected) return;  // still logged on: nothing changes
    DisableDBActions();
    if (!sourceConnected) ClearSource();
    if (!targetConnected) ClearTarget();
    if (sourceConnected || targetConnected)
        Actions->actLogoff->setEnabled(true);  // the other side can go too
    setWindowTitle("Quorlix -- Not Logged On");
    MongoPageManager->CloseAllForms();
    DBPageManager->CloseAllForms();
}

// ---- commands -----------------------------------------------------------------------------------

void TMainForm::RunWizard(const std::string& convertType) {
    TConvertTypeOptions options;
    options.ConvertType = convertType;
    // Splits the keyword around "To": "MongoCollectionSetToTableSet" gives source
    // "MongoCollectionSet" and destination "TableSet".
    options.SourceType = TextBefore(convertType, "To");
    options.DestType = TextAfter(convertType, "To");
    if (!TShellPlugins::RunConvertWizard) {
        NotAvailable("The transfer wizard");
        return;
    }
    TShellPlugins::RunConvertWizard(options, this);
    // Runs after the wizard returns, so tables it created appear in the target tree.
    ShowCreatedTables();
}

void TMainForm::ShowCreatedTables() {
    // A wizard may have created tables (its run, its create-table dialog): the tree shows them.
    if (TargetDictionary && DBFacade->IsConnected()) DBObjectView->ReloadObjects();
}

void TMainForm::OpenSessionFile(const std::string& fileName) {
    if (!TShellPlugins::RunConvertWizardForSession) {
        NotAvailable("The transfer wizard");
        return;
    }
    // The checks run from cheapest to costliest: hook, blank name, existence, session fault, then
    // a possible target switch.
    if (Trim(fileName).empty()) {
        ShowMessage("No session file was given.");
        return;
    }
    if (!FileExists(fileName)) {
        ShowMessage("The session file \"" + fileName + "\" does not exist.");
        return;
    }
    // What the command line refuses to run, the window refuses to open, in the same words.
    if (const std::string fault = FindSessionFileFault(fileName); !fault.empty()) {
        ShowMessage(fault);
        return;
    }
    // A false return means the switch was refused or cancelled, and the session is not opened.
    if (!TakeSessionTarget(fileName)) return;
    TConvertTypeOptions options;
    options.LoadFromFile(fileName, "Convert");
    TShellPlugins::RunConvertWizardForSession(fileName, options, this);
    ShowCreatedTables();
}

bool TMainForm::TakeSessionTarget(const std::string& fileName) {
    const std::string made = SessionTargetDBType(fileName);
    const std::string current = DBObjectFactory ? DBObjectFactory->GetDBType() : std::string();
    // The session opens with the current target without asking when: the file names no kind, names
    // the current kind, names a kind FindDBKind does not know, or the target is not connected.
    if (made.empty() || made == current || !FindDBKind(made) || !DBFacade->IsConnected()) return true;
    // The kinds by the words session files and the logon dialog use ("MySQL" for MariaDB too).
    if (!AskYesNo("The session \"" + fileName + "\" was made for a target of kind " + made +
                  "; you are logged on to " + current + ".\r\nLog on to " + made +
                  " now? (No opens it with " + current + ".)"))
        return true;
    if (!LogonForm) {
        NotAvailable("The logon dialog");
        return false;
    }
    // The target's pages run on its connection, which goes when the target changes.
    if (Busy()) {
        ShowMessage("A page is still busy. Open the session when its work has ended.");
        return false;
    }
    // Cancelled: the window stays with the target it had, and the session is not opened.
    if (!LogonForm->ExecuteForTarget(fileName, "TargetDB")) return false;
    // The factory's type after the dialog shows whether the target really changed. Only then are
    // the old target's pages closed and its logon logged off.
    const std::string now = DBObjectFactory->GetDBType();
    if (now != current) {
        DBPageManager->CloseAllForms();
        if (TDBObjectFactory* before = DBObjectFactory->FindFactory(current))
            if (TDBLogon* logon = before->GetDBLogon()) logon->Logoff();
    }
    // Refreshes the tree, the tab caption and the title for whichever target is current now.
    ShowLoggedOn();
    return true;
}

void TMainForm::ExecuteTask(const std::string& task) {
    if (task.empty()) return;
    // The part after "|" is the file. For "SessionQuery|a.ulq", fileName is "a.ulq". The exact
    // match below then fails, and the prefix loop opens a.ulq.
    const std::string fileName = task.find('|') != std::string::npos ? TextAfter(task, "|") : std::string();
    const std::pair<const char*, QAction*> actions[] = {
        {"ImportCollection", Actions->actCollectionToTable},
        {"ImportQuery", Actions->actQueryToTable},
        {"ImportALL", Actions->actCollectionsToTables},
        {"ImportSimilar", Actions->actCollectionsToTable},
        {"SessionCollection", Actions->actCollectionToTableSession},
        {"SessionQuery", Actions->actQueryToTableSession},
        {"SessionAll", Actions->actCollectionsToTablesSession},
        {"SessionSimilar", Actions->actCollectionsToTableSession},
    };
    for (const auto& [keyword, action] : actions) {
        if (task == keyword) {
            // A keyword whose action is disabled, for example while logged off, does nothing.
            if (action->isEnabled()) action->trigger();
            return;
        }
    }
    for (const char* prefix : {"SessionCollection", "SessionQuery", "SessionAll", "SessionSimilar"}) {
        if (StartsStr(prefix, task)) {
            OpenSessionFile(fileName);
            return;
        }
    }
}

std::string TMainForm::ExecuteOpenDialog(const std::string& filter, const std::string& defaultExt,
                                         const std::string& folder) {
    // The one shared dialog is reset for each use (filter, mode, folder, empty selection), so a
    // previous pick does not carry over.
    PrepareFileDialog(*OpenDialog, filter, defaultExt);
    OpenDialog->setFileMode(QFileDialog::ExistingFile);
    if (!folder.empty()) OpenDialog->setDirectory(QString::fromStdString(folder));
    OpenDialog->selectFile(QString());
    // An empty result means the dialog was cancelled, and callers test for it.
    if (OpenDialog->exec() != QDialog::Accepted || OpenDialog->selectedFiles().isEmpty()) return {};
    return OpenDialog->selectedFiles().first().toStdString();
}

void TMainForm::OpenSessionDialog(const std::string& extension) {
    for (const TSessionKind& kind : kSessionKinds) {
        if (extension != kind.Extension) continue;
        // An extension that matches no kind falls out of the loop and does nothing.
        std::string file = ExecuteOpenDialog(kind.Filter, kind.DefaultExt, GetSessionFolder());
        if (file.empty()) return;
        RememberSessionFolder(file);
        OpenSessionFile(file);
        return;
    }
}

void TMainForm::OpenTargetSqlFile() {
    // SQL files keep their own folder: the one dialog also serves the sessions, which open in theirs.
    std::string file = ExecuteOpenDialog("Sql File (*.sql)|*.sql", "sql", SqlFolder);
    if (file.empty()) return;
    SqlFolder = ExtractFilePath(file);
    // The SQL page is captioned with the target's provider name, like the other target pages.
    DBPageManager->OpenSqlFile(file, "Target " + TargetDisplayName() + ":");
}

void TMainForm::ViewCollectionData() {
    std::string name = MongoObjectView->GetSelectedCollectionName();
    if (name.empty()) {
        ShowMessage("Please select a collection.");
        return;
    }
    // The collection name is encoded by MongoJsonString into a find command for the data page.
    MongoPageManager->OpenCollectionData("{\"find\":" + MongoJsonString(name) + "}", "");
}

void TMainForm::ViewTableData() {
    std::string name = DBObjectView->GetSelectedObjectName();
    if (name.empty()) {
        ShowMessage("Please select a " + TargetDisplayName() + " table or view.");
        return;
    }
    // Without a dictionary the SQL passed on is empty.
    std::string sql = TargetDictionary
                          ? TargetDictionary->GetSelectAllSql(DBObjectView->GetSelectedSchema(), name)
                          : std::string();
    DBPageManager->OpenTableData(sql, "Target " + TargetDisplayName() + ":");
}

// ---- activation and closing ---------------------------------------------------------------------

void TMainForm::FirstActivate() {
    if (Activated) return;
    // Set first: the logon dialog's own activations must not start a second round.
    Activated = true;
    // Logon is offered only when not fully connected. The start task below is offered only when
    // both sides are connected after that.
    const bool connected = MongoLogon && MongoLogon->IsConnected() && DBFacade->IsConnected();
    // Without a logon dialog in this build there is nothing to offer at start.
    if (!connected && LogonForm) Logon();
    if (MongoLogon && MongoLogon->IsConnected() && DBFacade->IsConnected())
        ExecuteTask(DialogFactory->ShowStartTaskOnLaunch());
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The zero-delay timer runs FirstActivate after the event has finished. showEvent and
    // changeEvent can both queue it; the Activated flag makes the second call return at once.
    if (!Activated) QTimer::singleShot(0, this, [this] { Guarded([this] { FirstActivate(); }); });
}

void TMainForm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !Activated)
        QTimer::singleShot(0, this, [this] { Guarded([this] { FirstActivate(); }); });
}

bool TMainForm::Busy() const {
    // A busy cursor depth above zero counts as running work, just as a busy page of either manager
    // does.
    return BusyCursorDepth() > 0 || MongoPageManager->Pager->AnyPageBusy() ||
           DBPageManager->Pager->AnyPageBusy();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (Busy()) {
        // Ignoring the event keeps the window open.
        event->ignore();
        ShowMessage(kBusyWindowText);
        return;
    }
    QMainWindow::closeEvent(event);
}

}  // namespace quorlix
