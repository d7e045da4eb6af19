// The logon forms of the kinds without a server here (SQL Server and Azure SQL, Oracle, DB2),
// tested up to the connection they build, and the DB2 CLI driver dialog.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "LogonTestEnv.h"
#include "app/UAppConfig.h"
#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "db/logon/UMsSqlDBLogonOption.h"
#include "db/logon/UOracleClient.h"
#include "gui/logon/UConfigCliDlg.h"
#include "gui/logon/UDB2LogonForm.h"
#include "gui/logon/ULogonFormParts.h"
#include "gui/logon/UMsSqlLogonForm.h"
#include "gui/logon/UOracleLogonForm.h"
#include "platform/dac/UUniConnection.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UControls.h"
#include "platform/ui/UFileNameEdit.h"

namespace quorlix::test {

namespace {
// The fixture adds no members of its own; it only gives these tests one suite name.
class OtherKindsLogonForms : public TLogonTest {};
}  // namespace

// ---- SQL Server and Azure SQL -------------------------------------------------------------------

TEST_F(OtherKindsLogonForms, SqlServerBuildsItsConnectionAndRetriesOnlyWhatIsNoRefusedLogin) {
    // The form opens on "localhost" with an authentication under which the user edit is disabled;
    // choosing SQL Server Authentication enables it and the save-password box.
    auto& form = TargetFormAs<TMsSqlLogonForm>("SQL Server");
    EXPECT_EQ(form.edServer->text().toStdString(), "localhost");
    EXPECT_FALSE(form.Credentials.UserEdit->isEnabled());
    form.cbbAuthentication->SetText("SQL Server Authentication");
    EXPECT_TRUE(form.Credentials.UserEdit->isEnabled());
    EXPECT_TRUE(form.Credentials.SavePasswordBox->isEnabled());
    // The server is typed with blanks around it and the connection's Server is expected trimmed,
    // while the password below keeps its blanks exactly as typed.
    Type(form.edServer, " 127.0.0.1 ");
    Type(form.edtPort, "1");  // nothing listens there
    Type(form.Credentials.UserEdit, "sa");
    Type(form.Credentials.PasswordEdit, " pass word ");
    Type(form.cbbDatabase, "shop");
    form.chkSSLEncrypt->setChecked(true);
    // The form tries a second way after the first fails, yet a single click still reports exactly
    // one connect error.
    ClickConnect(form);
    EXPECT_EQ(Status(form), "Cannot Connect.");
    ASSERT_EQ(ConnectErrors.size(), 1u);
    // After a failed connect the form still holds the connection it built, so its properties show
    // what was sent.
    TUniConnection& c = *form.Connection();
    EXPECT_EQ(c.ProviderName, "SQL Server");
    EXPECT_EQ(c.Server, "127.0.0.1");
    EXPECT_EQ(c.Port, 1);
    EXPECT_EQ(c.Username, "sa");
    EXPECT_EQ(c.Password, " pass word ");
    EXPECT_EQ(c.Database, "shop");
    // The authentication text maps to the option value "auServer", and the checked SSL box to
    // Encrypt "True".
    EXPECT_EQ(c.SpecificOptions.Values("Authentication"), "auServer");
    EXPECT_EQ(c.SpecificOptions.Values("Encrypt"), "True");
    // The server was not reached at all: the second way was tried.
    EXPECT_EQ(c.SpecificOptions.Values("Provider"), "prAuto");
}

// Told by the server's error number or SQLSTATE that the ODBC driver puts on the error, never by
// its text (no SQL Server here: the errors are built as the provider builds them).
TEST(MsSqlLoginRefused, IsTheServersLoginError) {
    // Each case pairs an error with whether it must count as a refused login.
    struct TCase {
        EDatabaseError Error;
        bool Refused;
    };
    // Error number 18456 counts with SQLSTATE 42000 or 28000, and SQLSTATE 28000 counts even with
    // number 0. Number 20009 with 08001 does not count, and neither does 0 with 08S01.
    const TCase cases[] = {
        {EDatabaseError("[FreeTDS][SQL Server]Login failed for user 'sa'.", "", 18456, "42000"), true},
        {EDatabaseError("[Microsoft][ODBC Driver 18 for SQL Server]Login failed", "", 18456, "28000"), true},
        {EDatabaseError("Authorization refused", "", 0, "28000"), true},
        {EDatabaseError("[FreeTDS][SQL Server]Unable to connect: Adaptive Server is unavailable", "", 20009,
                        "08001"),
         false},
        // The words alone do not make a refused login.
        {EDatabaseError("Login failed for user 'sa' (Msg 18456)", "", 0, "08S01"), false},
    };
    // Streaming what() names the failing case in the test output.
    for (const TCase& c : cases) EXPECT_EQ(IsMsSqlLoginRefused(c.Error), c.Refused) << c.Error.what();
    // A plain Exception carries no error number or SQLSTATE, so even text containing 18456 is not
    // a refused login.
    EXPECT_FALSE(IsMsSqlLoginRefused(Exception("Login failed for user 'sa'. 18456")));
}

// PATH names the empty temporary folder and KRB5CCNAME a FILE: cache that does not exist yet, so
// no ticket can be found.
TEST_F(OtherKindsLogonForms, WindowsAuthenticationWithoutAKerberosTicketSaysSo) {
    TScopedEnv path("PATH", Dir.Path().string());  // no klist
    TScopedEnv cache("KRB5CCNAME", "FILE:" + Dir.File("no_ticket"));
    EXPECT_FALSE(KerberosTicketFound());
    auto& form = TargetFormAs<TMsSqlLogonForm>("SQL Server");
    TCountingProxy proxy("127.0.0.1", 1);
    Type(form.edServer, "127.0.0.1");
    Type(form.edtPort, IntToStr(proxy.Port));
    // The form is left on its default authentication, so the ticket check runs before any connect.
    ClickConnect(form);
    ASSERT_EQ(ConnectErrors.size(), 1u);
    EXPECT_EQ(ConnectErrors[0], kNoKerberosTicketText);
    proxy.Drain();
    EXPECT_EQ(proxy.Connections(), 0);  // no attempt was made
    // With klist still unreachable, a ticket is found once the named FILE: cache exists.
    WriteWholeFile(Dir.File("no_ticket"), "a credential cache");
    EXPECT_TRUE(KerberosTicketFound());
}

// Two logons are saved before any form opens: an on-premises one with Windows Authentication and
// an Azure one with SQL Server Authentication.
TEST_F(OtherKindsLogonForms, AzureModeListsAzureServersOnlyAndUsesServerAuthentication) {
    {
        TMsSqlDBLogonOption o;
        o.InitRecentLogons("");
        o.Server = "onprem.example.com";
        o.Authentication = "Windows Authentication";
        // Recent-logon names take the form user@server:port:database, and the user part is left
        // out where the logon has no user.
        o.SaveLogon("onprem.example.com:1433:master");
        o.Server = "shop.database.windows.net";
        o.Username = "admin";
        o.Authentication = "SQL Server Authentication";
        o.SaveLogon("admin@shop.database.windows.net:1433:master");
    }
    // The Azure SQL form lists only the logon on shop.database.windows.net and loads it. It fixes
    // authentication to SQL Server Authentication and disables the choice.
    auto& azure = TargetFormAs<TMsSqlLogonForm>("Azure SQL");
    EXPECT_TRUE(azure.IsAzure);
    auto* recent = Find<QComboBox>(&azure, "cbbRecentDatabases");
    ASSERT_EQ(recent->count(), 1);
    EXPECT_EQ(recent->itemText(0).toStdString(), "admin@shop.database.windows.net:1433:master");
    EXPECT_EQ(azure.edServer->text().toStdString(), "shop.database.windows.net");
    EXPECT_EQ(azure.cbbAuthentication->Text(), "SQL Server Authentication");
    EXPECT_FALSE(azure.cbbAuthentication->isEnabled());
    EXPECT_TRUE(azure.Credentials.UserEdit->isEnabled());

    // The plain SQL Server form lists both saved logons and lets the authentication be chosen.
    auto& plain = TargetFormAs<TMsSqlLogonForm>("SQL Server");
    EXPECT_FALSE(plain.IsAzure);
    EXPECT_EQ(Find<QComboBox>(&plain, "cbbRecentDatabases")->count(), 2);
    EXPECT_TRUE(plain.cbbAuthentication->isEnabled());
}

// ---- Oracle -------------------------------------------------------------------------------------

TEST_F(OtherKindsLogonForms, OracleTcpIpBuildsTheServerText) {
    // The form starts on the first protocol, which shows the alias combo and hides the server
    // edit.
    auto& form = TargetFormAs<TOracleLogonForm>("Oracle");
    EXPECT_TRUE(form.cbbAliases->isVisible());
    EXPECT_FALSE(form.edtServer->isVisible());
    // Item 1 is "TCP/IP Connect", which hides the aliases and shows the server edit.
    form.rgProtocol->findChild<QAbstractButton*>("rgProtocolItem1")->click();
    EXPECT_FALSE(form.cbbAliases->isVisible());
    EXPECT_TRUE(form.edtServer->isVisible());
    Type(form.edtServer, "db.example.com");
    Type(form.edtPort, "1522");
    Type(form.edtDatabase, "SALES");
    Type(form.Credentials.UserEdit, "scott");
    Type(form.Credentials.PasswordEdit, "tiger");
    // Connect As SYSDBA becomes the ConnectMode option "cmSYSDBA".
    form.cbbConnectAs->SetText("SYSDBA");
    ClickConnect(form);
    // No Oracle client here: the attempt fails with the client's message, no hint for TCP/IP.
    EXPECT_EQ(Status(form), "Cannot Connect.");
    ASSERT_EQ(ConnectErrors.size(), 1u);
    // The "try TCP/IP" hint is added only to OCI failures, as the alias test below shows.
    EXPECT_EQ(ConnectErrors[0].find("You can try with protocol"), std::string::npos);
    TUniConnection& c = *form.Connection();
    // Under TCP/IP the server text joins host, port and service, here "db.example.com:1522:SALES",
    // and Direct is set to True.
    EXPECT_EQ(c.Server, "db.example.com:1522:SALES");
    EXPECT_EQ(c.SpecificOptions.Values("Direct"), "True");
    EXPECT_EQ(c.SpecificOptions.Values("ConnectMode"), "cmSYSDBA");
    EXPECT_EQ(c.Username, "scott");
}

// Each click stops at the first check that fails, so the six clicks leave six messages in this
// order.
TEST_F(OtherKindsLogonForms, OracleChecksItsControlsInOrder) {
    auto& form = TargetFormAs<TOracleLogonForm>("Oracle");
    ClickConnect(form);
    Type(form.Credentials.UserEdit, "scott");
    ClickConnect(form);
    Type(form.Credentials.PasswordEdit, "tiger");
    ClickConnect(form);  // OCI Connect without an alias
    form.cbbAliases->SetText("SALES");
    form.SSH->chkUseSSH->setChecked(true);
    Type(form.SSH->edSSHHost, "gate");
    Type(form.SSH->edSSHUserName, "me");
    Type(form.SSH->edSSHPassword, "pw");
    ClickConnect(form);  // a net service name cannot go through a tunnel
    form.SSH->chkUseSSH->setChecked(false);
    // Index 1 is TCP/IP Connect; the click handler is then run directly so the form applies the
    // switch.
    form.rgProtocol->SetItemIndex(1);
    form.rgProtocolClick();
    Type(form.edtServer, "");
    ClickConnect(form);
    Type(form.edtServer, "db");
    Type(form.edtDatabase, "SALES");
    // "app[scott]" is a proxy-user name, which the last check rejects under TCP/IP.
    Type(form.Credentials.UserEdit, "app[scott]");
    ClickConnect(form);
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{
                  "Please enter Oracle Username", "Please enter Oracle Password",
                  "Please select or input Database", "SSH tunneling needs the protocol \"TCP/IP Connect\".",
                  "Please enter Oracle Server IP", "Only \"OCI Connect\" suport Proxy User"}));
    // None of the clicks got as far as a connect attempt.
    EXPECT_TRUE(ConnectErrors.empty());
}

