#include "transfer/base/USessionSettingError.h"
#include "transfer/options/UDestTableOptions.h"

#include <gtest/gtest.h>

#include "QxTestEnv.h"

using namespace quorlix;
using quorlix::test::ReadWholeFile;
using quorlix::test::TTempDir;
using quorlix::test::WriteWholeFile;

namespace {

class DestTableLoadType : public ::testing::TestWithParam<const char*> {
protected:
    TTempDir Dir;
    std::string File = Dir.File("s.uld");
};

// Each type comes back as chosen, also when the file held another type before the save.
TEST_P(DestTableLoadType, ReloadsAsChosenOverAnyEarlierSave) {
    for (const char* before : {"Replace", "Append", "Upsert", "Delete"}) {
        WriteWholeFile(File, "");
        TDestTableOptions earlier;
        earlier.DestTable = "orders";
        earlier.LoadType = before;
        earlier.UpdateKey = "old_id";
        earlier.SaveToFile(File, "Convert");

        TDestTableOptions o;
        o.DestTable = "orders";
        o.LoadType = GetParam();
        const std::string type = GetParam(), was = before;
        const bool keyed = type == "Update" || type == "Upsert" || type == "Delete";
        const bool wasKeyed = was == "Upsert" || was == "Delete";
        // A type without a key leaves the key stored before in the file.
        o.UpdateKey = keyed ? "id" : (wasKeyed ? "old_id" : "");
        o.SaveTo = "Database Table";
        o.SaveToFile(File, "Convert");

        TDestTableOptions back;
        back.LoadFromFile(File, "Convert");
        EXPECT_EQ(back.LoadType, GetParam()) << "saved over " << before;
        if (keyed) {
            EXPECT_EQ(back.UpdateKey, "id");
        }
        EXPECT_TRUE(o.SameAs(back)) << "saved over " << before;
    }
}

INSTANTIATE_TEST_SUITE_P(All, DestTableLoadType,
                         ::testing::Values("Append", "Replace", "Update", "Upsert", "Delete", "Struct Only"));

// A model nobody chose a load type for holds Replace, and its save writes what it holds.
TEST(DestTableOptions, ANewModelHoldsReplaceWhichItsSaveWrites) {
    TTempDir dir;
    std::string file = dir.File("s.uld");
    const TDestTableOptions o;
    EXPECT_EQ(o.LoadType, "Replace");
    o.SaveToFile(file, "Convert");
    EXPECT_NE(ReadWholeFile(file).find("LoadType=1\r\n"), std::string::npos);
    TDestTableOptions back;
    back.LoadFromFile(file, "Convert");
    EXPECT_EQ(back.LoadType, "Replace");
    EXPECT_EQ(back.SaveTo, "");  // written empty, read as written

    WriteWholeFile(file, "[Convert]\r\nLoadType=1\r\n");
    back.LoadFromFile(file, "Convert");
    EXPECT_EQ(back.SaveTo, "Database Table");  // missing: the live table

    // A number that is no code reads as code 0 into a new model: no file chose its Replace.
    WriteWholeFile(file, "[Convert]\r\nLoadType=7\r\n");
    TDestTableOptions fresh;
    fresh.LoadFromFile(file, "Convert");
    EXPECT_EQ(fresh.LoadType, "Append");
}

TEST(DestTableOptions, OlderKeysAndCodes) {
    TTempDir dir;
    std::string file = dir.File("s.uld");
    WriteWholeFile(file, "[Convert]\r\nTable=old_table\r\nSaveToSql=1\r\n");
    TDestTableOptions o;
    o.LoadType = "Upsert";
    o.LoadFromFile(file, "Convert");
    EXPECT_EQ(o.DestTable, "old_table");
    EXPECT_EQ(o.SaveTo, "SQL File");
    EXPECT_EQ(o.LoadType, "Append");  // no key: code 0

    WriteWholeFile(file, "[Convert]\r\nDestTable=t\r\nTable=ignored\r\nLoadType=5\r\nUpdateKey=k\r\n");
    o.LoadType = "Update";
    o.LoadFromFile(file, "Convert");
    EXPECT_EQ(o.DestTable, "t");
    EXPECT_EQ(o.LoadType, "Update");  // an unknown code keeps what the object had
    EXPECT_EQ(o.UpdateKey, "k");

    WriteWholeFile(file, "[Convert]\r\nLoadType=2\r\n");
    o.LoadFromFile(file, "Convert");
    EXPECT_EQ(o.LoadType, "Update");
}

TEST(DestTableOptions, SameAsIgnoresTheSchemaCopy) {
    TDestTableOptions a, b;
    a.DestSchema = "public";
    EXPECT_TRUE(a.SameAs(b));
    b.SqlToSqlEncoding = "utf8";
    EXPECT_FALSE(a.SameAs(b));
}

TEST(DestBatchDBOptions, LoadTypeIsTextWithTwoOlderNumbers) {
    TTempDir dir;
    std::string file = dir.File("s.ula");
    struct {
        const char* Stored;
        const char* Loaded;
    } cases[] = {{"0", "Replace"}, {"1", "Append"}, {"5", "5"}, {"struct only", "Struct Only"}, {"", ""}};
    for (const auto& c : cases) {
        WriteWholeFile(file, std::string("[Convert]\r\nLoadType=") + c.Stored + "\r\n");
        TDestBatchDBOptions o;
        o.LoadType = "before";
        o.LoadFromFile(file, "Convert");
        EXPECT_EQ(o.LoadType, c.Loaded) << c.Stored;
    }
    // The tables of a set have no key the session names: the load types that need one are refused.
    for (const char* keyed : {"Update", "delete"}) {
        WriteWholeFile(file, std::string("[Convert]\r\nLoadType=") + keyed + "\r\n");
        TDestBatchDBOptions o;
        try {
            o.LoadFromFile(file, "Convert");
            ADD_FAILURE() << keyed << " loaded as " << o.LoadType;
        } catch (const ESessionSettingError& e) {
            EXPECT_EQ(e.Key, "LoadType");
            EXPECT_NE(e.Message().find("Replace, Append, Upsert"), std::string::npos) << e.Message();
        }
    }
}

TEST(DestSchemaOptions, OlderSchemaKeyIsReadWhenTheCurrentIsEmpty) {
    TTempDir dir;
    std::string file = dir.File("s.ula");
    TDestSchemaOptions fresh("dbo");
    EXPECT_EQ(fresh.DestSchema, "dbo");
    WriteWholeFile(file, "[Convert]\r\nSchema=legacy\r\n");
    fresh.LoadFromFile(file, "Convert");
    EXPECT_EQ(fresh.DestSchema, "legacy");
    WriteWholeFile(file, "[Convert]\r\nDestSchema=Sales\r\nSchema=legacy\r\n");
    fresh.LoadFromFile(file, "Convert");
    EXPECT_EQ(fresh.DestSchema, "Sales");
    TDestSchemaOptions other("sales");
    EXPECT_FALSE(fresh.SameAs(other));
}

}  // namespace
