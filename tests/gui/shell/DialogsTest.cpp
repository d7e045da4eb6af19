// The start-task dialog, the about box, the update check with its dialogs and the exception report,
// against local services the tests start.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <functional>

#include "ShellTestEnv.h"
#include "app/UAppConfig.h"
#include "app/UExceptionReport.h"
#include "app/ULog.h"
#include "app/UMRUListFileStore.h"
#include "app/UProductInfo.h"
#include "app/USystemUtils.h"
#include "app/UUpdateChecker.h"
#include "gui/UEncodingCombo.h"
#include "gui/UGUIAgent.h"
#include "gui/shell/UAboutBoxDialog.h"
#include "gui/shell/UDialogFactory.h"
#include "gui/shell/UExceptionReportDlg.h"
#include "gui/shell/UMainForm.h"
#include "gui/shell/UStartTaskDlg.h"
#include "platform/dac/UDBError.h"
#include "platform/rtl/UDateUtils.h"
#include "platform/rtl/UProgrammingError.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UControls.h"
#include "platform/ui/UFormUtil.h"
#include "transfer/session/UTaskSession.h"

namespace quorlix {
namespace {

using test::THttpTestRequest;
using test::THttpTestResponse;
using test::THttpTestServer;

// The texts are returned in menu order, so comparisons check the order as well as the entries.
std::vector<std::string> MenuEntries(QMenu* menu) {
    std::vector<std::string> r;
    for (QAction* a : menu->actions()) r.push_back(a->text().toStdString());
    return r;
}

class Dialogs : public test::TShellTest {};

TEST_F(Dialogs, StartTaskListsSavedSessionsByKindNewestFirst) {
    {
        // With an empty saved-task store, all four session menus are empty.
        TStartTaskDlg empty;
        for (int k = 0; k < 4; ++k) EXPECT_TRUE(empty.SessionMenu(k)->actions().isEmpty());
    }
    for (const char* line :
         {"/s/old.uld", "/s/b.ulq", "/s/C.ULS", "/s/d.uls", "/s/e.ula", "/s/f.txt", "/s/new.uld"})
        gSavedTaskStore->Add(line);
    TStartTaskDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "Start a task - Quorlix");
    EXPECT_EQ(MenuEntries(dialog.SessionMenu(0)), (std::vector<std::string>{"/s/new.uld", "/s/old.uld"}));
    EXPECT_EQ(MenuEntries(dialog.SessionMenu(1)), std::vector<std::string>{"/s/b.ulq"});
    EXPECT_EQ(MenuEntries(dialog.SessionMenu(2)), std::vector<std::string>{"/s/e.ula"});
    EXPECT_EQ(MenuEntries(dialog.SessionMenu(3)), std::vector<std::string>{"/s/d.uls"});  // not C.ULS
    // Entry 1 of menu 0 is "/s/old.uld". Triggering it sets Task to the keyword, a bar and the
    // path, and accepts the dialog.
    dialog.SessionMenu(0)->actions().at(1)->trigger();
    EXPECT_EQ(dialog.Task, "SessionCollection|/s/old.uld");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(Dialogs, StartTaskLinksGiveTheirKeywords) {
    // Each case names a child widget of the dialog and the keyword ShowStartTask must return after
    // a click on it. The image link gives the same keyword as its label, and the close button
    // gives an empty string.
    struct TCase {
        const char* Link;
        const char* Task;
    };
    for (const TCase& c :
         {TCase{"lblImportCollection", "ImportCollection"}, TCase{"lblImportQuery", "ImportQuery"},
          TCase{"lblImportAll", "ImportALL"}, TCase{"lblImportSimilar", "ImportSimilar"},
          TCase{"lblSessionCollection", "SessionCollection"}, TCase{"lblSessionQuery", "SessionQuery"},
          TCase{"lblSessionAll", "SessionAll"}, TCase{"lblSessionSimilar", "SessionSimilar"},
          TCase{"imgImportAll", "ImportALL"}, TCase{"btnClose", ""}}) {
        // A new factory is made for each case, so no state from an earlier dialog carries over.
        TDialogFactory factory(nullptr);
        WhenModal([&](QWidget* dialog) {
            QWidget* w = dialog->findChild<QWidget*>(c.Link);
            ASSERT_NE(w, nullptr) << c.Link;
            QTest::mouseClick(w, Qt::LeftButton);
        });
        EXPECT_EQ(factory.ShowStartTask(), c.Task) << c.Link;
    }
}

TEST_F(Dialogs, DoNotShowOnStartIsWrittenAtOnceAndHonouredOnce) {
    // An empty value reads as "show", so the box starts unticked.
    WriteAppConfig("ShowTaskListOnLaunch", "");
    {
        TStartTaskDlg dialog;
        dialog.show();
        EXPECT_FALSE(dialog.chkNotShowOnStart->isChecked());  // missing reads "show"
        QTest::mouseClick(dialog.chkNotShowOnStart, Qt::LeftButton);
        // Ticking writes "0" at once, without closing the dialog. Unticking writes "-1".
        EXPECT_EQ(ReadAppConfig("ShowTaskListOnLaunch"), "0");
        QTest::mouseClick(dialog.chkNotShowOnStart, Qt::LeftButton);
        EXPECT_EQ(ReadAppConfig("ShowTaskListOnLaunch"), "-1");
    }
    TDialogFactory factory(nullptr);
    int shown = 0;
    WhenModal([&](QWidget* dialog) {
        ++shown;
        QTest::mouseClick(dialog->findChild<QPushButton*>("btnClose"), Qt::LeftButton);
    });
    EXPECT_EQ(factory.ShowStartTaskOnLaunch(), "");
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(factory.StartTaskShown);
    // A second call on the same factory neither opens the dialog nor calls the handler again.
    EXPECT_EQ(factory.ShowStartTaskOnLaunch(), "");  // once per window
    EXPECT_EQ(shown, 1);

    WriteAppConfig("ShowTaskListOnLaunch", "0");
    TDialogFactory next(nullptr);
    // With "0" stored, a new factory shows nothing and leaves StartTaskShown false.
    EXPECT_EQ(next.ShowStartTaskOnLaunch(), "");
    EXPECT_FALSE(next.StartTaskShown);
}

TEST_F(Dialogs, AboutBoxNamesProductVersionAndHomePage) {
    TAboutBoxDialog about;
    EXPECT_EQ(about.windowTitle(), "About");
    EXPECT_EQ(about.lblProduct->text().toStdString(), "Quorlix (" + GetAppArchName() + ")");
    EXPECT_EQ(about.lblVersion->text(), "Version 2.8 (Release 4 Build 251028)");
    EXPECT_NE(about.lblCopyright->text().toStdString().find(FormatDateTime("yyyy", Now())),
              std::string::npos);
    EXPECT_EQ(about.lnkHomePage->text().toStdString(), GetWebSiteUrl());
}

TEST_F(Dialogs, EncodingComboOffersTheEncodingTable) {
    QComboBox combo;
    combo.addItem("stale");
    // Filling replaces the old "stale" item. The 28 entries start with UTF-8, which is selected.
    FillEncodingComboBox(&combo);
    EXPECT_EQ(combo.count(), 28);
    EXPECT_EQ(combo.currentText(), "UTF-8");
    EXPECT_EQ(combo.itemText(1), "UTF-8BOM");
    EXPECT_EQ(combo.itemText(27), "UCS-2BE (Unicode Big Endian)");
}

// Fixture with a local HTTP server whose body is always Latest. The WebSite setting points at it,
// so update links and the query are built from its URL.
class UpdateDialogs : public test::TShellTest {
protected:
    void SetUp() override {
        TShellTest::SetUp();
        Server = std::make_unique<THttpTestServer>([this](const THttpTestRequest&) {
            // When a test has made a Gate, each request waits up to 10000 ms for it to open, so
            // the reply can be held back.
            if (Gate) Gate->Wait(10000);
            THttpTestResponse r;
            r.Body = Latest;
            return r;
        });
        WriteAppConfig("WebSite", Server->Url(""));
    }
    void TearDown() override {
        // Opening the gate first releases any request still waiting before the shell is torn down
        // and the server is reset.
        if (Gate) Gate->Open();
        TShellTest::TearDown();
        Server.reset();
    }
    // The texts of the update dialog that opens next; closes it.
    struct TShown {
        std::string Caption, Header, Notice, Link;
    };
    // The handler only runs when the dialog opens during a later call, so shown must outlive that
    // call. The handler also asserts that the not-remind box starts unticked.
    void ReadNextUpdateDialog(TShown& shown, bool tickNotRemind = false) {
        WhenModal([&shown, tickNotRemind](QWidget* dialog) {
            auto* d = qobject_cast<TNotifyUpdateDlg*>(dialog);
            ASSERT_NE(d, nullptr);
            shown = {d->windowTitle().toStdString(), d->lblHeader->text().toStdString(),
                     d->lblNotice->text().toStdString(), d->lnkUpdate->text().toStdString()};
            EXPECT_FALSE(d->chkNotRemind->isChecked());
            if (tickNotRemind) QTest::mouseClick(d->chkNotRemind, Qt::LeftButton);
            QTest::mouseClick(d->findChild<QPushButton*>("btnClose"), Qt::LeftButton);
        });
    }
    std::unique_ptr<THttpTestServer> Server;
    std::unique_ptr<test::TTestGate> Gate;
    std::string Latest = "2.9";
};

TEST_F(UpdateDialogs, CheckUpdateShowsNewOrLatestVersionTexts) {
    TDialogFactory factory(nullptr);
    TShown shown;
    // Ticking not-remind writes "-1" to NotNotifyUpdate.
    ReadNextUpdateDialog(shown, true);
    factory.CheckUpdate();
    EXPECT_EQ(shown.Caption, "Check Update");
    EXPECT_EQ(shown.Header, "Updates are available for Quorlix, version 2.9");
    EXPECT_EQ(shown.Notice, "Please download and install latest version from ");
    EXPECT_EQ(shown.Link, Server->Url("/quorlix/"));
    EXPECT_EQ(ReadAppConfig("NotNotifyUpdate"), "-1");

    // The opt-out stops only the start-up notice; a lower version is announced as well.
    Latest = "2.7";
    ReadNextUpdateDialog(shown);
    factory.CheckUpdate();
    EXPECT_EQ(shown.Header, "Updates are available for Quorlix, version 2.7");
    EXPECT_EQ(shown.Notice, "Please download and install latest version from ");

    // 2.8 equals the running version, so the "latest version" texts and the news link are shown.
    Latest = "2.8";
    ReadNextUpdateDialog(shown);
    factory.CheckUpdate();
    EXPECT_EQ(shown.Header, "This is the latest version (2.8) of Quorlix");
    EXPECT_EQ(shown.Notice, "You can see update news on this page: ");
    EXPECT_EQ(shown.Link, Server->Url("/update_news.php?product=Quorlix"));
    // One request is made per CheckUpdate, with no caching between calls.
    EXPECT_EQ(Server->RequestCount(), 3u);
}

TEST_F(UpdateDialogs, StartUpNoticeNeverHoldsUpTheWindow) {
    // The gate holds the server's reply, so the main window must appear while the check is still
    // pending.
    Gate = std::make_unique<test::TTestGate>();
    TMainForm& f = Form();  // made while the service has not answered
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.DialogFactory->UpdateNoticePending());
    // On a first run, NotNotifyUpdate is written as "False".
    EXPECT_EQ(ReadAppConfig("NotNotifyUpdate"), "False");  // the first run
    TShown shown;
    ReadNextUpdateDialog(shown);
    // The handler is registered before the gate opens, because the reply opens the notice dialog.
    Gate->Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.DialogFactory->UpdateNoticePending(); }, 10000));
    EXPECT_EQ(shown.Caption, "Upgrade Notify");
    EXPECT_EQ(shown.Header, "Updates are available for Quorlix, version 2.9");
    EXPECT_EQ(ReadAppConfig("CheckUpdateDate"), FormatDateTime("yyyymmdd", Now()));
    std::string query = Server->Requests().at(0).Query;
    EXPECT_EQ(query, "product=Quorlix&os=" + GetAppArchName() + "&version=2.8.4.251028");
}

