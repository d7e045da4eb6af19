// The logon dialog offscreen: opened by the main window at its first activation, it logs both sides
// on (the MongoDB test server and an SQLite target) and the window then names both; the
// remembered target type, the "Ok" checks, help pages and the error text shown in the dialog.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "LogonTestEnv.h"
#include "app/UAppConfig.h"
#include "app/UProductInfo.h"
#include "db/factory/UDBLogon.h"
#include "db/factory/UMongoObjectFactory.h"
#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "db/logon/UMongoLogon.h"
#include "db/logon/UMysqlDBLogonOption.h"
#include "db/logon/UPostgresDBLogonOption.h"
#include "gui/logon/UDBLogonForm.h"
#include "gui/logon/UInterbaseLogonForm.h"
#include "gui/logon/ULogonFormParts.h"
#include "gui/logon/ULogonWindows.h"
#include "gui/logon/UMongoLogonForm.h"
#include "gui/logon/UPostgresLogonForm.h"
#include "gui/logon/UQuorlixLogonForm.h"
#include "gui/logon/USqliteLogonForm.h"
#include "gui/logon/USwitchableDBLogonUI.h"
#include "gui/shell/UMainForm.h"
#include "gui/shell/UMainFormActions.h"
#include "platform/dac/UUniConnection.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UControls.h"
#include "platform/ui/UFileNameEdit.h"
#include "transfer/base/UDBConvertObjectFactory.h"
#include "transfer/options/UConvertTypeOptions.h"

namespace quorlix::test {

namespace {

// Adds to the logon test base what a test of the whole logon dialog needs: choosing a target type
// as the user would, running a step on the dialog that the main window opens, and logging the
// MongoDB page on to the test server.
class LogonDialog : public TLogonTest {
protected:
    // Logs off the MongoDB side and every type the target proxy lists before the base teardown. A
    // test that ends connected, or fails halfway, then leaves no open logon for the next one. Each
    // global is checked first because a test may end before it is set.
    void TearDown() override {
        if (gMongoObjectFactory) gMongoObjectFactory->GetMongoLogon().Logoff();
        if (auto* proxy = TDBGlobalStore::DestDBObjectFactory)
            for (const auto& type : proxy->GetDBTypes()) proxy->FindFactory(type)->GetDBLogon()->Logoff();
        TLogonTest::TearDown();
    }
    // Picks a target type by the text the list shows, for example "MySQL / MariaDB" rather than
    // "MySQL". The failed assertion returns from here when no item has that text.
    static void ChooseType(TQuorlixLogonForm& dialog, const std::string& item) {
        int i = dialog.cbbDBType->findText(QString::fromStdString(item));
        ASSERT_GE(i, 0) << item;
        dialog.cbbDBType->setCurrentIndex(i);
        // setCurrentIndex alone does not emit activated, the signal of a choice made by the user,
        // so it is emitted here by hand; Settle then lets what that choice starts run to its end.
        emit dialog.cbbDBType->activated(i);
        Settle();
    }
    // Opens the main window, whose first activation runs the logon dialog, and runs step on it.
    void OnLogonDialog(const std::function<void(TQuorlixLogonForm&)>& step) {
        // Set by the modal handler, so the wait below can tell whether the dialog ever came.
        bool ran = false;
        WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<TQuorlixLogonForm*>(modal);
            ASSERT_NE(dialog, nullptr);
            ran = true;
            step(*dialog);
        });
        // The main window's first activation opens the dialog modally; the handler registered
        // above runs step inside it.
        Form(true);
        // Waits at most 200 × 10 ms, about two seconds, for the dialog to appear before giving up.
        for (int i = 0; i < 200 && !ran; ++i) QTest::qWait(10);
        Settle();
        ASSERT_TRUE(ran);
    }
    // Logs the dialog's MongoDB page on to a database of the open test server.
    void ConnectMongoPage(TQuorlixLogonForm& dialog, const std::string& database) {
        TMongoLogonForm& form = *dialog.MongoForm;
        std::string rest = ServiceVar("MONGO", "URI").substr(10);
        rest = rest.substr(0, rest.find('/'));
        Type(form.edServer, rest.substr(0, rest.find(':')));
        Type(form.edtPort, rest.substr(rest.find(':') + 1));
        Type(form.cbbDatabase, database);
        // Connects only the MongoDB page; the dialog's Ok stays untouched, so the caller goes on
        // inside the dialog.
        QTest::mouseClick(form.btnConnect, Qt::LeftButton);
        Settle();
    }
};

}  // namespace

