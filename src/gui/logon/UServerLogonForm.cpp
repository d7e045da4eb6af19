/*
 * Shared base of the host-and-port logon forms. TServerFormDesign picks the captions and defaults,
 * a database combo or a plain edit, an optional client-library row, and whether the SSH and SSL
 * tabs are visible. Load and save map the controls and both pages to a TServerDBLogonOption. The
 * database drop-down lists names through the subclass's ListDatabaseNames, keyed by the current
 * server, port, user and SSH host.
 */
#include "gui/logon/UServerLogonForm.h"

#include <QCheckBox>
#include <QTabWidget>

#include "db/logon/UServerDBLogonOption.h"
#include "gui/logon/ULogonFormParts.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UFileNameEdit.h"

namespace quorlix {

TServerLogonForm::TServerLogonForm(const TServerFormDesign& design, QWidget* parent)
    : TDBLogonForm(parent), PagesShown(design.PagesShown) {
    setObjectName(design.FormName);
    setMinimumSize(420, 340);
    pgcLogon = new QTabWidget(this);
    pgcLogon->setObjectName("pgcLogon");
    tsLogon = new QWidget(pgcLogon);
    tsLogon->setObjectName("tsLogon");
    TControlGrid grid(tsLogon);
    edServer = NewEdit(tsLogon, "edServer", design.ServerText);
    grid.Add(design.ServerCaption, edServer);
    PortEdit = NewPortEdit(tsLogon, design.PortName, design.PortText);
    grid.Add("Port", PortEdit);
    Credentials.AddLogonRows(grid, "edUsername", "edPassword");
    SetText(Credentials.UserEdit, design.UserText);
    // Exactly one of cbbDatabase and edtDatabase is created; DatabaseText, SetDefaults,
    // KeyControls, LoadFromOption and cbbDatabaseDropDown all branch on cbbDatabase.
    if (design.DatabaseCombo) {
        cbbDatabase = NewTypingCombo(tsLogon, "cbbDatabase");
        grid.Add("Database", cbbDatabase);
        cbbDatabase->OnDropDown = [this] { cbbDatabaseDropDown(); };
    } else {
        edtDatabase = NewEdit(tsLogon, "edtDatabase");
        grid.Add("Database", edtDatabase);
    }
    // Without this row edtClientLibrary stays unset, and KeyControls passes a null control for
    // "ClientLibrary".
    if (design.ClientLibrary) {
        edtClientLibrary = new TFileNameEdit(tsLogon);
        edtClientLibrary->setObjectName("edtClientLibrary");
        grid.Add("Client Library", edtClientLibrary);
    }
    Credentials.AddUnicodeRow(grid);
    grid.AddStretch();
    pgcLogon->addTab(tsLogon, design.PageCaption);

    tsSSH = new QWidget(pgcLogon);
    tsSSH->setObjectName("tsSSH");
    SSH = std::make_unique<TSSHPage>(tsSSH);
    tsSSL = new QWidget(pgcLogon);
    tsSSL->setObjectName("tsSSL");
    SSL = std::make_unique<TSSLPage>(tsSSL);
    pgcLogon->addTab(tsSSH, "SSH");
    pgcLogon->addTab(tsSSL, "SSL");
    // Indices 1 and 2 are the SSH and SSL tabs in addTab order. Hidden tabs are still built, so
    // SSH and SSL are never null.
    pgcLogon->setTabVisible(1, design.PagesShown);
    pgcLogon->setTabVisible(2, design.PagesShown);
    BuildFrame(pgcLogon);
}

TServerLogonForm::~TServerLogonForm() = default;

void TServerLogonForm::chkUseSSHChange() { SSH->UseSSHChange(); }

void TServerLogonForm::chkUseSSLChange() { SSL->UseSSLChange(); }

std::string TServerLogonForm::DatabaseText() const {
    // Trimmed whichever control holds the name.
    return Trim(cbbDatabase ? cbbDatabase->Text() : Text(edtDatabase));
}

void TServerLogonForm::SetDefaults(const std::string& user, const std::string& host,
                                   const std::string& port) {
    SetText(Credentials.UserEdit, user);
    Credentials.PasswordEdit->clear();
    SetText(edServer, host);
    if (cbbDatabase)
        cbbDatabase->SetText("");
    else
        edtDatabase->clear();
    SetText(PortEdit, port);
    // New defaults switch Unicode on.
    Credentials.UnicodeBox->setChecked(true);
}

TLogonCheck TServerLogonForm::LogonCheck() const {
    TLogonCheck check = TDBLogonForm::LogonCheck();
    // Every server form clears the Password flag of the base class's check.
    check.Password = false;
    return check;
}

TKeyControls TServerLogonForm::KeyControls() const {
    QWidget* database = cbbDatabase ? static_cast<QWidget*>(cbbDatabase) : edtDatabase;
    // Without a client-library row the key control is null.
    QWidget* library = edtClientLibrary ? edtClientLibrary->Edit() : nullptr;
    return SSL->With(SSH->With(Credentials.With(
        {{"Server", edServer}, {"Port", PortEdit}, {"Database", database}, {"ClientLibrary", library}})));
}

void TServerLogonForm::LoadFromOption(TDBLogonOption& o) {
    auto& option = static_cast<TServerDBLogonOption&>(o);
    Credentials.LoadFromOption(option, &option.Username);
    SetText(edServer, option.Server);
    SetText(PortEdit, option.Port);
    if (cbbDatabase)
        cbbDatabase->SetText(option.Database);
    else
        SetText(edtDatabase, option.Database);
    SSH->LoadFromOption(option);
    SSL->LoadFromOption(option);
}

void TServerLogonForm::SaveToOption(TDBLogonOption& o) {
    auto& option = static_cast<TServerDBLogonOption&>(o);
    Credentials.SaveToOption(option, &option.Username);
    option.Server = TrimmedText(edServer);
    option.Port = Text(PortEdit);  // digits only, stored as it stands
    option.Database = DatabaseText();
    SSH->SaveToOption(option);
    SSL->SaveToOption(option);
    // Hidden pages take no part in the logon.
    if (!PagesShown) option.UseSSL = false;
}

void TServerLogonForm::cbbDatabaseDropDown() {
    if (!cbbDatabase) return;
    // Example key: "dbhost:3306:root:" without SSH, or "dbhost:3306:root:jump" through SSH host
    // jump. A change to any part gives a different key.
    const std::string server = TrimmedText(edServer) + ":" + Text(PortEdit) + ":" +
                               TrimmedText(Credentials.UserEdit) + ":" +
                               (SSH->chkUseSSH->isChecked() ? TrimmedText(SSH->edSSHHost) : std::string());
    DropDownDatabases(cbbDatabase, Listing, server, [this] { return ListDatabaseNames(); });
}

}  // namespace quorlix
