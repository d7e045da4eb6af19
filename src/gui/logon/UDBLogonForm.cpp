/*
 * Implements the base of the logon forms. A subclass builds its fields in a body widget and calls
 * BuildFrame, which adds the recent-logon combo above and the status label, Help and Connect
 * buttons below. BindControls later finds those by object name and wires them once. Connect
 * validates the option filled from the controls, closes the old session, lets the subclass create
 * a missing database, then applies the controls, connects and saves the logon among the recent
 * ones. After a success the connection field values are kept, and a later edit that changes them
 * closes the connection.
 */
#include "gui/logon/UDBLogonForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "app/ULog.h"
#include "app/UProductInfo.h"
#include "db/factory/UDBObjectFactory.h"
#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "db/logon/UDBLogonOption.h"
#include "gui/logon/ULogonFormParts.h"
#include "gui/logon/ULogonWindows.h"
#include "gui/shell/UShellLinks.h"
#include "platform/dac/UUniConnection.h"
#include "platform/net/USSHConnection.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UControls.h"
#include "platform/ui/UFormUtil.h"
#include "platform/ui/UMessageBox.h"

namespace quorlix {

namespace {
// Accepts a null label because the status label is bound only by BindControls, and a status may be
// set before that.
void SetStatus(QLabel* label, const QString& text, const QColor& color) {
    if (!label) return;
    label->setText(text);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}
}  // namespace

TDBLogonForm::TDBLogonForm(QWidget* parent) : QWidget(parent) {}

TDBLogonForm::~TDBLogonForm() = default;

void TDBLogonForm::BuildFrame(QWidget* body) {
    auto* main = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* recentLabel = new QLabel("Recent Databases", this);
    // The object names set in this frame are the keys that BindControls and InitRecentDatabases
    // look up with FindControlOrFail.
    recentLabel->setObjectName("lblRecentDatabases");
    cbbRecentDatabases = new TPickComboBox(this);
    cbbRecentDatabases->setObjectName("cbbRecentDatabases");
    cbbRecentDatabases->setMinimumContentsLength(24);
    cbbRecentDatabases->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    top->addWidget(recentLabel);
    top->addWidget(cbbRecentDatabases, 1);
    main->addLayout(top);
    main->addWidget(body, 1);
    auto* bottom = new QHBoxLayout;
    auto* status = new QLabel("Not Connected", this);
    status->setObjectName("lblConnect");
    auto* help = new QPushButton("Help", this);
    help->setObjectName("btnHelp");
    auto* connect = new QPushButton("Connect", this);
    connect->setObjectName("btnConnect");
    bottom->addWidget(status, 1);
    bottom->addWidget(help);
    bottom->addWidget(connect);
    main->addLayout(bottom);
}

void TDBLogonForm::BindControls() {
    lblConnect = FindControlOrFail<QLabel>(this, "lblConnect");
    btnConnect = FindControlOrFail<QPushButton>(this, "btnConnect");
    btnHelp = FindControlOrFail<QPushButton>(this, "btnHelp");
    // The members are looked up again on every call, but the signals are connected only the first
    // time, so repeated SetFormUseMode calls do not run Connect or Help twice for one click.
    if (Bound) return;
    Bound = true;
    QObject::connect(btnConnect, &QPushButton::clicked, this,
                     [this] { Guarded([this] { ConnectClick(); }); });
    QObject::connect(btnHelp, &QPushButton::clicked, this, [this] { Guarded([this] { ShowHelp(); }); });
    // Runs after the subclass has built its controls, so every field that exists by then is
    // watched.
    WatchConnectionFields();
}

void TDBLogonForm::SetFormUseMode(TFormUseMode mode) {
    BindControls();
    const TFormUseMode old = UseMode;
    UseMode = mode;
    // Widened by 16 pixels over its current size hint only when entering config mode, so repeated
    // calls in that mode leave the width alone.
    if (mode == TFormUseMode::fumConfig && old != TFormUseMode::fumConfig)
        btnConnect->setMinimumWidth(btnConnect->sizeHint().width() + 16);
    if (mode == TFormUseMode::fumSingleLogon) setWindowTitle("Logon - Quorlix");
    const bool switching = mode == TFormUseMode::fumSwitchLogon;
    // A switch logon shows only the fields: the status label and both buttons are hidden.
    btnConnect->setVisible(!switching);
    btnHelp->setVisible(!switching);
    lblConnect->setVisible(!switching);
    ShowNotConnected();
    btnConnect->setText(mode == TFormUseMode::fumConfig ? "Test Connection" : "Connect");
    // A form of its own answers Enter with its connect button.
    btnConnect->setDefault(mode == TFormUseMode::fumSingleLogon || mode == TFormUseMode::fumConfig);
}

void TDBLogonForm::SetConnection(TUniConnection* connection) {
    ConnectionRef = connection;
    // Fields filled by InitControls count as loaded, not edited, so the watch is paused meanwhile.
    TFieldWatchPause loading(*this);
    InitControls();
}

// ---- fields the connection depends on -----------------------------------------------------------

void TDBLogonForm::AddConnectionFields(const QWidget* root, std::vector<std::string>& values,
                                       const std::vector<const QWidget*>& skipped) const {
    // Only direct children are walked here; containers fall through to the last branch and are
    // walked recursively, so values come in widget creation order. ConnectionFieldChanged compares
    // two such vectors position by position.
    for (QObject* child : root->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        // The recent-logon combo and the save-password controls change no connection setting;
        // KeepShownSettings handles save-password changes.
        if (!w || w->objectName() == "cbbRecentDatabases" || w->objectName().contains("SavePassword"))
            continue;
        if (std::find(skipped.begin(), skipped.end(), w) != skipped.end()) continue;
        // A combo is matched before a line edit and is not descended into, so the inner line edit
        // of an editable combo is not counted a second time.
        if (auto* combo = qobject_cast<QComboBox*>(w))
            values.push_back(combo->currentText().toStdString());
        else if (auto* edit = qobject_cast<QLineEdit*>(w))
            values.push_back(edit->text().toStdString());
        else if (auto* spin = qobject_cast<QSpinBox*>(w))
            values.push_back(IntToStr(spin->value()));
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
            values.push_back(memo->toPlainText().toStdString());
        else if (auto* button = qobject_cast<QAbstractButton*>(w); button && button->isCheckable())
            values.push_back(button->isChecked() ? "1" : "0");
        else
            AddConnectionFields(w, values, skipped);
    }
}

std::vector<std::string> TDBLogonForm::ConnectionFields() const {
    std::vector<std::string> values;
    AddConnectionFields(this, values);
    return values;
}

void TDBLogonForm::WatchConnectionFields() {
    auto changed = [this] { ConnectionFieldChanged(); };
    // findChildren is recursive, so inner widgets such as a combo's line edit, and the
    // recent-logon combo, are watched too. Their signals do no harm because ConnectionFieldChanged
    // compares the filtered values.
    for (QWidget* w : findChildren<QWidget*>()) {
        if (auto* combo = qobject_cast<QComboBox*>(w))
            QObject::connect(combo, &QComboBox::currentTextChanged, this, changed);
        else if (auto* edit = qobject_cast<QLineEdit*>(w))
            QObject::connect(edit, &QLineEdit::textChanged, this, changed);
        else if (auto* spin = qobject_cast<QSpinBox*>(w))
            QObject::connect(spin, &QSpinBox::valueChanged, this, changed);
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
            QObject::connect(memo, &QPlainTextEdit::textChanged, this, changed);
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            QObject::connect(button, &QAbstractButton::toggled, this, changed);
    }
}

void TDBLogonForm::ConnectionFieldChanged() {
    // Nothing happens while the watch is paused, before a successful connect has kept a snapshot,
    // or when the connection is closed.
    if (FieldWatchPaused || !ConnectedFieldsKept || !ConnectionRef || !ConnectionRef->Connected()) return;
    // Equal values keep the connection, for example after a character is typed and then deleted.
    if (ConnectionFields() == ConnectedFields) return;
    // Cleared before closing, so signals raised while the connection closes do not close it again.
    ConnectedFieldsKept = false;
    Guarded([this] {
        CloseConnection();
        ShowNotConnected();
    });
}

// ---- recent logons ------------------------------------------------------------------------------

void TDBLogonForm::InitRecentDatabases() {
    auto* combo = FindControlOrFail<TPickComboBox>(this, "cbbRecentDatabases");
    // Removes the earlier activated handler so that repeated calls do not stack handlers; signals
    // stay blocked while the list is refilled.
    combo->disconnect(this);
    combo->blockSignals(true);
    DBLogonOption->InitRecentLogons(GetRecentListPrefix());
    TStringList names;
    DBLogonOption->FillRecentLogons(names);
    combo->clear();
    for (size_t i = 0; i < names.Count(); ++i) combo->addItem(QString::fromStdString(names[i]));
    // A logon's description (user, host, port, database, an SSH prefix) is often wider than the
    // combo: the list opens wide enough to show it whole.
    AdjustDropDownWidth(combo);
    combo->blockSignals(false);
    // Only a choice of the user loads a logon; a fill or a programmatic selection does not.
    QObject::connect(combo, &QComboBox::activated, this,
                     [this](int) { Guarded([this] { RecentDatabaseChange(); }); });
    // The newest entry is loaded into the controls; with no recent logons the controls keep their
    // defaults.
    if (combo->count() > 0) {
        combo->setCurrentIndex(0);
        DBLogonOption->LoadLogon(combo->currentText().toStdString());
        LoadFromOption(*DBLogonOption);
    }
}

void TDBLogonForm::ShowLogonOf(const std::string& fileName, const std::string& section) {
    // Without an option there is nothing to load into.
    if (!DBLogonOption) return;
    DBLogonOption->LoadFromIni(fileName, section);
    TFieldWatchPause loading(*this);
    LoadFromOption(*DBLogonOption);
}

void TDBLogonForm::RecentDatabaseChange() {
    DBLogonOption->LoadLogon(cbbRecentDatabases->currentText().toStdString());
    LoadFromOption(*DBLogonOption);
}

std::string TDBLogonForm::GetRecentListPrefix() const {
    // Source and target keep lists of their own only when the program has a separate relational
    // source.
    return quorlix::GetRecentListPrefix(ConnectionRef);
}

bool TDBLogonForm::IsSourceConnection() const {
    TDBObjectFactory* f = TDBGlobalStore::SourceDBObjectFactory;
    return f && ConnectionRef && f->GetConnection() == ConnectionRef;
}

bool TDBLogonForm::IsDestConnection() const {
    TDBObjectFactory* f = TDBGlobalStore::DestDBObjectFactory;
    if (!f || !ConnectionRef) return false;
    try {
        return f->GetConnection() == ConnectionRef;
    } catch (const std::exception&) {
        return false;  // the proxy's current type has no object set
    }
}

// ---- status -------------------------------------------------------------------------------------

void TDBLogonForm::ShowConnectStatus() {
    if (ConnectionRef && ConnectionRef->Connected())
        ShowConnected();
    else
        ShowNotConnected();
}

void TDBLogonForm::ShowConnected() {
    // The snapshot that later edits are compared against is taken at the moment the connected
    // status is shown.
    ConnectedFields = ConnectionFields();
    ConnectedFieldsKept = true;
    SetStatus(lblConnect, UseMode == TFormUseMode::fumConfig ? "Successful!" : "Connected.",
              QColor(0, 128, 0));
}

void TDBLogonForm::ShowNotConnected() {
    // Config mode leaves the label blank when not connected; only a successful test shows a text
    // there.
    SetStatus(lblConnect, UseMode == TFormUseMode::fumConfig ? "" : "Not Connected.",
              palette().color(QPalette::WindowText));
}

void TDBLogonForm::ShowConnecting() {
    SetStatus(lblConnect, kConnectingText, palette().color(QPalette::WindowText));
    // Repainted at once, so the text appears before the connect that follows holds up the event
    // loop.
    if (lblConnect) lblConnect->repaint();
}

void TDBLogonForm::ShowFailed() { SetStatus(lblConnect, "Cannot Connect.", QColor(255, 0, 0)); }

// ---- connect flow -------------------------------------------------------------------------------

TLogonCheck TDBLogonForm::LogonCheck() const {
    // Asks for the password check but not for completeness; a reported key is turned into a
    // readable place through the label attached to its control.
    return {.Password = true, .Complete = false, .Place = [this](const std::string& key) {
                return FieldPlaceOf(ControlOf(key));
            }};
}

bool TDBLogonForm::Validate() {
    // The option is filled from the controls first, so the check sees what is on screen.
    SaveControls();
    const TLogonFault fault = DBLogonOption->FindFault(LogonCheck());
    // True when nothing is reported; otherwise Refuse shows the message, focuses the control and
    // returns false.
    return !fault || Refuse(fault.Message, ControlOf(fault.Key));
}

QWidget* TDBLogonForm::ControlOf(const std::string& key) const {
    // A key missing from KeyControls gives null; FieldPlaceOf then falls back to an empty name.
    for (const auto& [name, control] : KeyControls())
        if (name == key) return control;
    return nullptr;
}

std::string TDBLogonForm::FieldPlaceOf(const QWidget* control) const {
    for (const QLabel* label : findChildren<QLabel*>()) {
        const QWidget* buddy = label->buddy();
        // A label names the field when its buddy is the control or an ancestor of it, as with the
        // line edit inside a file-name edit.
        if (control && buddy && (buddy == control || buddy->isAncestorOf(control)))
            return FieldPlace(label->text().toStdString());
    }
    return FieldPlace(control ? control->objectName().toStdString() : std::string());
}

bool TDBLogonForm::Refuse(const std::string& message, QWidget* control) {
    ShowMessage(message, this);
    // A control on a page that is not in front could not take the focus.
    for (QWidget* page = control; page && page != this; page = page->parentWidget()) {
        // A QTabWidget keeps its pages in an inner stacked widget, so a page's grandparent is the
        // tab widget; each enclosing tab on the way up is brought to front.
        QWidget* stack = page->parentWidget();
        auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        if (tabs && tabs->indexOf(page) >= 0) tabs->setCurrentWidget(page);
    }
    SafeSetFocus(control);
    return false;
}

bool TDBLogonForm::ValidatePort(const std::string& text, QWidget* control) {
    const std::string fault = PortFault(text, FieldPlaceOf(control));
    return fault.empty() || Refuse(fault, control);
}

void TDBLogonForm::ReportConnectError(const std::string& message) {
    // When the owner has set no handler, the default one throws, so the error reaches the caller;
    // an empty message becomes "Connect failed.".
    if (!OnConnectError) {
        OnConnectError = [](const std::string& text) {
            throw Exception(Trim(text).empty() ? std::string("Connect failed.") : text);
        };
    }
    OnConnectError(message);
}

void TDBLogonForm::ConnectClick() {
    Connect();
    // A single-logon form closes itself only after a real connection; a failed or refused attempt
    // leaves it open.
    if (UseMode == TFormUseMode::fumSingleLogon && ConnectionRef && ConnectionRef->Connected()) close();
}

void TDBLogonForm::Connect() {
    TFieldWatchPause connecting(*this);
    // An error shown for an earlier attempt goes, also when this one is refused before it connects.
    if (BeforeConnect) BeforeConnect();
    // Input that is refused returns before the old session is closed, so an existing connection
    // survives invalid edits.
    if (!Validate()) return;
    PrepareConnect();
    ShowConnecting();
    TBusyCursor busy;
    // New settings (and a file to be made) reach the database only on a new session.
    CloseConnection();
    try {
        CreateDatabaseIfNotExists();
    } catch (...) {
        // Not a connect error (it reaches the program's error report), but the status must not
        // stay at "Connecting ...".
        ShowFailed();
        throw;
    }
    // Cleared so that a reason left by an earlier attempt is not reported for this one.
    NotConnectedReason.clear();
    try {
        ConnectAndSaveLogon();
    } catch (const EAbort&) {
        ShowConnectStatus();
        throw;
    } catch (const std::exception& e) {
        ShowFailed();
        // The provider's message gets the form's hint appended, for example the Access form's
        // request to close the file in other programs.
        ReportConnectError(std::string(e.what()) + GetConnectErrorHint());
        return;
    }
    if (ConnectionRef->Connected()) {
        ShowConnected();
        return;
    }
    // A connect step may end without connecting (and without an error of its own): the status
    // says so, and the reason it kept is reported.
    ShowNotConnected();
    if (!NotConnectedReason.empty()) ReportConnectError(NotConnectedReason + GetConnectErrorHint());
}

void TDBLogonForm::CloseConnection() {
    ConnectionRef->Disconnect();
    // The tunnel is closed together with the session; DoConnect opens a new one on each connect.
    if (SSHConnection) SSHConnection->CloseTunnel();
}

void TDBLogonForm::SaveControls() {
    SaveToOption(*DBLogonOption);
    // A form without an SSH page never connects over SSH, whatever the stored option says.
    if (!HasSSHPage()) DBLogonOption->UseSSH = false;
}

void TDBLogonForm::ApplyControls() {
    // New settings reach the server only on a new session.
    CloseConnection();
    SaveControls();
    // With an SSH connection object, the option fills both that object and the database
    // connection.
    if (SSHConnection)
        DBLogonOption->ApplyToConnectionWithSSH(*ConnectionRef, *SSHConnection);
    else
        DBLogonOption->ApplyToConnection(*ConnectionRef);
}

void TDBLogonForm::KeepShownSettings() {
    // Runs only for an established connection. Save-password boxes are left out of the field
    // snapshot, so their changes are saved here.
    if (!ConnectionRef || !ConnectionRef->Connected() || !DBLogonOption) return;
    auto shown = [this] {
        const TSSHConnectionOption* ssh = DBLogonOption->SSHOption.get();
        return std::vector<bool>{DBLogonOption->SavePassword, ssh && ssh->SavePassword};
    };
    const std::vector<bool> before = shown();
    SaveControls();
    // Example: before is {true, false}; unchecking the database password box gives {false, false},
    // which differs, so the logon is saved again under the connection's description.
    if (shown() == before) return;
    DBLogonOption->SaveLogon(DBLogonOption->GetConnectionDescription(*ConnectionRef));
}

void TDBLogonForm::ConnectAndSaveLogon() {
    ApplyControls();
    DoConnect();
    if (!ConnectionRef->Connected()) return;
    // Only a successful connect enters the recent list, keyed by the connection's description.
    DBLogonOption->SaveLogon(DBLogonOption->GetConnectionDescription(*ConnectionRef));
    TLog::Global().Debug(DBLogonOption->ToLogString());
}

void TDBLogonForm::OpenSSHTunnel() {
    if (!DBLogonOption->UseSSH || !SSHConnection) return;
    // The database is reached under the name the form gives it, as the SSH server sees it.
    SSHConnection->DestHost = ConnectionRef->Server;
    SSHConnection->DestPort = ConnectionRef->Port;
    SSHConnection->OpenTunnel();
    // Overwritten only after the tunnel has opened, so the destination set above still held the
    // form's host and port; the connection then goes through the local end of the tunnel.
    ConnectionRef->Server = "127.0.0.1";
    ConnectionRef->Port = SSHConnection->LocalPort;
}

void TDBLogonForm::DoConnect() {
    OpenSSHTunnel();
    ConnectionRef->Connect();
}

bool TDBLogonForm::ConnectToServer() {
    TFieldWatchPause connecting(*this);
    if (!Validate()) return false;
    ApplyControls();
    // Connecting without a database reaches just the server, which is enough to list its
    // databases.
    ConnectionRef->Database.clear();
    DoConnect();
    return true;
}

void TDBLogonForm::DropDownDatabases(TDropDownComboBox* combo, TDatabaseListing& listing,
                                     const std::string& serverKey,
                                     const std::function<std::unique_ptr<TStringList>()>& listNames) {
    const std::string text = combo->Text();
    // The same text and server key as the last listing skip the round trip to the server.
    if (listing.DatabasesListed && text == listing.LastListedDatabase &&
        serverKey == listing.LastListedServer)
        return;
    TBusyCursor busy;
    if (!ConnectToServer()) return;
    std::unique_ptr<TStringList> names;
    try {
        names = listNames();
    } catch (...) {
        // The session opened only to list the names is closed on both paths.
        CloseConnection();
        throw;
    }
    CloseConnection();
    // A null list counts as empty.
    if (!names) names = std::make_unique<TStringList>();
    std::vector<std::string> items;
    for (size_t i = 0; i < names->Count(); ++i) items.push_back((*names)[i]);
    combo->SetItems(items);
    if (!items.empty()) {
        int i = combo->findText(QString::fromStdString(text));
        // The earlier text stays selected when it is listed; otherwise the first name is selected.
        combo->setCurrentIndex(i >= 0 ? i : 0);
    }
    QApplication::processEvents();
    // Recorded after processEvents, from what the combo finally shows, so the next drop-down with
    // this text is skipped.
    listing.LastListedDatabase = combo->Text();
    listing.LastListedServer = serverKey;
    listing.DatabasesListed = true;
    // The status now matches the listing session that was just closed.
    ShowConnectStatus();
}

// ---- help ---------------------------------------------------------------------------------------

std::string TDBLogonForm::HelpUrl() const {
    // Without a connection the page name is built from an empty provider name.
    return GetWebPageUrl("/database/" + LogonHelpPage(ConnectionRef ? ConnectionRef->ProviderName : "") +
                         "_logon.html");
}

void TDBLogonForm::ShowHelp() { OpenUrl(HelpUrl()); }

}  // namespace quorlix