// Walks the whole happy path: both pages connected, Ok, then the window's state, and finally a
// logoff that undoes it.
TEST_F(LogonDialog, FirstActivationLogsBothSidesOnAndTheWindowNamesThem) {
    QX_REQUIRE_SERVICE("MONGO");
    const std::string database = UniqueName("dialog");
    const std::string file = Dir.File("target.db");
    bool ran = false;
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TQuorlixLogonForm*>(modal);
        ASSERT_NE(dialog, nullptr);
        ran = true;
        // Before anything connects, the dialog's captions name both sides and its error box is
        // hidden.
        EXPECT_EQ(dialog->windowTitle().toStdString(), "Quorlix Logon");
        EXPECT_EQ(dialog->pgcDB->tabText(0).toStdString(), "Mongo (Source)");
        EXPECT_EQ(dialog->pgcDB->tabText(1).toStdString(), "DB (Target)");
        EXPECT_FALSE(dialog->memError->isVisible());
        ConnectMongoPage(*dialog, database);
        EXPECT_EQ(dialog->MongoForm->lblConnect->text().toStdString(), "Connected.");
        dialog->pgcDB->setCurrentIndex(1);
        ChooseType(*dialog, "SQLite");
        auto* sqlite = dynamic_cast<TSqliteLogonForm*>(dialog->SwitchableUI->CurrentForm());
        ASSERT_NE(sqlite, nullptr);
        // The form of the chosen type is shown inside the dialog's target panel, not as a window
        // of its own.
        EXPECT_EQ(sqlite->parentWidget(), dialog->pnlDBLogon);
        Type(sqlite->edtSqliteFile->Edit(), file);
        QTest::mouseClick(sqlite->btnConnect, Qt::LeftButton);
        Settle();
        EXPECT_EQ(sqlite->lblConnect->text().toStdString(), "Connected.");
        // Ok with both sides connected closes the dialog; the checks on what it did come after
        // Form returns.
        QTest::mouseClick(dialog->btConnect, Qt::LeftButton);
    });
    TMainForm& window = Form(true);
    for (int i = 0; i < 200 && !ran; ++i) QTest::qWait(10);
    Settle();
    ASSERT_TRUE(ran);
    // The message after << is only built when the assertion fails, that is when the list is not
    // empty, so front() never reads an empty list. The same holds for Messages() below.
    ASSERT_TRUE(ReportedErrors.empty()) << ReportedErrors.front();
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    ASSERT_TRUE(gMongoObjectFactory->GetMongoLogon().IsConnected());
    ASSERT_TRUE(TDBGlobalStore::DestDBObjectFactory->GetDBLogon()->IsConnected());
    EXPECT_EQ(TDBGlobalStore::DestDBObjectFactory->GetDBType(), "SQLite");
    // The convert factory has to work on the very connection the target logon holds, not on a
    // second one.
    EXPECT_EQ(gDBConvertObjectFactory->Connection, TDBGlobalStore::DestDBObjectFactory->GetConnection());
    // Ok remembers the chosen type; the RemembersTheTargetType test reads it back when a dialog is
    // made.
    EXPECT_EQ(ReadAppConfig("DestLastDBType"), "SQLite");
    // The title joins both logons, for example "Quorlix -- Source Mongo: <description>  Target
    // SQLite: /tmp/…/target.db".
    EXPECT_EQ(window.windowTitle().toStdString(),
              "Quorlix -- Source Mongo: " + gMongoObjectFactory->GetMongoLogon().GetConnectionDescription() +
                  "  Target SQLite: " + file);
    EXPECT_EQ(window.pgcDB->tabText(0).toStdString(), "Mongo (Source)");
    EXPECT_EQ(window.pgcDB->tabText(1).toStdString(), "SQLite (Target)");
    // While logged on, the window offers only Logoff.
    EXPECT_FALSE(window.Actions->actLogon->isEnabled());
    EXPECT_TRUE(window.Actions->actLogoff->isEnabled());
    // The dialog is gone; the forms stay with their logons.
    EXPECT_EQ(gMongoObjectFactory->GetMongoLogon().GetLogonForm().parentWidget(), nullptr);

    // Logoff ends the MongoDB logon and returns the title and the Logon action to their logged-off
    // state.
    window.Actions->actLogoff->trigger();
    Settle();
    EXPECT_EQ(window.windowTitle().toStdString(), "Quorlix -- Not Logged On");
    EXPECT_FALSE(gMongoObjectFactory->GetMongoLogon().IsConnected());
    EXPECT_TRUE(window.Actions->actLogon->isEnabled());
}

