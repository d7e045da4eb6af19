#include <gtest/gtest.h>

#include "QxTestEnv.h"
#include "app/UDBUtil.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"

namespace quorlix {
namespace {

// Field values and display formats of a real result, from an SQLite file in a temp folder.
class DBUtilDataSet : public ::testing::Test {
protected:
    void SetUp() override {
        Connection.ProviderName = "SQLite";
        Connection.Database = Dir.File("values.db");
        Connection.SpecificOptions.SetValue("ForceCreateDatabase", "True");
        Connection.Connect();
        Exec(
            "create table v (d date, t time, dt datetime, i integer, s smallint, f real, n numeric(10,2), "
            "c varchar(10))");
        Exec(
            "insert into v values ('2024-03-01', '14:05:09', '2024-03-01 14:05:09.750', 7, 2, 1.5, 3.25, "
            "'x')");
        Exec("insert into v values (null, null, null, null, null, null, null, null)");
    }
    void Exec(const std::string& sql) {
        TUniQuery q(&Connection);
        q.SetSQL(sql);
        q.ExecSQL();
    }
    test::TTempDir Dir;
    TUniConnection Connection;
};

TEST_F(DBUtilDataSet, FieldValueToTextByType) {
    TUniQuery q(&Connection);
    q.SetSQL("select d, t, dt, i, c from v order by i desc");
    q.Open();
    EXPECT_EQ(q.FieldByName("d").DataType(), ftDate);
    EXPECT_EQ(FieldValueToText(q.FieldByName("d")), "2024-03-01");
    EXPECT_EQ(FieldValueToText(q.FieldByName("t")), "14:05:09");
    EXPECT_EQ(FieldValueToText(q.FieldByName("dt")), "2024-03-01 14:05:09");  // no milliseconds
    EXPECT_EQ(FieldValueToText(q.FieldByName("i")), "7");
    EXPECT_EQ(FieldValueToText(q.FieldByName("c")), "x");
    q.Next();
    // A null date is the empty text, never the zero date.
    EXPECT_EQ(FieldValueToText(q.FieldByName("d")), "");
    EXPECT_EQ(FieldValueToText(q.FieldByName("dt")), "");
    EXPECT_EQ(FieldValueToText(q.FieldByName("i")), "");
}

TEST_F(DBUtilDataSet, NumericDisplayFormats) {
    TUniQuery q(&Connection);
    q.SetSQL("select i, s, f, n, c from v");
    q.Open();
    q.FieldByName("c").DisplayFormat = "kept";
    SetNumericDisplayFormats(q);
    EXPECT_EQ(q.FieldByName("i").DisplayFormat, "#0");
    EXPECT_EQ(q.FieldByName("s").DisplayFormat, "#0");
    EXPECT_EQ(q.FieldByName("f").DisplayFormat, "#0.##############");
    EXPECT_EQ(q.FieldByName("n").DisplayFormat, "");  // ftFMTBcd keeps its format
    EXPECT_EQ(q.FieldByName("c").DisplayFormat, "kept");
}

TEST_F(DBUtilDataSet, ReconnectLeavesOtherProvidersAlone) {
    TUniQuery q(&Connection);
    q.SetSQL("select i from v");
    q.Open();
    ReconnectIfDBF(Connection);
    EXPECT_TRUE(Connection.Connected());
    EXPECT_TRUE(q.Active());  // a reconnect would have closed it
}

}  // namespace
}  // namespace quorlix
