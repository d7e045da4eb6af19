// The main window offscreen: its commands in the logged-off and logged-on states, the task
// keywords, the file dialogs, the data-view commands, the edit shortcuts and the desktop links.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <chrono>
#include <filesystem>
#include <thread>

#include "ShellTestEnv.h"
#include "app/UAppConfig.h"
#include "app/ULog.h"
#include "app/UProductInfo.h"
#include "db/catalog/UDBDictionary.h"
#include "db/factory/UDBLogon.h"
#include "db/factory/UMongoObjectFactory.h"
#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "gui/shell/UDialogFactory.h"
#include "gui/shell/UMDIPager.h"
#include "gui/shell/UMainForm.h"
#include "gui/shell/UMainFormActions.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UFormUtil.h"
#include "transfer/base/UDBConvertObjectFactory.h"
#include "transfer/options/UConvertTypeOptions.h"
#include "transfer/session/USessionManager.h"

namespace quorlix {
namespace {

using test::TShellTest;

// Log of the calls that the fake views, page managers and wizard hooks receive. Tests compare it
// with the exact sequence they expect, and SetUp empties it so no entry carries over from one test
// to the next.
std::vector<std::string> gCalls;

class TFakeMongoView : public IMongoObjectView {
public:
    void Refresh(TMongoObjectFactory&) override { gCalls.push_back("mongo refresh"); }
    void Clear() override { gCalls.push_back("mongo clear"); }
    std::string GetSelectedCollectionName() override { return Selected; }
    // Static because the form builds its view through the factory lambda and the test never holds
    // that instance, so tests set the selection here; SetUp clears it.
    static inline std::string Selected;
};

class TFakeDBView : public IDBObjectView {
public:
    void Refresh(TDBObjectFactory& f) override { gCalls.push_back("db refresh " + f.GetDBType()); }
    void Clear() override { gCalls.push_back("db clear"); }
    // The schema is always empty, so the select-all SQL expected in the view-data test is built
    // for an empty schema.
    std::string GetSelectedSchema() override { return {}; }
    std::string GetSelectedObjectName() override { return Selected; }
    void ReloadObjects() override {}
    static inline std::string Selected;
};

// Fake Mongo page manager. A query form adds a real tab to the pager, so the child page count
// rises, while opening collection data only records the command and the caption.
class TFakeMongoPages : public TMongoFormManagerBase {
public:
    using TMongoFormManagerBase::TMongoFormManagerBase;
    void OpenQueryForm(const std::string& caption) override {
        gCalls.push_back("mongo query " + caption);
        // A real tab lets the logoff test see every child page closed, with the page count back at
        // 0.
        Pager->AddForm<QLabel>(caption + " Query");
    }
    void OpenCollectionData(const std::string& command, const std::string& caption) override {
        gCalls.push_back("mongo data " + command + " [" + caption + "]");
    }
};

// Fake SQL page manager. Only the query form creates a tab; file and table-data opens record their
// arguments with the caption prefix in brackets, e.g. "sql file <path>/q.sql [Target :]".
class TFakeDBPages : public TDBFormManagerBase {
public:
    using TDBFormManagerBase::TDBFormManagerBase;
    void OpenSqlForm(const std::string& prefix) override {
        gCalls.push_back("sql " + prefix);
        Pager->AddForm<QLabel>(prefix + " Query");
    }
    void OpenSqlFile(const std::string& file, const std::string& prefix) override {
        gCalls.push_back("sql file " + file + " [" + prefix + "]");
    }
    void OpenTableData(const std::string& sql, const std::string& prefix) override {
        gCalls.push_back("sql data " + sql + " [" + prefix + "]");
    }
};

// Fixture over the shell test environment. The static selections and the call log are reset after
// the base SetUp, so each test starts with no selection and no recorded calls.
class MainForm : public TShellTest {
protected:
    void SetUp() override {
        TShellTest::SetUp();
        gCalls.clear();
        TFakeMongoView::Selected.clear();
        TFakeDBView::Selected.clear();
    }
    // Installs the fake views, page managers and wizard hooks into the plugin registry. Tests that
    // skip this see the "not available" messages instead. The view factories also check that they
    // are handed the expected tree, combo and menu.
    void RegisterPieces() {
        TShellPlugins::MongoObjectView = [](const TMongoTreeControls& c) {
            EXPECT_EQ(c.Tree->objectName(), "tvMongoDB");
            EXPECT_EQ(c.MenuItem->title(), "Source MongoDB");
            return std::make_unique<TFakeMongoView>();
        };
        TShellPlugins::DBObjectView = [](const TDBTreeControls& c) {
            EXPECT_EQ(c.SchemaCombo->objectName(), "cbbTargetSchema");
            EXPECT_EQ(c.MenuItem->title(), "Target Database");
            return std::make_unique<TFakeDBView>();
        };
        TShellPlugins::MongoPageManager = [](QObject* owner, QTabWidget* pages) {
            return std::make_unique<TFakeMongoPages>(owner, pages);
        };
        TShellPlugins::DBPageManager = [](QObject* owner, QTabWidget* pages) {
            return std::make_unique<TFakeDBPages>(owner, pages);
        };
        // Checks that the wizard is parented to the main form and records convert, source and
        // destination types, e.g. "wizard MongoQueryToTable MongoQuery Table" for the query task.
        TShellPlugins::RunConvertWizard = [](TConvertTypeOptions& o, QWidget* owner) {
            EXPECT_EQ(owner, gMainForm);
            gCalls.push_back("wizard " + o.ConvertType + " " + o.SourceType + " " + o.DestType);
        };
        // Records the file and the ConvertType the form read from it, so tests can tell which file
        // was opened and how it was classified.
        TShellPlugins::RunConvertWizardForSession = [](const std::string& file, TConvertTypeOptions& o,
                                                       QWidget*) {
            gCalls.push_back("session " + file + " " + o.ConvertType);
        };
    }
    // The dialog factory captures the target database path and whether the test dialog connects;
    // connect=false acts like a cancelled logon.
    void RegisterLogon(bool connect) {
        std::string db = Dir.File("target.db");
        TShellPlugins::LogonDialog = [db, connect](QWidget*) {
            return std::make_unique<test::TTestLogonDialog>(db, connect);
        };
    }
    TMainFormActions& A() { return *Form().Actions; }
    // Writes a minimal session file that holds only the ConvertType key of the [Convert] section,
    // and returns its path in the temporary folder.
    std::string WriteSession(const std::string& name, const std::string& convertType) {
        std::string file = Dir.File(name);
        TIniFile ini(file);
        ini.WriteString("Convert", "ConvertType", convertType);
        return file;
    }
};

// Flattens a menu to its captions, with "-" for each separator, so a whole menu layout compares as
// one vector.
std::vector<std::string> Captions(QMenu* menu) {
    std::vector<std::string> r;
    for (QAction* a : menu->actions()) r.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    return r;
}

// The logged-off window: captions, menu layouts, the logged-off enabling rule, and the effect of
// EnableDBActions and DisableDBActions.
TEST_F(MainForm, OpensLoggedOffWithTheWholeShell) {
    TMainForm& f = Form();
    EXPECT_EQ(f.windowTitle(), "Quorlix");
    EXPECT_EQ(f.pgcDB->tabText(0), "Source MongoDB");
    EXPECT_EQ(f.pgcDB->tabText(1), "Target DB");
    EXPECT_EQ(f.lblDatabase->text(), "Database");
    EXPECT_EQ(f.lblTargetSchema->text(), "Schema");
    EXPECT_FALSE(f.cbbTargetSchema->isEnabled());
    EXPECT_EQ(f.pgcChild->count(), 0);

    std::vector<std::string> bar;
    for (QAction* a : f.menuBar()->actions()) bar.push_back(a->text().toStdString());
    EXPECT_EQ(bar, (std::vector<std::string>{"File", "Database", "Tools", "Help"}));
    TMainFormActions& a = *f.Actions;
    EXPECT_EQ(Captions(a.mniFile),
              (std::vector<std::string>{"Collection To Table", "Query To Table", "Collections To Tables",
                                        "Similar Collections To 1 Table", "-", "Target DB Sql Query",
                                        "Open Target Sql File", "-", "Open Session", "-", "Exit"}));
    EXPECT_EQ(Captions(a.mniDatabase),
              (std::vector<std::string>{"Logon", "Logoff", "-", "Database Information", "-", "Source MongoDB",
                                        "Target Database"}));
    EXPECT_EQ(Captions(a.mniTools), (std::vector<std::string>{"Create Batch File", "Scheduled Tasks"}));
    EXPECT_EQ(Captions(a.mniHelp),
              (std::vector<std::string>{"Content", "Show Log", "-", "Homepage", "Support Email", "-",
                                        "Check Update", "-", "About Quorlix"}));
    EXPECT_EQ(Captions(a.mniOpenSession),
              (std::vector<std::string>{"Collection To Table Session", "Query To Table Session",
                                        "Collections To Tables Session",
                                        "Similar Collections To 1 Table Session"}));
    EXPECT_EQ(Captions(a.pmMongoTree).size(), 4u);
    EXPECT_EQ(Captions(a.pmDBTree).size(), 4u);

    // Logged off: Logon, Exit and the menu commands only.
    for (QAction* act : f.findChildren<QAction*>()) {
        std::string name = act->objectName().toStdString();
        // Only actions whose names start with "act" are checked, and the edit actions (actEdit...)
        // are left out of this rule; the edit shortcut test covers them.
        if (name.rfind("act", 0) != 0 || name.rfind("actEdit", 0) == 0) continue;
        EXPECT_EQ(act->isEnabled(), name == "actLogon" || name == "actExit") << name;
    }
    // Commands that need no connection (information, scheduling, help) stay enabled while logged
    // off.
    for (QAction* cmd : {a.mniDatabaseInfo, a.mniScheduledTasks, a.mniContent, a.mniShowLog, a.mniHomepage,
                         a.mniSupportEmail, a.mniCheckUpdate, a.mniAbout})
        EXPECT_TRUE(cmd->isEnabled()) << cmd->objectName().toStdString();
    // The Open Session submenu is switched off as a whole through its menu action.
    EXPECT_FALSE(a.mniOpenSession->menuAction()->isEnabled());
    for (QToolButton* b : {a.tbImport, a.tbSqlQuery, a.tbOpenSession, a.tbSelectTask})
        EXPECT_FALSE(b->isEnabled());
    EXPECT_EQ(a.tbImport->text(), "Import Excel");
    EXPECT_EQ(a.tbImport->toolTip(), "Import");
    EXPECT_EQ(a.tbOpenSession->toolTip(), "Open Session File");
    EXPECT_EQ(a.tbSelectTask->toolTip(), "Select Task");
    EXPECT_EQ(a.tbImport->menu(), a.pmImport);

    // Enabling the database actions turns Logon off, while the view-data actions stay disabled.
    f.EnableDBActions();
    for (QAction* act : a.DBActions()) EXPECT_TRUE(act->isEnabled()) << act->objectName().toStdString();
    EXPECT_FALSE(a.actLogon->isEnabled());
    EXPECT_FALSE(a.actViewTableData->isEnabled());  // the view-data actions stay off
    // Disabling reverses this: Logon comes back on and Logoff goes off.
    f.DisableDBActions();
    EXPECT_TRUE(a.actLogon->isEnabled());
    EXPECT_FALSE(a.actLogoff->isEnabled());
}

// How much of a picture is dark ink: every pixel's darkness weighed by its opacity.
double Ink(const QPixmap& pixmap) {
    // Converted to ARGB32 so that qAlpha reads a real alpha value even when the pixmap has no
    // alpha channel.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    double ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            ink += qAlpha(p) / 255.0 * (255 - qGray(p)) / 255.0;
        }
    return ink;
}

// Each disabled button's Disabled-mode icon must carry under half the ink of its Normal icon. For
// example, a normal icon scoring 200 must score below 100 when disabled.
TEST_F(MainForm, DisabledToolButtonsShowFadedPictures) {
    TMainForm& f = Form();
    TMainFormActions& a = *f.Actions;
    // Logged off: the transfer, query, session and task buttons and Logoff are disabled.
    for (QToolButton* b : {a.tbLogoff, a.tbImport, a.tbSqlQuery, a.tbOpenSession, a.tbSelectTask}) {
        ASSERT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        const QIcon icon = b->icon();
        const double shown = Ink(icon.pixmap(b->iconSize(), QIcon::Normal));
        const double disabled = Ink(icon.pixmap(b->iconSize(), QIcon::Disabled));
        // Stops on a blank icon first; there the ratio check would fail without saying why.
        ASSERT_GT(shown, 0) << b->objectName().toStdString();
        EXPECT_LT(disabled, shown * 0.5) << b->objectName().toStdString();
    }
}

// With no plug-ins registered, each command reports its own message, in trigger order.
// EnableDBActions comes before the transfer and query actions because triggering an explicitly
// disabled QAction does nothing.
TEST_F(MainForm, CommandsOfPiecesNotBuiltSaySo) {
    TMainForm& f = Form();
    f.Actions->actLogon->trigger();
    f.Actions->mniDatabaseInfo->trigger();
    f.EnableDBActions();
    f.Actions->actCollectionToTable->trigger();
    f.Actions->actQuerySource->trigger();
    f.Actions->actQueryTarget->trigger();
    f.Actions->actCreateBatchFile->trigger();
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{
                  "The logon dialog is not available in this version of Quorlix yet.",
                  "The database information dialog is not available in this version of Quorlix yet.",
                  "The transfer wizard is not available in this version of Quorlix yet.",
                  "The MongoDB query window is not available in this version of Quorlix yet.",
                  "The SQL query window is not available in this version of Quorlix yet.",
                  "The batch-file dialog is not available in this version of Quorlix yet."}));
}

