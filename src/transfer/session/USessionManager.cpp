/*
 * Keeps the folder that session dialogs open in, completes and creates session file names for the
 * save dialog, and asks about, saves and batches sessions. TSessionManager::Save makes a
 * TSessionSaver, which builds the window's dialog through DialogMaker and fills it from the
 * session. SaveClick and BatchClick accept only a name that CompleteSessionFileName could complete
 * and create. After a confirmed save the session is written and its folder stored under
 * "SessionFolder", which GetSessionFolder reads back. MakeBatch then carries the batch button's
 * choice out to the manager.
 */
#include "transfer/session/USessionManager.h"

#include "app/UAppConfig.h"
#include "app/UMRUListFileStore.h"
#include "app/UStoreInfoMRUList.h"
#include "app/USystemUtils.h"
#include "app/UTextFileUtil.h"
#include "app/UUIAgent.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/session/UTaskSession.h"

namespace quorlix {

TSessionManager* gSessionManager = nullptr;
TLogonBatchFileCreator* gLogonBatchFileCreator = nullptr;
TStoreInfoMRUList* gTaskMRUList = nullptr;

namespace {
constexpr const char* kSessionFolderKey = "SessionFolder";
}  // namespace

std::string GetSessionFolder() {
    const std::string folder = ReadAppConfig(kSessionFolderKey);
    // The trailing delimiter lets callers append a file name directly; a stored folder that no
    // longer exists falls back to the configuration folder.
    if (!folder.empty() && DirectoryExists(folder)) return IncludeTrailingPathDelimiter(folder);
    return GetAppConfigPath("Quorlix");
}

void RememberSessionFolder(const std::string& sessionFile) {
    // An empty name leaves the stored folder as it was.
    if (sessionFile.empty()) return;
    WriteAppConfig(kSessionFolderKey, ExtractFilePath(ExpandFileName(sessionFile)));
}

// ---- TSessionSaveDlgBase ----

bool TSessionSaveDlgBase::CompleteSessionFileName(std::string& name, const std::string& defaultExt,
                                                  std::string& message) {
    if (Trim(name).empty()) {
        message = "Please choose/enter Session file.";
        return false;
    }
    if (ExtractFileName(name) == name) name = GetAppConfigPath("Quorlix") + ReplaceAll(name, " ", "_");
    if (ExtractFileExt(name).empty()) name += "." + defaultExt;
    // An existing file is accepted without being touched.
    if (FileExists(name)) return true;
    // The folder is made owner-only (0700); its result is not checked, since a failure shows up in
    // the reason from TryCreateEmptyFile.
    ForceDirectories(ExtractFilePath(name), 0700);
    std::string reason;
    if (TryCreateEmptyFile(name, reason)) return true;
    message = "Can not create Session file \"" + name + "\": " + reason + ", please select another file.";
    return false;
}

bool TSessionSaveDlgBase::ValidateSessionFile() {
    std::string name = FileName;
    std::string message;
    const bool ok = CompleteSessionFileName(name, DefaultExt, message);
    // A blank entry is left as typed; otherwise the edit shows the completed name, even when
    // creating the file failed.
    if (!Trim(FileName).empty()) FileName = name;
    if (!ok) {
        ShowMessage(message);
        FocusFileEdit();
    }
    return ok;
}

bool TSessionSaveDlgBase::Execute() {
    if (!FileName.empty()) InitialDir = ExtractFilePath(FileName);
    ShowModal();
    return Saved;
}

void TSessionSaveDlgBase::SaveClick() {
    if (!ValidateSessionFile()) return;
    Saved = true;
    CloseDialog();
}

void TSessionSaveDlgBase::BatchClick() {
    if (!ValidateSessionFile()) return;
    // Same as SaveClick, but it also asks the manager to open the batch-file dialog afterwards.
    MakeBatch = true;
    Saved = true;
    CloseDialog();
}

void TSessionSaveDlgBase::CancelClick() {
    Saved = false;
    CloseDialog();
}

// ---- TSessionSaver ----

TSessionSaver::TDialogMaker TSessionSaver::DialogMaker;

bool TSessionSaver::CheckSave() {
    // Blank or unchanged sessions never ask, and without a UI agent the answer is no.
    if (Session.IsBlank() || !Session.IsChanged()) return false;
    return gUIAgent && gUIAgent->AskYesNo("Save changed session now?\r\n" + Session.GetDisplayName());
}

void TSessionSaver::Save() {
    if (!DialogMaker) throw Exception("The Save Session dialog is not available without the window");
    std::unique_ptr<TSessionSaveDlgBase> dialog = DialogMaker();
    dialog->FileName = Session.FileName;
    dialog->Filter = Session.Filter;
    dialog->DefaultExt = Session.DefaultExt;
    // Dialog Execute replaces this with the session file's folder whenever FileName is not empty.
    dialog->InitialDir = GetDocumentsPath();
    dialog->Description = "Save Session (" + ReplaceAll(Session.GetDisplayName(), "\r\n", "  ") + ")";
    if (dialog->Execute()) {
        Session.SaveToFile(dialog->FileName);
        RememberSessionFolder(dialog->FileName);
    }
    // This is copied whether or not the dialog saved, but the manager acts on it only when the
    // file exists.
    MakeBatch = dialog->MakeBatch;
}

// ---- TSessionManager ----

TSessionManager::TSessionManager()
    : TaskMRUList(std::make_unique<TStoreInfoMRUList>("task", 5)),
      SavedTaskStore(
          std::make_unique<TMRUListFileStore>(GetAppConfigPath("Quorlix") + "saved_tasks.txt", 5, false)) {}

TSessionManager::~TSessionManager() = default;

bool TSessionManager::CheckSave(TTaskSession& session) { return TSessionSaver(session).CheckSave(); }

bool TSessionManager::Save(TTaskSession& session) {
    TSessionSaver saver(session);
    saver.Save();
    // This checks only that the session's file exists, so a session already saved to an existing
    // file answers true even when the dialog was cancelled.
    const bool saved = !session.FileName.empty() && FileExists(session.FileName);
    if (saved && saver.MakeBatch) MakeBatchFile(session.FileName);
    return saved;
}

void TSessionManager::MakeBatchFile(const std::string& sessionFile) {
    if (!BatchFileCreator) throw Exception("TSessionManager: no batch-file creator");
    std::unique_ptr<TBatchFileCreateDlg> dialog = BatchFileCreator->CreateDialog();
    dialog->SetSessionFile(sessionFile);
    dialog->Execute();
}

void TSessionManager::ShowBatchFileDialog() {
    if (!BatchFileCreator) throw Exception("TSessionManager: no batch-file creator");
    std::unique_ptr<TBatchFileCreateDlg> dialog = BatchFileCreator->CreateDialog();
    dialog->Execute();
}

}  // namespace quorlix
