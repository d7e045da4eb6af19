/*
 * ODBC data-source logon form: a DSN combo with a "..." button, the credential rows and a Unicode
 * row. The DSN list is read in InitControls and read again at a drop-down only after the button
 * has set DSNListStale. Load and save map the DSN to the option's Server field.
 */
#include "gui/logon/UODBCLogonForm.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "db/logon/UODBCDBLogonOption.h"
#include "gui/logon/ULogonFormParts.h"
#include "gui/shell/UShellLinks.h"
#include "platform/rtl/UProcess.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UFormUtil.h"

namespace quorlix {

TODBCLogonForm::TODBCLogonForm(QWidget* parent) : TDBLogonForm(parent) {
    setObjectName("ODBCLogonForm");
    setMinimumSize(400, 220);
    auto* body = new QWidget(this);
    TControlGrid grid(body);
    grid.Layout->setContentsMargins(0, 0, 0, 0);
    auto* dsn = new QWidget(body);
    dsn->setObjectName("pnlDSN");
    auto* row = new QHBoxLayout(dsn);
    row->setContentsMargins(0, 0, 0, 0);
    cbbDSN = new TDropDownComboBox(dsn);
    cbbDSN->setObjectName("cbbDSN");
    btnConfigODBC = new QPushButton("...", dsn);
    btnConfigODBC->setObjectName("btnConfigODBC");
    btnConfigODBC->setToolTip("ODBC data sources");
    // Wide enough for "...." plus 16 pixels of padding, so the combo takes the rest of the row.
    btnConfigODBC->setMaximumWidth(btnConfigODBC->fontMetrics().horizontalAdvance("....") + 16);
    row->addWidget(cbbDSN, 1);
    row->addWidget(btnConfigODBC);
    grid.Add("DSN", dsn)->setObjectName("lblDSN");
    Credentials.AddLogonRows(grid);
    Credentials.AddUnicodeRow(grid);
    grid.AddStretch();
    BuildFrame(body);
    connect(btnConfigODBC, &QPushButton::clicked, this,
            [this] { Guarded([this] { btnConfigODBCClick(); }); });
    cbbDSN->OnDropDown = [this] { cbbDSNDropDown(); };
}

void TODBCLogonForm::FillDSNList() {
    // SetItems replaces the list, so the current text is saved first and restored after it. A
    // typed DSN that is missing from the new list is therefore kept.
    const std::string selected = cbbDSN->Text();
    cbbDSN->SetItems(ListOdbcDataSources());
    cbbDSN->SetText(selected);
}

void TODBCLogonForm::InitControls() {
    FillDSNList();
    InitRecentDatabases();
}

void TODBCLogonForm::btnConfigODBCClick() {
    // An empty path means no administrator was found; the fallback opens the file that
    // PrepareUserOdbcIniFile returns.
    const std::string administrator = FindOdbcAdministrator();
    if (!administrator.empty())
        StartDetached(administrator, {});
    else
        OpenUrl(PrepareUserOdbcIniFile());
    DSNListStale = true;
}

void TODBCLogonForm::cbbDSNDropDown() {
    // Without a button press the list read in InitControls is reused.
    if (!DSNListStale) return;
    FillDSNList();
    DSNListStale = false;
}

TKeyControls TODBCLogonForm::KeyControls() const { return Credentials.With({{"Server", cbbDSN}}); }

void TODBCLogonForm::LoadFromOption(TDBLogonOption& o) {
    // The caller must pass a TODBCDBLogonOption; the static_cast does not check this.
    auto& option = static_cast<TODBCDBLogonOption&>(o);
    cbbDSN->SetText(option.Server);
    Credentials.LoadFromOption(option, &option.Username);
}

void TODBCLogonForm::SaveToOption(TDBLogonOption& o) {
    auto& option = static_cast<TODBCDBLogonOption&>(o);
    // Trimmed on save but loaded as it stands.
    option.Server = Trim(cbbDSN->Text());
    Credentials.SaveToOption(option, &option.Username);
}

}  // namespace quorlix
