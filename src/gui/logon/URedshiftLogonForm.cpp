#include "gui/logon/URedshiftLogonForm.h"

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
    Credentials.AddLogonRows(grid);
    Credentials.AddHiddenUnicode(body);
    grid.AddStretch();
    BuildFrame(body);
}

bool TRedshiftLogonForm::Validate() {
    if (TrimmedText(edtEndpoint).empty()) return Refuse("Please input End Point.", edtEndpoint);
    QLineEdit* user = Credentials.UserEdit;
    QLineEdit* password = Credentials.PasswordEdit;
    if (TrimmedText(user).empty()) return Refuse("Please input Username.", user);
    if (Text(password).empty()) return Refuse("Please input Password.", password);
    return true;
}

void TRedshiftLogonForm::LoadFromOption(TDBLogonOption& o) {
    auto& option = static_cast<TRedshiftDBLogonOption&>(o);
    SetText(edtEndpoint, option.Endpoint);
    Credentials.LoadFromOption(option, &option.Username);
}

void TRedshiftLogonForm::SaveToOption(TDBLogonOption& o) {
    auto& option = static_cast<TRedshiftDBLogonOption&>(o);
    option.Endpoint = TrimmedText(edtEndpoint);
    Credentials.SaveToOption(option, &option.Username);
}

}  // namespace quorlix
