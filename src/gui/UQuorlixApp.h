#pragma once
// The product's application object: TQuorlixApp owns the factories of the MongoDB source and of the
// target databases; TQuorlix adds the session manager and is the one class the program entry builds.
#include <memory>

#include "gui/UConvertApp.h"

namespace quorlix {

class TMongoObjectFactory;
class TMultipleProxyDBObjectFactory;
class TMongoConvertObjectFactory;
class TDBConvertObjectFactory;
class TSessionManager;
class TLogonBatchFileCreator;

class TQuorlixApp : public TConvertApp {
public:
    ~TQuorlixApp() override;
    std::unique_ptr<TMongoObjectFactory> MongoObjectFactory;
    std::unique_ptr<TMultipleProxyDBObjectFactory> DBObjectFactory;
    std::unique_ptr<TMongoConvertObjectFactory> MongoConvertObjectFactory;
    std::unique_ptr<TDBConvertObjectFactory> DBConvertObjectFactory;

    int ExecuteCommandLine() override;
    void GetVersionInfo(std::string& text) override;
    TDBLogonOption* GetSourceLogonOption() override;
    TDBLogonOption* GetDestLogonOption() override;
    void CreateObjectFactories() override;
    void FreeObjectFactories() override;
    void CreateSessionObjectFactory() override;

protected:
    TQuorlixApp() = default;
};

class TQuorlix : public TQuorlixApp {
public:
    // The program entry owns the application object; a second one while the first lives is
    // refused (EAbort). A failure while building it has been shown and ends in EAbort.
    TQuorlix();
    ~TQuorlix() override;

    std::unique_ptr<TSessionManager> SessionManager;
    std::unique_ptr<TLogonBatchFileCreator> BatchFileCreator;
    void CreateSessionManager() override;
    void FreeSessionManager() override;
};

}  // namespace quorlix
