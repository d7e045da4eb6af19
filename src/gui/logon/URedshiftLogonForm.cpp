/*
 * Amazon Redshift logon form: a single endpoint edit and the credential rows, with a Unicode box
 * that is not shown. Load and save map the endpoint and the user to a TRedshiftDBLogonOption.
 */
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
    // The placeholder only shows the expected form; the text is stored trimmed and is not parsed
    // here.
    edtEndpoint->setPlaceholderText("host:5439/database");
    grid.Add("Endpoint", edtEndpoint);
    Credentials.AddLogonRows(grid);
    Credentials.AddHiddenUnicode(body);
    grid.AddStretch();
    BuildFrame(body);
}

// The key controls are the endpoint and the credential controls.
TKeyControls TRedshiftLogonForm::KeyControls() const { return Credentials.With({{"Endpoint", edtEndpoint}}); }

void TRedshiftLogonForm::LoadFromOption(TDBLogonOption& o) {
    // The caller must pass a TRedshiftDBLogonOption; the static_cast does not check this.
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
