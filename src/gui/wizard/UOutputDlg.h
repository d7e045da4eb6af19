#pragma once
// The "Convert Data" step: TOutputDlg runs a one-to-one session, TOutputAllDlg a session of several
// items with a second progress display over the items. Arriving on the page starts the run (from a
// zero timer, so the page is painted and its buttons work first); the run happens on the window
// thread and the progress display pumps window messages at most once a second, which lets Stop,
// Close and the other windows respond. Afterwards the user can view the written data, save the
// session, go back (arriving again runs again) or close the wizard.
//
// Stop stops a run in progress at the next row boundary. Closing the page while a run is in
// progress first asks (kStopAndCloseQuestion): No keeps the run going, Yes stops it as Stop does.
// The close itself waits until the run has returned, so the wizard is never ended (nor freed)
// under the page's running code, and then shows the lines the run wrote from the stop on (its
// totals) before the wizard goes. GUI thread only.
#include <memory>
#include <string>

#include "gui/wizard/UWizardDlg.h"
#include "transfer/run/UProgressConvertOutputer.h"
#include "transfer/run/UProgressMonitor.h"

class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace quorlix {

class TConvertSessionExecutor;
class TDestDataViewer;
class TMemo;
class TProgressBatchOutputer;

// A progress display over a bar and three labels of a page (not owned).
class TLabelProgressDisplay : public TProgressDisplay {
public:
    TLabelProgressDisplay(QProgressBar* bar, QLabel* message, QLabel* notice, QLabel* percent)
        : Bar(bar), Message(message), Notice(notice), Percent(percent) {}
    void Prepare() override;
    void SetBarMax(int max) override;
    void SetBarPosition(int position) override;
    void SetPercentText(const std::string& text) override;
    void SetMessageText(const std::string& text) override;
    void SetNoticeText(const std::string& text) override;
    void BeginBusyCursor() override;
    void EndBusyCursor() override;

private:
    QProgressBar* Bar;
    QLabel* Message;
    QLabel* Notice;
    QLabel* Percent;
};

class TOutputDlg : public TWizardDlg, public TOutputMemo {
    Q_OBJECT
public:
    TOutputDlg();
    ~TOutputDlg() override;

    std::string ClassName() const override { return "TOutputDlg"; }
    static constexpr const char* kStopAndCloseQuestion = "A transfer is running. Stop it and close?";
    // Both start the run.
    void InitPage() override;
    void RestorePage() override;
    void SavePage() override {}

    // Runs the session now (the page's activation does it from a zero timer).
    void RunSession();
    void StopClick();
    void ViewClick();
    void SaveSessionClick();
    void CloseButtonClick();

    bool IsRunning() const { return Running; }
    // Runs started on this page; a run scheduled but not begun counts as running.
    int RunCount = 0;
    bool IsRunPending() const { return Running || RunScheduled; }
    TConvertSessionExecutor& Executor() const { return *OwnedExecutor; }
    TProgressConvertOutputer& Outputer() const { return *OwnedOutputer; }
    TDestDataViewer* DataViewer() const { return OwnedDataViewer.get(); }

    // TOutputMemo
    void AddLine(const std::string& line) override;
    void Clear() override;

protected:
    // objectName: the form's name.
    explicit TOutputDlg(const std::string& objectName);
    // The work panel's layout; the batch page inserts its controls at BatchControlsIndex.
    QVBoxLayout* WorkLayout = nullptr;
    int BatchControlsIndex = 0;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    enum class TPendingClose { None, Button, Window };
    void Build();
    void ScheduleRun();
    void SetRunningButtons(bool running);
    // Stops the run at the next row boundary; the lines written from here on are kept (StopLines).
    void RequestStop();
    void FinishPendingClose();

    std::unique_ptr<TConvertSessionExecutor> OwnedExecutor;
    std::unique_ptr<TProgressConvertOutputer> OwnedOutputer;
    std::unique_ptr<TLabelProgressDisplay> ConvertDisplay;
    std::unique_ptr<TDestDataViewer> OwnedDataViewer;
    bool Running = false;
    bool RunScheduled = false;
    // A stop was asked for during the current run; the output lines since then.
    bool StopRequested = false;
    std::string StopLines;
    TPendingClose PendingClose = TPendingClose::None;

protected:
    QLabel* lblNotify = nullptr;
    QProgressBar* pbConvert = nullptr;
    QLabel* lblPercent = nullptr;
    QLabel* lblMessage = nullptr;
    QLabel* lbl1 = nullptr;
    TMemo* memOutput = nullptr;
    QPushButton* btnStop = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnSaveConfig = nullptr;
    QPushButton* btnView = nullptr;
};

class TOutputAllDlg : public TOutputDlg {
    Q_OBJECT
public:
    TOutputAllDlg();
    ~TOutputAllDlg() override;
    std::string ClassName() const override { return "TOutputAllDlg"; }
    TProgressBatchOutputer& BatchOutputer() const { return *OwnedBatchOutputer; }

private:
    std::unique_ptr<TProgressBatchOutputer> OwnedBatchOutputer;
    std::unique_ptr<TLabelProgressDisplay> BatchDisplay;
    QProgressBar* pbBatch = nullptr;
    QLabel* lblBatchPercent = nullptr;
    QLabel* lblBatchMessage = nullptr;
    QLabel* lblBatchNotify = nullptr;
};

}  // namespace quorlix