TEST_F(UpdateDialogs, NoNoticeWhenNotDueOrNothingNew) {
    WriteAppConfig("NotNotifyUpdate", "False");
    WriteAppConfig("CheckUpdateDate", FormatDateTime("yyyymmdd", Now()));
    {
        TMainForm form;
        // With today's date stored, no check is started and the server sees no request.
        EXPECT_FALSE(form.DialogFactory->UpdateNoticePending());
    }
    EXPECT_EQ(Server->RequestCount(), 0u);

    WriteAppConfig("CheckUpdateDate", "2O240101");  // damaged: due
    // The damaged date makes a check due. Because 2.8 equals the running version, the start-up
    // check opens no dialog.
    Latest = "2.8";
    TMainForm& f = Form();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.DialogFactory->UpdateNoticePending(); }, 10000));
    EXPECT_EQ(Server->RequestCount(), 1u);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // An unreachable service: nothing shown, nothing waits.
    WriteAppConfig("WebSite", "http://127.0.0.1:" + std::to_string(THttpTestServer::ClosedPort()));
    WriteAppConfig("CheckUpdateDate", "20200101");
    TMainForm other;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !other.DialogFactory->UpdateNoticePending(); }, 10000));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Fixture whose server answers every request with Status and an empty body. The log is cleared and
