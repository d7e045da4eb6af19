#pragma once
// The session manager: the application's one object for keeping sessions. It owns the two recent
// lists of sessions ("recent_task_list.txt", 5 entries; "saved_tasks.txt", 5 per extension), asks
// whether a changed session should be saved, runs the "Save Session" dialog and, on request, the
// batch-file dialog. Made at start-up by the application object, which publishes its lists as
// gTaskMRUList and gSavedTaskStore.
//
// The dialogs are window code: the window layer registers the maker of the save dialog
// (TSessionSaver::DialogMaker) and of the batch-file dialog (TLogonBatchFileCreator::DialogMaker);
// the logic they share lives here and in UBatchFileCreator.h.
#include <functional>
#include <memory>
#include <string>

#include "transfer/session/UBatchFileCreator.h"

namespace quorlix {

class TMRUListFileStore;
class TStoreInfoMRUList;
class TTaskSession;

// The logic of the "Save Session" dialog over the value of its file edit; the form derives from it.
class TSessionSaveDlgBase {
public:
    virtual ~TSessionSaveDlgBase() = default;

    // The file edit and its file dialog.
    std::string FileName;
    std::string Filter;
    std::string DefaultExt;
    std::string InitialDir;
    // "Save Session (<description>)".
    std::string Description;
    bool Saved = false;
    bool MakeBatch = false;

    // The file's folder becomes the first folder; shown modally; Saved.
    bool Execute();
    void SaveClick();
    void BatchClick();
    void CancelClick();
    // Completes the name in the edit (a bare name goes to the configuration folder with its blanks
    // made "_", a missing extension is added) and creates the file when it does not exist.
    bool ValidateSessionFile();

    // The name as ValidateSessionFile completes it; false with the message when it is empty or
    // cannot be created.
    static bool CompleteSessionFileName(std::string& name, const std::string& defaultExt,
                                        std::string& message);

protected:
    virtual void ShowModal() = 0;
    virtual void ShowMessage(const std::string& text) = 0;
    // Focuses the file edit when it is enabled and visible.
    virtual void FocusFileEdit() = 0;
    virtual void CloseDialog() = 0;
};

// One question or one save.
class TSessionSaver {
public:
    explicit TSessionSaver(TTaskSession& session) : Session(session) {}

    TTaskSession& Session;  // not owned
    bool MakeBatch = false;

    // Not blank, changed, and the user answers Yes to "Save changed session now?".
    bool CheckSave();
    // The dialog; the session is saved when the user confirms a name.
    void Save();

    using TDialogMaker = std::function<std::unique_ptr<TSessionSaveDlgBase>()>;
    // Set by the window layer at start-up.
    static TDialogMaker DialogMaker;
};

class TSessionManager {
public:
    // Creates both lists (loading their files when they exist).
    TSessionManager();
    virtual ~TSessionManager();
    TSessionManager(const TSessionManager&) = delete;
    TSessionManager& operator=(const TSessionManager&) = delete;

    TBatchFileCreator* BatchFileCreator = nullptr;  // not owned
    std::unique_ptr<TStoreInfoMRUList> TaskMRUList;
    std::unique_ptr<TMRUListFileStore> SavedTaskStore;

    void SetBatchFileCreator(TBatchFileCreator* creator) { BatchFileCreator = creator; }
    bool CheckSave(TTaskSession& session);
    // True when the session's file exists afterwards; "Save && Make Batch File" then opens the
    // batch-file dialog for it.
    bool Save(TTaskSession& session);
    void MakeBatchFile(const std::string& sessionFile);
    void ShowBatchFileDialog();
};

// The folder the dialogs that pick a saved session open in: the folder of the last session opened
// or saved through a dialog (conf.ini "SessionFolder") while it exists, else the configuration
// folder, where a session saved under a plain name goes.
std::string GetSessionFolder();
// Remembers the folder of a session file just opened or saved, for GetSessionFolder.
void RememberSessionFolder(const std::string& sessionFile);

extern TSessionManager* gSessionManager;
extern TLogonBatchFileCreator* gLogonBatchFileCreator;
// The session manager's recent tasks ("task", 5 entries); set by the application object.
extern TStoreInfoMRUList* gTaskMRUList;

}  // namespace quorlix
