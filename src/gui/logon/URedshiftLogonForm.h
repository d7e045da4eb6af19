#pragma once
// TRedshiftLogonForm: the logon form of Amazon Redshift: the endpoint host:port/database, the user
// and the password.
#include "gui/logon/UDBLogonForm.h"
#include "gui/logon/ULogonFormParts.h"

namespace quorlix {

class TRedshiftLogonForm : public TDBLogonForm {
    Q_OBJECT
public:
    explicit TRedshiftLogonForm(QWidget* parent = nullptr);

    QLineEdit* edtEndpoint;
    TCredentialsPart Credentials;  // Unicode not shown

protected:
    void InitControls() override { InitRecentDatabases(); }
    TKeyControls KeyControls() const override;
    void LoadFromOption(TDBLogonOption& option) override;
    void SaveToOption(TDBLogonOption& option) override;
};

}  // namespace quorlix
