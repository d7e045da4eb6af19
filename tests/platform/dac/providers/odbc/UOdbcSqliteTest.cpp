// The shared provider behaviour through ODBC over the SQLite driver, on a file of its own.
#include "../DacProviderSuite.h"

namespace quorlix::test {

const TProviderKit& ProviderKit() {
    static const TProviderKit kit = [] {
        TProviderKit k(TKind{"ODBC", "", "qx_sqlite"});
        k.DecimalField = ftFloat;       // the driver reports numeric columns as SQL_DOUBLE
        k.BlobField = ftBytes;          // and blobs as SQL_BINARY
        k.CodesMissingObjects = false;  // the driver's every failure is HY000
        return k;
    }();
    return kit;
}

}  // namespace quorlix::test
