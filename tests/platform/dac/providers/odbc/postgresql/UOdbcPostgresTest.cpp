// The shared provider behaviour through ODBC over the PostgreSQL driver.
#include "../../DacProviderSuite.h"
#include "../OdbcTestDsn.h"

namespace quorlix::test {

// The kit sets Service to PG, connects through qx_pg, and gives each column type its PostgreSQL
// spelling together with the field type the shared suite expects to read back; here boolean reads
// as ftBoolean.
const TProviderKit& ProviderKit() {
    // The lambda runs once, on the first call, and every later call returns that same kit.
    static TProviderKit kit = [] {
        TProviderKit k;
        k.Service = "PG";
        k.Configure = [](TUniConnection& c) { ConfigureOdbc(c, "qx_pg", "PG"); };
        k.Int = "integer";
        k.BigInt = "bigint";
        k.Float = "double precision";
        k.Decimal = "numeric(12,3)";
        k.Text = "varchar(200)";
        k.LongText = "text";
        k.Blob = "bytea";
        k.Date = "date";
        k.Timestamp = "timestamp(3)";
        k.Bool = "boolean";
        k.IntField = ftInteger;
        k.BigIntField = ftLargeint;
        k.FloatField = ftFloat;
        k.DecimalField = ftFMTBcd;
        k.TextField = ftString;
        k.LongTextField = ftMemo;
        k.BlobField = ftBlob;
        k.DateField = ftDate;
        k.TimestampField = ftDateTime;
        k.BoolField = ftBoolean;
        return k;
    }();
    return kit;
}

}  // namespace quorlix::test
