#pragma once
// TOracleLogonForm: the logon form of Oracle: a net service name of the local Oracle client
// ("OCI Connect") or host, port and SID or service name ("TCP/IP Connect", also through an SSH
// tunnel), the user, the connect mode and Unicode.
#include <memory>
#include <vector>

#include "gui/logon/UDBLogonForm.h"
#include "gui/logon/ULogonFormParts.h"

class QTabWidget;

namespace quorlix {

class TPickComboBox;
class TRadioGroup;
class TSSHPage;

class TOracleLogonForm : public TDBLogonForm {
    Q_OBJECT
public:
    explicit TOracleLogonForm(QWidget* parent = nullptr);
    ~TOracleLogonForm() override;

    static const std::vector<std::string> kProtocols;  // "OCI Connect", "TCP/IP Connect"
    static const std::vector<std::string> kConnectModes;

    QTabWidget* pgcLogon;
    QWidget* tsOracle;
    QWidget* tsSSH;
    TRadioGroup* rgProtocol;
    QLabel* lblProtocolHint;
    QLineEdit* edtServer;
    QLabel* lblServer;
    QLineEdit* edtPort;
    QLabel* lblPort;
    TDropDownComboBox* cbbAliases;
    QLineEdit* edtDatabase;
    TCredentialsPart Credentials;  // "Connect as" between its logon rows and Unicode
    TPickComboBox* cbbConnectAs;
    std::unique_ptr<TSSHPage> SSH;

    void rgProtocolClick();
    void chkUseSSHChange();
    bool TcpIpConnect() const;

protected:
    void InitControls() override;
    // The tunnel, then the connect; over TCP/IP a listener that does not know the SID (ORA-12505)
    // is asked for the name as service name (":sn="), then as SID (":sid=").
    void DoConnect() override;
    TKeyControls KeyControls() const override;
    std::string GetConnectErrorHint() override;
    void LoadFromOption(TDBLogonOption& option) override;
    void SaveToOption(TDBLogonOption& option) override;
    bool HasSSHPage() const override { return true; }
    // Forwards to the host and port of the server text and connects to
    // "127.0.0.1:<local port>:<SID>".
    void OpenSSHTunnel() override;
};

}  // namespace quorlix
