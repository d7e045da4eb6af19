#include "../DacProviderSuite.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "CutProxy.h"

#include "platform/dac/UDacLog.h"
#include "platform/dac/providers/postgresql/UPostgresProvider.h"
#include "platform/rtl/UScopeExit.h"

namespace quorlix::test {

namespace {
void ConfigurePg(TUniConnection& c) { SetUpKindConnection(c, kPostgres); }
}  // namespace

const TProviderKit& ProviderKit() {
    static const TProviderKit kit = [] {
        TProviderKit k(kPostgres);
        k.Float = "double precision";
        k.Blob = "bytea";
        k.SetsKeepAlive = true;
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
        EXPECT_NE(std::string(e.what()).find("password authentication failed"), std::string::npos)
            << e.what();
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

// A logon the server refuses ("database ... does not exist") is reported as that, whichever SSL
// mode the logon uses and whether the server offers SSL: "allow" tries without SSL first and then
// with it, "prefer" the other way round, and the attempt that asked a server without SSL for it
// ("SSL was required") is not the reason. The trusted role is refused for the database, not for
// a password, so both attempts run.
struct TPgRefusalCase {
    const char* Name;
    const char* SslMode;
    bool ServerWithoutSsl;  // through a proxy that answers the SSL request "N" as such a server does
    const char* Expected;
};

void PrintTo(const TPgRefusalCase& c, std::ostream* os) { *os << c.Name; }

class PostgresRefusedLogon : public ::testing::TestWithParam<TPgRefusalCase> {};

TEST_P(PostgresRefusedLogon, SaysWhatTheServerRefused) {
    QX_REQUIRE_SERVICE("PG");
    const std::string trusted = ServiceVar("PG", "TRUST_USER");
    ASSERT_FALSE(trusted.empty()) << "QX_TEST_PG_TRUST_USER unset";
    const TPgRefusalCase& c = GetParam();
    TCutProxy proxy(ServiceVar("PG", "HOST"), StrToInt(ServiceVar("PG", "PORT")), "", 0, false, true);
    TUniConnection conn;
    ConfigurePg(conn);
    if (c.ServerWithoutSsl) {
        conn.Server = "127.0.0.1";
        conn.Port = proxy.Port();
    }
    conn.Username = trusted;
    conn.Password.clear();
    conn.Database = "qx_no_such_database";
    conn.SpecificOptions.SetValue("SSLMode", c.SslMode);
    try {
        conn.Connect();
        FAIL() << "connected";
    } catch (const EDatabaseError& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find(c.Expected), std::string::npos) << text;
        if (std::string(c.Expected).find("SSL") == std::string::npos) {
            EXPECT_EQ(text.find("SSL was required"), std::string::npos) << text;
        }
    }
}

constexpr const char* kNoDatabase = "database \"qx_no_such_database\" does not exist";

INSTANTIATE_TEST_SUITE_P(
    Modes, PostgresRefusedLogon,
    ::testing::Values(TPgRefusalCase{"AllowWithoutSslOnTheServer", "smAllow", true, kNoDatabase},
                      TPgRefusalCase{"PreferWithoutSslOnTheServer", "smPrefer", true, kNoDatabase},
                      TPgRefusalCase{"AllowWithSslOffered", "smAllow", false, kNoDatabase},
                      // SSL demanded of a server without it: that is the reason.
                      TPgRefusalCase{"RequireWithoutSslOnTheServer", "smRequire", true,
                                     "does not support SSL"}),
    [](const ::testing::TestParamInfo<TPgRefusalCase>& i) { return std::string(i.param.Name); });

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
    q.SetSQL(
        "select :a::int + 1 as n, $$ :not $$ as t, '\\x41'::bytea as b, 1.50::numeric(5,2) as d, "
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

// The server's notices (here one of 100,000 characters, drawn three times, as a statement naming a
// very long table draws one per row) are logged once, cut short, and nothing reaches stderr (libpq's
// own processor would print each one there whole).
TEST_F(ProviderTest, PostgresNoticesAreLoggedOnceInShort) {
    std::vector<std::string> logged;
    const TDacLogSink previous = SetDacLogSink([&](const std::string& m) { logged.push_back(m); });
    TScopeExit restoreSink([&previous] { SetDacLogSink(previous); });
    TTempDir dir;
    const std::string errFile = dir.File("stderr.txt");
    std::fflush(stderr);
    const int savedErr = ::dup(STDERR_FILENO);
    const int errFd = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(errFd, STDERR_FILENO);
    for (int i = 0; i < 3; ++i) Conn.ExecSQL("do $$ begin raise notice '%', repeat('n', 100000); end $$");
    std::fflush(stderr);
    ::dup2(savedErr, STDERR_FILENO);
    ::close(savedErr);
    ::close(errFd);
    EXPECT_EQ(ReadWholeFile(errFile), "");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].rfind("PostgreSQL notice: NOTICE:  nnnn", 0), 0u) << logged[0].substr(0, 200);
    EXPECT_LT(logged[0].size(), 400u);
    EXPECT_NE(logged[0].find("... (100009 bytes)"), std::string::npos) << logged[0].substr(200);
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
    ins.SetSQL("insert into " + Table +
               " (id, twice, f, ok, d, x, s) values (:id, :id * 2, :f, :ok, :d, :x, upper(:s))");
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
    for (size_t i = 0; i < 40; ++i)
        ins.ParamByName("id")[i].SetAsInteger(ins.ParamByName("id")[i].AsInteger() + (i == 33 ? 0 : 100));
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

// The context lines of failed COPYs as the server writes them in its message languages (taken
// from its translations: line 2 failed, the table is "qx_t_4242_7").
struct TCopyContextCase {
    const char* Language;
    const char* Context;
    int64_t Line;
};
void PrintTo(const TCopyContextCase& c, std::ostream* os) { *os << c.Line; }

class PostgresCopyContext : public ::testing::TestWithParam<TCopyContextCase> {};

TEST_P(PostgresCopyContext, NamesTheLineInAnyMessageLanguage) {
    EXPECT_EQ(PgCopyContextLine(GetParam().Context, "qx_t_4242_7"), GetParam().Line) << GetParam().Context;
}

INSTANTIATE_TEST_SUITE_P(
    Languages, PostgresCopyContext,
    ::testing::Values(
        TCopyContextCase{"English", "COPY qx_t_4242_7, line 2", 2},
        TCopyContextCase{"EnglishColumn", "COPY qx_t_4242_7, line 300, column id: \"x1\"", 300},
        TCopyContextCase{"EnglishNull", "COPY qx_t_4242_7, line 12, column n: null input", 12},
        TCopyContextCase{"EnglishValue", "COPY qx_t_4242_7, line 2: \"2\t\\N\t3\"", 2},
        TCopyContextCase{"German", "COPY qx_t_4242_7, Zeile 2, Spalte v: \xC2\xBBx\xC2\xAB", 2},
        TCopyContextCase{"French", "COPY qx_t_4242_7, ligne 2, colonne v : \xC2\xAB x \xC2\xBB", 2},
        TCopyContextCase{"Spanish", "COPY qx_t_4242_7, l\xC3\xADnea 2, columna v: \xC2\xABx\xC2\xBB", 2},
        TCopyContextCase{"Russian",
                         "COPY qx_t_4242_7, \xD1\x81\xD1\x82\xD1\x80\xD0\xBE\xD0\xBA\xD0\xB0 2, "
                         "\xD1\x81\xD1\x82\xD0\xBE\xD0\xBB\xD0\xB1\xD0\xB5\xD1\x86 v: \"x\"",
                         2},
        TCopyContextCase{"Ukrainian", "COPY qx_t_4242_7, \xD1\x80\xD1\x8F\xD0\xB4\xD0\xBE\xD0\xBA 2", 2},
        TCopyContextCase{"Italian", "COPY qx_t_4242_7, riga 2, colonna v: \"x\"", 2},
        TCopyContextCase{"Swedish", "COPY qx_t_4242_7, rad 2, kolumn v: \"x\"", 2},
        TCopyContextCase{"Chinese", "COPY qx_t_4242_7, \xE8\xA1\x8C 2, \xE5\x88\x97 v: \"x\"", 2},
        // "COPY" after the table, ideographic commas: "<table>のCOPY、行 2、列 v"
        TCopyContextCase{"Japanese",
                         "qx_t_4242_7\xE3\x81\xAE"
                         "COPY\xE3\x80\x81\xE8\xA1\x8C 2\xE3\x80\x81\xE5\x88\x97 v: \"x\"",
                         2},
        // "COPY" translated and the word after the number: "<table> 복사, 2번째 줄, v 열"
        TCopyContextCase{"Korean",
                         "qx_t_4242_7 \xEB\xB3\xB5\xEC\x82\xAC, 2\xEB\xB2\x88\xEC\xA7\xB8 \xEC\xA4\x84, v "
                         "\xEC\x97\xB4: \"x\"",
                         2},
        TCopyContextCase{"KoreanNull",
                         "COPY qx_t_4242_7, 2\xED\x96\x89, v \xEC\x97\xB4: null \xEC\x9E\x85\xEB\xA0\xA5", 2},
        // A trigger's lines come first; the COPY's own line is the last.
        TCopyContextCase{"AfterATrigger",
                         "PL/pgSQL function qx_t_4242_7_trg() line 3 at RAISE\nCOPY qx_t_4242_7, line 41",
                         41},
        TCopyContextCase{"NoCopyLine", "SQL statement \"SELECT 1 FROM ONLY \"public\".\"p\" x\"", 0},
        TCopyContextCase{"OtherTable", "COPY qx_t_4242_8, line 2", 0}, TCopyContextCase{"Empty", "", 0}),
    [](const auto& info) { return std::string(info.param.Language); });

TEST(PostgresCopyRelation, IsTheNameTheServerPrints) {
    EXPECT_EQ(PgCopyRelationName("qx_t_1"), "qx_t_1");
    EXPECT_EQ(PgCopyRelationName("MyTable"), "mytable");
    EXPECT_EQ(PgCopyRelationName("\"MyTable\""), "MyTable");
    EXPECT_EQ(PgCopyRelationName("public.\"My \"\"T\"\" 1\""), "My \"T\" 1");
    EXPECT_EQ(PgCopyRelationName("\"s.x\" . T2 (a, b)"), "t2");
    EXPECT_EQ(PgCopyRelationName("Sch.\"T\"(a)"), "T");
    EXPECT_EQ(PgCopyRelationName("\xC3\x9C"
                                 "ber"),
              "\xC3\x9C"
              "ber");  // only ASCII letters fold
}

// The bulk paths name the failing row of a table whose name is quoted, qualified, mixed in case
// and holds digits, also from an offset inside the caller's transaction.
TEST_F(ProviderTest, PostgresCopyNamesTheRowOfAQuotedQualifiedTable) {
    const std::string name = "public.\"" + Table + " Mixed 2024\"";
    Conn.ExecSQL("create table " + name + " (id integer primary key, s text)");
    Dropped.push_back(name);
    TUniLoader l(&Conn);
    l.TableName = name;
    l.CreateColumns();
    for (size_t r = 1; r <= 50; ++r) {
        l.PutColumnData(0, r, TDBValue::Integer(static_cast<int64_t>(r == 31 ? 4 : r)));
        l.PutColumnData(1, r, TDBValue::Text("row 2024 " + std::to_string(r)));
    }
    try {
        l.Load();
        FAIL() << "duplicate key not reported";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.FailedRow, 30) << e.what();
    }
    TUniQuery q(&Conn);
    q.SetSQL("insert into " + name + " (id, s) values (:id, :s)");
    q.Params().SetArraySize(20);
    for (size_t i = 0; i < 20; ++i) {
        q.ParamByName("id")[i].SetAsInteger(static_cast<int>(i == 15 ? 12 : i));
        q.ParamByName("s")[i].SetAsString("v");
    }
    Conn.StartTransaction();
    try {
        q.Execute(15, 5);
        FAIL() << "duplicate key not reported";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.FailedRow, 15) << e.what();
    }
    q.ParamByName("id")[15].SetAsInteger(15);
    q.Execute(15, 5);
    Conn.Commit();
    TUniQuery c(&Conn);
    c.SetSQL("select count(*) from " + name);
    c.Open();
    EXPECT_EQ(c.Fields()[0].AsInteger(), 15);
}

