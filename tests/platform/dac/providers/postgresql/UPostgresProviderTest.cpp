#include "../DacProviderSuite.h"

namespace quorlix::test {

namespace {
void ConfigurePg(TUniConnection& c) {
    c.ProviderName = "PostgreSQL";
    c.Server = ServiceVar("PG", "HOST");
    c.Port = StrToIntDef(ServiceVar("PG", "PORT"), 5432);
    c.Database = ServiceVar("PG", "DATABASE");
    c.Username = ServiceVar("PG", "USER");
    c.Password = ServiceVar("PG", "PASSWORD");
}
}  // namespace

const TProviderKit& ProviderKit() {
    static TProviderKit kit = [] {
        TProviderKit k;
        k.Service = "PG";
        k.Configure = ConfigurePg;
        k.Int = "integer";
        k.BigInt = "bigint";
        k.Float = "double precision";
        k.Decimal = "numeric(12,3)";
        k.Text = "varchar(200)";
        k.LongText = "text";
        k.Blob = "bytea";
        k.Date = "date";
        k.Timestamp = "timestamp";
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

TEST(PostgresConnect, WrongPasswordAndMissingServerGiveTheClientsMessage) {
    QX_REQUIRE_SERVICE("PG");
    TUniConnection c;
    ConfigurePg(c);
    c.Password = "wrong-" + c.Password;
    try {
        c.Connect();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("password authentication failed"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(c.Connected());
    ConfigurePg(c);
    c.Server = "127.0.0.1";
    c.Port = 1;  // nothing listens there
    try {
        c.Connect();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("onnection refused"), std::string::npos) << e.what();
    }
}

TEST(PostgresConnect, RedshiftIsServedByTheSameClient) {
    QX_REQUIRE_SERVICE("PG");
    TUniConnection c;
    ConfigurePg(c);
    c.ProviderName = "Redshift";
    c.Connect();
    EXPECT_TRUE(c.Connected());
    TStringList names;
    c.GetDatabaseNames(names);
    EXPECT_GE(names.IndexOf(c.Database), 0);
}

TEST_F(ProviderTest, PostgresCastsDollarQuotesAndTypes) {
    TUniQuery q(&Conn);
    q.SetSQL("select :a::int + 1 as n, $$ :not $$ as t, '\\x41'::bytea as b, 1.50::numeric(5,2) as d, "
             "'c0ffee00-0000-0000-0000-000000000000'::uuid as u, '{\"a\":1}'::jsonb as j, "
             "'12:30:00'::time as tm");
    ASSERT_EQ(q.ParamCount(), 1u);
    q.ParamByName("a").SetAsInteger(41);
    q.Open();
    EXPECT_EQ(q.FieldByName("n").AsInteger(), 42);
    EXPECT_EQ(q.FieldByName("t").AsString(), " :not ");
    EXPECT_EQ(q.FieldByName("b").AsBytes(), "A");
    EXPECT_EQ(q.FieldByName("d").DataType(), ftFMTBcd);
    EXPECT_EQ(q.FieldByName("d").Precision(), 5);
    EXPECT_EQ(q.FieldByName("d").AsString(), "1.50");
    EXPECT_EQ(q.FieldByName("u").DataType(), ftGuid);
    EXPECT_EQ(q.FieldByName("j").DataType(), ftMemo);
    EXPECT_EQ(q.FieldByName("tm").AsString(), "12:30:00");
}

TEST_F(ProviderTest, PostgresClosingAnUnreadResultKeepsTheTransaction) {
    Create("a integer");
    Conn.ExecSQL("insert into " + Table + " select generate_series(1, 5000)");
    Conn.StartTransaction();
    {
        TUniQuery q(&Conn);
        q.UniDirectional = true;
        q.FetchRows = 10;
        q.SetSQL("select a from " + Table);
        q.Open();
        q.Next();
    }
    Conn.ExecSQL("insert into " + Table + " values (0)");
    Conn.Commit();
    EXPECT_EQ(Count(), 5001);
}

}  // namespace quorlix::test
