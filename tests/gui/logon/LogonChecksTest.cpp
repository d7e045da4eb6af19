// What a logon window refuses before anything connects, in every form: each field the form asks
// for, left empty, is refused with its logon option's message, the field in front and focused; a
// port that is no port is refused as a logon's file or parameters refuse it. The forms are driven
// by their controls' names, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

#include <functional>

#include "LogonTestEnv.h"
#include "gui/logon/ULogonFormParts.h"
#include "gui/logon/UMongoLogonForm.h"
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

// A field a form asks for: its control, the message that refuses it empty, its page (on a form
// with pages).
struct TRequired {
    const char* Control;
    std::string Message;
    const char* Page = nullptr;
};

// A form as the user fills it: Fill types a good value into every field the form asks for, and
// Required lists those fields in the order the form checks them. PortEdit is its port field and
// AfterPort the first of Required that is checked after the port (-1: none, a good port is
// followed by a connect attempt).
struct TFormCase {
    const char* Label;
    const char* DBType;  // "MongoDB": the source logon's form
    std::function<void(TDBLogonForm&)> Fill;
    std::vector<TRequired> Required;
    const char* PortEdit = nullptr;
    int AfterPort = -1;
};

class LogonChecks : public TLogonTest {
protected:
    TDBLogonForm& FormOf(const TFormCase& c) {
        if (std::string(c.DBType) == "MongoDB") return MongoForm();
        return TargetForm(c.DBType);
    }
    template <class T = QWidget>
    T* Control(TDBLogonForm& form, const std::string& name) {
        return Find<T>(&form, name);
    }
    void Fill(TDBLogonForm& form, const std::string& name, const std::string& text) {
        Type(Control(form, name), text);
    }
    // Empties a field as the user would: deletes its text, or leaves a list without a choice.
    void Empty(QWidget* control) {
        if (auto* memo = qobject_cast<TMemo*>(control))
            memo->SetText("");
        else if (auto* combo = qobject_cast<QComboBox*>(control); combo && !combo->isEditable())
            combo->setCurrentIndex(-1);
        else
            Type(control, "");
    }
    void ExpectNothingConnected(TDBLogonForm& form, const std::string& label) {
        EXPECT_EQ(Status(form), "Not Connected.") << label;
        EXPECT_FALSE(form.Connection()->Connected()) << label;
        EXPECT_TRUE(ConnectErrors.empty()) << label << ": " << ConnectErrors.front();
    }
    // Puts a page other than page in front, so that a refusal has to bring its own.
    static void ShowAnotherPage(TDBLogonForm& form, const char* page) {
        auto* tabs = form.findChild<QTabWidget*>("pgcLogon");
        if (!tabs || !page) return;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabVisible(i) && tabs->widget(i)->objectName() != page) tabs->setCurrentIndex(i);
    }

    std::vector<TFormCase> Forms() {
        auto server = [this](const char* port) {
            return [this, port](TDBLogonForm& form) {
                Fill(form, "edServer", "127.0.0.1");
                Fill(form, port, "1");
                Control<QCheckBox>(form, "chkUseSSH")->setChecked(true);
                Fill(form, "edSSHHost", "127.0.0.1");
                Fill(form, "edSSHUserName", "someone");
                Fill(form, "edSSHPassword", "pw");
            };
        };
        const std::vector<TRequired> ssh = {{"edSSHHost", "Please input SSH Host Address.", "tsSSH"},
                                            {"edSSHUserName", "Please input SSH Username.", "tsSSH"},
                                            {"edSSHPassword", "Please input SSH Password.", "tsSSH"}};
        auto oracle = [this](int protocol) {
            return [this, protocol](TDBLogonForm& form) {
                Fill(form, "edtUsername", "scott");
                Fill(form, "edtPassword", "tiger");
                auto& oracleForm = dynamic_cast<TOracleLogonForm&>(form);
                oracleForm.rgProtocol->SetItemIndex(protocol);
                oracleForm.rgProtocolClick();
                if (protocol == 0) {
                    Fill(form, "cbbAliases", "SALES");
                    return;
                }
                Fill(form, "edtServer", "db");
                Fill(form, "edtPort", "1521");
                Fill(form, "edtDatabase", "SALES");
                oracleForm.SSH->chkUseSSH->setChecked(true);
                Fill(form, "edSSHHost", "gate");
                Fill(form, "edSSHUserName", "me");
                Fill(form, "edSSHPassword", "pw");
            };
        };
        std::vector<TRequired> oracleTcp = {{"edtUsername", "Please enter Oracle Username", "tsOracle"},
                                            {"edtPassword", "Please enter Oracle Password", "tsOracle"},
                                            {"edtServer", "Please enter Oracle Server IP", "tsOracle"},
                                            {"edtPort", "Please enter Oracle Port", "tsOracle"},
                                            {"edtDatabase", "Please enter Oracle Database", "tsOracle"}};
        oracleTcp.insert(oracleTcp.end(), ssh.begin(), ssh.end());
        std::vector<TRequired> pgRequired = {
            {"edServer", "Please enter Server (hostname or ip).", "tsLogon"}};
        pgRequired.insert(pgRequired.end(), ssh.begin(), ssh.end());
        return {
            // Without a server libpq would take its default Unix socket: the form asks for one.
            {"PostgreSQL through SSH", "PostgreSQL", server("edtPort"), pgRequired, "edtPort", 0},
            {"MySQL through SSH", "MySQL", server("edPort"), ssh, "edPort", 0},
            {"InterBase",
             "InterBase",
             [this](TDBLogonForm& form) {
                 Fill(form, "edServer", "127.0.0.1");
                 Fill(form, "edtDatabase", "/srv/orders.fdb");
             },
             {{"edtDatabase", "Please enter Database.", "tsLogon"}},
             "edPort",
             0},
            {"SQL Server",
             "SQL Server",
             [this](TDBLogonForm& form) { Fill(form, "edServer", "127.0.0.1"); },
             {{"edServer", "Please input Server."}},
             "edtPort",
             -1},
            {"Oracle TCP/IP", "Oracle", oracle(1), oracleTcp, "edtPort", 4},
            {"Oracle OCI",
             "Oracle",
             oracle(0),
             {{"edtUsername", "Please enter Oracle Username", "tsOracle"},
              {"edtPassword", "Please enter Oracle Password", "tsOracle"},
              {"cbbAliases", "Please select or input Database", "tsOracle"}}},
            {"DB2",
             "DB2",
             [this](TDBLogonForm& form) {
                 Fill(form, "edtHostname", "127.0.0.1");
                 Fill(form, "edtPort", "50000");
                 Fill(form, "edtServer", "sample");
                 Fill(form, "edtUsername", "db2inst1");
                 Fill(form, "edtPassword", "secret");
             },
             {{"edtHostname", "Please input Hostname."},
              {"edtPort", "Please input Port."},
              {"edtServer", "Please enter Database."},
              {"edtUsername", "Please enter Username."},
              {"edtPassword", "Please enter Password."}},
             "edtPort",
             2},
            {"Redshift",
             "Redshift",
             [this](TDBLogonForm& form) {
                 Fill(form, "edtEndpoint", "127.0.0.1:1/dev");
                 Fill(form, "edtUsername", "awsuser");
                 Fill(form, "edtPassword", "secret");
             },
             {{"edtEndpoint", "Please input End Point."},
              {"edtUsername", "Please input Username."},
              {"edtPassword", "Please input Password."}}},
            {"Access",
             "Access",
             [this](TDBLogonForm& form) { Fill(form, "edtAccessFile", Dir.File("a.mdb")); },
             {{"edtAccessFile", "Please input Access file name."}}},
            {"SQLite",
             "SQLite",
             [this](TDBLogonForm& form) { Fill(form, "edtSqliteFile", Dir.File("a.db")); },
             {{"edtSqliteFile", "Please input Sqlite file name."}}},
            {"DBF",
             "DBF",
             [this](TDBLogonForm& form) { Fill(form, "edtDbfPath", Dir.Path().string()); },
             {{"edtDbfPath", "Please choose DBF path."}}},
            {"ODBC",
             "ODBC",
             [this](TDBLogonForm& form) {
                 auto* dsn = Control<QComboBox>(form, "cbbDSN");
                 if (dsn->count() == 0) dsn->addItem("qx_listed");
                 dsn->setCurrentIndex(0);
             },
             {{"cbbDSN", "Please choice DSN."}}},
            {"MongoDB options",
             "MongoDB",
             [this](TDBLogonForm& form) {
                 auto& mongo = dynamic_cast<TMongoLogonForm&>(form);
                 mongo.rgConnectType->SetItemIndex(0);
                 mongo.rgConnectTypeClick();
                 Fill(form, "edServer", "127.0.0.1");
                 Fill(form, "edtPort", "27017");
                 Fill(form, "cbbDatabase", "orders");
             },
             {{"edServer", "Please choose Server."}, {"cbbDatabase", "Please choose Database."}},
             "edtPort",
             1},
            {"MongoDB URI",
             "MongoDB",
             [](TDBLogonForm& form) {
                 auto& mongo = dynamic_cast<TMongoLogonForm&>(form);
                 mongo.rgConnectType->SetItemIndex(1);
                 mongo.rgConnectTypeClick();
                 mongo.memURI->SetText("mongodb://127.0.0.1:1/orders");
             },
             {{"memURI", "Please input URL."}}},
        };
    }
};

}  // namespace

