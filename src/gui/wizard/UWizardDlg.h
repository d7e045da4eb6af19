#pragma once
// TWizardDlg: the base of every wizard page. A wizard (UConvertWizard.h) is an ordered list of
// pages, each a top-level, application-modal window of its own over one session. The base carries
// the protocol the pages follow: when a page fills itself from the session (InitPage for a new or
// changed situation, RestorePage from a loaded session file), when it writes itself back (SavePage
// on Next), how it tells the wizard about Back, Next, Cancel and close, and whether the user
// changed anything (IsPageChanged, from a snapshot of the page's control values).
//
// Modal runs: a page's first show runs modally, nested inside the handler that showed it (the Next
// handler of the page before it, or the wizard's start for page 0). The runs are event loops owned
// by the wizard (TWizardModalRuns), not QDialog::exec(): hiding a page (Back, Next) never ends a
// run; only the wizard's close-all handler ends them, all at once. A later show of a page only makes
// it visible and brings it to the front.
//
// Filling: on activation (also from the first show: activation events are not reliable without a
// window manager) a 10 ms timer lets the page paint, then fills it once. A page that was filled
// keeps what it shows when it is shown again, unless the page before it reported a change (or one
// further up did since this page was last filled): going Back and Next without a change never
// throws away what the user chose on a later page.
//
// The session is not owned and may already be freed when a page is destroyed: no page touches it
// in its destructor. GUI thread only.
#include <QFrame>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/UStringList.h"

class QEventLoop;
class QPushButton;
class QSplitter;
class QTimer;

namespace quorlix {

class TConvertSession;
class TWizardTree;

// The nested modal runs of one wizard. Run returns when EndAll was called (at once when it was
// called before).
class TWizardModalRuns {
public:
    TWizardModalRuns() = default;
    TWizardModalRuns(const TWizardModalRuns&) = delete;
    TWizardModalRuns& operator=(const TWizardModalRuns&) = delete;

    // Shows the window and runs a nested event loop until EndAll.
    void Run(QWidget& window);
    void EndAll();
    bool Ended() const { return Ending; }
    int Depth() const { return static_cast<int>(Loops.size()); }

private:
    std::vector<QEventLoop*> Loops;  // not owned: each lives on the stack of its Run
    bool Ending = false;
};

class TWizardDlg : public QWidget {
    Q_OBJECT
public:
    using TPageEvent = std::function<void(TWizardDlg& sender)>;

    // Builds the page frame (step tree, work panel, buttons); the page adds its controls to
    // WorkPanel(). objectName: the form's name ("OpenMongoCollectionDlg").
    explicit TWizardDlg(const std::string& objectName);
    ~TWizardDlg() override;

    TPageEvent OnPrevious;
    TPageEvent OnNext;
    TPageEvent OnCloseWizard;
    TWizardTree* WizardTree = nullptr;      // owned by the page's frame
    TConvertSession* Session = nullptr;     // not owned; set by the wizard before the first show
    TWizardModalRuns* ModalRuns = nullptr;  // not owned; the wizard's
    bool RevisitedByBack = false;
    bool ActivateHandled = false;
    bool SessionLoaded = false;
    bool ShownOnce = false;
    bool PreviousPageChanged = false;
    // Set by the wizard when a page before this one changed after this page was last filled;
    // cleared when the page is filled again.
    bool RebuildPending = false;
    THashedStringList ControlValues;

    // The name the log lines use ("TSetTableDlg").
    virtual std::string ClassName() const = 0;
    virtual void InitPage() = 0;
    virtual void RestorePage() = 0;
    // Raising keeps the user on the page.
    virtual void SavePage() = 0;
    virtual bool IsPageChanged();

    // The step titles into the tree, index highlighted, the caption := the title at index.
    void SetStep(const std::vector<std::string>& stepTitles, int index);
    // Page 0: shows the page modally; returns when the wizard has ended.
    void ShowFirstPage(bool loaded);
    void ShowPage(bool back, bool previousChanged, bool loaded);
    // Hides "btnBack"; raises when the page has none.
    void HideBackButton();

    void PreviousClick();
    void NextClick();
    void CancelClick();
    void CloseClick();
    void DisableNavigation();
    void EnableNavigation();

    // The page has been filled at least once (InitPage or RestorePage ran to its end).
    bool IsFilled() const { return Filled; }
    // An activation waits for its timer.
    bool IsActivationPending() const;

    QWidget* WorkPanel() const { return pnlWork; }
    // Gives the focus to the page's first field (after each fill of the page).
    void FocusFirstField();
    QPushButton* BackButton() const { return btnBack; }
    QPushButton* NextButton() const { return btnNext; }
    QPushButton* CancelButton() const { return btnCancel; }
    QPushButton* HelpButton() const { return btnHelp; }

protected:
    // The page's checks on Next; NextClick only when they pass [NextClick].
    virtual void NextButtonClicked() { NextClick(); }
    // The help page's path below the product's site ("help/open-collection.html"); empty hides
    // the Help button.
    virtual std::string HelpTopic() const { return std::string(); }
    // The values IsPageChanged compares [GetControlValues of the page]; a page with a control
    // the snapshot does not know adds it here.
    virtual void TakeControlValues(TStringList& values);

    void PageActivated();
    void ActivatePage();
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildFrame();
    void SetNavigationEnabled(bool enabled);
    void OpenHelp();

    QTimer* ActivateTimer = nullptr;
    QSplitter* Splitter1 = nullptr;
    QWidget* pnlRight = nullptr;
    QFrame* pnlWork = nullptr;
    QWidget* pnlBottom = nullptr;
    QPushButton* btnBack = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;
    bool Filled = false;
    bool Centred = false;
};

// The help page of a wizard page: the product's site + "/quorlix/" + topic.
std::string GetWizardHelpUrl(const std::string& topic);

// Asks before a "Replace" run that empties the existing target tables; true: go on.
bool ConfirmReplaceLoadType(QWidget* parent);

}  // namespace quorlix
