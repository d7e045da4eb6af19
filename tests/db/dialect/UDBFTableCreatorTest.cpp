// The DBF table creator on a real DBF folder: a table with a key and indexes is created without
// index statements (DBF tables here carry no index files), and the log names the indexes left out.
#include <gtest/gtest.h>

#include "QxTestEnv.h"
#include "app/ULog.h"
#include "db/USqlExecutor.h"
#include "db/dialect/UDBFTableCreator.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {
namespace {

class TLogCapture {
public:
    TLogCapture() {
        Appender.SetDebugLevel();
        TLog::Global().AddAppender(&Appender);
    }
    ~TLogCapture() { TLog::Global().RemoveAppender(&Appender); }
    std::string Text() const { return Appender.GetText(); }

private:
    TMemoryLogAppender Appender;
};

class DbfTableCreator : public ::testing::Test {
protected:
    void SetUp() override {
        Connection.ProviderName = "DBF";
        Connection.Database = Dir.Path().string();
        Connection.SpecificOptions.SetValue("DBFFormat", "dfAuto");
        Connection.Connect();
        Executor.SetConnection(&Connection);
        Creator.SetSqlExecutor(&Executor);
    }
    // id (key), name and code, an index on name, a unique index on code and one on the key.
    void Describe(const std::string& table) {
        Info.TableName = table;
        for (const char* name : {"id", "name", "code"}) {
            Info.FieldNames.Add(name);
            Info.FieldTypes.SetValue(name, std::string(name) == "id" ? "Integer" : "varchar(20)");
        }
        Info.PrimaryKeys.SetValue("id", "-1");
        Info.IndexColumns.SetValue("ix_name", "name");
        Info.IndexColumns.SetValue("ux_code", "code");
        Info.IndexTypes.SetValue("ux_code", "UNIQUE");
        Info.IndexColumns.SetValue("ix_id", "id");
        Creator.SetTableInfo(&Info);
    }
    void ExpectTable(const std::string& table) {
        Connection.ExecSQL("insert into " + table + " (id, name, code) values (1, 'a', 'x')");
        TUniQuery q(&Connection);
        q.SetSQL("select name from " + table + " where id = 1");
        q.Open();
        ASSERT_FALSE(q.Eof());
        EXPECT_EQ(Trim(q.Fields()[0].AsString()), "a");
    }

    test::TTempDir Dir;
    TUniConnection Connection;
    TUniSqlExecutor Executor;
    TDBFTableCreator Creator;
    TTableInfo Info;
};

TEST_F(DbfTableCreator, KeyedTableIsCreatedWithoutIndexStatements) {
    TLogCapture log;
    Describe("people");
    EXPECT_TRUE(Creator.Execute());
    EXPECT_TRUE(Creator.CreateIndexSqls.Empty());
    EXPECT_FALSE(ContainsText(Creator.GetSqlText(), "index")) << Creator.GetSqlText();
    EXPECT_NE(Creator.CreateTableSql.find("PRIMARY KEY"), std::string::npos) << Creator.CreateTableSql;
    ExpectTable("people");
    EXPECT_NE(
        log.Text().find("Indexes are not created for DBF tables (no index files): table people, indexes "
                        "ix_name, ux_code, ix_id"),
        std::string::npos)
        << log.Text();
    // The run on an automatic-format connection switched it back afterwards.
    EXPECT_EQ(Connection.SpecificOptions.Values("DBFFormat"), "dfAuto");
}

// The transfer's order: the table first, its indexes after the rows.
TEST_F(DbfTableCreator, IndexesAfterTheRowsRunNothing) {
    Describe("later");
    EXPECT_TRUE(Creator.ExecuteCreateTable());
    ExpectTable("later");
    EXPECT_NO_THROW(Creator.ExecuteCreateIndexes());
}

TEST_F(DbfTableCreator, NoIndexesNoLogLine) {
    TLogCapture log;
    Info.TableName = "plain";
    Info.FieldNames.Add("a");
    Info.FieldTypes.SetValue("a", "Integer");
    Creator.SetTableInfo(&Info);
    EXPECT_TRUE(Creator.Execute());
    EXPECT_EQ(log.Text().find("Indexes are not created"), std::string::npos) << log.Text();
}

}  // namespace
}  // namespace quorlix
