// The MongoDB logon form offscreen against the MongoDB test servers (one open, one that requires
// authentication): separate options and connection strings, the masked password, the database list.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>

#include "LogonTestEnv.h"
#include "QxSilentServer.h"
#include "db/factory/UMongoObjectFactory.h"
#include "db/logon/UMongoLogon.h"
#include "db/logon/UMongoLogonOption.h"
#include "gui/logon/ULogonFormParts.h"
#include "gui/logon/UMongoLogonForm.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/providers/mongodb/UMongoProvider.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UControls.h"

namespace quorlix::test {

namespace {

// "mongodb://127.0.0.1:1234/" -> host and port.
std::pair<std::string, std::string> HostAndPort(const std::string& uri) {
    std::string rest = uri.substr(uri.find("://") + 3);
    rest = rest.substr(0, rest.find('/'));
    return {rest.substr(0, rest.find(':')), rest.substr(rest.find(':') + 1)};
}

class MongoLogonForm : public TLogonTest {
protected:
    void SetUp() override {
        TLogonTest::SetUp();
        QX_REQUIRE_SERVICE("MONGO");
    }
    void TearDown() override {
        if (gMongoObjectFactory) gMongoObjectFactory->GetMongoLogon().Logoff();
        TLogonTest::TearDown();
    }
    TMongoLogonForm& Form() { return MongoForm(); }
    // Chooses "URI" and types the text (after "Edit" when the memo shows a masked one).
    void UseUri(TMongoLogonForm& form, const std::string& uri) {
        form.rgConnectType->SetItemIndex(1);
        form.rgConnectTypeClick();
        if (form.btnEdit->isVisible() && form.btnEdit->text() == "Edit")
            QTest::mouseClick(form.btnEdit, Qt::LeftButton);
        ASSERT_TRUE(form.memURI->isEnabled());
        form.memURI->SetText(uri);
    }
    // A database of this test with one collection in it, on the open server.
    std::string MakeDatabase() {
        const std::string db = UniqueName("mongoform");
        RunMongoCommandText(ServiceVar("MONGO", "URI"), db,
                            R"({"insert": "items", "documents": [{"a": 1}]})");
        return db;
    }
    std::string AuthUri(const std::string& password, const std::string& database) {
        auto [host, port] = HostAndPort(ServiceVar("MONGO", "AUTH_URI"));
        return "mongodb://" + ServiceVar("MONGO", "USER") + ":" + password + "@" + host + ":" + port + "/" +
               database + "?authSource=admin";
    }
};

}  // namespace

TEST_F(MongoLogonForm, OptionsLogOnToTheOpenServerAndListItsDatabases) {
    const std::string db = MakeDatabase();
    TMongoLogonForm& form = Form();
    EXPECT_TRUE(form.pnlOptions->isVisible());
    EXPECT_FALSE(form.pnlURI->isVisible());
    EXPECT_EQ(form.edServer->text().toStdString(), "localhost");  // no recent logon yet
    auto [host, port] = HostAndPort(ServiceVar("MONGO", "URI"));
    TCountingProxy proxy(host, StrToInt(port));
    Type(form.edServer, "127.0.0.1");
    Type(form.edtPort, IntToStr(proxy.Port));
    Type(form.cbbDatabase, db);
    form.cbbDatabase->showPopup();
    form.cbbDatabase->hidePopup();
    ASSERT_TRUE(ReportedErrors.empty()) << ReportedErrors.front();
    EXPECT_GE(form.cbbDatabase->findText(QString::fromStdString(db)), 0);
    EXPECT_EQ(form.cbbDatabase->currentText().toStdString(), db);
    EXPECT_FALSE(form.Connection()->Connected());
    proxy.Drain();
    const int listed = proxy.Connections();
    form.cbbDatabase->showPopup();  // the same text: not listed again
    form.cbbDatabase->hidePopup();
    proxy.Drain();
    EXPECT_EQ(proxy.Connections(), listed);

    ClickConnect(form);
    ASSERT_TRUE(ConnectErrors.empty()) << ConnectErrors.front();
    EXPECT_EQ(Status(form), "Connected.");
    TUniConnection& c = form.Connection() ? *form.Connection() : gMongoObjectFactory->GetConnection();
    EXPECT_TRUE(c.Connected());
    EXPECT_EQ(c.Database, db);
    EXPECT_EQ(gMongoObjectFactory->GetMongoLogon().GetConnectionDescription(),
              "127.0.0.1:" + IntToStr(proxy.Port) + ":" + db);
}

TEST_F(MongoLogonForm, OptionsWithAuthenticationLogOnAndListTheDatabases) {
    QX_REQUIRE_SERVICE("MONGO_AUTH");
    TMongoLogonForm& form = Form();
    auto [host, port] = HostAndPort(ServiceVar("MONGO", "AUTH_URI"));
    Type(form.edServer, host);
    Type(form.edtPort, port);
    Type(form.Credentials.UserEdit, ServiceVar("MONGO", "USER"));
    Type(form.Credentials.PasswordEdit, ServiceVar("MONGO", "PASSWORD"));
    Type(form.cbbDatabase, "admin");
    form.cbbDatabase->showPopup();
    form.cbbDatabase->hidePopup();
    ASSERT_TRUE(ReportedErrors.empty()) << ReportedErrors.front();
    EXPECT_GE(form.cbbDatabase->count(), 1);
    ClickConnect(form);
    ASSERT_TRUE(ConnectErrors.empty()) << ConnectErrors.front();
    EXPECT_EQ(Status(form), "Connected.");

    Type(form.Credentials.PasswordEdit, "wrong");
    ClickConnect(form);
    EXPECT_EQ(Status(form), "Cannot Connect.");
    ASSERT_EQ(ConnectErrors.size(), 1u);
    EXPECT_FALSE(gMongoObjectFactory->GetMongoLogon().IsConnected());
}

// The options authenticate against the database the form names, or the one "Auth Database"
// gives: a user made in the source database logs on with the field empty, a user of "admin" with
// "admin" in it, and neither the other way round. The field is kept with the logon.
TEST_F(MongoLogonForm, OptionsAuthenticateAgainstTheUsersOwnDatabase) {
    QX_REQUIRE_SERVICE("MONGO_AUTH");
    const std::string own = ServiceVar("MONGO", "DB_USER_DB");
    if (own.empty()) GTEST_SKIP() << "the MongoDB test server has no user of another database";
    TMongoLogonForm& form = Form();
    auto [host, port] = HostAndPort(ServiceVar("MONGO", "AUTH_URI"));
    const struct {
        std::string User, Password, AuthDatabase;
        bool LogsOn;
    } cases[] = {
        {ServiceVar("MONGO", "DB_USER"), ServiceVar("MONGO", "DB_PASSWORD"), "", true},
        {ServiceVar("MONGO", "DB_USER"), ServiceVar("MONGO", "DB_PASSWORD"), "admin", false},
        {ServiceVar("MONGO", "USER"), ServiceVar("MONGO", "PASSWORD"), "admin", true},
        {ServiceVar("MONGO", "USER"), ServiceVar("MONGO", "PASSWORD"), "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.User + " / " + c.AuthDatabase);
        ConnectErrors.clear();
        Type(form.edServer, host);
        Type(form.edtPort, port);
        Type(form.Credentials.UserEdit, c.User);
        Type(form.Credentials.PasswordEdit, c.Password);
        Type(form.cbbDatabase, own);
        Type(form.edAuthDatabase, c.AuthDatabase);
        ClickConnect(form);
        EXPECT_EQ(Status(form), c.LogsOn ? "Connected." : "Cannot Connect.");
        EXPECT_EQ(ConnectErrors.empty(), c.LogsOn);
        if (c.LogsOn) {
            EXPECT_EQ(gMongoObjectFactory->GetMongoLogon().GetLogonOption().AuthDatabase, c.AuthDatabase);
        }
    }
}

// A connection string whose password is not percent-encoded is refused at Connect before the
// client library sees it: neither the message nor the masked text on the screen shows any part of
// the password. A silent server stands for the host: nothing may reach it.
TEST_F(MongoLogonForm, UnencodedPasswordIsRefusedAndShownInNoPart) {
    TSilentServer server;
    TMongoLogonForm& form = Form();
    const std::string host = "127.0.0.1:" + IntToStr(server.Port());
    UseUri(form, "mongodb://u:p@ss:w/rd%@" + host + "/db");
    ClickConnect(form);
    EXPECT_EQ(Status(form), "Cannot Connect.");
    ASSERT_EQ(ConnectErrors.size(), 1u);
    EXPECT_NE(ConnectErrors[0].find("not percent-encoded"), std::string::npos) << ConnectErrors[0];
    for (const char* part : {"ss:w", "w/rd", "rd%", "p@ss"}) {
        EXPECT_EQ(ConnectErrors[0].find(part), std::string::npos) << ConnectErrors[0];
        EXPECT_EQ(form.memURI->Text().find(part), std::string::npos) << form.memURI->Text();
    }
    EXPECT_EQ(server.Accepted(), 0u);
}

TEST_F(MongoLogonForm, ConnectionStringWithAPasswordIsMaskedAfterTheConnect) {
    QX_REQUIRE_SERVICE("MONGO_AUTH");
    TMongoLogonForm& form = Form();
    const std::string password = ServiceVar("MONGO", "PASSWORD");
    const std::string uri = AuthUri(password, "admin");
    UseUri(form, uri);
    EXPECT_TRUE(form.pnlURI->isVisible());
    ClickConnect(form);
    ASSERT_TRUE(ConnectErrors.empty()) << ConnectErrors.front();
    EXPECT_EQ(Status(form), "Connected.");
    // The password is no longer on the screen.
    EXPECT_EQ(form.memURI->Text().find(password), std::string::npos);
    EXPECT_NE(form.memURI->Text().find("<password>"), std::string::npos);
    EXPECT_FALSE(form.memURI->isEnabled());
    EXPECT_EQ(form.btnEdit->text().toStdString(), "Edit");
    QTest::mouseClick(form.btnEdit, Qt::LeftButton);
    EXPECT_EQ(form.memURI->Text(), uri);
    EXPECT_TRUE(form.memURI->isEnabled());
    EXPECT_EQ(form.btnEdit->text().toStdString(), "Hide");
    QTest::mouseClick(form.btnEdit, Qt::LeftButton);
    EXPECT_EQ(form.memURI->Text().find(password), std::string::npos);
    // Showing and masking the text changes nothing of the connection; an edit of it ends it.
    EXPECT_EQ(Status(form), "Connected.");
    QTest::mouseClick(form.btnEdit, Qt::LeftButton);
    form.memURI->SetText(AuthUri(password, "local"));
    EXPECT_EQ(Status(form), "Not Connected.");
    EXPECT_FALSE(gMongoObjectFactory->GetMongoLogon().IsConnected());

    // Not asked to keep the password: the saved logon has none.
    gMongoObjectFactory->GetMongoLogon().Logoff();
    EXPECT_EQ(Form().FullURI, ReplaceAll(uri, password, "<password>"));
    // Asked to: the saved logon keeps it enciphered, out of the URI text, and it comes back masked.
    form.chkSaveURIPassword->setChecked(true);
    UseUri(form, uri);
    ClickConnect(form);
    ASSERT_EQ(Status(form), "Connected.");
    gMongoObjectFactory->GetMongoLogon().Logoff();
    TMongoLogonForm& again = Form();
    EXPECT_EQ(again.rgConnectType->ItemIndex(), 1);
    EXPECT_FALSE(again.memURI->isEnabled());
    EXPECT_EQ(again.memURI->Text().find(password), std::string::npos);
    EXPECT_EQ(again.FullURI, uri);
    for (const auto& e : std::filesystem::directory_iterator(Home.ConfigPath()))
        EXPECT_EQ(ReadWholeFile(e.path().string()).find(password), std::string::npos) << e.path();
    ClickConnect(again);
    EXPECT_EQ(Status(again), "Connected.");
}

TEST_F(MongoLogonForm, WrongPasswordInTheConnectionStringCannotConnect) {
    QX_REQUIRE_SERVICE("MONGO_AUTH");
    TMongoLogonForm& form = Form();
    UseUri(form, AuthUri("not-the-password", "admin"));
    ClickConnect(form);
    EXPECT_EQ(Status(form), "Cannot Connect.");
    ASSERT_EQ(ConnectErrors.size(), 1u);
    EXPECT_EQ(ConnectErrors[0].find("not-the-password"), std::string::npos) << "no password in the message";
}

// The logon works on one database: without one the form asks for it before it connects (instead
// of opening whichever the server lists first), its database list still needs none, and what it
// connected with runs from a session file as it is.
TEST_F(MongoLogonForm, ADatabaseIsAskedForBeforeTheConnect) {
    const std::string db = MakeDatabase();
    auto [host, port] = HostAndPort(ServiceVar("MONGO", "URI"));
    TCountingProxy proxy(host, StrToInt(port));
    const std::string server = "127.0.0.1:" + IntToStr(proxy.Port);
    TMongoLogonForm& form = Form();
    for (const std::string& uri :
         {"mongodb://" + server + "/", "mongodb://" + server, "mongodb://" + server + "/?appname=x"}) {
        UseUri(form, uri);
        ClickConnect(form);
        EXPECT_EQ(LastMessage(),
                  "The URI names no database: write the database after the server, as in "
                  "mongodb://host:port/database.")
            << uri;
        EXPECT_EQ(Status(form), "Not Connected.") << uri;
    }
    form.rgConnectType->SetItemIndex(0);
    form.rgConnectTypeClick();
    Type(form.edServer, "127.0.0.1");
    Type(form.edtPort, IntToStr(proxy.Port));
    Type(form.cbbDatabase, "");
    ClickConnect(form);
    EXPECT_EQ(LastMessage(), "Please choose Database.");
    EXPECT_EQ(Status(form), "Not Connected.");
    EXPECT_FALSE(gMongoObjectFactory->GetMongoLogon().IsConnected());
    proxy.Drain();
    EXPECT_EQ(proxy.Connections(), 0);

    const size_t asked = Messages().size();
    form.cbbDatabase->showPopup();
    form.cbbDatabase->hidePopup();
    ASSERT_TRUE(ReportedErrors.empty()) << ReportedErrors.front();
    EXPECT_EQ(Messages().size(), asked);  // listing needs no database
    const int at = form.cbbDatabase->findText(QString::fromStdString(db));
    ASSERT_GE(at, 0);
    form.cbbDatabase->setCurrentIndex(at);

    UseUri(form, "mongodb://" + server + "/" + db);
    ClickConnect(form);
    ASSERT_TRUE(ConnectErrors.empty()) << ConnectErrors.front();
    EXPECT_EQ(Status(form), "Connected.");
    TMongoLogon& logon = gMongoObjectFactory->GetMongoLogon();
    EXPECT_EQ(logon.GetConnection().Database, db);
    EXPECT_EQ(logon.GetConnectionDescription(), "mongodb://" + server + "/" + db);
    // What a batch file writes of this logon, and a run from it.
    EXPECT_TRUE(logon.GetLogonOption().Validate()) << logon.GetLogonOption().ValidateMessage;
    const std::string session = Dir.File("s.uld");
    logon.GetLogonOption().SaveToIni(session, "SourceDB");
    TMongoLogon run;
    ASSERT_TRUE(run.LogonFromIni(session, "SourceDB"));
    EXPECT_EQ(run.GetConnection().Database, db);
}

// A logon that asks for TLS (a session's UseSSL and SSLCACert, which the form does not show) stays
// encrypted through the window: it reaches our TLS-only test server, which stands for a MongoDB
// server with net.tls.mode requireTLS, and a server without TLS is not spoken to in the clear.
// A port is checked as the logon's file or parameters check it, before anything connects; a good
// one meets the next check (no database chosen).
TEST_F(MongoLogonForm, OptionsRefuseWhatIsNoPortWithTheOptionsMessage) {
    TMongoLogonForm& form = Form();
    Type(form.findChild<QLineEdit*>("edServer"), "127.0.0.1");
    Type(form.findChild<QComboBox*>("cbbDatabase"), "");
    for (const char* port : {"0", "65536", "70000", "27017"}) {
        Type(form.findChild<QLineEdit*>("edtPort"), port);
        ClickConnect(form);
        EXPECT_EQ(LastMessage(), std::string(port) == "27017"
                                     ? std::string("Please choose Database.")
                                     : "\"" + std::string(port) +
                                           "\" is not a port (field \"Port\" of the logon window): a port "
                                           "is a number from 1 to 65535, or empty for the default port.")
            << port;
        EXPECT_EQ(Status(form), "Not Connected.") << port;
        EXPECT_FALSE(gMongoObjectFactory->GetMongoLogon().IsConnected()) << port;
        EXPECT_TRUE(ConnectErrors.empty()) << port;
    }
}

TEST_F(MongoLogonForm, ALogonAskingForTlsStaysEncrypted) {
    QX_REQUIRE_SERVICE("MONGO_TLS");
    TMongoLogonOption& option = gMongoObjectFactory->GetMongoLogon().GetLogonOption();
    option.UseSSL = true;
    option.SSLOption->CACert = ServiceVar("MONGO", "TLS_CA");
    TMongoLogonForm& form = Form();
    form.rgConnectType->SetItemIndex(0);
    form.rgConnectTypeClick();
    const std::string database = UniqueName("mongotls");
    auto [tlsHost, tlsPort] = HostAndPort(ServiceVar("MONGO", "TLS_URI"));
    auto [plainHost, plainPort] = HostAndPort(ServiceVar("MONGO", "URI"));
    const struct {
        std::string Host, Port, Status;
    } cases[] = {{tlsHost, tlsPort, "Connected."}, {plainHost, plainPort, "Cannot Connect."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Host + ":" + c.Port);
        ConnectErrors.clear();
        Type(form.edServer, c.Host);
        Type(form.edtPort, c.Port);
        Type(form.cbbDatabase, database);
        ClickConnect(form);
        EXPECT_EQ(Status(form), c.Status) << (ConnectErrors.empty() ? "" : ConnectErrors.front());
        EXPECT_TRUE(option.UseSSL);
        gMongoObjectFactory->GetMongoLogon().Logoff();
    }
}

TEST_F(MongoLogonForm, ConnectionStringsAreCheckedAndExamplesFilledIn) {
    TMongoLogonForm& form = Form();
    UseUri(form, "  ");
    ClickConnect(form);
    UseUri(form, "postgres://x");
    ClickConnect(form);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Please input URL.", "Please check your URL."}));
    form.cbbExampleURI->setCurrentIndex(1);
    emit form.cbbExampleURI->activated(1);
    EXPECT_EQ(form.memURI->Text(),
              "mongodb://<username>:<password>@localhost,localhost:27018,localhost:27019/?replicaSet=testdb");
    EXPECT_TRUE(form.btnEdit->isHidden());
    for (const char* item :
         {"Standalone", "Replica Set", "Sharded Cluster", "MongoDB Atlas", "SRV (DNS Seed List)"})
        EXPECT_EQ(TMongoLogonForm::ExampleURI(item).rfind("mongodb", 0), 0u) << item;
    form.rgConnectType->SetItemIndex(0);
    form.rgConnectTypeClick();
    Type(form.edServer, "");
    ClickConnect(form);
    EXPECT_EQ(LastMessage(), "Please choose Server.");

    TFakeProgram opener(Dir, "xdg-open");
    form.lblSeeMoreClick();
    EXPECT_EQ(opener.Arguments(), std::string("ran:") + TMongoLogonForm::kConnectionStringManual);
}

}  // namespace quorlix::test
