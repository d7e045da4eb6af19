#pragma once
// The MongoDB side's object set: the logon with its connection, the catalog and a query on the
// connection. One instance lives in gMongoObjectFactory for the whole run.
#include <memory>

#include "db/catalog/UMongoDictionary.h"
#include "db/logon/UMongoLogon.h"
#include "platform/dac/UUniQuery.h"

namespace quorlix {

class TMongoObjectFactory {
public:
    TMongoObjectFactory();
    virtual ~TMongoObjectFactory();
    TMongoObjectFactory(const TMongoObjectFactory&) = delete;
    TMongoObjectFactory& operator=(const TMongoObjectFactory&) = delete;

    // A new catalog on the connection (not owned by the catalog).
    static std::unique_ptr<TMongoDictionary> CreateDictionary(TUniConnection* connection);
    static std::unique_ptr<TMongoLogon> CreateMongoLogon();

    TUniConnection& GetConnection() { return MongoLogon->GetConnection(); }
    TMongoDictionary& GetDictionary() { return *Dictionary; }
    TMongoLogon& GetMongoLogon() { return *MongoLogon; }
    TUniQuery& GetQuery() { return *Query; }

private:
    std::unique_ptr<TMongoLogon> MongoLogon;
    std::unique_ptr<TMongoDictionary> Dictionary;
    std::unique_ptr<TUniQuery> Query;
};

// Set at start-up by the application object, which owns it.
extern TMongoObjectFactory* gMongoObjectFactory;

}  // namespace quorlix