// Ok checks the MongoDB side first: with both sides unconnected it names MongoDB and brings the
// source page forward, even though the target page is in front.
TEST_F(LogonDialog, OkNeedsBothSidesAndCancelLeavesTheWindowLoggedOff) {
    QX_REQUIRE_SERVICE("MONGO");
    bool ran = false;
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TQuorlixLogonForm*>(modal);
        ASSERT_NE(dialog, nullptr);
        ran = true;
        dialog->pgcDB->setCurrentIndex(1);
        QTest::mouseClick(dialog->btConnect, Qt::LeftButton);
        EXPECT_EQ(LastMessage(), "Please log on to MongoDB");
        EXPECT_EQ(dialog->pgcDB->currentIndex(), 0);
        ConnectMongoPage(*dialog, UniqueName("dialog"));
        QTest::mouseClick(dialog->btConnect, Qt::LeftButton);
        // With MongoDB connected, Ok names the target and shows its page; the dialog stays open
        // either way.
        EXPECT_EQ(LastMessage(), "Please log on to target database");
        EXPECT_EQ(dialog->pgcDB->currentIndex(), 1);
        EXPECT_TRUE(dialog->isVisible());
        QTest::mouseClick(dialog->btCancel, Qt::LeftButton);
    });
    TMainForm& window = Form(true);
    for (int i = 0; i < 200 && !ran; ++i) QTest::qWait(10);
    Settle();
    ASSERT_TRUE(ran);
    // Cancelled, the title has no logon part, and no target type was remembered.
    EXPECT_EQ(window.windowTitle().toStdString(), "Quorlix");
    EXPECT_TRUE(window.Actions->actLogon->isEnabled());
    EXPECT_EQ(ReadAppConfig("DestLastDBType"), "");
}

// A connect is only good for the fields it was made with: changing one marks the form unconnected
// at once, with no Settle needed, and Ok then refuses that side.
TEST_F(LogonDialog, OkAfterAFieldChangedSinceTheConnectAsksForAConnect) {
    QX_REQUIRE_SERVICE("MONGO");
    const std::string file = Dir.File("target.db");
    OnLogonDialog([&](TQuorlixLogonForm& dialog) {
        ConnectMongoPage(dialog, UniqueName("dialog"));
        dialog.pgcDB->setCurrentIndex(1);
        ChooseType(dialog, "SQLite");
        auto* sqlite = dynamic_cast<TSqliteLogonForm*>(dialog.SwitchableUI->CurrentForm());
        ASSERT_NE(sqlite, nullptr);
        auto connectTarget = [&] {
            Type(sqlite->edtSqliteFile->Edit(), file);
            QTest::mouseClick(sqlite->btnConnect, Qt::LeftButton);
            Settle();
            ASSERT_EQ(sqlite->lblConnect->text().toStdString(), "Connected.");
        };
        connectTarget();
        // Another file named: the target's connection ends and Ok asks for a connect.
        Type(sqlite->edtSqliteFile->Edit(), Dir.File("other.db"));
        EXPECT_EQ(sqlite->lblConnect->text().toStdString(), "Not Connected.");
        QTest::mouseClick(dialog.btConnect, Qt::LeftButton);
        EXPECT_EQ(LastMessage(), "Please log on to target database");
        EXPECT_TRUE(dialog.isVisible());
        // Another port on the MongoDB page: the same there.
        connectTarget();
        TMongoLogonForm& mongo = *dialog.MongoForm;
        Type(mongo.edtPort, "1");
        EXPECT_EQ(mongo.lblConnect->text().toStdString(), "Not Connected.");
        QTest::mouseClick(dialog.btConnect, Qt::LeftButton);
        EXPECT_EQ(LastMessage(), "Please log on to MongoDB");
        EXPECT_TRUE(dialog.isVisible());
        QTest::mouseClick(dialog.btCancel, Qt::LeftButton);
    });
    EXPECT_TRUE(ReportedErrors.empty()) << ReportedErrors.front();
}

