/*
 * Builds and tears down the program's database object factories and its session manager.
 * CreateObjectFactories makes the MongoDB source and target factories plus their convert
 * factories, registers readers, writers and URL download, loads settings, points each convert
 * factory at its object factory's connection, and then publishes all four through global pointers.
 * The free methods clear those globals before destroying what they point to. TQuorlix's destructor
 * frees the session manager, and the base destructor then frees the factories.
 */
#include "gui/UQuorlixApp.h"

#include "app/ULog.h"
#include "app/USystemUtils.h"
#include "db/UDBImportSettings.h"
#include "db/factory/UDBLogon.h"
#include "db/factory/UMongoObjectFactory.h"
#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "platform/dac/UUniConnection.h"
#include "transfer/base/UDBConvertObjectFactory.h"
#include "transfer/read/UMongoConvertObjectFactory.h"
#include "transfer/read/UUniDBReader.h"
#include "transfer/run/UFileDownloader.h"
#include "transfer/session/UCmdLineProcessor.h"
#include "transfer/session/UQuorlixSessionObjectFactory.h"
#include "transfer/session/USessionManager.h"
#include "transfer/session/UTaskSession.h"
#include "transfer/write/UUniDBWriters.h"

namespace quorlix {

// --- TQuorlixApp ------------------------------------------------------------------------------

TQuorlixApp::~TQuorlixApp() { FreeObjectFactories(); }

void TQuorlixApp::CreateSessionObjectFactory() {
    SessionObjectFactory = std::make_unique<TQuorlixSessionObjectFactory>();
}

// The convert factories can only take a connection once the object factories exist. The globals
// are set last, so if an earlier step throws, no global points at the new objects.
void TQuorlixApp::CreateObjectFactories() {
    MongoObjectFactory = std::make_unique<TMongoObjectFactory>();
    DBObjectFactory = std::make_unique<TMultipleProxyDBObjectFactory>();
    MongoConvertObjectFactory = std::make_unique<TMongoConvertObjectFactory>();
    DBConvertObjectFactory = std::make_unique<TDBConvertObjectFactory>();
    RegisterDBWriters();
    RegisterDBReaders();
    RegisterUrlDownload();
    TDBReadSettings::Load();
    LoadDBImportSettings();
    // The convert factories share the connections of the object factories rather than opening
    // their own. The target factory hands out a pointer, and the Mongo factory hands out a
    // reference whose address is taken.
    DBConvertObjectFactory->SetConnection(DBObjectFactory->GetConnection());
    MongoConvertObjectFactory->SetConnection(&MongoObjectFactory->GetConnection());
    gMongoObjectFactory = MongoObjectFactory.get();
    TDBGlobalStore::DestDBObjectFactory = DBObjectFactory.get();
    gMongoConvertObjectFactory = MongoConvertObjectFactory.get();
    gDBConvertObjectFactory = DBConvertObjectFactory.get();
}

// Globals are nulled before the owners are reset, so no global is left pointing at a destroyed
// factory. A second call only resets empty pointers and changes nothing.
void TQuorlixApp::FreeObjectFactories() {
    gMongoObjectFactory = nullptr;
    TDBGlobalStore::DestDBObjectFactory = nullptr;
    gMongoConvertObjectFactory = nullptr;
    gDBConvertObjectFactory = nullptr;
    MongoObjectFactory.reset();
    DBObjectFactory.reset();
    MongoConvertObjectFactory.reset();
    DBConvertObjectFactory.reset();
}

// A fresh processor is built on each call and receives non-owning pointers, which are null for any
// factory not yet created. The processor's status is returned unchanged, and anything other than
// kExitSuccess is also logged at debug level.
int TQuorlixApp::ExecuteCommandLine() {
    TQuorlixCmdLineProcessor processor;
    processor.SetMongoObjectFactory(MongoObjectFactory.get());
    processor.SetDBObjectFactory(DBObjectFactory.get());
    processor.SetMongoConvertObjectFactory(MongoConvertObjectFactory.get());
    processor.SetDBConvertObjectFactory(DBConvertObjectFactory.get());
    processor.SetSessionObjectFactory(SessionObjectFactory.get());
    const int status = processor.Execute(GetProgramParams());
    if (status != TCmdLineProcessor::kExitSuccess) TLog::Global().Debug("Command line run failed");
    return status;
}

namespace {
// "Provider version" of an open connection; empty when it is closed or cannot tell (the text goes
// into an error report, which must not fail on a lost server).
std::string ConnectionVersion(TUniConnection* connection) {
    // A null or disconnected connection gives an empty string. If ServerVersion throws, only
    // ProviderName is returned, so a lost server still yields some text.
    if (!connection || !connection->Connected()) return {};
    try {
        return connection->ProviderName + " " + connection->ServerVersion();
    } catch (const std::exception&) {
        return connection->ProviderName;
    }
}
}  // namespace

// Each line is appended after the base text, separated by CR LF. It is added only when its factory
// exists and its connection reports a version.
void TQuorlixApp::GetVersionInfo(std::string& text) {
    TConvertApp::GetVersionInfo(text);
    std::string source =
        MongoObjectFactory ? ConnectionVersion(&MongoObjectFactory->GetConnection()) : std::string();
    if (!source.empty()) text += "\r\nSource DB Version: " + source;
    std::string dest = DBObjectFactory ? ConnectionVersion(DBObjectFactory->GetConnection()) : std::string();
    if (!dest.empty()) text += "\r\nDest DB Version: " + dest;
}

TDBLogonOption* TQuorlixApp::GetSourceLogonOption() {
    // Null until CreateObjectFactories has run.
    return MongoObjectFactory ? &MongoObjectFactory->GetMongoLogon().GetLogonOption() : nullptr;
}

TDBLogonOption* TQuorlixApp::GetDestLogonOption() {
    return DBObjectFactory ? DBObjectFactory->GetDBLogon()->GetLogonOption() : nullptr;
}

// --- TQuorlix ---------------------------------------------------------------------------------

TQuorlix::TQuorlix() { Construct(); }

// The derived destructor body runs before ~TQuorlixApp, so the session manager is freed before the
// factories.
TQuorlix::~TQuorlix() { FreeSessionManager(); }

// The batch-file creator is made first because the session manager is given a pointer to it. The
// MRU list and saved-task store that the globals point to are owned by the session manager.
void TQuorlix::CreateSessionManager() {
    BatchFileCreator = std::make_unique<TLogonBatchFileCreator>();
    gLogonBatchFileCreator = BatchFileCreator.get();
    SessionManager = std::make_unique<TSessionManager>();
    SessionManager->BatchFileCreator = BatchFileCreator.get();
    gSessionManager = SessionManager.get();
    gTaskMRUList = SessionManager->TaskMRUList.get();
    gSavedTaskStore = SessionManager->SavedTaskStore.get();
}

// Globals are cleared before their owners go. The session manager is reset before the batch-file
// creator it points to.
void TQuorlix::FreeSessionManager() {
    gTaskMRUList = nullptr;
    gSavedTaskStore = nullptr;
    gSessionManager = nullptr;
    SessionManager.reset();
    gLogonBatchFileCreator = nullptr;
    BatchFileCreator.reset();
}

}  // namespace quorlix
