// The server logon forms offscreen against the servers scripts/test starts (PostgreSQL, MariaDB,
// Firebird; Redshift's form against PostgreSQL, which speaks its protocol), directly, through a
// counting proxy (one login per click) and through the sshd tunnel with unknown, accepted and
// changed host keys.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include <filesystem>
#include <fstream>

#include "LogonTestEnv.h"
#include "QxHttpTestServer.h"
#include "QxTestDatabase.h"
#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "db/logon/UDBLogonOption.h"
#include "db/logon/UInterbaseDBLogonOption.h"
#include "gui/logon/UInterbaseLogonForm.h"
#include "gui/logon/ULogonFormParts.h"
#include "gui/logon/UMysqlLogonForm.h"
#include "gui/logon/UOracleLogonForm.h"
#include "gui/logon/UPostgresLogonForm.h"
#include "gui/logon/URedshiftLogonForm.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"
#include "platform/net/USSHConnection.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UControls.h"
#include "platform/ui/UFileNameEdit.h"

namespace quorlix::test {

namespace {

// Opens sql on the given connection and returns the first row's first field as text, or an empty
// string when there is no row; the query is closed before returning.
std::string FirstValue(TUniConnection& c, const std::string& sql) {
    TUniQuery q(&c);
    q.SetSQL(sql);
    q.Open();
    std::string v = q.Eof() ? std::string() : q.Fields()[0].AsString();
    q.Close();
    return v;
}

// One server kind: the target type of its form, the service and the names of its controls.
struct TServerCase {
    // The target type name handed to TargetForm.
    const char* DBType;
    // The service prefix used with ServiceVar and QX_REQUIRE_SERVICE, and the name suffix of each
    // instantiated test.
    const char* Service;
    // Object name of the port edit, which differs between forms ("edtPort" against "edPort").
    const char* PortEdit;
    const char* IdentitySql;  // answers the user logged on
};
// gtest then prints a case by its DBType alone.
void PrintTo(const TServerCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.DBType); }

// kListingCases takes the first two entries, so PostgreSQL and MySQL must stay in front.
constexpr TServerCase kServerCases[] = {
    {"PostgreSQL", "PG", "edtPort", "select current_user"},
    {"MySQL", "MYSQL", "edPort", "select substring_index(current_user(), '@', 1)"},
    {"InterBase", "FB", "edPort", "select trim(current_user) from rdb$database"},
};

class ServerLogonForm : public TLogonTest, public ::testing::WithParamInterface<TServerCase> {
protected:
    void SetUp() override {
        TLogonTest::SetUp();
        // Kind is set before the service check so that a missing server skips the right case.
        Kind = GetParam();
        QX_REQUIRE_SERVICE(Kind.Service);
        // Firebird gets a new test database for each test and logs on to its file; the other kinds
        // use the service's DATABASE value.
        if (std::string(Kind.Service) == "FB") Firebird = std::make_unique<TTestDatabase>(kFirebird, "form");
        Database = Firebird ? Firebird->File : ServiceVar(Kind.Service, "DATABASE");
    }
    // Types the service's logon into the form; host and port as given.
    void Fill(TDBLogonForm& form, const std::string& host, int port, const std::string& password) {
        // Controls are found by object name so one helper serves all three forms. The database
        // goes into cbbDatabase where the form has it and into edtDatabase otherwise.
        Type(Find<QLineEdit>(&form, "edServer"), host);
        Type(Find<QLineEdit>(&form, Kind.PortEdit), IntToStr(port));
        Type(Find<QLineEdit>(&form, "edUsername"), ServiceVar(Kind.Service, "USER"));
        Type(Find<QLineEdit>(&form, "edPassword"), password);
        if (auto* combo = form.findChild<QComboBox*>("cbbDatabase"))
            Type(combo, Database);
        else
            Type(Find<QLineEdit>(&form, "edtDatabase"), Database);
    }
    int ServicePort() const { return StrToInt(ServiceVar(Kind.Service, "PORT")); }
    TServerCase Kind{};
    std::unique_ptr<TTestDatabase> Firebird;
    std::string Database;
};

}  // namespace

