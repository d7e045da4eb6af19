#pragma once
// TDBLogonForm: the base of every logon form. A logon form is a panel of controls that edits one
// logon option, connects (or tests) the connection, keeps successful logons in the kind's recent
// list ("Recent Databases") and shows the connection state. The base holds the connect flow and
// finds the common controls by name in the concrete form: the status label "lblConnect", the
// buttons "btnConnect" and "btnHelp" and the combo "cbbRecentDatabases".
//
// The logon object (TDBLogon, TMongoLogon) owns the form, its connection, tunnel and option; the
// form owns none of them. The logon dialog only re-parents a form between its pages. GUI thread
// only.
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/factory/UDBLogon.h"
#include "db/logon/UDBLogonOption.h"
#include "gui/logon/ULogonFormParts.h"
#include "platform/ui/UControls.h"

class QLabel;
class QPushButton;
class QTabWidget;

namespace quorlix {

class TDropDownComboBox;
class TSSHConnection;
class TStringList;
class TUniConnection;

enum class TFormUseMode {
    fumConfig,       // configures a logon: the button reads "Test Connection"
    fumSingleLogon,  // a window of its own that closes after a successful connect
    fumMultiLogon,   // one of several forms in a logon dialog
    fumSwitchLogon,  // embedded without its own connect and help buttons and status
};

class TDBLogonForm : public QWidget, public IDBLogonForm {
    Q_OBJECT
public:
    explicit TDBLogonForm(QWidget* parent = nullptr);
    ~TDBLogonForm() override;

    TFormUseMode FormUseMode() const { return UseMode; }
    // Binds the common controls (a missing one raises "Can not find ..."), then sets the buttons
    // and the status for the mode.
    void SetFormUseMode(TFormUseMode mode);
    TUniConnection* Connection() const { return ConnectionRef; }
    // Stores the connection, then InitControls.
    void SetConnection(TUniConnection* connection) override;
    void SetSSHConnection(TSSHConnection* ssh) override { SSHConnection = ssh; }
    void SetDBLogonOption(TDBLogonOption* option) override { DBLogonOption = option; }

    TSSHConnection* SSHConnection = nullptr;  // not owned; none for MongoDB
    TDBLogonOption* DBLogonOption = nullptr;  // not owned
    // Called when Connect is pressed, before the validation and the attempt.
    std::function<void()> BeforeConnect;
    // Gets the message of a failed connect (with the form's hint). Unset: the default handler,
    // which raises the text ("Connect failed." when it is blank).
    std::function<void(const std::string&)> OnConnectError;

    // The connect flow: validate, prepare, "Connecting ...", create a missing database file, save
    // the controls to the option, apply it, connect, save the logon; the status shows the state
    // the connection is really in afterwards.
    void Connect();
    // Connect; a form of its own closes once connected.
    void ConnectClick();
    // For the database lists: validate, save, apply, connect without a database. False when the
    // validation failed.
    bool ConnectToServer();
    void ShowConnectStatus();
    // The Ok of the logon dialog: a connected form's settings that leave the connection as it is
    // ("Save Password", also the SSH page's) go into the option, and the saved logon is saved
    // again when they changed after the connect: what the form shows is what is kept.
    void KeepShownSettings();
    // Loads the form's option from a logon section of a file (a session's "TargetDB") and shows it,
    // as a saved logon chosen from the recent list shows.
    void ShowLogonOf(const std::string& fileName, const std::string& section);
    void ShowHelp();
    // The help page of the form's kind ("database/<name>_logon.html" of the web site).
    std::string HelpUrl() const;
    bool IsSourceConnection() const;
    bool IsDestConnection() const;

    // The common controls, found by SetFormUseMode (BindControls).
    QLabel* lblConnect = nullptr;
    QPushButton* btnConnect = nullptr;
    QPushButton* btnHelp = nullptr;

