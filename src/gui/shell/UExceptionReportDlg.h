#pragma once
// The exception report: the error's keyword, a picture of the window that was in front and the
// debug log, which the user may send to the maker's report service. Sending is optional; a failed
// send says why and keeps the dialog open (nothing is counted as sent, the debug log is kept).
// One report dialog at a time: a report asked for while one is open adds its message to it.
#include <QDialog>

#include <memory>
#include <string>

class QCheckBox;
class QLabel;
class QPushButton;

namespace quorlix {

class TExceptionReport;
class TLinkLabel;
class TMemo;

class TExceptionReportDlg : public QDialog {
    Q_OBJECT
public:
    explicit TExceptionReportDlg(QWidget* parent = nullptr);
    ~TExceptionReportDlg() override;

    // The whole report for one message; "Thanks for your report." after a successful send.
    static void Execute(const std::string& message);
    // The dialog that is open now, or nullptr.
    static TExceptionReportDlg* Current();

    // Sends; true when the service took the report (then the dialog closes).
    bool SendReport();
    void AddMessage(const std::string& message);

    std::unique_ptr<TExceptionReport> Report;
    TMemo* memMessage;
    TLinkLabel* lnkReport;
    QCheckBox* chkIncludeScreenshot;
    QLabel* imgScreenshot;
    QCheckBox* chkIncludeLog;
    TMemo* memLog;
    QPushButton* btnSendReport;
    QPushButton* btnClose;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Prepare(const std::string& message, const std::string& screenshotFile);
    bool Sending = false;
};

// Saves a picture of the program's active window (else its main window) as a JPEG of quality 70;
// false when there is no window or the file cannot be written.
bool CaptureActiveFormToFile(const std::string& fileName);

}  // namespace quorlix