TEST_P(ServerLogonForm, LogsOnWithOneLoginAndIsListedAmongTheRecentDatabases) {
    // The proxy sits between the form and the server and counts logins, so one click can be
    // checked to log in exactly once.
    TCountingProxy proxy(ServiceVar(Kind.Service, "HOST"), ServicePort());
    TDBLogonForm& form = TargetForm(Kind.DBType);
    // The form is given the proxy's port, so that port also appears in the recent logon's name.
    Fill(form, "127.0.0.1", proxy.Port, ServiceVar(Kind.Service, "PASSWORD"));
    ClickConnect(form);
    ASSERT_TRUE(ConnectErrors.empty()) << ConnectErrors.front();
    EXPECT_EQ(Status(form), "Connected.");
    TUniConnection& c = *form.Connection();
    // The answer is trimmed and lower-cased before comparing, so padding or letter case added by a
    // server does not matter.
    EXPECT_EQ(LowerCase(Trim(FirstValue(c, Kind.IdentitySql))), LowerCase(ServiceVar(Kind.Service, "USER")));
    EXPECT_EQ(c.Database, Database);
    c.Disconnect();
    proxy.Drain();
    EXPECT_EQ(proxy.Logins(), 1);

    // The next use of the form lists the logon and shows it, without the password (not saved).
    TDBLogonForm& again = TargetForm(Kind.DBType);
    auto* recent = Find<QComboBox>(&again, "cbbRecentDatabases");
    ASSERT_EQ(recent->count(), 1);
    EXPECT_EQ(recent->itemText(0).toStdString(),
              ServiceVar(Kind.Service, "USER") + "@127.0.0.1:" + IntToStr(proxy.Port) + ":" + Database);
    EXPECT_EQ(Find<QLineEdit>(&again, "edServer")->text().toStdString(), "127.0.0.1");
    // The password was not saved, so the reopened form leaves it empty.
    EXPECT_EQ(Find<QLineEdit>(&again, "edPassword")->text().toStdString(), "");
}

TEST_P(ServerLogonForm, WrongPasswordFailsOnceWithTheServersMessage) {
    TCountingProxy proxy(ServiceVar(Kind.Service, "HOST"), ServicePort());
    TDBLogonForm& form = TargetForm(Kind.DBType);
    Fill(form, "127.0.0.1", proxy.Port, "not the password");
    ClickConnect(form);
    EXPECT_EQ(Status(form), "Cannot Connect.");
    ASSERT_EQ(ConnectErrors.size(), 1u);
    // The server's own message is reported and is not blank.
    EXPECT_FALSE(Trim(ConnectErrors[0]).empty());
    EXPECT_FALSE(form.Connection()->Connected());
    proxy.Drain();
    // A refused login is not retried: the proxy saw one login.
    EXPECT_EQ(proxy.Logins(), 1) << ConnectErrors[0];
}

TEST_P(ServerLogonForm, SavedPasswordIsStoredEncipheredAndLoadedBack) {
    TDBLogonForm& form = TargetForm(Kind.DBType);
    Fill(form, ServiceVar(Kind.Service, "HOST"), ServicePort(), ServiceVar(Kind.Service, "PASSWORD"));
    Find<QCheckBox>(&form, "chkSavePassword")->setChecked(true);
    ClickConnect(form);
    ASSERT_TRUE(ConnectErrors.empty()) << ConnectErrors.front();
    form.Connection()->Disconnect();
    TDBLogonForm& again = TargetForm(Kind.DBType);
    EXPECT_EQ(Find<QLineEdit>(&again, "edPassword")->text().toStdString(),
              ServiceVar(Kind.Service, "PASSWORD"));
    EXPECT_TRUE(Find<QCheckBox>(&again, "chkSavePassword")->isChecked());
    // Every file in the configuration folder is searched for the plain password.
    bool plainInFile = false;
    for (const auto& e : std::filesystem::directory_iterator(Home.ConfigPath()))
        if (ReadWholeFile(e.path().string()).find(ServiceVar(Kind.Service, "PASSWORD")) != std::string::npos)
            plainInFile = true;
    EXPECT_FALSE(plainInFile);
    ClickConnect(again);
    EXPECT_EQ(Status(again), "Connected.");
}

