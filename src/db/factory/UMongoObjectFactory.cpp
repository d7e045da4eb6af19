#include "db/factory/UMongoObjectFactory.h"

namespace quorlix {

TMongoObjectFactory* gMongoObjectFactory = nullptr;

TMongoObjectFactory::TMongoObjectFactory() {
    MongoLogon = CreateMongoLogon();
    Dictionary = CreateDictionary(&GetConnection());
    Query = std::make_unique<TUniQuery>(&GetConnection());
}

TMongoObjectFactory::~TMongoObjectFactory() {
    // The query and the catalog use the logon's connection: they go before it.
    Query.reset();
    Dictionary.reset();
    MongoLogon.reset();
}

std::unique_ptr<TMongoDictionary> TMongoObjectFactory::CreateDictionary(TUniConnection* connection) {
    return std::make_unique<TMongoDictionary>(connection);
}

std::unique_ptr<TMongoLogon> TMongoObjectFactory::CreateMongoLogon() {
    return std::make_unique<TMongoLogon>();
}

}  // namespace quorlix
