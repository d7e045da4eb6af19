#include "gui/UGUIAgent.h"

#include <QApplication>
#include <QMessageBox>

#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "app/ULog.h"
#include "app/USystemUtils.h"
#include "gui/UWindowRegistry.h"
#include "gui/shell/UExceptionReportDlg.h"
#include "gui/shell/UMainForm.h"
#include "gui/shell/UShellLinks.h"
#include "platform/rtl/UControlChars.h"
#include "platform/rtl/UProgrammingError.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UFormUtil.h"
#include "platform/ui/UMessageBox.h"

namespace quorlix {

namespace {
// Routes every exception that leaves an event handler to the agent instead of ending the program.
class TQxApplication : public QApplication {
public:
    TQxApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const EAbort&) {
            // The abort exception ends an operation quietly.
        } catch (const std::exception& e) {
            if (auto* agent = dynamic_cast<TGUIAgent*>(gUIAgent)) agent->HandleException(e);
        }
        return false;
    }
};

// A start-up failure of a window run is shown in the report dialog, which needs a display.
bool CanOpenWindows() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* v = std::getenv(name);
        if (v && *v) return true;
    }
    return false;
}

constexpr const char* kNoDisplayHint =
    "Quorlix: the windows need a display. A session runs without one: quorlix session=FILE "
    "logfile=FILE (quorlix --help tells more).";

QtMessageHandler gPreviousMessageHandler = nullptr;

// While the application object is made: a display that cannot be reached is a fatal message of
// Qt, which would abort the program (and leave a core); it ends the run with the hint instead.
void StartupMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        if (gPreviousMessageHandler)
            gPreviousMessageHandler(type, context, message);
        else
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
        return;
    }
    std::fprintf(stderr, "%s\n%s\n", qPrintable(message), kNoDisplayHint);
    std::_Exit(1);
}
}  // namespace

TGUIAgent::~TGUIAgent() = default;

void TGUIAgent::Initialize() { Initialized = true; }

std::unique_ptr<QApplication> TGUIAgent::CreateApplication() {
    static int argc = 1;
    static char name[] = "quorlix";
    static char* argv[] = {name, nullptr};
    gPreviousMessageHandler = qInstallMessageHandler(StartupMessageHandler);
    auto app = std::make_unique<TQxApplication>(argc, argv);
    qInstallMessageHandler(gPreviousMessageHandler);
    // Qt adopts the environment's locale; number texts must stay locale-free.
    std::setlocale(LC_NUMERIC, "C");
    // No display name: the window system would append it to every title ("Quorlix Logon — Quorlix");
    // the titles are the windows' own captions. Message boxes take the application name.
    QApplication::setApplicationName("Quorlix");
    QApplication::setWindowIcon(AppIcon());
    UseFadedDisabledIcons();
    SetGuardErrorHandler([](const std::exception& e) {
        if (auto* agent = dynamic_cast<TGUIAgent*>(gUIAgent)) agent->HandleException(e);
    });
    return app;
}

void TGUIAgent::AddExceptionLogAppender() {
    ExceptionLogAppender = std::make_unique<TFileLogAppender>(GetExceptionLogFileName());
    ExceptionLogAppender->SetErrorLevel();
    TLog::Global().AddAppender(ExceptionLogAppender.get());
}

int TGUIAgent::Run() {
    // Without a display Qt would abort inside the application object's constructor.
    if (!QApplication::instance() && !CanOpenWindows()) {
        std::fprintf(stderr, "%s\n", kNoDisplayHint);
        return 1;
    }
    AddExceptionLogAppender();
    TExceptionStat::Init();
    int status;
    {
        std::unique_ptr<QApplication> own;
        if (!QApplication::instance()) own = CreateApplication();
        RegisterWindows();
        auto form = std::make_unique<TMainForm>();
        gMainForm = form.get();
        form->show();
        status = QApplication::exec();
        gMainForm = nullptr;
        form.reset();
        ReleaseWindows();
    }
    TLog::RemoveAppenderEverywhere(ExceptionLogAppender.get());
    ExceptionLogAppender.reset();
    TExceptionStat::Done();
    return status;
}

void TGUIAgent::HandleException(const std::exception& e) {
    const std::string message = ErrorText(e);
    TLog::Global().Error(message);
    ShowExceptionReport(message);
    TExceptionStat::Clear();
}

void TGUIAgent::Notify(const std::string& text) {
    if (QApplication::instance())
        ShowMessage(text);
    else
        std::fprintf(stdout, "%s\n", EscapeControlChars(text).c_str());
}

void TGUIAgent::ShowExceptionReport(const std::string& message) {
    if (QApplication::instance()) {
        TExceptionReportDlg::Execute(message);
        return;
    }
    std::fprintf(stderr, "%s\n", EscapeControlChars(message).c_str());
    // A window run that fails before its window opens still shows the report.
    if (!GetProgramParams().empty() || !CanOpenWindows()) return;
    std::unique_ptr<QApplication> app = CreateApplication();
    TExceptionReportDlg::Execute(message);
}

void TGUIAgent::ReportLoggedErrors(const std::string& message) { TExceptionStat::ReportIfAny(message); }

void TGUIAgent::ProcessMessages() {
    if (QApplication::instance()) QApplication::processEvents();
}

bool TGUIAgent::Confirm(const std::string& message) {
    if (!QApplication::instance()) return false;  // nobody can answer without the window
    return ConfirmOkCancel(message, "Quorlix");
}

bool TGUIAgent::AskYesNo(const std::string& message) {
    if (!QApplication::instance()) return false;  // nobody can answer without the window
    return quorlix::AskYesNo(message, "Quorlix");
}

}  // namespace quorlix