// ---- sent executions in libpq's pipeline ----

namespace {

struct TSentOutcome {
    bool Failed = false;
    bool Lost = false;  // ConnectionLost
    int64_t Affected = -2;
    int64_t FailedRow = -1;
    std::string SqlState;
};

// Collects the oldest outstanding execution of q.
TSentOutcome CollectOne(TUniQuery& q) {
    TSentOutcome o;
    try {
        q.Collect();
        o.Affected = q.RowsAffected();
    } catch (const EDatabaseError& e) {
        o.Failed = true;
        o.Lost = e.ConnectionLost;
        o.FailedRow = e.FailedRow;
        o.SqlState = e.SqlState;
    }
    return o;
}

std::string UpsertInto(const std::string& table) {
    return "insert into " + table + " (id, s) values (:id, :s) on conflict (id) do update set s = excluded.s";
}

}  // namespace

// Rows sent one after the other, more than the window holds: the failed one fails alone, with the
// server's error, and the rows after it are written; the pipeline really holds several rows.
TEST_F(ProviderTest, PostgresPipelinedRowFailsAloneAndTheRowsAfterItAreWritten) {
    Create("id integer primary key, s text not null check (s <> 'bad')");
    TUniQuery q(&Conn);
    q.SetSQL(UpsertInto(Table));
    q.Prepare();
    const size_t window = q.SendWindow();
    ASSERT_GT(window, 1u);
    const int rows = static_cast<int>(window) * 2 + 100;
    const int bad = static_cast<int>(window) + 44;
    std::vector<TSentOutcome> outcomes;
    size_t most = 0;
    for (int i = 0; i < rows; ++i) {
        q.ParamByName("id").SetAsInteger(i);
        q.ParamByName("s").SetAsString(i == bad ? "bad" : "row " + std::to_string(i));
        q.Send();
        most = std::max(most, q.Outstanding());
        if (q.Outstanding() >= window) outcomes.push_back(CollectOne(q));
    }
    while (q.Outstanding() > 0) outcomes.push_back(CollectOne(q));
    EXPECT_EQ(most, window);
    ASSERT_EQ(outcomes.size(), static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        const TSentOutcome& o = outcomes[static_cast<size_t>(i)];
        EXPECT_EQ(o.Failed, i == bad) << "row " << i;
        if (i == bad) {
            EXPECT_EQ(o.SqlState, "23514");
            EXPECT_FALSE(o.Lost);
        } else {
            EXPECT_EQ(o.Affected, 1) << "row " << i;
        }
    }
    EXPECT_EQ(Count(), rows - 1);
    TUniQuery check(&Conn);
    check.SetSQL("select s from " + Table + " where id = " + std::to_string(bad + 1));
    check.Open();
    EXPECT_EQ(check.Fields()[0].AsString(), "row " + std::to_string(bad + 1));
}

