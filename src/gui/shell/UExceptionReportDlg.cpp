/*
 * Shows a dialog with an error's message, a picture of the window and the log, and sends them as a
 * report when the user asks. Execute takes the picture first, then opens one modal dialog and
 * records it in a file-level pointer; an error raised while that dialog is open is appended to its
 * message instead of opening a second one. Prepare fills the picture, the message and the report's
 * fields, SendReport sends with the two check boxes deciding what goes along, and a sent report
 * closes the dialog.
 */
#include "gui/shell/UExceptionReportDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

#include "app/UAppConfig.h"
#include "app/UExceptionReport.h"
#include "app/ULog.h"
#include "gui/shell/UMainForm.h"
#include "gui/shell/UShellLinks.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UControls.h"
#include "platform/ui/UFormUtil.h"
#include "platform/ui/UMessageBox.h"

namespace quorlix {

namespace {
// The dialog Execute has open, or null; cleared by Execute after exec and by the destructor.
TExceptionReportDlg* gOpenReport = nullptr;
// The picture area's size; the message and the log take this width as their minimum.
constexpr int kPictureWidth = 560;
constexpr int kPictureHeight = 220;

// Qt text controls take "\n" line breaks, so each "\r\n" becomes one.
QString Crlf(const std::string& text) { return QString::fromStdString(ReplaceAll(text, "\r\n", "\n")); }
}  // namespace

bool CaptureActiveFormToFile(const std::string& fileName) {
    QWidget* window = QApplication::activeWindow();
    // The active window, else the main form; a hidden window cannot be drawn, so false when
    // neither is visible.
    if (!window || !window->isVisible()) window = gMainForm;
    if (!window || !window->isVisible()) return false;
    // The window draws itself into the picture; a screen copy is refused on some desktops.
    QPixmap picture = window->window()->grab();
    if (picture.isNull()) return false;
    // The old picture goes first, so a failed save leaves no picture of an earlier error under
    // this name.
    std::remove(fileName.c_str());
    // JPEG at quality 70; false when the picture cannot be written.
    return picture.save(QString::fromStdString(fileName), "JPG", 70);
}

TExceptionReportDlg::TExceptionReportDlg(QWidget* parent)
    : QDialog(parent), Report(std::make_unique<TExceptionReport>()) {
    setObjectName("ExceptionReportDlg");
    setWindowTitle("Error Message");
    auto* layout = new QVBoxLayout(this);

    memMessage = new TMemo(this);
    memMessage->setObjectName("memMessage");
    memMessage->SetReadOnly(true);
    memMessage->setFixedHeight(90);
    layout->addWidget(memMessage);

    lnkReport = new TLinkLabel("Report error and search the solution", this);
    lnkReport->setObjectName("lnkReport");
    lnkReport->OnClick = [this] { SendReport(); };
    layout->addWidget(lnkReport);

    chkIncludeScreenshot = new QCheckBox("Include Screenshot", this);
    chkIncludeScreenshot->setObjectName("chkIncludeScreenshot");
    chkIncludeScreenshot->setChecked(true);
    layout->addWidget(chkIncludeScreenshot);
    imgScreenshot = new QLabel(this);
    imgScreenshot->setObjectName("imgScreenshot");
    imgScreenshot->setFixedSize(kPictureWidth, kPictureHeight);
    imgScreenshot->setAlignment(Qt::AlignCenter);
    imgScreenshot->setCursor(Qt::PointingHandCursor);
    imgScreenshot->setFrameShape(QFrame::StyledPanel);
    // Clicks on the picture reach eventFilter.
    imgScreenshot->installEventFilter(this);
    layout->addWidget(imgScreenshot);

    chkIncludeLog = new QCheckBox("Include Log", this);
    chkIncludeLog->setObjectName("chkIncludeLog");
    chkIncludeLog->setChecked(true);
    layout->addWidget(chkIncludeLog);
    memLog = new TMemo(this);
    memLog->setObjectName("memLog");
    memLog->SetReadOnly(true);
    memLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    memLog->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // A tab is four space widths of the fixed-width font.
    memLog->setTabStopDistance(memLog->fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 4);
    memLog->setFixedHeight(160);
    layout->addWidget(memLog);

    auto* row = new QHBoxLayout;
    row->addStretch();
    btnSendReport = new QPushButton("Send Report", this);
    btnSendReport->setObjectName("btnSendReport");
    btnSendReport->setDefault(true);
    btnClose = new QPushButton("Close", this);
    btnClose->setObjectName("btnClose");
    row->addWidget(btnSendReport);
    row->addWidget(btnClose);
    layout->addLayout(row);

    // Clearing a check box hides its picture or log, and checking it shows it again.
    connect(chkIncludeScreenshot, &QCheckBox::toggled, imgScreenshot, &QWidget::setVisible);
    connect(chkIncludeLog, &QCheckBox::toggled, memLog, &QWidget::setVisible);
    // The link and the button both send; SendReport returns at once while a send runs.
    connect(btnSendReport, &QPushButton::clicked, this, [this] { Guarded([this] { SendReport(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    memLog->SetText(ReplaceAll(TDebugHelper::GetLogText(), "\r\n", "\n"));
    // A fixed border: the dialog takes the size its contents need and keeps its width when the
    // picture or the log is hidden.
    memMessage->setMinimumWidth(kPictureWidth);
    memLog->setMinimumWidth(kPictureWidth);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

TExceptionReportDlg::~TExceptionReportDlg() {
    if (gOpenReport == this) gOpenReport = nullptr;
}

TExceptionReportDlg* TExceptionReportDlg::Current() { return gOpenReport; }

bool TExceptionReportDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == imgScreenshot && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Every left-button release on the picture is taken here, with or without a file; with
        // one, the file opens in the system's viewer.
        if (!Report->ScreenshotFile.empty()) Guarded([this] { OpenUrl(Report->ScreenshotFile); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TExceptionReportDlg::Prepare(const std::string& message, const std::string& screenshotFile) {
    Report->ScreenshotFile = screenshotFile;
    if (!screenshotFile.empty()) {
        QPixmap picture(QString::fromStdString(screenshotFile));
        // Scaled into the area less 4 pixels for its border, keeping the aspect: a 1112 by 600
        // picture takes the smaller factor 0.36 and becomes 400 by 216.
        imgScreenshot->setPixmap(picture.scaled(kPictureWidth - 4, kPictureHeight - 4, Qt::KeepAspectRatio,
                                                Qt::SmoothTransformation));
    }
    // Without a picture the box is cleared and the empty area hidden, so no screenshot goes along.
    chkIncludeScreenshot->setChecked(!screenshotFile.empty());
    imgScreenshot->setVisible(!screenshotFile.empty());
    memMessage->setPlainText(Crlf(TExceptionReport::MessageKeyword(message)));
    // The report's fields come from the first message only.
    Report->FillFields(message);
}

void TExceptionReportDlg::AddMessage(const std::string& message) {
    // Only the shown text grows; the report's fields stay as Prepare set them.
    memMessage->appendPlainText(Crlf(TExceptionReport::MessageKeyword(message)));
}

bool TExceptionReportDlg::SendReport() {
    // Events run during Send, so a click in that time returns false here.
    if (Sending) return false;
    Sending = true;
    btnSendReport->setEnabled(false);
    bool sent = false;
    try {
        TBusyCursor busy;
        Report->Send(chkIncludeScreenshot->isChecked(), chkIncludeLog->isChecked(),
                     [] { QApplication::processEvents(); });
        sent = true;
    } catch (const std::exception& e) {
        // Shown here, not through the exception report: that would open a second report.
        TLog::Global().Error("The error report was not sent: " + std::string(e.what()));
        ShowErrorBox("Error Message", std::string("The report could not be sent: ") + e.what(), this);
    }
    // The button comes back after success and failure alike; a failed send leaves the dialog open
    // for another try.
    Sending = false;
    btnSendReport->setEnabled(true);
    // A sent report closes the dialog as accepted.
    if (sent) accept();
    return sent;
}

void TExceptionReportDlg::Execute(const std::string& message) {
    // A second error while a report is open goes into that report's message.
    if (gOpenReport) {
        gOpenReport->AddMessage(message);
        return;
    }
    std::string file;
    try {
        // The picture is taken before the dialog opens, so it shows the window where the error
        // came up, not the report.
        file = ForceAppConfigPath() + "screenshot.jpg";
        if (!CaptureActiveFormToFile(file)) file.clear();
    } catch (const std::exception&) {
        file.clear();  // no folder for the picture: the report goes without one
    }
    // The active window is the dialog's parent.
    TExceptionReportDlg dialog(QApplication::activeWindow());
    gOpenReport = &dialog;
    dialog.Prepare(message, file);
    dialog.exec();
    gOpenReport = nullptr;
    // Thanks only for a report that was sent; Close leaves without a message.
    if (dialog.Report->Sent) ShowMessage("Thanks for your report.");
}

}  // namespace quorlix
