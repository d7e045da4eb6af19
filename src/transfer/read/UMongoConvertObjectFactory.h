#pragma once
// TMongoConvertObjectFactory: makes the transfer's MongoDB readers on the source connection it
// holds. The MongoDB source options create their readers through gMongoConvertObjectFactory.
#include <memory>

namespace quorlix {

class TMongoReader;
class TUniConnection;

class TMongoConvertObjectFactory {
public:
    TMongoConvertObjectFactory() = default;
    virtual ~TMongoConvertObjectFactory() = default;
    TMongoConvertObjectFactory(const TMongoConvertObjectFactory&) = delete;
    TMongoConvertObjectFactory& operator=(const TMongoConvertObjectFactory&) = delete;

    // The MongoDB connection (not owned), given once at start-up.
    TUniConnection* Connection = nullptr;
    void SetConnection(TUniConnection* connection) { Connection = connection; }

    // A new reader with SetConnection done on the factory's connection (the connection of
    // gMongoObjectFactory when none was given); the caller owns it. Without any connection an
    // Exception naming this method is raised.
    std::unique_ptr<TMongoReader> NewMongoReader();
};

// Set at start-up by the application object, which owns it.
extern TMongoConvertObjectFactory* gMongoConvertObjectFactory;

}  // namespace quorlix
