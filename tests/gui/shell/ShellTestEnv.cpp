/*
 * Prepares the shell window tests. One offscreen Qt application is made for the whole test
 * program. Each test then gets a configuration whose web site is a closed local port, a hook that
 * records message boxes, a new TQuorlix and a main window made on first use. TearDown undoes SetUp
 * in reverse order. WhenModal and Settle drive dialogs from the event loop, and the logon helpers
 * give TTestLogonDialog its SQLite target and MongoDB source.
 */
#include "ShellTestEnv.h"

#include <QTimer>

#include "app/UAppConfig.h"
#include "app/USystemUtils.h"
#include "db/factory/UDBLogon.h"
#include "db/factory/UMongoObjectFactory.h"
#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "gui/UGUIAgent.h"
#include "gui/UQuorlixApp.h"
#include "gui/shell/UMainForm.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UStringList.h"
#include "transfer/base/UDBConvertObjectFactory.h"

namespace quorlix::test {

namespace {

class TQtEnvironment : public ::testing::Environment {
public:
    // The 0 keeps a QT_QPA_PLATFORM already set in the environment, and it is set before the
    // application object exists.
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        App = TGUIAgent::CreateApplication();
    }
    void TearDown() override { App.reset(); }
    std::unique_ptr<QApplication> App;
};
const auto* const kQtEnv = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

std::string WithDatabase(const std::string& uri, const std::string& database) {
    size_t hosts = uri.find("://");
    size_t q = uri.find('?');
    std::string head = uri.substr(0, q);
    std::string query = q == std::string::npos ? std::string() : uri.substr(q);
    size_t slash = head.find('/', hosts + 3);
    if (slash != std::string::npos) head.resize(slash);
    return head + "/" + database + query;
}

}  // namespace

void TShellTest::SetUp() {
    WriteAppConfig("WebSite", "http://127.0.0.1:" + std::to_string(THttpTestServer::ClosedPort()));
    WriteAppConfig("ShowTaskListOnLaunch", "0");
    SetProgramParams({});
    TShellPlugins::Reset();
    TTestLogonDialog::Calls = 0;
    // Every message box is recorded and answered with Answer, so a test can change Answer before a
    // question is asked.
    SetMessageHook([this](const TMessageRequest& r) {
        Recorded.push_back(r);
        return Answer;
    });
    App = std::make_unique<TQuorlix>();
}

// The window goes first, and its deferred deletions run before the application object is freed.
void TShellTest::TearDown() {
    MainForm.reset();
    Settle();
    App.reset();
    TShellPlugins::Reset();
    SetMessageHook({});
}

TMainForm& TShellTest::Form(bool activate) {
    if (!MainForm) {
        MainForm = std::make_unique<TMainForm>();
        gMainForm = MainForm.get();
        // Without activate, the first activation counts as already done.
        if (!activate) MainForm->Activated = true;
        MainForm->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(MainForm.get()));
    }
    return *MainForm;
}

std::vector<std::string> TShellTest::Messages() const {
    std::vector<std::string> r;
    for (const auto& m : Recorded) r.push_back(m.Text);
    return r;
}

void TShellTest::WhenModal(std::function<void(QWidget*)> step) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    // The timer stops and queues its own deletion before step runs, so a dialog that step opens,
    // waited for by a nested WhenModal, cannot fire this timer again.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, step] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        QCoreApplication::processEvents();  // the dialog's layout settles first
        step(modal);
    });
    timer->start();
}

void TShellTest::Settle() {
    QCoreApplication::processEvents();
    // Objects queued with deleteLater are deleted here, which processEvents does not do.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void LogonSqliteTarget(const std::string& file) {
    if (!FileExists(file)) WriteWholeFile(file, "");
    auto* proxy = TDBGlobalStore::DestDBObjectFactory;
    proxy->SetDBType("SQLite");
    // The convert factory shares the connection that the proxy holds after switching to SQLite.
    gDBConvertObjectFactory->SetConnection(proxy->GetConnection());
    TStringList params;
    params.Add("sqlite_database=" + file);
    ASSERT_TRUE(proxy->GetDBLogon()->LogonFromParams(params));
}

void LogonMongoSource(const std::string& database) {
    TTempDir dir;
    std::string ini = dir.File("session.uld");
    {
        TIniFile f(ini);
        f.WriteString("SourceDB", "ConnectType", "URI");
        f.WriteString("SourceDB", "URI", WithDatabase(ServiceVar("MONGO", "URI"), database));
    }
    ASSERT_TRUE(gMongoObjectFactory->GetMongoLogon().LogonFromIni(ini, "SourceDB"));
}

bool TTestLogonDialog::Execute() {
    ++Calls;
    // Without Connect the dialog acts as cancelled, and the call is still counted in Calls.
    if (!Connect) return false;
    LogonSqliteTarget(SqliteFile);
    LogonMongoSource(UniqueName("shell"));
    return gMongoObjectFactory->GetMongoLogon().IsConnected();
}

}  // namespace quorlix::test
