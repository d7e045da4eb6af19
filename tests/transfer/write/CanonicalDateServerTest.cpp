// On MariaDB: a canonical date text written as a plain literal is taken and stored exactly as the
// same text through str_to_date with the column's format, in strict and in non-strict mode, for
// every column type the statement builder writes such literals into (so writing the literal changes
// neither which values are accepted nor how they are stored).
#include <gtest/gtest.h>

#include "QxTestEnv.h"
#include "WriterTarget.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {
namespace {

// The stored text of the row, "-" for NULL, or "error" when the insert failed.
std::string InsertAndRead(test::TWriterTarget& target, const std::string& table, int id,
                          const std::string& value) {
    try {
        target.Exec("insert into " + table + " (id, c) values (" + IntToStr(id) + ", " + value + ")");
    } catch (const Exception&) {
        return "error";
    }
    TUniQuery q(&target.Connection);
    q.SetSQL("select cast(c as char) from " + table + " where id = " + IntToStr(id));
    q.Open();
    if (q.Eof()) return "missing";
    return q.Fields()[0].IsNull() ? std::string("-") : q.Fields()[0].AsString();
}

TEST(CanonicalDateLiteral, MariaDbStoresWhatStrToDateStores) {
    QX_REQUIRE_SERVICE("MYSQL");
    test::TWriterTarget target(test::kMysql);
    const char* const dates[] = {"2001-02-03", "2000-02-29", "1000-01-01", "9999-12-31", "1969-12-31",
                                 "1970-01-01", "2038-01-19", "2038-01-20", "2040-06-01"};
    const char* const dateTimes[] = {"2001-02-03 04:05:06", "1970-01-01 00:00:00", "1970-01-01 00:00:01",
                                     "2038-01-19 03:14:07", "2038-01-19 03:14:08", "1000-01-01 00:00:00",
                                     "9999-12-31 23:59:59", "2000-02-29 23:59:59"};
    struct TColumn {
        const char* Type;
        bool DateTimeValues;  // the "%Y-%m-%d %H:%i:%s" format goes into this column type too
    };
    const TColumn columns[] = {{"date", false}, {"datetime", true}, {"timestamp null", true}};
    int id = 0, compared = 0;
    for (const char* mode : {"STRICT_TRANS_TABLES,NO_ZERO_DATE,NO_ZERO_IN_DATE", ""}) {
        target.Exec(std::string("set session sql_mode = '") + mode + "'");
        for (const TColumn& column : columns) {
            const std::string table = target.Table(test::UniqueName("canon"));
            target.Exec("create table " + table + " (id integer primary key, c " + column.Type + ")");
            auto compare = [&](const char* value, const char* format) {
                const std::string viaFunction = InsertAndRead(
                    target, table, ++id, std::string("str_to_date('") + value + "','" + format + "')");
                const std::string direct = InsertAndRead(target, table, ++id, std::string("'") + value + "'");
                EXPECT_EQ(direct, viaFunction) << column.Type << " [" << mode << "] " << value;
                ++compared;
            };
            for (const char* value : dates) compare(value, "%Y-%m-%d");
            if (column.DateTimeValues)
                for (const char* value : dateTimes) compare(value, "%Y-%m-%d %H:%i:%s");
        }
    }
    EXPECT_EQ(compared, 2 * (9 + 2 * (9 + 8)));
}

}  // namespace
}  // namespace quorlix
