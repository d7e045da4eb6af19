#pragma once
// Makes the transfer's MongoDB readers on the source connection. (The reader arrives with the
// transfers; for now the factory holds nothing.)

namespace quorlix {

class TMongoConvertObjectFactory {
public:
    virtual ~TMongoConvertObjectFactory() = default;
};

// Set at start-up by the application object, which owns it.
extern TMongoConvertObjectFactory* gMongoConvertObjectFactory;

}  // namespace quorlix
