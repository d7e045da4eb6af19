#include "gui/UGUIAgent.h"

#include <QApplication>
#include <QMessageBox>

#include <clocale>
#include <cstdio>

#include "app/ULog.h"
#include "gui/shell/UMainForm.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {
// Routes every exception that leaves an event handler to the agent instead of ending the program.
class TQxApplication : public QApplication {
public:
    TQxApplication(int& argc, char** argv, TGUIAgent& agent) : QApplication(argc, argv), Agent(agent) {}
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const EAbort&) {
            // The abort exception ends an operation quietly.
        } catch (const std::exception& e) {
            Agent.HandleException(e);
        }
        return false;
    }

private:
    TGUIAgent& Agent;
};
}  // namespace

TGUIAgent::~TGUIAgent() = default;

void TGUIAgent::Initialize() { Initialized = true; }

void TGUIAgent::AddExceptionLogAppender() {
    ExceptionLogAppender = std::make_unique<TFileLogAppender>(GetExceptionLogFileName());
    ExceptionLogAppender->SetErrorLevel();
    TLog::Global().AddAppender(ExceptionLogAppender.get());
}

int TGUIAgent::Run() {
    AddExceptionLogAppender();
    TExceptionStat::Init();
    int status;
    {
        static int argc = 1;
        static char name[] = "quorlix";
        static char* argv[] = {name, nullptr};
        TQxApplication app(argc, argv, *this);
        // Qt adopts the environment's locale; number texts must stay locale-free.
        std::setlocale(LC_NUMERIC, "C");
        QApplication::setApplicationName("Quorlix");
        QApplication::setApplicationDisplayName("Quorlix");
        auto form = std::make_unique<TMainForm>();
        gMainForm = form.get();
        form->show();
        status = QApplication::exec();
        gMainForm = nullptr;
    }
    TLog::RemoveAppenderEverywhere(ExceptionLogAppender.get());
    ExceptionLogAppender.reset();
    TExceptionStat::Done();
    return status;
}

void TGUIAgent::HandleException(const std::exception& e) {
    TLog::Global().Error(e.what());
    ShowExceptionReport(e.what());
    TExceptionStat::Clear();
}

void TGUIAgent::Notify(const std::string& text) {
    if (QApplication::instance())
        QMessageBox::information(QApplication::activeWindow(), "Quorlix", QString::fromStdString(text));
    else
        std::fprintf(stdout, "%s\n", text.c_str());
}

void TGUIAgent::ShowExceptionReport(const std::string& message) {
    if (QApplication::instance())
        QMessageBox::critical(QApplication::activeWindow(), "Quorlix", QString::fromStdString(message));
    else
        std::fprintf(stderr, "%s\n", message.c_str());
}

void TGUIAgent::ReportLoggedErrors(const std::string& message) { TExceptionStat::ReportIfAny(message); }

void TGUIAgent::ProcessMessages() {
    if (QApplication::instance()) QApplication::processEvents();
}

bool TGUIAgent::Confirm(const std::string& message) {
    if (!QApplication::instance()) return false;  // nobody can answer without the window
    return QMessageBox::question(QApplication::activeWindow(), "Quorlix", QString::fromStdString(message),
                                 QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

}  // namespace quorlix
