/*
 * Logs on to an Access database file. The form holds a file edit and the shared credential rows,
 * and copies them to and from the Access logon option. Connecting first tries the provider with
 * "Direct" off. If that throws, it retries in "Direct" mode, but only when the path contains no
 * blank. Before each connect the base flow calls CreateDatabaseIfNotExists, which creates a
 * missing file by connecting once with forced creation.
 */
#include "gui/logon/UAccessLogonForm.h"

#include "app/UFolderScanner.h"
#include "app/ULog.h"
#include "app/UTextFileUtil.h"
#include "db/logon/UAccessDBLogonOption.h"
#include "gui/logon/ULogonFormParts.h"
#include "platform/dac/UUniConnection.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UFileNameEdit.h"
#include "platform/ui/UMessageBox.h"

namespace quorlix {

TAccessLogonForm::TAccessLogonForm(QWidget* parent) : TDBLogonForm(parent) {
    setObjectName("AccessLogonForm");
    setMinimumSize(420, 240);
    auto* body = new QWidget(this);
    TControlGrid grid(body);
    grid.Layout->setContentsMargins(0, 0, 0, 0);
    edtAccessFile = new TFileNameEdit(body);
    edtAccessFile->setObjectName("edtAccessFile");
    edtAccessFile->Filter = "Access files (*.mdb;*.accdb)|*.mdb;*.accdb";
    edtAccessFile->DefaultExt = "mdb";
    grid.Add("Access File", edtAccessFile);
    Credentials.AddLogonRows(grid);
    Credentials.AddUnicodeRow(grid);
    grid.AddStretch();
    BuildFrame(body);
}

void TAccessLogonForm::InitControls() {
    InitRecentDatabases();
    const std::string file = edtAccessFile->FileName();
    // InitRecentDatabases has just loaded the newest recent logon into the edit, so the file
    // dialog opens in that file's folder.
    if (!file.empty()) edtAccessFile->InitialDir = ExtractFileDir(file);
}

TKeyControls TAccessLogonForm::KeyControls() const {
    return Credentials.With({{"Database", edtAccessFile->Edit()}});
}

void TAccessLogonForm::LoadFromOption(TDBLogonOption& o) {
    auto& option = static_cast<TAccessDBLogonOption&>(o);
    edtAccessFile->SetFileName(option.Database);
    Credentials.LoadFromOption(option, &option.Username);
}

void TAccessLogonForm::SaveToOption(TDBLogonOption& o) {
    auto& option = static_cast<TAccessDBLogonOption&>(o);
    option.Database = Trim(edtAccessFile->FileName());
    Credentials.SaveToOption(option, &option.Username);
}

void TAccessLogonForm::DoConnect() {
    TUniConnection& c = *Connection();
    // Reset on every connect, because an earlier ConnectDirect may have left the option at "True".
    c.SpecificOptions.SetValue("Direct", "False");
    std::string firstError;
    try {
        c.Connect();
        return;
    } catch (const std::exception& e) {
        firstError = e.what();
    }
    // Reached only when the first attempt threw; its message is passed on in case the second
    // attempt is refused.
    ConnectDirect(firstError);
}

void TAccessLogonForm::ConnectDirect(const std::string& firstError) {
    TUniConnection& c = *Connection();
    if (c.Database.find(' ') != std::string::npos) {
        ShowMessage("Cannot open Access file when file path contains white space.", this);
        // The connect ends here; the reason the first attempt failed is not lost.
        NotConnectedReason = firstError;
        return;
    }
    // With no blank in the path the direct attempt runs; an error here goes up to the base
    // Connect, which reports it with the hint appended.
    c.SpecificOptions.SetValue("Direct", "True");
    c.Connect();
}

void TAccessLogonForm::CreateDatabaseIfNotExists() {
    const std::string file = Trim(edtAccessFile->FileName());
    if (FileExists(file)) return;
    const std::string folder = ExtractFileDir(file);
    if (!folder.empty() && !DirectoryExists(folder))
        throw Exception("Directory \"" + folder + "\" not exists.");
    TUniConnection& c = *Connection();
    c.Database = file;
    c.SpecificOptions.SetValue("ForceCreateDatabase", "True");
    // The extension is compared with its dot and in lower case. Example: "C:\Data\New.ACCDB" gives
    // accdb true, driver version "dvAccdb" and "mdb" as the other format to suggest.
    const bool accdb = LowerCase(ExtractFileExt(file)) == ".accdb";
    c.SpecificOptions.SetValue("DriverVersion", accdb ? "dvAccdb" : "dvAuto");
    const std::string otherFormat = accdb ? "mdb" : "accdb";
    try {
        c.Connect();
        c.Disconnect();
        // Forced creation is switched off again on both paths, so later connects open the file
        // instead of creating one.
        c.SpecificOptions.SetValue("ForceCreateDatabase", "False");
    } catch (const std::exception& e) {
        c.Disconnect();
        c.SpecificOptions.SetValue("ForceCreateDatabase", "False");
        const std::string m = e.what();
        std::string files;
        // The debug log gets the folder's files with the same extension and whether a lock file
        // exists, which shows whether another program holds the file.
        ListFolderFiles(folder, "*" + ExtractFileExt(file), files);
        TLog::Global().Debug("Access files in \"" + folder + "\": " + files);
        TLog::Global().Debug(
            Format("%s in use: %s", file, std::string(AccessLockFileExists(file) ? "True" : "False")));
        std::string text = "Create Access file \"" + file + "\" failed: \"" + m + "\"";
        if (Trim(m) == "Cannot create ODBC alias") text += ", you can try \"" + otherFormat + "\" format.";
        throw Exception(text);
    }
}

// Starts with two spaces because the base form appends it directly to the error text.
std::string TAccessLogonForm::GetConnectErrorHint() {
    return "  Please close Access file \"" + Trim(edtAccessFile->FileName()) +
           "\" if it opened in other program.";
}

}  // namespace quorlix
