/*
 * Writes a shell script that runs a saved session without the window, after storing the current
 * logons in the session file. TBatchFileCreateDlg copies its edit texts into the TBatchOptions it
 * owns, asks for its warning, then validates and writes, in that order, for both the OK and the
 * schedule button. TLogonBatchOptions adds the logon checks, the "SourceDB" and "TargetDB"
 * sections, and restricts the session file before a saved password goes in. TLogonBatchFileCreator
 * builds the dialog through a maker that the window layer registers, and ShowBatchFileDialog runs
 * it modally.
 */
#include "transfer/session/UBatchFileCreator.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/UApp.h"
#include "app/UAppConfig.h"
#include "app/USystemUtils.h"
#include "db/logon/UDBLogonOption.h"
#include "db/logon/ULogonOption.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UProcess.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/session/USessionManager.h"

namespace quorlix {

namespace {

// Adds the execute bits that go with the read bits the file has.
void MakeExecutable(const std::string& fileName) {
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0) return;
    // Only the permission bits are kept, so chmod gets no file-type bits; for example 0644 becomes
    // 0755 and 0600 becomes 0700.
    mode_t mode = st.st_mode & 07777;
    mode |= S_IXUSR;
    if (mode & S_IRGRP) mode |= S_IXGRP;
    if (mode & S_IROTH) mode |= S_IXOTH;
    if (::chmod(fileName.c_str(), mode) != 0)
        throw EInOutError("Cannot make the batch file \"" + fileName + "\" executable");
}

bool HoldsSavedPassword(const TLogonOption* option) {
    return option && option->SavePassword && !option->Password.empty();
}

}  // namespace

// Each embedded quote closes the quoted run, adds an escaped quote and reopens it, so it's becomes
// 'it'\''s'; empty text gives ''.
std::string ShellQuote(const std::string& text) { return "'" + ReplaceAll(text, "'", "'\\''") + "'"; }

std::string SessionTargetDBType(const std::string& sessionFile) {
    // A missing file is answered without any read.
    if (sessionFile.empty() || !FileExists(sessionFile)) return std::string();
    try {
        return Trim(ReadIniString(sessionFile, "TargetDB", "DBType", ""));
    } catch (const std::exception&) {
        // A file that cannot be read names no kind; opening or running it says what is wrong.
        return std::string();
    }
}

// ---- TBatchOptions ----

TBatchOptions::TBatchOptions() : Option("session") {}
TBatchOptions::~TBatchOptions() = default;

bool TBatchOptions::Validate() {
    // The first empty name in this order sets the message; on success ErrorMessage is left as it
    // was.
    if (SessionFile.empty())
        ErrorMessage = "Please enter session file name.";
    else if (LogFile.empty())
        ErrorMessage = "Please enter log file name.";
    else if (BatchFile.empty())
        ErrorMessage = "Please enter batch file name.";
    else
        return true;
    return false;
}

// For example /opt/q/quorlix with session s.uld read from /home/u gives a cd to the program's
// folder, then exec './quorlix' session='/home/u/s.uld' with the log likewise; "|| exit 1" keeps
// the program from starting in the wrong folder, and exec hands the program's exit status to the
// caller.
std::string TBatchOptions::GetBatchText(const std::string& programFile) const {
    // The script changes its folder, so the files it names are given with theirs.
    return "#!/bin/sh\n"
           "cd " +
           ShellQuote(ExtractFilePath(programFile)) + " || exit 1\n" + "exec " +
           ShellQuote("./" + ExtractFileName(programFile)) + " " + Option + "=" +
           ShellQuote(ExpandFileName(SessionFile)) + " logfile=" + ShellQuote(ExpandFileName(LogFile)) + "\n";
}

void TBatchOptions::WriteBatchFile() {
    // An empty ProgramFile means the running program's own executable.
    WriteFileBytes(BatchFile, GetBatchText(ProgramFile.empty() ? GetAppExeName() : ProgramFile), 0777);
    MakeExecutable(BatchFile);
}

std::string TBatchOptions::GetWarningText() { return std::string(); }

// ---- TLogonBatchOptions ----

