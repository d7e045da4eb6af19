#pragma once
// The wizards of the four transfer kinds: TConvertWizard owns a new session, the step titles and the
// pages (made by TWizardPageFactory), wires the pages' Back, Next and close events and runs the
// first page; T1To1Wizard, TNTo1Wizard and TNToNWizard decide which pages a kind has.
// TConvertWizardFactory picks the wizard for a convert type. RunConvertWizard and
// RunConvertWizardForSession are the main window's entry points (registered in TShellPlugins);
// both return when the wizard has ended.
//
// Ownership: the wizard owns the session and the pages; it frees the session first, then the
// pages, so a page never reaches the session while it is destroyed. The convert-type options
// belong to the caller and must outlive the wizard. GUI thread only.
#include <memory>
#include <string>
#include <vector>

#include "gui/wizard/UWizardDlg.h"
#include "platform/rtl/UStringList.h"

class QWidget;

namespace quorlix {

class TConvertSession;
class TConvertTypeOptions;
class TQuorlixSessionObjectFactory;

class TConvertWizard {
public:
    virtual ~TConvertWizard();
    TConvertWizard(const TConvertWizard&) = delete;
    TConvertWizard& operator=(const TConvertWizard&) = delete;

    bool Closing = false;
    TConvertTypeOptions* ConvertTypeOptions;  // not owned
    TQuorlixSessionObjectFactory* Factory;    // not owned: gSessionObjectFactory
    std::unique_ptr<TConvertSession> Session;
    std::vector<std::string> StepTitles;
    std::vector<TWizardDlg*> Pages;  // in order; owned through OwnedPages
    bool Loaded = false;
    TWizardModalRuns ModalRuns;

    // Runs page 0 for the new session; returns when the wizard has ended.
    void Start();
    // Loads the session file, then runs page 0 restoring it; a file that cannot be loaded raises
    // before any page is shown.
    void LoadSession(const std::string& fileName);

    // The wizard's handlers of the pages' events.
    void PreviousPage(TWizardDlg& sender);
    void NextPage(TWizardDlg& sender);
    void CloseAllPages(TWizardDlg& sender);

protected:
    explicit TConvertWizard(TConvertTypeOptions& convertTypeOptions);
    // The steps of construction that call the subclass: titles, pages, wiring.
    void Build();
    virtual void CreatePages() = 0;
    virtual void AddStepTitles() = 0;
    // Takes the page into the wizard's order and ownership; the page, for the wizard's own pointer.
    TWizardDlg* AddPage(std::unique_ptr<TWizardDlg> page);
    // The item type of the source set is a file type.
    bool IsFileSourceSet() const;
    bool IsUrlSource() const;

    friend class TConvertWizardFactory;

private:
    void SyncDestType();
    void WirePages();
    int IndexOfPage(const TWizardDlg& page) const;

    std::vector<std::unique_ptr<TWizardDlg>> OwnedPages;
};

class T1To1Wizard : public TConvertWizard {
public:
    explicit T1To1Wizard(TConvertTypeOptions& options) : TConvertWizard(options) {}
    TWizardDlg* OpenUrlDlg = nullptr;
    TWizardDlg* OpenSourceDlg = nullptr;
    TWizardDlg* SetTargetDlg = nullptr;
    TWizardDlg* SummaryDlg = nullptr;
    TWizardDlg* OutputDlg = nullptr;

protected:
    void CreatePages() override;
    void AddStepTitles() override;
};

class TNTo1Wizard : public TConvertWizard {
public:
    explicit TNTo1Wizard(TConvertTypeOptions& options) : TConvertWizard(options) {}
    bool FileSourceSet = false;
    TWizardDlg* SourceSetDlg = nullptr;
    TWizardDlg* OpenSourceDlg = nullptr;
    TWizardDlg* SetTargetDlg = nullptr;
    TWizardDlg* SummaryDlg = nullptr;
    TWizardDlg* OutputDlg = nullptr;

protected:
    void CreatePages() override;
    void AddStepTitles() override;
};

class TNToNWizard : public TConvertWizard {
public:
    explicit TNToNWizard(TConvertTypeOptions& options) : TConvertWizard(options) {}
    bool FileSourceSet = false;
    TWizardDlg* SourceSetDlg = nullptr;
    TWizardDlg* OpenSourceDlg = nullptr;
    TWizardDlg* DestSetDlg = nullptr;
    TWizardDlg* ItemMapDlg = nullptr;
    TWizardDlg* SummaryDlg = nullptr;
    TWizardDlg* OutputDlg = nullptr;

protected:
    void CreatePages() override;
    void AddStepTitles() override;
};

class TConvertWizardFactory {
public:
    // The wizard of the kind, built (session, titles, pages, wiring); raises "NewWizard Error" for
    // a combination that is no kind, and the factories' errors for a page they do not know.
    static std::unique_ptr<TConvertWizard> NewWizard(TConvertTypeOptions& convertTypeOptions);
};

// The main window's new-transfer command: returns when the wizard has ended.
void RunConvertWizard(TConvertTypeOptions& convertTypeOptions, QWidget* mainForm);
// The main window's open-session command (convert-type options read from the file).
void RunConvertWizardForSession(const std::string& fileName, TConvertTypeOptions& convertTypeOptions,
                                QWidget* mainForm);

// Registers the two entry points with the main window.
void RegisterWizardWindows();

}  // namespace quorlix