TEST_F(OtherKindsLogonForms, OracleOciOffersTheClientsAliasesAndHintsAtTcpIp) {
    // The file has a comment line and two entries. The alias list turns "SALES.WORLD" into "SALES"
    // but keeps "HR-DB.EXAMPLE" whole.
    WriteWholeFile(Dir.File("tnsnames.ora"),
                   "# comment\nSALES.WORLD = (DESCRIPTION = (ADDRESS = (HOST = h)))\n"
                   "HR-DB.EXAMPLE = (DESCRIPTION = (ADDRESS = (HOST = h2)))\n");
    // TNS_ADMIN makes the form read this folder's tnsnames.ora, and ORACLE_HOME names a folder
    // that does not exist.
    TScopedEnv tns("TNS_ADMIN", Dir.Path().string());
    TScopedEnv home("ORACLE_HOME", Dir.File("no_home"));
    auto& form = TargetFormAs<TOracleLogonForm>("Oracle");
    ASSERT_EQ(form.cbbAliases->count(), 2);
    EXPECT_EQ(form.cbbAliases->itemText(0).toStdString(), "SALES");
    EXPECT_EQ(form.cbbAliases->itemText(1).toStdString(), "HR-DB.EXAMPLE");
    form.cbbAliases->setCurrentIndex(1);
    Type(form.Credentials.UserEdit, "scott");
    Type(form.Credentials.PasswordEdit, "tiger");
    ClickConnect(form);
    ASSERT_EQ(ConnectErrors.size(), 1u);
    // An OCI failure gets the TCP/IP hint appended after a CR LF.
    EXPECT_NE(ConnectErrors[0].find("\r\nCannot connect. You can try with protocol \"TCP/IP Connect\"."),
              std::string::npos)
        << ConnectErrors[0];
    // Under OCI the connection's Server is the chosen alias as listed.
    EXPECT_EQ(form.Connection()->Server, "HR-DB.EXAMPLE");
}

