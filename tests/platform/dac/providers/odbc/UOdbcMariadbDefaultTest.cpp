// The shared provider behaviour through ODBC over the MariaDB driver with its defaults kept (a
// user's data source), and what those defaults change.
#include "../DacProviderSuite.h"

namespace quorlix::test {

const TProviderKit& ProviderKit() {
    static const TProviderKit kit = [] {
        TProviderKit k(kOdbcMariadbDefault);
        k.Decimal = "decimal(12,3)";
        k.LongText = "longtext";
        k.Blob = "longblob";
        k.Timestamp = "datetime(3)";
        k.BoolField = ftSmallint;  // BOOLEAN is TINYINT(1), which the driver reports as SQL_TINYINT
        return k;
    }();
    return kit;
}

}  // namespace quorlix::test

namespace quorlix::test {

// A value the server refuses in strict mode with an error of class 01 (a member the ENUM lacks, a
// number text whose digits an INT drops) the driver answers as a success with information, and an
// array of rows as a plain success with nothing stored: a statement the writers run
// (Options.RefuseValueWarnings) fails with the server's number and text by every route, and the
// other rows stay.
TEST_F(ProviderTest, RefusalsTheDriverReportsAsSuccessFailWhatTheWritersRun) {
    struct TBad {
        const char* E;
        const char* N;
    };
    for (const TBad bad : {TBad{"z", "1"}, TBad{"a", "1E-6176"}}) {
        for (const char* route : {"text", "prepared", "array"}) {
            SCOPED_TRACE(std::string(bad.E) + "/" + bad.N + " " + route);
            Table = UniqueName("w");
            Create("id int primary key, e enum('a','b'), n int");
            TUniQuery q(&Conn);
            q.Options.RefuseValueWarnings = true;
            q.SetSQL("insert into " + Table + " (id, e, n) values (:id, :e, :n)");
            const std::vector<std::vector<std::string>> rows = {
                {"1", "a", "1"}, {"2", bad.E, bad.N}, {"3", "b", "3"}};
            auto set = [&](size_t r, size_t item) {
                for (size_t i = 0; i < 3; ++i) q.Params()[i][item].SetAsString(rows[r][i]);
            };
            auto check = [&](const EDatabaseError& e) {
                EXPECT_EQ(e.ErrorCode, 1265) << e.what();
                EXPECT_NE(std::string(e.what()).find("Data truncated"), std::string::npos) << e.what();
            };
            if (std::string(route) == "array") {
                q.Params().SetArraySize(3);
                for (size_t r = 0; r < 3; ++r) set(r, r);
                try {
                    q.Execute(3);
                    ADD_FAILURE() << "the array was taken";
                } catch (const EDatabaseError& e) {
                    check(e);
                    EXPECT_EQ(e.FailedRow, 1);
                }
                EXPECT_EQ(Count(), 0);
                continue;
            }
            if (std::string(route) == "prepared") q.Prepare();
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
    }
}

// The refused statement stored nothing, so the caller's transaction goes on with what it holds.
TEST_F(ProviderTest, ARefusalKeepsTheCallersTransaction) {
    Create("id int primary key, e enum('a','b')");
    TUniQuery q(&Conn);
    q.Options.RefuseValueWarnings = true;
    Conn.StartTransaction();
    q.SetSQL("insert into " + Table + " values (1, 'a')");
    q.Execute();
    q.SetSQL("insert into " + Table + " values (2, 'z')");
    try {
        q.Execute();
        FAIL() << "the refused row was taken";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.ErrorCode, 1265) << e.what();
        EXPECT_FALSE(e.TransactionEnded) << e.what();
    }
    ASSERT_TRUE(Conn.InTransaction());
    Conn.Commit();
    EXPECT_EQ(Count(), 1);
}

// Whatever the data source and the server's configuration say, the session is in UTC, in strict
// mode, and reads backslashes as escapes, as the program writes its literals for that server.
TEST_F(ProviderTest, TheSessionIsPinnedForTheProgramsLiterals) {
    TUniQuery q(&Conn);
    q.SetSQL("select @@session.time_zone, @@session.sql_mode");
    q.Open();
    EXPECT_EQ(q.Fields()[0].AsString(), "+00:00");
    const std::string mode = "," + q.Fields()[1].AsString() + ",";
    EXPECT_NE(mode.find(",STRICT_ALL_TABLES,"), std::string::npos) << mode;
    EXPECT_EQ(mode.find(",NO_BACKSLASH_ESCAPES,"), std::string::npos) << mode;
}

// The driver lists the tables of every database of the server: the catalog calls give those of the
// data source's database only, where a table of the same name elsewhere is not the session's.
// Names are quoted as the driver says (backquotes: double quotes are texts to MariaDB here).
TEST_F(ProviderTest, TheCatalogIsTheDataSourcesDatabase) {
    Create("id int primary key, own varchar(5)");
    TTestDatabase other(kMysql, "other");
    other.Connection().ExecSQL("create table `" + other.Schema + "`.`" + Table + "` (a int, b int, c int)");

    TUniMetaData md(&Conn);
    md.MetaDataKind = "Tables";
    md.Open();
    int named = 0;
    for (; !md.Eof(); md.Next()) named += md.FieldByName("TABLE_NAME").AsString() == Table;
    EXPECT_EQ(named, 1);
    md.Close();
    md.MetaDataKind = "Columns";
    md.Restrictions.SetValue("TABLE_NAME", Table);
    md.Open();
    std::vector<std::string> cols;
    for (; !md.Eof(); md.Next()) cols.push_back(md.FieldByName("COLUMN_NAME").AsString());
    EXPECT_EQ(cols, (std::vector<std::string>{"id", "own"}));
    md.Close();
    // A database named is looked in all the same.
    md.Restrictions.SetValue("TABLE_CATALOG", other.Schema);
    md.Open();
    cols.clear();
    for (; !md.Eof(); md.Next()) cols.push_back(md.FieldByName("COLUMN_NAME").AsString());
    EXPECT_EQ(cols, (std::vector<std::string>{"a", "b", "c"}));
    md.Close();
    // So is a database named as the schema (a session's DestSchema), which the driver, having
    // catalogs but no schemas, would refuse as a schema ("Schemas are not supported").
    md.Restrictions.Clear();
    md.Restrictions.SetValue("TABLE_SCHEMA", other.Schema);
    md.Restrictions.SetValue("TABLE_NAME", Table);
    md.Open();
    cols.clear();
    for (; !md.Eof(); md.Next()) cols.push_back(md.FieldByName("COLUMN_NAME").AsString());
    EXPECT_EQ(cols, (std::vector<std::string>{"a", "b", "c"}));
    md.Close();
    md.MetaDataKind = "Tables";
    md.Open();
    named = 0;
    for (; !md.Eof(); md.Next()) named += md.FieldByName("TABLE_NAME").AsString() == Table;
    EXPECT_EQ(named, 1);
    md.Close();

    md.MetaDataKind = "ServerInfo";
    md.Restrictions.Clear();
    md.Open();
    ASSERT_FALSE(md.Eof());
    EXPECT_EQ(md.FieldByName("IDENTIFIER_QUOTE_CHAR").AsString(), "`");
}

// BIT(n) wider than one bit is reported as binary: it reads as the number it holds, and a number
// bound for it lands as that number.
TEST_F(ProviderTest, BitColumnsAreNumbers) {
    Create("id int primary key, two bit(2), wide bit(40), one bit(1)");
    TUniQuery ins(&Conn);
    ins.SetSQL("insert into " + Table + " values (:id, :two, :wide, :one)");
    ins.ParamByName("id").SetAsInteger(1);
    ins.ParamByName("two").SetAsLargeInt(2);
    ins.ParamByName("wide").SetAsLargeInt(int64_t(0x8000000001));
    ins.ParamByName("one").SetAsBoolean(true);
    ins.ExecSQL();
    TUniQuery q(&Conn);
    q.SetSQL("select two, wide, one, two + 0 from " + Table);
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Fields()[0].DataType(), ftLargeint);
    EXPECT_EQ(q.Fields()[0].AsLargeInt(), 2);
    EXPECT_EQ(q.Fields()[1].AsLargeInt(), int64_t(0x8000000001));
    EXPECT_TRUE(q.Fields()[2].AsBoolean());
    EXPECT_EQ(q.Fields()[3].AsInteger(), 2);
}

}  // namespace quorlix::test
