// The shared provider behaviour through ODBC over the PostgreSQL driver with its defaults kept (a
// user's data source), and what those defaults change.
#include "../DacProviderSuite.h"

#include <map>

namespace quorlix::test {

const TProviderKit& ProviderKit() {
    static const TProviderKit kit = [] {
        TProviderKit k(kOdbcPostgresDefault);
        k.Float = "double precision";
        k.Blob = "bytea";
        k.Timestamp = "timestamp(3)";
        return k;
    }();
    return kit;
}

}  // namespace quorlix::test

namespace quorlix::test {

// The driver reports Booleans as texts here (its BoolsAsChar default): they read as Booleans, and a
// null bound for one is NULL, not an empty text the server refuses.
TEST_F(ProviderTest, BooleansAreBooleansAndTheirNullIsNull) {
    Create("id integer primary key, ok boolean");
    TUniQuery ins(&Conn);
    ins.SetSQL("insert into " + Table + " values (:id, :ok)");
    for (int id : {1, 2, 3}) {
        ins.ParamByName("id").SetAsInteger(id);
        if (id == 3) {
            ins.ParamByName("ok").Clear();
            ins.ParamByName("ok").DataType = ftBoolean;
        } else {
            ins.ParamByName("ok").SetAsBoolean(id == 1);
        }
        ins.ExecSQL();
    }
    TUniQuery q(&Conn);
    q.SetSQL("select ok from " + Table + " order by id");
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Fields()[0].DataType(), ftBoolean);
    EXPECT_TRUE(q.Fields()[0].AsBoolean());
    q.Next();
    EXPECT_FALSE(q.Fields()[0].AsBoolean());
    q.Next();
    EXPECT_TRUE(q.Fields()[0].IsNull());
}

// A numeric column without precision holds any number: the catalog gives it no precision and
// scale (the driver's default reports 28,6 for it), and its values read with every digit.
TEST_F(ProviderTest, UnconstrainedNumericsHaveNoPrecisionAndKeepEveryDigit) {
    Create("id integer primary key, n numeric, p numeric(8,2)");
    Conn.ExecSQL("insert into " + Table + " values (1, 0.1234567890123, 1.5)");
    TUniMetaData md(&Conn);
    md.MetaDataKind = "Columns";
    md.Restrictions.SetValue("TABLE_NAME", Table);
    md.Open();
    std::map<std::string, std::string> capacity;
    for (; !md.Eof(); md.Next()) {
        TField& precision = md.FieldByName("DATA_PRECISION");
        TField& scale = md.FieldByName("DATA_SCALE");
        capacity[md.FieldByName("COLUMN_NAME").AsString()] =
            (precision.IsNull() ? std::string("-") : precision.AsString()) + "," +
            (scale.IsNull() ? std::string("-") : scale.AsString());
    }
    EXPECT_EQ(capacity["n"], "-,-");
    EXPECT_EQ(capacity["p"], "8,2");
    TUniQuery q(&Conn);
    q.SetSQL("select n from " + Table);
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Fields()[0].AsString(), "0.1234567890123");
}

// Whatever the data source says, the session is in UTC and reads backslashes in literals as their
// own characters, as the program writes its literals for that server.
TEST_F(ProviderTest, TheSessionIsPinnedForTheProgramsLiterals) {
    TUniQuery q(&Conn);
    q.SetSQL("select current_setting('TimeZone'), current_setting('standard_conforming_strings')");
    q.Open();
    EXPECT_EQ(q.Fields()[0].AsString(), "UTC");
    EXPECT_EQ(q.Fields()[1].AsString(), "on");
}

}  // namespace quorlix::test
