// The shared provider behaviour through ODBC over the PostgreSQL driver.
#include "../DacProviderSuite.h"

namespace quorlix::test {

const TProviderKit& ProviderKit() {
    static const TProviderKit kit = [] {
        TProviderKit k(kOdbcPostgres);
        k.Float = "double precision";
        k.Blob = "bytea";
        k.Timestamp = "timestamp(3)";
        return k;
    }();
    return kit;
}

}  // namespace quorlix::test