// then given one known line, so tests can see whether a report carries the log and whether it is
// cleared afterwards.
class ExceptionReport : public test::TShellTest {
protected:
    void SetUp() override {
        TShellTest::SetUp();
        Server = std::make_unique<THttpTestServer>([this](const THttpTestRequest&) {
            THttpTestResponse r;
            r.Status = Status;
            return r;
        });
        WriteAppConfig("WebSite", Server->Url(""));
        TDebugHelper::ClearLog();
        TLog::Global().Debug("what happened before");
    }
    void TearDown() override {
        TShellTest::TearDown();
        Server.reset();
    }
    // An exception that reaches a window handler, as a user's click would raise it.
    static void RaiseInAHandler(const std::string& message) {
        // Guarded runs the lambda the way a window handler runs, and the exception it catches
        // opens the report dialog.
        Guarded([&] { throw Exception(message); });
    }
    std::unique_ptr<THttpTestServer> Server;
    int Status = 200;
};

TEST_F(ExceptionReport, ShowsTheErrorWithTheWindowAndSendsItWithTheLog) {
    Form();
    std::string memo, log;
    bool picture = false;
    WhenModal([&](QWidget* dialog) {
        auto* d = qobject_cast<TExceptionReportDlg*>(dialog);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "Error Message");
        memo = d->memMessage->toPlainText().toStdString();
        log = d->memLog->toPlainText().toStdString();
        picture = d->chkIncludeScreenshot->isChecked() && !d->imgScreenshot->pixmap().isNull();
        QTest::mouseClick(d->btnSendReport, Qt::LeftButton);
    });
    RaiseInAHandler("Access violation at address 00000000");
    EXPECT_EQ(memo, "Memory Error");
    EXPECT_NE(log.find("what happened before"), std::string::npos);
    EXPECT_TRUE(picture);
    EXPECT_EQ(LastMessage(), "Thanks for your report.");
    // After a successful send that included the log, the log is cleared.
    EXPECT_EQ(TDebugHelper::GetLogText().find("what happened before"), std::string::npos);

    // The main window's update check may reach the same server first.
    std::vector<THttpTestRequest::TPart> parts;
    for (const THttpTestRequest& r : Server->Requests())
        if (r.Method == "POST") parts = r.MultipartParts();
    std::map<std::string, THttpTestRequest::TPart> byName;
    for (const auto& p : parts) byName[p.Name] = p;
    EXPECT_EQ(byName["msg"].Content, "Access violation at address 00000000");
    EXPECT_EQ(byName["screenshot"].FileName, "screenshot.jpg");
    EXPECT_EQ(byName["screenshot"].Content.substr(0, 2), "\xFF\xD8");  // a JPEG
    EXPECT_NE(byName["log"].Content.find("what happened before"), std::string::npos);
    EXPECT_NE(byName["info"].Content.find("System Info: App Arch Version: "), std::string::npos);
    // The screenshot is also written into the config directory.
    EXPECT_TRUE(std::filesystem::exists(Home.ConfigPath() + "screenshot.jpg"));
}

