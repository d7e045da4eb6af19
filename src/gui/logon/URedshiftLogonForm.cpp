#include "gui/logon/URedshiftLogonForm.h"

#include <QCheckBox>
#include <QLineEdit>

#include "db/logon/URedshiftDBLogonOption.h"
#include "gui/logon/ULogonFormParts.h"

namespace quorlix {

TRedshiftLogonForm::TRedshiftLogonForm(QWidget* parent) : TDBLogonForm(parent) {
    setObjectName("RedshiftLogonForm");
    setMinimumSize(420, 220);
    auto* body = new QWidget(this);
    TControlGrid grid(body);
    grid.Layout->setContentsMargins(0, 0, 0, 0);
    edtEndpoint = NewEdit(body, "edtEndpoint");
    edtEndpoint->setPlaceholderText("host:5439/database");
    grid.Add("Endpoint", edtEndpoint);
    edtUsername = NewEdit(body, "edtUsername");
    grid.Add("Username", edtUsername);
    edtPassword = NewPasswordEdit(body, "edtPassword");
    grid.Add("Password", edtPassword);
    chkSavePassword = NewCheckBox(body, "chkSavePassword", "Save Password");
    grid.Add("", chkSavePassword)->setObjectName("lblSavePassword");
    chkUseUnicode = NewCheckBox(body, "chkUseUnicode", "Use Unicode", true);
    chkUseUnicode->hide();
    grid.AddStretch();
    BuildFrame(body);
}

bool TRedshiftLogonForm::Validate() {
    if (TrimmedText(edtEndpoint).empty()) return Refuse("Please input End Point.", edtEndpoint);
    if (TrimmedText(edtUsername).empty()) return Refuse("Please input Username.", edtUsername);
    if (Text(edtPassword).empty()) return Refuse("Please input Password.", edtPassword);
    return true;
}

void TRedshiftLogonForm::LoadFromOption(TDBLogonOption& o) {
    auto& option = static_cast<TRedshiftDBLogonOption&>(o);
    SetText(edtEndpoint, option.Endpoint);
    SetText(edtUsername, option.Username);
    SetText(edtPassword, option.Password);
    chkSavePassword->setChecked(option.SavePassword);
    if (!option.UseUnicode.empty()) SetCheckedText(chkUseUnicode, option.UseUnicode);
}

void TRedshiftLogonForm::SaveToOption(TDBLogonOption& o) {
    auto& option = static_cast<TRedshiftDBLogonOption&>(o);
    option.Endpoint = TrimmedText(edtEndpoint);
    option.Username = TrimmedText(edtUsername);
    option.Password = Text(edtPassword);  // kept as typed
    option.SavePassword = chkSavePassword->isChecked();
    option.UseUnicode = CheckedText(chkUseUnicode);
}

}  // namespace quorlix
