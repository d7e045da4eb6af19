#pragma once
// Makes the transfer's database readers and writers on the target connection. (Filled in with the
// transfer foundations.)

namespace quorlix {

class TDBConvertObjectFactory {
public:
    virtual ~TDBConvertObjectFactory() = default;
};

// Set at start-up by the application object, which owns it.
extern TDBConvertObjectFactory* gDBConvertObjectFactory;

}  // namespace quorlix
