/*
 * Lets the user describe a MongoDB source in one of two panels switched by rgConnectType: separate
 * options (server, port, credentials, database, auth database) or a connection string in a memo
 * with an example picker and an Edit/Hide button. The connection string lives in FullURI and
 * MaskedURI, and btnEdit's caption decides which of them the memo shows; URIText and SaveToOption
 * therefore read FullURI whenever the memo is masked, and PrepareConnect masks it before a
 * connect. LoadFromOption and SaveToOption move only the fields of the selected panel to and from
 * TMongoLogonOption. Dropping down the database list connects with the current options, reads the
 * names through TMongoDictionary, disconnects and remembers what it read from, so an unchanged
 * server is not asked again.
 */
#include "gui/logon/UMongoLogonForm.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "db/catalog/UMongoDictionary.h"
#include "db/logon/UMongoConnectionString.h"
#include "db/logon/UMongoLogon.h"
#include "db/logon/UMongoLogonOption.h"
#include "gui/logon/ULogonFormParts.h"
#include "gui/shell/UShellLinks.h"
#include "platform/dac/UUniConnection.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UControls.h"
#include "platform/ui/UFormUtil.h"

namespace quorlix {

namespace {

// Index 0 is the options panel and 1 the connection string; OptionsMode and LoadFromOption rely on
// that order.
const std::vector<std::string> kConnectTypes = {"Options", "URI"};

struct TExample {
    const char* Item;
    const char* Uri;
};
// ExampleURI matches the picker's text against Item, and the constructor lists the items in this
// order and selects the first.
constexpr TExample kExamples[] = {
    {"Standalone", "mongodb://localhost:27017/testdb"},
    {"Replica Set",
     "mongodb://<username>:<password>@localhost,localhost:27018,localhost:27019/?replicaSet=testdb"},
    {"Sharded Cluster",
     "mongodb://<username>:<password>@mongos0.example.com:27017,mongos1.example.com:27017,"
     "mongos2.example.com:27017/"},
    {"MongoDB Atlas", "mongodb+srv://<username>:<password>@cluster0.example.mongodb.net/"},
    {"SRV (DNS Seed List)", "mongodb+srv://<username>:<password>@mongos0.example.com/"},
};

// The cast is unchecked: the option must be the TMongoLogonOption the form was bound to, as Create
// does.
TMongoLogonOption& MongoOption(TDBLogonOption& option) { return static_cast<TMongoLogonOption&>(option); }

}  // namespace

// An item not in the table gives an empty string, which cbbExampleURIChange would put in the memo
// as is.
std::string TMongoLogonForm::ExampleURI(const std::string& item) {
    for (const TExample& e : kExamples)
        if (item == e.Item) return e.Uri;
    return std::string();
}

// Both panels are built here and only one is visible at a time; pnlURI starts hidden to match the
// options item being selected first.
TMongoLogonForm::TMongoLogonForm(QWidget* parent) : TDBLogonForm(parent) {
    setObjectName("MongoLogonForm");
    setMinimumSize(400, 360);
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    rgConnectType = NewTwoColumnRadioGroup(body, "rgConnectType", "Connect Type", kConnectTypes);
    column->addWidget(rgConnectType);

    pnlOptions = new QWidget(body);
    pnlOptions->setObjectName("pnlOptions");
    {
        TControlGrid grid(pnlOptions);
        grid.Layout->setContentsMargins(0, 0, 0, 0);
        edServer = NewEdit(pnlOptions, "edServer", "127.0.0.1");
        grid.Add("Server", edServer);
        edtPort = NewPortEdit(pnlOptions, "edtPort", "27017");
        grid.Add("Port", edtPort);
        Credentials.AddLogonRows(grid, "edUsername", "edPassword");
        cbbDatabase = NewTypingCombo(pnlOptions, "cbbDatabase");
        cbbDatabase->addItem("master");
        // The list offers "master" while the text shows "local", the default used for the
        // connection string as well.
        cbbDatabase->setEditText("local");
        grid.Add("Database", cbbDatabase);
        // Where the user is defined; empty: the database above.
        edAuthDatabase = NewEdit(pnlOptions, "edAuthDatabase");
        edAuthDatabase->setPlaceholderText("the Database above");
        grid.Add("Auth Database", edAuthDatabase);
        grid.AddStretch();
    }
    column->addWidget(pnlOptions, 1);

    pnlURI = new QWidget(body);
    pnlURI->setObjectName("pnlURI");
    {
        auto* v = new QVBoxLayout(pnlURI);
        v->setContentsMargins(0, 0, 0, 0);
        auto* row = new QHBoxLayout;
        auto* exampleLabel = new QLabel("Create URI As", pnlURI);
        exampleLabel->setObjectName("lblExampleURI");
        cbbExampleURI = new TPickComboBox(pnlURI);
        cbbExampleURI->setObjectName("cbbExampleURI");
        std::vector<std::string> items;
        for (const TExample& e : kExamples) items.emplace_back(e.Item);
        cbbExampleURI->SetItems(items);
        cbbExampleURI->SetItemIndex(0);
        lblSeeMore = new TLinkLabel("See More", pnlURI);
        lblSeeMore->setObjectName("lblSeeMore");
        btnEdit = new QPushButton("Edit", pnlURI);
        btnEdit->setObjectName("btnEdit");
        // While the button is hidden the memo holds the whole connection string and URIText reads
        // the memo; it appears only once a string is loaded or masked by PrepareConnect.
        btnEdit->hide();
        row->addWidget(exampleLabel);
        row->addWidget(cbbExampleURI, 1);
        row->addWidget(lblSeeMore);
        row->addWidget(btnEdit);
        v->addLayout(row);
        auto* inputLabel = new QLabel("Input URI", pnlURI);
        inputLabel->setObjectName("lblInputURI");
        v->addWidget(inputLabel);
        memURI = new TMemo(pnlURI);
        memURI->setObjectName("memURI");
        memURI->SetText("mongodb://localhost:27017/local");
        v->addWidget(memURI, 1);
        chkSaveURIPassword = NewCheckBox(pnlURI, "chkSaveURIPassword", "Save Password");
        v->addWidget(chkSaveURIPassword);
    }
    pnlURI->hide();
    column->addWidget(pnlURI, 1);
    BuildFrame(body);

    rgConnectType->OnClick = [this] { rgConnectTypeClick(); };
    connect(btnEdit, &QPushButton::clicked, this, [this] { Guarded([this] { btnEditClick(); }); });
    connect(cbbExampleURI, &QComboBox::activated, this,
            [this](int) { Guarded([this] { cbbExampleURIChange(); }); });
    lblSeeMore->OnClick = [this] { lblSeeMoreClick(); };
    cbbDatabase->OnDropDown = [this] { cbbDatabaseDropDown(); };
}

// The form reads and writes the logon's own option and connection, so what it saves is what the
// logon then connects with.
std::shared_ptr<TMongoLogonForm> TMongoLogonForm::Create(TMongoLogon& logon) {
    auto form = std::make_shared<TMongoLogonForm>();
    form->SetDBLogonOption(&logon.GetLogonOption());
    form->SetFormUseMode(TFormUseMode::fumMultiLogon);
    form->SetConnection(&logon.GetConnection());
    return form;
}

// An index of -1 (nothing selected) also counts as the options panel.
bool TMongoLogonForm::OptionsMode() const { return rgConnectType->ItemIndex() <= 0; }

// After a load the button reads "Edit" and the memo the masked text, so FullURI is returned; after
// "Hide" the memo holds the editable full text and is read directly.
std::string TMongoLogonForm::URIText() const {
    // Asked of the button itself, not of its window: a form not on screen keeps the same text.
    return !btnEdit->isHidden() && btnEdit->text() == "Edit" ? FullURI : memURI->Text();
}

std::vector<std::string> TMongoLogonForm::ConnectionFields() const {
    std::vector<std::string> values;
    // The generic fields are gathered with memURI and cbbExampleURI passed along, then URIText is
    // appended, so the value stands for the real connection string whether the memo shows it
    // masked or whole.
    AddConnectionFields(this, values, {memURI, cbbExampleURI});
    values.push_back(URIText());
    return values;
}

// Defaults are written only when no recent logon is listed, so they never overwrite one
// InitRecentDatabases brought in.
void TMongoLogonForm::InitControls() {
    InitRecentDatabases();
    if (cbbRecentDatabases->count() == 0) {
        edServer->setText("localhost");
        memURI->SetText("mongodb://localhost:27017/local");
    }
}

// Also called from LoadFromOption, so the visible panel follows a selection made in code and not
// only by a click.
void TMongoLogonForm::rgConnectTypeClick() {
    const bool options = OptionsMode();
    pnlOptions->setVisible(options);
    pnlURI->setVisible(!options);
}

// Only the selected panel is filled; the other panel keeps whatever it showed before.
void TMongoLogonForm::LoadFromOption(TDBLogonOption& o) {
    TMongoLogonOption& option = MongoOption(o);
    SelectItem(rgConnectType, kConnectTypes, option.ConnectType);
    rgConnectTypeClick();
    if (rgConnectType->ItemIndex() > 0) {
        FullURI = option.URI;
        MaskedURI = MaskUriPassword(FullURI);
        btnEdit->show();
        // The caption is set to "Hide" only so that the btnEditClick below flips it to "Edit",
        // disables the memo and shows MaskedURI: a loaded connection string always starts masked.
        btnEdit->setText("Hide");
        btnEditClick();
        chkSaveURIPassword->setChecked(option.SavePassword);
    } else {
        Credentials.LoadFromOption(option, &option.Username);
        SetText(edServer, option.Server);
        edtPort->setText(QString::number(option.Port));
        cbbDatabase->SetText(option.Database);
        SetText(edAuthDatabase, option.AuthDatabase);
    }
}

// In connection-string mode the early return leaves Server, Port, Username, Database and
// AuthDatabase as the option had them; in options mode URI is left untouched.
void TMongoLogonForm::SaveToOption(TDBLogonOption& o) {
    TMongoLogonOption& option = MongoOption(o);
    option.ConnectType = SelectedItem(rgConnectType, kConnectTypes);
    // The MongoDB side never goes through a tunnel, whatever a loaded logon said. UseSSL and the
    // SSL keys stay as the logon has them (the form shows none): a connection that a session asks
    // to be encrypted is never made in the clear because it passed through the window.
    option.UseSSH = false;
    if (!OptionsMode()) {
        option.URI = URIText();
        option.SavePassword = chkSaveURIPassword->isChecked();
        return;
    }
    Credentials.SaveToOption(option, &option.Username);
    option.Server = TrimmedText(edServer);
    // A blank or non-numeric port gives 27017: " 27018 " gives 27018, "abc" gives 27017.
    option.Port = StrToIntDef(Trim(Text(edtPort)), 27017);
    option.Database = Trim(cbbDatabase->Text());
    option.AuthDatabase = TrimmedText(edAuthDatabase);
}

// Nothing to do for the options panel. A hidden button means the memo holds plain typed or example
// text, so it is shown as "Hide" to let the next step treat the memo as the full string; a button
// already on "Edit" keeps FullURI as loaded.
void TMongoLogonForm::PrepareConnect() {
    if (OptionsMode()) return;
    if (btnEdit->isHidden()) {
        btnEdit->show();
        btnEdit->setText("Hide");
    }
    if (btnEdit->text() == "Hide") {
        // Taken from the memo before masking, since after btnEditClick the memo holds only
        // MaskedURI.
        FullURI = memURI->Text();
        MaskedURI = MaskUriPassword(FullURI);
        btnEditClick();  // from here on the memo shows the masked text
    }
}

// Any caption other than "Edit" masks; "Edit" reveals. The masked memo is disabled because URIText
// ignores its text while the caption is "Edit", so changes typed into it would be lost.
void TMongoLogonForm::btnEditClick() {
    if (btnEdit->text() != "Edit") {
        btnEdit->setText("Edit");
        memURI->setEnabled(false);
        memURI->SetText(MaskedURI);
    } else {
        btnEdit->setText("Hide");
        memURI->setEnabled(true);
        memURI->SetText(FullURI);
    }
}

bool TMongoLogonForm::Validate() {
    if (!TDBLogonForm::Validate()) return false;
    // The option holds the port as a number: digits too many for one were saved as the default.
    return !OptionsMode() || ValidatePort(Text(edtPort), edtPort);
}

TLogonCheck TMongoLogonForm::LogonCheck() const {
    // The logon works on one database; without one the tree would open whichever the server
    // lists first, and a session saved from it could not run from the command line.
    TLogonCheck check = TDBLogonForm::LogonCheck();
    // ListingDatabases is true only inside cbbDatabaseDropDown around its ConnectToServer call.
    check.Complete = !ListingDatabases;
    return check;
}

TKeyControls TMongoLogonForm::KeyControls() const {
    // "URI" maps to the memo; Credentials adds "Username" and "Password" to these four.
    return Credentials.With(
        {{"Server", edServer}, {"Port", edtPort}, {"Database", cbbDatabase}, {"URI", memURI}});
}

// The example replaces the memo with its unmasked text and hides the button, so URIText reads the
// memo again; FullURI and MaskedURI are left as they were until PrepareConnect or a load sets
// them.
void TMongoLogonForm::cbbExampleURIChange() {
    memURI->SetText(ExampleURI(cbbExampleURI->Text()));
    btnEdit->hide();
    memURI->setEnabled(true);
}

void TMongoLogonForm::lblSeeMoreClick() { OpenUrl(kConnectionStringManual); }

void TMongoLogonForm::cbbDatabaseDropDown() {
    const std::string text = cbbDatabase->Text();
    // The cache key joins host, port and user, e.g. "localhost:27017:admin"; the names are read
    // again only when the key or the combo's text differs from the last read or nothing has been
    // read yet.
    const std::string server =
        TrimmedText(edServer) + ":" + TrimmedText(edtPort) + ":" + TrimmedText(Credentials.UserEdit);
    if (DatabasesListed && text == ListedDatabaseText && server == ListedServer) return;
    // The busy cursor is scoped to the function, so it stays up while the names are read, not just
    // while connecting.
    TBusyCursor busy;
    {
        // The list is what the user picks a database from: it needs none yet.
        ListingDatabases = true;
        // The destructor clears ListingDatabases on every way out of the block, including the
        // early return and an exception from ConnectToServer.
        struct TDone {
            bool& Flag;
            ~TDone() { Flag = false; }
        } done{ListingDatabases};
        // A failed connect leaves the list and the cached key as they were.
        if (!ConnectToServer()) return;
    }
    std::unique_ptr<TStringList> names;
    // The connection is held only while the names are read: it is closed on failure before the
    // exception is passed on, and on success just after.
    try {
        TMongoDictionary dictionary(Connection());
        names = dictionary.GetDatabaseNames();
    } catch (...) {
        Connection()->Disconnect();
        throw;
    }
    Connection()->Disconnect();
    std::vector<std::string> items;
    for (size_t i = 0; i < names->Count(); ++i) items.push_back((*names)[i]);
    cbbDatabase->SetItems(items);
    // The typed name stays selected when the server lists it, else the first name is taken: typed
    // "local" in {"admin", "local"} selects index 1, typed "foo" selects "admin".
    if (!items.empty()) {
        int i = cbbDatabase->findText(QString::fromStdString(text));
        cbbDatabase->setCurrentIndex(i >= 0 ? i : 0);
    }
    // Stored after the selection above, so a later drop-down with that selection and the same key
    // skips the read.
    ListedDatabaseText = cbbDatabase->Text();
    ListedServer = server;
    DatabasesListed = true;
    ShowConnectStatus();
}

}  // namespace quorlix
