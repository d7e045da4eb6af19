#pragma once
// The command-line run: reads the name=value parameters, opens the run log ("logfile") on the logger
// "cmdline", logs on and runs the session file ("session") without a window.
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
    TMongoObjectFactory* MongoObjectFactory = nullptr;              // not owned
    TMultipleProxyDBObjectFactory* DBObjectFactory = nullptr;       // not owned
    TMongoConvertObjectFactory* MongoConvertObjectFactory = nullptr;  // not owned
    TDBConvertObjectFactory* DBConvertObjectFactory = nullptr;      // not owned

    void SetMongoObjectFactory(TMongoObjectFactory* f) { MongoObjectFactory = f; }
    void SetDBObjectFactory(TMultipleProxyDBObjectFactory* f) { DBObjectFactory = f; }
    void SetMongoConvertObjectFactory(TMongoConvertObjectFactory* f) { MongoConvertObjectFactory = f; }
    void SetDBConvertObjectFactory(TDBConvertObjectFactory* f) { DBConvertObjectFactory = f; }

    bool Run() override;
};

}  // namespace quorlix