// "Save Password" ticked after the connect: Ok keeps what the dialog shows, in the logon (which a
// session's batch file is written from) and in the saved logon, which is saved again.
TEST_F(LogonDialog, SavePasswordTickedAfterTheConnectIsWhatOkKeeps) {
    // Needs both a MongoDB and a PostgreSQL test server; the PostgreSQL fields are typed from the
    // service's variables.
    QX_REQUIRE_SERVICE("MONGO");
    QX_REQUIRE_SERVICE("PG");
    TDBLogonOption* option = nullptr;
    std::string firstSave;
    OnLogonDialog([&](TQuorlixLogonForm& dialog) {
        ConnectMongoPage(dialog, UniqueName("dialog"));
        dialog.pgcDB->setCurrentIndex(1);
        ChooseType(dialog, "PostgreSQL");
        auto* pg = dynamic_cast<TPostgresLogonForm*>(dialog.SwitchableUI->CurrentForm());
        ASSERT_NE(pg, nullptr);
        Type(pg->edServer, ServiceVar("PG", "HOST"));
        Type(pg->PortEdit, ServiceVar("PG", "PORT"));
        Type(pg->Credentials.UserEdit, ServiceVar("PG", "USER"));
        Type(pg->Credentials.PasswordEdit, ServiceVar("PG", "PASSWORD"));
        Type(pg->cbbDatabase, ServiceVar("PG", "DATABASE"));
        QCheckBox* save = Find<QCheckBox>(pg, "chkSavePassword");
        // Unticked before the connect, so the logon saved at the connect holds no password.
        save->setChecked(false);
        QTest::mouseClick(pg->btnConnect, Qt::LeftButton);
        Settle();
        ASSERT_EQ(pg->lblConnect->text().toStdString(), "Connected.");
        // Kept for the checks after the dialog has closed, together with the file the connect
        // saved it to.
        option = pg->DBLogonOption;
        EXPECT_FALSE(option->SavePassword);
        firstSave = option->Desc->FileName;
        // click() toggles the box as the user would, so the form's own handler for the tick runs,
        // not only a state change.
        save->click();
        EXPECT_EQ(pg->lblConnect->text().toStdString(), "Connected.");  // the tick is no connect field
        QTest::mouseClick(dialog.btConnect, Qt::LeftButton);
    });
    ASSERT_TRUE(ReportedErrors.empty()) << ReportedErrors.front();
    ASSERT_NE(option, nullptr);
    EXPECT_TRUE(option->SavePassword);
    const std::string section = option->GetStoreName();
    // The Ok replaced the logon file written at the connect with a new one, rather than leaving
    // both.
    EXPECT_FALSE(FileExists(firstSave));  // the logon saved at the connect gave way to the new one
    TIniFile saved(option->Desc->FileName);
    EXPECT_TRUE(saved.ReadBool(section, "SavePassword", false));
    // Only checks that a password was written, not the form it is stored in.
    EXPECT_FALSE(saved.ReadString(section, "Password", "").empty());
    // What a session file's logon section gets.
    const std::string target = Dir.File("target.ini");
    // Saved to a file and section of its own and read back into a fresh option, as a session's
    // batch file would carry it; the password must come back as the server's plain one.
    option->SaveToIni(target, "TargetDB");
    TPostgresDBLogonOption reread;
    reread.LoadFromIni(target, "TargetDB");
    EXPECT_TRUE(reread.SavePassword);
    EXPECT_EQ(reread.Password, ServiceVar("PG", "PASSWORD"));
}