TEST_F(LogonChecks, EveryFormRefusesEachFieldItAsksForLeftEmptyWithTheOptionsMessage) {
    for (const TFormCase& kind : Forms()) {
        TDBLogonForm& form = FormOf(kind);
        for (const TRequired& field : kind.Required) {
            const std::string label = std::string(kind.Label) + " " + field.Control;
            ConnectErrors.clear();
            kind.Fill(form);
            ShowAnotherPage(form, field.Page);
            QWidget* control = Control(form, field.Control);
            Empty(control);
            ClickConnect(form);
            EXPECT_EQ(LastMessage(), field.Message) << label;
            if (field.Page) {
                EXPECT_EQ(
                    form.findChild<QTabWidget*>("pgcLogon")->currentWidget()->objectName().toStdString(),
                    field.Page)
                    << label;
            }
            QWidget* focused = form.focusWidget();
            EXPECT_TRUE(focused && (focused == control || control->isAncestorOf(focused)))
                << label << ": " << (focused ? focused->objectName().toStdString() : "nothing") << " focused";
            ExpectNothingConnected(form, label);
        }
    }
}

// A port is checked in the form's order of its fields: a text that is no port before the field
// after it, a good port lets that field's check come (or, without one, a connect attempt).
TEST_F(LogonChecks, EveryFormRefusesWhatIsNoPortWithTheOptionsMessage) {
    const struct {
        const char* Text;
        bool IsPort;
    } ports[] = {{"0", false}, {"65536", false}, {"70000", false}, {"1", true}};
    for (const TFormCase& kind : Forms()) {
        if (!kind.PortEdit) continue;
        TDBLogonForm& form = FormOf(kind);
        for (const auto& port : ports) {
            const std::string label = std::string(kind.Label) + " port " + port.Text;
            ConnectErrors.clear();
            kind.Fill(form);
            if (kind.AfterPort >= 0) Empty(Control(form, kind.Required[kind.AfterPort].Control));
            QWidget* edit = Control(form, kind.PortEdit);
            Type(edit, port.Text);
            ClickConnect(form);
            if (!port.IsPort) {
                EXPECT_EQ(LastMessage(), NoPortMessage(port.Text, "Port")) << label;
                EXPECT_EQ(form.focusWidget(), edit) << label;
                ExpectNothingConnected(form, label);
            } else if (kind.AfterPort >= 0) {
                EXPECT_EQ(LastMessage(), kind.Required[kind.AfterPort].Message) << label;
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
TEST_F(LogonChecks, ServerFormShowsThePortsPageAndTakesAnEmptyPort) {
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
TEST_F(LogonChecks, SshPageRefusesPortZeroAndCannotHoldALargerPortThanThereIs) {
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

// The MongoDB option holds its port as a number: digits too many for one are refused from their
// text, not taken as the default port.
TEST_F(LogonChecks, MongoDbPortTooLongForANumberIsRefused) {
    TMongoLogonForm& form = MongoForm();
    for (const TFormCase& kind : Forms())
        if (std::string(kind.Label) == "MongoDB options") kind.Fill(form);
    Type(form.edtPort, "99999999999");
    ClickConnect(form);
    EXPECT_EQ(LastMessage(), NoPortMessage("99999999999", "Port"));
    ExpectNothingConnected(form, "long port");
}

}  // namespace quorlix::test
