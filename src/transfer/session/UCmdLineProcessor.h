#pragma once
// The command-line run: reads the name=value parameters, opens the run log ("logfile") on the logger
// "cmdline", logs on to the MongoDB source and the target database (from logon parameters when a
// parameter name contains "database" or "server", else from the session file's "SourceDB" and
// "TargetDB" sections) and runs the session file ("session") without a window.
//
// Process answers true only when the session ran and every item of it ended as "Success"; a failed
// logon, a missing or unknown session file, a failed item or a failed run answers false, with the
// reason in the run log. The parameters are never logged: they may hold passwords. Process installs
// the stop-signal handlers (UStopSignal.h): SIGINT or SIGTERM stops the run at a row boundary.
//
// Execute is the whole call as the program makes it: "--help" or "-h" prints the usage on standard
// output; a word that is no name=value, a name that is not a known parameter or a parameter given
// twice is refused on standard error before anything runs; anything else goes to Process. No file
// the run reads or writes whole is opened before it is known to be one that cannot hold the run:
// the log (a FIFO would wait for a reader, with the stop signals only noted) and the session file
// (a regular file of at most kMaxSessionFileBytes) are examined first.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/UStringList.h"

namespace quorlix {

class TFileLogAppender;
class TLogger;
class TQuorlixSessionObjectFactory;
class TMongoObjectFactory;
class TMultipleProxyDBObjectFactory;
class TMongoConvertObjectFactory;
class TDBConvertObjectFactory;

class TCmdLineProcessor {
public:
    // Exit statuses of Execute.
    static constexpr int kExitSuccess = 0;
    static constexpr int kExitFailed = 1;  // the run failed or could not start; the log says why
    static constexpr int kExitUsage = 2;   // the command line is not one the program takes

    TCmdLineProcessor();
    virtual ~TCmdLineProcessor();

    TStringList Params;
    std::string LogFile;
    TQuorlixSessionObjectFactory* SessionObjectFactory = nullptr;  // not owned
    TLogger* Logger = nullptr;                                     // the "cmdline" logger
    std::unique_ptr<TFileLogAppender> LogAppender;

    void SetSessionObjectFactory(TQuorlixSessionObjectFactory* f) { SessionObjectFactory = f; }
    // programParams: the program's parameters without the program name. False without parameters;
    // otherwise the result of Run, false when Run raised (its message is logged at error level).
    bool Process(const std::vector<std::string>& programParams);
    virtual bool Run() { return false; }
    // The exit status of the program for its parameters (see the comment at the top); the
    // parameters must not be empty (without them the program opens its window).
    int Execute(const std::vector<std::string>& programParams);
    // The parameter names the processor takes, compared without letter case.
    virtual std::vector<std::string> KnownParamNames() const { return {"logfile"}; }
    // The text of "--help".
    virtual std::string Usage() const;
    // Why the parameters cannot be taken, as the message for standard error; empty when they can.
    std::string FindParamFault(const std::vector<std::string>& programParams) const;
};

// Why the run's log cannot be the named file, as one message: a folder, a FIFO or a socket (it
// would wait for a reader), or a file that cannot be opened for appending at once (its reason).
// Empty when it can (then the file exists). A device, such as /dev/stdout, can be the log.
std::string FindLogFileFault(const std::string& logFile);

class TQuorlixCmdLineProcessor : public TCmdLineProcessor {
public:
    std::string SessionFile;
    TMongoObjectFactory* MongoObjectFactory = nullptr;                // not owned
    TMultipleProxyDBObjectFactory* DBObjectFactory = nullptr;         // not owned
    TMongoConvertObjectFactory* MongoConvertObjectFactory = nullptr;  // not owned
    TDBConvertObjectFactory* DBConvertObjectFactory = nullptr;        // not owned

    void SetMongoObjectFactory(TMongoObjectFactory* f) { MongoObjectFactory = f; }
    void SetDBObjectFactory(TMultipleProxyDBObjectFactory* f) { DBObjectFactory = f; }
    void SetMongoConvertObjectFactory(TMongoConvertObjectFactory* f) { MongoConvertObjectFactory = f; }
    void SetDBConvertObjectFactory(TDBConvertObjectFactory* f) { DBConvertObjectFactory = f; }

    // Logon, then the session; true when both succeeded.
    bool Run() override;
    // The source logon, then the target logon; true when both connected.
    bool Logon();
    // True when the session ran and every item ended as "Success".
    bool RunSession();
    // Some parameter is a logon parameter: any but session and logfile (the names are checked
    // before, FindParamFault). Both logons then come from the parameters.
    bool HasLogonParams() const;
    static bool IsLogonParam(const std::string& name);
    // Raises, naming it, for a logon parameter that neither the source's logon nor the target's
    // (of the session's [TargetDB] DBType) reads in the mode it is given (mysql_server for a
    // PostgreSQL target, mongo_server beside mongo_connect_type=URI), and for a value that a logon
    // refuses as it reads it (a port that is no port). Loads both logon options from Params.
    void CheckLogonParams();
    // Raises, saying how to add it, when the session file names no target kind ([TargetDB]
    // DBType), as a session saved without a batch file does.
    void RefuseSessionWithoutTargetKind();
    // Before the logons: FindSessionFileFault finds nothing; false with its reason in the run log
    // otherwise.
    bool CheckSessionFile();
    // Before the run: the keys the kind needs are not empty (the source collection or query, the
    // target table, the collections of a set); false with the key and the file in the run log
    // otherwise.
    bool CheckSessionKeys();
    // Before the logons: a "DestSchema" (or the older "Schema") names a schema the target's kind
    // takes (TDBHelper::AcceptsSchemaName of [TargetDB] DBType); false with the key, the kind and
    // the file in the run log otherwise. An unknown kind is left to the logon.
    bool CheckDestSchema();
    // "session", "logfile" and every logon parameter of the kinds (LogonParamNames).
    std::vector<std::string> KnownParamNames() const override;
    std::string Usage() const override;
};

// The largest session file the program reads: far beyond any session (a session of a thousand
// collections with their fields maps stays below a megabyte), small enough to read whole.
inline constexpr int64_t kMaxSessionFileBytes = 64 * 1024 * 1024;

// Why the path cannot be a session file before anything is read from it: a folder, anything but a
// regular file (a FIFO, a device or a link to one), a file larger than kMaxSessionFileBytes. Empty
// for a regular file of that size, and for a missing one (the caller says it is missing).
std::string FindSessionPathFault(const std::string& sessionFile);

// Why the file cannot be a session of this program, as one message naming the file (and the key
// at fault): FindSessionPathFault, not a text file, a line that is not UTF-8 (naming the line and
// its key), a key or a section given twice (a file edited by hand: the reads would take the first
// and ignore the other; the program never writes one twice), no [Convert] section, no known kind
// of transfer, a source stored as "Url" (the kinds read MongoDB). Empty when it can be one. The
// command line runs only such files and the window opens only such files in a wizard.
std::string FindSessionFileFault(const std::string& sessionFile);

// Runs one session file with a log outputer, as a command line and batch files do.
class TConvertSessionCmdHandler {
public:
    explicit TConvertSessionCmdHandler(TQuorlixSessionObjectFactory* factory)
        : SessionObjectFactory(factory) {}

    TQuorlixSessionObjectFactory* SessionObjectFactory;  // not owned

    // True when the run completed and every item ended as "Success"; otherwise false, with the
    // items that did not on logger (when given). When the log could not be written (a full disk
    // stops the run), the totals at the stop go to standard error.
    bool Run(const std::string& sessionFile, const std::string& logFile, TLogger* logger = nullptr);
};

}  // namespace quorlix
