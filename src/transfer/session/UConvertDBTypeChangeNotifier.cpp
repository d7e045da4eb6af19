/*
 * Switches the destination proxy to the newly chosen database type, then hands that type's
 * connection to the convert factory; raises first if either factory is unset.
 */
#include "transfer/session/UConvertDBTypeChangeNotifier.h"

#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/base/UDBConvertObjectFactory.h"

namespace quorlix {

void TConvertDBTypeChangeNotifier::DBTypeChanged(const std::string& dbType) {
    if (!ProxyFactory || !ConvertObjectFactory)
        throw Exception("TConvertDBTypeChangeNotifier.DBTypeChanged: the factories are not set");
    ProxyFactory->SetDBType(dbType);
    ConvertObjectFactory->SetConnection(ProxyFactory->GetConnection());
}

}  // namespace quorlix
