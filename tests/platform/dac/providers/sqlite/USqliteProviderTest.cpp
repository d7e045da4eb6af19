#include "../DacProviderSuite.h"

#include <filesystem>

namespace quorlix::test {

const TProviderKit& ProviderKit() {
    static TTempDir dir;
    static TProviderKit kit = [] {
        TProviderKit k;
        k.Configure = [](TUniConnection& c) {
            c.ProviderName = "SQLite";
            c.Database = dir.File("suite.db");
            c.SpecificOptions.SetValue("ForceCreateDatabase", "True");
        };
        k.Int = "integer";
        k.BigInt = "bigint";
        k.Float = "double";
        k.Decimal = "numeric(12,3)";
        k.Text = "varchar(200)";
        k.LongText = "text";
        k.Blob = "blob";
        k.Date = "date";
        k.Timestamp = "datetime";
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

}  // namespace quorlix::test
