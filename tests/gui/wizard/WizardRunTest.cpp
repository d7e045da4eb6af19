// Whole wizard runs in the window against the MongoDB test server and a real target: every page up
// to a finished run, the rows in the table, the session saved through "Save Session" and its batch
// script, the same session run from the command line and reopened through "Open Session File",
// Stop and Close while a run is in progress.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

#include "WizardTestEnv.h"
#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "gui/browse/UBrowseWindows.h"
#include "gui/browse/UTextViewerForm.h"
#include "gui/shell/UMainForm.h"
#include "gui/shell/UMainFormActions.h"
#include "gui/wizard/UDestSetPages.h"
#include "gui/wizard/UOpenMongoCollectionDlg.h"
#include "gui/wizard/UOpenMongoQueryDlg.h"
#include "gui/wizard/UOutputDlg.h"
#include "gui/wizard/USessionDialogs.h"
#include "gui/wizard/USetTableDlg.h"
#include "gui/wizard/USourceMongoCollectionListDlg.h"
#include "gui/wizard/USummaryDlg.h"
#include "gui/wizard/UViewDataForm.h"
#include "gui/wizard/UWizardPageFactory.h"
#include "gui/wizard/UWizardWindows.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UProcess.h"
#include "platform/rtl/UScopeExit.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UControls.h"
#include "platform/ui/UFileNameEdit.h"
#include "platform/ui/UStringGrid.h"
#include "transfer/options/USourceOptions.h"
#include "transfer/run/UConvertStatus.h"
#include "transfer/session/UConvertSession.h"
#include "transfer/session/USessionExecutor.h"
#include "transfer/session/USessionManager.h"

namespace quorlix {
namespace {

using test::TWizardTest;
using TRows = std::vector<std::string>;

class WizardRun : public TWizardTest {
protected:
    void SetUp() override {
        TWizardTest::SetUp();
        if (IsSkipped()) return;
        RegisterWizardPageWindows();
    }
    void TearDown() override {
        TWizardPageFactory::Reset();
        TWizardTest::TearDown();
    }

    // Every row of the statement, its fields joined by "|", in the statement's order.
    static TRows Rows(const std::string& sql) {
        TUniQuery q(TDBGlobalStore::DestDBObjectFactory->GetConnection());
        q.ParamCheck = false;
        q.SetSQL(sql);
        q.Open();
        TRows rows;
        while (!q.Eof()) {
            std::string row;
            for (size_t i = 0; i < q.FieldCount(); ++i)
                row += (i ? "|" : "") +
                       (q.Fields()[i].IsNull() ? std::string("<null>") : q.Fields()[i].AsString());
            rows.push_back(row);
            q.Next();
        }
        q.Close();
        return rows;
    }

    // Runs step when the active modal window is a T (polled from the event loop).
    template <class T>
    static void WhenDialog(std::function<void(T&)> step) {
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, step] {
            auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            timer->stop();
            timer->deleteLater();
            QCoreApplication::processEvents();
            step(*dialog);
        });
        timer->start();
    }

    // The output page once its n-th run has ended.
    void OnRunEnded(std::string name, int n, std::function<void(TOutputDlg&)> action) {
        Step(
            std::move(name),
            [n] {
                TOutputDlg* p = ReadyPage<TOutputDlg>();
                return p && p->RunCount >= n && !p->IsRunPending();
            },
            [action] { action(*ReadyPage<TOutputDlg>()); });
    }

    static std::string Memo(QWidget* page, const char* name) { return page->findChild<TMemo*>(name)->Text(); }

    // The run pumps the window's events at most once a second: a stop handed to a later pump
    // could come after the last row, on a fast machine or a busy one. A clock a second ahead
    // at each look makes the run pump at every row until the stop is given (set before the run).
    static void PumpAtEveryRow() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* output = dynamic_cast<TOutputDlg*>(w))
                output->Outputer().Monitor().Clock = [now = TProgressMonitor::TickCount()]() mutable {
                    return now += 1001;
                };
    }
    // The output page while its run is in progress; null when there is none.
    static TOutputDlg* RunningPage(bool visible = true) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = dynamic_cast<TOutputDlg*>(w); p && (p->isVisible() || !visible) && p->IsRunning())
                return p;
        return nullptr;
    }
};

TEST_F(WizardRun, CollectionToTableRunsSavesAndRunsAgainFromTheCommandLine) {
    Insert("orders", R"([{"name": "a", "qty": 1}, {"name": "b", "qty": 2}, {"name": "c", "qty": 3}])");
    Sql("create table orders (name text, qty integer)");
    TMainForm& form = LoggedOnForm();
    const std::string sessionFile = File("orders.uld");
    const std::string script = File("orders.sh");

    OnPage<TOpenMongoCollectionDlg>("pick orders", [&](TOpenMongoCollectionDlg& p) {
        p.findChild<TPickComboBox*>("cbbSourceCollection")->SetText("orders");
        Click(&p, "btnNext");
    });
    OnPage<TSetTableDlg>("orders table", [&](TSetTableDlg& p) {
        EXPECT_EQ(p.findChild<TPickComboBox*>("cbbDestTable")->Text(), "orders");
        Click(&p, "btnNext");
    });
    OnPage<TPreviewSummaryDlg>("summary", [&](TPreviewSummaryDlg& p) {
        EXPECT_EQ(p.windowTitle().toStdString(), "Summary");
        EXPECT_NE(Memo(&p, "memSummary").find("orders"), std::string::npos);
        EXPECT_EQ(Child<QLabel>(&p, "lblPreview")->text().toStdString(), "Preview");
        EXPECT_FALSE(Child<TSpinEdit>(&p, "edtConvertRows")->isVisible());
        EXPECT_EQ(Child<TSpinEdit>(&p, "edtErrorsToAllow")->Value(), 50);  // what a new session holds
        Click(&p, "btnNext");  // returns when the wizard has ended
    });
    OnRunEnded("run ended", 1, [&](TOutputDlg& p) {
        EXPECT_EQ(p.windowTitle().toStdString(), "Convert Data");
        EXPECT_EQ(LastMessage(), "Start Converting?");
        const std::string out = Memo(&p, "memOutput");
        EXPECT_NE(out.find("Total Convert Records: 3"), std::string::npos) << out;
        EXPECT_EQ(Child<QProgressBar>(&p, "pbConvert")->value(), 100);
        EXPECT_EQ(Child<QLabel>(&p, "lblPercent")->text().toStdString(), "100 %");
        EXPECT_TRUE(Child<QPushButton>(&p, "btnView")->isEnabled());
        EXPECT_FALSE(Child<QPushButton>(&p, "btnStop")->isEnabled());
        EXPECT_TRUE(p.Executor().AllItemsSucceeded());
        // Save Session, then "Save && Make Batch File" and the batch-file dialog.
        WhenDialog<TSessionSaveDlg>([&](TSessionSaveDlg& d) {
            EXPECT_EQ(d.windowTitle().toStdString(), "Save Session");
            EXPECT_EQ(d.findChild<QLabel*>("LblSessionDesc")->text().toStdString(),
                      "Save Session (From : orders  To : DB: " + TargetFile + ", Table: orders)");
            d.findChild<TFileNameEdit*>("edtSessionFile")->SetFileName(sessionFile);
            WhenDialog<TSimpleBatchFileCreateDlg>([&](TSimpleBatchFileCreateDlg& b) {
                EXPECT_EQ(b.windowTitle().toStdString(), "Create Batch File");
                EXPECT_EQ(b.findChild<TFileNameEdit*>("edtLogFile")->FileName(), File("orders.log"));
                EXPECT_EQ(b.findChild<TFileNameEdit*>("edtBatchFile")->FileName(), script);
                // The names are chosen, never typed, and the fields look so.
                for (const char* name : {"edtSessionFile", "edtLogFile", "edtBatchFile"}) {
                    QLineEdit* edit = b.findChild<TFileNameEdit*>(name)->Edit();
                    const QString before = edit->text();
                    QTest::keyClicks(edit, "typed");
                    EXPECT_EQ(edit->text(), before) << name;
                    EXPECT_EQ(edit->palette().color(QPalette::Base), b.palette().color(QPalette::Window))
                        << name;
                }
                b.Options().ProgramFile = QX_QUORLIX_EXE;
                WhenDialog<TTextViewerForm>([&](TTextViewerForm& v) {
                    EXPECT_NE(v.memText->toPlainText().toStdString().find("session="), std::string::npos);
                    v.accept();
                });
                b.findChild<QPushButton*>("BtnOK")->click();
            });
            d.findChild<QPushButton*>("BtnBatch")->click();
        });
        Click(&p, "btnSaveConfig");
        EXPECT_EQ(p.Session->FileName, sessionFile);
        EXPECT_EQ(GetSessionFolder(), ExtractFilePath(sessionFile));  // where Open Session starts
        Click(&p, "btnClose");                                        // saved and unchanged: no question
    });
    RunScript([&] { form.Actions->actCollectionToTable->trigger(); });
    EXPECT_TRUE(Errors.empty()) << Errors.front();

    const TRows inWindow = Rows("select name, qty from orders order by name");
    EXPECT_EQ(inWindow, (TRows{"a|1", "b|2", "c|3"}));
    ASSERT_TRUE(FileExists(sessionFile));
    ASSERT_TRUE(FileExists(script));
    EXPECT_FALSE(FileExists(sessionFile + ".bak"));  // a new file held no session to keep
    EXPECT_EQ(TIniFile(sessionFile).ReadString("Convert", "ErrorsToAllow", ""), "50");

    // The batch script runs the saved session unchanged from the command line.
    Sql("delete from orders");
    std::string output;
    EXPECT_EQ(RunProcess("/bin/sh", {script}, output), 0) << output;
    EXPECT_EQ(Rows("select name, qty from orders order by name"), inWindow);

    // And so does the program itself with the session file.
    Sql("delete from orders");
    EXPECT_EQ(RunProcess(QX_QUORLIX_EXE, {"session=" + sessionFile, "logfile=" + File("cli.log")}, output), 0)
        << output;
    EXPECT_EQ(Rows("select name, qty from orders order by name"), inWindow);

    // Reopened through "Open Session File": the pages show what was saved, the run appends again.
    Sql("delete from orders");
    OnPage<TOpenMongoCollectionDlg>("restored collection", [&](TOpenMongoCollectionDlg& p) {
        EXPECT_EQ(p.findChild<TPickComboBox*>("cbbSourceCollection")->Text(), "orders");
        Click(&p, "btnNext");
    });
    OnPage<TSetTableDlg>("restored table", [&](TSetTableDlg& p) {
        EXPECT_EQ(p.findChild<TPickComboBox*>("cbbDestTable")->Text(), "orders");
        Click(&p, "btnNext");
    });
    OnPage<TPreviewSummaryDlg>("restored summary", [&](TPreviewSummaryDlg& p) {
        EXPECT_EQ(p.findChild<TPickComboBox*>("cbbConvertRows")->Text(), "All");
        Click(&p, "btnNext");
    });
    OnRunEnded("restored run", 1, [&](TOutputDlg& p) { Click(&p, "btnClose"); });
    RunScript([&] { form.OpenSessionFile(sessionFile); });
    EXPECT_EQ(Rows("select name, qty from orders order by name"), inWindow);
}

