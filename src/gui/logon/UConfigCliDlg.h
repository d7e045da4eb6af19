#pragma once
// TConfigCliDlg: "Configure DB2 CLI Driver": the folder of the DB2 CLI driver, kept in the
// application settings and handed to the DB2 provider at once.
#include <QDialog>

class QPushButton;

namespace quorlix {

class TDirectoryEdit;
class TLinkLabel;

class TConfigCliDlg : public QDialog {
    Q_OBJECT
public:
    explicit TConfigCliDlg(QWidget* parent = nullptr);

    TDirectoryEdit* edtFolder;
    TLinkLabel* lblDownload;
    QPushButton* btnSave;
    QPushButton* btnCancel;
    bool Saved = false;

    // Shows the configured folder modally; true when the user saved one.
    bool Execute();
    void btnSaveClick();
    void btnCancelClick();
};

}  // namespace quorlix
