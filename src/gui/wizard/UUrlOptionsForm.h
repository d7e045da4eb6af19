#pragma once
// TUrlOptionsForm, "Url Options": edits the proxy through which a URL source is fetched. It edits
// the settings it is pointed at (ProxySettings, not owned) and writes them only on OK; with "Use a
// proxy server" unchecked, OK keeps the host, port, user name and password stored before.
// GUI thread only.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace quorlix {

class THttpProxySettings;

class TUrlOptionsForm : public QDialog {
    Q_OBJECT
public:
    explicit TUrlOptionsForm(QWidget* parent = nullptr);

    THttpProxySettings* ProxySettings = nullptr;  // not owned

    // Fills the controls from ProxySettings and shows the dialog modally; true after OK.
    bool ShowOptions();
    void OKButtonClick();

private:
    void UseProxyChange();

    QCheckBox* chkUseProxy;
    QLineEdit* edtProxyHost;
    QLineEdit* edtProxyPort;
    QLineEdit* edtProxyUser;
    QLineEdit* edtProxyPass;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    QPushButton* CloseButton;
    QPushButton* HelpButton;
};

}  // namespace quorlix
