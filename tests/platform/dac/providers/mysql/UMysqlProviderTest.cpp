#include "../DacProviderSuite.h"

#include <chrono>
#include <optional>
#include <thread>

#include "QxHttpTestServer.h"

namespace quorlix::test {

namespace {
void ConfigureMy(TUniConnection& c) { SetUpKindConnection(c, kMysql); }
}  // namespace

const TProviderKit& ProviderKit() {
    static const TProviderKit kit = [] {
        TProviderKit k(kMysql);
        k.Int = "int";
        k.Decimal = "decimal(12,3)";
        k.LongText = "longtext";
        k.Blob = "longblob";
        k.Timestamp = "datetime(3)";
        k.BoolField = ftSmallint;  // BOOLEAN is TINYINT(1), which holds -128..127
        // Bulk execution on the server does not name the failing row.
        k.ReportsFailedRow = false;
        k.SetsKeepAlive = true;
        return k;
    }();
    return kit;
}

TEST(MysqlConnect, WrongPasswordAndMissingServerGiveTheClientsMessage) {
    QX_REQUIRE_SERVICE("MYSQL");
    TUniConnection c;
    ConfigureMy(c);
    c.Password = "wrong-" + c.Password;
    try {
        c.Connect();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("Access denied"), std::string::npos) << e.what();
        EXPECT_EQ(e.ErrorCode, 1045);
    }
    ConfigureMy(c);
    c.Port = 1;
    try {
        c.Connect();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("Can't connect"), std::string::npos) << e.what();
    }
}

// The client takes "localhost" for its Unix socket and would ignore the port: the host and port
// are reached by TCP, a socket only when the server names one (its path), and a failed connect
// says what it tried.
TEST(MysqlConnect, LocalhostIsReachedByTcpAtItsPortAndASocketOnlyWhenNamed) {
    QX_REQUIRE_SERVICE("MYSQL");
    TUniConnection c;
    ConfigureMy(c);
    c.Server = "localhost";
    c.Connect();
    TUniQuery q(&c);
    q.SetSQL("select @@port");
    q.Open();
    EXPECT_EQ(q.Fields()[0].AsString(), ServiceVar("MYSQL", "PORT"));
    q.Close();
    c.Disconnect();

    const int closed = THttpTestServer::ClosedPort();
    c.Port = closed;
    try {
        c.Connect();
        FAIL() << "connected to a closed port";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("(tried TCP localhost:" + IntToStr(closed) + ")"),
                  std::string::npos)
            << e.what();
    }

    const std::string socket = ServiceVar("MYSQL", "SOCKET");
    if (socket.empty()) {
        if (RunningUnderCI()) FAIL() << "QX_TEST_MYSQL_SOCKET is not set under CI";
        GTEST_SKIP() << "the MariaDB test server names no socket";
    }
    ConfigureMy(c);
    c.Server = socket;
    c.Port = closed;  // not used by a socket
    c.Connect();
    q.SetSQL("select @@socket");
    q.Open();
    EXPECT_EQ(q.Fields()[0].AsString(), socket);
    q.Close();
    c.Disconnect();
    c.Server = socket + ".missing";
    try {
        c.Connect();
        FAIL() << "connected through a missing socket";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("(tried the Unix socket " + socket + ".missing)"),
                  std::string::npos)
            << e.what();
    }
}

// The connect's bound covers the handshake and the login only: a statement that takes longer than
// the bound still gets its answer, over the text and the binary protocol.
TEST(MysqlConnect, ConnectBoundDoesNotCutLaterStatements) {
    QX_REQUIRE_SERVICE("MYSQL");
    TUniConnection c;
    ConfigureMy(c);
    c.SpecificOptions.SetValue("ConnectionTimeout", "1");
    c.Connect();
    for (bool prepared : {false, true}) {
        TUniQuery q(&c);
        q.SetSQL("select sleep(2), 7");
        if (prepared) q.Prepare();
        q.Open();
        EXPECT_EQ(q.Fields()[1].AsInteger(), 7) << prepared;
    }
}

