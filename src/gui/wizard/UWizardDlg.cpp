/*
 * Builds each page's frame (step tree on the left, work panel and Help/Back/Next/Cancel on the
 * right) and routes its buttons through Guarded to the click handlers, which pass control to the
 * wizard by OnPrevious, OnNext and OnCloseWizard. The show event, activation changes and ShowPage
 * all reach PageActivated, which starts the single-shot timer once per showing. ActivatePage then
 * fills the page when needed and takes the snapshot of control values that IsPageChanged compares
 * later. NextClick saves the page with navigation disabled before it calls OnNext, so a failing
 * SavePage leaves the user on the page. TWizardModalRuns keeps a list of the nested loops it runs
 * so that EndAll can exit them all.
 */
#include "gui/wizard/UWizardDlg.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "app/ULog.h"
#include "app/UProductInfo.h"
#include "gui/shell/UShellLinks.h"
#include "gui/wizard/UWizardTree.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UFormUtil.h"
#include "platform/ui/UMessageBox.h"

namespace quorlix {

// ---- TWizardModalRuns ---------------------------------------------------------------------------

void TWizardModalRuns::Run(QWidget& window) {
    // After EndAll, Run returns at once without showing the window, so no loop starts that nothing
    // would end.
    if (Ending) return;
    window.show();
    QEventLoop loop;
    Loops.push_back(&loop);
    // TPop removes this loop from Loops however the frame is left, so EndAll never reaches a loop
    // whose stack frame is gone.
    struct TPop {
        std::vector<QEventLoop*>& Loops;
        QEventLoop* Loop;
        ~TPop() { Loops.erase(std::remove(Loops.begin(), Loops.end(), Loop), Loops.end()); }
    } pop{Loops, &loop};
    loop.exec();
}

void TWizardModalRuns::EndAll() {
    // Set before the exits so that a Run called while the loops unwind returns at once.
    Ending = true;
    // An outer loop ends as soon as the inner ones have returned to it.
    for (QEventLoop* loop : Loops) loop->exit(0);
}

// ---- TWizardDlg ---------------------------------------------------------------------------------

std::string GetWizardHelpUrl(const std::string& topic) { return GetWebPageUrl("/quorlix/" + topic); }

bool ConfirmReplaceLoadType(QWidget* parent) {
    return ConfirmOkCancel(
        "Be careful! The \"Replace\" import type empties every existing target table of "
        "the run before it is loaded. Continue?",
        "", parent);
}

// With no parent and Qt::Dialog, each page is a top-level window of its own.
TWizardDlg::TWizardDlg(const std::string& objectName) : QWidget(nullptr, Qt::Dialog) {
    setObjectName(QString::fromStdString(objectName));
    setWindowModality(Qt::ApplicationModal);
    BuildFrame();
    // A 10 ms single shot delays the fill until the page has painted; its handler goes through
    // Guarded like the buttons' handlers do.
    ActivateTimer = new QTimer(this);
    ActivateTimer->setObjectName("ActivateTimer");
    ActivateTimer->setInterval(10);
    ActivateTimer->setSingleShot(true);
    connect(ActivateTimer, &QTimer::timeout, this, [this] { Guarded([this] { ActivatePage(); }); });
}

TWizardDlg::~TWizardDlg() = default;

void TWizardDlg::BuildFrame() {
    setMinimumSize(720, 540);
    resize(720, 540);

    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName("Splitter1");
    // Neither the tree nor the right panel can be dragged down to zero width.
    Splitter1->setChildrenCollapsible(false);
    root->addWidget(Splitter1);

    WizardTree = new TWizardTree(Splitter1);
    WizardTree->setObjectName("WizardTree");
    WizardTree->setMinimumWidth(160);
    WizardTree->SetColor(QColor(0, 64, 128));
    WizardTree->SetFontColor(Qt::white);
    WizardTree->SetLineColor(Qt::white);
    WizardTree->SetSelectedBoxColor(QColor(0, 255, 0));
    WizardTree->SetBoxColor(QColor(128, 128, 128));
    // Default titles only; SetStep replaces them with the wizard's own.
    WizardTree->SetItems({"Start", "Config", "Preview", "Summary", "Finish"});

    pnlRight = new QWidget(Splitter1);
    pnlRight->setObjectName("pnlRight");
    auto* right = new QVBoxLayout(pnlRight);
    right->setContentsMargins(6, 6, 6, 0);
    pnlWork = new QFrame(pnlRight);
    pnlWork->setObjectName("pnlWork");
    pnlWork->setFrameShape(QFrame::StyledPanel);
    right->addWidget(pnlWork, 1);

    pnlBottom = new QWidget(pnlRight);
    pnlBottom->setObjectName("pnlBottom");
    pnlBottom->setFixedHeight(45);
    auto* buttons = new QHBoxLayout(pnlBottom);
    buttons->setContentsMargins(0, 0, 0, 0);
    auto button = [this](const char* name, const char* text) {
        auto* b = new QPushButton(text, pnlBottom);
        b->setObjectName(name);
        b->setMinimumWidth(80);
        b->setAutoDefault(false);
        return b;
    };
    btnHelp = button("btnHelp", "Help");
    btnBack = button("btnBack", "Back");
    btnNext = button("btnNext", "Next");
    btnCancel = button("btnCancel", "Cancel");
    // In a plain QWidget window setDefault does not make Return press the button; keyPressEvent
    // clicks btnNext instead.
    btnNext->setDefault(true);
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnBack);
    buttons->addWidget(btnNext);
    buttons->addSpacing(12);
    buttons->addWidget(btnCancel);
    right->addWidget(pnlBottom);