TEST_P(ServerLogonForm, AChangedFieldEndsTheConnectionItNoLongerNames) {
    TDBLogonForm& form = TargetForm(Kind.DBType);
    // Each call fills the whole form again and connects, asserting that it ends Connected.
    auto connect = [&] {
        Fill(form, ServiceVar(Kind.Service, "HOST"), ServicePort(), ServiceVar(Kind.Service, "PASSWORD"));
        ClickConnect(form);
        ASSERT_TRUE(ConnectErrors.empty()) << ConnectErrors.front();
        ASSERT_EQ(Status(form), "Connected.");
    };
    // Whether to keep the password changes nothing of the connection.
    connect();
    // Toggling save-password leaves the connection open, unlike the fields below.
    Find<QCheckBox>(&form, "chkSavePassword")->click();
    EXPECT_EQ(Status(form), "Connected.");
    EXPECT_TRUE(form.Connection()->Connected());

    const char* database = form.findChild<QComboBox*>("cbbDatabase") ? "cbbDatabase" : "edtDatabase";
    // For each field the test reconnects, then appends "9" and expects the connection to end.
    for (const char* field : {"edServer", Kind.PortEdit, "edUsername", "edPassword", database}) {
        connect();
        auto* line = form.findChild<QLineEdit*>(field);
        // A database combo is edited through its line edit.
        if (!line) line = Find<QComboBox>(&form, field)->lineEdit();
        ASSERT_NE(line, nullptr) << field;
        // The cursor moves to the end without selecting, so the key appends instead of replacing
        // the text.
        line->end(false);
        QTest::keyClicks(line, "9");
        EXPECT_EQ(Status(form), "Not Connected.") << field;
        EXPECT_FALSE(form.Connection()->Connected()) << field;
    }
    connect();
    // The Unicode option also ends the connection.
    Find<QCheckBox>(&form, "chkUseUnicode")->click();
    EXPECT_EQ(Status(form), "Not Connected.");
    EXPECT_FALSE(form.Connection()->Connected());
}

// Each instantiated test is named after its case's service.
INSTANTIATE_TEST_SUITE_P(Servers, ServerLogonForm, ::testing::ValuesIn(kServerCases),
                         [](const auto& info) { return std::string(info.param.Service); });

// ---- database drop-downs ------------------------------------------------------------------------

class DatabaseDropDown : public ServerLogonForm {};

TEST_P(DatabaseDropDown, ListsTheServersDatabasesAgainOnlyWhenTheServerOrTextChanges) {
    // Two proxies on different ports to the same server look like two servers to the form.
    TCountingProxy first(ServiceVar(Kind.Service, "HOST"), ServicePort());
    TCountingProxy second(ServiceVar(Kind.Service, "HOST"), ServicePort());
    TDBLogonForm& form = TargetForm(Kind.DBType);
    Fill(form, "127.0.0.1", first.Port, ServiceVar(Kind.Service, "PASSWORD"));
    auto* combo = Find<TDropDownComboBox>(&form, "cbbDatabase");
    // Opening the popup makes the form list the server's databases; the typed database stays
    // current.
    combo->showPopup();
    combo->hidePopup();
    ASSERT_TRUE(ReportedErrors.empty()) << ReportedErrors.front();
    EXPECT_GE(combo->findText(QString::fromStdString(Database)), 0);
    EXPECT_EQ(combo->currentText().toStdString(), Database);
    EXPECT_FALSE(form.Connection()->Connected());  // listed, then closed
    combo->showPopup();
    combo->hidePopup();
    first.Drain();
    // PostgreSQL lists once in total; MySQL logs in once more on the second drop-down, so it ends
    // at 2.
    const int afterTwo = first.Logins();
    EXPECT_EQ(afterTwo, std::string(Kind.DBType) == "MySQL" ? 2 : 1)  // MySQL moves to a database once
        << "the second drop-down lists nothing";
    // Another port is another server: its list is read.
    Type(Find<QLineEdit>(&form, Kind.PortEdit), IntToStr(second.Port));
    combo->showPopup();
    combo->hidePopup();
    second.Drain();
    EXPECT_GE(second.Logins(), 1);
    EXPECT_EQ(first.Logins(), afterTwo);
}

