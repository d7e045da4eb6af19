#pragma once
// TMongoLogonForm: the MongoDB page of the logon dialog. The source is given by separate options
// (server, port, user, password, database) or by a connection string; a connection string's
// password is shown only while the user edits it ("Edit"/"Hide"), never after a connect.
#include <string>

#include "gui/logon/UDBLogonForm.h"
#include "gui/logon/ULogonFormParts.h"

class QPushButton;

namespace quorlix {

class TLinkLabel;
class TMemo;
class TMongoLogon;
class TPickComboBox;
class TRadioGroup;

class TMongoLogonForm : public TDBLogonForm {
    Q_OBJECT
public:
    explicit TMongoLogonForm(QWidget* parent = nullptr);
    // A form on the logon's connection and option (its controls filled from the newest recent logon).
    static std::shared_ptr<TMongoLogonForm> Create(TMongoLogon& logon);

    TRadioGroup* rgConnectType;
    QWidget* pnlOptions;
    QLineEdit* edServer;
    QLineEdit* edtPort;
    TCredentialsPart Credentials;  // "edUsername", "edPassword"; no Unicode
    TDropDownComboBox* cbbDatabase;
    QLineEdit* edAuthDatabase;  // the database the user is defined in; empty: cbbDatabase's
    QWidget* pnlURI;
    TPickComboBox* cbbExampleURI;
    TLinkLabel* lblSeeMore;
    QPushButton* btnEdit;
    TMemo* memURI;
    // The connection string's password is kept only when asked for, as in the options.
    QCheckBox* chkSaveURIPassword;

    std::string FullURI;    // the connection string with its real password
    std::string MaskedURI;  // the same with "<password>" in its place
    std::string ListedDatabaseText;
    std::string ListedServer;  // what the database list was read from
    bool DatabasesListed = false;
    bool ListingDatabases = false;  // while the database list is read: no database needed

    void rgConnectTypeClick();
    void btnEditClick();
    void cbbExampleURIChange();
    void lblSeeMoreClick();
    void cbbDatabaseDropDown();
    // The example connection string of an item of cbbExampleURI.
    static std::string ExampleURI(const std::string& item);
    static constexpr const char* kConnectionStringManual =
        "https://www.mongodb.com/docs/manual/reference/connection-string/";

protected:
    void InitControls() override;
    void PrepareConnect() override;
    // The option's check, then a port text the option's number could not hold.
    bool Validate() override;
    // A database, except while the database list is read.
    TLogonCheck LogonCheck() const override;
    TKeyControls KeyControls() const override;
    void LoadFromOption(TDBLogonOption& option) override;
    void SaveToOption(TDBLogonOption& option) override;
    // The connection string counts as the text the memo stands for, masked or whole.
    std::vector<std::string> ConnectionFields() const override;

private:
    bool OptionsMode() const;
    // The connection string the memo stands for: while it shows the masked text, the full one.
    std::string URIText() const;
};

}  // namespace quorlix