    Splitter1->addWidget(WizardTree);
    Splitter1->addWidget(pnlRight);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    // Starting widths 160 + 560 = 720 match the window width; the stretch factors give any extra
    // width to the right panel.
    Splitter1->setSizes({160, 560});

    connect(btnBack, &QPushButton::clicked, this, [this] { Guarded([this] { PreviousClick(); }); });
    // Next goes through NextButtonClicked so that a page can run its checks before NextClick.
    connect(btnNext, &QPushButton::clicked, this, [this] { Guarded([this] { NextButtonClicked(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { Guarded([this] { CancelClick(); }); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { Guarded([this] { OpenHelp(); }); });
}

void TWizardDlg::SetStep(const std::vector<std::string>& stepTitles, int index) {
    WizardTree->SetItems(stepTitles);
    WizardTree->SetItemIndex(index);
    // An index out of range (for example -1) still goes to the tree but leaves the window title as
    // it was.
    if (index >= 0 && index < static_cast<int>(stepTitles.size()))
        setWindowTitle(QString::fromStdString(stepTitles[static_cast<size_t>(index)]));
}

void TWizardDlg::ShowFirstPage(bool loaded) {
    if (!ModalRuns) throw Exception(ClassName() + ": the page belongs to no wizard");
    SessionLoaded = loaded;
    ShownOnce = true;
    // Run returns only after EndAll, so the caller resumes only when the wizard has ended.
    ModalRuns->Run(*this);
}

void TWizardDlg::ShowPage(bool back, bool previousChanged, bool loaded) {
    if (back) RevisitedByBack = true;
    PreviousPageChanged = previousChanged;
    SessionLoaded = loaded;
    // Cleared so that the next PageActivated starts the timer again for this showing.
    ActivateHandled = false;
    // A page that already has its modal run is only brought back; a page never shown starts its
    // nested run here, which blocks the caller until EndAll.
    if (ShownOnce) {
        show();
        raise();
        activateWindow();
        PageActivated();  // a page that was still visible gets no show event
    } else {
        if (!ModalRuns) throw Exception(ClassName() + ": the page belongs to no wizard");
        ShownOnce = true;
        ModalRuns->Run(*this);
    }
}

void TWizardDlg::HideBackButton() { FindControlOrFail<QPushButton>(this, "btnBack")->setVisible(false); }

void TWizardDlg::PreviousClick() {
    TLog::Global().Debug(ClassName() + " Previous");
    if (OnPrevious) OnPrevious(*this);
}

void TWizardDlg::NextClick() {
    TLog::Global().Debug(ClassName() + " Next");
    // Navigation is disabled so that a second click cannot start another save. It is enabled again
    // whether SavePage succeeds or throws, and OnNext runs only after a successful save.
    DisableNavigation();
    try {
        SavePage();
    } catch (...) {
        EnableNavigation();
        throw;
    }
    EnableNavigation();
    if (OnNext) OnNext(*this);
}

void TWizardDlg::CancelClick() {
    TLog::Global().Debug(ClassName() + " Cancel");
    // Both branches end in CloseClick: close() reaches it through closeEvent, and a page revisited
    // by Back calls it directly.
    if (RevisitedByBack)
        CloseClick();
    else
        close();
}

void TWizardDlg::CloseClick() {
    TLog::Global().Debug(ClassName() + " Close");
    if (OnCloseWizard) OnCloseWizard(*this);
}

void TWizardDlg::SetNavigationEnabled(bool enabled) {
    for (const char* name : {"btnBack", "btnNext"})
        if (auto* w = qobject_cast<QWidget*>(FindComponentByName(this, name))) w->setEnabled(enabled);
}

void TWizardDlg::DisableNavigation() {
    // The buttons go first: the busy cursor lets pending clicks through.
    SetNavigationEnabled(false);
    BeginBusyCursor();
}

void TWizardDlg::EnableNavigation() {
    EndBusyCursor();
    SetNavigationEnabled(true);
}

bool TWizardDlg::IsActivationPending() const { return ActivateTimer->isActive(); }

void TWizardDlg::TakeControlValues(TStringList& values) { GetControlValues(this, values); }

bool TWizardDlg::IsPageChanged() {
    // A change reported by the page before counts as a change here, whatever the controls show.
    if (PreviousPageChanged) return true;
    // Without a snapshot (the page could not be filled) nothing says the page is as it was.
    if (!Filled) return true;
    TStringList current;
    TakeControlValues(current);
    // Both lists are made the same way, so any added, removed or altered value shows here; a
    // value emptied or newly filled counts as much as one that was changed.
    return current.Text() != ControlValues.Text();
}

void TWizardDlg::PageActivated() {
    // The show event and the activation change of one showing start the timer only once; repaint
    // paints the page before the timer fills it.
    if (ActivateHandled) return;
    ActivateTimer->start();
    repaint();
    ActivateHandled = true;
}

void TWizardDlg::ActivatePage() {
    ActivateTimer->stop();
    // Example: the first show of a loaded session calls RestorePage. If the user goes Back to the
    // previous page, changes it and presses Next, this page gets previousChanged=true and calls
    // InitPage. Back and Next without a change fill nothing.
    if (!Filled || PreviousPageChanged) {
        DisableNavigation();
        try {
            if (SessionLoaded && !PreviousPageChanged)
                RestorePage();
            else
                InitPage();
        } catch (...) {
            EnableNavigation();
            throw;
        }
        EnableNavigation();
        // Set only after a fill that did not throw, so a failed fill is tried again on the next
        // activation.
        Filled = true;
        RebuildPending = false;
        FocusFirstField();
    }
    // Retaken on every activation, filled or not, so IsPageChanged compares against the values at
    // the latest activation.
    ControlValues.Clear();
    TakeControlValues(ControlValues);
}

void TWizardDlg::FocusFirstField() {
    // The first control of the work panel in tab order that takes the focus now.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (!pnlWork->isAncestorOf(w)) continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(this) && w->isEnabled() && !w->focusProxy()) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void TWizardDlg::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show that the program itself causes centres the page, so a page the user has
    // moved stays where it is on later shows. Help is shown or hidden at the same moment, from
    // HelpTopic.
    if (!event->spontaneous() && !Centred) {
        Centred = true;
        btnHelp->setVisible(!HelpTopic().empty());
        PlaceWithinScreen(*this, size());
    }
    PageActivated();
}

void TWizardDlg::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) PageActivated();
}

void TWizardDlg::closeEvent(QCloseEvent* event) {
    // The window always closes; what happens to the wizard is left to OnCloseWizard.
    event->accept();
    Guarded([this] { CloseClick(); });
}

void TWizardDlg::keyPressEvent(QKeyEvent* event) {
    // The default and cancel buttons of the page (a plain window has none of its own).
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        // A disabled Next, as during a save or a fill, swallows the key.
        if (btnNext->isVisible() && btnNext->isEnabled()) btnNext->click();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        if (btnCancel->isVisible() && btnCancel->isEnabled()) btnCancel->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TWizardDlg::OpenHelp() { OpenUrl(GetWizardHelpUrl(HelpTopic())); }

}  // namespace quorlix
