// The shared provider behaviour through ODBC over the MariaDB driver.
#include "../../DacProviderSuite.h"
#include "../OdbcTestDsn.h"

namespace quorlix::test {

const TProviderKit& ProviderKit() {
    static TProviderKit kit = [] {
        TProviderKit k;
        k.Service = "MYSQL";
        k.Configure = [](TUniConnection& c) { ConfigureOdbc(c, "qx_maria", "MYSQL"); };
        k.Int = "integer";
        k.BigInt = "bigint";
        k.Float = "double";
        k.Decimal = "decimal(12,3)";
        k.Text = "varchar(200)";
        k.LongText = "longtext";
        k.Blob = "longblob";
        k.Date = "date";
        k.Timestamp = "datetime(3)";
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
        k.BoolField = ftSmallint;  // BOOLEAN is TINYINT(1), which the driver reports as SQL_TINYINT
        return k;
    }();
    return kit;
}

}  // namespace quorlix::test
