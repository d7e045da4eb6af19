#pragma once
// The parts the logon forms are built from: a combo box that tells before it drops down, a grid of
// captioned controls, the credentials rows every form has, the "SSH" and "SSL" pages of the server
// forms, and small text helpers. GUI thread only.
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QWidget;

namespace quorlix {

class TDBLogonOption;
class TFileNameEdit;
class TRadioGroup;
class TSpinEdit;

// A combo box whose OnDropDown runs (guarded) just before its list opens, so the list can be
// filled first.
class TDropDownComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TDropDownComboBox(QWidget* parent = nullptr);
    std::function<void()> OnDropDown;
    void showPopup() override;
    std::string Text() const { return currentText().toStdString(); }
    void SetText(const std::string& text);
    void SetItems(const std::vector<std::string>& items);
};

// Rows of a caption and a control (or a control alone) on a two-column grid.
class TControlGrid {
public:
    explicit TControlGrid(QWidget* parent);
    // The caption's label (named "lbl" + the control's name without its three-letter prefix).
    QLabel* Add(const QString& caption, QWidget* control);
    void AddWide(QWidget* control);
    void AddStretch();
    // The widget the grid lays out, which owns the controls made for it.
    QWidget* ParentWidget() const { return Parent; }
    QGridLayout* Layout;

private:
    QWidget* Parent;
    int Row = 0;
};

QLineEdit* NewEdit(QWidget* parent, const char* name, const QString& text = QString());
// A masked edit ("*" for every character).
QLineEdit* NewPasswordEdit(QWidget* parent, const char* name);
// An edit that takes digits only.
QLineEdit* NewPortEdit(QWidget* parent, const char* name, const QString& text);
QCheckBox* NewCheckBox(QWidget* parent, const char* name, const QString& caption, bool checked = false);
TDropDownComboBox* NewTypingCombo(QWidget* parent, const char* name);
// A radio group of the items laid out side by side, the first selected.
TRadioGroup* NewTwoColumnRadioGroup(QWidget* parent, const char* name, const QString& caption,
                                    const std::vector<std::string>& items);

// Controls by the keys of the logon settings they show (TLogonFault::Key).
using TKeyControls = std::vector<std::pair<std::string, QWidget*>>;

std::string Text(const QLineEdit* edit);
std::string TrimmedText(const QLineEdit* edit);
void SetText(QLineEdit* edit, const std::string& text);
// The check box's state as "True"/"False", and a boolean text to the box.
std::string CheckedText(const QCheckBox* box);
void SetCheckedText(QCheckBox* box, const std::string& text);
// The radio group's selected item text (empty without a choice) and selecting an item by text.
std::string SelectedItem(const TRadioGroup* group, const std::vector<std::string>& items);
void SelectItem(TRadioGroup* group, const std::vector<std::string>& items, const std::string& text);

// The credentials rows of a logon form: the user name (where the kind has one), the password with
// "Save Password" beside it and, where the kind has it, "Use Unicode". The controls are made as
// their rows are added, so a form adds them where its grid (and its tab order) has them. Each kind
// keeps the user name in its own option class: load and save take that field from the form.
class TCredentialsPart {
public:
    // "Username" (unless userName is null), "Password" and the "Save Password" box, named as given.
    void AddLogonRows(TControlGrid& grid, const char* userName = "edtUsername",
                      const char* passwordName = "edtPassword");
    // "Use Unicode", checked at first.
    void AddUnicodeRow(TControlGrid& grid);
    // The same box for a form that does not show it: it carries the option's value, and a logon
    // without one leaves it checked, since nobody could see or set it.
    void AddHiddenUnicode(QWidget* parent);

    QLineEdit* UserEdit = nullptr;  // null without a user row
    QLineEdit* PasswordEdit = nullptr;
    QCheckBox* SavePasswordBox = nullptr;
    QCheckBox* UnicodeBox = nullptr;  // null on a form without it; the option's text is then left alone

    // user: the kind's user name, null exactly when the form has no user row.
    void LoadFromOption(const TDBLogonOption& option, const std::string* user);
    // The user name trimmed, the password as typed, Unicode as "True"/"False".
    void SaveToOption(TDBLogonOption& option, std::string* user) const;
    // controls and the edits of "Username" (where there is one) and "Password".
    TKeyControls With(TKeyControls controls) const;

private:
    bool UnicodeShown = true;
};

// The "SSH" page: the tunnel switch and the SSH server's host, port, user and password.
class TSSHPage {
public:
    explicit TSSHPage(QWidget* page);
    QWidget* Page;
    QCheckBox* chkUseSSH;
    QLineEdit* edSSHHost;
    TSpinEdit* seSSHPort;
    QLineEdit* edSSHUserName;
    QLineEdit* edSSHPassword;
    QCheckBox* chkSSHSavePassword;

    // The tunnel controls are usable exactly while the switch is on.
    void UseSSHChange();
    void LoadFromOption(const TDBLogonOption& option);
    // Host and user trimmed; the password as typed.
    void SaveToOption(TDBLogonOption& option) const;
    // controls and those of "SSHHost", "SSHPort", "SSHUserName" and "SSHPassword".
    TKeyControls With(TKeyControls controls) const;
};

// The "SSL" page: the switch and the three certificate and key files.
class TSSLPage {
public:
    explicit TSSLPage(QWidget* page);
    QWidget* Page;
    QCheckBox* chkUseSSL;
    TFileNameEdit* edtCACert;
    TFileNameEdit* edtCert;
    TFileNameEdit* edtKey;

    void UseSSLChange();
    void LoadFromOption(const TDBLogonOption& option);
    void SaveToOption(TDBLogonOption& option) const;
    // controls with the page's keys: "UseSSL", "SSLCACert", "SSLCert", "SSLKey".
    TKeyControls With(TKeyControls controls) const;
};

}  // namespace quorlix
