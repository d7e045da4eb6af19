#pragma once
// TODBCLogonForm: the logon form of an ODBC data source of unixODBC's driver manager.
#include "gui/logon/UDBLogonForm.h"
#include "gui/logon/ULogonFormParts.h"

class QPushButton;

namespace quorlix {

class TODBCLogonForm : public TDBLogonForm {
    Q_OBJECT
public:
    explicit TODBCLogonForm(QWidget* parent = nullptr);

    TDropDownComboBox* cbbDSN;
    QPushButton* btnConfigODBC;
    TCredentialsPart Credentials;
    // The data sources may have changed: read them again at the next drop-down.
    bool DSNListStale = false;

    // The driver manager's data sources, the system ones first.
    void FillDSNList();
    // Opens the graphical ODBC administrator when one is installed, else the user's data-source
    // file in the desktop's editor; the list is read again at the next drop-down.
    void btnConfigODBCClick();
    void cbbDSNDropDown();

protected:
    void InitControls() override;
    TKeyControls KeyControls() const override;
    void LoadFromOption(TDBLogonOption& option) override;
    void SaveToOption(TDBLogonOption& option) override;
};

}  // namespace quorlix