// Each case gives a stored type, the list item the dialog must show for it, and the type the
// target proxy must then hold. A type the list does not know, or an empty one, falls back to
// SQLite.
TEST_F(LogonDialog, RemembersTheTargetTypeAndOffersNoOdbc) {
    struct TCase {
        const char* Stored;
        const char* Item;
        const char* Type;
    };
    for (const TCase& c :
         {TCase{"InterBase", "InterBase / FireBird", "InterBase"}, TCase{"MySQL", "MySQL / MariaDB", "MySQL"},
          TCase{"Azure SQL", "Azure SQL", "Azure SQL"}, TCase{"Nonsense", "SQLite", "SQLite"},
          TCase{"", "SQLite", "SQLite"}, TCase{"Access", "Access", "Access"}}) {
        WriteAppConfig("DestLastDBType", c.Stored);
        // A new dialog per case, since the stored type is read when the dialog is made.
        TQuorlixLogonForm dialog;
        EXPECT_EQ(dialog.cbbDBType->currentText().toStdString(), c.Item) << c.Stored;
        EXPECT_EQ(TDBGlobalStore::DestDBObjectFactory->GetDBType(), c.Type);
        EXPECT_EQ(dialog.SwitchableUI->CurrentForm()->parentWidget(), dialog.pnlDBLogon);
    }
    // The full list the dialog offers, in its order; ODBC is not in it.
    TQuorlixLogonForm dialog;
    std::vector<std::string> items;
    for (int i = 0; i < dialog.cbbDBType->count(); ++i)
        items.push_back(dialog.cbbDBType->itemText(i).toStdString());
    EXPECT_EQ(items, (std::vector<std::string>{"Access", "DB2", "DBF", "InterBase / FireBird",
                                               "MySQL / MariaDB", "Oracle", "PostgreSQL", "Redshift",
                                               "SQL Server", "Azure SQL", "SQLite"}));
    // List items whose text differs from the type name map back to the type.
    EXPECT_EQ(TSwitchableDBLogonUI::TypeOfItem("MySQL / MariaDB"), "MySQL");
    // A type list that does not hide ODBC has it after MySQL.
    EXPECT_EQ(
        LogonTypeItems(false),
        (std::vector<std::string>{"Access", "DB2", "DBF", "InterBase / FireBird", "MySQL / MariaDB", "ODBC",
                                  "Oracle", "PostgreSQL", "Redshift", "SQL Server", "Azure SQL", "SQLite"}));
}

