#pragma once
// TServerLogonForm: what the MySQL, PostgreSQL and InterBase logon forms share: a first page with
// host, port, user, password, database and Unicode, an "SSH" page for the tunnel and an "SSL" page
// with the certificate files (InterBase hides both).
#include <memory>

#include "gui/logon/UDBLogonForm.h"
#include "gui/logon/ULogonFormParts.h"
#include "platform/rtl/UStringList.h"

class QTabWidget;

namespace quorlix {

class TFileNameEdit;
class TSSHPage;
class TSSLPage;

struct TServerFormDesign {
    const char* FormName;
    const char* PageCaption;    // the first page: "MySQL / MariaDB", "PostgreSQL", ...
    const char* ServerCaption;  // "Host" or "Server"
    const char* ServerText;
    const char* PortName;  // "edPort" or "edtPort"
    const char* PortText;
    const char* UserText;
    bool DatabaseCombo;  // a typing combo cbbDatabase that lists the server's databases, else edtDatabase
    bool PagesShown;     // the "SSH" and "SSL" pages
    bool ClientLibrary;  // the file edit edtClientLibrary
};

class TServerLogonForm : public TDBLogonForm {
    Q_OBJECT
public:
    explicit TServerLogonForm(const TServerFormDesign& design, QWidget* parent = nullptr);
    ~TServerLogonForm() override;

    QTabWidget* pgcLogon;
    QWidget* tsLogon;
    QWidget* tsSSH;
    QWidget* tsSSL;
    QLineEdit* edServer;
    QLineEdit* PortEdit;           // named as the design says
    TCredentialsPart Credentials;  // "edUsername", "edPassword"; the database rows before Unicode
    TDropDownComboBox* cbbDatabase = nullptr;
    QLineEdit* edtDatabase = nullptr;
    TFileNameEdit* edtClientLibrary = nullptr;
    std::unique_ptr<TSSHPage> SSH;
    std::unique_ptr<TSSLPage> SSL;
    TDatabaseListing Listing;

    void chkUseSSHChange();
    void chkUseSSLChange();
    void cbbDatabaseDropDown();
    std::string DatabaseText() const;

protected:
    // No password needed: these servers may trust the user.
    TLogonCheck LogonCheck() const override;
    TKeyControls KeyControls() const override;
    void LoadFromOption(TDBLogonOption& option) override;
    void SaveToOption(TDBLogonOption& option) override;
    bool HasSSHPage() const override { return PagesShown; }
    // The names of the server's databases on the open connection.
    virtual std::unique_ptr<TStringList> ListDatabaseNames() { return nullptr; }
    // Fills the first page when the recent list is empty.
    void SetDefaults(const std::string& user, const std::string& host, const std::string& port);

private:
    bool PagesShown;
};

}  // namespace quorlix