TEST_F(MainForm, LogonEnablesTheCommandsAndLogoffTurnsThemOff) {
    QX_REQUIRE_SERVICE("MONGO");
    RegisterPieces();
    RegisterLogon(true);
    TMainForm& f = Form();
    // The test logon dialog connects the target. The form then refreshes the Mongo view before the
    // target view, the exact order the call log must show.
    f.Actions->actLogon->trigger();
    ASSERT_EQ(test::TTestLogonDialog::Calls, 1);
    EXPECT_FALSE(f.Actions->actLogon->isEnabled());
    for (QAction* a : f.Actions->DBActions()) EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_TRUE(f.Actions->tbSelectTask->isEnabled());
    EXPECT_EQ(gCalls, (std::vector<std::string>{"mongo refresh", "db refresh SQLite"}));
    // After logon the tabs carry the kind of each side.
    EXPECT_EQ(f.pgcDB->tabText(0), "Mongo (Source)");
    EXPECT_EQ(f.pgcDB->tabText(1), "SQLite (Target)");
    std::string title = f.windowTitle().toStdString();
    // rfind at position 0 is a prefix test: the title starts with the source part, and the target
    // part with the database path follows somewhere after it.
    EXPECT_EQ(title.rfind("Quorlix -- Source Mongo: ", 0), 0u) << title;
    EXPECT_NE(title.find("  Target SQLite: " + Dir.File("target.db")), std::string::npos) << title;

    // Each fake query form adds one tab, giving two. The second is the target's, captioned with
    // its "Target SQLite:" prefix plus " Query".
    f.Actions->actQuerySource->trigger();
    f.Actions->actQueryTarget->trigger();
    EXPECT_EQ(f.pgcChild->count(), 2);
    EXPECT_EQ(f.pgcChild->tabText(1), "Target SQLite: Query");

    gCalls.clear();
    // Logoff disconnects both factories, clears the Mongo view and then the target view, closes
    // every child page and turns the commands back to the logged-off state.
    f.Actions->actLogoff->trigger();
    EXPECT_FALSE(gMongoObjectFactory->GetMongoLogon().IsConnected());
    EXPECT_FALSE(TDBGlobalStore::DestDBObjectFactory->GetDBLogon()->IsConnected());
    EXPECT_EQ(f.windowTitle(), "Quorlix -- Not Logged On");
    EXPECT_EQ(gCalls, (std::vector<std::string>{"mongo clear", "db clear"}));
    EXPECT_EQ(f.pgcChild->count(), 0);
    EXPECT_TRUE(f.Actions->actLogon->isEnabled());
    for (QAction* a : f.Actions->DBActions()) EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_EQ(f.pgcDB->tabText(1), "SQLite (Target)");  // the tabs keep their logged-on captions
}