TEST_F(WizardRun, CollectionsToTablesMapsCreatesAndRestoresTheMapping) {
    Insert("orders", R"([{"name": "a", "qty": 1}, {"name": "b", "qty": 2}])");
    Insert("users", R"([{"login": "u1"}, {"login": "u2"}, {"login": "u3"}])");
    Sql("create table sales (name text, qty integer)");
    Sql("create table users (login text)");
    TMainForm& form = LoggedOnForm();
    const std::string sessionFile = File("all.ula");
    OnPage<TSourceMongoCollectionListDlg>("all collections",
                                          [&](TSourceMongoCollectionListDlg& p) { Click(&p, "btnNext"); });
    OnPage<TSelectDestDBSchemaDlg>("schema", [&](TSelectDestDBSchemaDlg& p) {
        EXPECT_EQ(p.windowTitle().toStdString(), "Set Target Set");
        EXPECT_EQ(Child<QLabel>(&p, "lblDestSchema")->text().toStdString(), "Tables");  // SQLite: no schemas
        TStringGrid& tables = *p.findChild<TStringGrid*>("grdTableList");
        EXPECT_EQ(tables.RowCount(), 3);
        p.findChild<TRadioGroup*>("rgConvertType")->SetItemIndex(1);  // Append
        Click(&p, "btnNext");
    });
    OnPage<TItemMapDlg>("map orders to sales", [&](TItemMapDlg& p) {
        TStringGrid& g = *p.Grid();
        ASSERT_EQ(g.RowCount(), 3);
        EXPECT_EQ(g.Cells(2, 1), "orders");
        EXPECT_EQ(g.Cells(3, 1), "To Be Created");
        EXPECT_EQ(g.Cells(1, 1), "0");
        EXPECT_EQ(g.Cells(3, 2), "users");  // existing: ticked and mapped by name
        EXPECT_EQ(g.Cells(1, 2), "1");
        g.SetCells(3, 1, "sales");
        p.AutoConfigRow(1);
        g.SetCells(1, 1, "1");
        // Two rows on one table are refused.
        g.SetCells(3, 2, "sales");
        Click(&p, "btnNext");
        EXPECT_EQ(LastMessage(),
                  "Destination item #2 should not same as Destination item #1 please change it.");
        g.SetCells(3, 2, "users");
        p.AutoConfigRow(2);
        Click(&p, "btnNext");
    });
    OnPage<TSimpleSummaryDlg>("summary", [&](TSimpleSummaryDlg& p) { Click(&p, "btnNext"); });
    OnRunEnded("run ended", 1, [&](TOutputDlg& p) {
        EXPECT_EQ(p.ClassName(), "TOutputAllDlg");
        const std::string out = Memo(&p, "memOutput");
        EXPECT_NE(out.find("Succeeded 2 collections"), std::string::npos) << out;
        EXPECT_EQ(Child<QProgressBar>(&p, "pbBatch")->value(), 100);
        EXPECT_NE(Child<QLabel>(&p, "lblBatchMessage")->text().toStdString().find("Total Records: 5"),
                  std::string::npos);
        p.Session->SaveToFile(sessionFile);
        Click(&p, "btnClose");
    });
    RunScript([&] { form.Actions->actCollectionsToTables->trigger(); });
    EXPECT_TRUE(Errors.empty()) << Errors.front();
    EXPECT_EQ(Rows("select name, qty from sales order by name"), (TRows{"a|1", "b|2"}));
    EXPECT_EQ(Rows("select login from users order by login"), (TRows{"u1", "u2", "u3"}));

    // Reopened: the saved mapping orders -> sales is shown, not the name match.
    OnPage<TSourceMongoCollectionListDlg>("restored set",
                                          [&](TSourceMongoCollectionListDlg& p) { Click(&p, "btnNext"); });
    OnPage<TSelectDestDBSchemaDlg>("restored schema", [&](TSelectDestDBSchemaDlg& p) {
        EXPECT_EQ(p.findChild<TRadioGroup*>("rgConvertType")->ItemIndex(), 1);
        Click(&p, "btnNext");
    });
    OnPage<TItemMapDlg>("restored map", [&](TItemMapDlg& p) {
        EXPECT_EQ(p.Grid()->Cells(3, 1), "sales");
        EXPECT_EQ(p.Grid()->Cells(1, 1), "1");
        Click(&p, "btnCancel");
    });
    RunScript([&] { form.OpenSessionFile(sessionFile); });
    EXPECT_TRUE(Errors.empty()) << Errors.front();
}