// An array sent between single rows is one unit: a bad row in it leaves none of its rows, names
// itself in FailedRow, and touches neither the rows before nor the rows after it. Inside the
// caller's transaction nothing is pipelined: a failure there is the transaction's, as with Execute.
TEST_F(ProviderTest, PostgresArraySentInThePipelineIsAllOrNone) {
    Create("id integer primary key, s text not null check (s <> 'bad')");
    TUniQuery q(&Conn);
    q.SetSQL(UpsertInto(Table));
    q.Prepare();
    ASSERT_GT(q.SendWindow(), 1u);
    q.Params().SetArraySize(30);
    for (size_t i = 10; i < 30; ++i) {
        q.ParamByName("id")[i].SetAsInteger(static_cast<int>(i));
        q.ParamByName("s")[i].SetAsString(i == 15 ? "bad" : "array " + std::to_string(i));
    }
    auto single = [&](int id) {
        q.ParamByName("id")[0].SetAsInteger(id);
        q.ParamByName("s")[0].SetAsString("single " + std::to_string(id));
        q.Send();
    };
    single(1);
    q.Send(10, 10);
    single(2);
    q.Send(10, 20);
    single(3);
    EXPECT_EQ(q.Outstanding(), 5u);
    std::vector<TSentOutcome> o;
    while (q.Outstanding() > 0) o.push_back(CollectOne(q));
    ASSERT_EQ(o.size(), 5u);
    EXPECT_FALSE(o[0].Failed);
    EXPECT_TRUE(o[1].Failed);
    EXPECT_EQ(o[1].FailedRow, 15);
    EXPECT_EQ(o[1].SqlState, "23514");
    EXPECT_FALSE(o[2].Failed);
    EXPECT_FALSE(o[3].Failed);
    EXPECT_EQ(o[3].Affected, 10);
    EXPECT_FALSE(o[4].Failed);
    EXPECT_EQ(Count(), 13);
    TUniQuery check(&Conn);
    check.SetSQL("select count(*) from " + Table + " where id between 10 and 19");
    check.Open();
    EXPECT_EQ(check.Fields()[0].AsInteger(), 0);

    // In a transaction the failed array leaves the transaction usable (its savepoint is undone);
    // a failed single row aborts it, and the server refuses the rows after it.
    Conn.StartTransaction();
    EXPECT_EQ(q.SendWindow(), 1u);
    q.Send(10, 10);
    EXPECT_TRUE(CollectOne(q).Failed);
    single(4);
    EXPECT_FALSE(CollectOne(q).Failed);
    q.ParamByName("id")[0].SetAsInteger(5);
    q.ParamByName("s")[0].SetAsString("bad");
    q.Send();
    single(6);
    EXPECT_EQ(CollectOne(q).SqlState, "23514");
    EXPECT_EQ(CollectOne(q).SqlState, "25P02");
    Conn.Rollback();
    EXPECT_GT(q.SendWindow(), 1u);
    EXPECT_EQ(Count(), 13);
}

