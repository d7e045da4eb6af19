#pragma once
// A listener told when the target database type chosen in the logon dialog changes.
#include <string>

namespace quorlix {

class TDBTypeChangeNotifier {
public:
    virtual ~TDBTypeChangeNotifier() = default;
    // The chosen database type name ("Azure SQL" included); nothing here.
    virtual void DBTypeChanged(const std::string& dbType) {}
};

}  // namespace quorlix
