// Session files of every kind, with every key of their models set, are a file format: the pinned
// files under golden/ must load and save again byte for byte, and the same sessions built in code
// must save exactly those files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "QxTestEnv.h"
#include "app/UApp.h"
#include "platform/dac/UUniConnection.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UScopeExit.h"
#include "transfer/options/UConvertMiscOptions.h"
#include "transfer/options/UConvertTypeOptions.h"
#include "transfer/options/UDestSetOptions.h"
#include "transfer/options/UDestTableOptions.h"
#include "transfer/options/UItemMapOptions.h"
#include "transfer/options/UMongoCollectionSourceOptions.h"
#include "transfer/options/UMongoCollectionsChoiceOptions.h"
#include "transfer/options/USchemaContainOptions.h"
#include "transfer/options/USourceItemsOptions.h"
#include "transfer/options/USourceSetOptions.h"
#include "transfer/options/UTableDestOptions.h"
#include "transfer/options/UTableItemMapDestColumnOptions.h"
#include "transfer/read/UMongoConvertObjectFactory.h"
#include "transfer/session/UConvertSession.h"
#include "transfer/session/UQuorlixSessionObjectFactory.h"

namespace quorlix {
namespace {

// The product's session factory, its MongoDB readers on a connection that is never opened: saving
// and loading these files asks no server.
class TProductFactoryScope {
public:
    TProductFactoryScope() { Mongo.SetConnection(&Connection); }
    TUniConnection Connection;
    TMongoConvertObjectFactory Mongo;
    TQuorlixSessionObjectFactory Factory;

private:
    TRestoreOnExit<TMongoConvertObjectFactory*> MongoPublished{gMongoConvertObjectFactory, &Mongo};
    TRestoreOnExit<TQuorlixSessionObjectFactory*> Published{gSessionObjectFactory, &Factory};
};

std::string GoldenFile(const std::string& name) { return std::string(QX_SESSION_GOLDEN_DIR) + "/" + name; }

// Rows, errors and the log: the same in every kind.
void SetCommonKeys(TConvertSession& s) {
    s.RowsSelectOptions().LoadRowsType = "Part";
    s.RowsSelectOptions().LoadRows = 3000000000LL;
    s.RowsSelectOptions().SkipRows = 25;
    s.MiscOptions().ErrorsToAllow = 7;
    s.MiscOptions().LogFile = "/home/u/logs/orders run.log";
}

void SetSourceColumns(TSourceOptions& o) {
    o.AddColumn(1, "code");
    o.AddColumn(0, "_id");
    o.AddColumn(3, "address.city");
    o.MapColumns = true;
}

void SetTableDest(TTableDestOptions& o, const std::string& loadType) {
    o.SetSchema("sales");
    o.SetTable("Orders 2024");
    o.SetLoadType(loadType);
    o.SetUpdateKey("code,_id");
    o.DestTableOptions().SaveTo = "SQL File";
    o.DestTableOptions().SaveToSqlFile = "/home/u/out/orders.sql";
    o.DestTableOptions().SqlToSqlEncoding = "utf8bom";
    // Declared types are written from the target's table, which these files do not read.
    o.SetDestFieldsText("code;;;|oid;;;-|city;;;N/A|ordered;;yyyy-mm-dd hh:nn:ss;");
}

// A session of one source item: its MongoDB source of kind T, named by setItem, into one table.
template <class T>
void BuildOneItem(TConvertSession& s, const std::function<void(T&)>& setItem, const std::string& loadType) {
    auto& source = dynamic_cast<T&>(*s.CurrentSourceOptions());
    setItem(source);
    source.IncludeMongoID = true;
    source.UseComplexData = false;
    SetSourceColumns(source);
    SetTableDest(dynamic_cast<TTableDestOptions&>(*s.CurrentDestOptions()), loadType);
    SetCommonKeys(s);
}

void BuildCollection(TConvertSession& s) {
    BuildOneItem<TMongoCollectionSourceOptions>(
        s, [](auto& o) { o.SetSourceCollection("orders"); }, "Upsert");
}

void BuildQuery(TConvertSession& s) {
    BuildOneItem<TMongoQuerySourceOptions>(
        s,
        [](auto& o) {
            o.SetQuery(
                "{\"find\": \"orders\",\r\n \"filter\": {\"qty\": {\"$gt\": 4}}, \"sort\": {\"code\": 1}}");
        },
        "Delete");
}

TMongoCollectionsChoiceOptions& Choice(TConvertSession& s) {
    return dynamic_cast<TMongoCollectionsChoiceOptions&>(
        *dynamic_cast<TNItemSourceSetOptions&>(s.SourceSet()).ChoiceOptions());
}

void SetChoice(TConvertSession& s) {
    TMongoCollectionsChoiceOptions& choice = Choice(s);
    choice.IncludeMongoID = true;
    choice.UseComplexData = false;
    // IncludeAllSourceCollections=1 would list the collections of a MongoDB server when loaded; it
    // stays 0 here, as these files load without one.
    for (const char* name : {"orders", "order items", "a,b"}) choice.Collections().Items.Add(name);
    // The source options of a set take the choice's flags from it, as the program's set does for
    // each item; they save the same keys after the choice does.
    choice.ConfigSourceItem(*s.CurrentSourceOptions(), 0);
}

void BuildCollectionSet(TConvertSession& s) {
    SetChoice(s);
    SetSourceColumns(*s.CurrentSourceOptions());
    SetTableDest(dynamic_cast<TTableDestOptions&>(*s.CurrentDestOptions()), "Update");
    SetCommonKeys(s);
}

void BuildCollectionsToTables(TConvertSession& s) {
    SetChoice(s);
    auto& contain = dynamic_cast<TSchemaContainOptions&>(
        *dynamic_cast<TNItemDestSetOptions&>(s.DestSet()).ContainOptions());
    contain.SetSchema("sales");
    contain.SetLoadType("Upsert");
    auto& map = dynamic_cast<TNToNItemMapOptions&>(s.ItemMap());
    auto& dest = dynamic_cast<TTableItemMapDestColumnOptions&>(*map.DestColumnOptions());
    dest.SetTableMapsText("-1;orders;orders|0;order items;order_items|-1;a,b;a_b");
    // The entry of "a,b" holds a comma: quoted, as the program writes it.
    dest.SetFieldsMapsText(
        "orders=-1;code;code;;0|-1;qty;qty;;-1|0;note;note;;0,\"a,b=-1;ordered;ordered;yyyy-mm-dd;0\"");
    SetCommonKeys(s);
}

struct TGoldenSession {
    const char* File;
    const char* ConvertType;
    std::function<void(TConvertSession&)> Build;
};
void PrintTo(const TGoldenSession& c, std::ostream* os) { *os << ::testing::PrintToString(c.File); }

const TGoldenSession kSessions[] = {
    {"orders.uld", "MongoCollectionToTable", BuildCollection},
    {"orders.ulq", "MongoQueryToTable", BuildQuery},
    {"orders.uls", "MongoCollectionSetToTable", BuildCollectionSet},
    {"orders.ula", "MongoCollectionSetToTableSet", BuildCollectionsToTables},
};

class SessionGoldenFile : public ::testing::TestWithParam<TGoldenSession> {
protected:
    TProductFactoryScope Scope;
    test::TTempDir Dir;
};

// Loads the file into a new session of its kind as the session loads it, model by model, without
// the refreshes that read the source's documents and the target's table from the servers: what is
// checked is what the keys hold.
std::unique_ptr<TConvertSession> LoadKeys(TQuorlixSessionObjectFactory& factory, const std::string& file,
                                          const std::string& convertType) {
    auto session = factory.NewConvertSession(*TConvertTypeOptions::CreateByName(convertType));
    TRestoreOnExit loading(gSessionLoading, true);
    for (const auto& model : session->Models()) {
        // The sets load their parts, then read the servers: here the parts alone.
        if (auto* one = dynamic_cast<T1ItemSourceSetOptions*>(model.get())) {
            one->SourceOptions()->LoadFromFile(file, "Convert");
        } else if (auto* set = dynamic_cast<TNItemSourceSetOptions*>(model.get())) {
            set->ChoiceOptions()->LoadFromFile(file, "Convert");
            set->SourceOptions()->LoadFromFile(file, "Convert");
            set->ChoiceOptions()->ConfigSourceItem(*set->SourceOptions(), 0);
        } else if (auto* dest = dynamic_cast<T1ItemDestSetOptions*>(model.get())) {
            dest->DestOptions()->LoadFromFile(file, "Convert");
        } else {
            model->LoadFromFile(file, "Convert");
        }
    }
    return session;
}

TEST_P(SessionGoldenFile, LoadsAndSavesAgainByteForByte) {
    const std::string golden = GoldenFile(GetParam().File);
    ASSERT_TRUE(FileExists(golden)) << golden;
    std::unique_ptr<TConvertSession> session = LoadKeys(Scope.Factory, golden, GetParam().ConvertType);
    EXPECT_EQ(session->ConvertTypeOptions().ConvertType, GetParam().ConvertType);
    const std::string saved = Dir.File(GetParam().File);
    session->SaveToFile(saved);
    EXPECT_EQ(ReadFileBytes(saved), ReadFileBytes(golden));
    // What was loaded is what the code builds.
    auto built = Scope.Factory.NewConvertSession(*TConvertTypeOptions::CreateByName(GetParam().ConvertType));
    GetParam().Build(*built);
    EXPECT_TRUE(session->SameAs(*built));
}

TEST_P(SessionGoldenFile, BuiltInCodeSavesThePinnedFile) {
    auto session =
        Scope.Factory.NewConvertSession(*TConvertTypeOptions::CreateByName(GetParam().ConvertType));
    GetParam().Build(*session);
    const std::string saved = Dir.File(GetParam().File);
    session->SaveToFile(saved);
    // QX_WRITE_GOLDEN=1 writes the files anew after an intended change of the format.
    if (const char* write = std::getenv("QX_WRITE_GOLDEN"); write && std::string(write) == "1")
        std::filesystem::copy_file(saved, GoldenFile(GetParam().File),
                                   std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(ReadFileBytes(saved), ReadFileBytes(GoldenFile(GetParam().File)));
}

INSTANTIATE_TEST_SUITE_P(Kinds, SessionGoldenFile, ::testing::ValuesIn(kSessions),
                         [](const auto& info) { return std::string(info.param.ConvertType); });

}  // namespace
}  // namespace quorlix