// ApplyConnectionState with the second flag false clears only the target view, as the single "db
// clear" shows.
TEST_F(MainForm, OneSideLeftConnectedEnablesNoTransfer) {
    RegisterPieces();
    TMainForm& f = Form();
    f.EnableDBActions();
    // One side is still connected, so Logon and Logoff both stay on, while transfers, queries and
    // the batch file stay off and the title reads not logged on.
    f.ApplyConnectionState(true, false);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"db clear"}));
    EXPECT_TRUE(f.Actions->actLogon->isEnabled());
    EXPECT_TRUE(f.Actions->actLogoff->isEnabled());  // to log the other side off
    for (QAction* a : {f.Actions->actCollectionToTable, f.Actions->actQueryToTableSession,
                       f.Actions->actQuerySource, f.Actions->actQueryTarget, f.Actions->actCreateBatchFile})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_FALSE(f.Actions->tbImport->isEnabled());
    EXPECT_EQ(f.windowTitle(), "Quorlix -- Not Logged On");

    // Both still connected: nothing changes.
    f.EnableDBActions();
    f.ApplyConnectionState(true, true);
    EXPECT_TRUE(f.Actions->actCollectionToTable->isEnabled());
}

// On first activation the form runs the logon dialog. Here the logon is cancelled, so no
// start-task dialog follows, even with the launch task list setting written.
TEST_F(MainForm, CancelledLogonAtFirstActivationOffersNoStartTask) {
    RegisterLogon(false);
    WriteAppConfig("ShowTaskListOnLaunch", "-1");
    TMainForm& f = Form(true);
    // Form(true) shows the window; the test waits up to 5 s for the activation flag.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.Activated; }, 5000));
    Settle();
    EXPECT_EQ(test::TTestLogonDialog::Calls, 1);
    // No modal dialog is left open once the activation work has settled.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(f.DialogFactory->StartTaskShown);
    // Calling FirstActivate again and re-activating the window must not bring back the logon
    // dialog, so its call count stays at 1.
    f.FirstActivate();  // later activations offer nothing again
    f.activateWindow();
    Settle();
    EXPECT_EQ(test::TTestLogonDialog::Calls, 1);
    EXPECT_TRUE(f.Actions->actLogon->isEnabled());
}