// Only PostgreSQL and MySQL are used, the forms that have the cbbDatabase drop-down this test
// finds.
const TServerCase kListingCases[] = {kServerCases[0], kServerCases[1]};
INSTANTIATE_TEST_SUITE_P(Servers, DatabaseDropDown, ::testing::ValuesIn(kListingCases),
                         [](const auto& info) { return std::string(info.param.Service); });

// The pick is the first name that is not a system database. When all are system databases the
// first is picked, and an empty list gives "".
TEST(MysqlDefaultDatabase, SkipsTheSystemDatabases) {
    auto pick = [](std::vector<std::string> names) {
        TStringList list;
        for (const auto& n : names) list.Add(n);
        return TMysqlLogonForm::PickDefaultDatabase(list);
    };
    EXPECT_EQ(pick({"information_schema", "mysql", "performance_schema", "shop"}), "shop");
    EXPECT_EQ(pick({"information_schema", "mysql", "performance_schema"}), "information_schema");
    EXPECT_EQ(pick({}), "");
}

// The fixture is shared by the MySQL, Firebird and Redshift form tests below.
class MysqlForm : public TLogonTest {
protected:
    // Types the host, the port and the service's user and password into a server kind's form.
    void TypeLogon(TServerLogonForm& form, const std::string& host, int port, const char* service) {
        Type(form.edServer, host);
        Type(form.PortEdit, IntToStr(port));
        Type(form.Credentials.UserEdit, ServiceVar(service, "USER"));
        Type(form.Credentials.PasswordEdit, ServiceVar(service, "PASSWORD"));
    }
};

// With no database typed, the form connects and then moves to a database that is not a system one,
// and shows it in the combo.
TEST_F(MysqlForm, WithoutADatabaseEndsOnAUserDatabase) {
    QX_REQUIRE_SERVICE("MYSQL");
    auto& form = TargetFormAs<TMysqlLogonForm>("MySQL");
    Type(form.edServer, ServiceVar("MYSQL", "HOST"));
    Type(form.PortEdit, ServiceVar("MYSQL", "PORT"));
    Type(form.Credentials.UserEdit, ServiceVar("MYSQL", "USER"));
    Type(form.Credentials.PasswordEdit, ServiceVar("MYSQL", "PASSWORD"));
    Type(form.cbbDatabase, "");
    ClickConnect(form);
    ASSERT_TRUE(ConnectErrors.empty()) << ConnectErrors.front();
    TUniConnection& c = *form.Connection();
    EXPECT_FALSE(c.Database.empty());
    for (const char* system : {"information_schema", "mysql", "performance_schema"})
        EXPECT_NE(c.Database, system);
    EXPECT_EQ(FirstValue(c, "select database()"), c.Database);
    EXPECT_EQ(form.cbbDatabase->currentText().toStdString(), c.Database);
}