    static constexpr const char* kConnectingText = "Connecting ...";

protected:
    // Each time the connection is set: defaults, then InitRecentDatabases.
    virtual void InitControls() = 0;
    virtual void PrepareConnect() {}
    // OpenSSHTunnel, then connect.
    virtual void DoConnect();
    // Checks the controls through the option's check: saves them to the option and asks it
    // (FindFault, with LogonCheck); a fault is shown with its message, and the control of its key
    // (ControlOf) is brought to the front of its page and focused. False on a fault; nothing is
    // connected then.
    virtual bool Validate();
    // What a connect from the form asks of the option's check: the password (a form whose kind's
    // server may trust the user says otherwise), not what a client has defaults for or the form
    // makes (TLogonCheck::Complete); a setting's place is its field of the window.
    virtual TLogonCheck LogonCheck() const;
    // The controls that show the option's settings, by the settings' keys.
    virtual TKeyControls KeyControls() const = 0;
    // The control of a key among KeyControls; null when the form shows none.
    QWidget* ControlOf(const std::string& key) const;
    // Creates a missing database file (file kinds) before the connect.
    virtual void CreateDatabaseIfNotExists() {}
    // Appended to the message of a failed connect.
    virtual std::string GetConnectErrorHint() { return std::string(); }
    virtual void LoadFromOption(TDBLogonOption& option) = 0;
    virtual void SaveToOption(TDBLogonOption& option) = 0;
    // Whether the form offers the SSH page: without one a tunnel is never opened, whatever a
    // loaded logon says, since the user could neither see nor switch it off.
    virtual bool HasSSHPage() const { return false; }

    void BindControls();
    void InitRecentDatabases();
    void RecentDatabaseChange();
    std::string GetRecentListPrefix() const;
    // Closes the connection, saves the controls to the option (SaveControls) and applies it (with
    // the tunnel's settings when there is a tunnel).
    void ApplyControls();
    // SaveToOption; never a tunnel without the SSH page.
    void SaveControls();
    void ConnectAndSaveLogon();
    // With UseSSH: forwards to the connection's server and port, then points the connection at
    // the tunnel's local end.
    virtual void OpenSSHTunnel();
    void ShowConnected();
    void ShowNotConnected();
    void ShowConnecting();
    void ShowFailed();
    void ReportConnectError(const std::string& message);
    // Shows the message box, brings the control's page to the front and focuses the control;
    // false, for Validate.
    bool Refuse(const std::string& message, QWidget* control);
    // A port text is checked as a logon's file or parameters are (PortFault): one that is no port
    // is refused with that message; an empty one stands for the kind's default port.
    bool ValidatePort(const std::string& text, QWidget* control);
    // 'field "<caption>" of the logon window' for the control: the caption of its label.
    std::string FieldPlaceOf(const QWidget* control) const;
    // A connect step that ended without connecting but with a reason: the flow shows "not
    // connected" and reports the reason.
    std::string NotConnectedReason;

    // The frame every form shares: "Recent Databases" and its combo on top, body in the middle,
    // the status, "Help" and "Connect" at the bottom.
    void BuildFrame(QWidget* body);
    TPickComboBox* cbbRecentDatabases = nullptr;

    // The database drop-down of the server forms: listed again when the database text, the
    // server, the port or the user differ from the last listing (so it never shows another
    // server's databases).
    struct TDatabaseListing {
        std::string LastListedDatabase;
        std::string LastListedServer;  // server, port and user of the last listing
        bool DatabasesListed = false;
    };
    // cbbDatabase's drop-down: when due, ConnectToServer, the names given by listNames on the
    // connection, disconnect and close the tunnel; the current text's item is selected, else the
    // first.
    void DropDownDatabases(TDropDownComboBox* combo, TDatabaseListing& listing, const std::string& serverKey,
                           const std::function<std::unique_ptr<TStringList>()>& listNames);
    // Disconnects and closes the tunnel (settings change only on a closed connection).
    void CloseConnection();

    // What a connection made from the controls depends on, comparable between two calls: the
    // values of the form's edits, combos, check boxes, radio buttons, spin edits and memos, but the
    // recent logons and the save-password boxes (they change nothing of the connection).
    virtual std::vector<std::string> ConnectionFields() const;
    // Adds the values of root's controls as ConnectionFields counts them, leaving out skipped ones
    // (and what they hold).
    void AddConnectionFields(const QWidget* root, std::vector<std::string>& values,
                             const std::vector<const QWidget*>& skipped = {}) const;

private:
    // "Connected." stands for the fields as they were when it was shown: a change of one of them
    // ends the connection and shows "not connected", so that nobody works on a server the fields
    // no longer name. Changes the form makes itself while it connects or loads are not the user's.
    void WatchConnectionFields();
    void ConnectionFieldChanged();
    struct TFieldWatchPause {
        explicit TFieldWatchPause(TDBLogonForm& form) : Form(form) { ++Form.FieldWatchPaused; }
        ~TFieldWatchPause() { --Form.FieldWatchPaused; }
        TDBLogonForm& Form;
    };
    int FieldWatchPaused = 0;
    bool ConnectedFieldsKept = false;
    std::vector<std::string> ConnectedFields;

    TFormUseMode UseMode = TFormUseMode::fumMultiLogon;
    TUniConnection* ConnectionRef = nullptr;  // not owned
    bool Bound = false;
};

}  // namespace quorlix
