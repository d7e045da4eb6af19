// The MongoDB source options as session models: their keys, defaults, item names and the commands
// they give the reader (no server is asked).
#include <gtest/gtest.h>

#include "QxTestEnv.h"
#include "platform/dac/UUniConnection.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UProgrammingError.h"
#include "platform/rtl/UScopeExit.h"
#include "transfer/options/UMongoCollectionSourceOptions.h"
#include "transfer/options/UMongoCollectionsChoiceOptions.h"
#include "transfer/read/UMongoConvertObjectFactory.h"
#include "transfer/read/UMongoReader.h"

namespace quorlix {
namespace {

// A reader factory on a connection that is never opened.
class MongoSourceOptionsTest : public ::testing::Test {
protected:
    void SetUp() override { Factory.SetConnection(&Connection); }
    TUniConnection Connection;
    TMongoConvertObjectFactory Factory;
    // Publishes Factory in the global for the fixture's lifetime. Factory is declared first, so it
    // exists before it is published. Members are destroyed in reverse order, so the global is
    // restored before Factory goes away.
    TRestoreOnExit<TMongoConvertObjectFactory*> Published{gMongoConvertObjectFactory, &Factory};
    test::TTempDir Dir;
};

TEST_F(MongoSourceOptionsTest, CollectionSourceKeysAndReaderCommand) {
    auto source = NewModel<TMongoCollectionSourceOptions>();
    // A new model already owns a Mongo reader.
    ASSERT_NE(source->MongoReader(), nullptr);
    EXPECT_FALSE(source->UseComplexData);  // a new object
    source->SetSourceCollection(" or\"ders");
    source->IncludeMongoID = true;
    // Builds the reader's find command from the collection name, with the quote escaped inside one
    // JSON string, and passes IncludeMongoID on.
    source->ConfigDataReader();
    EXPECT_EQ(source->MongoReader()->GetCommand(),
              R"({"find":" or\"ders"})");  // the name stays one JSON string
    EXPECT_EQ(source->MongoReader()->SourceType, "MongoCollection");
    EXPECT_TRUE(source->MongoReader()->IncludeMongoID);
    // The item name drops the leading blank, while TableName keeps the name as it was set.
    EXPECT_EQ(source->GetItemName(), "or\"ders");
    EXPECT_EQ(source->TableName, " or\"ders");

    const std::string file = Dir.File("s.uld");
    source->SaveToFile(file, "Convert");
    TStringList keys;
    TIniFile(file).ReadSection("Convert", keys);
    // The column keys come first, then the source's own keys.
    EXPECT_EQ(keys.Lines(),
              (std::vector<std::string>{"Columns", "SelectedColumnNames", "MapColumns", "SourceCollection",
                                        "IncludeMongoID", "UseComplexData"}));
    auto loaded = NewModel<TMongoCollectionSourceOptions>();
    loaded->LoadFromFile(file, "Convert");
    // An INI value loses its outer blanks: the name comes back trimmed.
    EXPECT_EQ(loaded->SourceCollection, "or\"ders");
    // Setting the untrimmed name back makes the two equal, so trimming is the only thing lost in
    // the round trip.
    loaded->SetSourceCollection(" or\"ders");
    EXPECT_TRUE(loaded->SameAs(*source));

