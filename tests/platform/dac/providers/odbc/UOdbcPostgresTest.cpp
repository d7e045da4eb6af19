// The shared provider behaviour through ODBC over the PostgreSQL driver.
#include "../DacProviderSuite.h"
#include "OdbcTestDsn.h"

namespace quorlix::test {

const TProviderKit& ProviderKit() {
    static TProviderKit kit = [] {
        TProviderKit k;
        k.Service = "PG";
        k.Configure = [](TUniConnection& c) { ConfigureOdbc(c, "qx_pg", "PG"); };
        SetCommonOdbcFields(k);
        k.Float = "double precision";
        k.Decimal = "numeric(12,3)";
        k.LongText = "text";
        k.Blob = "bytea";
        k.Timestamp = "timestamp(3)";
        return k;
    }();
    return kit;
}

}  // namespace quorlix::test