// "localhost" with a port is the server at that port (by TCP), not the client's default socket.
TEST_F(MysqlForm, LocalhostWithAPortReachesThatPort) {
    QX_REQUIRE_SERVICE("MYSQL");
    TCountingProxy proxy(ServiceVar("MYSQL", "HOST"), StrToInt(ServiceVar("MYSQL", "PORT")));
    auto& form = TargetFormAs<TMysqlLogonForm>("MySQL");
    // "localhost" is given the proxy's port; the single login the proxy counts shows the form
    // connected by TCP to that port.
    TypeLogon(form, "localhost", proxy.Port, "MYSQL");
    Type(form.cbbDatabase, ServiceVar("MYSQL", "DATABASE"));
    ClickConnect(form);
    ASSERT_TRUE(ConnectErrors.empty()) << ConnectErrors.front();
    EXPECT_EQ(Status(form), "Connected.");
    EXPECT_EQ(FirstValue(*form.Connection(), "select database()"), ServiceVar("MYSQL", "DATABASE"));
    form.Connection()->Disconnect();
    proxy.Drain();
    EXPECT_EQ(proxy.Logins(), 1);

    // A port with nothing listening, which the form's error must name.
    const int closed = THttpTestServer::ClosedPort();
    Type(form.PortEdit, IntToStr(closed));
    ClickConnect(form);
    EXPECT_EQ(Status(form), "Cannot Connect.");
    ASSERT_EQ(ConnectErrors.size(), 1u);
    // The error names the way tried, as in "(tried TCP localhost:N)".
    EXPECT_NE(ConnectErrors[0].find("(tried TCP localhost:" + IntToStr(closed) + ")"), std::string::npos)
        << ConnectErrors[0];
}

// Without a database the Firebird client would open a local file named after the server: the form
// asks for it first, as for the other fields it needs; a client library must be one of the kind's.
TEST_F(MysqlForm, FirebirdAsksForTheDatabaseAndItsOwnClientLibrary) {
    QX_REQUIRE_SERVICE("FB");
    TCountingProxy proxy(ServiceVar("FB", "HOST"), StrToInt(ServiceVar("FB", "PORT")));
    auto& form = TargetFormAs<TInterbaseLogonForm>("InterBase");
    TypeLogon(form, "127.0.0.1", proxy.Port, "FB");
    // A database of blanks counts as none.
    Type(form.edtDatabase, "  ");
    ClickConnect(form);
    EXPECT_EQ(LastMessage(), "Please enter Database.");
    EXPECT_EQ(Status(form), "Not Connected.");

    const TTestDatabase firebird(kFirebird, "form");
    const std::string database = firebird.File;
    Type(form.edtDatabase, database);
    // A library whose file name matches neither pattern is rejected before any connect: the proxy
    // sees no connection.
    form.edtClientLibrary->SetFileName(Dir.File("fbclient.so"));
    ClickConnect(form);
    EXPECT_EQ(LastMessage(), "The client library \"" + Dir.File("fbclient.so") +
                                 "\" is not loaded: its file name is none of the client libraries "
                                 "libfbclient.so*, libgds.so*.");
    EXPECT_EQ(Status(form), "Not Connected.");
    proxy.Drain();
    EXPECT_EQ(proxy.Connections(), 0);

    // An empty library name lets the form use its default and connect.
    form.edtClientLibrary->SetFileName("");
    ClickConnect(form);
    ASSERT_TRUE(ConnectErrors.empty()) << ConnectErrors.front();
    EXPECT_EQ(Status(form), "Connected.");
    form.Connection()->Disconnect();
}