// Rows still in the pipeline are never overtaken: another statement is refused until they are
// collected, and a statement that goes away with rows in flight reads them to their end (they
// are written) before the session works on.
TEST_F(ProviderTest, PostgresRowsInFlightAreFinishedBeforeAnythingElse) {
    Create("id integer primary key, s text");
    {
        TUniQuery q(&Conn);
        q.SetSQL(UpsertInto(Table));
        q.Prepare();
        for (int i = 0; i < 20; ++i) {
            q.ParamByName("id").SetAsInteger(i);
            q.ParamByName("s").SetAsString("x");
            q.Send();
        }
        // Another statement on the connection is refused and loses none of them.
        try {
            Count();
            ADD_FAILURE() << "another statement ran while rows were in flight";
        } catch (const EDatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find("20 executions sent and not collected"), std::string::npos)
                << e.what();
        }
        EXPECT_EQ(q.Outstanding(), 20u);
        for (int i = 0; i < 20; ++i) EXPECT_FALSE(CollectOne(q).Failed);
        for (int i = 20; i < 30; ++i) {
            q.ParamByName("id").SetAsInteger(i);
            q.Send();
        }
    }  // destroyed with 10 outstanding
    EXPECT_EQ(Count(), 30);
    Conn.StartTransaction();
    Conn.ExecSQL("delete from " + Table);
    Conn.Commit();
    EXPECT_EQ(Count(), 0);
}