// A fault of the program is named as one in the report and in the log (and so in exception.log);
// a database's refusal keeps its own words.
TEST_F(ExceptionReport, NamesAProgramFaultAndLeavesADatabaseErrorAsItIs) {
    struct TCase {
        std::function<void()> Raise;
        const char* Shown;
    };
    const TCase cases[] = {
        {[] { throw EProgrammingError("Invalid class typecast: TConvertSession"); },
         "Program fault: Invalid class typecast: TConvertSession"},
        {[] { throw EDatabaseError("duplicate key value violates unique constraint", "", 0, "23505"); },
         "duplicate key value violates unique constraint"},
    };
    Form();
    for (const TCase& c : cases) {
        std::string memo;
        WhenModal([&](QWidget* dialog) {
            auto* d = qobject_cast<TExceptionReportDlg*>(dialog);
            ASSERT_NE(d, nullptr);
            memo = d->memMessage->toPlainText().toStdString();
            QTest::mouseClick(d->btnClose, Qt::LeftButton);
        });
        // The log is cleared for each case, so the check below sees only what this raise logged.
        TDebugHelper::ClearLog();
        Guarded(c.Raise);
        EXPECT_EQ(memo, c.Shown);
        const std::string logged = TDebugHelper::GetLogText();
        EXPECT_NE(logged.find(c.Shown), std::string::npos) << logged;
    }
    // The log now holds only the database case, whose text carries no "Program fault" prefix.
    EXPECT_EQ(TDebugHelper::GetLogText().find("Program fault"), std::string::npos);
}

