/*
 * A registry built on first use owns the named loggers, the debug memory appender attached to
 * "Global", an optional error appender and the list of files already described. TLogger::Log
 * formats a message once and hands it to each appender whose level admits it; TFileLogAppender
 * opens, writes and closes its file for every line. TDebugHelper and TExceptionStat are static
 * front ends over the registry, and the data-access layer's log sinks are wired to Global during
 * static initialisation.
 */
#include "app/ULog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include "app/UAppConfig.h"
#include "app/UTxtFileLineCounter.h"
#include "app/UUIAgent.h"
#include "platform/dac/UDacLog.h"
#include "platform/rtl/UControlChars.h"
#include "platform/rtl/UDateUtils.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {
// What the data-access layer cannot raise (a rollback that failed while another error was leaving)
// goes to the global log; set before main, so before any connection exists.
[[maybe_unused]] const bool kDacLogToGlobal =
    (SetDacLogSink([](const std::string& m) { TLog::Global().Debug(m); }),
     SetDacLevelLogSink([](TDacLogLevel level, const std::string& m) {
         // Maps the data-access level by its numeric value: 0 to llDebug, 1 to llInfo, 2 to
         // llWarn, 3 to llError.
         static constexpr TLogLevel kLevels[] = {llDebug, llInfo, llWarn, llError};
         TLog::Global().Log(kLevels[static_cast<int>(level)], m);
     }),
     true);

constexpr size_t kDebugLogMaxSize = 0x80000;
// The error appender is only asked whether it holds anything, so a short tail is enough.
constexpr size_t kErrorStatMaxSize = 1024;

// CompareText ignores letter case, so "global" and "Global" name the same logger.
struct TCaseLess {
    bool operator()(const std::string& a, const std::string& b) const { return CompareText(a, b) < 0; }
};

struct TLogRegistry {
    std::map<std::string, std::unique_ptr<TLogger>, TCaseLess> Loggers;
    TMemoryLogAppender DebugAppender;
    std::unique_ptr<TMemoryLogAppender> ErrorAppender;
    THashedStringList LoggedItems;

    TLogRegistry() {
        DebugAppender.Level = llDebug;
        DebugAppender.MaxSize = kDebugLogMaxSize;
        // Attaching here means every message on Global reaches the memory log from the first use
        // of the registry.
        Get("Global").AddAppender(&DebugAppender);
    }
    ~TLogRegistry() {
        // Members are destroyed in reverse order, so the appenders go before the map of loggers;
        // emptying the lists first leaves no logger holding their pointers.
        for (auto& [name, logger] : Loggers) logger->Appenders.clear();
    }
    TLogger& Get(const std::string& name) {
        auto it = Loggers.find(name);
        if (it == Loggers.end()) it = Loggers.emplace(name, std::make_unique<TLogger>(name)).first;
        return *it->second;
    }
};

TLogRegistry& Registry() {
    // A function-local static is built on the first call, so the sinks set before main and any
    // early logging find it ready whatever the order of file initialisation.
    static TLogRegistry registry;
    return registry;
}
}  // namespace

// --- appenders -------------------------------------------------------------------------------

void TFileLogAppender::Append(const std::string& text) {
    if (FileName.empty()) return;
    try {
        AppendLogLine(FileName, text);
        // A success ends the failure streak, so the next failure is reported again.
        Failed = false;
    } catch (const std::exception& e) {
        // Logging must never break the operation that logs; say it once per failure streak.
        if (!Failed) std::fprintf(stderr, "%s\n", EscapeControlChars(e.what()).c_str());
        Failed = true;
    }
}

void TMemoryLogAppender::Append(const std::string& text) {
    Lines.push_back(FormatDateTime("yyyy-mm-dd hh:mm:ss:zzz", Now()) + "\t" + text);
    if (MaxSize == 0) return;
    // The size is checked only on every 1001st append, so between checks the text may grow past
    // MaxSize.
    if (Counter < 1000) {
        ++Counter;
        return;
    }
    Counter = 0;
    std::string all = GetText();
    if (all.size() > MaxSize) {
        // The new content is exactly MaxSize characters: "......" and the tail of the old text.
        std::string cut = "......" + all.substr(all.size() - (MaxSize - 6));
        TStringList list;
        list.SetText(cut);
        Lines = list.Lines();
    }
}

std::string TMemoryLogAppender::GetText() const {
    std::string r;
    for (const auto& l : Lines) {
        r += l;
        r += "\r\n";
    }
    return r;
}

void TMemoryLogAppender::Clear() { Lines.clear(); }

// --- loggers ---------------------------------------------------------------------------------

TLogger::~TLogger() = default;

void TLogger::AddAppender(TLogAppender* appender) { Appenders.push_back(appender); }

// std::erase removes every copy of the pointer, so an appender added twice is taken off fully.
void TLogger::RemoveAppender(TLogAppender* appender) { std::erase(Appenders, appender); }

