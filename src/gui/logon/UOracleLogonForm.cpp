/*
 * Oracle logon form with two protocols. "OCI Connect" shows only the alias combo, filled from the
 * client's TNS names. "TCP/IP Connect" shows the server, port and SID edits. Load, save and the
 * key controls all follow TcpIpConnect, so the protocol has to be set before the fields that
 * depend on it. DoConnect first opens any SSH tunnel and rewrites the connection's server text.
 * Over TCP/IP it then tries the plain address and falls back to the ":sn=" and ":sid=" forms.
 */
#include "gui/logon/UOracleLogonForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include "db/logon/UOracleClient.h"
#include "db/logon/UOracleDBLogonOption.h"
#include "gui/logon/ULogonFormParts.h"
#include "platform/dac/UUniConnection.h"
#include "platform/net/USSHConnection.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UControls.h"

namespace quorlix {

// Order matters: TcpIpConnect takes index 1 as "TCP/IP Connect".
const std::vector<std::string> TOracleLogonForm::kProtocols = {"OCI Connect", "TCP/IP Connect"};
// Index 0, "Normal", is the fallback when a stored mode is not in this list.
const std::vector<std::string> TOracleLogonForm::kConnectModes = {"Normal",    "SYSOPER", "SYSDBA", "SYSASM",
                                                                  "SYSBACKUP", "SYSDG",   "SYSKM"};

namespace {

TOracleDBLogonOption& OracleOption(TDBLogonOption& o) { return static_cast<TOracleDBLogonOption&>(o); }

// host ":" port ":" SID of a server text; port "1521" and SID "ORCL" when missing.
struct TOracleAddress {
    std::string Host, Port, Sid;
};
// Examples: "dbhost:1522:XE" gives dbhost, 1522, XE; "dbhost" gives dbhost, 1521, ORCL;
// "dbhost::XE" gives dbhost, 1521, XE. Any further colons stay in the SID.
TOracleAddress SplitServer(const std::string& server) {
    TOracleAddress a;
    size_t first = server.find(':');
    // With no colon, substr(0, npos) takes the whole text as the host.
    a.Host = server.substr(0, first);
    if (first != std::string::npos) {
        size_t second = server.find(':', first + 1);
        a.Port =
            server.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
        if (second != std::string::npos) a.Sid = server.substr(second + 1);
    }
    if (a.Port.empty()) a.Port = "1521";
    if (a.Sid.empty()) a.Sid = "ORCL";
    return a;
}

}  // namespace

TOracleLogonForm::TOracleLogonForm(QWidget* parent) : TDBLogonForm(parent) {
    setObjectName("OracleLogonForm");
    setMinimumSize(430, 400);
    pgcLogon = new QTabWidget(this);
    pgcLogon->setObjectName("pgcLogon");
    tsOracle = new QWidget(pgcLogon);
    tsOracle->setObjectName("tsOracle");
    TControlGrid grid(tsOracle);
    rgProtocol = NewTwoColumnRadioGroup(tsOracle, "rgProtocol", "Protocol", kProtocols);
    grid.AddWide(rgProtocol);
    lblProtocolHint = new QLabel(
        "\"OCI Connect\" needs the Oracle client installed.\n"
        "\"TCP/IP Connect\" does not need the Oracle client.",
        tsOracle);
    lblProtocolHint->setObjectName("lblProtocolHint");
    grid.AddWide(lblProtocolHint);
    edtServer = NewEdit(tsOracle, "edtServer", "127.0.0.1");
    edtServer->setToolTip("Server hostname or IP");
    lblServer = grid.Add("Server", edtServer);
    edtPort = NewPortEdit(tsOracle, "edtPort", "1521");
    lblPort = grid.Add("Port", edtPort);
    // The alias list and the SID edit share the "Database" row; the protocol shows one of them.
    auto* database = new QWidget(tsOracle);
    auto* row = new QHBoxLayout(database);
    row->setContentsMargins(0, 0, 0, 0);
    cbbAliases = NewTypingCombo(database, "cbbAliases");
    edtDatabase = NewEdit(database, "edtDatabase");
    edtDatabase->setToolTip("SID");
    row->addWidget(cbbAliases, 1);
    row->addWidget(edtDatabase, 1);
    grid.Add("Database", database)->setObjectName("lblDatabase");
    Credentials.AddLogonRows(grid);
    cbbConnectAs = new TPickComboBox(tsOracle);
    cbbConnectAs->setObjectName("cbbConnectAs");
    cbbConnectAs->SetItems(kConnectModes);
    cbbConnectAs->SetItemIndex(0);
    grid.Add("Connect as", cbbConnectAs);
    Credentials.AddUnicodeRow(grid);
    grid.AddStretch();
    pgcLogon->addTab(tsOracle, "Oracle");
    tsSSH = new QWidget(pgcLogon);
    tsSSH->setObjectName("tsSSH");
    SSH = std::make_unique<TSSHPage>(tsSSH);
    pgcLogon->addTab(tsSSH, "SSH");
    BuildFrame(pgcLogon);
    rgProtocol->OnClick = [this] { rgProtocolClick(); };
    // Called once so the visible rows match the protocol chosen by default.
    rgProtocolClick();
}

TOracleLogonForm::~TOracleLogonForm() = default;

bool TOracleLogonForm::TcpIpConnect() const { return rgProtocol->ItemIndex() == 1; }

void TOracleLogonForm::rgProtocolClick() {
    // The "Database" label stays in both modes; only the edit or combo under it changes.
    const bool tcp = TcpIpConnect();
    for (QWidget* w : std::initializer_list<QWidget*>{edtServer, lblServer, edtPort, lblPort, edtDatabase})
        w->setVisible(tcp);
    cbbAliases->setVisible(!tcp);
}

void TOracleLogonForm::chkUseSSHChange() { SSH->UseSSHChange(); }

void TOracleLogonForm::InitControls() {
    TStringList aliases;
    GetTnsNamesAliases(aliases);
    std::vector<std::string> items;
    for (size_t i = 0; i < aliases.Count(); ++i) items.push_back(aliases[i]);
    cbbAliases->SetItems(items);
    QApplication::processEvents();
    InitRecentDatabases();
}

TKeyControls TOracleLogonForm::KeyControls() const {
    // The key "Database" control follows the protocol shown.
    QWidget* database = TcpIpConnect() ? static_cast<QWidget*>(edtDatabase) : cbbAliases;
    return SSH->With(Credentials.With(
        {{"Server", edtServer}, {"Port", edtPort}, {"Database", database}, {"Protocol", rgProtocol}}));
}

std::string TOracleLogonForm::GetConnectErrorHint() {
    // OCI errors get a hint about TCP/IP, since that protocol needs no client.
    if (TcpIpConnect()) return std::string();
    return "\r\nCannot connect. You can try with protocol \"TCP/IP Connect\".";
}

void TOracleLogonForm::LoadFromOption(TDBLogonOption& o) {
    TOracleDBLogonOption& option = OracleOption(o);
    Credentials.LoadFromOption(option, &option.Username);
    // The protocol is loaded first because the TcpIpConnect branch below reads it. In OCI mode the
    // TCP/IP edits keep their previous text.
    SelectItem(rgProtocol, kProtocols, option.Protocol);
    if (TcpIpConnect()) {
        SetText(edtServer, option.Server);
        SetText(edtPort, option.Port);
        SetText(edtDatabase, option.Database);
    } else {
        cbbAliases->SetText(option.Database);
    }
    int mode = cbbConnectAs->findText(QString::fromStdString(option.Mode));
    cbbConnectAs->setCurrentIndex(mode >= 0 ? mode : 0);
    SSH->LoadFromOption(option);
    // Re-applies row visibility for the loaded protocol.
    rgProtocolClick();
}

void TOracleLogonForm::SaveToOption(TDBLogonOption& o) {
    TOracleDBLogonOption& option = OracleOption(o);
    Credentials.SaveToOption(option, &option.Username);
    option.Protocol = SelectedItem(rgProtocol, kProtocols);
    if (TcpIpConnect()) {
        option.Server = TrimmedText(edtServer);
        option.Port = Text(edtPort);
        option.Database = TrimmedText(edtDatabase);
    } else {
        option.Database = cbbAliases->Text();  // the alias as it stands
        // An OCI logon stores no server or port, so stale TCP/IP values are not saved with it.
        option.Server.clear();
        option.Port.clear();
    }
    option.Mode = cbbConnectAs->Text();
    SSH->SaveToOption(option);
}

void TOracleLogonForm::OpenSSHTunnel() {
    // Does nothing unless the option asks for SSH and an SSH connection exists.
    if (!DBLogonOption->UseSSH || !SSHConnection) return;
    TUniConnection& c = *Connection();
    TOracleAddress a = SplitServer(c.Server);
    SSHConnection->DestHost = a.Host;
    // A non-numeric port falls back to 1521.
    SSHConnection->DestPort = StrToIntDef(a.Port, 1521);
    SSHConnection->OpenTunnel();
    c.Server = "127.0.0.1:" + IntToStr(SSHConnection->LocalPort) + ":" + a.Sid;
}

void TOracleLogonForm::DoConnect() {
    OpenSSHTunnel();
    TUniConnection& c = *Connection();
    // OCI makes a single attempt, and its errors go to the caller.
    if (!TcpIpConnect()) {
        c.Connect();
        return;
    }
    // Split after the tunnel, so the retries also address the tunnel's local end.
    const TOracleAddress a = SplitServer(c.Server);
    try {
        c.Connect();
        return;
    } catch (const std::exception& e) {
        // Only the unknown-SID error leads to a retry; every other error is rethrown.
        if (!IsOracleError(e, kOraUnknownSid)) throw;
    }
    c.Server = a.Host + ":" + a.Port + ":sn=" + a.Sid;
    try {
        c.Connect();
        return;
    } catch (const std::exception& e) {
        // Errors that IsOracleConnectFinal accepts end the retries; any other error leads to the
        // ":sid=" form, whose error reaches the caller.
        if (IsOracleConnectFinal(e)) throw;
    }
    c.Server = a.Host + ":" + a.Port + ":sid=" + a.Sid;
    c.Connect();
}

}  // namespace quorlix
