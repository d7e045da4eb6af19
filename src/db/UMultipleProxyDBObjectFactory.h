#pragma once
// The target side's object factory: one object set per database type name, answering as the set of
// the current type. (The object sets arrive with the database logons; for now it keeps the names.)
#include <string>
#include <vector>

namespace quorlix {

class TMultipleProxyDBObjectFactory {
public:
    TMultipleProxyDBObjectFactory();
    virtual ~TMultipleProxyDBObjectFactory() = default;
    // Only stores the name as current.
    void SetDBType(const std::string& dbType) { CurrentType = dbType; }
    const std::string& GetDBType() const { return CurrentType; }
    const std::vector<std::string>& GetDBTypes() const { return Types; }

private:
    std::vector<std::string> Types;
    std::string CurrentType;
};

// The destination object set of the run, set at start-up by the application object (which owns it).
struct TDBGlobalStore {
    static TMultipleProxyDBObjectFactory* DestDBObjectFactory;
};

}  // namespace quorlix