TEST_F(ProviderTest, MysqlPreparedStatementsReadEveryTypeAndReportInsertIds) {
    Create(
        "id int auto_increment primary key, s varchar(20), b varbinary(10), d decimal(8,2), t time, "
        "flag bit(4), dt datetime");
    TUniQuery ins(&Conn);
    ins.SetSQL("insert into " + Table + " (s, b, d, t, flag, dt) values (:s, :b, :d, :t, b'1010', :dt)");
    ins.Prepare();
    ins.ParamByName("s").SetAsString("it's \\ 'quoted'");
    ins.ParamByName("b").SetAsBytes(std::string("\0\1\2", 3));
    ins.ParamByName("d").SetAsFloat(12.5);
    ins.ParamByName("t").DataType = ftTime;
    ins.ParamByName("t").SetAsDateTime(EncodeTime(10, 20, 30, 0));
    ins.ParamByName("dt").SetAsDateTime(EncodeDateTime(2001, 2, 3, 4, 5, 6, 0));
    ins.ExecSQL();
    EXPECT_EQ(ins.LastInsertId(), 1);
    ins.ExecSQL();
    EXPECT_EQ(ins.LastInsertId(), 2);
    for (bool prepared : {true, false}) {
        TUniQuery q(&Conn);
        q.SetSQL("select s, b, d, t, flag, dt from " + Table + " where id = :id");
        if (prepared) q.Prepare();
        q.ParamByName("id").SetAsInteger(2);
        q.Open();
        ASSERT_FALSE(q.Eof());
        EXPECT_EQ(q.Fields()[0].AsString(), "it's \\ 'quoted'");
        EXPECT_EQ(q.Fields()[1].DataType(), ftVarBytes);
        EXPECT_EQ(q.Fields()[1].AsBytes(), std::string("\0\1\2", 3));
        EXPECT_EQ(q.Fields()[2].AsString(), "12.50");
        EXPECT_EQ(q.Fields()[3].AsString(), "10:20:30");
        EXPECT_EQ(q.Fields()[4].AsInteger(), 10);
        EXPECT_EQ(q.Fields()[5].AsString(), "2001-02-03 04:05:06");
    }
    // An UPDATE that changes nothing still reports the row it matched.
    TUniQuery up(&Conn);
    up.SetSQL("update " + Table + " set s = s where id = 1");
    up.ExecSQL();
    EXPECT_EQ(up.RowsAffected(), 1);
}

TEST_F(ProviderTest, MysqlLoaderRefusesBadValuesWithTheRow) {
    Create("id int primary key, n int not null");
    Conn.ExecSQL("set session sql_mode = ''");  // warnings instead of errors
    TUniLoader l(&Conn);
    l.TableName = Table;
    l.CreateColumns();
    for (size_t r = 1; r <= 5; ++r) {
        l.PutColumnData(0, r, TDBValue::Integer(static_cast<int64_t>(r)));
        l.PutColumnData(1, r, r == 4 ? TDBValue::Text("abc") : TDBValue::Integer(1));
    }
    try {
        l.Load();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.FailedRow, 3) << e.what();
    }
    EXPECT_EQ(Count(), 0);
}

// In a deadlock the server rolls the victim's whole transaction back: that connection is out of
// its transaction, the error says so, and what it had written is gone. The other one goes on.
TEST_F(ProviderTest, MysqlDeadlockVictimLosesItsTransaction) {
    Create("id int primary key, v int");
    Conn.ExecSQL("insert into " + Table + " values (1, 0), (2, 0)");
    TUniConnection other;
    ConfigureMy(other);
    other.Connect();
    Conn.StartTransaction();
    Conn.ExecSQL("insert into " + Table + " values (10, 0)");
    Conn.ExecSQL("update " + Table + " set v = 1 where id = 1");
    other.StartTransaction();
    other.ExecSQL("insert into " + Table + " values (20, 0)");
    other.ExecSQL("update " + Table + " set v = 2 where id = 2");

    std::optional<EDatabaseError> otherError;
    std::thread waiter([&] {
        try {
            other.ExecSQL("update " + Table + " set v = 2 where id = 1");  // waits for Conn's lock
        } catch (const EDatabaseError& e) {
            otherError = e;
        }
    });
    // Until the other session waits for the lock (checked on a third session). Not seeing the wait
    // changes nothing essential: whichever update comes second closes the cycle.
    TUniConnection watch;
    ConfigureMy(watch);
    watch.Connect();
    bool waiting = false;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
         !waiting && std::chrono::steady_clock::now() < until;) {
        TUniQuery q(&watch);
        q.SetSQL("select count(*) from information_schema.innodb_trx where trx_state = 'LOCK WAIT'");
        q.Open();
        waiting = q.Fields()[0].AsInteger() > 0;
        if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::optional<EDatabaseError> connError;
    try {
        Conn.ExecSQL("update " + Table + " set v = 1 where id = 2");  // closes the cycle
    } catch (const EDatabaseError& e) {
        connError = e;
    }
    waiter.join();
    ASSERT_NE(connError.has_value(), otherError.has_value()) << "exactly one session is the victim";
    const EDatabaseError& e = connError ? *connError : *otherError;
    TUniConnection& victim = connError ? Conn : other;
    TUniConnection& survivor = connError ? other : Conn;
    EXPECT_TRUE(e.TransactionEnded) << e.what();
    EXPECT_FALSE(victim.InTransaction());
    ASSERT_TRUE(survivor.InTransaction());
    survivor.Commit();
    TUniQuery q(&watch);
    q.SetSQL("select id from " + Table + " where id >= 10");
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Fields()[0].AsInteger(), connError ? 20 : 10);  // only the survivor's row
    q.Next();
    EXPECT_TRUE(q.Eof());
}

// A statement the writers run (Options.RefuseValueWarnings) fails where the server stored a value
// other than the one sent and only warned or noted it, by every route a statement takes to the
// server, with the server's number and text; nothing it wrote stays. sql_mode '' stands for a
// server configured outside strict mode; the server's own strict mode still rounds a number into
// a DECIMAL with a note.
enum class TMyRoute { Text, Prepared, Sent, Array };

