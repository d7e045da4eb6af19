// The keys of every option model and their order are a file format: each model written with known
// values must give exactly the pinned text, and the pinned text must load back into an equal model.
#include <gtest/gtest.h>

#include <functional>

#include "OptionsTestDoubles.h"
#include "QxTestEnv.h"
#include "transfer/base/ULobConvertOptions.h"
#include "transfer/options/UConvertMiscOptions.h"
#include "transfer/options/UConvertTypeOptions.h"
#include "transfer/options/UDestTableOptions.h"
#include "transfer/options/UItemMapOptions.h"
#include "transfer/options/USourceItemsOptions.h"

using namespace quorlix;
using namespace quorlix::test;

namespace {

using TMake = std::function<std::unique_ptr<TDataConvertModel>(bool withValues)>;

// One pinned format. Make builds the model, filled with known values when passed true or left at
// its defaults when passed false. File is the exact text that SaveToFile must write into an empty
// file.
struct TGoldenCase {
    const char* Name;
    TMake Make;
    const char* File;
};
void PrintTo(const TGoldenCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Name); }

// The model with values is built by name, so its source and destination types are derived. The
// default model leaves all four fields empty.
std::unique_ptr<TDataConvertModel> ConvertType(bool v) {
    auto o = v ? TConvertTypeOptions::CreateByName("MongoCollectionSetToTable")
               : std::make_unique<TConvertTypeOptions>();
    return o;
}

std::unique_ptr<TDataConvertModel> Misc(bool v) {
    auto o = std::make_unique<TConvertMiscOptions>();
    if (v) {
        o->ErrorsToAllow = 7;
        o->LogFile = "/home/u/run.log";
    }
    return o;
}

std::unique_ptr<TDataConvertModel> Rows(bool v) {
    auto o = std::make_unique<TConvertRowsSelectOptions>();
    if (v) {
        o->LoadRowsType = "Part";
        // 3000000000 is above the 32-bit signed range, so the pinned "LoadRows=3000000000" shows
        // the count is written without being cut short.
        o->LoadRows = 3000000000LL;
        o->SkipRows = 10;
    }
    return o;
}

std::unique_ptr<TDataConvertModel> Blob(bool v) {
    auto o = std::make_unique<TBlobUnloadOptions>();
    if (v) {
        // ExportBlob stays false and is still written, as "ExportBlob=0": flags appear as 0 or 1
        // whether they are set or not.
        o->ExportClob = true;
        o->ToSeparateFile = true;
        o->FolderRoot = "/data/lobs";
        o->FolderFileCount = 500;
    }
    return o;
}

std::unique_ptr<TDataConvertModel> Source(bool v) {
    auto o = NewModel<TTestSourceOptions>();
    if (v) {
        // Columns at positions 2 and 0 are written as "3|1": each position is stored plus one, in
        // selection order.
        o->AddColumn(2, "name");
        o->AddColumn(0, "_id");
        o->MapColumns = true;
    }
    return o;
}

std::unique_ptr<TDataConvertModel> Schema(bool v) {
    return std::make_unique<TDestSchemaOptions>(v ? "sales" : "");
}

// Shared by three cases that differ only in load type and key. The pinned texts show Replace saved
// as code 1, Upsert as code 3, and Delete as its own name.
std::unique_ptr<TDataConvertModel> Table(const char* loadType, const char* key, bool v) {
    auto o = std::make_unique<TDestTableOptions>();
    if (v) {
        o->DestTable = "Orders";
        o->LoadType = loadType;
        o->UpdateKey = key;
        o->SaveTo = "SQL File";
        o->SaveToSqlFile = "/tmp/out.sql";
        o->SqlToSqlEncoding = "utf8";
    }
    return o;
}

std::unique_ptr<TDataConvertModel> Batch(bool v) {
    auto o = std::make_unique<TDestBatchDBOptions>();
    if (v) o->LoadType = "Upsert";
    return o;
}

std::unique_ptr<TDataConvertModel> Items(bool v) {
    auto o = std::make_unique<TSourceItemsOptions>();
    if (v)
        for (const char* n : {"orders", "order items", "a,b"}) o->Items.Add(n);
    return o;
}

std::unique_ptr<TDataConvertModel> ItemMapSource(bool v) {
    auto o = std::make_unique<TIncludeAllSourceColumnOptions>();
    // The flag is inverted here: the model with values holds false and writes 0, while the default
    // model holds true, so the load must overwrite it.
    o->IncludeAllSourceItems = !v;
    return o;
}