// ---- DB2 ----------------------------------------------------------------------------------------

TEST_F(OtherKindsLogonForms, Db2StandardHidesAndSkipsHostAndPort) {
    // The first protocol shows host and port, the CLI configuration link is shown and the unixODBC
    // one hidden.
    auto& form = TargetFormAs<TDB2LogonForm>("DB2");
    EXPECT_TRUE(form.edtHostname->isVisible());
    EXPECT_TRUE(form.lblConfigCLI->isVisible());
    EXPECT_FALSE(form.lblUnixODBC->isVisible());
    // An empty hostname fails the first check under this protocol.
    Type(form.edtHostname, "");
    ClickConnect(form);
    EXPECT_EQ(LastMessage(), "Please input Hostname.");
    // (clicked as a button: QTest would take a second click this soon after the first for a double click)
    form.rgProtocol->findChild<QAbstractButton*>("rgProtocolItem1")->click();
    EXPECT_FALSE(form.edtHostname->isVisible());
    EXPECT_FALSE(form.edtPort->isVisible());
    ClickConnect(form);
    EXPECT_EQ(LastMessage(), "Please enter Username.");  // "sample" is the database
    Type(form.Credentials.UserEdit, "db2inst1");
    Type(form.Credentials.PasswordEdit, "secret");
    ClickConnect(form);
    // No DB2 CLI driver here: the connect fails with the provider's message naming the library.
    EXPECT_EQ(Status(form), "Cannot Connect.");
    ASSERT_EQ(ConnectErrors.size(), 1u);
    // Searching for "libdb2" shows that the failure came from the missing driver library and not
    // from the form's checks.
    EXPECT_NE(ConnectErrors[0].find("libdb2"), std::string::npos) << ConnectErrors[0];
    TUniConnection& c = *form.Connection();
    EXPECT_EQ(c.Database, "sample");
    EXPECT_EQ(c.Username, "db2inst1");
}

