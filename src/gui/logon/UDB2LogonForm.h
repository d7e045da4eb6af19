#pragma once
// TDB2LogonForm: the logon form of DB2: a catalogued database ("Standard") or host, port and
// database over TCP/IP, and the link to the DB2 CLI driver's folder.
#include <vector>

#include "gui/logon/UDBLogonForm.h"
#include "gui/logon/ULogonFormParts.h"

namespace quorlix {

class TLinkLabel;
class TRadioGroup;

class TDB2LogonForm : public TDBLogonForm {
    Q_OBJECT
public:
    explicit TDB2LogonForm(QWidget* parent = nullptr);

    static const std::vector<std::string> kProtocols;  // "TCPIP", "Standard"
    static constexpr const char* kUnixOdbcPage = "https://www.unixodbc.org/";

    TRadioGroup* rgProtocol;
    QLineEdit* edtHostname;
    QLabel* lblHostname;
    QLineEdit* edtPort;
    QLabel* lblPort;
    TDropDownComboBox* edtServer;
    TCredentialsPart Credentials;
    TLinkLabel* lblConfigCLI;
    TLinkLabel* lblUnixODBC;

    void FormCreate();
    void rgProtocolClick();
    void lblConfigCLIClick();
    void lblUnixODBCClick();
    bool TcpIp() const;

protected:
    void InitControls() override;
    TKeyControls KeyControls() const override;
    void LoadFromOption(TDBLogonOption& option) override;
    void SaveToOption(TDBLogonOption& option) override;
};

}  // namespace quorlix
