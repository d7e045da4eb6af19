/*
 * Serves both SQL Server and, with IsAzure set, Azure SQL. The authentication choice decides
 * whether the user name, password and save-password controls are usable; in Azure mode
 * InitControls keeps only recent logons naming the Azure host suffix and fixes the choice to SQL
 * Server authentication. LoadFromOption and SaveToOption copy the fields to TMsSqlDBLogonOption,
 * with the port kept as text. DoConnect checks for a Kerberos ticket when the option is not server
 * authentication, connects with the direct provider and retries with the automatic one unless the
 * login was refused. The database list is read through DropDownDatabases with a TMsSqlDBDictionary
 * on the form's connection.
 */
#include "gui/logon/UMsSqlLogonForm.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "db/catalog/UMsSqlDBDictionary.h"
#include "db/logon/UMsSqlDBLogonOption.h"
#include "gui/logon/ULogonFormParts.h"
#include "platform/dac/UUniConnection.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UControls.h"
#include "platform/ui/UFormUtil.h"

namespace quorlix {

namespace {
// Unchecked cast: the option must be the TMsSqlDBLogonOption of the logon the form serves.
TMsSqlDBLogonOption& MsSqlOption(TDBLogonOption& o) { return static_cast<TMsSqlDBLogonOption&>(o); }

// A disabled edit takes the style's disabled (button-face) look.
void SetUsable(QLineEdit* edit, bool usable) { edit->setEnabled(usable); }
}  // namespace

TMsSqlLogonForm::TMsSqlLogonForm(QWidget* parent) : TDBLogonForm(parent) {
    setObjectName("MsSqlLogonForm");
    setMinimumSize(400, 330);
    auto* body = new QWidget(this);
    TControlGrid grid(body);
    grid.Layout->setContentsMargins(0, 0, 0, 0);
    edServer = NewEdit(body, "edServer", "127.0.0.1");
    grid.Add("Server", edServer);
    edtPort = NewEdit(body, "edtPort", "1433");
    grid.Add("Port", edtPort);
    cbbAuthentication = new TPickComboBox(body);
    cbbAuthentication->setObjectName("cbbAuthentication");
    // Index 1 must stay "SQL Server Authentication": cbbAuthenticationChange tests for that index,
    // and LoadFromOption matches the saved text against these items.
    cbbAuthentication->SetItems({"Windows Authentication", "SQL Server Authentication"});
    cbbAuthentication->SetItemIndex(0);
    grid.Add("Authentication", cbbAuthentication);
    Credentials.AddLogonRows(grid, "edUsername", "edPassword");
    cbbDatabase = NewTypingCombo(body, "cbbDatabase");
    cbbDatabase->addItem("master");
    cbbDatabase->setEditText("master");
    grid.Add("Database", cbbDatabase);
    chkSSLEncrypt = NewCheckBox(body, "chkSSLEncrypt", "SSL Encrypt");
    grid.Add("", chkSSLEncrypt)->setObjectName("lblSSLEncrypt");
    grid.AddStretch();
    BuildFrame(body);
    // Run once here so the credential controls start disabled to match the Windows choice, before
    // any index change can signal.
    cbbAuthenticationChange();
    connect(cbbAuthentication, &QComboBox::currentIndexChanged, this,
            [this](int) { Guarded([this] { cbbAuthenticationChange(); }); });
    cbbDatabase->OnDropDown = [this] { cbbDatabaseDropDown(); };
}

void TMsSqlLogonForm::cbbAuthenticationChange() {
    // Only index 1 enables the credentials; Windows authentication and no selection (-1) disable
    // them.
    const bool server = cbbAuthentication->ItemIndex() == 1;
    SetUsable(Credentials.UserEdit, server);
    SetUsable(Credentials.PasswordEdit, server);
    Credentials.SavePasswordBox->setEnabled(server);
}

void TMsSqlLogonForm::InitControls() {
    InitRecentDatabases();
    if (!IsAzure) {
        if (cbbRecentDatabases->count() == 0) edServer->setText("localhost");
        // Re-enabled here because the Azure branch below disables the combo, and the same form may
        // be set up again in the other mode.
        cbbAuthentication->setEnabled(true);
        return;
    }
    // Walks from the last item down so removing one does not shift the items still to be checked.
    for (int i = cbbRecentDatabases->count() - 1; i >= 0; --i)
        if (!cbbRecentDatabases->itemText(i).contains(kAzureHostSuffix)) cbbRecentDatabases->removeItem(i);
    if (cbbRecentDatabases->count() > 0) {
        cbbRecentDatabases->setCurrentIndex(0);
        // The first remaining Azure entry is selected and its logon loaded through
        // RecentDatabaseChange, which may set a Windows authentication; the forced text below
        // overrides it.
        RecentDatabaseChange();
    } else {
        edServer->setText("localhost");
    }
    cbbAuthentication->SetText("SQL Server Authentication");
    cbbAuthenticationChange();
    cbbAuthentication->setEnabled(false);
}

TKeyControls TMsSqlLogonForm::KeyControls() const {
    return Credentials.With({{"Server", edServer},
                             {"Port", edtPort},
                             {"Authentication", cbbAuthentication},
                             {"Database", cbbDatabase}});
}

void TMsSqlLogonForm::LoadFromOption(TDBLogonOption& o) {
    TMsSqlDBLogonOption& option = MsSqlOption(o);
    SetText(edServer, option.Server);
    SetText(edtPort, option.Port);
    int i = cbbAuthentication->findText(QString::fromStdString(option.Authentication));
    // A saved authentication text that is not one of the two items leaves the current choice.
    if (i >= 0) cbbAuthentication->setCurrentIndex(i);
    Credentials.LoadFromOption(option, &option.Username);
    cbbDatabase->SetText(option.Database);
    chkSSLEncrypt->setChecked(option.SSLEncrypt);
    // Called after the credentials are loaded so their enabled state follows the loaded
    // authentication.
    cbbAuthenticationChange();
}

void TMsSqlLogonForm::SaveToOption(TDBLogonOption& o) {
    TMsSqlDBLogonOption& option = MsSqlOption(o);
    option.Server = TrimmedText(edServer);
    option.Port = TrimmedText(edtPort);
    // Saved as the item's text, the form LoadFromOption looks it up by.
    option.Authentication = cbbAuthentication->Text();
    Credentials.SaveToOption(option, &option.Username);
    option.Database = Trim(cbbDatabase->Text());
    option.SSLEncrypt = chkSSLEncrypt->isChecked();
}

void TMsSqlLogonForm::DoConnect() {
    TUniConnection& c = *Connection();
    // The check reads the bound option, not the combo, so it follows the authentication last saved
    // to the option.
    if (!MsSqlOption(*DBLogonOption).IsServerAuthentication() && !KerberosTicketFound())
        throw Exception(kNoKerberosTicketText);
    c.SpecificOptions.SetValue("Provider", "prDirect");
    try {
        c.Connect();
    } catch (const std::exception& e) {
        // A refused login is not tried again: lock-out policies must count one failure per click.
        if (IsMsSqlLoginRefused(e)) throw;
        // Any other failure disconnects, switches the provider to "prAuto" and connects once more;
        // an error from that second attempt propagates.
        c.Disconnect();
        c.SpecificOptions.SetValue("Provider", "prAuto");
        c.Connect();
    }
}

void TMsSqlLogonForm::cbbDatabaseDropDown() {
    // The key adds the authentication text to host, port and user, e.g. "db1:1433:SQL Server
    // Authentication:sa", and the reader returns the names a TMsSqlDBDictionary lists on the
    // form's connection.
    DropDownDatabases(cbbDatabase, Listing,
                      TrimmedText(edServer) + ":" + TrimmedText(edtPort) + ":" + cbbAuthentication->Text() +
                          ":" + TrimmedText(Credentials.UserEdit),
                      [this] {
                          TMsSqlDBDictionary dictionary;
                          dictionary.SetConnection(Connection());
                          return dictionary.GetDatabaseNames();
                      });
}

}  // namespace quorlix