// The queued modal handler clicks the import-query link in the start-task dialog; the wizard call
// it causes must be the last entry in the call log.
TEST_F(MainForm, FirstActivationLogsOnAndRunsTheChosenStartTask) {
    QX_REQUIRE_SERVICE("MONGO");
    RegisterPieces();
    RegisterLogon(true);
    WriteAppConfig("ShowTaskListOnLaunch", "-1");
    std::string dialogTitle;
    WhenModal([&](QWidget* dialog) {
        dialogTitle = dialog->windowTitle().toStdString();
        auto* link = dialog->findChild<QLabel*>("lblImportQuery");
        ASSERT_NE(link, nullptr);
        QTest::mouseClick(link, Qt::LeftButton);
    });
    TMainForm& f = Form(true);
    // Waits up to 10 s, because logon, the start-task dialog and the wizard all run after the
    // window shows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.DialogFactory->StartTaskShown; }, 10000));
    EXPECT_EQ(dialogTitle, "Start a task - Quorlix");
    EXPECT_EQ(gCalls.back(), "wizard MongoQueryToTable MongoQuery Table");
}

// One keyword case: the task text and the single call it must cause.
struct TTaskCase {
    const char* Task;
    const char* Call;  // empty: nothing happens
};
// gtest prints a parameter through this, so a failure names only the task keyword.
void PrintTo(const TTaskCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Task); }
class TaskKeyword : public MainForm, public ::testing::WithParamInterface<TTaskCase> {};
TEST_P(TaskKeyword, RunsTheFirstMatchingRow) {
    RegisterPieces();
    std::string session = WriteSession("saved.ulq", "MongoQueryToTable");
    TMainForm& f = Form();
    f.EnableDBActions();
    std::string task = ReplaceAll(GetParam().Task, "<file>", session);
    f.ExecuteTask(task);
    std::string expected = ReplaceAll(GetParam().Call, "<file>", session);
    // The streamed front() is evaluated only when the expectation fails, that is, when there is a
    // call to show.
    if (expected.empty())
        EXPECT_TRUE(gCalls.empty()) << gCalls.front();
    else
        EXPECT_EQ(gCalls, std::vector<std::string>{expected});
    EXPECT_TRUE(Messages().empty());
}
// SessionSimilar on a query-type file still gives MongoQueryToTable, because the file's
// ConvertType decides. Matching is exact: "importquery" (case), "Import" (prefix) and
// "ImportQuery|x" (extra argument) run nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, TaskKeyword,
    ::testing::Values(TTaskCase{"ImportCollection", "wizard MongoCollectionToTable MongoCollection Table"},
                      TTaskCase{"ImportQuery", "wizard MongoQueryToTable MongoQuery Table"},
                      TTaskCase{"ImportALL",
                                "wizard MongoCollectionSetToTableSet MongoCollectionSet TableSet"},
                      TTaskCase{"ImportSimilar", "wizard MongoCollectionSetToTable MongoCollectionSet Table"},
                      TTaskCase{"SessionQuery|<file>", "session <file> MongoQueryToTable"},
                      TTaskCase{"SessionSimilar|<file>", "session <file> MongoQueryToTable"},
                      TTaskCase{"ImportQuery|x", ""}, TTaskCase{"importquery", ""}, TTaskCase{"Import", ""},
                      TTaskCase{"", ""}));