    // Without the key, nested documents are read as JSON text.
    test::WriteWholeFile(Dir.File("old.uld"), "[Convert]\r\nSourceCollection=c\r\n");
    loaded->LoadFromFile(Dir.File("old.uld"), "Convert");
    EXPECT_TRUE(loaded->UseComplexData);
    // A missing IncludeMongoID key loads as false.
    EXPECT_FALSE(loaded->IncludeMongoID);
    EXPECT_FALSE(loaded->SameAs(*source));
}

TEST_F(MongoSourceOptionsTest, QuerySourceKeepsLineBreaksOnOneLine) {
    auto source = NewModel<TMongoQuerySourceOptions>();
    source->SetQuery("{\"find\": \"orders\",\r\n \"filter\": {\"a\": 1}}");
    // The item name is the collection named by the query's find.
    EXPECT_EQ(source->ItemName, "orders");
    source->SaveToFile(Dir.File("q.ulq"), "Convert");
    EXPECT_EQ(TIniFile(Dir.File("q.ulq")).ReadString("Convert", "Query", ""),
              "{\"find\": \"orders\",{<br>} \"filter\": {\"a\": 1}}");
    auto loaded = NewModel<TMongoQuerySourceOptions>();
    loaded->LoadFromFile(Dir.File("q.ulq"), "Convert");
    EXPECT_EQ(loaded->Query, source->Query);
    EXPECT_TRUE(loaded->SameAs(*source));

    // A bare LF is stored the same way (the file never gets a line break inside a value).
    source->SetQuery("{\"find\": \"o\",\n\"limit\": 3}");
    source->SaveToFile(Dir.File("q2.ulq"), "Convert");
    loaded->LoadFromFile(Dir.File("q2.ulq"), "Convert");
    // A stored LF comes back as CRLF, not as the LF that was set.
    EXPECT_EQ(loaded->Query, "{\"find\": \"o\",\r\n\"limit\": 3}");

    source->ConfigDataReader();
    EXPECT_EQ(source->MongoReader()->SourceType, "MongoQuery");
    // A query source hands its query text to the reader unchanged as the command.
    EXPECT_EQ(source->MongoReader()->GetCommand(), source->Query);
}

TEST_F(MongoSourceOptionsTest, QueryItemNames) {
    auto source = NewModel<TMongoQuerySourceOptions>();
    const std::string head = "{\"aggregate\": \"orders\", \"pipeline\": [], \"cursor\": {}, \"comment\": \"";
    // Pads with x's so that head, padding and the closing quote and brace (2 characters) come to
    // exactly 84.
    std::string q84 = head + std::string(84 - head.size() - 2, 'x') + "\"}";
    ASSERT_EQ(q84.size(), 84u);
    source->SetQuery(q84);
    EXPECT_EQ(source->GetItemName(), q84);
    EXPECT_EQ(source->ItemName, "data");  // an aggregate names no collection
    std::string q85 = head + std::string(85 - head.size() - 2, 'x') + "\"}";
    source->SetQuery(q85);
    // 84 characters are shown whole; 85 are cut to the first 80 plus " ...".
    EXPECT_EQ(source->GetItemName(), q85.substr(0, 80) + " ...");
    // Text that is not complete JSON is refused by SetQuery.
    EXPECT_THROW(source->SetQuery("{\"find\": "), Exception);
    // Assigning Query directly skips the checks in SetQuery.
    source->Query = R"({"insert": "orders", "documents": [{"a": 1}]})";
    EXPECT_THROW(source->FillTableStruct(), Exception);  // refused before anything is sent
}

TEST_F(MongoSourceOptionsTest, ChoiceOptionsKeysAndItems) {
    TMongoCollectionsChoiceOptions choice;
    TStringList names;
    names.Add("orders");
    names.Add("order lines");
    choice.Collections().SetItems(names);
    choice.IncludeMongoID = true;
    choice.UseComplexData = true;
    const std::string file = Dir.File("c.uls");
    choice.SaveToFile(file, "Convert");
    TStringList keys;
    TIniFile(file).ReadSection("Convert", keys);
    EXPECT_EQ(keys.Lines(), (std::vector<std::string>{"UseComplexData", "IncludeMongoID",
                                                      "IncludeAllSourceCollections", "SelectedItems"}));
    TMongoCollectionsChoiceOptions loaded;
    loaded.LoadFromFile(file, "Convert");
    EXPECT_TRUE(loaded.SameAs(choice));
    EXPECT_EQ(loaded.GetItemCount(), 2);
    EXPECT_EQ(loaded.GetFirstItemName(), "orders");
    // Item lookup ignores case; a name not in the list gives -1.
    EXPECT_EQ(loaded.IndexOfItem("ORDER LINES"), 1);
    EXPECT_EQ(loaded.IndexOfItem("x"), -1);

    auto source = NewModel<TMongoCollectionSourceOptions>();
    // Item 1's name becomes both the collection and the table name, and both flags are copied
    // across.
    loaded.ConfigSourceItem(*source, 1);
    EXPECT_EQ(source->SourceCollection, "order lines");
    EXPECT_EQ(source->TableName, "order lines");
    EXPECT_TRUE(source->IncludeMongoID);
    EXPECT_TRUE(source->UseComplexData);
    auto query = NewModel<TMongoQuerySourceOptions>();
    // Only a collection source can be configured from a collection choice; a query source raises a
    // programming error.
    EXPECT_THROW(loaded.ConfigSourceItem(*query, 0), EProgrammingError);
}

TEST_F(MongoSourceOptionsTest, ItemMapSourceColumnsStoreOnlyTheNames) {
    TItemMapItems items;
    TMongoCollectionItemMapSourceColumnOptions columns;
    columns.Items = &items;
    TStringList names;
    names.Add("a b");
    names.Add("c");
    columns.SetSourceItems(names);
    const std::string file = Dir.File("m.ula");
    columns.SaveToFile(file, "Convert");
    // Only the source item names are stored, as comma text, with a name that holds a blank put in
    // quotes.
    EXPECT_EQ(TIniFile(file).ReadString("Convert", "Collections", ""), "\"a b\",c");
    TStringList keys;
    TIniFile(file).ReadSection("Convert", keys);
    EXPECT_EQ(keys.Lines(), (std::vector<std::string>{"Collections"}));
    TItemMapItems other;
    TMongoCollectionItemMapSourceColumnOptions loaded;
    loaded.Items = &other;
    // Loading fills the item list the options point at, one item per stored name, in order.
    loaded.LoadFromFile(file, "Convert");
    ASSERT_EQ(other.size(), 2u);
    EXPECT_EQ(other[0]->SourceItemName, "a b");
    EXPECT_EQ(other[1]->SourceItemName, "c");
}

}  // namespace
}  // namespace quorlix