TEST_F(ExceptionReport, AFailedSendSaysSoKeepsTheLogAndOpensNoSecondReport) {
    // A 500 reply makes the send fail.
    Status = 500;
    int reportsSeen = 0;
    std::vector<std::string> afterSend;
    WhenModal([&](QWidget* dialog) {
        auto* d = qobject_cast<TExceptionReportDlg*>(dialog);
        ASSERT_NE(d, nullptr);
        reportsSeen = static_cast<int>(QApplication::topLevelWidgets().count(d));
        QTest::mouseClick(d->btnSendReport, Qt::LeftButton);
        afterSend = Messages();
        // After a failed send there is one message with the "could not be sent" prefix.
        EXPECT_TRUE(d->isVisible());  // still open: the user may try again or close
        EXPECT_EQ(TExceptionReportDlg::Current(), d);
        // Another error meanwhile goes into this dialog.
        RaiseInAHandler("Second failure");
        EXPECT_NE(d->memMessage->toPlainText().toStdString().find("Second failure"), std::string::npos);
        QTest::mouseClick(d->btnClose, Qt::LeftButton);
    });
    RaiseInAHandler("Disk full");
    EXPECT_EQ(reportsSeen, 1);
    ASSERT_EQ(afterSend.size(), 1u);
    EXPECT_EQ(afterSend[0].rfind("The report could not be sent: ", 0), 0u) << afterSend[0];
    EXPECT_EQ(Messages().size(), 1u);  // no thanks
    EXPECT_NE(TDebugHelper::GetLogText().find("what happened before"), std::string::npos);
    // Once closed, the dialog no longer counts as Current.
    EXPECT_EQ(TExceptionReportDlg::Current(), nullptr);
}

TEST_F(ExceptionReport, CloseSendsNothingAndClearedBoxesPostUrlEncoded) {
    WhenModal([](QWidget* dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton*>("btnClose"), Qt::LeftButton);
    });
    RaiseInAHandler("Disk full");
    // Closing without sending makes no request and shows no message.
    EXPECT_EQ(Server->RequestCount(), 0u);
    EXPECT_TRUE(Messages().empty());

    // No window to picture (start-up): the box starts cleared.
    bool screenshotChecked = true;
    WhenModal([&](QWidget* dialog) {
        auto* d = qobject_cast<TExceptionReportDlg*>(dialog);
        screenshotChecked = d->chkIncludeScreenshot->isChecked();
        // The click lands at x = 8, on the box itself. Unticking the box also hides the log memo.
        QTest::mouseClick(d->chkIncludeLog, Qt::LeftButton, {}, QPoint(8, d->chkIncludeLog->height() / 2));
        EXPECT_FALSE(d->chkIncludeLog->isChecked());
        EXPECT_FALSE(d->memLog->isVisible());
        // With no log and no screenshot attached, the report is posted URL-encoded instead of
        // multipart.
        d->lnkReport->OnClick();
    });
    RaiseInAHandler("the UniDAC layer failed");
    EXPECT_FALSE(screenshotChecked);
    THttpTestRequest req = Server->Requests().at(0);
    EXPECT_EQ(req.Header("Content-Type"), "application/x-www-form-urlencoded");
    for (const auto& [name, value] : req.FormFields()) {
        EXPECT_NE(name, "log");
        EXPECT_NE(name, "screenshot");
    }
    EXPECT_EQ(LastMessage(), "Thanks for your report.");
    EXPECT_NE(TDebugHelper::GetLogText().find("what happened before"), std::string::npos);
}

TEST_F(ExceptionReport, VersionInfoNamesTheConnectedDatabases) {
    std::string text;
    // Before any logon, the text has no destination database line.
    App->GetVersionInfo(text);
    EXPECT_EQ(text.find("Dest DB Version"), std::string::npos);
    test::LogonSqliteTarget(Dir.File("v.db"));
    App->GetVersionInfo(text);
    // The text starts with the architecture line. Lines are separated by CR LF, and after the
    // SQLite logon a destination line follows, but no source line.
    EXPECT_EQ(text.rfind("App Arch Version: " + GetAppArchName() + "\r\nOS Version: ", 0), 0u) << text;
    EXPECT_NE(text.find("\r\nDest DB Version: SQLite 3."), std::string::npos) << text;
    EXPECT_EQ(text.find("Source DB Version"), std::string::npos);
}

}  // namespace
}  // namespace quorlix