// Each text ends with the CRLF of its last key, with no blank line after it.
const TGoldenCase kCases[] = {
    {"ConvertType", ConvertType,
     "[Convert]\r\nConvertType=MongoCollectionSetToTable\r\nSourceType=MongoCollectionSet\r\nDestType="
     "Table\r\n"
     "SourceStoreType=\r\n"},
    {"Misc", Misc, "[Convert]\r\nErrorsToAllow=7\r\nLogFile=/home/u/run.log\r\n"},
    {"RowsSelect", Rows, "[Convert]\r\nLoadRowsType=Part\r\nLoadRows=3000000000\r\nSkipRows=10\r\n"},
    {"BlobUnload", Blob,
     "[Convert]\r\nExportBlob=0\r\nExportClob=1\r\nToSeparateFile=1\r\nFolderRoot=/data/lobs\r\n"
     "FolderFileCount=500\r\n"},
    {"Source", Source, "[Convert]\r\nColumns=3|1\r\nSelectedColumnNames=name|_id\r\nMapColumns=1\r\n"},
    {"DestSchema", Schema, "[Convert]\r\nDestSchema=sales\r\n"},
    {"DestTableReplace", [](bool v) { return Table("Replace", "", v); },
     "[Convert]\r\nDestTable=Orders\r\nLoadType=1\r\nSaveTo=SQL File\r\nSaveToSqlFile=/tmp/out.sql\r\n"
     "SqlToSqlEncoding=utf8\r\n"},
    {"DestTableUpsert", [](bool v) { return Table("Upsert", "order_id", v); },
     "[Convert]\r\nDestTable=Orders\r\nLoadType=3\r\nUpdateKey=order_id\r\nSaveTo=SQL File\r\n"
     "SaveToSqlFile=/tmp/out.sql\r\nSqlToSqlEncoding=utf8\r\n"},
    {"DestTableDelete", [](bool v) { return Table("Delete", "order_id", v); },
     "[Convert]\r\nDestTable=Orders\r\nLoadType=Delete\r\nUpdateKey=order_id\r\nSaveTo=SQL File\r\n"
     "SaveToSqlFile=/tmp/out.sql\r\nSqlToSqlEncoding=utf8\r\n"},
    {"DestBatchDB", Batch, "[Convert]\r\nLoadType=Upsert\r\n"},
    {"SourceItems", Items, "[Convert]\r\nSelectedItems=orders,\"order items\",\"a,b\"\r\n"},
    {"ItemMapSourceColumns", ItemMapSource, "[Convert]\r\nIncludeAllSourceItems=0\r\n"},
};

class GoldenFile : public ::testing::TestWithParam<TGoldenCase> {
protected:
    TTempDir Dir;
    std::string File = Dir.File("session.uld");
};

TEST_P(GoldenFile, WritesThePinnedKeysAndReadsThemBack) {
    const TGoldenCase& c = GetParam();
    auto written = c.Make(true);
    written->SaveToFile(File, "Convert");
    // The save into an empty file must give the pinned text byte for byte.
    EXPECT_EQ(ReadWholeFile(File), c.File);

    // The pinned text is written again, not reused from the save, and loaded into a default model.
    // SameAs is checked in both directions.
    WriteWholeFile(File, c.File);
    auto loaded = c.Make(false);
    loaded->LoadFromFile(File, "Convert");
    EXPECT_TRUE(written->SameAs(*loaded));
    EXPECT_TRUE(loaded->SameAs(*written));
}

TEST_P(GoldenFile, KeepsTheOtherSectionsAndKeysOfTheFile) {
    const TGoldenCase& c = GetParam();
    // The file already holds another section and a key of its own inside Convert.
    const std::string before = "[SourceDB]\r\nDBType=MongoDB\r\n\r\n[Convert]\r\nOwnKey=x\r\n";
    WriteWholeFile(File, before);
    c.Make(true)->SaveToFile(File, "Convert");
    std::string text = ReadWholeFile(File);
    // rfind(before, 0) == 0 holds only when the saved text starts with before unchanged. The
    // model's keys must then follow OwnKey inside the same Convert section.
    EXPECT_EQ(text.rfind(before, 0), 0u) << text;
    EXPECT_EQ(text.substr(before.size()), std::string(c.File).substr(std::string("[Convert]\r\n").size()));
}

// Names each instantiated test after its case, instead of by its index.
INSTANTIATE_TEST_SUITE_P(Models, GoldenFile, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
