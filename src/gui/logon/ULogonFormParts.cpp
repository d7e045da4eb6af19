/*
 * Building blocks the logon forms share: a combo box with a drop-down hook, a two-column grid that
 * names each label after its control, small factories for edits, check boxes, combos and radio
 * groups, text conversions between controls and option strings, and three parts (credentials, SSH
 * page, SSL page). Each part creates its controls once, then LoadFromOption and SaveToOption copy
 * the same settings in opposite directions. Each part's With appends its setting keys with their
 * controls, the list a form's Validate uses to find and focus the control of a faulty key. The two
 * pages enable their fields only while their "Use" box is checked.
 */
#include "gui/logon/ULogonFormParts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QRegularExpressionValidator>

#include "db/logon/UDBLogonOption.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UControls.h"
#include "platform/ui/UFileNameEdit.h"
#include "platform/ui/UFormUtil.h"

namespace quorlix {

TDropDownComboBox::TDropDownComboBox(QWidget* parent) : QComboBox(parent) {}

void TDropDownComboBox::showPopup() {
    // The hook runs before the list opens, so items it sets are already there when the width is
    // adjusted to them and the list is shown.
    if (OnDropDown) Guarded(OnDropDown);
    AdjustDropDownWidth(this);
    QComboBox::showPopup();
}

void TDropDownComboBox::SetText(const std::string& text) {
    if (isEditable()) {
        setEditText(QString::fromStdString(text));
    } else {
        // A text that is not among the items makes findText return -1, so no item is selected.
        setCurrentIndex(findText(QString::fromStdString(text)));
    }
}

void TDropDownComboBox::SetItems(const std::vector<std::string>& items) {
    // The text is read before clear so that an editable combo keeps what the user typed while its
    // list is replaced.
    const QString text = currentText();
    clear();
    for (const auto& i : items) addItem(QString::fromStdString(i));
    if (isEditable()) setEditText(text);
}

TControlGrid::TControlGrid(QWidget* parent) : Layout(new QGridLayout(parent)), Parent(parent) {
    // Labels sit in column 0 and controls in column 1, which takes the spare width.
    Layout->setColumnStretch(1, 1);
    Layout->setHorizontalSpacing(10);
}

QLabel* TControlGrid::Add(const QString& caption, QWidget* control) {
    auto* label = new QLabel(caption, Parent);
    QString name = control->objectName();
    // edServer -> lblServer, edtPort -> lblPort, cbbDatabase -> lblDatabase
    int skip = 0;
    while (skip < name.size() && name[skip].isLower()) ++skip;
    label->setObjectName("lbl" + name.mid(skip));
    // The buddy lets the label's mnemonic move focus to the control.
    label->setBuddy(control);
    Layout->addWidget(label, Row, 0);
    Layout->addWidget(control, Row, 1);
    ++Row;
    return label;
}

// Spans both columns, for controls without a label such as the "Use ..." check boxes.
void TControlGrid::AddWide(QWidget* control) { Layout->addWidget(control, Row++, 0, 1, 2); }

// The empty stretching row takes the spare height, keeping the rows above it at the top.
void TControlGrid::AddStretch() { Layout->setRowStretch(Row++, 1); }

QLineEdit* NewEdit(QWidget* parent, const char* name, const QString& text) {
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    return e;
}

QLineEdit* NewPasswordEdit(QWidget* parent, const char* name) {
    QLineEdit* e = NewEdit(parent, name);
    e->setEchoMode(QLineEdit::Password);
    return e;
}

QLineEdit* NewPortEdit(QWidget* parent, const char* name, const QString& text) {
    QLineEdit* e = NewEdit(parent, name, text);
    // Only digits pass, the empty text included; whether the number is a valid port is left to the
    // form's port check.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
    return e;
}

QCheckBox* NewCheckBox(QWidget* parent, const char* name, const QString& caption, bool checked) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    c->setChecked(checked);
    return c;
}

