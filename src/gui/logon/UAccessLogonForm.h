#pragma once
// TAccessLogonForm: the logon form of an Access file (".mdb" or ".accdb").
#include "gui/logon/UDBLogonForm.h"
#include "gui/logon/ULogonFormParts.h"

namespace quorlix {

class TFileNameEdit;

class TAccessLogonForm : public TDBLogonForm {
    Q_OBJECT
public:
    explicit TAccessLogonForm(QWidget* parent = nullptr);

    TFileNameEdit* edtAccessFile;
    TCredentialsPart Credentials;

    // The second attempt after the provider's first one failed: a path with a blank ends it with a
    // message (the first attempt's error is then reported); otherwise "Direct" mode.
    void ConnectDirect(const std::string& firstError);

protected:
    void InitControls() override;
    void DoConnect() override;
    TKeyControls KeyControls() const override;
    // A missing file is created (in the format its extension names) before the connect.
    void CreateDatabaseIfNotExists() override;
    std::string GetConnectErrorHint() override;
    void LoadFromOption(TDBLogonOption& option) override;
    void SaveToOption(TDBLogonOption& option) override;
};

}  // namespace quorlix
