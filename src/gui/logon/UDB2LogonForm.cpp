/*
 * Logs on to DB2 through a two-item radio group: either a catalogued database ("Standard") or
 * host, port and database over TCP/IP. The constructor, LoadFromOption and a click on the group
 * all run rgProtocolClick, which shows or hides the host and port rows so they match the selected
 * protocol. One link label opens the CLI driver dialog and another opens the unixODBC page;
 * FormCreate hides the unixODBC link.
 */
#include "gui/logon/UDB2LogonForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "db/logon/UDB2DBLogonOption.h"
#include "gui/logon/UConfigCliDlg.h"
#include "gui/logon/ULogonFormParts.h"
#include "gui/shell/UShellLinks.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UControls.h"

namespace quorlix {

const std::vector<std::string> TDB2LogonForm::kProtocols = {"TCPIP", "Standard"};

namespace {
TDB2DBLogonOption& DB2Option(TDBLogonOption& o) { return static_cast<TDB2DBLogonOption&>(o); }
}  // namespace

TDB2LogonForm::TDB2LogonForm(QWidget* parent) : TDBLogonForm(parent) {
    setObjectName("DB2LogonForm");
    setMinimumSize(400, 330);
    auto* body = new QWidget(this);
    TControlGrid grid(body);
    grid.Layout->setContentsMargins(0, 0, 0, 0);
    rgProtocol = NewTwoColumnRadioGroup(body, "rgProtocol", "Protocol", kProtocols);
    grid.AddWide(rgProtocol);
    edtHostname = NewEdit(body, "edtHostname", "127.0.0.1");
    lblHostname = grid.Add("Host", edtHostname);
    edtPort = NewPortEdit(body, "edtPort", "50000");
    lblPort = grid.Add("Port", edtPort);
    edtServer = NewTypingCombo(body, "edtServer");
    edtServer->setEditText("sample");
    grid.Add("Database", edtServer);
    Credentials.AddLogonRows(grid);
    Credentials.AddUnicodeRow(grid);
    auto* links = new QWidget(body);
    auto* row = new QHBoxLayout(links);
    row->setContentsMargins(0, 0, 0, 0);
    lblConfigCLI = new TLinkLabel("Configure DB2 CLI Driver", links);
    lblConfigCLI->setObjectName("lblConfigCLI");
    lblUnixODBC = new TLinkLabel("Need unixODBC", links);
    lblUnixODBC->setObjectName("lblUnixODBC");
    row->addWidget(lblConfigCLI);
    row->addWidget(lblUnixODBC);
    row->addStretch(1);
    grid.AddWide(links);
    grid.AddStretch();
    BuildFrame(body);
    rgProtocol->OnClick = [this] { rgProtocolClick(); };
    lblConfigCLI->OnClick = [this] { lblConfigCLIClick(); };
    lblUnixODBC->OnClick = [this] { lblUnixODBCClick(); };
    FormCreate();
    rgProtocolClick();
}

void TDB2LogonForm::FormCreate() {
    lblUnixODBC->hide();
    lblConfigCLI->show();
}

bool TDB2LogonForm::TcpIp() const {
    // Matched by substring: "TCPIP" gives true and "Standard" gives false, as would any item
    // without "TCP".
    return SelectedItem(rgProtocol, kProtocols).find("TCP") != std::string::npos;
}

void TDB2LogonForm::rgProtocolClick() {
    const bool tcp = TcpIp();
    // The labels are switched along with the edits, so a Standard logon shows no empty host or
    // port rows.
    for (QWidget* w : std::initializer_list<QWidget*>{edtHostname, lblHostname, edtPort, lblPort})
        w->setVisible(tcp);
}

void TDB2LogonForm::lblConfigCLIClick() {
    TConfigCliDlg dialog(this);
    // The result is not used; a saved folder takes effect through the dialog itself.
    dialog.Execute();
}

void TDB2LogonForm::lblUnixODBCClick() { OpenUrl(kUnixOdbcPage); }

void TDB2LogonForm::InitControls() { InitRecentDatabases(); }

TKeyControls TDB2LogonForm::KeyControls() const {
    // Adds the DB2 keys to the credential keys, so that a problem the option check reports under
    // one of these keys can focus the matching control.
    return Credentials.With(
        {{"Hostname", edtHostname}, {"Port", edtPort}, {"Database", edtServer}, {"Protocol", rgProtocol}});
}

void TDB2LogonForm::LoadFromOption(TDBLogonOption& o) {
    TDB2DBLogonOption& option = DB2Option(o);
    SelectItem(rgProtocol, kProtocols, option.Protocol);
    SetText(edtHostname, option.Hostname);
    SetText(edtPort, option.Port);
    edtServer->SetText(option.Database);
    Credentials.LoadFromOption(option, &option.Username);
    // The rows are refreshed here for the loaded protocol instead of waiting for a click.
    rgProtocolClick();
}

void TDB2LogonForm::SaveToOption(TDBLogonOption& o) {
    TDB2DBLogonOption& option = DB2Option(o);
    option.Protocol = SelectedItem(rgProtocol, kProtocols);
    option.Hostname = TrimmedText(edtHostname);
    option.Port = TrimmedText(edtPort);
    option.Database = Trim(edtServer->Text());
    Credentials.SaveToOption(option, &option.Username);
}

}  // namespace quorlix
