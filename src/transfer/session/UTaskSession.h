#pragma once
// TTaskSession: what every kind of session needs: its file name, the file-dialog settings of its
// kind, the backup made before each save, the saved-task list it registers in, comparison and
// description. TConvertSession (UConvertSession.h) is the only kind of this product.
//
// The session file is an INI text file; a save first copies the previous file to its name + ".bak"
// (overwriting an older copy; a failed copy does not stop the save) when it holds more than blanks
// (not the new file the save dialog made), and adds the file name to the saved-task list when the
// list does not hold it yet.
#include <memory>
#include <string>

namespace quorlix {

class TMRUListFileStore;

// One session kind's file settings, registered by the session object factory.
struct TSessionFileSetting {
    std::string Filter;       // file-dialog filter, "Collection To Table Session(*.uld)|*.uld"
    std::string DefaultExt;   // without the dot, "uld"
    std::string SectionName;  // the INI section of the settings, "Convert"
};

class TTaskSession {
public:
    TTaskSession();
    virtual ~TTaskSession();
    TTaskSession(const TTaskSession&) = delete;
    TTaskSession& operator=(const TTaskSession&) = delete;

    std::string Filter;
    std::string DefaultExt;
    std::string SectionName;
    // Empty until the session is saved or loaded.
    std::string FileName;

    // Remembers the name, backs up the previous file and registers the name; subclasses then write
    // their settings.
    virtual void SaveToFile(const std::string& fileName);
    // Remembers the name; subclasses then load their settings.
    virtual void LoadFromFile(const std::string& fileName);
    virtual bool SameAs(const TTaskSession& other) = 0;
    // Writes the settings only: no backup, no registration, FileName unchanged.
    virtual void SaveSettings(const std::string& fileName) = 0;
    // Nothing worth saving yet.
    virtual bool IsBlank() = 0;
    // An empty session of the same kind; the caller owns it.
    virtual std::unique_ptr<TTaskSession> NewSession() = 0;
    virtual std::string GetDescription() = 0;

    // The saved-task list to register in (not owned; nullptr: none).
    void SetMRUList(TMRUListFileStore* store) { SavedTaskStore = store; }
    TMRUListFileStore* GetMRUList() const { return SavedTaskStore; }
    void ApplyFileSetting(const TSessionFileSetting& setting);
    // True when never saved, or when the saved file loads into a session that differs from this one.
    bool IsChanged();
    // FileName when set, else GetDescription.
    std::string GetDisplayName();

private:
    TMRUListFileStore* SavedTaskStore = nullptr;  // not owned
};

// The session manager's list of saved session files ("saved_tasks.txt"); every new session
// registers in it. Set by the session manager (not owned here); nullptr before it exists.
extern TMRUListFileStore* gSavedTaskStore;

}  // namespace quorlix