// The connection breaks while rows are in the pipeline (the proxy lets the server carry out the
// row that holds the trigger and cuts before its answer): every row whose answer did not come is
// reported lost (in doubt), never written; the rows reported written are in the table.
TEST_F(ProviderTest, PostgresCutDuringThePipelineLeavesTheUnansweredRowsInDoubt) {
    Create("id integer primary key, s text");
    TCutProxy proxy(Conn.Server, Conn.Port, "cut here", 1);
    TUniConnection cut;
    ProviderKit().Configure(cut);
    cut.Server = "127.0.0.1";
    cut.Port = proxy.Port();
    cut.SpecificOptions.SetValue("SSLMode", "smDisable");  // the proxy reads the statements
    cut.Connect();
    TUniQuery q(&cut);
    q.SetSQL(UpsertInto(Table));
    q.Prepare();
    const size_t window = q.SendWindow();
    ASSERT_GT(window, 1u);
    const int rows = 400, trigger = 150;
    std::vector<int> written;
    std::vector<int> sentIds;  // ids sent, in order, whose outcome is not collected yet
    size_t lost = 0, refused = 0;
    bool triggerLost = false;
    auto collect = [&] {
        const TSentOutcome o = CollectOne(q);
        const int id = sentIds.front();
        sentIds.erase(sentIds.begin());
        if (!o.Failed) {
            EXPECT_EQ(lost, 0u) << "row " << id << " written after a lost one";
            written.push_back(id);
            return;
        }
        EXPECT_TRUE(o.Lost) << "row " << id;
        ++lost;
        if (id == trigger) triggerLost = true;
    };
    for (int i = 0; i < rows; ++i) {
        q.ParamByName("id").SetAsInteger(i);
        q.ParamByName("s").SetAsString(i == trigger ? "cut here" : "row");
        try {
            q.Send();
            sentIds.push_back(i);
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.ConnectionLost) << e.what();
            ++refused;
        }
        if (q.Outstanding() >= window) collect();
    }
    while (q.Outstanding() > 0) collect();
    EXPECT_TRUE(proxy.Cut());
    EXPECT_TRUE(triggerLost);
    EXPECT_GT(lost, 0u);
    EXPECT_EQ(written.size() + lost + refused, static_cast<size_t>(rows));
    EXPECT_LT(written.size(), static_cast<size_t>(trigger) + 1);
    TUniQuery check(&Conn);
    check.SetSQL("select id from " + Table + " order by id");
    check.Open();
    std::vector<int> inTable;
    for (; !check.Eof(); check.Next()) inTable.push_back(static_cast<int>(check.Fields()[0].AsInteger()));
    for (int id : written) EXPECT_NE(std::find(inTable.begin(), inTable.end(), id), inTable.end()) << id;
}

}  // namespace quorlix::test
