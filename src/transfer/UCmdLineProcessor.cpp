#include "transfer/UCmdLineProcessor.h"

#include "app/ULog.h"
#include "platform/rtl/USysUtils.h"

#include <sys/stat.h>

namespace quorlix {

TCmdLineProcessor::TCmdLineProcessor() = default;

TCmdLineProcessor::~TCmdLineProcessor() {
    if (LogAppender) TLog::RemoveAppenderEverywhere(LogAppender.get());
}

bool TCmdLineProcessor::Process(const std::vector<std::string>& programParams) {
    if (programParams.empty()) return false;
    Params.Clear();
    for (const auto& p : programParams) Params.Add(p);
    LogFile = Trim(Params.Values("logfile"));
    LogAppender = std::make_unique<TFileLogAppender>(LogFile);
    LogAppender->SetInfoLevel();
    Logger = &TLog::GetLogger("cmdline");
    Logger->AddAppender(LogAppender.get());
    try {
        return Run();
    } catch (const std::exception& e) {
        // One command-line run is the unit that fails as a whole; its reason goes to the run log.
        Logger->Error(e.what());
        return false;
    }
}

bool TQuorlixCmdLineProcessor::Run() {
    SessionFile = Trim(Params.Values("session"));
    // The parameters may hold passwords: only the session file is logged.
    Logger->Info("Command line run, session: " + SessionFile);
    if (SessionFile.empty()) {
        Logger->Error("No session file given (parameter session=...).");
        return false;
    }
    struct stat st{};
    if (::stat(SessionFile.c_str(), &st) != 0) {
        Logger->Error("session file: " + SessionFile + " not exists.");
        return false;
    }
    Logger->Error("Transfers are not built yet: cannot run " + SessionFile + ".");
    return false;
}

}  // namespace quorlix