// A session made for MariaDB opened while the window is logged on to SQLite: Yes to the question
// opens the logon dialog on the target page, "MySQL / MariaDB" chosen and the session's logon
// filled in. Cancelled, the window keeps SQLite and opens nothing; connected there, the window
// is on MariaDB and the session opens. (Our MariaDB server stands for both kinds of that item.)
TEST_F(LogonDialog, ASessionMadeForAnotherKindOpensTheLogonOnItsKind) {
    // Needs MongoDB and MySQL test servers; both sides are logged on directly, without the dialog.
    QX_REQUIRE_SERVICE("MONGO");
    QX_REQUIRE_SERVICE("MYSQL");
    LogonMongoSource(UniqueName("dialog"));
    LogonSqliteTarget(Dir.File("target.db"));
    std::vector<std::string> opened;
    // Records the sessions that would open instead of running the wizard, so "opened" shows
    // whether the session got that far.
    TShellPlugins::RunConvertWizardForSession = [&](const std::string& file, TConvertTypeOptions&, QWidget*) {
        opened.push_back(file);
    };
    TMainForm& window = Form();
    window.ShowLoggedOn();
    const std::string session = Dir.File("maria.uld");
    // The session file holds a convert type and a target logon of kind MySQL, while the window is
    // on SQLite.
    TIniFile(session).WriteString("Convert", "ConvertType", "MongoCollectionToTable");
    TMysqlDBLogonOption made;
    made.Server = ServiceVar("MYSQL", "HOST");
    made.Port = ServiceVar("MYSQL", "PORT");
    made.Database = ServiceVar("MYSQL", "DATABASE");
    made.Username = ServiceVar("MYSQL", "USER");
    made.Password = ServiceVar("MYSQL", "PASSWORD");
    made.SavePassword = true;
    made.SaveToIni(session, "TargetDB");
    TMultipleProxyDBObjectFactory* proxy = TDBGlobalStore::DestDBObjectFactory;
    // Answers Yes to the question about the other kind, which leads to the logon dialog.
    Answer = true;

    // Registers the dialog handler, then opens the session. The handler first checks that the
    // dialog came up on the target page with "MySQL / MariaDB" chosen and the session's server,
    // port, user and database filled in, then runs step.
    auto onDialog = [&](const std::function<void(TQuorlixLogonForm&, TDBLogonForm&)>& step) {
        WhenModal([&, step](QWidget* modal) {
            auto* dialog = qobject_cast<TQuorlixLogonForm*>(modal);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->pgcDB->currentWidget(), dialog->tsDest);
            EXPECT_EQ(dialog->cbbDBType->currentText().toStdString(), "MySQL / MariaDB");
            TDBLogonForm* form = dialog->SwitchableUI->CurrentForm();
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(Find<QLineEdit>(form, "edServer")->text().toStdString(), made.Server);
            EXPECT_EQ(Find<QLineEdit>(form, "edPort")->text().toStdString(), made.Port);
            EXPECT_EQ(Find<QLineEdit>(form, "edUsername")->text().toStdString(), made.Username);
            EXPECT_EQ(Find<QComboBox>(form, "cbbDatabase")->currentText().toStdString(), made.Database);
            step(*dialog, *form);
        });
        window.OpenSessionFile(session);
        Settle();
    };

    // The first run cancels the dialog: the window keeps its SQLite logon and its convert
    // connection, and no session opens.
    onDialog(
        [](TQuorlixLogonForm& dialog, TDBLogonForm&) { QTest::mouseClick(dialog.btCancel, Qt::LeftButton); });
    EXPECT_NE(LastMessage().find("was made for a target of kind MySQL; you are logged on to SQLite."),
              std::string::npos)
        << LastMessage();
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(proxy->GetDBType(), "SQLite");
    EXPECT_TRUE(proxy->GetDBLogon()->IsConnected());
    EXPECT_EQ(gDBConvertObjectFactory->Connection, proxy->GetConnection());

    // The second run connects the prefilled form and presses Ok: the target becomes MySQL, the
    // SQLite logon ends, and the session opens once.
    onDialog([&](TQuorlixLogonForm& dialog, TDBLogonForm& form) {
        QTest::mouseClick(form.btnConnect, Qt::LeftButton);
        Settle();
        EXPECT_EQ(form.lblConnect->text().toStdString(), "Connected.");
        QTest::mouseClick(dialog.btConnect, Qt::LeftButton);
    });
    ASSERT_TRUE(ReportedErrors.empty()) << ReportedErrors.front();
    EXPECT_EQ(opened, std::vector<std::string>{session});
    EXPECT_EQ(proxy->GetDBType(), "MySQL");
    EXPECT_TRUE(proxy->GetDBLogon()->IsConnected());
    EXPECT_FALSE(proxy->FindFactory("SQLite")->GetDBLogon()->IsConnected());
    EXPECT_EQ(gDBConvertObjectFactory->Connection, proxy->GetConnection());
    EXPECT_EQ(window.pgcDB->tabText(1).toStdString(), "MySQL (Target)");
}

// The help page follows the page in front and, on the target page, the chosen type: Azure SQL and
// SQL Server get pages of their own.
TEST_F(LogonDialog, HelpNamesThePageOfTheSideInFront) {
    TQuorlixLogonForm dialog;
    EXPECT_EQ(dialog.HelpUrl(), GetWebSiteUrl() + "/database/mongodb_logon.html");
    dialog.pgcDB->setCurrentIndex(1);
    ChooseType(dialog, "Azure SQL");
    EXPECT_EQ(dialog.HelpUrl(), GetWebSiteUrl() + "/database/azure_sql_logon.html");
    ChooseType(dialog, "SQL Server");
    EXPECT_EQ(dialog.HelpUrl(), GetWebSiteUrl() + "/database/mssql_logon.html");
    // Places a program named "xdg-open" in Dir that records how it is run, so the help button's
    // page can be read back without opening a browser.
    TFakeProgram opener(Dir, "xdg-open");
    ChooseType(dialog, "PostgreSQL");
    QTest::mouseClick(dialog.btnHelp, Qt::LeftButton);
    EXPECT_EQ(opener.Arguments(), "ran:" + GetWebSiteUrl() + "/database/postgresql_logon.html");
}