TEST_F(MysqlForm, RedshiftFormLogsOnThroughItsEndpoint) {
    QX_REQUIRE_SERVICE("PG");
    auto& form = TargetFormAs<TRedshiftLogonForm>("Redshift");
    // The endpoint "host:port/database" is split into the connection's Server, Port and Database.
    Type(form.edtEndpoint,
         ServiceVar("PG", "HOST") + ":" + ServiceVar("PG", "PORT") + "/" + ServiceVar("PG", "DATABASE"));
    Type(form.Credentials.UserEdit, ServiceVar("PG", "USER"));
    ClickConnect(form);
    // The password is required before any connect is tried.
    EXPECT_EQ(LastMessage(), "Please input Password.");
    Type(form.Credentials.PasswordEdit, ServiceVar("PG", "PASSWORD"));
    ClickConnect(form);
    ASSERT_TRUE(ConnectErrors.empty()) << ConnectErrors.front();
    EXPECT_EQ(Status(form), "Connected.");
    TUniConnection& c = *form.Connection();
    EXPECT_EQ(c.Server, ServiceVar("PG", "HOST"));
    EXPECT_EQ(IntToStr(c.Port), ServiceVar("PG", "PORT"));
    EXPECT_EQ(c.Database, ServiceVar("PG", "DATABASE"));
}

// ---- through the SSH tunnel ---------------------------------------------------------------------

namespace {

class TunnelForm : public TLogonTest {
protected:
    void SetUp() override {
        TLogonTest::SetUp();
        QX_REQUIRE_SERVICE("SSH");
        // Tunnel tests need a password login on the SSH server and are skipped without one.
        if (ServiceVar("SSH", "PASSWORD").empty())
            GTEST_SKIP() << "the SSH test server has no password login";
    }
    std::string KnownHosts() const { return Home.ConfigPath() + "ssh_known_hosts"; }
    // The file is overwritten with one line, "[host]:port " followed by the given key line.
    void StoreKey(const std::string& keyLine) {
        std::filesystem::create_directories(Home.ConfigPath());
        std::ofstream(KnownHosts()) << "[" << ServiceVar("SSH", "HOST") << "]:" << ServiceVar("SSH", "PORT")
                                    << " " << keyLine << "\n";
    }
    // The server form's own page, then the "SSH" page with the test server's logon.
    void FillTunnel(QWidget* form) {
        // Checking UseSSH first makes the SSH fields editable, as the page test below shows.
        Find<QCheckBox>(form, "chkUseSSH")->setChecked(true);
        Type(Find<QLineEdit>(form, "edSSHHost"), ServiceVar("SSH", "HOST"));
        Find<TSpinEdit>(form, "seSSHPort")->SetValue(StrToInt(ServiceVar("SSH", "PORT")));
        Type(Find<QLineEdit>(form, "edSSHUserName"), ServiceVar("SSH", "USER"));
        Type(Find<QLineEdit>(form, "edSSHPassword"), ServiceVar("SSH", "PASSWORD"));
    }
    void FillServer(TServerLogonForm& form, const char* service) {
        Type(form.edServer, ServiceVar(service, "HOST"));
        Type(form.PortEdit, ServiceVar(service, "PORT"));
        Type(form.Credentials.UserEdit, ServiceVar(service, "USER"));
        Type(form.Credentials.PasswordEdit, ServiceVar(service, "PASSWORD"));
        Type(form.cbbDatabase, ServiceVar(service, "DATABASE"));
        FillTunnel(&form);
    }
};

}  // namespace

