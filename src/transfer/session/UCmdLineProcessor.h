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
};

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
    // Some parameter name contains "database" or "server" (any letter case).
    bool HasLogonParams() const;
    // Before the logons: FindSessionFileFault finds nothing; false with its reason in the run log
    // otherwise.
    bool CheckSessionFile();
    // Before the run: the keys the kind needs are not empty (the source collection or query, the
    // target table, the collections of a set); false with the key and the file in the run log
    // otherwise.
    bool CheckSessionKeys();
};

// Why the file cannot be a session of this program, as one message naming the file (and the key
// at fault): not a text file, no [Convert] section, no known kind of transfer, a source stored as
// "Url" (the kinds read MongoDB). Empty when it can be one. The command line runs only such files
// and the window opens only such files in a wizard.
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
