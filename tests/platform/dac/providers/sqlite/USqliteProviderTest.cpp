#include "../DacProviderSuite.h"

#include <filesystem>

#include "platform/dac/UDacLog.h"
#include "platform/rtl/UScopeExit.h"

namespace quorlix::test {

const TProviderKit& ProviderKit() {
    static TTempDir dir;
    static const TProviderKit kit = [] {
        TProviderKit k(kSqlite);
        k.Configure = [](TUniConnection& c) {
            c.ProviderName = "SQLite";
            c.Database = dir.File("suite.db");
            c.SpecificOptions.SetValue("ForceCreateDatabase", "True");
        };
        k.Timestamp = "datetime";
        return k;
    }();
    return kit;
}

TEST(SqliteConnect, MissingFileIsAnErrorUnlessCreationIsAsked) {
    TTempDir dir;
    TUniConnection c;
    c.ProviderName = "sqlite";
    c.Database = dir.File("new.db");
    try {
        c.Connect();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("new.db"), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(c.Database));
    c.SpecificOptions.SetValue("ForceCreateDatabase", "True");
    c.Connect();
    EXPECT_TRUE(c.Connected());
    EXPECT_TRUE(std::filesystem::exists(c.Database));
}

TEST(SqliteConnect, RefusesAPasswordItCannotHonour) {
    TTempDir dir;
    TUniConnection c;
    c.ProviderName = "SQLite";
    c.Database = dir.File("enc.db");
    c.SpecificOptions.SetValue("ForceCreateDatabase", "True");
    c.Password = "secret";
    EXPECT_THROW(c.Connect(), EDatabaseError);
    EXPECT_FALSE(c.Connected());
}

TEST(SqliteConnect, UnknownProviderIsNamed) {
    TUniConnection c;
    c.ProviderName = "NoSuchDb";
    try {
        c.Connect();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("NoSuchDb"), std::string::npos);
    }
}

TEST_F(ProviderTest, SqliteTriggerScriptAndUnicodeFieldTypes) {
    Create("a integer, s varchar(10), c char(4)");
    TUniScript s(&Conn);
    s.SetSQL("create trigger " + Table + "_tr after insert on " + Table + " begin update " + Table +
             " set s = 'trig' where a = new.a; end;\ninsert into " + Table + " (a, c) values (1, 'ab');");
    s.Execute();
    Conn.SpecificOptions.SetValue("UseUnicode", "True");
    TUniQuery q(&Conn);
    q.SetSQL("select s, c from " + Table);
    q.Open();
    EXPECT_EQ(q.Fields()[0].AsString(), "trig");
    EXPECT_EQ(q.Fields()[0].DataType(), ftWideString);
    EXPECT_EQ(q.Fields()[1].DataType(), ftFixedWideChar);
    EXPECT_EQ(q.Fields()[0].Size(), 10);
}

// A database that may not be written is a failure of the whole target, which every row meets.
TEST_F(ProviderTest, SqliteReadOnlyDatabaseIsAFailureOfTheWholeTarget) {
    Create("id integer primary key");
    Conn.ExecSQL("pragma query_only = 1");
    try {
        Conn.ExecSQL("insert into " + Table + " values (1)");
        FAIL() << "a read-only database took a row";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.TargetUnusable) << e.what();
    }
    Conn.ExecSQL("pragma query_only = 0");
}

// A statement whose failure rolls the whole transaction back ends it for the connection too;
// an ordinary failure leaves the transaction and its rows alone.
TEST_F(ProviderTest, SqliteFailureThatRollsBackEndsTheTransaction) {
    Create("id integer primary key on conflict rollback, n integer not null");
    Conn.StartTransaction();
    Conn.ExecSQL("insert into " + Table + " values (1, 1)");
    try {
        Conn.ExecSQL("insert into " + Table + " values (2, null)");
        FAIL() << "a NULL was accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_FALSE(e.TransactionEnded);
    }
    EXPECT_TRUE(Conn.InTransaction());
    try {
        Conn.ExecSQL("insert into " + Table + " values (1, 2)");
        FAIL() << "a duplicate key was accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.TransactionEnded) << e.what();
    }
    EXPECT_FALSE(Conn.InTransaction());
    EXPECT_EQ(Count(), 0);
    // The connection works on, and a new transaction can start.
    Conn.StartTransaction();
    Conn.ExecSQL("insert into " + Table + " values (3, 3)");
    Conn.Commit();
    EXPECT_EQ(Count(), 1);
}

// An array inside the caller's transaction whose failure rolls the whole transaction back: the
// unit's savepoint went with it, so undoing it fails; that is logged, and the caller gets the
// row's own error, with the row and the ended transaction named.
TEST_F(ProviderTest, SqliteUnitWhoseFailureEndsTheTransactionReportsTheRowsError) {
    Create("id integer primary key on conflict rollback");
    std::string log;
    const TDacLogSink previous = SetDacLogSink([&](const std::string& m) { log += m + "\n"; });
    TScopeExit restoreSink([&previous] { SetDacLogSink(previous); });
    Conn.StartTransaction();
    Conn.ExecSQL("insert into " + Table + " values (7)");
    TUniQuery q(&Conn);
    q.SetSQL("insert into " + Table + " (id) values (:id)");
    q.Params().SetArraySize(3);
    q.ParamByName("id")[0].SetAsInteger(1);
    q.ParamByName("id")[1].SetAsInteger(7);
    q.ParamByName("id")[2].SetAsInteger(2);
    try {
        q.Execute(3);
        FAIL() << "a duplicate key was accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("UNIQUE"), std::string::npos) << e.what();
        EXPECT_EQ(e.FailedRow, 1);
        EXPECT_TRUE(e.TransactionEnded);
    }
    EXPECT_FALSE(Conn.InTransaction());
    EXPECT_NE(log.find("The rollback of a unit of work failed (ROLLBACK TO qx_unit)"), std::string::npos)
        << log;
    EXPECT_EQ(Count(), 0);
}

// A deferred foreign key fails an array's own transaction at its commit: the unit is rolled back,
// so nothing is written and no transaction stays open behind the connection's back.
TEST_F(ProviderTest, SqliteUnitWhoseCommitFailsIsRolledBack) {
    Conn.ExecSQL("PRAGMA foreign_keys = ON");
    const std::string parent = Table + "_p";
    Conn.ExecSQL("create table " + parent + " (id integer primary key)");
    Create("id integer, p integer references " + parent + " (id) deferrable initially deferred");
    Dropped.push_back(parent);  // after the table that refers to it
    Conn.ExecSQL("insert into " + parent + " values (1)");
    TUniQuery q(&Conn);
    q.SetSQL("insert into " + Table + " (id, p) values (:id, :p)");
    q.Params().SetArraySize(2);
    q.ParamByName("id")[0].SetAsInteger(1);
    q.ParamByName("p")[0].SetAsInteger(1);
    q.ParamByName("id")[1].SetAsInteger(2);
    q.ParamByName("p")[1].SetAsInteger(99);  // no such parent
    try {
        q.Execute(2);
        FAIL() << "the foreign key was not checked";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("FOREIGN KEY"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(Conn.InTransaction());
    EXPECT_EQ(Count(), 0);
    Conn.StartTransaction();  // no transaction is left open in the session
    Conn.ExecSQL("insert into " + Table + " values (3, 1)");
    Conn.Commit();
    EXPECT_EQ(Count(), 1);
}

}  // namespace quorlix::test