// A session file the command-line check refuses produces a message naming the file and the
// offending key or missing section, and no wizard runs.
TEST_F(MainForm, SessionFilesTheCommandLineRefusesAreNotOpened) {
    RegisterPieces();
    TMainForm& f = Form();
    f.EnableDBActions();
    struct TCase {
        const char* Name;
        const char* Text;
        const char* Said;  // in the message, beside the file's name
    } cases[] = {
        {"url.uld", "[Convert]\r\nConvertType=MongoCollectionToTable\r\nSourceStoreType=Url\r\n",
         "key \"SourceStoreType\" in the session file "},
        {"none.uld", "[SourceDB]\r\nServer=h\r\n", "has no [Convert] section"},
        {"kind.uld", "[Convert]\r\nConvertType=CsvToTable\r\n", "key \"ConvertType\" in the session file "},
    };
    // Each case writes its text, opens it through the collection-session keyword, then checks the
    // call log and the last message.
    for (const TCase& c : cases) {
        gCalls.clear();
        const std::string file = Dir.File(c.Name);
        test::WriteWholeFile(file, c.Text);
        f.ExecuteTask(std::string("SessionCollection|") + file);
        EXPECT_TRUE(gCalls.empty()) << c.Name;  // no wizard, no exception report
        EXPECT_NE(LastMessage().find(c.Said), std::string::npos) << LastMessage();
        EXPECT_NE(LastMessage().find(file), std::string::npos) << LastMessage();
    }
}

// While logged off, a transfer keyword does nothing and says nothing. A session keyword still
// checks its argument and reports a missing file or a missing name.
TEST_F(MainForm, KeywordsRunActionsOnlyWhileLoggedOn) {
    RegisterPieces();
    TMainForm& f = Form();
    f.ExecuteTask("ImportCollection");
    EXPECT_TRUE(gCalls.empty());
    f.ExecuteTask("SessionQuery|" + Dir.File("missing.ulq"));
    EXPECT_EQ(LastMessage(), "The session file \"" + Dir.File("missing.ulq") + "\" does not exist.");
    f.ExecuteTask("SessionQuery|");
    EXPECT_EQ(LastMessage(), "No session file was given.");
}

// Checks the name filter and default suffix of each open dialog, and that a bare typed name gains
// its kind's extension.
TEST_F(MainForm, SessionDialogsHaveTheirFiltersAndDefaultExtensions) {
    RegisterPieces();
    const std::string abc = WriteSession("abc.uls", "MongoCollectionSetToTable");
    TMainForm& f = Form();
    f.EnableDBActions();

    struct TSeen {
        QStringList Filters;
        QString Suffix;
    } seen;
    // Queues a handler for the next modal dialog. It records the filters and suffix and then
    // cancels, or moves to the temporary folder, types the name and accepts.
    auto typeName = [&](const QString& name, bool accept) {
        WhenModal([&, name, accept](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->objectName(), "OpenDialog");
            EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
            // Recorded before accepting or rejecting, so cancelled dialogs report their filter
            // too.
            seen = {dialog->nameFilters(), dialog->defaultSuffix()};
            if (!accept) {
                dialog->reject();
                return;
            }
            dialog->setDirectory(QString::fromStdString(Dir.Path().string()));
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText(name);
            QMetaObject::invokeMethod(dialog, "accept");
        });
    };
    // Typing "abc" in the similar-collections dialog opens abc.uls.
    typeName("abc", true);
    // The default suffix "uls" turns the typed "abc" into abc.uls, the session written above.
    f.Actions->actCollectionsToTableSession->trigger();
    EXPECT_EQ(seen.Filters, QStringList{"Convert Similar Collection To 1 Table Session File (*.uls)"});
    EXPECT_EQ(seen.Suffix, "uls");
    EXPECT_EQ(gCalls, std::vector<std::string>{"session " + abc + " MongoCollectionSetToTable"});

    struct TKind {
        QAction* Action;
        const char* Filter;
        const char* Suffix;
    };
    for (const TKind& k :
         {TKind{f.Actions->actCollectionToTableSession, "Convert Collection To Table Session File (*.uld)",
                "uld"},
          TKind{f.Actions->actQueryToTableSession, "Convert Qeury To Table Session File (*.ulq)", "ulq"},
          TKind{f.Actions->actCollectionsToTablesSession,
                "Convert Collectoins To Tables Session File (*.ula)", "ula"},
          TKind{f.Actions->actOpenTargetSql, "Sql File (*.sql)", "sql"}}) {
        // Every dialog in this loop is cancelled, so the call log keeps only the abc.uls entry.
        typeName("", false);
        k.Action->trigger();
        EXPECT_EQ(seen.Filters, QStringList{k.Filter});
        EXPECT_EQ(seen.Suffix, k.Suffix);
    }
    EXPECT_EQ(gCalls.size(), 1u);  // cancelled dialogs open nothing

    // "SessionQuery" alone opens the query kind's dialog.
    typeName("", false);
    // SessionQuery with no file opens the dialog of the query session kind.
    f.ExecuteTask("SessionQuery");
    EXPECT_EQ(seen.Suffix, "ulq");

    test::WriteWholeFile(Dir.File("q.sql"), "select 1");
    typeName("q", true);
    f.Actions->actOpenTargetSql->trigger();
    // A chosen SQL file goes to the target page manager. The prefix is "Target :" with no kind
    // between the words, because no target has been logged on to here.
    EXPECT_EQ(gCalls.back(), "sql file " + Dir.File("q.sql") + " [Target :]");
}