// A reopened session whose chosen collection was renamed since: the list page says which chosen
// collection is gone before anything runs; the run copies the others, and the collection under its
// new name once it is ticked.
TEST_F(WizardRun, AReopenedSessionNamesTheChosenCollectionsThatAreGone) {
    Insert("orders", R"([{"name": "a", "qty": 1}])");
    Insert("people", R"([{"login": "u1"}, {"login": "u2"}])");
    Insert("scratch", R"([{"x": 1}])");
    Sql("create table orders (name text, qty integer)");
    Sql("create table people (login text)");
    TMainForm& form = LoggedOnForm();
    const std::string sessionFile = File("renamed.ula");
    auto ticks = [](TStringGrid& g) {
        TRows rows;
        for (int r = 1; r < g.RowCount(); ++r) rows.push_back(g.Cells(1, r) + "|" + g.Cells(2, r));
        return rows;
    };
    // Two of the three (a session that takes every collection takes those the database has when
    // it runs).
    OnPage<TSourceMongoCollectionListDlg>("orders and people", [&](TSourceMongoCollectionListDlg& p) {
        TStringGrid& g = *p.findChild<TStringGrid*>("grdCollectionList");
        ASSERT_EQ(ticks(g), (TRows{"1|orders", "1|people", "1|scratch"}));
        g.SetCells(1, 3, "0");
        Click(&p, "btnNext");
    });
    OnPage<TSelectDestDBSchemaDlg>("append", [&](TSelectDestDBSchemaDlg& p) {
        p.findChild<TRadioGroup*>("rgConvertType")->SetItemIndex(1);
        Click(&p, "btnNext");
    });
    OnPage<TItemMapDlg>("map by name", [&](TItemMapDlg& p) { Click(&p, "btnNext"); });
    OnPage<TSimpleSummaryDlg>("summary", [&](TSimpleSummaryDlg& p) { Click(&p, "btnNext"); });
    OnRunEnded("run ended", 1, [&](TOutputDlg& p) {
        EXPECT_NE(Memo(&p, "memOutput").find("Succeeded 2 collections"), std::string::npos)
            << Memo(&p, "memOutput");
        p.Session->SaveToFile(sessionFile);
        Click(&p, "btnClose");
    });
    RunScript([&] { form.Actions->actCollectionsToTables->trigger(); });
    EXPECT_TRUE(Errors.empty()) << Errors.front();

    // people becomes persons.
    test::RunMongo(*Db->Conn, R"({"drop": "people"})");
    Insert("persons", R"([{"login": "u1"}, {"login": "u2"}])");
    OnPage<TSourceMongoCollectionListDlg>("restored set", [&](TSourceMongoCollectionListDlg& p) {
        EXPECT_EQ(LastMessage(),
                  "The collection \"people\" chosen in the session does not exist in the MongoDB "
                  "database \"" +
                      Db->Name +
                      "\" (renamed or dropped since): it is left out. Tick the collections to "
                      "copy under the names they have now.");
        TStringGrid& g = *p.findChild<TStringGrid*>("grdCollectionList");
        EXPECT_EQ(ticks(g), (TRows{"1|orders", "0|persons", "0|scratch"}));
        g.SetCells(1, 2, "1");
        Click(&p, "btnNext");
    });
    OnPage<TSelectDestDBSchemaDlg>("restored schema", [&](TSelectDestDBSchemaDlg& p) {
        // The set changed: the page starts afresh, at Replace.
        EXPECT_EQ(p.findChild<TRadioGroup*>("rgConvertType")->ItemIndex(), 0);
        p.findChild<TRadioGroup*>("rgConvertType")->SetItemIndex(1);
        Click(&p, "btnNext");
    });
    OnPage<TItemMapDlg>("persons into people", [&](TItemMapDlg& p) {
        TStringGrid& g = *p.Grid();
        ASSERT_EQ(g.RowCount(), 3);
        ASSERT_EQ(g.Cells(2, 2), "persons");
        g.SetCells(3, 2, "people");
        p.AutoConfigRow(2);
        g.SetCells(1, 2, "1");
        Click(&p, "btnNext");
    });
    OnPage<TSimpleSummaryDlg>("restored summary", [&](TSimpleSummaryDlg& p) { Click(&p, "btnNext"); });
    OnRunEnded("restored run", 1, [&](TOutputDlg& p) {
        EXPECT_NE(Memo(&p, "memOutput").find("Succeeded 2 collections"), std::string::npos)
            << Memo(&p, "memOutput");
        Answer = false;
        Click(&p, "btnClose");
    });
    RunScript([&] { form.OpenSessionFile(sessionFile); });
    EXPECT_TRUE(Errors.empty()) << Errors.front();
    EXPECT_EQ(Rows("select name, qty from orders order by name"), (TRows{"a|1", "a|1"}));
    EXPECT_EQ(Rows("select login from people order by login"), (TRows{"u1", "u1", "u2", "u2"}));

    // The first chosen collection gone too: the session still opens, on the list page, which
    // names both. (The program's window runs in window mode, which the fixture leaves unset.)
    const TRestoreOnExit window(gGUIMode, true);
    test::RunMongo(*Db->Conn, R"({"drop": "orders"})");
    OnPage<TSourceMongoCollectionListDlg>("first one gone", [&](TSourceMongoCollectionListDlg& p) {
        EXPECT_EQ(LastMessage(),
                  "The collections \"orders\", \"people\" chosen in the session do not exist in the "
                  "MongoDB database \"" +
                      Db->Name +
                      "\" (renamed or dropped since): they are left out. Tick the collections to "
                      "copy under the names they have now.");
        EXPECT_EQ(ticks(*p.findChild<TStringGrid*>("grdCollectionList")), (TRows{"0|persons", "0|scratch"}));
        Click(&p, "btnCancel");
    });
    RunScript([&] { form.OpenSessionFile(sessionFile); });
    EXPECT_TRUE(Errors.empty()) << Errors.front();
}

// A reopened session of one collection that is gone says so as it opens (it reads the collection
// at once), and no page is shown.
TEST_F(WizardRun, AReopenedSessionOfACollectionThatIsGoneSaysSo) {
    Insert("people", R"([{"login": "u1"}])");
    Sql("create table people (login text)");
    TMainForm& form = LoggedOnForm();
    const std::string file = File("gone.uld");
    OnPage<TOpenMongoCollectionDlg>("pick people", [&](TOpenMongoCollectionDlg& p) {
        p.findChild<TPickComboBox*>("cbbSourceCollection")->SetText("people");
        Click(&p, "btnNext");
    });
    OnPage<TSetTableDlg>("people table", [&](TSetTableDlg& p) { Click(&p, "btnNext"); });
    OnPage<TPreviewSummaryDlg>("summary", [&](TPreviewSummaryDlg& p) { Click(&p, "btnNext"); });
    OnRunEnded("run ended", 1, [&](TOutputDlg& p) {
        p.Session->SaveToFile(file);
        Click(&p, "btnClose");
    });
    RunScript([&] { form.Actions->actCollectionToTable->trigger(); });
    ASSERT_TRUE(Errors.empty()) << Errors.front();

    test::RunMongo(*Db->Conn, R"({"drop": "people"})");
    Insert("persons", R"([{"login": "u1"}])");
    // File > Open Session, as the user opens it.
    WhenDialog<QFileDialog>([&](QFileDialog& d) {
        d.findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(file));
        QMetaObject::invokeMethod(&d, "accept");
    });
    form.Actions->actCollectionToTableSession->trigger();
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_NE(Errors.front().find("The collection \"people\" does not exist in the MongoDB database \"" +
                                  Db->Name + "\"."),
              std::string::npos)
        << Errors.front();
    EXPECT_TRUE(VisiblePages().empty());
    EXPECT_EQ(Rows("select login from people"), (TRows{"u1"}));
}

// DBF tables hold no primary key: the target set page refuses Upsert with the reason before
// anything runs, and takes Append.
TEST_F(WizardRun, TheTargetSetPageRefusesUpsertIntoDbf) {
    LogonDbf(File("dbf"));
    Insert("orders", R"([{"name": "a", "qty": 1}, {"name": "b", "qty": 2}])");
    TMainForm& form = LoggedOnForm();
    OnPage<TSourceMongoCollectionListDlg>("orders",
                                          [&](TSourceMongoCollectionListDlg& p) { Click(&p, "btnNext"); });
    OnPage<TSelectDestDBSchemaDlg>("upsert, then append", [&](TSelectDestDBSchemaDlg& p) {
        auto* type = p.findChild<TRadioGroup*>("rgConvertType");
        type->SetItemIndex(2);
        const size_t before = Recorded.size();
        Click(&p, "btnNext");
        ASSERT_EQ(Recorded.size(), before + 1);
        EXPECT_EQ(
            LastMessage(),
            "Upsert matches each row by the primary key of its table, and DBF tables hold no primary key: "
            "no run could upsert into them. Use Append or Replace.");
        EXPECT_TRUE(p.isVisible());
        EXPECT_EQ(ReadyPage<TItemMapDlg>(), nullptr);
        type->SetItemIndex(1);
        Click(&p, "btnNext");
    });
    OnPage<TItemMapDlg>("orders to be created", [&](TItemMapDlg& p) {
        TStringGrid& g = *p.Grid();
        ASSERT_EQ(g.RowCount(), 2);
        EXPECT_EQ(g.Cells(3, 1), "To Be Created");
        p.AutoConfigRow(1);
        g.SetCells(1, 1, "1");
        Click(&p, "btnNext");
    });
    OnPage<TSimpleSummaryDlg>("summary", [&](TSimpleSummaryDlg& p) { Click(&p, "btnNext"); });
    OnRunEnded("run ended", 1, [&](TOutputDlg& p) {
        EXPECT_NE(Memo(&p, "memOutput").find("Total Convert Records: 2"), std::string::npos)
            << Memo(&p, "memOutput");
        Answer = false;
        Click(&p, "btnClose");
    });
    RunScript([&] { form.Actions->actCollectionsToTables->trigger(); });
    EXPECT_TRUE(Errors.empty()) << Errors.front();
    TRows rows = Rows("select name, qty from [orders]");
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (TRows{"a|1", "b|2"}));
}

