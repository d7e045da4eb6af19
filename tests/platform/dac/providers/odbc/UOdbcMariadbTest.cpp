// The shared provider behaviour through ODBC over the MariaDB driver.
#include "../DacProviderSuite.h"

namespace quorlix::test {

const TProviderKit& ProviderKit() {
    static const TProviderKit kit = [] {
        TProviderKit k(kOdbcMariadb);
        k.Decimal = "decimal(12,3)";
        k.LongText = "longtext";
        k.Blob = "longblob";
        k.Timestamp = "datetime(3)";
        k.BoolField = ftSmallint;  // BOOLEAN is TINYINT(1), which the driver reports as SQL_TINYINT
        return k;
    }();
    return kit;
}

}  // namespace quorlix::test
