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

// A data-type rule of the connection gives the columns of one database type (here the xml type,
// OID 142) the rule's field type and size; the values stay whole, other columns keep their types.
TEST_F(ProviderTest, PostgresDataTypeRulesChangeTheFieldsOfTheirType) {
    const std::string longXml = "<a>" + std::string(9000, 'x') + "</a>";
    Conn.DataTypeMap.AddDBTypeRule(142, ftString, 10);
    Conn.DataTypeMap.AddDBTypeRule(142, ftWideString, 8192);  // replaces the rule of that type
    ASSERT_EQ(Conn.DataTypeMap.Count(), 1u);
    TUniQuery q(&Conn);
    q.SetSQL("select '" + longXml + "'::xml as x, '<b/>'::text as t, 7 as n");
    q.Open();
    const TField& x = q.FieldByName("x");
    EXPECT_EQ(x.DataType(), ftWideString);
    EXPECT_EQ(x.Size(), 8192);
    EXPECT_EQ(x.NativeType(), "142");
    EXPECT_EQ(x.AsString(), longXml);
    EXPECT_EQ(q.FieldByName("t").DataType(), ftMemo);
    EXPECT_EQ(q.FieldByName("n").DataType(), ftInteger);
    q.Close();

    Conn.DataTypeMap.Clear();
    q.Open();
    EXPECT_EQ(q.FieldByName("x").DataType(), ftMemo);
    EXPECT_EQ(q.FieldByName("x").AsString(), longXml);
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

// After an error the server refuses every statement of the transaction until it is rolled back:
// the bulk paths report that refusal and the rollback restores the session.
TEST_F(ProviderTest, PostgresBulkPathsInAnAbortedTransactionReportTheRefusal) {
    Create("id integer, s text");
    TUniLoader l(&Conn);
    l.TableName = Table;
    l.CreateColumns();
    Conn.StartTransaction();
    EXPECT_THROW(Conn.ExecSQL("select * from no_such_table_qx"), EDatabaseError);
    TUniQuery q(&Conn);
    q.SetSQL("insert into " + Table + " (id, s) values (:id, :s)");
    q.Params().SetArraySize(2);
    q.ParamByName("id")[0].SetAsInteger(1);
    q.ParamByName("id")[1].SetAsInteger(2);
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            q.Execute(2);
            FAIL();
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.SqlState, "25P02") << e.what();
        }
    }
    l.NewRow();
    l.SetValue(0, TDBValue::Integer(1));
    try {
        l.Load();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.SqlState, "25P02") << e.what();
    }
    Conn.Rollback();
    q.Execute(2);
    l.Load();
    EXPECT_EQ(Count(), 3);
}

// Array statements that COPY cannot take: an INSERT with expressions goes as multi-row statements,
// an UPDATE row by row in a pipeline; both bind every kind of value and name a failing row.
TEST_F(ProviderTest, PostgresArraysBeyondCopyBindEveryKindAndNameTheBadRow) {
    Create("id integer primary key, twice bigint, f double precision, ok boolean, d date, x bytea, s text");
    TUniQuery ins(&Conn);
    ins.SetSQL("insert into " + Table + " (id, twice, f, ok, d, x, s) values (:id, :id * 2, :f, :ok, :d, :x, upper(:s))");
    ins.ParamByName("d").DataType = ftDate;
    ins.ParamByName("x").DataType = ftBlob;
    ins.Params().SetArraySize(40);
    for (size_t i = 0; i < 40; ++i) {
        ins.ParamByName("id")[i].SetAsInteger(static_cast<int>(i));
        ins.ParamByName("f")[i].SetAsFloat(i / 3.0);
        ins.ParamByName("ok")[i].SetAsBoolean(i % 2 == 0);
        ins.ParamByName("d")[i].SetAsDateTime(EncodeDate(2024, 1, 1) + static_cast<double>(i));
        ins.ParamByName("x")[i].SetAsBytes(std::string("\0\xff", 2) + std::to_string(i));
        ins.ParamByName("s")[i].SetAsString("r" + std::to_string(i));
    }
    ins.ParamByName("s")[5].Clear();
    ins.Execute(40);
    EXPECT_EQ(ins.RowsAffected(), 40);
    Conn.StartTransaction();
    ins.ParamByName("id")[33].SetAsInteger(3);  // a duplicate key
    for (size_t i = 0; i < 40; ++i) ins.ParamByName("id")[i].SetAsInteger(ins.ParamByName("id")[i].AsInteger() + (i == 33 ? 0 : 100));
    try {
        ins.Execute(40);
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.FailedRow, 33);
        EXPECT_EQ(e.SqlState, "23505");
    }
    TUniQuery upd(&Conn);
    upd.SetSQL("update " + Table + " set f = :f, s = :s where id = :id");
    upd.Params().SetArraySize(3);
    for (size_t i = 0; i < 3; ++i) {
        upd.ParamByName("id")[i].SetAsInteger(static_cast<int>(i));
        upd.ParamByName("f")[i].SetAsFloat(-1.5);
        upd.ParamByName("s")[i].SetAsString("u");
    }
    upd.ParamByName("f")[2].SetAsString("not a number");
    try {
        upd.Execute(3);
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.FailedRow, 2);
    }
    upd.ParamByName("f")[2].SetAsFloat(-1.5);
    upd.Execute(3);
    EXPECT_EQ(upd.RowsAffected(), 3);
    Conn.Commit();
    TUniQuery q(&Conn);
    q.SetSQL("select twice, f, ok, d, x, s from " + Table + " where id in (1, 5, 7) order by id");
    q.Open();
    EXPECT_EQ(q.Fields()[0].AsLargeInt(), 2);
    EXPECT_DOUBLE_EQ(q.Fields()[1].AsFloat(), -1.5);
    q.Next();
    EXPECT_TRUE(q.Fields()[5].IsNull());
    EXPECT_FALSE(q.Fields()[2].AsBoolean());
    q.Next();
    EXPECT_DOUBLE_EQ(q.Fields()[1].AsFloat(), 7 / 3.0);
    EXPECT_EQ(q.Fields()[3].AsString(), "2024-01-08");
    EXPECT_EQ(q.Fields()[4].AsBytes(), std::string("\0\xff", 2) + "7");
    EXPECT_EQ(q.Fields()[5].AsString(), "R7");
    EXPECT_EQ(Count(), 40);
}

}  // namespace quorlix::test
