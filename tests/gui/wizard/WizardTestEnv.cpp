/*
 * Implements the wizard test fixture. SetUp logs the MongoDB source on to a fresh test database
 * and the target on to an SQLite file in the test folder, and sends guarded errors into Errors.
 * Helpers insert and count documents, run SQL on the target, or log the target on to PostgreSQL or
 * DBF instead. Tests queue steps with Step before calling RunScript, which polls the shared
 * Pending queue from a timer while the entry point runs the event loop.
 */
#include "WizardTestEnv.h"

#include <QPushButton>
#include <QTimer>

#include <chrono>

#include "db/USqlExecutor.h"
#include "db/factory/UDBLogon.h"
#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "db/logon/UMongoCommand.h"
#include "gui/UGUIAgent.h"
#include "gui/shell/UMainFormActions.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UFormUtil.h"
#include "transfer/base/UDBConvertObjectFactory.h"

namespace quorlix::test {

namespace {

// Stands in for the shell's logon dialog so the Logon command needs no input. It logs the SQLite
// target on only when a path was given, always logs the MongoDB source on, and always reports
// success.
class TWizardLogonDialog : public ILogonDialog {
public:
    TWizardLogonDialog(std::string target, std::string mongoDb)
        : Target(std::move(target)), MongoDb(std::move(mongoDb)) {}
    bool Execute() override {
        if (!Target.empty()) LogonSqliteTarget(Target);
        LogonMongoSource(MongoDb);
        return true;
    }
    std::string Target, MongoDb;
};

}  // namespace

void TWizardTest::SetUp() {
    TShellTest::SetUp();
    // Without this, closing the last wizard page would quit the application and end the event
    // loops of later scripts.
    QApplication::setQuitOnLastWindowClosed(false);
    RegisterWizardWindows();
    SetGuardErrorHandler([this](const std::exception& e) { Errors.push_back(e.what()); });
    QX_REQUIRE_SERVICE("MONGO");
    Db = std::make_unique<TMongoTestDatabase>();
    LogonMongoSource(Db->Name);
    TargetFile = Dir.File("target.db");
    LogonSqliteTarget(TargetFile);
}

void TWizardTest::TearDown() {
    // Pages are hidden before the wizard is released, and the wizard is released before the
    // options it was built from.
    for (QWidget* w : VisiblePages()) w->hide();
    Wizard.reset();
    Options.reset();
    TShellTest::TearDown();
    Db.reset();
    // Error handling goes back to the GUI agent's exception display, as outside the fixture.
    SetGuardErrorHandler([](const std::exception& e) {
        if (auto* agent = dynamic_cast<TGUIAgent*>(gUIAgent)) agent->HandleException(e);
    });
}

TConvertWizard& TWizardTest::NewWizard(const std::string& convertType) {
    // The old wizard goes first because it was built from the options that are about to be
    // replaced.
    Wizard.reset();
    Options = TConvertTypeOptions::CreateByName(convertType);
    Wizard = TConvertWizardFactory::NewWizard(*Options);
    return *Wizard;
}

void TWizardTest::Insert(const std::string& collection, const std::string& documentsJson) {
    RunMongo(*Db->Conn,
             "{\"insert\": " + MongoJsonString(collection) + ", \"documents\": " + documentsJson + "}");
}

void TWizardTest::InsertNumbered(const std::string& collection, int n) {
    std::string docs = "[";
    // The comma comes only before the second and later documents; n = 2 gives [{"i": 0, "name":
    // "n0"},{"i": 1, "name": "n1"}].
    for (int i = 0; i < n; ++i) docs += Format("%s{\"i\": %d, \"name\": \"n%d\"}", i ? "," : "", i, i);
    Insert(collection, docs + "]");
}

int64_t TWizardTest::Count(const std::string& collection) {
    // Reads the count from the field n of the count command's reply.
    return RunMongo(*Db->Conn, "{\"count\": " + MongoJsonString(collection) + "}")
        ->FieldByName("n")
        .AsLargeInt();
}

void TWizardTest::Sql(const std::string& statement) {
    ASSERT_TRUE(TDBGlobalStore::DestDBObjectFactory->GetSqlExecutor()->Execute(statement)) << statement;
}

void TWizardTest::LogonPostgres() { LogonPostgres(ServiceVar("PG", "USER"), ServiceVar("PG", "PASSWORD")); }

void TWizardTest::LogonPostgres(const std::string& user, const std::string& password) {
    auto* proxy = TDBGlobalStore::DestDBObjectFactory;
    proxy->SetDBType("PostgreSQL");
    gDBConvertObjectFactory->SetConnection(proxy->GetConnection());
    TStringList p;
    p.Add("postgres_server=" + ServiceVar("PG", "HOST"));
    p.Add("postgres_port=" + ServiceVar("PG", "PORT"));
    p.Add("postgres_username=" + user);
    p.Add("postgres_password=" + password);
    p.Add("postgres_database=" + ServiceVar("PG", "DATABASE"));
    ASSERT_TRUE(proxy->GetDBLogon()->LogonFromParams(p));
}

void TWizardTest::LogonDbf(const std::string& folder) {
    ForceDirectories(folder);
    auto* proxy = TDBGlobalStore::DestDBObjectFactory;
    proxy->SetDBType("DBF");
    gDBConvertObjectFactory->SetConnection(proxy->GetConnection());
    TStringList p;
    p.Add("dbf_database=" + folder);
    ASSERT_TRUE(proxy->GetDBLogon()->LogonFromParams(p));
}

TMainForm& TWizardTest::LoggedOnForm() {
    // A non-SQLite target gets an empty path, so the dialog leaves the PostgreSQL or DBF logon
    // made earlier in place.
    const std::string target = TDBGlobalStore::DestDBObjectFactory->GetDBType() == "SQLite" ? TargetFile : "";
    const std::string mongo = Db->Name;
    TShellPlugins::LogonDialog = [target, mongo](QWidget*) {
        return std::make_unique<TWizardLogonDialog>(target, mongo);
    };
    TMainForm& f = Form();
    f.Actions->actLogon->trigger();
    EXPECT_TRUE(f.Actions->actCollectionToTable->isEnabled());
    return f;
}

void TWizardTest::Step(std::string name, std::function<bool()> ready, std::function<void()> action) {
    Pending.push_back({std::move(name), std::move(ready), std::move(action)});
}

// Any busy cursor counts, whatever page is given.
bool TWizardTest::NavigationBusy(TWizardDlg& page) { return BusyCursorDepth() > 0; }

std::vector<TWizardDlg*> TWizardTest::VisiblePages() {
    std::vector<TWizardDlg*> pages;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = dynamic_cast<TWizardDlg*>(w); p && p->isVisible()) pages.push_back(p);
    return pages;
}