void TLogger::Log(TLogLevel level, const std::string& message) {
    if (Appenders.empty()) return;
    // One message is one line: a name or a server's text holding a line break or a terminal
    // escape cannot forge a line or drive the terminal that shows the log.
    std::string text = FormatMessage(level, EscapeControlChars(message));
    // A copy: an appender may take itself off while it runs.
    std::vector<TLogAppender*> appenders = Appenders;
    for (TLogAppender* a : appenders)
        if (level >= a->Level) a->Append(text);
}

std::string TLogger::FormatMessage(TLogLevel level, const std::string& message) {
    switch (level) {
        case llFatal: return "[fatal]\t" + message;
        case llError: return "[error]\t" + message;
        case llWarn: return "[warn]\t" + message;
        case llInfo: return "[info]\t" + message;
        // Covers llDebug and any value outside the enum.
        default: return "[debug]\t" + message;
    }
}

TLogger& TLog::GetLogger(const std::string& name) { return Registry().Get(name); }

// Reaches only loggers already created in the registry.
void TLog::RemoveAppenderEverywhere(TLogAppender* appender) {
    for (auto& [name, logger] : Registry().Loggers) logger->RemoveAppender(appender);
}

void AppendLogLine(const std::string& fileName, const std::string& text) {
    if (fileName.empty()) return;
    // Never waits in open: a FIFO nobody reads fails at once instead of holding the run (and its
    // stop signals) for ever. A regular file ignores the flag.
    TFileDescriptor fd(
        ::open(fileName.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666));
    if (fd.Get() < 0) throw EInOutError("Cannot open log file \"" + fileName + "\": " + std::strerror(errno));
    const std::string line =
        "[" + FormatDateTime("yyyy-mm-dd hh.nn.ss.zzz", Now()) + "] " + EscapeControlChars(text) + "\r\n";
    int err = 0;
    // Repeats after short writes and EINTR; a write of 0 bytes becomes EIO so the loop cannot
    // spin, and with O_NONBLOCK a full FIFO ends it with EAGAIN.
    for (size_t done = 0; done < line.size() && err == 0;) {
        const ssize_t n = ::write(fd.Get(), line.data() + done, line.size() - done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n < 0 && errno != EINTR)
            err = errno;
        else if (n == 0)
            err = EIO;
    }
    // A close error is reported only when writing succeeded; an errno of 0 falls back to EIO.
    if (fd.Close() != 0 && err == 0) err = errno ? errno : EIO;
    if (err != 0) throw EInOutError("Cannot write log file \"" + fileName + "\": " + std::strerror(err));
}

std::string GetExceptionLogFileName() { return GetAppConfigPath("Quorlix") + "exception.log"; }

// --- debug log -------------------------------------------------------------------------------

TMemoryLogAppender& TDebugHelper::MemoryAppender() { return Registry().DebugAppender; }

void TDebugHelper::GetLogText(std::string& text) { text = MemoryAppender().GetText(); }

std::string TDebugHelper::GetLogText() { return MemoryAppender().GetText(); }

void TDebugHelper::ClearLog() {
    MemoryAppender().Clear();
    // Forgetting the logged files too means each file is described again in the fresh log.
    Registry().LoggedItems.Clear();
}

void TDebugHelper::AddLoggedItem(const std::string& fileName) {
    // The check keeps the list free of duplicates.
    if (!IsItemLogged(fileName)) Registry().LoggedItems.Add(fileName);
}

bool TDebugHelper::IsItemLogged(const std::string& fileName) {
    return Registry().LoggedItems.IndexOf(fileName) >= 0;
}

void TDebugHelper::LogFileInfo(const std::string& fileName, bool withLineCount, bool withPreview) {
    // The qualified name picks the namespace-level function; unqualified, this static member would
    // call itself.
    quorlix::LogFileInfo(fileName, withLineCount, withPreview);
}

// --- error statistics ------------------------------------------------------------------------

void TExceptionStat::Init() {
    auto& reg = Registry();
    // A second Init does nothing, so the error appender is never added twice.
    if (reg.ErrorAppender) return;
    reg.ErrorAppender = std::make_unique<TMemoryLogAppender>();
    reg.ErrorAppender->Level = llError;
    reg.ErrorAppender->MaxSize = kErrorStatMaxSize;
    TLog::Global().AddAppender(reg.ErrorAppender.get());
}

void TExceptionStat::Done() {
    auto& reg = Registry();
    if (!reg.ErrorAppender) return;
    // Taken off every logger before it is freed, so none keeps a dangling pointer.
    TLog::RemoveAppenderEverywhere(reg.ErrorAppender.get());
    reg.ErrorAppender.reset();
}

TMemoryLogAppender* TExceptionStat::ErrorAppender() { return Registry().ErrorAppender.get(); }

bool TExceptionStat::HasErrors() {
    auto* a = ErrorAppender();
    // Without Init, or after Done, there is no appender and so no errors.
    return a && !a->GetText().empty();
}

void TExceptionStat::Clear() {
    if (auto* a = ErrorAppender()) a->Clear();
}

void TExceptionStat::ReportIfAny(const std::string& message) {
    if (!HasErrors()) return;
    // Without a UI agent the errors are still cleared, so they are not reported later.
    if (gUIAgent) gUIAgent->ShowExceptionReport(message);
    Clear();
}

}  // namespace quorlix
