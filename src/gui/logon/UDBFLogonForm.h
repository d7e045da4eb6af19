#pragma once
// TDBFLogonForm: the logon form of a folder of DBF tables, with the DBF format and code page.
#include <vector>

#include "gui/logon/UDBLogonForm.h"
#include "gui/logon/ULogonFormParts.h"

namespace quorlix {

class TDirectoryEdit;
class TPickComboBox;

class TDBFLogonForm : public TDBLogonForm {
    Q_OBJECT
public:
    explicit TDBFLogonForm(QWidget* parent = nullptr);

    static const std::vector<std::string> kFormats;    // "Auto", "dBaseIII", ... (stored with "df")
    static const std::vector<std::string> kCodePages;  // "Default", ... (stored with "dp")

    TDirectoryEdit* edtDbfPath;
    TPickComboBox* cbbDBFFormat;
    TPickComboBox* cbbCodePage;
    TCredentialsPart Credentials;

    // An empty folder gets new tables: their format becomes "dBaseVII".
    void edtDbfPathChange();

protected:
    void InitControls() override { InitRecentDatabases(); }
    TKeyControls KeyControls() const override;
    void LoadFromOption(TDBLogonOption& option) override;
    void SaveToOption(TDBLogonOption& option) override;
};

}  // namespace quorlix