TEST_F(WizardRun, TablesTheRunCreatedAppearInTheTargetTree) {
    RegisterBrowseWindows();  // the program's target tree
    Insert("fresh", R"([{"name": "a", "qty": 1}])");
    Sql("create table kept (x integer)");
    TMainForm& form = LoggedOnForm();
    auto tables = [&form] {
        std::vector<std::string> names;
        QTreeWidgetItem* folder = form.tvTargetDB->topLevelItem(0)->child(0);
        for (int i = 0; i < folder->childCount(); ++i)
            names.push_back(folder->child(i)->text(0).toStdString());
        return names;
    };
    ASSERT_EQ(tables(), (TRows{"kept"}));
    form.tvTargetDB->setCurrentItem(form.tvTargetDB->topLevelItem(0)->child(0)->child(0));
    OnPage<TSourceMongoCollectionListDlg>("all collections",
                                          [&](TSourceMongoCollectionListDlg& p) { Click(&p, "btnNext"); });
    OnPage<TSelectDestDBSchemaDlg>("schema", [&](TSelectDestDBSchemaDlg& p) { Click(&p, "btnNext"); });
    OnPage<TItemMapDlg>("create fresh", [&](TItemMapDlg& p) {
        ASSERT_EQ(p.Grid()->Cells(3, 1), "To Be Created");
        // "Fields" of a table still to be made: the run makes it, with the source's columns.
        p.Grid()->OnButtonClick(4, 1);
        EXPECT_EQ(LastMessage(),
                  "The table fresh is made by the run, with the columns of the source: name, qty.");
        p.Grid()->SetCells(1, 1, "1");
        Click(&p, "btnNext");
    });
    OnPage<TSimpleSummaryDlg>("summary", [&](TSimpleSummaryDlg& p) { Click(&p, "btnNext"); });
    OnRunEnded("run ended", 1, [&](TOutputDlg& p) {
        EXPECT_TRUE(p.Executor().AllItemsSucceeded()) << Memo(&p, "memOutput");
        EXPECT_EQ(tables(), (TRows{"fresh", "kept"}));  // while the wizard is still open
        Answer = false;
        Click(&p, "btnClose");
    });
    RunScript([&] { form.Actions->actCollectionsToTables->trigger(); });
    EXPECT_TRUE(Errors.empty()) << Errors.front();
    EXPECT_EQ(tables(), (TRows{"fresh", "kept"}));  // without a refresh by the user
    ASSERT_NE(form.tvTargetDB->currentItem(), nullptr);
    EXPECT_EQ(form.tvTargetDB->currentItem()->text(0).toStdString(), "kept");  // the selection stays
}

TEST_F(WizardRun, ATableCreatedOnTheTargetPageAppearsInTheTreeAtOnce) {
    RegisterBrowseWindows();  // the program's target tree
    Insert("fresh", R"([{"name": "a", "qty": 1}])");
    Sql("create table kept (x integer)");
    TMainForm& form = LoggedOnForm();
    QTreeWidgetItem* folder = form.tvTargetDB->topLevelItem(0)->child(0);
    ASSERT_EQ(folder->childCount(), 1);
    TRestoreOnExit creator(TSetTableDlg::NewTableCreator,
                           [this](const std::string&, TSourceOptions&, std::string& name, QWidget*) {
                               Sql("create table made (name text, qty integer)");
                               name = "made";
                               return true;
                           });
    std::vector<std::string> shown;
    OnPage<TOpenMongoCollectionDlg>("pick fresh", [&](TOpenMongoCollectionDlg& p) {
        p.findChild<TPickComboBox*>("cbbSourceCollection")->SetText("fresh");
        Click(&p, "btnNext");
    });
    OnPage<TSetTableDlg>("new table", [&](TSetTableDlg& p) {
        Click(&p, "btnNewTable");
        QTreeWidgetItem* tables = form.tvTargetDB->topLevelItem(0)->child(0);
        for (int i = 0; i < tables->childCount(); ++i)
            shown.push_back(tables->child(i)->text(0).toStdString());
        Answer = false;
        Click(&p, "btnCancel");
    });
    RunScript([&] { form.Actions->actCollectionToTable->trigger(); });
    EXPECT_TRUE(Errors.empty()) << Errors.front();
    EXPECT_EQ(shown, (TRows{"kept", "made"}));
}

// An empty collection among the chosen ones gets no table (PostgreSQL would make one without
// columns): its item copies nothing and says so, the other one is copied, and the run ends as a
// success, its progress at the end.
TEST_F(WizardRun, EmptyCollectionAmongTablesToCreateOnPostgres) {
    QX_REQUIRE_SERVICE("PG");
    LogonPostgres();
    test::RunMongo(*Db->Conn, R"({"create": "empty_coll"})");
    Insert("orders", R"([{"name": "a", "qty": 1}, {"name": "b", "qty": 2}])");
    Sql("drop table if exists empty_coll");
    Sql("drop table if exists orders");
    TMainForm& form = LoggedOnForm();
    OnPage<TSourceMongoCollectionListDlg>("both",
                                          [&](TSourceMongoCollectionListDlg& p) { Click(&p, "btnNext"); });
    OnPage<TSelectDestDBSchemaDlg>("schema", [&](TSelectDestDBSchemaDlg& p) { Click(&p, "btnNext"); });
    OnPage<TItemMapDlg>("create both", [&](TItemMapDlg& p) {
        TStringGrid& g = *p.Grid();
        ASSERT_EQ(g.RowCount(), 3);
        for (int row = 1; row <= 2; ++row) {
            EXPECT_EQ(g.Cells(3, row), "To Be Created");
            g.SetCells(1, row, "1");
        }
        Click(&p, "btnNext");
    });
    OnPage<TSimpleSummaryDlg>("summary", [&](TSimpleSummaryDlg& p) { Click(&p, "btnNext"); });
    OnRunEnded("run ended", 1, [&](TOutputDlg& p) {
        const std::string out = Memo(&p, "memOutput");
        EXPECT_TRUE(p.Executor().AllItemsSucceeded()) << out;
        EXPECT_NE(out.find("The collection \"empty_coll\" is empty: no table is made for it"),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("Succeeded 2 collections"), std::string::npos) << out;
        EXPECT_EQ(Child<QProgressBar>(&p, "pbBatch")->value(), 100);
        Answer = false;
        Click(&p, "btnClose");
    });
    RunScript([&] { form.Actions->actCollectionsToTables->trigger(); });
    EXPECT_TRUE(Errors.empty()) << Errors.front();
    EXPECT_EQ(Rows("select name, qty from orders order by name"), (TRows{"a|1", "b|2"}));
    EXPECT_TRUE(
        Rows("select table_name from information_schema.tables where table_name = 'empty_coll'").empty());
    Sql("drop table orders");
}

