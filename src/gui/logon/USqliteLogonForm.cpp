/*
 * Builds the SQLite logon form and moves its file and password between the controls, the saved
 * logon option and the connection. The file edit normally picks an existing file; when the form
 * sets up a target it may name a new one, and CreateDatabaseIfNotExists makes that file before
 * DoConnect runs. A connect with a password tries the ciphers of kCiphers in order, so a file made
 * here with the first of them opens at the first attempt.
 */
#include "gui/logon/USqliteLogonForm.h"

#include "app/USystemUtils.h"
#include "db/logon/USqliteDBLogonOption.h"
#include "gui/logon/ULogonFormParts.h"
#include "platform/dac/UUniConnection.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UFileNameEdit.h"

namespace quorlix {

// The order is the order of the attempts: a file enciphered with leAES256 opens at the fifth
// connect, after four refused ones.
const std::vector<std::string> TSqliteLogonForm::kCiphers = {
    "leTripleDES", "leBlowfish", "leAES128", "leAES192", "leAES256", "leCast128", "leRC4"};

TSqliteLogonForm::TSqliteLogonForm(QWidget* parent) : TDBLogonForm(parent) {
    setObjectName("SqliteLogonForm");
    setMinimumSize(420, 200);
    auto* body = new QWidget(this);
    TControlGrid grid(body);
    grid.Layout->setContentsMargins(0, 0, 0, 0);
    edtSqliteFile = new TFileNameEdit(body);
    edtSqliteFile->setObjectName("edtSqliteFile");
    edtSqliteFile->Filter =
        "SQLite DB Files (*.db,*.db3,*.sql3,*.sqlite,*.sqlite3)|*.db;*.db3;*.sql3;*.sqlite;*.sqlite3|All "
        "Files (*.*)|*.*";
    edtSqliteFile->DefaultExt = "db";
    edtSqliteFile->DialogKind = TFileNameEdit::TDialogKind::Open;  // the file must exist
    grid.Add("Sqlite File", edtSqliteFile);
    // No user-name edit is passed, so the credentials part adds only its password and database
    // rows.
    Credentials.AddLogonRows(grid, nullptr);
    Credentials.AddUnicodeRow(grid);
    grid.AddStretch();
    BuildFrame(body);
}

void TSqliteLogonForm::InitControls() {
    InitRecentDatabases();
    const std::string file = edtSqliteFile->FileName();
    // The file dialog starts in the folder of the chosen file, or in the documents folder when no
    // file is chosen yet.
    edtSqliteFile->InitialDir = !file.empty() ? ExtractFileDir(file) : GetDocumentsPath();
    if (IsDestConnection()) {
        // The target may be a file still to be made.
        edtSqliteFile->DialogKind = TFileNameEdit::TDialogKind::Save;
        // Picking an existing file asks nothing, since CreateDatabaseIfNotExists leaves an
        // existing file as it is.
        edtSqliteFile->ConfirmOverwrite = false;
    }
}

TKeyControls TSqliteLogonForm::KeyControls() const {
    return Credentials.With({{"Database", edtSqliteFile->Edit()}});
}

void TSqliteLogonForm::LoadFromOption(TDBLogonOption& o) {
    auto& option = static_cast<TSqliteDBLogonOption&>(o);
    edtSqliteFile->SetFileName(option.Database);
    Credentials.LoadFromOption(option, nullptr);
}

void TSqliteLogonForm::SaveToOption(TDBLogonOption& o) {
    auto& option = static_cast<TSqliteDBLogonOption&>(o);
    // Trimmed here as in CreateDatabaseIfNotExists, so the saved name and the created file agree.
    option.Database = Trim(edtSqliteFile->FileName());
    Credentials.SaveToOption(option, nullptr);  // the password is the key, exactly as typed
}

void TSqliteLogonForm::CreateDatabaseIfNotExists() {
    const std::string file = Trim(edtSqliteFile->FileName());
    // Returns at once for a source connection or a file already on disk: only a missing target
    // file is created.
    if (FileExists(file) || !IsDestConnection()) return;
    TUniConnection& c = *Connection();
    c.Database = file;
    c.SpecificOptions.SetValue("ForceCreateDatabase", "True");
    c.SpecificOptions.SetValue("Direct", "True");
    // The key is the one typed now: a key of an earlier attempt, refused or not, is no part of it.
    const std::string password = Text(Credentials.PasswordEdit);
    c.Password = password;
    // A new file with a password gets leTripleDES, the first of kCiphers, so the probing connect
    // that follows finds it without a refused attempt.
    c.SpecificOptions.SetValue("EncryptionAlgorithm", password.empty() ? "leDefault" : "leTripleDES");
    c.SpecificOptions.SetValue("EncryptionKey", password);
    // Only this step may make a file: a later connect to a mistyped name must not.
    struct TCreateOff {
        TUniConnection& C;
        // The destructor switches creation off when Connect throws as well as when it returns.
        ~TCreateOff() { C.SpecificOptions.SetValue("ForceCreateDatabase", "False"); }
    } createOff{c};
    // The connect makes the file; the disconnect leaves the connection closed for the real connect
    // that follows.
    c.Connect();
    c.Disconnect();
}

void TSqliteLogonForm::DoConnect() {
    TUniConnection& c = *Connection();
    // Without a password there is one plain connect, with leDefault and an empty key, so no cipher
    // left from an earlier probe stays set.
    if (c.Password.empty()) {
        c.SpecificOptions.SetValue("EncryptionAlgorithm", "leDefault");
        c.SpecificOptions.SetValue("EncryptionKey", "");
        c.Connect();
        return;
    }
    ConnectWithCipherProbing();
}

void TSqliteLogonForm::ConnectWithCipherProbing() {
    TUniConnection& c = *Connection();
    std::string lastError;
    for (const std::string& cipher : kCiphers) {
        c.SpecificOptions.SetValue("EncryptionAlgorithm", cipher);
        c.SpecificOptions.SetValue("EncryptionKey", c.Password);
        try {
            c.Connect();
            return;
        } catch (const std::exception& e) {
            // Each refused attempt is closed, so the next cipher starts on a closed connection;
            // only the last message is kept.
            c.Disconnect();
            lastError = e.what();
        }
    }
    // With all seven refused, the last driver message goes out with the wrong-password hint
    // appended.
    throw Exception(lastError + "\r\nMaybe you used a wrong password.\r\n");
}

std::string TSqliteLogonForm::GetConnectErrorHint() {
    // The trimmed file name, which is added to the connect error.
    return "  Sqlite file: " + Trim(edtSqliteFile->FileName());
}

}  // namespace quorlix