TDropDownComboBox* NewTypingCombo(QWidget* parent, const char* name) {
    auto* c = new TDropDownComboBox(parent);
    c->setObjectName(name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

TRadioGroup* NewTwoColumnRadioGroup(QWidget* parent, const char* name, const QString& caption,
                                    const std::vector<std::string>& items) {
    auto* g = new TRadioGroup(parent);
    g->setObjectName(name);
    g->setTitle(caption);
    // The group's own layout is a column; these groups show their items side by side.
    delete g->layout();
    new QHBoxLayout(g);
    g->SetItems(items);
    g->SetItemIndex(0);
    return g;
}

std::string Text(const QLineEdit* edit) { return edit->text().toStdString(); }

std::string TrimmedText(const QLineEdit* edit) { return Trim(edit->text().toStdString()); }

void SetText(QLineEdit* edit, const std::string& text) { edit->setText(QString::fromStdString(text)); }

std::string CheckedText(const QCheckBox* box) { return box->isChecked() ? "True" : "False"; }

void SetCheckedText(QCheckBox* box, const std::string& text) {
    // Any text StrToBoolDef cannot read, the empty text included, unchecks the box.
    box->setChecked(StrToBoolDef(Trim(text), false));
}

std::string SelectedItem(const TRadioGroup* group, const std::vector<std::string>& items) {
    int i = group->ItemIndex();
    // An index outside the items, such as -1 when nothing is selected, gives the empty string.
    return i >= 0 && i < static_cast<int>(items.size()) ? items[static_cast<size_t>(i)] : std::string();
}

void SelectItem(TRadioGroup* group, const std::vector<std::string>& items, const std::string& text) {
    // A text not among the items leaves the current selection unchanged.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == text) {
            group->SetItemIndex(static_cast<int>(i));
            return;
        }
}

// ---- credentials --------------------------------------------------------------------------------

void TCredentialsPart::AddLogonRows(TControlGrid& grid, const char* userName, const char* passwordName) {
    QWidget* parent = grid.ParentWidget();
    // A null userName leaves out the username row, and UserEdit then stays null; the password row
    // and the save-password box are always added.
    if (userName) {
        UserEdit = NewEdit(parent, userName);
        grid.Add("Username", UserEdit);
    }
    PasswordEdit = NewPasswordEdit(parent, passwordName);
    grid.Add("Password", PasswordEdit);
    SavePasswordBox = NewCheckBox(parent, "chkSavePassword", "Save Password");
    grid.Add("", SavePasswordBox)->setObjectName("lblSavePassword");
}

void TCredentialsPart::AddUnicodeRow(TControlGrid& grid) {
    UnicodeBox = NewCheckBox(grid.ParentWidget(), "chkUseUnicode", "Use Unicode", true);
    grid.Add("", UnicodeBox)->setObjectName("lblUseUnicode");
}

void TCredentialsPart::AddHiddenUnicode(QWidget* parent) {
    UnicodeBox = NewCheckBox(parent, "chkUseUnicode", "Use Unicode", true);
    UnicodeBox->hide();
    // With the box hidden, LoadFromOption only changes it when the option has a value: a logon
    // with an empty UseUnicode keeps the default checked state, and SaveToOption then writes
    // "True".
    UnicodeShown = false;
}

void TCredentialsPart::LoadFromOption(const TDBLogonOption& option, const std::string* user) {
    if (UserEdit && user) SetText(UserEdit, *user);
    SetText(PasswordEdit, option.Password);
    SavePasswordBox->setChecked(option.SavePassword);
    if (UnicodeBox && (UnicodeShown || !option.UseUnicode.empty()))
        SetCheckedText(UnicodeBox, option.UseUnicode);
}

void TCredentialsPart::SaveToOption(TDBLogonOption& option, std::string* user) const {
    if (UserEdit && user) *user = TrimmedText(UserEdit);
    // Unlike the user name, the password is not trimmed, since blanks may belong to it.
    option.Password = Text(PasswordEdit);  // kept as typed
    option.SavePassword = SavePasswordBox->isChecked();
    if (UnicodeBox) option.UseUnicode = CheckedText(UnicodeBox);
}

TKeyControls TCredentialsPart::With(TKeyControls controls) const {
    // The keys are the option's setting keys, so a fault reported for "Username" or "Password"
    // finds its control.
    if (UserEdit) controls.emplace_back("Username", UserEdit);
    controls.emplace_back("Password", PasswordEdit);
    return controls;
}

// ---- SSH page -----------------------------------------------------------------------------------

TSSHPage::TSSHPage(QWidget* page) : Page(page) {
    TControlGrid grid(page);
    chkUseSSH = NewCheckBox(page, "chkUseSSH", "Use SSH Tunneling");
    grid.AddWide(chkUseSSH);
    edSSHHost = NewEdit(page, "edSSHHost");
    grid.Add("SSH Host", edSSHHost);
    seSSHPort = new TSpinEdit(page);
    seSSHPort->setObjectName("seSSHPort");
    seSSHPort->setRange(0, 65535);
    seSSHPort->SetValue(22);
    grid.Add("SSH Port", seSSHPort);
    edSSHUserName = NewEdit(page, "edSSHUserName");
    grid.Add("User name", edSSHUserName);
    edSSHPassword = NewPasswordEdit(page, "edSSHPassword");
    grid.Add("Password", edSSHPassword);
    chkSSHSavePassword = NewCheckBox(page, "chkSSHSavePassword", "Save Password");
    grid.Add("", chkSSHSavePassword)->setObjectName("lblSSHSavePassword");
    grid.AddStretch();
    // The connection uses page as its context, so it ends when the page is destroyed; the call
    // after it sets the fields' enabled state for the initial unchecked box.
    QObject::connect(chkUseSSH, &QCheckBox::toggled, page, [this] { UseSSHChange(); });
    UseSSHChange();
}

void TSSHPage::UseSSHChange() {
    const bool on = chkUseSSH->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{edSSHHost, seSSHPort, edSSHUserName, edSSHPassword,
                                                      chkSSHSavePassword})
        w->setEnabled(on);
}