TEST_F(WizardRun, SimilarCollectionsToOneTableOnPostgres) {
    QX_REQUIRE_SERVICE("PG");
    LogonPostgres();
    Insert("jan", R"([{"name": "a", "qty": 1}])");
    Insert("feb", R"([{"name": "b", "qty": 2}, {"name": "c", "qty": 3}])");
    Sql("drop table if exists monthly");
    Sql("create table monthly (name text, qty integer)");
    TMainForm& form = LoggedOnForm();
    OnPage<TSourceMongoCollectionListDlg>("both",
                                          [&](TSourceMongoCollectionListDlg& p) { Click(&p, "btnNext"); });
    OnPage<TSetTableDlg>("monthly", [&](TSetTableDlg& p) {
        p.findChild<TPickComboBox*>("cbbDestTable")->SetText("monthly");
        Click(&p, "btnNext");
    });
    OnPage<TPreviewSummaryDlg>("summary", [&](TPreviewSummaryDlg& p) { Click(&p, "btnNext"); });
    OnRunEnded("run ended", 1, [&](TOutputDlg& p) {
        EXPECT_TRUE(p.Executor().AllItemsSucceeded()) << Memo(&p, "memOutput");
        Answer = false;  // "Save changed session now?": No
        Click(&p, "btnClose");
        EXPECT_EQ(LastMessage().rfind("Save changed session now?", 0), 0u);
        EXPECT_EQ(Recorded.back().Buttons, TMsgButtons::YesNo);  // No closes without saving
    });
    RunScript([&] { form.Actions->actCollectionsToTable->trigger(); });
    EXPECT_TRUE(Errors.empty()) << Errors.front();
    EXPECT_EQ(Rows("select name, qty from monthly order by name"), (TRows{"a|1", "b|2", "c|3"}));
    Sql("drop table monthly");
}

// Similar collections whose fields differ: the map offers the fields of all of them (amount and
// note, which the first lacks), the rows of each take the fields they have, the run names the
// field the map does not take, and "Replace" is confirmed first.
TEST_F(WizardRun, SimilarCollectionsOfDifferentFieldsOfferAllAndNameWhatIsNotCopied) {
    // m1 first: it lacks amount and note.
    Insert("m1", R"([{"name": "a", "qty": 1}])");
    Insert(
        "m2",
        R"([{"name": "b", "qty": 2, "amount": 10.5, "note": "x"}, {"name": "c", "qty": 3, "amount": 20}])");
    Sql("create table monthly (name text, qty integer, amount real)");
    Sql("insert into monthly values ('old', 0, 0)");
    TMainForm& form = LoggedOnForm();
    OnPage<TSourceMongoCollectionListDlg>("both",
                                          [&](TSourceMongoCollectionListDlg& p) { Click(&p, "btnNext"); });
    OnPage<TSetTableDlg>("monthly", [&](TSetTableDlg& p) {
        p.findChild<TPickComboBox*>("cbbDestTable")->SetText("monthly");
        p.findChild<TPickComboBox*>("cbbLoadType")->SetText("Replace");
        auto* grid = p.findChild<TStringGrid*>("grdFieldMap");
        TRows rows;
        for (int r = 1; r < grid->RowCount(); ++r)
            rows.push_back(grid->Cells(1, r) + "|" + grid->Cells(2, r) + "|" + grid->Cells(3, r));
        EXPECT_EQ(rows, (TRows{"1|name|name", "1|qty|qty", "1|amount|amount", "0|note|"}));
        Answer = true;
        Click(&p, "btnNext");
    });
    OnPage<TPreviewSummaryDlg>("summary", [&](TPreviewSummaryDlg& p) { Click(&p, "btnNext"); });
    OnRunEnded("run ended", 1, [&](TOutputDlg& p) {
        const std::string output = Memo(&p, "memOutput");
        EXPECT_TRUE(p.Executor().AllItemsSucceeded()) << output;
        EXPECT_NE(output.find("Fields not copied (the columns map of the table does not take them): note."),
                  std::string::npos)
            << output;
        Answer = false;  // "Save changed session now?": No
        Click(&p, "btnClose");
    });
    RunScript([&] { form.Actions->actCollectionsToTable->trigger(); });
    EXPECT_TRUE(Errors.empty()) << Errors.front();
    EXPECT_EQ(Rows("select name, qty, amount from monthly order by name"),
              (TRows{"a|1|<null>", "b|2|10.5", "c|3|20"}));
    const std::vector<std::string> messages = Messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        "Be careful! The \"Replace\" import type empties every existing target table of the "
                        "run before it is loaded. Continue?"),
              messages.end());
}

// A PostgreSQL logon by trust (the service's role without a password): "Save && Make Batch File"
// and Tools > Create Batch File both write the logon without asking for a password, and each
// script runs the session from the command line.
TEST_F(WizardRun, ALogonWithoutPasswordGetsItsBatchFileFromBothEntryPoints) {
    QX_REQUIRE_SERVICE("PG");
    const std::string trusted = test::ServiceVar("PG", "TRUST_USER");
    ASSERT_FALSE(trusted.empty()) << "QX_TEST_PG_TRUST_USER unset";
    LogonPostgres(trusted, "");
    const std::string name = test::UniqueName("trusted");
    Insert(name, R"([{"name": "a", "qty": 1}, {"name": "b", "qty": 2}])");
    Sql("create table " + name + " (name text, qty integer)");
    TMainForm& form = LoggedOnForm();
    const std::string sessionFile = File("trusted.uld"), script = File("trusted.sh");
    // Creates the batch file in the open dialog; a dialog that refuses is cancelled, so that the
    // checks below tell what went wrong.
    auto createBatch = [](TSimpleBatchFileCreateDlg& b) {
        b.Options().ProgramFile = QX_QUORLIX_EXE;
        WhenDialog<TTextViewerForm>([](TTextViewerForm& v) { v.accept(); });
        b.findChild<QPushButton*>("BtnOK")->click();
        if (b.isVisible()) b.findChild<QPushButton*>("BtnCancel")->click();
    };

    OnPage<TOpenMongoCollectionDlg>("pick", [&](TOpenMongoCollectionDlg& p) {
        p.findChild<TPickComboBox*>("cbbSourceCollection")->SetText(name);
        Click(&p, "btnNext");
    });
    OnPage<TSetTableDlg>("table", [&](TSetTableDlg& p) {
        p.findChild<TPickComboBox*>("cbbDestTable")->SetText(name);
        Click(&p, "btnNext");
    });
    OnPage<TPreviewSummaryDlg>("summary", [&](TPreviewSummaryDlg& p) { Click(&p, "btnNext"); });
    OnRunEnded("run ended", 1, [&](TOutputDlg& p) {
        EXPECT_TRUE(p.Executor().AllItemsSucceeded()) << Memo(&p, "memOutput");
        WhenDialog<TSessionSaveDlg>([&](TSessionSaveDlg& d) {
            d.findChild<TFileNameEdit*>("edtSessionFile")->SetFileName(sessionFile);
            WhenDialog<TSimpleBatchFileCreateDlg>(createBatch);
            d.findChild<QPushButton*>("BtnBatch")->click();
        });
        Click(&p, "btnSaveConfig");
        Click(&p, "btnClose");
    });
    RunScript([&] { form.Actions->actCollectionToTable->trigger(); });
    EXPECT_TRUE(Errors.empty()) << Errors.front();
    for (const std::string& m : Messages()) EXPECT_EQ(m.find("Password"), std::string::npos) << m;
    EXPECT_EQ(LastMessage(), "File " + script + " Created.");
    ASSERT_TRUE(FileExists(script));
    {
        TIniFile session(sessionFile);
        EXPECT_EQ(session.ReadString("TargetDB", "Username", ""), trusted);
        EXPECT_EQ(session.ReadString("TargetDB", "Password", "?"), "");
    }
    // The run in the window and the script's run.
    const std::string count = "select name, count(*) from " + name + " group by name order by name";
    std::string output;
    EXPECT_EQ(RunProcess("/bin/sh", {script}, output), 0) << output;
    EXPECT_EQ(Rows(count), (TRows{"a|2", "b|2"}));

    // Tools > Create Batch File, for a copy of the session.
    const std::string copy = File("copy.uld"), copyScript = File("copy.sh");
    WriteFileBytes(copy, test::ReadWholeFile(sessionFile), 0600);
    WhenDialog<TSimpleBatchFileCreateDlg>([&](TSimpleBatchFileCreateDlg& b) {
        b.findChild<TFileNameEdit*>("edtSessionFile")->SetFileName(copy);
        EXPECT_EQ(b.findChild<TFileNameEdit*>("edtBatchFile")->FileName(), copyScript);
        createBatch(b);
    });
    form.Actions->actCreateBatchFile->trigger();
    EXPECT_EQ(LastMessage(), "File " + copyScript + " Created.");
    ASSERT_TRUE(FileExists(copyScript));
    EXPECT_EQ(RunProcess("/bin/sh", {copyScript}, output), 0) << output;
    EXPECT_EQ(Rows(count), (TRows{"a|3", "b|3"}));
    Sql("drop table " + name);
}

