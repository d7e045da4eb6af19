/*
 * Builds and runs a conversion wizard as a chain of page dialogs. TConvertWizard gets a session
 * from the global session object factory. Build then has the subclass add step titles and pages,
 * and wires each page's Next, Back and Close callbacks back to the wizard. Each page also receives
 * the shared session and ModalRuns. Moving between pages hides the sender and shows its neighbour,
 * and a changed page marks every later page for a rebuild. The three subclasses pick the pages for
 * one-to-one, many-to-one and many-to-many conversions, and NewWizard chooses among them by the
 * options.
 */
#include "gui/wizard/UConvertWizard.h"

#include <QWidget>

#include "app/ULog.h"
#include "gui/shell/UShellPlugins.h"
#include "gui/wizard/UWizardPageFactory.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UFormUtil.h"
#include "transfer/options/UConvertMiscOptions.h"
#include "transfer/options/UConvertTypeOptions.h"
#include "transfer/run/UFileDownloader.h"
#include "transfer/session/UConvertSession.h"
#include "transfer/session/UQuorlixSessionObjectFactory.h"

namespace quorlix {

// ---- TConvertWizard -----------------------------------------------------------------------------

TConvertWizard::TConvertWizard(TConvertTypeOptions& convertTypeOptions)
    : ConvertTypeOptions(&convertTypeOptions), Factory(gSessionObjectFactory) {
    // The global points to this wizard's options. The destructor clears it only if it still points
    // to them, so a value set by a later wizard is left alone.
    gCurrentConvertTypeOptions = ConvertTypeOptions;
    if (!Factory) throw Exception("TConvertWizard: no session object factory");
    Session = Factory->NewConvertSession(convertTypeOptions);
    // The caller's target type overrides the new session's own.
    SyncDestType();
}

TConvertWizard::~TConvertWizard() {
    Session.reset();
    StepTitles.clear();
    // The unowned page pointers are dropped before the owning list frees the pages.
    Pages.clear();
    for (auto& page : OwnedPages) {
        try {
            page.reset();
        } catch (...) {
            // A page that fails to go must not keep the others alive.
        }
    }
    OwnedPages.clear();
    if (gCurrentConvertTypeOptions == ConvertTypeOptions) gCurrentConvertTypeOptions = nullptr;
}

void TConvertWizard::Build() {
    // Step titles come first, and pages are wired only after all of them exist, since SetStep
    // needs the full list of titles.
    AddStepTitles();
    CreatePages();
    WirePages();
}

TWizardDlg* TConvertWizard::AddPage(std::unique_ptr<TWizardDlg> page) {
    // Pages keeps the order in which the pages were added, which is the step order navigation
    // follows. The returned pointer stays valid while OwnedPages holds the page.
    Pages.push_back(page.get());
    OwnedPages.push_back(std::move(page));
    return Pages.back();
}

bool TConvertWizard::IsFileSourceSet() const {
    return Factory->IsFileSourceType(GetSetItemType(ConvertTypeOptions->SourceType));
}

bool TConvertWizard::IsUrlSource() const { return ConvertTypeOptions->SourceStoreType == "Url"; }

// An empty DestType in the caller's options keeps the session's value. Otherwise the caller's
// value replaces it, including one just read from a session file.
void TConvertWizard::SyncDestType() {
    TConvertTypeOptions& own = Session->ConvertTypeOptions();
    if (!ConvertTypeOptions->DestType.empty() && ConvertTypeOptions->DestType != own.DestType)
        own.DestType = ConvertTypeOptions->DestType;
}

void TConvertWizard::WirePages() {
    // Page i gets step i. In each subclass and case the number of titles matches the number of
    // pages: 5 or 4 for one-to-one with or without a URL, 5 or 4 for many-to-one, and 6 or 5 for
    // many-to-many.
    for (size_t i = 0; i < Pages.size(); ++i) {
        TWizardDlg& page = *Pages[i];
        // The callbacks capture this, so they rely on the wizard, which owns the pages, still
        // being alive.
        page.OnNext = [this](TWizardDlg& sender) { NextPage(sender); };
        page.OnPrevious = [this](TWizardDlg& sender) { PreviousPage(sender); };
        page.OnCloseWizard = [this](TWizardDlg& sender) { CloseAllPages(sender); };
        page.Session = Session.get();
        page.ModalRuns = &ModalRuns;
        page.SetStep(StepTitles, static_cast<int>(i));
    }
}

int TConvertWizard::IndexOfPage(const TWizardDlg& page) const {
    for (size_t i = 0; i < Pages.size(); ++i)
        if (Pages[i] == &page) return static_cast<int>(i);
    return -1;
}

void TConvertWizard::Start() {
    // A new set-up fetches its URLs afresh: a file seen by an earlier wizard may have changed.
    TDownloadCache::Clear();
    // Loaded tells the pages whether their settings came from a session file.
    Loaded = false;
    if (!Pages.empty()) Pages[0]->ShowFirstPage(false);
}

void TConvertWizard::LoadSession(const std::string& fileName) {
    TLog::Global().Debug("Load session file: " + fileName);
    TDownloadCache::Clear();
    {
        TBusyCursor busy;
        // If loading throws, Loaded keeps its old value and no page is shown.
        Session->LoadFromFile(fileName);
        SyncDestType();
    }
    Loaded = true;
    if (!Pages.empty()) Pages[0]->ShowFirstPage(true);
}

void TConvertWizard::PreviousPage(TWizardDlg& sender) {
    const int i = IndexOfPage(sender);
    // Does nothing on the first page or for a page not in the list.
    if (i <= 0) return;
    sender.hide();
    TWizardDlg& previous = *Pages[static_cast<size_t>(i - 1)];
    // Going back marks nothing. The earlier page rebuilds only if a rebuild was already pending
    // for it.
    previous.ShowPage(true, previous.RebuildPending, Loaded);
}

void TConvertWizard::NextPage(TWizardDlg& sender) {
    const int i = IndexOfPage(sender);
    // Does nothing on the last page or for a page not in the list.
    if (i < 0 || i + 1 >= static_cast<int>(Pages.size())) return;
    sender.hide();
    const bool changed = sender.IsPageChanged();
    // Every later page now shows an older situation; each rebuilds when it is next reached.
    if (changed)
        for (size_t j = static_cast<size_t>(i) + 1; j < Pages.size(); ++j) Pages[j]->RebuildPending = true;
    TWizardDlg& next = *Pages[static_cast<size_t>(i) + 1];
    next.ShowPage(false, changed || next.RebuildPending, Loaded);
}

void TConvertWizard::CloseAllPages(TWizardDlg& sender) {
    // If closing another page calls back here, the nested call returns at once instead of closing
    // the pages again.
    if (Closing) return;
    Closing = true;
    for (TWizardDlg* page : Pages)
        if (page != &sender) page->close();
    // The sender is only hidden; the other pages are closed.
    sender.hide();
    Closing = false;
    // Ends the modal runs the pages share once every page is out of view.
    ModalRuns.EndAll();
}

// ---- the three wizards --------------------------------------------------------------------------

void T1To1Wizard::AddStepTitles() {
    // A URL source adds an "Open Url" step, and the source page is then titled "Config Source".
    if (IsUrlSource()) {
        StepTitles.push_back("Open Url");
        StepTitles.push_back("Config Source");
    } else {
        StepTitles.push_back("Open Source");
    }
    for (const char* t : {"Set Target", "Summary", "Convert Data"}) StepTitles.push_back(t);
}

void T1To1Wizard::CreatePages() {
    const TConvertTypeOptions& o = *ConvertTypeOptions;
    const bool url = IsUrlSource();
    if (url) {
        OpenUrlDlg = AddPage(TWizardPageFactory::NewOpenUrlDlg(o.SourceType));
        // The first page has no earlier page to go back to, so its Back button is hidden.
        OpenUrlDlg->HideBackButton();
    }
    OpenSourceDlg = AddPage(TWizardPageFactory::NewOpenSourceDlg(o));
    // Without a URL page, the source page is first.
    if (!url) OpenSourceDlg->HideBackButton();
    SetTargetDlg = AddPage(TWizardPageFactory::NewSetTargetDlg(o));
    SummaryDlg = AddPage(TWizardPageFactory::NewSummaryDlg(o));
    OutputDlg = AddPage(TWizardPageFactory::NewOutputDlg(o));
}

void TNTo1Wizard::AddStepTitles() {
    // Recomputed from the same options in CreatePages, so the titles and pages agree.
    FileSourceSet = IsFileSourceSet();
    StepTitles.push_back("Open Source Set");
    if (FileSourceSet) StepTitles.push_back("Config Source");
    for (const char* t : {"Set Target", "Summary", "Convert Data"}) StepTitles.push_back(t);
}

void TNTo1Wizard::CreatePages() {
    const TConvertTypeOptions& o = *ConvertTypeOptions;
    FileSourceSet = IsFileSourceSet();
    SourceSetDlg = AddPage(TWizardPageFactory::NewSourceSetDlg(o));
    if (FileSourceSet) OpenSourceDlg = AddPage(TWizardPageFactory::NewOpenSourceDlg(o));
    SetTargetDlg = AddPage(TWizardPageFactory::NewSetTargetDlg(o));
    SummaryDlg = AddPage(TWizardPageFactory::NewSummaryDlg(o));
    OutputDlg = AddPage(TWizardPageFactory::NewOutputDlg(o));
}

void TNToNWizard::AddStepTitles() {
    FileSourceSet = IsFileSourceSet();
    StepTitles.push_back("Open Source Set");
    if (FileSourceSet) StepTitles.push_back("Config Source");
    for (const char* t : {"Set Target Set", "Map Items", "Summary", "Convert Data"}) StepTitles.push_back(t);
}

void TNToNWizard::CreatePages() {
    const TConvertTypeOptions& o = *ConvertTypeOptions;
    FileSourceSet = IsFileSourceSet();
    SourceSetDlg = AddPage(TWizardPageFactory::NewSourceSetDlg(o));
    if (FileSourceSet) OpenSourceDlg = AddPage(TWizardPageFactory::NewOpenSourceDlg(o));
    DestSetDlg = AddPage(TWizardPageFactory::NewDestSetDlg(o));
    ItemMapDlg = AddPage(TWizardPageFactory::NewItemMapDlg());
    SummaryDlg = AddPage(TWizardPageFactory::NewSummaryDlg(o));
    OutputDlg = AddPage(TWizardPageFactory::NewOutputDlg(o));
}

// ---- factory and entry points -------------------------------------------------------------------

std::unique_ptr<TConvertWizard> TConvertWizardFactory::NewWizard(TConvertTypeOptions& o) {
    TLog::Global().Debug("NewWizard, ConvertTypeOptions, " + o.GetDescription());
    std::unique_ptr<TConvertWizard> wizard;
    // The kinds are tested in this order, and options matching none of them raise an exception
    // before any wizard is made.
    if (o.IsOneToOne())
        wizard = std::make_unique<T1To1Wizard>(o);
    else if (o.IsNToOne())
        wizard = std::make_unique<TNTo1Wizard>(o);
    else if (o.IsNToN())
        wizard = std::make_unique<TNToNWizard>(o);
    else
        throw Exception("NewWizard Error");
    wizard->Build();  // a failure frees the half-built wizard with its session and pages
    return wizard;
}

namespace {

// A null main form is ignored.
void ActivateMainForm(QWidget* mainForm) {
    if (!mainForm) return;
    mainForm->raise();
    mainForm->activateWindow();
}

}  // namespace

void RunConvertWizard(TConvertTypeOptions& convertTypeOptions, QWidget* mainForm) {
    std::unique_ptr<TConvertWizard> wizard = TConvertWizardFactory::NewWizard(convertTypeOptions);
    // The wizard, with its session and pages, is freed when this function returns.
    wizard->Start();
    ActivateMainForm(mainForm);
    // The wizard-history entry is switched off in this product: nothing is recorded.
}

void RunConvertWizardForSession(const std::string& fileName, TConvertTypeOptions& convertTypeOptions,
                                QWidget* mainForm) {
    std::unique_ptr<TConvertWizard> wizard = TConvertWizardFactory::NewWizard(convertTypeOptions);
    // Loads the session file and shows the first page in place of Start.
    wizard->LoadSession(fileName);
    ActivateMainForm(mainForm);
}

void RegisterWizardWindows() {
    // Each handler forwards its arguments to the matching entry point.
    TShellPlugins::RunConvertWizard = [](TConvertTypeOptions& options, QWidget* owner) {
        RunConvertWizard(options, owner);
    };
    TShellPlugins::RunConvertWizardForSession = [](const std::string& fileName, TConvertTypeOptions& options,
                                                   QWidget* owner) {
        RunConvertWizardForSession(fileName, options, owner);
    };
}

}  // namespace quorlix
