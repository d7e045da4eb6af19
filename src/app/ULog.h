#pragma once
// Named loggers with ordered appenders.
//
// A logger hands each message, prefixed with its level word ("[error]\t"...), to every appender whose
// own level is at or below the message's level. Loggers do not own their appenders; an appender is
// taken off every logger it was added to before it is freed. All logging runs on the GUI thread.
#include <memory>
#include <string>
#include <vector>

namespace quorlix {

enum TLogLevel { llDebug = 0, llInfo = 1, llWarn = 2, llError = 3, llFatal = 4 };

class TLogAppender {
public:
    virtual ~TLogAppender() = default;
    TLogLevel Level = llDebug;
    // Writes one already formatted message.
    virtual void Append(const std::string& text) = 0;
    void SetDebugLevel() { Level = llDebug; }
    void SetInfoLevel() { Level = llInfo; }
    void SetErrorLevel() { Level = llError; }
};

// Appends each message as one time-stamped line to a file. A file that cannot be written never makes
// the logging caller fail: the message is reported once on standard error instead.
class TFileLogAppender : public TLogAppender {
public:
    explicit TFileLogAppender(const std::string& fileName) : FileName(fileName) {}
    std::string FileName;
    void Append(const std::string& text) override;

private:
    bool Failed = false;
};

// Keeps the messages in memory, each with its time; with MaxSize the text is cut back to MaxSize
// characters (starting with "......") once every 1001 appends.
class TMemoryLogAppender : public TLogAppender {
public:
    int Counter = 0;
    size_t MaxSize = 0;
    std::vector<std::string> Lines;
    void Append(const std::string& text) override;
    // All lines, each ended by CR LF.
    std::string GetText() const;
    void Clear();
};

class TLogger {
public:
    explicit TLogger(const std::string& name) : Name(name) {}
    ~TLogger();
    const std::string Name;
    std::vector<TLogAppender*> Appenders;  // not owned

    void AddAppender(TLogAppender* appender);
    void RemoveAppender(TLogAppender* appender);
    void Log(TLogLevel level, const std::string& message);
    void Error(const std::string& message) { Log(llError, message); }
    void Info(const std::string& message) { Log(llInfo, message); }
    void Debug(const std::string& message) { Log(llDebug, message); }
    static std::string FormatMessage(TLogLevel level, const std::string& message);
};

// The process-wide registry of loggers; names compared without letter case.
class TLog {
public:
    static TLogger& GetLogger(const std::string& name);
    static TLogger& Global() { return GetLogger("Global"); }
    // Takes the appender off every registered logger.
    static void RemoveAppenderEverywhere(TLogAppender* appender);
};

// Appends "[" + local time as "yyyy-mm-dd hh.nn.ss.zzz" + "] " + text + CR LF to the file (created when
// missing). Raises EInOutError with the system's reason when the file cannot be written.
void AppendLogLine(const std::string& fileName, const std::string& text);

// The exception log: "exception.log" in the configuration folder.
std::string GetExceptionLogFileName();

// The in-memory debug log of the run (everything logged on Global, at most 524288 characters) and
// the list of files already described in it.
class TDebugHelper {
public:
    static TMemoryLogAppender& MemoryAppender();
    static void GetLogText(std::string& text);
    static std::string GetLogText();
    static void ClearLog();
    static void AddLoggedItem(const std::string& fileName);
    static bool IsItemLogged(const std::string& fileName);
    // Once per run and existing file: its name and size (and, when asked, its line count and the
    // first lines) into the debug log.
    static void LogFileInfo(const std::string& fileName, bool withLineCount, bool withPreview);
};

// Errors logged on Global since the last report, while the window runs.
class TExceptionStat {
public:
    static void Init();
    static void Done();
    static bool HasErrors();
    static void Clear();
    static void ReportIfAny(const std::string& message);
    static TMemoryLogAppender* ErrorAppender();
};

}  // namespace quorlix