// The callback runs when the dialog opens modally from the link click, so its checks happen while
// the dialog is shown.
TEST_F(OtherKindsLogonForms, ConfigCliDialogKeepsTheFolder) {
    bool ran = false;
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TConfigCliDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        ran = true;
        EXPECT_EQ(dialog->windowTitle().toStdString(), "Configure DB2 CLI Driver");
        EXPECT_FALSE(dialog->lblDownload->isVisible());
        // Save with an empty folder shows a message and leaves the dialog open; the second Save,
        // after a folder is typed, closes it.
        QTest::mouseClick(dialog->btnSave, Qt::LeftButton);
        EXPECT_EQ(LastMessage(), "Please enter DB2 CLI driver folder.");
        EXPECT_TRUE(dialog->isVisible());
        // The folder goes into the line edit inside the file-name control.
        Type(dialog->edtFolder->Edit(), Dir.File("clidriver"));
        QTest::mouseClick(dialog->btnSave, Qt::LeftButton);
    });
    auto& form = TargetFormAs<TDB2LogonForm>("DB2");
    QTest::mouseClick(form.lblConfigCLI, Qt::LeftButton);
    // If the callback never ran, none of its assertions would have been checked.
    ASSERT_TRUE(ran);
    // The saved folder is stored in the application configuration under CLIDriverFolder.
    EXPECT_EQ(ReadAppConfig("CLIDriverFolder"), Dir.File("clidriver"));

    // A new dialog opens with the stored folder, and Cancel makes Execute return false.
    TConfigCliDlg dialog;
    WhenModal([&](QWidget* modal) {
        auto* d = qobject_cast<TConfigCliDlg*>(modal);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->edtFolder->Directory(), Dir.File("clidriver"));
        QTest::mouseClick(d->btnCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(dialog.Execute());
}

}  // namespace quorlix::test
