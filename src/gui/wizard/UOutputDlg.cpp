#include "gui/wizard/UOutputDlg.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextOption>
#include <QTimer>
#include <QVBoxLayout>

#include "app/ULog.h"
#include "gui/shell/UShellPlugins.h"
#include "gui/wizard/UWizardPageFactory.h"
#include "platform/rtl/UScopeExit.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UControls.h"
#include "platform/ui/UFormUtil.h"
#include "platform/ui/UMessageBox.h"
#include "transfer/options/UConvertMiscOptions.h"
#include "transfer/options/UConvertTypeOptions.h"
#include "transfer/options/UDestSetOptions.h"
#include "transfer/options/USourceOptions.h"
#include "transfer/run/UBatchOutputer.h"
#include "transfer/session/UConvertSession.h"
#include "transfer/session/USessionExecutor.h"
#include "transfer/session/USessionManager.h"

namespace quorlix {

// ---- TLabelProgressDisplay ----------------------------------------------------------------------

void TLabelProgressDisplay::Prepare() {
    if (Notice) {
        QPalette p = Notice->palette();
        p.setColor(QPalette::WindowText, Qt::blue);
        Notice->setPalette(p);
    }
}

void TLabelProgressDisplay::SetBarMax(int max) {
    if (!Bar) return;
    Bar->setMaximum(max);
    Bar->repaint();
}

void TLabelProgressDisplay::SetBarPosition(int position) {
    if (!Bar) return;
    Bar->setValue(position);
    Bar->repaint();
}

void TLabelProgressDisplay::SetPercentText(const std::string& text) {
    if (!Percent) return;
    Percent->setText(QString::fromStdString(text));
    Percent->repaint();
}

void TLabelProgressDisplay::SetMessageText(const std::string& text) {
    if (!Message) return;
    Message->setText(QString::fromStdString(text));
    Message->setToolTip(Message->text());
    Message->repaint();
}

void TLabelProgressDisplay::SetNoticeText(const std::string& text) {
    if (!Notice) return;
    Notice->setText(QString::fromStdString(text));
    Notice->setToolTip(Notice->text());
    Notice->repaint();
}

void TLabelProgressDisplay::BeginBusyCursor() { quorlix::BeginBusyCursor(); }
void TLabelProgressDisplay::EndBusyCursor() { quorlix::EndBusyCursor(); }

// ---- TOutputDlg ---------------------------------------------------------------------------------

namespace {

QLabel* NewLabel(QWidget* parent, const char* name, const char* text, bool wrap) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setWordWrap(wrap);
    return l;
}

QProgressBar* NewBar(QWidget* parent, const char* name) {
    auto* b = new QProgressBar(parent);
    b->setObjectName(name);
    b->setRange(0, 100);
    b->setValue(0);
    b->setTextVisible(false);
    return b;
}

}  // namespace

TOutputDlg::TOutputDlg() : TOutputDlg("OutputDlg") {}

TOutputDlg::TOutputDlg(const std::string& objectName) : TWizardDlg(objectName) {
    Build();
    OwnedExecutor = std::make_unique<TConvertSessionExecutor>();
    OwnedOutputer = std::make_unique<TProgressConvertOutputer>();
    OwnedExecutor->SetOutputer(OwnedOutputer.get());
    ConvertDisplay = std::make_unique<TLabelProgressDisplay>(pbConvert, lblMessage, lblNotify, lblPercent);
    OwnedOutputer->SetControls(ConvertDisplay.get(), this);
}

TOutputDlg::~TOutputDlg() = default;

