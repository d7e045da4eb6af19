#pragma once
// Batch files: a POSIX shell script that runs a saved session without the window. It changes to
// the program's folder and starts the program with the session file and a log file as parameters
// (the command line of UCmdLineProcessor.h); every value is quoted for the shell, so no file name
// can add words or commands. Before the script is written, the current source and target logons
// go into the session file's "SourceDB" and "TargetDB" sections so that the run can log on by
// itself.
//
// TBatchOptions and TLogonBatchOptions hold and check the names and write the files.
// TBatchFileCreateDlg holds the logic of the batch-file dialog over the values of its three file
// edits; the window layer derives the dialog from it and supplies the few UI operations. The
// dialog can hand the script to the scheduling program Tempravo (looked up on the PATH).
#include <functional>
#include <memory>
#include <string>

namespace quorlix {

class TLogonOption;

class TBatchOptions {
public:
    TBatchOptions();
    virtual ~TBatchOptions();
    TBatchOptions(const TBatchOptions&) = delete;
    TBatchOptions& operator=(const TBatchOptions&) = delete;

    // The parameter name of the session file: "session", or "task" for task files.
    std::string Option;
    std::string SessionFile;
    std::string LogFile;
    std::string BatchFile;
    // The text of the last failed validation.
    std::string ErrorMessage;
    // The program the script runs; empty: this program.
    std::string ProgramFile;

    // Fails with ErrorMessage when one of the three names is empty.
    virtual bool Validate();
    // Writes the script of ProgramFile (replacing an existing file) and makes it executable.
    virtual void WriteBatchFile();
    // A warning to confirm before writing; empty in the base.
    virtual std::string GetWarningText();

    // The script of programFile (the program to run, with its folder): "#!/bin/sh", the change to
    // its folder and its start.
    std::string GetBatchText(const std::string& programFile) const;
};

// Single-quotes text for a POSIX shell (an embedded quote becomes '\'').
std::string ShellQuote(const std::string& text);

// The kind of target a session file was made for, as its logon section "TargetDB" names it
// ("DBType": "MySQL", "InterBase", ...); empty when the file holds none (a session saved without a
// batch file) or cannot be read.
std::string SessionTargetDBType(const std::string& sessionFile);

class TLogonBatchOptions : public TBatchOptions {
public:
    // The logon options of the application's current source and target logons; not owned, either
    // may be absent.
    TLogonOption* SourceLogonOption = nullptr;
    TLogonOption* TargetLogonOption = nullptr;

    // The logon options' own checks first, without asking for a password (a logon may have used
    // none); a failed one's message after "Source logon (<type>): " or "Target logon (<type>): ".
    // Then the names.
    bool Validate() override;
    // The logons into "SourceDB" and "TargetDB" of the session file, then the script. A session
    // file that receives a saved password is made readable by its owner only.
    void WriteBatchFile() override;
    // A line when the session file was made for another kind of target than the target logon's
    // (its logon would be replaced), one line per logon whose password is set but not saved, then
    // "Continue?".
    std::string GetWarningText() override;
};

// The logic of the batch-file dialog; the window layer derives the form from it.
class TBatchFileCreateDlg {
public:
    // Takes ownership of options.
    explicit TBatchFileCreateDlg(std::unique_ptr<TBatchOptions> options);
    virtual ~TBatchFileCreateDlg();
    TBatchFileCreateDlg(const TBatchFileCreateDlg&) = delete;
    TBatchFileCreateDlg& operator=(const TBatchFileCreateDlg&) = delete;

    // The program that schedules batch files; started as "Tempravo application=<script>".
    static constexpr const char* kSchedulerProgram = "Tempravo";

    TBatchOptions& Options() const { return *OwnedOptions; }
    // The texts of the session label and of the three file edits.
    std::string SessionFileLabel = "Session File";
    std::string SessionFileName;
    std::string LogFileName;
    std::string BatchFileName;
    // File-dialog settings of the edits, filled by InitDialogs.
    std::string SessionFilter;
    std::string BatchFilter;
    std::string SessionInitialDir, LogInitialDir, BatchInitialDir;
    // A script was written (and, for the schedule button, scheduled).
    bool Created = false;
    // The user refused the warning.
    bool Declined = false;

    // "task" (any letter case) switches to task files; other names change nothing.
    void SetOption(const std::string& name);
    // The session file, then the log and script names made from it, then InitDialogs.
    void SetSessionFile(const std::string& fileName);
    // Log file and script: the session file with its extension changed to ".log" and ".sh".
    void FillDefaultNames();
    // The edits' filters and first folders.
    virtual void InitDialogs();
    // Shows the dialog modally; true when a script was created.
    virtual bool Execute() = 0;

    // The button handlers.
    void OKClick();
    void ScheduleTaskClick();
    void CancelClick();
    // False (Declined) when the user answered No to the warning.
    bool CheckWarning();
    // Writes the files; false, with the reason shown, when the names do not validate.
    bool CreateBatch();

protected:
    // The names of the edits into the options.
    void TakeNames();
    // What the window supplies.
    virtual void ShowMessage(const std::string& text) = 0;
    virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;
    virtual void ShowTextFile(const std::string& fileName) = 0;
    virtual void CloseDialog() = 0;

private:
    std::unique_ptr<TBatchOptions> OwnedOptions;
};

class TBatchFileCreator {
public:
    virtual ~TBatchFileCreator() = default;
    virtual std::unique_ptr<TBatchFileCreateDlg> CreateDialog() = 0;
};

class TLogonBatchFileCreator : public TBatchFileCreator {
public:
    // Empty in this product.
    std::string OptionName;

    // The dialog the window layer registered, with a TLogonBatchOptions on the application's
    // current source and target logon options. Raises without a window layer.
    std::unique_ptr<TBatchFileCreateDlg> CreateDialog() override;

    using TDialogMaker = std::function<std::unique_ptr<TBatchFileCreateDlg>(std::unique_ptr<TBatchOptions>)>;
    // Set by the window layer at start-up.
    static TDialogMaker DialogMaker;
};

// Makes the creator's dialog, shows it modally and frees it; true when a script was created.
bool ShowBatchFileDialog(TBatchFileCreator& creator);

}  // namespace quorlix