void TWizardTest::Click(QWidget* parent, const char* name) {
    auto* b = parent->findChild<QAbstractButton*>(name);
    ASSERT_NE(b, nullptr) << name;
    ASSERT_TRUE(b->isEnabled()) << name;
    b->click();
}

void TWizardTest::RunScript(const std::function<void()>& start) {
    QTimer poll;
    poll.setInterval(10);
    auto last = std::chrono::steady_clock::now();
    // busy holds back the next step until the deferred action has started.
    bool busy = false;  // a step was handed to its timer and has not started yet
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (busy) return;
        if (Pending.empty()) return;
        // A ready step is taken off the queue and its action is deferred through a zero-length
        // timer. If the action then blocks in a nested event loop, such as a modal dialog, this
        // poll keeps firing and later steps can still run.
        if (Pending.front().Ready()) {
            TStep step = std::move(Pending.front());
            Pending.pop_front();
            Done.push_back(step.Name);
            busy = true;
            // The 20 s limit is counted from the last step that started.
            last = std::chrono::steady_clock::now();
            QTimer::singleShot(0, [&busy, action = std::move(step.Action)] {
                busy = false;
                action();
            });
            return;
        }
        if (std::chrono::steady_clock::now() - last > std::chrono::seconds(20)) {
            ADD_FAILURE() << "script stuck before step \"" << Pending.front().Name << "\"";
            // The queue is cleared and the pages are closed so the wizard ends and start can
            // return.
            Pending.clear();
            for (TWizardDlg* p : VisiblePages()) p->close();
        }
    });
    poll.start();
    // Blocks until the wizard has ended; its event loop is what drives the poll.
    start();
    poll.stop();
    std::string errors;
    for (const std::string& e : Errors) errors += e + "\n";
    EXPECT_TRUE(Pending.empty()) << "steps left, the first: " << (Pending.empty() ? "" : Pending.front().Name)
                                 << "; errors: " << errors;
    EXPECT_TRUE(VisiblePages().empty()) << "wizard pages still shown";
    // Clears the queue so steps left over cannot run in the next script.
    Pending.clear();
}

}  // namespace quorlix::test
