/*
 * Each method asks the destination factory's logon, connection or dictionary, and treats a missing
 * factory as disconnected with an empty description.
 */
#include "db/factory/UDBFacade.h"

#include "db/catalog/UDBDictionary.h"
#include "db/factory/UDBLogon.h"
#include "db/factory/UDBObjectFactory.h"
#include "platform/dac/UUniConnection.h"

namespace quorlix {

bool TDBFacade::Logoff() {
    // With no factory there is nothing to log off, so the logoff counts as done.
    if (!DBObjectFactory) return true;
    DBObjectFactory->GetDBLogon()->Logoff();
    // Success is judged by reading the connection state again after the logoff.
    return !IsConnected();
}

bool TDBFacade::IsConnected() {
    TUniConnection* connection = DBObjectFactory ? DBObjectFactory->GetConnection() : nullptr;
    return connection && connection->Connected();
}

std::string TDBFacade::GetDescription() {
    TDBDictionary* dictionary = DBObjectFactory ? DBObjectFactory->GetDictionary() : nullptr;
    return dictionary ? dictionary->GetConnectionDescription() : std::string();
}

}  // namespace quorlix
