#pragma once
// TMsSqlLogonForm: the logon form of SQL Server and, in its Azure mode, of Azure SQL (which always
// uses SQL Server authentication and lists only the recent logons of Azure servers).
#include "gui/logon/UDBLogonForm.h"
#include "gui/logon/ULogonFormParts.h"

namespace quorlix {

class TPickComboBox;

class TMsSqlLogonForm : public TDBLogonForm {
    Q_OBJECT
public:
    explicit TMsSqlLogonForm(QWidget* parent = nullptr);

    // Set for "Azure SQL" by the form's creator, before the connection is set.
    bool IsAzure = false;
    // The host suffix of Azure SQL servers.
    static constexpr const char* kAzureHostSuffix = ".database.windows.net";

    QLineEdit* edServer;
    QLineEdit* edtPort;
    TPickComboBox* cbbAuthentication;
    TCredentialsPart Credentials;  // "edUsername", "edPassword"; no Unicode
    TDropDownComboBox* cbbDatabase;
    QCheckBox* chkSSLEncrypt;
    TDatabaseListing Listing;

    void cbbAuthenticationChange();
    void cbbDatabaseDropDown();

protected:
    void InitControls() override;
    // "prDirect", and once more with "prAuto" unless the server refused the login. Windows
    // authentication without a Kerberos ticket is refused before any attempt.
    void DoConnect() override;
    TKeyControls KeyControls() const override;
    void LoadFromOption(TDBLogonOption& option) override;
    void SaveToOption(TDBLogonOption& option) override;
};

}  // namespace quorlix