// Tools > Create Batch File: the session is picked among the saved ones in an open dialog (which
// asks nothing about replacing the file chosen), and the log and batch names follow it.
TEST_F(WizardRun, TheBatchFileDialogPicksASavedSessionInAnOpenDialog) {
    TMainForm& form = LoggedOnForm();
    const std::string folder = File("saved");
    ForceDirectories(folder);
    const std::string session = folder + "/orders.uld";
    test::WriteWholeFile(session, "[Convert]\r\nConvertType=MongoCollectionToTable\r\n");
    RememberSessionFolder(session);  // as its save did
    bool picked = false;
    WhenDialog<TSimpleBatchFileCreateDlg>([&](TSimpleBatchFileCreateDlg& b) {
        auto* edit = b.findChild<TFileNameEdit*>("edtSessionFile");
        WhenDialog<QFileDialog>([&](QFileDialog& d) {
            EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptOpen);
            EXPECT_EQ(d.fileMode(), QFileDialog::ExistingFile);
            EXPECT_EQ(d.directory().absolutePath().toStdString(), folder);
            d.findChild<QLineEdit*>("fileNameEdit")->setText("orders.uld");
            QMetaObject::invokeMethod(&d, "accept");
            picked = true;
        });
        edit->Button()->click();
        EXPECT_TRUE(picked);
        EXPECT_EQ(edit->FileName(), session);
        EXPECT_EQ(b.findChild<TFileNameEdit*>("edtLogFile")->FileName(), folder + "/orders.log");
        EXPECT_EQ(b.findChild<TFileNameEdit*>("edtBatchFile")->FileName(), folder + "/orders.sh");
        b.findChild<QPushButton*>("BtnCancel")->click();
    });
    form.Actions->actCreateBatchFile->trigger();
    EXPECT_TRUE(picked);
    EXPECT_TRUE(Errors.empty()) << Errors.front();
}

TEST_F(WizardRun, BackAndNextRunsAgainAndViewKeepsItsViewer) {
    Insert("orders", R"([{"name": "a", "qty": 1}, {"name": "b", "qty": 2}])");
    Sql("create table orders (name text, qty integer)");
    TMainForm& form = LoggedOnForm();
    OnPage<TOpenMongoCollectionDlg>("pick orders", [&](TOpenMongoCollectionDlg& p) {
        p.findChild<TPickComboBox*>("cbbSourceCollection")->SetText("orders");
        Click(&p, "btnNext");
    });
    OnPage<TSetTableDlg>("table", [&](TSetTableDlg& p) { Click(&p, "btnNext"); });
    OnPage<TPreviewSummaryDlg>("summary", [&](TPreviewSummaryDlg& p) { Click(&p, "btnNext"); });
    TDestDataViewer* firstViewer = nullptr;
    OnRunEnded("first run", 1, [&](TOutputDlg& p) {
        for (int i = 0; i < 2; ++i) {
            WhenDialog<TViewDataForm>([](TViewDataForm& f) {
                EXPECT_EQ(f.Grid()->rowCount(), 2);
                f.accept();
            });
            Click(&p, "btnView");
            if (i == 0) firstViewer = p.DataViewer();
        }
        EXPECT_EQ(p.DataViewer(), firstViewer);
        Click(&p, "btnBack");
    });
    OnPage<TPreviewSummaryDlg>("part of the rows", [&](TPreviewSummaryDlg& p) {
        p.findChild<TPickComboBox*>("cbbConvertRows")->SetText("Part");
        EXPECT_TRUE(Child<TSpinEdit>(&p, "edtConvertRows")->isVisible());
        Child<TSpinEdit>(&p, "edtConvertRows")->SetValue(1);
        Click(&p, "btnNext");
    });
    OnRunEnded("second run", 2, [&](TOutputDlg& p) {
        EXPECT_EQ(p.Executor().TotalRows, 1);
        EXPECT_EQ(p.DataViewer(), firstViewer);
        Answer = false;
        Click(&p, "btnClose");
    });
    RunScript([&] { form.Actions->actCollectionToTable->trigger(); });
    EXPECT_TRUE(Errors.empty()) << Errors.front();
    EXPECT_EQ(Rows("select count(*) from orders").at(0), "3");
}

// The time an item's line gives is the run's own: not counted from the look at the documents the
// pages took when they were filled (here ten minutes before the run, as if the user had taken
// that long over the pages), nor from the run before.
TEST_F(WizardRun, ElapsedIsTheTimeOfTheRunItself) {
    Insert("orders", R"([{"name": "a", "qty": 1}, {"name": "b", "qty": 2}])");
    Sql("create table orders (name text, qty integer)");
    TMainForm& form = LoggedOnForm();
    // (The clock counts from the machine's start: a look before it would be no look.)
    auto tenMinutesAgo = [](TWizardDlg& p) {
        p.Session->CurrentSourceOptions()->LookStartTime =
            std::max(1.0, TConvertStatus::TickCount() - 600.0 * 1000);
    };
    auto elapsed = [](const std::string& out) {
        std::vector<std::string> times;
        for (size_t at = 0; (at = out.find("Elapsed: ", at)) != std::string::npos; ++at)
            times.push_back(out.substr(at + 9, 8));
        return times;
    };
    OnPage<TOpenMongoCollectionDlg>("pick orders", [&](TOpenMongoCollectionDlg& p) {
        p.findChild<TPickComboBox*>("cbbSourceCollection")->SetText("orders");
        Click(&p, "btnNext");
    });
    OnPage<TSetTableDlg>("table", [&](TSetTableDlg& p) { Click(&p, "btnNext"); });
    OnPage<TPreviewSummaryDlg>("summary", [&](TPreviewSummaryDlg& p) {
        tenMinutesAgo(p);
        Click(&p, "btnNext");
    });
    OnRunEnded("first run", 1, [&](TOutputDlg& p) {
        EXPECT_EQ(elapsed(Memo(&p, "memOutput")), (std::vector<std::string>{"00:00:00"}))
            << Memo(&p, "memOutput");
        tenMinutesAgo(p);
        Click(&p, "btnBack");
    });
    OnPage<TPreviewSummaryDlg>("again", [&](TPreviewSummaryDlg& p) { Click(&p, "btnNext"); });
    OnRunEnded("second run", 2, [&](TOutputDlg& p) {
        EXPECT_EQ(elapsed(Memo(&p, "memOutput")), (std::vector<std::string>{"00:00:00"}))
            << Memo(&p, "memOutput");
        Answer = false;
        Click(&p, "btnClose");
    });
    RunScript([&] { form.Actions->actCollectionToTable->trigger(); });
    EXPECT_TRUE(Errors.empty()) << Errors.front();
    EXPECT_EQ(Rows("select count(*) from orders").at(0), "4");
}

// An Update of three documents of which one has its key in the table: the output says that two
// matched no row, for the item and in the totals.
TEST_F(WizardRun, UpdateSaysHowManyDocumentsMatchedNoRow) {
    Insert("orders", R"([{"name": "a", "qty": 1}, {"name": "b", "qty": 2}, {"name": "c", "qty": 3}])");
    Sql("create table orders (name text primary key, qty integer)");
    Sql("insert into orders values ('b', 0)");
    TMainForm& form = LoggedOnForm();
    OnPage<TOpenMongoCollectionDlg>("pick orders", [&](TOpenMongoCollectionDlg& p) {
        p.findChild<TPickComboBox*>("cbbSourceCollection")->SetText("orders");
        Click(&p, "btnNext");
    });
    OnPage<TSetTableDlg>("update by name", [&](TSetTableDlg& p) {
        p.findChild<TPickComboBox*>("cbbLoadType")->SetText("Update");
        p.findChild<TPickComboBox*>("cbbUpdateKey")->SetText("name");
        ASSERT_EQ(p.findChild<TPickComboBox*>("cbbUpdateKey")->Text(), "name");
        Click(&p, "btnNext");
    });
    OnPage<TPreviewSummaryDlg>("summary", [&](TPreviewSummaryDlg& p) { Click(&p, "btnNext"); });
    OnRunEnded("run ended", 1, [&](TOutputDlg& p) {
        const std::string out = Memo(&p, "memOutput");
        EXPECT_NE(out.find("2 of 3 records matched no row of the table."), std::string::npos) << out;
        EXPECT_NE(out.find("Total Records Matching No Row: 2 of 3"), std::string::npos) << out;
        EXPECT_TRUE(p.Executor().AllItemsSucceeded());
        Answer = false;
        Click(&p, "btnClose");
    });
    RunScript([&] { form.Actions->actCollectionToTable->trigger(); });
    EXPECT_TRUE(Errors.empty()) << Errors.front();
    EXPECT_EQ(Rows("select name, qty from orders order by name"), (TRows{"b|2"}));
}