bool TLogonBatchOptions::Validate() {
    // A logon that used no password (a server that trusts the user) is written without one; one
    // that used a password but does not save it is the warning's to ask about.
    const std::pair<const char*, TLogonOption*> logons[] = {{"Source", SourceLogonOption},
                                                            {"Target", TargetLogonOption}};
    // Source is checked before target and the first failure stops; an absent option is skipped.
    for (const auto& [side, option] : logons) {
        if (option && !option->ValidateWithoutPassword()) {
            ErrorMessage = Format("%s logon (%s): %s", std::string(side), option->GetDBTypeName(),
                                  option->ValidateMessage);
            return false;
        }
    }
    // The names are checked only after both logons pass.
    return TBatchOptions::Validate();
}

void TLogonBatchOptions::WriteBatchFile() {
    // A stored password is only enciphered with the program's own key: the file is made the
    // owner's (created so when missing) before a password goes in, and nothing is written when
    // that fails.
    if (HoldsSavedPassword(SourceLogonOption) || HoldsSavedPassword(TargetLogonOption)) {
        // O_CREAT without O_TRUNC keeps an existing file's contents; the mode argument applies
        // only to a new file, so fchmod on the descriptor restricts an existing one too.
        const int fd = ::open(SessionFile.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
        const bool restricted = fd >= 0 && ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
        if (fd >= 0) ::close(fd);
        // A failed open or a failed fchmod throws here, before any SaveToIni, so no password
        // reaches an unrestricted file.
        if (!restricted)
            throw EInOutError("Cannot restrict the session file \"" + SessionFile + "\" to its owner");
    }
    if (SourceLogonOption) SourceLogonOption->SaveToIni(SessionFile, "SourceDB");
    if (TargetLogonOption) TargetLogonOption->SaveToIni(SessionFile, "TargetDB");
    // The script is written only after both logons are stored, and not at all when saving them
    // throws.
    TBatchOptions::WriteBatchFile();
}

std::string TLogonBatchOptions::GetWarningText() {
    std::string text;
    if (const auto* target = TargetLogonOption) {
        const std::string made = SessionTargetDBType(SessionFile);
        const std::string current = target->GetDBTypeName();
        // An unreadable session file or one without a target kind gives an empty made, so no line;
        // for example, a MySQL session with a PostgreSQL target logged on gives the line.
        if (!made.empty() && made != current)
            text = "The session \"" + SessionFile + "\" was made for a target of kind " + made +
                   ", but the target logged on is " + current + ": its batch file would run it on " +
                   current + " and the session's " + made +
                   " logon would be replaced. To keep it, answer No " + "and log on to " + made + " first.";
    }
    const std::pair<const char*, TLogonOption*> logons[] = {{"source", SourceLogonOption},
                                                            {"target", TargetLogonOption}};
    for (const auto& [side, option] : logons) {
        // A line is added only for a logon with a password that is not saved; no password or a
        // saved one is skipped.
        if (!option || option->Password.empty() || option->SavePassword) continue;
        const std::string type = option->GetDBTypeName();
        if (!text.empty()) text += "\r\n";
        text += Format(
            "Did not save password (\"Save Password\" in logon dialog) for %s %s, maybe cannot connect to "
            "%s via command line.",
            std::string(side), type, type);
    }
    // "Continue?" follows only when some line was written; an empty text makes CheckWarning ask
    // nothing.
    if (!text.empty()) text += "\r\nContinue?";
    return text;
}

// ---- TBatchFileCreateDlg ----

TBatchFileCreateDlg::TBatchFileCreateDlg(std::unique_ptr<TBatchOptions> options)
    : OwnedOptions(std::move(options)) {
    // A null argument is replaced with base options, so Options() always has an object.
    if (!OwnedOptions) OwnedOptions = std::make_unique<TBatchOptions>();
    const std::string documents = GetDocumentsPath();
    LogInitialDir = BatchInitialDir = documents;
    // The session is picked among the saved ones.
    SessionInitialDir = GetSessionFolder();
}

TBatchFileCreateDlg::~TBatchFileCreateDlg() = default;

void TBatchFileCreateDlg::SetOption(const std::string& name) {
    // Any other name keeps the "Session File" label and the "session" parameter.
    if (LowerCase(name) != "task") return;
    SessionFileLabel = "Task File";
    OwnedOptions->Option = "task";
}

void TBatchFileCreateDlg::SetSessionFile(const std::string& fileName) {
    SessionFileName = fileName;
    // The default names come before InitDialogs so that the log and script folders follow the
    // session file.
    FillDefaultNames();
    InitDialogs();
}

void TBatchFileCreateDlg::FillDefaultNames() {
    // An empty session name leaves any log and script names already set.
    if (SessionFileName.empty()) return;
    // Only the final extension changes, also when a folder name holds the same text.
    LogFileName = ChangeFileExt(SessionFileName, ".log");
    BatchFileName = ChangeFileExt(SessionFileName, ".sh");
}

void TBatchFileCreateDlg::InitDialogs() {
    const std::string ext = ExtractFileExt(SessionFileName);
    // For example ".uld" gives "Session File (*.uld)|*.uld".
    SessionFilter = Format("Session File (*%s)|*%s", ext, ext);
    BatchFilter = Format("%s File (*%s)|*%s", std::string("Batch"), std::string(".sh"), std::string(".sh"));
    if (!SessionFileName.empty()) SessionInitialDir = ExtractFilePath(SessionFileName);
    if (!LogFileName.empty()) LogInitialDir = ExtractFilePath(LogFileName);
    if (!BatchFileName.empty()) BatchInitialDir = ExtractFilePath(BatchFileName);
}

void TBatchFileCreateDlg::TakeNames() {
    OwnedOptions->SessionFile = SessionFileName;
    OwnedOptions->LogFile = LogFileName;
    OwnedOptions->BatchFile = BatchFileName;
}

bool TBatchFileCreateDlg::CheckWarning() {
    // Reset on each call, so an earlier No does not stay.
    Declined = false;
    // The names go in first because the warning reads SessionFile.
    TakeNames();
    const std::string warning = OwnedOptions->GetWarningText();
    if (!warning.empty() && !AskYesNo(warning, "Save")) {
        Declined = true;
        return false;
    }
    return true;
}

bool TBatchFileCreateDlg::CreateBatch() {
    // Taken again so that CreateBatch also works when called on its own; an exception from
    // WriteBatchFile is not caught here.
    TakeNames();
    if (!OwnedOptions->Validate()) {
        ShowMessage(OwnedOptions->ErrorMessage);
        return false;
    }
    OwnedOptions->WriteBatchFile();
    return true;
}

void TBatchFileCreateDlg::OKClick() {
    // A No to the warning or invalid names return early and leave the dialog open.
    if (!CheckWarning() || !CreateBatch()) return;
    ShowMessage("File " + BatchFileName + " Created.");
    Created = true;
    ShowTextFile(BatchFileName);
    CloseDialog();
}

void TBatchFileCreateDlg::ScheduleTaskClick() {
    if (!CheckWarning() || !CreateBatch()) return;
    try {
        std::string output;
        const int status = RunProcess(kSchedulerProgram, {"application=" + BatchFileName}, output);
        // Only exit status 0 counts as scheduled; otherwise the written script stays and Created
        // is false.
        Created = status == 0;
        if (!Created)
            ShowMessage(std::string("The scheduling program ") + kSchedulerProgram +
                        " ended with exit code " + IntToStr(status) + "; the batch file " + BatchFileName +
                        " is written.");
    } catch (const std::exception& e) {
        // Not installed here (not on the PATH) or not startable: the script stays written.
        Created = false;
        ShowMessage(std::string("Cannot start the scheduling program ") + kSchedulerProgram +
                    ": it is not installed or cannot be run (" + e.what() + "). The batch file " +
                    BatchFileName + " is written.");
    }
    // Reached once the script is written, whether scheduling worked or not.
    CloseDialog();
}

void TBatchFileCreateDlg::CancelClick() {
    Created = false;
    CloseDialog();
}

// ---- TLogonBatchFileCreator ----

TLogonBatchFileCreator::TDialogMaker TLogonBatchFileCreator::DialogMaker;

std::unique_ptr<TBatchFileCreateDlg> TLogonBatchFileCreator::CreateDialog() {
    // Without a registered maker this throws before any options are built.
    if (!DialogMaker) throw Exception("The batch-file dialog is not available without the window");
    auto options = std::make_unique<TLogonBatchOptions>();
    TDataApp* app = GetDataApp();
    options->SourceLogonOption = app->GetSourceLogonOption();
    options->TargetLogonOption = app->GetDestLogonOption();
    std::unique_ptr<TBatchFileCreateDlg> dialog = DialogMaker(std::move(options));
    // An empty OptionName leaves the dialog on session files.
    dialog->SetOption(OptionName);
    return dialog;
}

bool ShowBatchFileDialog(TBatchFileCreator& creator) {
    std::unique_ptr<TBatchFileCreateDlg> dialog = creator.CreateDialog();
    // The unique_ptr frees the dialog on return and also when Execute throws.
    return dialog->Execute();
}

}  // namespace quorlix
