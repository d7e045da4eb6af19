#pragma once
// TConvertDBTypeChangeNotifier: the hook through which the logon dialog's database-type list tells
// the transfer that the target type changed: the destination proxy switches to that type's object
// set and the convert factory takes that set's connection, so readers and writers are made on it.
// The logon dialog creates it and sets both fields directly after construction; it owns neither.
#include <string>

#include "db/UDBTypeChangeNotifier.h"

namespace quorlix {

class TDBConvertObjectFactory;
class TMultipleProxyDBObjectFactory;

class TConvertDBTypeChangeNotifier : public TDBTypeChangeNotifier {
public:
    TMultipleProxyDBObjectFactory* ProxyFactory = nullptr;
    TDBConvertObjectFactory* ConvertObjectFactory = nullptr;

    // The proxy's SetDBType, then the convert factory's SetConnection with the proxy's connection.
    // A name without an object set raises the proxy's index error after the name was stored.
    void DBTypeChanged(const std::string& dbType) override;
};

}  // namespace quorlix
