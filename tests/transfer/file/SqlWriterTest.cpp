// The SQL script writer: layout of the script file for each load type.
#include <gtest/gtest.h>

#include "QxTestEnv.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/table/UTableStruct.h"
#include "transfer/file/USqlWriter.h"

namespace quorlix {
namespace {

using test::ReadWholeFile;

class SqlWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        Struct.SetDBType("PostgreSQL");
        TFieldProperties& p = Struct.FieldProperties();
        p.DBType = "PostgreSQL";
        p.TableName = "people";
        p.PrimaryKey = "id";
        for (const char* c : {"id", "name", "qty"}) {
            p.FieldNames.Add(c);
            p.SelectedFieldNames.Add(c);
        }
        p.FieldTypes["id"] = ftInteger;
        p.FieldTypes["name"] = ftString;
        p.FieldTypes["qty"] = ftInteger;
    }
    std::string Run(const std::string& loadType, const std::vector<std::vector<std::string>>& rows,
                    const std::string& encoding = "utf8") {
        Struct.FieldProperties().LoadType = loadType;
        TSqlWriter w;
        w.SetFileName(File);
        w.SetEncoding(encoding);
        w.SetDestTableStruct(&Struct);
        w.BeforeWork();
        for (const auto& row : rows) {
            w.NewRecord();
            for (size_t i = 0; i < row.size(); ++i) w.SetValue(static_cast<int>(i), row[i]);
            try {
                w.Write();
            } catch (const Exception& e) {
                Failed += w.GetFailedRowsText();
                ++FailedRows;
                EXPECT_EQ(w.GetErrorCount(), 1);
            }
        }
        w.Flush();
        w.AfterWork();
        return ReadWholeFile(File);
    }
    test::TTempDir Dir;
    std::string File = Dir.File("script.sql");
    TTableStruct Struct;
    std::string Failed;
    int FailedRows = 0;
};

TEST_F(SqlWriterTest, ReplaceBeginsWithDeleteAll) {
    EXPECT_EQ(Run("rEpLaCe", {{"1", "O'Neil", "3"}}),
              "delete from \"people\";\r\n"
              "insert into \"people\" (\"id\",\"name\",\"qty\") \r\n  values (1,'O''Neil',3) ;\r\n");
    EXPECT_EQ(Run("Append", {}), "");
}

TEST_F(SqlWriterTest, EveryParameterOfAnUpsertIsReplaced) {
    const std::string script = Run("Upsert", {{"1", "a", "2"}, {"2", "b", ""}});
    EXPECT_EQ(script.find(":p_"), std::string::npos) << script;
    EXPECT_NE(script.find("'b'"), std::string::npos);
    EXPECT_NE(script.find("null"), std::string::npos);
}

TEST_F(SqlWriterTest, UpdateAndDeleteUseTheKey) {
    EXPECT_EQ(Run("Update", {{"1", "a", "2"}}),
              "update \"people\" set \"name\"='a',\"qty\"=2\r\nwhere \"id\"=1 ;\r\n");
    EXPECT_EQ(Run("Delete", {{"1", "a", "x"}}), "delete from \"people\" where \"id\"=1;\r\n");
}

TEST_F(SqlWriterTest, KeyedLoadWithoutItsKeyIsRefused) {
    Struct.FieldProperties().PrimaryKey = "code";
    Struct.FieldProperties().LoadType = "Update";
    TSqlWriter w;
    w.SetFileName(File);
    w.SetDestTableStruct(&Struct);
    EXPECT_THROW(w.BeforeWork(), Exception);
}

TEST_F(SqlWriterTest, ARowThatDoesNotConvertLeavesNothing) {
    const std::string script = Run("Append", {{"1", "a", "x"}, {"2", "b", "5"}});
    EXPECT_EQ(script, "insert into \"people\" (\"id\",\"name\",\"qty\") \r\n  values (2,'b',5) ;\r\n");
    EXPECT_EQ(FailedRows, 1);
    EXPECT_EQ(Failed, "\"1\",\"a\",\"x\"\r\n");
}

TEST_F(SqlWriterTest, Utf16Script) {
    const std::string script = Run("Replace", {}, "ucs2le");
    ASSERT_GE(script.size(), 4u);
    EXPECT_EQ(script.substr(0, 4), std::string("\xFF\xFE" "d\x00", 4));
}

TEST_F(SqlWriterTest, OlderScriptMovesToBak) {
    Run("Append", {{"1", "a", "1"}});
    Run("Append", {{"2", "b", "2"}});
    EXPECT_NE(ReadWholeFile(File + ".bak").find("'a'"), std::string::npos);
    EXPECT_NE(ReadWholeFile(File).find("'b'"), std::string::npos);
}

}  // namespace
}  // namespace quorlix