// A real failed connect: the form shows "Cannot Connect.", exactly one error is reported, and the
// dialog's error box shows that same text.
TEST_F(LogonDialog, ConnectErrorIsShownInTheDialogAndReported) {
    TQuorlixLogonForm dialog;
    dialog.show();
    dialog.pgcDB->setCurrentIndex(1);
    ChooseType(dialog, "PostgreSQL");
    auto* pg = dynamic_cast<TPostgresLogonForm*>(dialog.SwitchableUI->CurrentForm());
    ASSERT_NE(pg, nullptr);
    Type(pg->edServer, "127.0.0.1");
    Type(pg->PortEdit, "1");  // nothing listens there
    QTest::mouseClick(pg->btnConnect, Qt::LeftButton);
    Settle();
    EXPECT_EQ(pg->lblConnect->text().toStdString(), "Cannot Connect.");
    ASSERT_EQ(ReportedErrors.size(), 1u);
    EXPECT_TRUE(dialog.memError->isVisible());
    EXPECT_EQ(dialog.memError->Text(), ReportedErrors[0]);
    EXPECT_NE(ReportedErrors[0].find("127.0.0.1"), std::string::npos) << ReportedErrors[0];
    // The next attempt starts with the error cleared.
    Type(pg->PortEdit, "");
    // Run by hand, with no connect after it, to show that starting an attempt alone hides and
    // empties the error box.
    pg->BeforeConnect();
    EXPECT_FALSE(dialog.memError->isVisible());
    EXPECT_EQ(dialog.memError->Text(), "");

    try {
        // Blank text is replaced by "Connect failed.", which is shown and thrown; FAIL() is
        // reached only if nothing is thrown.
        TSwitchableDBLogonUI::WriteError(dialog.memError, "  ");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Connect failed.");
        EXPECT_EQ(dialog.memError->Text(), "Connect failed.");
    }
}

// An error belongs to the attempt that made it: a later attempt the form refuses before it
// connects, and another kind of target, show no error of before.
TEST_F(LogonDialog, AnOldConnectErrorGoesWithTheNextAttemptOrKind) {
    // WriteError shows the error and throws, standing in for a failed attempt without a server.
    TQuorlixLogonForm dialog;
    dialog.show();
    dialog.pgcDB->setCurrentIndex(1);
    ChooseType(dialog, "PostgreSQL");
    auto* pg = dynamic_cast<TPostgresLogonForm*>(dialog.SwitchableUI->CurrentForm());
    ASSERT_NE(pg, nullptr);
    auto failed = [&] { TSwitchableDBLogonUI::WriteError(dialog.memError, "Cannot reach the server."); };
    EXPECT_THROW(failed(), Exception);
    ASSERT_TRUE(dialog.memError->isVisible());
    Type(pg->edServer, "127.0.0.1");
    // 70000 is no port, so the form refuses the attempt before connecting, and starting that
    // attempt already hides the old error.
    Type(pg->PortEdit, "70000");
    QTest::mouseClick(pg->btnConnect, Qt::LeftButton);
    Settle();
    ASSERT_FALSE(Messages().empty());
    EXPECT_NE(Messages().back().find("is not a port"), std::string::npos) << Messages().back();
    EXPECT_FALSE(dialog.memError->isVisible());

    EXPECT_THROW(failed(), Exception);
    // Switching to another target type clears the box as well, text included.
    ChooseType(dialog, "SQLite");
    EXPECT_FALSE(dialog.memError->isVisible());
    EXPECT_EQ(dialog.memError->Text(), "");
}

}  // namespace quorlix::test
