// The shared provider behaviour through ODBC over the SQLite driver, on a file of its own.
#include "../DacProviderSuite.h"
#include "OdbcTestDsn.h"

namespace quorlix::test {

const TProviderKit& ProviderKit() {
    static TProviderKit kit = [] {
        TProviderKit k;
        k.Configure = [](TUniConnection& c) { ConfigureOdbc(c, "qx_sqlite", ""); };
        SetCommonOdbcFields(k);
        k.Float = "double";
        k.Decimal = "numeric(12,3)";
        k.LongText = "text";
        k.Blob = "blob";
        k.Timestamp = "timestamp";
        k.DecimalField = ftFloat;       // the driver reports numeric columns as SQL_DOUBLE
        k.BlobField = ftBytes;          // and blobs as SQL_BINARY
        k.CodesMissingObjects = false;  // the driver's every failure is HY000
        return k;
    }();
    return kit;
}

}  // namespace quorlix::test
