#pragma once
// The MongoDB side's object set: logon, dictionary and query of the source database.
// (Filled in with the MongoDB logon; for now it holds nothing.)

namespace quorlix {

class TMongoObjectFactory {
public:
    TMongoObjectFactory() = default;
    virtual ~TMongoObjectFactory() = default;
};

// Set at start-up by the application object, which owns it.
extern TMongoObjectFactory* gMongoObjectFactory;

}  // namespace quorlix