// The error limit inside a batch: every row of the one batch fails (the table's _id is NOT NULL and
// the map leaves it out), and the item ends at the failure that passes the limit of 50. The page
// tells the stop, the output names the failures in a line or two (no wall of row numbers), the
// counts say the 60 rows were not written, and the table holds none. On the SQLite file and on the
// PostgreSQL server.
class WizardErrorLimit : public WizardRun, public ::testing::WithParamInterface<std::string> {};

TEST_P(WizardErrorLimit, EndsTheItemInsideABatchAndSaysSoBriefly) {
    if (GetParam() == "PostgreSQL") {
        QX_REQUIRE_SERVICE("PG");
        LogonPostgres();
        Sql("drop table if exists limited");
    }
    InsertNumbered("jan", 60);
    Insert("feb", R"([{"i": 100, "name": "n100"}])");
    Sql("create table limited (_id varchar(40) not null, i integer, name text)");
    TMainForm& form = LoggedOnForm();
    OnPage<TSourceMongoCollectionListDlg>("both",
                                          [&](TSourceMongoCollectionListDlg& p) { Click(&p, "btnNext"); });
    OnPage<TSetTableDlg>("limited without _id", [&](TSetTableDlg& p) {
        p.findChild<TPickComboBox*>("cbbDestTable")->SetText("limited");
        auto* grid = p.findChild<TStringGrid*>("grdFieldMap");
        // _id is left out of the map (where the map offers it, it is unticked).
        for (int r = 1; r < grid->RowCount(); ++r)
            if (grid->Cells(2, r) == "_id") grid->SetCells(1, r, "0");
        Click(&p, "btnNext");
    });
    OnPage<TPreviewSummaryDlg>("summary", [&](TPreviewSummaryDlg& p) {
        EXPECT_EQ(Child<TSpinEdit>(&p, "edtErrorsToAllow")->Value(), 50);
        Click(&p, "btnNext");
    });
    OnRunEnded("run ended", 1, [&](TOutputDlg& p) {
        const std::string out = Memo(&p, "memOutput");
        const std::string notice = Child<QLabel>(&p, "lblNotify")->text().toStdString();
        EXPECT_NE(notice.find("Maxinum error count (50) exceeded."), std::string::npos) << notice;
        EXPECT_FALSE(p.Executor().AllItemsSucceeded());
        EXPECT_EQ(p.Executor().TotalRows, 0) << out;
        // feb's one row fails within the limit; jan's failures are told in one short line: the
        // first numbers, then the last and the count, and the rows not written after the limit.
        EXPECT_NE(out.find("Write error at index:  0 1 2 3 4 5 6 7 8 9 ... 50 (51 rows); Not written, the "
                           "error limit was passed: rows 52 to 60"),
                  std::string::npos)
            << out;
        for (size_t at = 0; (at = out.find("Write error at index", at)) != std::string::npos; ++at)
            EXPECT_LT(out.find('\n', at) - at, 120u) << out.substr(at, 300);
        EXPECT_NE(out.find("Form Mongo Collection: jan,    To Table: " +
                           std::string(GetParam() == "SQLite" ? "[limited]" : "\"public\".\"limited\"") +
                           ".    60 records can not convert."),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("Total Convert Records: 0"), std::string::npos) << out;
        Answer = false;  // "Save changed session now?": No
        Click(&p, "btnClose");
    });
    RunScript([&] { form.Actions->actCollectionsToTable->trigger(); });
    EXPECT_TRUE(Errors.empty()) << Errors.front();
    EXPECT_EQ(Rows("select count(*) from limited"), (TRows{"0"}));
    if (GetParam() == "PostgreSQL") Sql("drop table limited");
}

