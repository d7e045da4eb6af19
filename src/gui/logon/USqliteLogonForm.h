#pragma once
// TSqliteLogonForm: the logon form of an SQLite file. As the target it creates a file that does
// not exist yet; with a password it finds the cipher the file was enciphered with.
#include <vector>

#include "gui/logon/UDBLogonForm.h"
#include "gui/logon/ULogonFormParts.h"

namespace quorlix {

class TFileNameEdit;

class TSqliteLogonForm : public TDBLogonForm {
    Q_OBJECT
public:
    explicit TSqliteLogonForm(QWidget* parent = nullptr);

    // The ciphers tried, in order, for a file opened with a password.
    static const std::vector<std::string> kCiphers;

    TFileNameEdit* edtSqliteFile;
    TCredentialsPart Credentials;  // no user name

    // Each cipher in turn until one opens the file; raises the last error otherwise.
    void ConnectWithCipherProbing();

protected:
    void InitControls() override;
    void DoConnect() override;
    TKeyControls KeyControls() const override;
    void CreateDatabaseIfNotExists() override;
    std::string GetConnectErrorHint() override;
    void LoadFromOption(TDBLogonOption& option) override;
    void SaveToOption(TDBLogonOption& option) override;
};

}  // namespace quorlix
