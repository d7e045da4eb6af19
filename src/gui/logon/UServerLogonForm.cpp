#include "gui/logon/UServerLogonForm.h"

#include <QCheckBox>
#include <QLineEdit>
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
    edUsername = NewEdit(tsLogon, "edUsername", design.UserText);
    grid.Add("Username", edUsername);
    edPassword = NewPasswordEdit(tsLogon, "edPassword");
    grid.Add("Password", edPassword);
    chkSavePassword = NewCheckBox(tsLogon, "chkSavePassword", "Save Password");
    grid.Add("", chkSavePassword)->setObjectName("lblSavePassword");
    if (design.DatabaseCombo) {
        cbbDatabase = NewTypingCombo(tsLogon, "cbbDatabase");
        grid.Add("Database", cbbDatabase);
        cbbDatabase->OnDropDown = [this] { cbbDatabaseDropDown(); };
    } else {
        edtDatabase = NewEdit(tsLogon, "edtDatabase");
        grid.Add("Database", edtDatabase);
    }
    if (design.ClientLibrary) {
        edtClientLibrary = new TFileNameEdit(tsLogon);
        edtClientLibrary->setObjectName("edtClientLibrary");
        grid.Add("Client Library", edtClientLibrary);
    }
    chkUseUnicode = NewCheckBox(tsLogon, "chkUseUnicode", "Use Unicode", true);
    grid.Add("", chkUseUnicode)->setObjectName("lblUseUnicode");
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
    pgcLogon->setTabVisible(1, design.PagesShown);
    pgcLogon->setTabVisible(2, design.PagesShown);
    BuildFrame(pgcLogon);
}

TServerLogonForm::~TServerLogonForm() = default;

void TServerLogonForm::chkUseSSHChange() { SSH->UseSSHChange(); }

void TServerLogonForm::chkUseSSLChange() { SSL->UseSSLChange(); }

std::string TServerLogonForm::DatabaseText() const {
    return Trim(cbbDatabase ? cbbDatabase->Text() : Text(edtDatabase));
}

void TServerLogonForm::SetDefaults(const std::string& user, const std::string& host,
                                   const std::string& port) {
    SetText(edUsername, user);
    edPassword->clear();
    SetText(edServer, host);
    if (cbbDatabase)
        cbbDatabase->SetText("");
    else
        edtDatabase->clear();
    SetText(PortEdit, port);
    chkUseUnicode->setChecked(true);
}

bool TServerLogonForm::Validate() {
    // A hidden page asks nothing: its tunnel is never used.
    if (!PagesShown) return true;
    return SSH->Validate([this] { pgcLogon->setCurrentWidget(tsSSH); });
}

void TServerLogonForm::LoadFromOption(TDBLogonOption& o) {
    auto& option = static_cast<TServerDBLogonOption&>(o);
    SetText(edUsername, option.Username);
    SetText(edPassword, option.Password);
    chkSavePassword->setChecked(option.SavePassword);
    SetText(edServer, option.Server);
    SetText(PortEdit, option.Port);
    if (cbbDatabase)
        cbbDatabase->SetText(option.Database);
    else
        SetText(edtDatabase, option.Database);
    SetCheckedText(chkUseUnicode, option.UseUnicode);
    SSH->LoadFromOption(option);
    SSL->LoadFromOption(option);
}

void TServerLogonForm::SaveToOption(TDBLogonOption& o) {
    auto& option = static_cast<TServerDBLogonOption&>(o);
    option.Username = TrimmedText(edUsername);
    option.Password = Text(edPassword);  // kept as typed
    option.SavePassword = chkSavePassword->isChecked();
    option.Server = TrimmedText(edServer);
    option.Port = Text(PortEdit);  // digits only, stored as it stands
    option.Database = DatabaseText();
    option.UseUnicode = CheckedText(chkUseUnicode);
    SSH->SaveToOption(option);
    SSL->SaveToOption(option);
    // Hidden pages take no part in the logon.
    if (!PagesShown) option.UseSSL = false;
}

void TServerLogonForm::cbbDatabaseDropDown() {
    if (!cbbDatabase) return;
    const std::string server = TrimmedText(edServer) + ":" + Text(PortEdit) + ":" + TrimmedText(edUsername) +
                               ":" +
                               (SSH->chkUseSSH->isChecked() ? TrimmedText(SSH->edSSHHost) : std::string());
    DropDownDatabases(cbbDatabase, Listing, server, [this] { return ListDatabaseNames(); });
}

}  // namespace quorlix