void TOutputDlg::Build() {
    QWidget* work = WorkPanel();
    WorkLayout = new QVBoxLayout(work);
    lblNotify = NewLabel(work, "lblNotify", "", true);
    pbConvert = NewBar(work, "pbConvert");
    lblPercent = NewLabel(work, "lblPercent", "0 %", false);
    lblPercent->setMinimumWidth(48);
    lblPercent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblMessage = NewLabel(work, "lblMessage", "", true);
    lblMessage->setMinimumHeight(32);
    lbl1 = NewLabel(work, "lbl1", "Output", false);
    memOutput = new TMemo(work);
    memOutput->setObjectName("memOutput");
    memOutput->SetReadOnly(true);
    // A vertical scroll bar only: long lines (a file's path, a server's message) wrap.
    memOutput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memOutput->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memOutput->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);

    WorkLayout->addWidget(lblNotify);
    auto* barRow = new QHBoxLayout;
    barRow->addWidget(pbConvert, 1);
    barRow->addWidget(lblPercent);
    WorkLayout->addLayout(barRow);
    WorkLayout->addWidget(lblMessage);
    BatchControlsIndex = WorkLayout->count();
    WorkLayout->addWidget(lbl1);
    WorkLayout->addWidget(memOutput, 1);

    // The output page's own buttons take the place of Next, Cancel and Help.
    NextButton()->setVisible(false);
    CancelButton()->setVisible(false);
    auto* bottom = qobject_cast<QHBoxLayout*>(BackButton()->parentWidget()->layout());
    auto button = [this](const char* name, const char* text) {
        auto* b = new QPushButton(text, BackButton()->parentWidget());
        b->setObjectName(name);
        b->setMinimumWidth(80);
        b->setAutoDefault(false);
        return b;
    };
    btnStop = button("btnStop", "Stop");
    btnStop->setEnabled(false);
    btnClose = button("btnClose", "Close");
    btnClose->setToolTip("Close wizard and see import results");
    btnSaveConfig = button("btnSaveConfig", "Save Session");
    btnView = button("btnView", "View");
    btnView->setEnabled(false);
    if (bottom) {
        const int at = bottom->indexOf(BackButton()) + 1;
        bottom->insertWidget(at, btnStop);
        bottom->insertWidget(at + 1, btnClose);
        bottom->insertSpacing(at + 2, 12);
        bottom->insertWidget(at + 3, btnSaveConfig);
        bottom->insertWidget(at + 4, btnView);
    }
    connect(btnStop, &QPushButton::clicked, this, [this] { Guarded([this] { StopClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, [this] { Guarded([this] { CloseButtonClick(); }); });
    connect(btnSaveConfig, &QPushButton::clicked, this, [this] { Guarded([this] { SaveSessionClick(); }); });
    connect(btnView, &QPushButton::clicked, this, [this] { Guarded([this] { ViewClick(); }); });
}

void TOutputDlg::AddLine(const std::string& line) {
    memOutput->AddLine(line);
    if (StopRequested) StopLines += (StopLines.empty() ? "" : "\r\n") + line;
}
void TOutputDlg::Clear() { memOutput->clear(); }

void TOutputDlg::InitPage() { ScheduleRun(); }
void TOutputDlg::RestorePage() { ScheduleRun(); }

void TOutputDlg::ScheduleRun() {
    if (RunScheduled || Running) return;
    RunScheduled = true;
    // The buttons of the run at once: nothing may go Back or close under a run about to start.
    SetRunningButtons(true);
    QTimer::singleShot(0, this, [this] {
        RunScheduled = false;
        Guarded([this] { RunSession(); });
    });
}

void TOutputDlg::SetRunningButtons(bool running) {
    BackButton()->setEnabled(!running);
    btnClose->setEnabled(!running);
    btnView->setEnabled(!running);
    btnStop->setEnabled(running);
}

void TOutputDlg::RunSession() {
    if (Running) return;
    if (!Session) throw Exception(ClassName() + ": no session");
    Running = true;
    StopRequested = false;
    StopLines.clear();
    ++RunCount;
    SetRunningButtons(true);
    try {
        // The pages' look at the first documents was no part of this run (it came when the page
        // was filled, or with the run before): an item's time is the run's own, as on the command
        // line, where the look is taken as the run reads its session.
        if (TSourceOptions* source = Session->CurrentSourceOptions()) source->LookStartTime = 0;
        OwnedExecutor->SetSession(Session);
        OwnedExecutor->Execute();
    } catch (...) {
        Running = false;
        SetRunningButtons(false);
        // A run that failed may have created tables before it did.
        TTargetTablesNotice::Changed();
        FinishPendingClose();
        throw;
    }
    Running = false;
    SetRunningButtons(false);
    TTargetTablesNotice::Changed();
    FinishPendingClose();
}

void TOutputDlg::FinishPendingClose() {
    const TPendingClose pending = PendingClose;
    PendingClose = TPendingClose::None;
    if (pending == TPendingClose::None) return;
    // Left to the event loop: the run's own handler returns first.
    QTimer::singleShot(0, this, [this, pending] {
        Guarded([this, pending] {
            // The window goes with the run's output: what the stopped run did is told first.
            if (!StopLines.empty()) quorlix::ShowMessage(StopLines, this);
            if (pending == TPendingClose::Button)
                CloseButtonClick();
            else
                close();
        });
    });
}

void TOutputDlg::StopClick() {
    TLog::Global().Debug(ClassName() + " Stop");
    if (Running) RequestStop();
    btnClose->setEnabled(true);
}

void TOutputDlg::RequestStop() {
    StopRequested = true;
    OwnedExecutor->Stop();
}

void TOutputDlg::ViewClick() {
    TLog::Global().Debug(ClassName() + " View");
    if (!Session) throw Exception(ClassName() + ": no session");
    if (!OwnedDataViewer)
        OwnedDataViewer = TWizardPageFactory::NewDestDataViewer(Session->ConvertTypeOptions().DestType);
    TDestOptions* dest = Session->CurrentDestOptions();
    if (!dest) dest = Session->DestSet().DestOptions();
    if (!dest) throw Exception(ClassName() + ": the session has no destination");
    OwnedDataViewer->View(*dest);
}

void TOutputDlg::SaveSessionClick() {
    TLog::Global().Debug(ClassName() + " Save Session");
    if (!Session) throw Exception(ClassName() + ": no session");
    if (!gSessionManager) throw Exception("No session manager");
    // The dialogs of the save (the batch file's, its text and the message that it was made) have
    // no window of the wizard under them: as the last one goes, the main window would come to the
    // front and hide the page. The page the user saved from comes back to the front.
    TScopeExit toFront([this] {
        raise();
        activateWindow();
    });
    gSessionManager->Save(*Session);
}

void TOutputDlg::CloseButtonClick() {
    if (Running) {
        // Stop first; the page closes when the run has returned.
        if (!StopRequested) RequestStop();
        PendingClose = TPendingClose::Button;
        return;
    }
    if (Session && gSessionManager && gSessionManager->CheckSave(*Session)) gSessionManager->Save(*Session);
    close();
}

void TOutputDlg::closeEvent(QCloseEvent* event) {
    if (Running) {
        event->ignore();
        // A run already stopping (Stop, a close asked before) is not asked about again. The run
        // waits under the question: it is still running when the answer comes.
        if (!StopRequested) {
            if (!AskYesNo(kStopAndCloseQuestion, "", this)) return;
            RequestStop();
        }
        if (PendingClose == TPendingClose::None) PendingClose = TPendingClose::Window;
        return;
    }
    TWizardDlg::closeEvent(event);
}

void TOutputDlg::hideEvent(QHideEvent* event) {
    TWizardDlg::hideEvent(event);
    // Arriving again runs again, also without a change on the pages before.
    RebuildPending = true;
}

// ---- TOutputAllDlg ------------------------------------------------------------------------------

TOutputAllDlg::TOutputAllDlg() : TOutputDlg("OutputAllDlg") {
    QWidget* work = WorkPanel();
    lblBatchNotify = NewLabel(work, "lblBatchNotify", "", true);
    pbBatch = NewBar(work, "pbBatch");
    lblBatchPercent = NewLabel(work, "lblBatchPercent", "0 %", false);
    lblBatchPercent->setMinimumWidth(48);
    lblBatchPercent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblBatchMessage = NewLabel(work, "lblBatchMessage", "", true);
    lblBatchMessage->setMinimumHeight(32);
    int at = BatchControlsIndex;
    WorkLayout->insertWidget(at++, lblBatchNotify);
    auto* barRow = new QHBoxLayout;
    barRow->addWidget(pbBatch, 1);
    barRow->addWidget(lblBatchPercent);
    WorkLayout->insertLayout(at++, barRow);
    WorkLayout->insertWidget(at++, lblBatchMessage);

    OwnedBatchOutputer = std::make_unique<TProgressBatchOutputer>();
    BatchDisplay =
        std::make_unique<TLabelProgressDisplay>(pbBatch, lblBatchMessage, lblBatchNotify, lblBatchPercent);
    const std::string sourceType = gCurrentConvertTypeOptions ? gCurrentConvertTypeOptions->SourceType : "";
    OwnedBatchOutputer->SetControls(BatchDisplay.get(), GetSetItemsWord(sourceType));
    Executor().SetListener(OwnedBatchOutputer.get());
}

TOutputAllDlg::~TOutputAllDlg() = default;

}  // namespace quorlix