// Sessions open where they are saved: the configuration folder (where a plain name goes) until a
// session is opened from another folder, which the session dialogs then start in, also after a
// restart; the one dialog keeps a folder of its own for SQL files.
TEST_F(MainForm, SessionDialogsOpenWhereSessionsAreSavedAndRememberTheLastFolder) {
    RegisterPieces();
    TMainForm& f = Form();
    f.EnableDBActions();
    const std::string sessions = Dir.File("sessions"), scripts = Dir.File("scripts");
    ForceDirectories(sessions);
    ForceDirectories(scripts);
    const std::string abc = WriteSession("sessions/abc.uld", "MongoCollectionToTable");
    test::WriteWholeFile(scripts + "/q.sql", "select 1");
    std::string seen;
    // The dialog's folder when it opens; then the file typed is chosen (or the dialog cancelled).
    auto open = [&](QAction* action, const std::string& choose) {
        WhenModal([&, choose](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            seen = dialog->directory().absolutePath().toStdString();
            if (choose.empty()) {
                dialog->reject();
                return;
            }
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(choose));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        action->trigger();
    };
    // The configuration folder without a trailing delimiter, to match QDir::absolutePath.
    const std::string config = ExcludeTrailingPathDelimiter(GetAppConfigPath("Quorlix"));
    open(f.Actions->actCollectionToTableSession, "");
    EXPECT_EQ(seen, config);
    // Opening a session from the sessions folder makes that folder the one the next session
    // dialogs start in.
    open(f.Actions->actCollectionToTableSession, abc);
    EXPECT_EQ(gCalls, std::vector<std::string>{"session " + abc + " MongoCollectionToTable"});
    open(f.Actions->actQueryToTableSession, "");
    EXPECT_EQ(seen, sessions);
    // The start-task link of a kind opens the same dialog.
    WhenModal([&](QWidget* modal) {
        seen = qobject_cast<QFileDialog*>(modal)->directory().absolutePath().toStdString();
        qobject_cast<QFileDialog*>(modal)->reject();
    });
    // The SessionSimilar keyword with no file opens its dialog in the remembered folder.
    f.ExecuteTask("SessionSimilar");
    EXPECT_EQ(seen, sessions);

    open(f.Actions->actOpenTargetSql, "");
    // The SQL dialog keeps its own folder and does not follow the sessions' folder.
    EXPECT_NE(seen, sessions);  // not the sessions' folder
    open(f.Actions->actOpenTargetSql, scripts + "/q.sql");
    // Choosing a SQL file from scripts leaves the session dialogs in sessions, and the SQL dialog
    // next starts in scripts.
    open(f.Actions->actCollectionsToTablesSession, "");
    EXPECT_EQ(seen, sessions);
    open(f.Actions->actOpenTargetSql, "");
    EXPECT_EQ(seen, scripts);

    // Remembered in the configuration; a folder that has gone gives the configuration folder again.
    TShellTest::MainForm.reset();
    TMainForm& again = Form();
    again.EnableDBActions();
    open(again.Actions->actCollectionToTableSession, "");
    EXPECT_EQ(seen, sessions);
    // Once the remembered folder is gone, the dialog falls back to the configuration folder.
    std::filesystem::remove_all(sessions);
    open(again.Actions->actCollectionToTableSession, "");
    EXPECT_EQ(seen, config);
}

// The logon dialog as a session made for another kind of target uses it: records what it was
// asked and, when Connect is set, logs on from the session's section as the user would by
// pressing Ok on what it shows.
class TSessionTargetLogon : public ILogonDialog {
public:
    // A plain logon always acts as cancelled; only the session path is exercised.
    bool Execute() override { return false; }
    // Records "section of file". With Connect off it returns false, like a user cancelling.
    bool ExecuteForTarget(const std::string& fileName, const std::string& section) override {
        Asked.push_back(section + " of " + fileName);
        if (!Connect) return false;
        TMultipleProxyDBObjectFactory* proxy = TDBGlobalStore::DestDBObjectFactory;
        // Switches the proxy to the DBType read from the session's section before logging on, and
        // points the converter factory at the proxy's connection.
        proxy->SetDBType(ReadIniString(fileName, section, "DBType", ""));
        gDBConvertObjectFactory->SetConnection(proxy->GetConnection());
        return proxy->GetDBLogon()->LogonFromIni(fileName, section);
    }
    // Static, because the factory lambda makes a new dialog each time and the test reads the
    // results afterwards.
    static inline std::vector<std::string> Asked;
    static inline bool Connect = false;
};

// A session whose "TargetDB" names another kind than the target logged on: the window says so,
// naming both; No opens it with the current target, Yes logs on to the session's kind first (a
// cancelled logon opens nothing and leaves the target as it was).
TEST_F(MainForm, ASessionMadeForAnotherKindOfTargetAsksBeforeItOpens) {
    RegisterPieces();
    TShellPlugins::LogonDialog = [](QWidget*) -> std::unique_ptr<ILogonDialog> {
        return std::make_unique<TSessionTargetLogon>();
    };
    TSessionTargetLogon::Asked.clear();
    TSessionTargetLogon::Connect = false;
    TMainForm& f = Form();
    // A real SQLite target is logged on, and ShowLoggedOn brings the window into line with it.
    test::LogonSqliteTarget(Dir.File("target.db"));
    f.ShowLoggedOn();
    TMultipleProxyDBObjectFactory* proxy = TDBGlobalStore::DestDBObjectFactory;
    const std::string folder = Dir.File("dbf");
    ForceDirectories(folder);
    // Writes a collection session. An empty kind writes no TargetDB section; DBF also gets the
    // Database folder created above, so a logon from that section has a folder to use.
    auto session = [&](const std::string& name, const std::string& kind) {
        const std::string file = WriteSession(name, "MongoCollectionToTable");
        TIniFile ini(file);
        if (!kind.empty()) ini.WriteString("TargetDB", "DBType", kind);
        if (kind == "DBF") ini.WriteString("TargetDB", "Database", folder);
        return file;
    };
    const std::string dbf = session("dbf.uld", "DBF");
    const auto opened = [](const std::string& file) {
        return std::find(gCalls.begin(), gCalls.end(), "session " + file + " MongoCollectionToTable") !=
               gCalls.end();
    };

    // A session for the same kind, or one naming no kind, opens without a question: the recorded
    // message count stays the same.
    for (const std::string& file : {session("same.uld", "SQLite"), session("none.uld", "")}) {
        gCalls.clear();
        const size_t asked = Recorded.size();
        f.OpenSessionFile(file);
        EXPECT_EQ(Recorded.size(), asked) << file;  // no question
        EXPECT_TRUE(opened(file)) << file;
    }

    // No opens the DBF session with the current SQLite target and never asks the logon dialog.
    Answer = false;
    gCalls.clear();
    f.OpenSessionFile(dbf);
    EXPECT_EQ(LastMessage(), "The session \"" + dbf +
                                 "\" was made for a target of kind DBF; you are logged on to SQLite.\r\n"
                                 "Log on to DBF now? (No opens it with SQLite.)");
    EXPECT_EQ(Recorded.back().Buttons, TMsgButtons::YesNo);
    EXPECT_TRUE(opened(dbf));
    EXPECT_TRUE(TSessionTargetLogon::Asked.empty());

    // Yes with a cancelled logon opens nothing, and the target stays SQLite and connected.
    Answer = true;
    gCalls.clear();
    f.OpenSessionFile(dbf);
    EXPECT_EQ(TSessionTargetLogon::Asked, std::vector<std::string>{"TargetDB of " + dbf});
    EXPECT_FALSE(opened(dbf));
    EXPECT_EQ(proxy->GetDBType(), "SQLite");
    EXPECT_TRUE(proxy->GetDBLogon()->IsConnected());

    // Yes with a connecting logon opens the session on DBF. The SQLite logon is disconnected, the
    // converter uses the new connection, the tab is renamed and the DBF view is refreshed.
    TSessionTargetLogon::Connect = true;
    gCalls.clear();
    f.OpenSessionFile(dbf);
    EXPECT_TRUE(opened(dbf));
    EXPECT_EQ(proxy->GetDBType(), "DBF");
    EXPECT_TRUE(proxy->GetDBLogon()->IsConnected());
    EXPECT_FALSE(proxy->FindFactory("SQLite")->GetDBLogon()->IsConnected());  // the other kind went
    EXPECT_EQ(gDBConvertObjectFactory->Connection, proxy->GetConnection());
    EXPECT_EQ(f.pgcDB->tabText(1).toStdString(), "DBF (Target)");
    EXPECT_NE(std::find(gCalls.begin(), gCalls.end(), "db refresh DBF"), gCalls.end());
}

// Without a selection each view-data command says so. A selected collection name is quoted as
// JSON: or"ders becomes {"find":"or\"ders"}. The caption is empty because no source is logged on.
TEST_F(MainForm, ViewDataCommandsNeedASelection) {
    RegisterPieces();
    TMainForm& f = Form();
    f.ViewCollectionData();
    EXPECT_EQ(LastMessage(), "Please select a collection.");
    TFakeMongoView::Selected = "or\"ders";
    f.ViewCollectionData();
    EXPECT_EQ(gCalls.back(), "mongo data {\"find\":\"or\\\"ders\"} []");

    test::LogonSqliteTarget(Dir.File("view.db"));
    // The dictionary is assigned directly, so ViewTableData builds its SQL with SQLite's
    // dictionary and names the kind in its message.
    f.TargetDictionary = f.DBObjectFactory->GetDictionary();
    f.ViewTableData();
    EXPECT_EQ(LastMessage(), "Please select a SQLite table or view.");
    TFakeDBView::Selected = "orders";
    f.ViewTableData();
    // The expected SQL comes from the same dictionary's select-all for an empty schema, the schema
    // the fake view reports.
    EXPECT_EQ(gCalls.back(),
              "sql data " + f.TargetDictionary->GetSelectAllSql("", "orders") + " [Target SQLite:]");
}

// The edit actions work on the focused editor, so the window must be active and the line edit
// focused before they are triggered.
TEST_F(MainForm, EditShortcutsActOnTheFocusedEditor) {
    TMainForm& f = Form();
    auto* page = new QLineEdit("hello world", f.pgcChild);
    f.pgcChild->addTab(page, "page");
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    page->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->hasFocus(); }, 2000));
    f.Actions->actEditSelectAll->trigger();
    EXPECT_EQ(page->selectedText(), "hello world");
    f.Actions->actEditCopy->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "hello world");
    f.Actions->actEditDelete->trigger();
    EXPECT_EQ(page->text(), "");
    f.Actions->actEditUndo->trigger();
    EXPECT_EQ(page->text(), "hello world");
    // Pasting at position 5 with no selection inserts the copied "hello world": "hello" + "hello
    // world" + " world".
    page->setCursorPosition(5);
    page->deselect();
    f.Actions->actEditPaste->trigger();
    EXPECT_EQ(page->text(), "hellohello world world");
    // Cutting the first five characters removes "hello", which leaves "hello world world".
    page->setSelection(0, 5);
    f.Actions->actEditCut->trigger();
    EXPECT_EQ(page->text(), "hello world world");
    EXPECT_EQ(f.Actions->actEditCopy->shortcut(), QKeySequence("Ctrl+C"));
    EXPECT_EQ(f.Actions->actEditDelete->shortcut(), QKeySequence(Qt::Key_Delete));
}

