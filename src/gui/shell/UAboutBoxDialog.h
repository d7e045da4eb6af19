#pragma once
// The about box and the update dialog.
#include <QDialog>

#include <string>

class QCheckBox;
class QLabel;

namespace quorlix {

class TLinkLabel;

class TAboutBoxDialog : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBoxDialog(QWidget* parent = nullptr);
    QLabel* lblProduct;
    QLabel* lblVersion;
    QLabel* lblCopyright;
    TLinkLabel* lnkHomePage;
};

// The update notice: a header, a notice and a link, "Do not remind me again" and "Close".
class TNotifyUpdateDlg : public QDialog {
    Q_OBJECT
public:
    TNotifyUpdateDlg(QWidget* parent, const std::string& caption, const std::string& header,
                     const std::string& notice, const std::string& link);
    QLabel* lblHeader;
    QLabel* lblNotice;
    TLinkLabel* lnkUpdate;
    QCheckBox* chkNotRemind;
};

}  // namespace quorlix