void TSSHPage::LoadFromOption(const TDBLogonOption& option) {
    chkUseSSH->setChecked(option.UseSSH);
    const TSSHConnectionOption& s = *option.SSHOption;
    SetText(edSSHHost, s.Host);
    // A stored port of 0 or less is shown as the default port 22.
    seSSHPort->SetValue(s.Port > 0 ? s.Port : 22);
    SetText(edSSHUserName, s.UserName);
    SetText(edSSHPassword, s.Password);
    chkSSHSavePassword->setChecked(s.SavePassword);
    // setChecked emits toggled only when the state changes, so the enabled state is set here for
    // the case where it did not.
    UseSSHChange();
}

void TSSHPage::SaveToOption(TDBLogonOption& option) const {
    option.UseSSH = chkUseSSH->isChecked();
    TSSHConnectionOption& s = *option.SSHOption;
    s.Host = TrimmedText(edSSHHost);
    // The spin edit's range keeps the stored port between 0 and 65535.
    s.Port = seSSHPort->Value();
    s.UserName = TrimmedText(edSSHUserName);
    s.Password = Text(edSSHPassword);  // kept as typed
    s.SavePassword = chkSSHSavePassword->isChecked();
}

TKeyControls TSSHPage::With(TKeyControls controls) const {
    // The keys that let a fault in the SSH settings bring this page to the front and focus its
    // field.
    controls.insert(controls.end(), {{"SSHHost", edSSHHost},
                                     {"SSHPort", seSSHPort},
                                     {"SSHUserName", edSSHUserName},
                                     {"SSHPassword", edSSHPassword}});
    return controls;
}

// ---- SSL page -----------------------------------------------------------------------------------

namespace {
TFileNameEdit* NewFileEdit(QWidget* parent, const char* name) {
    auto* e = new TFileNameEdit(parent);
    e->setObjectName(name);
    return e;
}
}  // namespace

TSSLPage::TSSLPage(QWidget* page) : Page(page) {
    TControlGrid grid(page);
    // The caption's trailing blank is the form's own.
    chkUseSSL = NewCheckBox(page, "chkUseSSL", "Use SSL Encryption ");
    grid.AddWide(chkUseSSL);
    edtCACert = NewFileEdit(page, "edtCACert");
    grid.Add("Server CA Certificate", edtCACert);
    edtCert = NewFileEdit(page, "edtCert");
    grid.Add("Client Certificate", edtCert);
    edtKey = NewFileEdit(page, "edtKey");
    grid.Add("Private Client Key", edtKey);
    grid.AddStretch();
    QObject::connect(chkUseSSL, &QCheckBox::toggled, page, [this] { UseSSLChange(); });
    // Sets the file edits' enabled state for the initial unchecked box.
    UseSSLChange();
}

void TSSLPage::UseSSLChange() {
    const bool on = chkUseSSL->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{edtCACert, edtCert, edtKey}) w->setEnabled(on);
}

void TSSLPage::LoadFromOption(const TDBLogonOption& option) {
    chkUseSSL->setChecked(option.UseSSL);
    edtCACert->SetFileName(option.SSLOption->CACert);
    edtCert->SetFileName(option.SSLOption->Cert);
    edtKey->SetFileName(option.SSLOption->Key);
    // As on the SSH page, the enabled state is set directly because setChecked does not signal an
    // unchanged state.
    UseSSLChange();
}

void TSSLPage::SaveToOption(TDBLogonOption& option) const {
    option.UseSSL = chkUseSSL->isChecked();
    // File names as they stand.
    option.SSLOption->CACert = edtCACert->FileName();
    option.SSLOption->Cert = edtCert->FileName();
    option.SSLOption->Key = edtKey->FileName();
}

TKeyControls TSSLPage::With(TKeyControls controls) const {
    // Unlike the SSH page, the "Use" box itself has a key here, so a fault on "UseSSL" focuses the
    // check box.
    controls.insert(
        controls.end(),
        {{"UseSSL", chkUseSSL}, {"SSLCACert", edtCACert}, {"SSLCert", edtCert}, {"SSLKey", edtKey}});
    return controls;
}

}  // namespace quorlix