struct TMyValueWarning {
    const char* Name;
    const char* SqlMode;  // nullptr: the session as connected
    const char* E;        // the second row's values
    const char* D;
    const char* S;
    int Code;
};

const TMyValueWarning kMyValueWarnings[] = {
    {"EnumMemberOutsideStrictMode", "", "z", "1.5", "ok", 1265},
    {"TextCutOutsideStrictMode", "", "a", "1.5", "too long", 1265},
    {"DecimalRoundedInStrictMode", nullptr, "a", "1.25", "ok", 1265},
};

TEST_F(ProviderTest, MysqlValueWarningsFailWhatTheWritersRun) {
    for (const TMyValueWarning& w : kMyValueWarnings) {
        for (TMyRoute route : {TMyRoute::Text, TMyRoute::Prepared, TMyRoute::Sent, TMyRoute::Array}) {
            SCOPED_TRACE(std::string(w.Name) + " route " + std::to_string(static_cast<int>(route)));
            Table = UniqueName("w");
            Create("id int primary key, e enum('a','b'), d decimal(5,1), s varchar(5)");
            if (w.SqlMode) Conn.ExecSQL(std::string("set session sql_mode = '") + w.SqlMode + "'");
            TUniQuery q(&Conn);
            q.Options.RefuseValueWarnings = true;
            q.SetSQL("insert into " + Table + " (id, e, d, s) values (:id, :e, :d, :s)");
            const std::vector<std::vector<std::string>> rows = {
                {"1", "a", "1.5", "ok"}, {"2", w.E, w.D, w.S}, {"3", "b", "2.5", "ok"}};
            auto set = [&](size_t r, size_t item) {
                for (size_t i = 0; i < 4; ++i) q.Params()[i][item].SetAsString(rows[r][i]);
            };
            auto check = [&](const EDatabaseError& e) {
                EXPECT_EQ(e.ErrorCode, w.Code) << e.what();
                EXPECT_NE(std::string(e.what()).find("Data truncated"), std::string::npos) << e.what();
                EXPECT_FALSE(e.TransactionEnded);
            };
            if (route == TMyRoute::Prepared) q.Prepare();
            if (route == TMyRoute::Array) {
                // One unit: none of the rows stays, and the replay one by one finds the row.
                q.Params().SetArraySize(3);
                for (size_t r = 0; r < 3; ++r) set(r, r);
                try {
                    q.Execute(3);
                    ADD_FAILURE() << "the array was taken";
                } catch (const EDatabaseError& e) {
                    check(e);
                }
                EXPECT_EQ(Count(), 0);
            } else if (route == TMyRoute::Sent) {
                for (size_t r = 0; r < 3; ++r) {
                    set(r, 0);
                    q.Send();
                }
                for (size_t r = 0; r < 3; ++r) {
                    try {
                        q.Collect();
                        EXPECT_NE(r, 1u) << "the second row was taken";
                    } catch (const EDatabaseError& e) {
                        EXPECT_EQ(r, 1u) << e.what();
                        check(e);
                    }
                }
                EXPECT_EQ(Count(), 2);
            } else {
                for (size_t r = 0; r < 3; ++r) {
                    set(r, 0);
                    try {
                        q.Execute();
                        EXPECT_NE(r, 1u) << "the second row was taken";
                    } catch (const EDatabaseError& e) {
                        EXPECT_EQ(r, 1u) << e.what();
                        check(e);
                    }
                }
                EXPECT_EQ(Count(), 2);
            }
            Conn.ExecSQL("set session sql_mode = default");
        }
    }
}

// Inside the caller's transaction a statement that stored a changed value has no savepoint before
// it: the transaction is rolled back, and the error says so, as for a deadlock victim. A statement
// not run for a writer keeps what the server stored, and a note about no value (a table dropped
// "if exists" that was not there) fails nothing.
TEST_F(ProviderTest, MysqlValueWarningInTheCallersTransactionEndsIt) {
    Create("id int primary key, e enum('a','b')");
    Conn.ExecSQL("set session sql_mode = ''");  // a server configured outside strict mode
    TUniQuery q(&Conn);
    q.Options.RefuseValueWarnings = true;
    Conn.StartTransaction();
    q.SetSQL("insert into " + Table + " values (1, 'a')");
    q.Execute();
    q.SetSQL("insert into " + Table + " values (2, 'z')");
    try {
        q.Execute();
        FAIL() << "the changed value was taken";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.ErrorCode, 1265) << e.what();
        EXPECT_TRUE(e.TransactionEnded) << e.what();
    }
    EXPECT_FALSE(Conn.InTransaction());
    EXPECT_EQ(Count(), 0);

    q.SetSQL("drop table if exists " + UniqueName("absent"));
    EXPECT_NO_THROW(q.Execute());
    TUniQuery plain(&Conn);
    plain.SetSQL("insert into " + Table + " values (3, 'z')");
    EXPECT_NO_THROW(plain.Execute());
    EXPECT_EQ(Count(), 1);
}

}  // namespace quorlix::test
