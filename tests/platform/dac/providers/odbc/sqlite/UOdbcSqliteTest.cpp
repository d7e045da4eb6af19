// The shared provider behaviour through ODBC over the SQLite driver, on a file of its own.
#include "../../DacProviderSuite.h"
#include "../OdbcTestDsn.h"

namespace quorlix::test {

const TProviderKit& ProviderKit() {
    static TProviderKit kit = [] {
        TProviderKit k;
        k.Configure = [](TUniConnection& c) { ConfigureOdbc(c, "qx_sqlite", ""); };
        k.Int = "integer";
        k.BigInt = "bigint";
        k.Float = "double";
        k.Decimal = "numeric(12,3)";
        k.Text = "varchar(200)";
        k.LongText = "text";
        k.Blob = "blob";
        k.Date = "date";
        k.Timestamp = "timestamp";
        k.Bool = "boolean";
        k.IntField = ftInteger;
        k.BigIntField = ftLargeint;
        k.FloatField = ftFloat;
        k.DecimalField = ftFloat;  // the driver reports numeric columns as SQL_DOUBLE
        k.TextField = ftString;
        k.LongTextField = ftMemo;
        k.BlobField = ftBytes;  // and blobs as SQL_BINARY
        k.DateField = ftDate;
        k.TimestampField = ftDateTime;
        k.BoolField = ftBoolean;
        return k;
    }();
    return kit;
}

}  // namespace quorlix::test