// A program of that name on a PATH of its own that writes its arguments into a file.
class TFakeProgram {
public:
    // Writes a shell script of the given name into a bin folder and sets PATH to that folder
    // followed by the system folders. The script writes "ran:" and its arguments to a temporary
    // file and then renames it, so a reader never sees a half-written file.
    TFakeProgram(const test::TTempDir& dir, const std::string& name)
        : Out(dir.File(name + ".args")), Path("PATH", dir.File("bin") + ":/usr/bin:/bin") {
        std::string bin = dir.File("bin");
        std::filesystem::create_directories(bin);
        std::string script = bin + "/" + name;
        test::WriteWholeFile(script, "#!/bin/sh\nprintf 'ran:%s' \"$*\" > '" + Out + ".tmp' && mv '" + Out +
                                         ".tmp' '" + Out + "'\n");
        // owner_all makes the script executable for the test user.
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }
    // The arguments the program got; empty when it did not run within a few seconds.
    std::string Arguments() {
        // Polls up to 500 times at 10 ms, so it waits about 5 s at most.
        for (int i = 0; i < 500 && !std::filesystem::exists(Out); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::string text = test::ReadWholeFile(Out);
        // Removed so the next call waits for a fresh run and does not read the old arguments.
        std::filesystem::remove(Out);
        return text;
    }
    std::string Out;
    test::TScopedEnv Path;
};

// Help and homepage open their web pages, built from GetWebSiteUrl, through xdg-open; the support
// email opens as a mailto: link to the configured address.
TEST_F(MainForm, HelpCommandsOpenTheirPagesThroughTheDesktop) {
    TMainForm& f = Form();
    TFakeProgram opener(Dir, "xdg-open");
    const std::string site = GetWebSiteUrl();
    f.Actions->mniContent->trigger();
    EXPECT_EQ(opener.Arguments(), "ran:" + site + "/quorlix/help.html");
    f.Actions->mniHomepage->trigger();
    EXPECT_EQ(opener.Arguments(), "ran:" + site + "/quorlix/");
    WriteAppConfig("SupportEmail", "help@example.org");
    f.Actions->mniSupportEmail->trigger();
    EXPECT_EQ(opener.Arguments(), "ran:mailto:help@example.org");
    EXPECT_TRUE(Messages().empty());
}

TEST_F(MainForm, ScheduledTasksStartsTheSchedulerOrSaysItIsMissing) {
    TMainForm& f = Form();
    {
        // The scheduler program, found on PATH, is started with no arguments, and no message is
        // shown.
        TFakeProgram scheduler(Dir, "Tempravo");
        f.Actions->mniScheduledTasks->trigger();
        EXPECT_EQ(scheduler.Arguments(), "ran:");
        EXPECT_TRUE(Messages().empty());
    }
    {
        // PATH is only the temporary folder itself, not its bin subfolder where the fake programs
        // were written, so the scheduler and xdg-open are both missing.
        test::TScopedEnv path("PATH", Dir.Path().string());
        f.Actions->mniScheduledTasks->trigger();
        f.Actions->mniContent->trigger();
    }
    // Each failed start leaves one message: the scheduler's, then the help page's.
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_EQ(Messages()[0].rfind("Cannot start the scheduling program Tempravo: it is not installed", 0), 0u)
        << Messages()[0];
    EXPECT_EQ(Messages()[1].rfind("Cannot open " + GetWebSiteUrl() + "/quorlix/help.html", 0), 0u)
        << Messages()[1];
}

// A debug line written to the global log shows up in the log viewer's text box; the handler reads
// it and closes the dialog.
TEST_F(MainForm, ShowLogShowsTheDebugLog) {
    TMainForm& f = Form();
    TLog::Global().Debug("a line for the log viewer");
    std::string title, text;
    WhenModal([&](QWidget* dialog) {
        title = dialog->windowTitle().toStdString();
        text = dialog->findChild<QPlainTextEdit*>("memLog")->toPlainText().toStdString();
        dialog->close();
    });
    f.Actions->mniShowLog->trigger();
    EXPECT_EQ(title, "Log");
    EXPECT_NE(text.find("a line for the log viewer"), std::string::npos);
}

// While a busy cursor is alive, closing is refused and the window stays visible; after it goes out
// of scope the message is there and closing succeeds.
TEST_F(MainForm, ClosingWhileBusyIsRefused) {
    TMainForm& f = Form();
    {
        TBusyCursor busy;
        EXPECT_FALSE(f.close());
        EXPECT_TRUE(f.isVisible());
    }
    EXPECT_EQ(LastMessage(), "Quorlix is still busy. Close the window when the running work has ended.");
    EXPECT_TRUE(f.close());
}

}  // namespace
}  // namespace quorlix