TEST_F(TunnelForm, UnknownKeyIsShownAndStoredOnlyWhenAccepted) {
    QX_REQUIRE_SERVICE("PG");
    auto& form = TargetFormAs<TPostgresLogonForm>("PostgreSQL");
    FillServer(form, "PG");
    // Answer is what the question dialog replies; here the key is declined.
    Answer = false;  // the user declines the key
    ClickConnect(form);
    ASSERT_EQ(Questions().size(), 1u);
    EXPECT_EQ(Questions()[0],
              "The authenticity of server can not be verified.\r\nFingerprint for the key received "
              "from server: " +
                  ServiceVar("SSH", "FINGERPRINT") +
                  ".\r\nKey length: 256 bits.\r\nAre you sure you want to continue connecting?");
    EXPECT_EQ(Status(form), "Cannot Connect.");
    ASSERT_EQ(ConnectErrors.size(), 1u);
    EXPECT_NE(ConnectErrors[0].find("was not accepted"), std::string::npos) << ConnectErrors[0];
    // A declined key is not written to the known-hosts file.
    EXPECT_EQ(ReadWholeFile(KnownHosts()).find("ssh-ed25519"), std::string::npos);

    Answer = true;
    ClickConnect(form);
    ASSERT_EQ(Questions().size(), 2u);
    // The second click adds a question but no connect error.
    ASSERT_EQ(ConnectErrors.size(), 1u) << ConnectErrors.back();
    EXPECT_EQ(Status(form), "Connected.");
    TUniConnection& c = *form.Connection();
    // The connection goes to the tunnel's local end, while the server reports its own real port.
    EXPECT_EQ(c.Server, "127.0.0.1");
    EXPECT_EQ(c.Port, form.SSHConnection->LocalPort);
    EXPECT_EQ(FirstValue(c, "select inet_server_port()"), ServiceVar("PG", "PORT"));
    EXPECT_NE(ReadWholeFile(KnownHosts()).find(ServiceVar("SSH", "HOSTKEY")), std::string::npos);

    // A key accepted once is not asked about again.
    ClickConnect(form);
    EXPECT_EQ(Questions().size(), 2u);
    EXPECT_EQ(Status(form), "Connected.");
}

TEST_F(TunnelForm, ChangedKeyIsRefusedWithoutAQuestion) {
    QX_REQUIRE_SERVICE("MYSQL");
    // A key line unlike the server's is stored, so the connect is refused without asking.
    StoreKey("ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIEm2XyE1t6KJYUmz2aCq1Vb1tT8qk3kYkSg2f0a3GQ1h");
    auto& form = TargetFormAs<TMysqlLogonForm>("MySQL");
    FillServer(form, "MYSQL");
    ClickConnect(form);
    EXPECT_TRUE(Questions().empty());
    EXPECT_EQ(Status(form), "Cannot Connect.");
    ASSERT_EQ(ConnectErrors.size(), 1u);
    EXPECT_NE(ConnectErrors[0].find("differs from the key stored for it"), std::string::npos)
        << ConnectErrors[0];
    EXPECT_FALSE(form.SSHConnection->IsTunnelOpen());
}

TEST_F(TunnelForm, AcceptedKeyLetsMysqlThroughAndTheLogonRemembersTheTunnel) {
    QX_REQUIRE_SERVICE("MYSQL");
    // The server's own key is stored, so no question is asked.
    StoreKey(ServiceVar("SSH", "HOSTKEY"));
    auto& form = TargetFormAs<TMysqlLogonForm>("MySQL");
    FillServer(form, "MYSQL");
    ClickConnect(form);
    ASSERT_TRUE(ConnectErrors.empty()) << ConnectErrors.front();
    EXPECT_TRUE(Questions().empty());
    TUniConnection& c = *form.Connection();
    // The port reported by the server shows the traffic reached the real MySQL through the tunnel.
    EXPECT_EQ(FirstValue(c, "select @@port"), ServiceVar("MYSQL", "PORT"));
    c.Disconnect();
    auto& again = TargetFormAs<TMysqlLogonForm>("MySQL");
    EXPECT_TRUE(again.SSH->chkUseSSH->isChecked());
    EXPECT_EQ(again.SSH->edSSHHost->text().toStdString(), ServiceVar("SSH", "HOST"));
    // A tunneled logon's name starts with "SSH " and uses the SSH host in place of the database
    // host.
    EXPECT_EQ(Find<QComboBox>(&again, "cbbRecentDatabases")->itemText(0).toStdString(),
              "SSH " + ServiceVar("MYSQL", "USER") + "@" + ServiceVar("SSH", "HOST") + ":" +
                  ServiceVar("MYSQL", "PORT") + ":" + ServiceVar("MYSQL", "DATABASE"));
}

