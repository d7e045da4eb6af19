/*
 * Defines the object set for one database type and the static creators that choose classes by type
 * name through the kind table. The constructor builds the logon first and then places the
 * dictionary, executor and query on the logon's connection. The logon-form creator lives in a
 * function-local static that the window layer sets. The global store's two pointers decide whether
 * recent-logon lists tell source and destination apart.
 */
#include "db/factory/UDBObjectFactory.h"

#include "db/USqlExecutor.h"
#include "db/catalog/UDBDictionary.h"
#include "db/dialect/UDBHelper.h"
#include "db/dialect/UTableCreator.h"
#include "db/factory/UDBKindTable.h"
#include "db/factory/UDBLogon.h"
#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "db/logon/UDBLogonOption.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"

namespace quorlix {

// Both pointers start null, and HasSeparateSourceAndDest treats a null side as a single target.
TMultipleProxyDBObjectFactory* TDBGlobalStore::DestDBObjectFactory = nullptr;
TDBObjectFactory* TDBGlobalStore::SourceDBObjectFactory = nullptr;

namespace {

TDBObjectFactory::TLogonFormCreator& LogonFormCreator() {
    // The creator is initialized on first use, so its start does not depend on the order in which
    // other files' statics are set up. It stays empty until SetLogonFormCreator runs.
    static TDBObjectFactory::TLogonFormCreator creator;
    return creator;
}

}  // namespace

bool HasSeparateSourceAndDest() {
    TDBObjectFactory* source = TDBGlobalStore::SourceDBObjectFactory;
    TDBObjectFactory* dest = TDBGlobalStore::DestDBObjectFactory;
    return source && dest && source != dest;
}

std::string GetRecentListPrefix(const TUniConnection* connection) {
    if (!HasSeparateSourceAndDest()) return std::string();
    // Matches the source set's connection by pointer identity; a null or any other connection
    // gives "Dest".
    return connection && TDBGlobalStore::SourceDBObjectFactory->GetConnection() == connection ? "Source"
                                                                                              : "Dest";
}

// GetConnection calls the virtual GetDBLogon; inside this constructor that call resolves to this
// class's version, which reads the DBLogon just set.
TDBObjectFactory::TDBObjectFactory(const std::string& dbType) : DBType(dbType) {
    DBLogon = CreateDBLogon(dbType);
    // Dictionary may be null for a type without one, while the executor and the query are made for
    // every type.
    Dictionary = CreateDictionary(GetConnection());
    SqlExecutor = CreateSqlExecutor(GetConnection());
    Query = CreateQuery(GetConnection());
}

TDBObjectFactory::~TDBObjectFactory() {
    // The executor and the dictionary are released before the logon, which owns the connection
    // they use.
    SqlExecutor.reset();
    Dictionary.reset();
    DBLogon.reset();
    Query.reset();
}

TUniConnection* TDBObjectFactory::GetConnection() {
    TDBLogon* logon = GetDBLogon();
    return logon ? logon->GetConnection() : nullptr;
}

std::unique_ptr<TUniConnection> TDBObjectFactory::CreateConnection(const std::string& dbType) {
    auto connection = std::make_unique<TUniConnection>();
    connection->LoginPrompt = false;
    const std::optional<TDBKind> kind = FindDBKind(dbType);
    // An unknown name is kept as the provider name itself; for example, "Foo" gives ProviderName
    // "Foo" and no set-up hook.
    connection->ProviderName = kind ? std::string(DBKindInfo(*kind).ProviderName) : dbType;
    if (const auto setUp = kind ? DBKindRow(*kind).SetUpConnection : nullptr) setUp(*connection);
    return connection;
}

std::unique_ptr<TDBDictionary> TDBObjectFactory::CreateDictionary(TUniConnection* connection) {
    // A null connection returns nullptr without any lookup.
    if (!connection) return nullptr;
    std::unique_ptr<TDBDictionary> dictionary = CreateDBDictionary(connection->ProviderName);
    if (dictionary) dictionary->SetConnection(connection);
    return dictionary;
}

std::unique_ptr<TUniSqlExecutor> TDBObjectFactory::CreateSqlExecutor(TUniConnection* connection) {
    auto executor = std::make_unique<TUniSqlExecutor>();
    executor->SetConnection(connection);
    return executor;
}

std::unique_ptr<TUniQuery> TDBObjectFactory::CreateQuery(TUniConnection* connection) {
    auto query = std::make_unique<TUniQuery>();
    query->SetConnection(connection);
    return query;
}

std::unique_ptr<TDBHelper> TDBObjectFactory::CreateDBHelper(const std::string& dbType) {
    return quorlix::CreateDBHelper(dbType);
}

std::unique_ptr<IDBLogonForm> TDBObjectFactory::CreateLogonForm(const std::string& dbType) {
    const TLogonFormCreator& creator = LogonFormCreator();
    // Returns nullptr when no creator is registered. GetLogonForm calls HasLogonFormCreator first
    // so it can report that case separately.
    return creator ? creator(dbType) : nullptr;
}

std::unique_ptr<TDBLogonOption> TDBObjectFactory::CreateDBLogonOption(const std::string& dbType) {
    const std::optional<TDBKind> kind = FindDBKind(dbType);
    const auto make = kind ? DBKindRow(*kind).NewLogonOption : nullptr;
    return make ? make() : nullptr;
}

std::unique_ptr<TDBLogon> TDBObjectFactory::CreateDBLogon(const std::string& dbType) {
    return std::make_unique<TDBLogon>(dbType);
}

std::unique_ptr<TTableCreator> TDBObjectFactory::CreateTableCreator(const std::string& dbType) {
    return quorlix::CreateTableCreator(dbType);
}

void TDBObjectFactory::SetLogonFormCreator(TLogonFormCreator creator) {
    // Replaces any earlier creator; an empty function leaves none registered.
    LogonFormCreator() = std::move(creator);
}

bool TDBObjectFactory::HasLogonFormCreator() { return static_cast<bool>(LogonFormCreator()); }

}  // namespace quorlix
