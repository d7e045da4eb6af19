#pragma once
// The main window's view of the target side: log off, connected state and the one-line
// description of the connection.
#include <string>

namespace quorlix {

class TDBObjectFactory;

class TDBFacade {
public:
    // The destination object set (not owned).
    void SetDBObjectFactory(TDBObjectFactory* factory) { DBObjectFactory = factory; }
    // Logs the factory's logon off; true when it is no longer connected.
    bool Logoff();
    bool IsConnected();
    // The dictionary's description of the connection; empty without a dictionary.
    std::string GetDescription();

private:
    TDBObjectFactory* DBObjectFactory = nullptr;  // not owned
};

}  // namespace quorlix