INSTANTIATE_TEST_SUITE_P(Targets, WizardErrorLimit, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// Stop and Close while a run is in progress: the run ends at a row boundary, the counts say what
// the table holds, and the wizard ends only after the run has returned. Closing the window asks
// first: Yes stops as Stop does and tells the totals before the wizard goes, No keeps it running.
enum class TStopBy { StopButton, CloseWindowYes, CloseWindowNo };
void PrintTo(TStopBy by, std::ostream* os) {
    *os << (by == TStopBy::StopButton       ? "StopButton"
            : by == TStopBy::CloseWindowYes ? "CloseWindowYes"
                                            : "CloseWindowNo");
}
class WizardStop : public WizardRun, public ::testing::WithParamInterface<TStopBy> {};

TEST_P(WizardStop, EndsTheRunAtARowBoundary) {
    const TStopBy by = GetParam();
    const bool closeWindow = by != TStopBy::StopButton;
    InsertNumbered("big", 20000);
    Sql("create table big (i integer, name text)");
    TMainForm& form = LoggedOnForm();
    OnPage<TOpenMongoCollectionDlg>("big", [&](TOpenMongoCollectionDlg& p) {
        p.findChild<TPickComboBox*>("cbbSourceCollection")->SetText("big");
        Click(&p, "btnNext");
    });
    OnPage<TSetTableDlg>("table", [&](TSetTableDlg& p) { Click(&p, "btnNext"); });
    OnPage<TPreviewSummaryDlg>("summary", [&](TPreviewSummaryDlg& p) {
        PumpAtEveryRow();
        Click(&p, "btnNext");
    });
    TOutputDlg* page = nullptr;
    int64_t converted = -1;
    size_t questionAt = 0;
    Step(
        "stop while running", [] { return RunningPage() != nullptr; },
        [&] {
            page = RunningPage(false);
            page->Outputer().Monitor().Clock = nullptr;
            EXPECT_TRUE(page->findChild<QPushButton*>("btnStop")->isEnabled());
            EXPECT_FALSE(page->BackButton()->isEnabled());
            if (closeWindow) {
                Answer = by == TStopBy::CloseWindowYes;
                questionAt = Recorded.size();
                page->close();  // Alt+F4
                ASSERT_EQ(Recorded.size(), questionAt + 1);
                EXPECT_EQ(Recorded.back().Text, TOutputDlg::kStopAndCloseQuestion);
                EXPECT_EQ(Recorded.back().Buttons, TMsgButtons::YesNo);
                EXPECT_TRUE(page->isVisible());  // the page waits for the run, or goes on with it
                EXPECT_TRUE(page->IsRunning());
                Answer = true;
            } else {
                Click(page, "btnStop");
                EXPECT_TRUE(page->findChild<QPushButton*>("btnClose")->isEnabled());
            }
        });
    if (by != TStopBy::CloseWindowYes)
        OnRunEnded("ended", 1, [&](TOutputDlg& p) {
            EXPECT_TRUE(p.BackButton()->isEnabled());
            EXPECT_FALSE(p.findChild<QPushButton*>("btnStop")->isEnabled());
            converted = p.Executor().TotalRows;
            Answer = false;
            Click(&p, "btnClose");
        });
    RunScript([&] { form.Actions->actCollectionToTable->trigger(); });
    EXPECT_TRUE(Errors.empty()) << Errors.front();
    ASSERT_NE(page, nullptr);
    const int64_t rows = StrToInt64(Rows("select count(*) from big").at(0));
    switch (by) {
        case TStopBy::StopButton:
            EXPECT_LT(rows, 20000);
            EXPECT_EQ(rows, converted);
            break;
        case TStopBy::CloseWindowYes: {
            EXPECT_LT(rows, 20000);
            // The box after the question tells what the stopped run did, in the run's own lines.
            ASSERT_GE(Recorded.size(), questionAt + 2);
            const std::string totals = Recorded[questionAt + 1].Text;
            EXPECT_EQ(totals.rfind("Stopped", 0), 0u) << totals;
            EXPECT_NE(totals.find("Total Convert Records: " + IntToStr(rows)), std::string::npos) << totals;
            break;
        }
        case TStopBy::CloseWindowNo:
            EXPECT_EQ(rows, 20000);
            EXPECT_EQ(converted, 20000);
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(StopOrClose, WizardStop,
                         ::testing::Values(TStopBy::StopButton, TStopBy::CloseWindowYes,
                                           TStopBy::CloseWindowNo),
                         [](const ::testing::TestParamInfo<TStopBy>& info) {
                             switch (info.param) {
                                 case TStopBy::StopButton: return std::string("StopButton");
                                 case TStopBy::CloseWindowYes: return std::string("CloseWindowYes");
                                 case TStopBy::CloseWindowNo: break;
                             }
                             return std::string("CloseWindowNo");
                         });

// Stop in a run of several items: the item stopped is no item done, and the overall bar and its
// text say so (0 of 1), not 100 %.
TEST_F(WizardRun, StopLeavesTheOverallBarAtWhatWasDone) {
    InsertNumbered("big", 20000);
    Sql("create table big (i integer, name text)");
    TMainForm& form = LoggedOnForm();
    OnPage<TSourceMongoCollectionListDlg>("big",
                                          [&](TSourceMongoCollectionListDlg& p) { Click(&p, "btnNext"); });
    OnPage<TSelectDestDBSchemaDlg>("schema", [&](TSelectDestDBSchemaDlg& p) {
        p.findChild<TRadioGroup*>("rgConvertType")->SetItemIndex(1);  // Append
        Click(&p, "btnNext");
    });
    OnPage<TItemMapDlg>("big to big", [&](TItemMapDlg& p) {
        ASSERT_EQ(p.Grid()->Cells(3, 1), "big");
        Click(&p, "btnNext");
    });
    OnPage<TSimpleSummaryDlg>("summary", [&](TSimpleSummaryDlg& p) {
        PumpAtEveryRow();
        Click(&p, "btnNext");
    });
    Step(
        "stop while running", [] { return RunningPage() != nullptr; },
        [&] {
            TOutputDlg* page = RunningPage(false);
            page->Outputer().Monitor().Clock = nullptr;
            Click(page, "btnStop");
        });
    OnRunEnded("ended", 1, [&](TOutputDlg& p) {
        const std::string out = Memo(&p, "memOutput");
        EXPECT_NE(out.find("Total Records Not Read: "), std::string::npos) << out;
        EXPECT_EQ(Child<QProgressBar>(&p, "pbBatch")->value(), 0);
        const std::string batch = Child<QLabel>(&p, "lblBatchMessage")->text().toStdString();
        EXPECT_NE(batch.find("0 collections / 1 collections"), std::string::npos) << batch;
        Answer = false;
        Click(&p, "btnClose");
    });
    RunScript([&] { form.Actions->actCollectionsToTables->trigger(); });
    EXPECT_TRUE(Errors.empty()) << Errors.front();
    EXPECT_LT(StrToInt64(Rows("select count(*) from big").at(0)), 20000);
}

// Saved on the output page, by "OK" or by "Save && Make Batch File" (its dialog, the script's text
// and the message that it was made): the page is in front again, the session in the file is the
// session of the window, and Close asks nothing. For each kind of wizard.
enum class TWizardKind { Collection, Query, Similar, All };
struct TSavedCase {
    const char* Name;
    TWizardKind Kind;
    bool MakeBatch;
};
void PrintTo(const TSavedCase& c, std::ostream* os) { *os << c.Name; }
class WizardSaved : public WizardRun, public ::testing::WithParamInterface<TSavedCase> {};

TEST_P(WizardSaved, IsInFrontAndClosesWithoutAQuestion) {
    const TSavedCase c = GetParam();
    Insert("orders", R"([{"name": "a", "qty": 1}, {"name": "b", "qty": 2}])");
    Insert("users", R"([{"name": "u", "qty": 3}])");
    Sql("create table orders (name text, qty integer)");
    Sql("create table users (name text, qty integer)");
    TMainForm& form = LoggedOnForm();
    const char* extension = c.Kind == TWizardKind::Collection ? ".uld"
                            : c.Kind == TWizardKind::Query    ? ".ulq"
                            : c.Kind == TWizardKind::Similar  ? ".uls"
                                                              : ".ula";
    const std::string file = File(std::string("saved") + extension);
    QAction* start = nullptr;
    switch (c.Kind) {
        case TWizardKind::Collection:
            start = form.Actions->actCollectionToTable;
            OnPage<TOpenMongoCollectionDlg>("orders", [&](TOpenMongoCollectionDlg& p) {
                p.findChild<TPickComboBox*>("cbbSourceCollection")->SetText("orders");
                Click(&p, "btnNext");
            });
            break;
        case TWizardKind::Query:
            start = form.Actions->actQueryToTable;
            OnPage<TOpenMongoQueryDlg>("query", [&](TOpenMongoQueryDlg& p) {
                p.SetQueryText(R"({"find": "orders", "filter": {"qty": {"$gt": 1}}})");
                Click(&p, "btnNext");
            });
            break;
        case TWizardKind::Similar:
        case TWizardKind::All:
            start = c.Kind == TWizardKind::Similar ? form.Actions->actCollectionsToTable
                                                   : form.Actions->actCollectionsToTables;
            OnPage<TSourceMongoCollectionListDlg>(
                "both", [&](TSourceMongoCollectionListDlg& p) { Click(&p, "btnNext"); });
            break;
    }
    if (c.Kind == TWizardKind::All) {
        OnPage<TSelectDestDBSchemaDlg>("append", [&](TSelectDestDBSchemaDlg& p) {
            p.findChild<TRadioGroup*>("rgConvertType")->SetItemIndex(1);
            Click(&p, "btnNext");
        });
        OnPage<TItemMapDlg>("by name", [&](TItemMapDlg& p) { Click(&p, "btnNext"); });
        OnPage<TSimpleSummaryDlg>("summary", [&](TSimpleSummaryDlg& p) { Click(&p, "btnNext"); });
    } else {
        OnPage<TSetTableDlg>("orders table", [&](TSetTableDlg& p) {
            p.findChild<TPickComboBox*>("cbbDestTable")->SetText("orders");
            Click(&p, "btnNext");
        });
        OnPage<TPreviewSummaryDlg>("summary", [&](TPreviewSummaryDlg& p) { Click(&p, "btnNext"); });
    }
    OnRunEnded("run ended", 1, [&](TOutputDlg& p) {
        EXPECT_TRUE(p.Executor().AllItemsSucceeded()) << Memo(&p, "memOutput");
        WhenDialog<TSessionSaveDlg>([&](TSessionSaveDlg& d) {
            d.findChild<TFileNameEdit*>("edtSessionFile")->SetFileName(file);
            if (!c.MakeBatch) {
                d.findChild<QPushButton*>("BtnSave")->click();
                return;
            }
            WhenDialog<TSimpleBatchFileCreateDlg>([&](TSimpleBatchFileCreateDlg& b) {
                b.Options().ProgramFile = QX_QUORLIX_EXE;
                WhenDialog<TTextViewerForm>([](TTextViewerForm& v) { v.accept(); });
                b.findChild<QPushButton*>("BtnOK")->click();
            });
            d.findChild<QPushButton*>("BtnBatch")->click();
        });
        Click(&p, "btnSaveConfig");
        ASSERT_EQ(p.Session->FileName, file);
        if (c.MakeBatch) {
            EXPECT_EQ(LastMessage(), "File " + ChangeFileExt(file, ".sh") + " Created.");
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), &p);
        EXPECT_FALSE(p.Session->IsChanged());
        const size_t asked = Recorded.size();
        Click(&p, "btnClose");
        EXPECT_EQ(Recorded.size(), asked) << Recorded.back().Text;
    });
    RunScript([&] { start->trigger(); });
    EXPECT_TRUE(Errors.empty()) << Errors.front();
    EXPECT_TRUE(VisiblePages().empty());
    EXPECT_TRUE(FileExists(file));
}

INSTANTIATE_TEST_SUITE_P(
    KindsAndWays, WizardSaved,
    ::testing::Values(TSavedCase{"Collection", TWizardKind::Collection, false},
                      TSavedCase{"CollectionWithBatchFile", TWizardKind::Collection, true},
                      TSavedCase{"Query", TWizardKind::Query, false},
                      TSavedCase{"QueryWithBatchFile", TWizardKind::Query, true},
                      TSavedCase{"Similar", TWizardKind::Similar, false},
                      TSavedCase{"SimilarWithBatchFile", TWizardKind::Similar, true},
                      TSavedCase{"All", TWizardKind::All, false},
                      TSavedCase{"AllWithBatchFile", TWizardKind::All, true}),
    [](const ::testing::TestParamInfo<TSavedCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace quorlix