TEST_F(TunnelForm, SshChecksBringTheirPageToTheFront) {
    auto& form = TargetFormAs<TPostgresLogonForm>("PostgreSQL");
    form.SSH->chkUseSSH->setChecked(true);
    ClickConnect(form);
    EXPECT_EQ(LastMessage(), "Please input SSH Host Address.");
    // A failed SSH check switches the tab control to the SSH page.
    EXPECT_EQ(form.pgcLogon->currentWidget(), form.tsSSH);
    Type(form.SSH->edSSHHost, "127.0.0.1");
    Type(form.SSH->edSSHUserName, "someone");
    ClickConnect(form);
    EXPECT_EQ(LastMessage(), "Please input SSH Password.");
    // A password of blanks is a password (kept as typed).
    Type(form.SSH->edSSHPassword, "  ");
    form.SSH->chkUseSSH->setChecked(false);
    // Unchecking UseSSH disables the SSH fields again.
    EXPECT_FALSE(form.SSH->edSSHHost->isEnabled());
}

TEST_F(TunnelForm, HiddenSshPageNeverOpensATunnel) {
    QX_REQUIRE_SERVICE("FB");
    const TTestDatabase firebird(kFirebird, "form");
    const std::string database = firebird.File;
    {
        // A saved logon that says UseSSH, to a tunnel that could not even be opened.
        TInterbaseDBLogonOption o;
        o.Server = ServiceVar("FB", "HOST");
        o.Port = ServiceVar("FB", "PORT");
        o.Username = ServiceVar("FB", "USER");
        o.Password = ServiceVar("FB", "PASSWORD");
        o.SavePassword = true;
        o.Database = database;
        o.UseSSH = true;
        o.SSHOption->Host = "127.0.0.1";
        // Port 1 makes the saved tunnel impossible to open, so a connect shows whether it was
        // tried.
        o.SSHOption->Port = 1;
        o.InitRecentLogons("");
        o.SaveLogon("saved with ssh");
    }
    auto& form = TargetFormAs<TInterbaseLogonForm>("InterBase");
    // Tab 1 is the SSH page, which the InterBase form hides.
    EXPECT_FALSE(form.pgcLogon->isTabVisible(1));
    ClickConnect(form);
    ASSERT_TRUE(ConnectErrors.empty()) << ConnectErrors.front();
    EXPECT_EQ(Status(form), "Connected.");
    // The form connects directly, ignores the saved UseSSH and clears it in its logon option.
    EXPECT_FALSE(form.SSHConnection->IsTunnelOpen());
    EXPECT_EQ(form.Connection()->Server, ServiceVar("FB", "HOST"));
    EXPECT_FALSE(form.DBLogonOption->UseSSH);
    form.Connection()->Disconnect();
}

TEST_F(TunnelForm, OracleForwardsToThePortOfItsServerText) {
    StoreKey(ServiceVar("SSH", "HOSTKEY"));
    auto& form = TargetFormAs<TOracleLogonForm>("Oracle");
    // Index 1 is TCP/IP Connect, the protocol a tunnel needs.
    form.rgProtocol->SetItemIndex(1);
    form.rgProtocolClick();
    Type(form.edtServer, "db.internal");
    Type(form.edtPort, "1600");
    Type(form.edtDatabase, "SALES");
    Type(form.Credentials.UserEdit, "scott");
    Type(form.Credentials.PasswordEdit, "tiger");
    FillTunnel(&form);
    ClickConnect(form);
    // No Oracle client here: the connect fails after the tunnel was opened to db.internal:1600.
    EXPECT_EQ(Status(form), "Cannot Connect.");
    // The tunnel's destination is the typed server and port.
    EXPECT_EQ(form.SSHConnection->DestHost, "db.internal");
    EXPECT_EQ(form.SSHConnection->DestPort, 1600);
    EXPECT_EQ(form.Connection()->Server, "127.0.0.1:" + IntToStr(form.SSHConnection->LocalPort) + ":SALES");
}

}  // namespace quorlix::test
