// A port typed in a logon window is checked as a logon's file or parameters are: a text that is no
// port is refused with the logon option's message before anything connects, in every form that has
// a port field and on the SSH page. The forms are driven by their controls' names, offscreen.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

#include <functional>

#include "LogonTestEnv.h"
#include "gui/logon/ULogonFormParts.h"
#include "gui/logon/UOracleLogonForm.h"
#include "gui/logon/UPostgresLogonForm.h"
#include "platform/dac/UUniConnection.h"
#include "platform/ui/UControls.h"

namespace quorlix::test {

namespace {

std::string NoPortMessage(const std::string& text, const std::string& field) {
    return "\"" + text + "\" is not a port (field \"" + field +
           "\" of the logon window): a port is a number from 1 to 65535, or empty for the default port.";
}

class LogonPort : public TLogonTest {
protected:
    void ExpectNothingConnected(TDBLogonForm& form, const std::string& label) {
        EXPECT_EQ(Status(form), "Not Connected.") << label;
        EXPECT_FALSE(form.Connection()->Connected()) << label;
        EXPECT_TRUE(ConnectErrors.empty()) << label << ": " << ConnectErrors.front();
    }
};

// A form filled up to its port field. A good port passes the check and meets the form's next check
// (Next), so that nothing connects in the good case either; SQL Server has no check after the
// port, so its good port is one where nothing listens and the attempt fails.
struct TPortForm {
    const char* DBType;
    const char* PortEdit;
    std::function<void(TDBLogonForm&)> Fill;
    const char* Next;  // the message a good port leads to; null: a connect attempt
};

}  // namespace

TEST_F(LogonPort, EveryServerFormRefusesWhatIsNoPortWithTheOptionsMessage) {
    auto sshOn = [](TDBLogonForm& form) {
        form.findChild<QCheckBox*>("chkUseSSH")->setChecked(true);  // without a host
    };
    const TPortForm forms[] = {
        {"PostgreSQL", "edtPort", sshOn, "Please input SSH Host Address."},
        {"MySQL", "edPort", sshOn, "Please input SSH Host Address."},
        {"InterBase", "edPort", [](TDBLogonForm&) {}, "Please enter Database."},
        {"SQL Server", "edtPort",
         [this](TDBLogonForm& form) { Type(Find<QLineEdit>(&form, "edServer"), "127.0.0.1"); }, nullptr},
        {"Oracle", "edtPort",
         [this](TDBLogonForm& form) {
             Type(Find<QLineEdit>(&form, "edtUsername"), "scott");
             Type(Find<QLineEdit>(&form, "edtPassword"), "tiger");
             Find<TRadioGroup>(&form, "rgProtocol")->SetItemIndex(1);
             dynamic_cast<TOracleLogonForm&>(form).rgProtocolClick();  // shows server and port
             Type(Find<QLineEdit>(&form, "edtServer"), "db");
             Type(Find<QLineEdit>(&form, "edtDatabase"), "");
         },
         "Please enter Oracle Database"},
        {"DB2", "edtPort", [](TDBLogonForm&) {}, "Please enter Username."},
    };
    const struct {
        const char* Text;
        bool IsPort;
    } ports[] = {{"0", false}, {"65536", false}, {"70000", false}, {"1", true}};
    for (const TPortForm& kind : forms) {
        TDBLogonForm& form = TargetForm(kind.DBType);
        kind.Fill(form);
        for (const auto& port : ports) {
            const std::string label = std::string(kind.DBType) + " port " + port.Text;
            ConnectErrors.clear();
            Type(Find<QLineEdit>(&form, kind.PortEdit), port.Text);
            ClickConnect(form);
            if (!port.IsPort) {
                EXPECT_EQ(LastMessage(), NoPortMessage(port.Text, "Port")) << label;
                ExpectNothingConnected(form, label);
            } else if (kind.Next) {
                EXPECT_EQ(LastMessage(), kind.Next) << label;
                ExpectNothingConnected(form, label);
            } else {
                EXPECT_NE(LastMessage(), NoPortMessage(port.Text, "Port")) << label;
                EXPECT_EQ(ConnectErrors.size(), 1u) << label;  // the port reached the attempt
                EXPECT_EQ(form.Connection()->Port, 1) << label;
            }
        }
    }
}

// The port's page comes to the front when the refusal is shown from another page; an empty port
// stands for the kind's default, as in a file.
TEST_F(LogonPort, ServerFormShowsThePortsPageAndTakesAnEmptyPort) {
    auto& form = TargetFormAs<TPostgresLogonForm>("PostgreSQL");
    form.SSH->chkUseSSH->setChecked(true);
    form.pgcLogon->setCurrentWidget(form.tsSSH);
    Type(Find<QLineEdit>(&form, "edtPort"), "70000");
    ClickConnect(form);
    EXPECT_EQ(LastMessage(), NoPortMessage("70000", "Port"));
    EXPECT_EQ(form.pgcLogon->currentWidget(), form.tsLogon);
    Type(Find<QLineEdit>(&form, "edtPort"), "");
    ClickConnect(form);
    EXPECT_EQ(LastMessage(), "Please input SSH Host Address.");
}

// The SSH port's spin edit keeps to 0 .. 65535: 0, which a file may not hold either, is refused with
// the same message; a larger number cannot be typed into it at all.
TEST_F(LogonPort, SshPageRefusesPortZeroAndCannotHoldALargerPortThanThereIs) {
    auto& form = TargetFormAs<TPostgresLogonForm>("PostgreSQL");
    form.SSH->chkUseSSH->setChecked(true);
    Type(form.SSH->edSSHHost, "127.0.0.1");
    Type(form.SSH->edSSHUserName, "someone");
    Type(form.SSH->edSSHPassword, "pw");
    auto* spin = Find<TSpinEdit>(&form, "seSSHPort");
    spin->SetValue(0);
    ClickConnect(form);
    EXPECT_EQ(LastMessage(), NoPortMessage("0", "SSH Port"));
    EXPECT_EQ(form.pgcLogon->currentWidget(), form.tsSSH);
    ExpectNothingConnected(form, "SSH port 0");
    for (const char* text : {"65536", "70000"}) {
        spin->SetValue(22);
        spin->selectAll();
        Type(spin, text);
        EXPECT_LE(spin->Value(), 65535) << text;
    }
}

}  // namespace quorlix::test
