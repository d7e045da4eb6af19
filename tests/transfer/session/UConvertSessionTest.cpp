// Sessions and the session object factory: kinds, session files (keys, backup, saved-task list,
// other sections), opening by content or extension, blank and changed sessions.
#include <gtest/gtest.h>

#include <filesystem>

#include "QxTestEnv.h"
#include "SessionTestDoubles.h"
#include "app/UApp.h"
#include "app/UMRUListFileStore.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UScopeExit.h"
#include "transfer/options/UConvertMiscOptions.h"
#include "transfer/run/UOutputer.h"
#include "transfer/session/UConvertSession.h"
#include "transfer/session/USessionExecutor.h"

namespace quorlix {
namespace {

using test::TTestFactoryScope;

// Makes a session of the named convert type through the factory, for example
// "MongoCollectionToTable" for a .uld session.
std::unique_ptr<TConvertSession> NewSession(TConvertSessionObjectFactory& factory, const std::string& type) {
    return factory.NewConvertSession(*TConvertTypeOptions::CreateByName(type));
}

// The key names of the section in file order.
std::vector<std::string> Keys(const std::string& fileName, const std::string& section = "Convert") {
    TStringList keys;
    // ReadSection fills the list with key names only, so Lines() gives names without values.
    TIniFile(fileName).ReadSection(section, keys);
    return keys.Lines();
}

TEST(SessionObjectFactory, RegistersTheFourKinds) {
    TQuorlixSessionObjectFactory factory;
    struct {
        const char* Ext;
        const char* Type;
        const char* Filter;
    } kinds[] = {
        {".uld", "MongoCollectionToTable", "Collection To Table Session(*.uld)|*.uld"},
        {".ulq", "MongoQueryToTable", "Query To Table Session(*.ulq)|*.ulq"},
        {".uls", "MongoCollectionSetToTable", "Similar Collections To 1 Table Convert Session(*.uls)|*.uls"},
        {".ula", "MongoCollectionSetToTableSet", "Collections To Tables Session(*.ula)|*.ula"},
    };
    // Each kind is checked both ways: from extension to type, and from type to file setting. The
    // setting's DefaultExt has no leading dot.
    for (const auto& k : kinds) {
        EXPECT_EQ(factory.GetConvertTypeByExt(k.Ext), k.Type);
        const TSessionFileSetting s = factory.GetSessionFileSetting(k.Type);
        EXPECT_EQ(s.Filter, k.Filter);
        EXPECT_EQ("." + s.DefaultExt, k.Ext);
        EXPECT_EQ(s.SectionName, "Convert");
        EXPECT_TRUE(factory.IsSessionFileExt(std::string("/home/u/orders") + k.Ext));
    }
    // Only the file name's own extension counts, and case matters: ".ULD" fails, and so does a
    // ".uld" that names a directory.
    EXPECT_FALSE(factory.IsSessionFileExt("/home/u/orders.ULD"));
    EXPECT_FALSE(factory.IsSessionFileExt("/home/u.uld/orders"));
    // An unknown extension or type gives an empty result rather than an exception.
    EXPECT_EQ(factory.GetConvertTypeByExt(".txt"), "");
    const TSessionFileSetting none = factory.GetSessionFileSetting("Unknown");
    EXPECT_TRUE(none.Filter.empty() && none.DefaultExt.empty() && none.SectionName.empty());
    // Even an empty executor name yields a TConvertSessionExecutor.
    EXPECT_NE(dynamic_cast<TConvertSessionExecutor*>(factory.NewSessionExecutor("").get()), nullptr);
    auto outputer = factory.NewOutputer("s.uld", "/tmp/run.log");
    ASSERT_NE(dynamic_cast<TLogConvertOutputer*>(outputer.get()), nullptr);
    EXPECT_EQ(outputer->LogFile, "/tmp/run.log");
    // "Csv" counts as a file source type, and a Mongo collection does not.
    EXPECT_TRUE(factory.IsFileSourceType("Csv"));
    EXPECT_FALSE(factory.IsFileSourceType("MongoCollection"));
}

TEST(SessionObjectFactory, UnknownNamesRaiseTextsNamingMethodAndName) {
    TQuorlixSessionObjectFactory factory;
    // Returns the exception text, or a marker when nothing was thrown, so a missing throw fails
    // the text comparison instead of escaping the test.
    auto message = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string("<no exception>");
    };
    EXPECT_EQ(message([&] { factory.NewDestOptions("TableSet"); }),
              "TQuorlixSessionObjectFactory.NewDestOptions Error: TableSet");
    EXPECT_EQ(message([&] { factory.NewSourceOptions("Json"); }),
              "TQuorlixSessionObjectFactory.NewSourceOptions Error: Json");
    EXPECT_EQ(message([&] { factory.NewDestSetContainOptions("File"); }),
              "TQuorlixSessionObjectFactory.NewDestSetContainOptions Error: File");
    // The item-map column texts have a different form: "Error" runs straight on from the method
    // name, and the name is labelled SourceType or DestType.
    EXPECT_EQ(message([&] { factory.NewItemMapSourceColumnOptions("MongoQuery"); }),
              "TQuorlixSessionObjectFactory.NewItemMapSourceColumnOptionsError SourceType: MongoQuery");
    EXPECT_EQ(message([&] { factory.NewItemMapDestColumnOptions("Table"); }),
              "TQuorlixSessionObjectFactory.NewItemMapDestColumnOptionsError DestType: Table");
    EXPECT_EQ(
        message([&] {
            // For a set choice, the text names only the source kind taken from the convert type:
            // "MongoQuerySetToTable" reports "MongoQuery".
            factory.NewSourceSetChoiceOptions(*TConvertTypeOptions::CreateByName("MongoQuerySetToTable"));
        }),
        "TQuorlixSessionObjectFactory.NewSourceSetChoiceOptions Error: MongoQuery");
    // These two texts come from the base TConvertSessionObjectFactory and end with the type
    // options' GetTypeText.
    auto single = TConvertTypeOptions::CreateByName("MongoCollectionToTableSet");
    EXPECT_EQ(message([&] { factory.NewSourceSetOptions(*single); }),
              "TConvertSessionObjectFactory.NewSourceSetOptions Error ConvertTypeOptions: " +
                  single->GetTypeText());
    EXPECT_EQ(
        message([&] { factory.NewItemMapOptions(*single); }),
        "TConvertSessionObjectFactory.NewItemMapOptions Error ConvertTypeOptions: " + single->GetTypeText());
}

TEST(ConvertSession, ModelsByKind) {
    TTestFactoryScope scope;
    auto one = NewSession(scope.Factory, "MongoCollectionToTable");
    // Slot 0 is not checked. Slots 1 to 5 hold the source set, dest set, item map, rows select and
    // misc options, in that order.
    ASSERT_EQ(one->Models().size(), 6u);
    EXPECT_EQ(one->Models()[1]->ClassName(), "T1ItemSourceSetOptions");
    EXPECT_EQ(one->Models()[2]->ClassName(), "T1ItemDestSetOptions");
    EXPECT_EQ(one->Models()[3]->ClassName(), "T1To1ItemMapOptions");
    EXPECT_EQ(one->Models()[4]->ClassName(), "TConvertRowsSelectOptions");
    EXPECT_EQ(one->Models()[5]->ClassName(), "TConvertMiscOptions");
    EXPECT_EQ(one->DefaultExt, "uld");
    // A collection set to one table takes N-item source set and 1-item dest set classes, with an
    // N-to-1 map.
    auto nto1 = NewSession(scope.Factory, "MongoCollectionSetToTable");
    EXPECT_EQ(nto1->Models()[1]->ClassName(), "TNItemSourceSetOptions");
    EXPECT_EQ(nto1->Models()[2]->ClassName(), "T1ItemDestSetOptions");
    EXPECT_EQ(nto1->Models()[3]->ClassName(), "TNTo1ItemMapOptions");
    auto nton = NewSession(scope.Factory, "MongoCollectionSetToTableSet");
    // A set to a table set takes the N-item dest set and an N-to-N map.
    EXPECT_EQ(nton->Models()[2]->ClassName(), "TNItemDestSetOptions");
    EXPECT_EQ(nton->Models()[3]->ClassName(), "TNToNItemMapOptions");
    EXPECT_EQ(nton->DefaultExt, "ula");
    // A type the factory does not know fails the constructor with the factory's text.
    try {
        // The "Json" source part of "JsonToTable" is unknown, so the factory's NewSourceOptions
        // text reaches the caller.
        NewSession(scope.Factory, "JsonToTable");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "TQuorlixSessionObjectFactory.NewSourceOptions Error: Json");
    }
}

TEST(ConvertSession, SaveWritesKeysInModelOrderBacksUpAndRegistersOnce) {
    TTestFactoryScope scope;
    test::TTempDir dir;
    TMRUListFileStore store(dir.File("saved_tasks.txt"), 5, false);
    // The session is made while gSavedTaskStore points at the temporary store. The store is put
    // back on leaving the lambda, yet the session still reports this store, so it keeps the one it
    // saw when it was made.
    auto session = [&] {
        TRestoreOnExit published(gSavedTaskStore, &store);
        return NewSession(scope.Factory, "MongoCollectionToTable");
    }();
    EXPECT_EQ(session->GetMRUList(), &store);

    session->SourceSet().SourceOptions()->SetItemName("orders");
    static_cast<test::TTestDestOptions*>(session->DestSet().DestOptions())->Table = "t_orders";
    session->MiscOptions().ErrorsToAllow = 7;
    const std::string file = dir.File("orders.uld");
    session->SaveToFile(file);
    // The first save, onto a file that did not exist, leaves no backup.
    EXPECT_FALSE(std::filesystem::exists(file + ".bak"));
    const std::string first = test::ReadWholeFile(file);
    const auto keys = Keys(file);
    ASSERT_GE(keys.size(), 6u);
    // Keys come in model order: the four type keys first and the misc keys last.
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 4),
              (std::vector<std::string>{"ConvertType", "SourceType", "DestType", "SourceStoreType"}));
    EXPECT_EQ(std::vector<std::string>(keys.end() - 2, keys.end()),
              (std::vector<std::string>{"ErrorsToAllow", "LogFile"}));

    session->MiscOptions().ErrorsToAllow = 8;
    session->SaveToFile(file);
    EXPECT_EQ(test::ReadWholeFile(file + ".bak"), first);
    // Two saves of the same file leave it in the saved-task list only once.
    EXPECT_EQ(store.Count(), 1u);
    EXPECT_EQ(store.Get(0), file);
    EXPECT_EQ(session->FileName, file);
    EXPECT_EQ(session->GetDisplayName(), file);
}

// What stood in the file before the save: the save dialog's new file (a line break), an empty
// file, or a file with text in it.
TEST(ConvertSession, SaveBacksUpOnlyAFileThatHeldSomething) {
    TTestFactoryScope scope;
    test::TTempDir dir;
    struct TCase {
        const char* Before;
        bool Backup;
    } cases[] = {{"\r\n", false},
                 {"", false},
                 {" \n\t\r\n", false},
                 {"[Convert]\r\nConvertType=x\r\n", true},
                 {"a note", true}};
    auto session = NewSession(scope.Factory, "MongoCollectionToTable");
    // One session saves over each prepared content in turn. Any old .bak is removed first, so only
    // this save can make one. Content of only line breaks and blanks gets no backup; other content
    // is copied verbatim.
    for (const TCase& c : cases) {
        const std::string file = dir.File("new.uld");
        std::filesystem::remove(file + ".bak");
        test::WriteWholeFile(file, c.Before);
        session->SaveToFile(file);
        EXPECT_EQ(std::filesystem::exists(file + ".bak"), c.Backup) << "[" << c.Before << "]";
        if (c.Backup) {
            EXPECT_EQ(test::ReadWholeFile(file + ".bak"), c.Before);
        }
    }
}

TEST(ConvertSession, OtherSectionsSurviveASave) {
    TTestFactoryScope scope;
    test::TTempDir dir;
    const std::string file = dir.File("s.uld");
    test::WriteWholeFile(file, "[TargetDB]\r\nDBType=SQLite\r\nDatabase=/tmp/x.db\r\n");
    auto session = NewSession(scope.Factory, "MongoCollectionToTable");
    // The save rewrites the Convert section but keeps the keys of the TargetDB section.
    session->SaveToFile(file);
    EXPECT_EQ(TIniFile(file).ReadString("TargetDB", "DBType", ""), "SQLite");
    EXPECT_EQ(TIniFile(file).ReadString("TargetDB", "Database", ""), "/tmp/x.db");
}

TEST(ConvertSession, NewSessionKeepsTheDefaultErrorLimitWhenSavedAsMade) {
    TTestFactoryScope scope;
    test::TTempDir dir;
    auto session = NewSession(scope.Factory, "MongoCollectionToTable");
    // A new session starts with an error limit of 50.
    EXPECT_EQ(session->MiscOptions().ErrorsToAllow, 50);
    const std::string file = dir.File("s.uld");
    session->SaveToFile(file);
    // 0 would mean "no limit": a session nobody touched must not change its meaning on saving.
    EXPECT_EQ(TIniFile(file).ReadString("Convert", "ErrorsToAllow", ""), "50");
    // After the save, the session no longer counts as changed.
    EXPECT_FALSE(session->IsChanged());
}

TEST(ConvertSession, ChangedBlankAndDescription) {
    TTestFactoryScope scope;
    test::TTempDir dir;
    auto session = NewSession(scope.Factory, "MongoCollectionToTable");
    EXPECT_TRUE(session->IsBlank());  // no destination name yet
    // A session that was never saved counts as changed.
    EXPECT_TRUE(session->IsChanged());
    session->SourceSet().SourceOptions()->SetItemName("orders");
    auto* dest = static_cast<test::TTestDestOptions*>(session->DestSet().DestOptions());
    dest->Table = "t_orders";
    EXPECT_FALSE(session->IsBlank());
    // The description is "From : <source item>\r\nTo : <dest table>". With no file name yet, the
    // display name is the description.
    EXPECT_EQ(session->GetDescription(), "From : orders\r\nTo : t_orders");
    EXPECT_EQ(session->GetDisplayName(), session->GetDescription());

    dest->Table.clear();
    session->SaveToFile(dir.File("a.uld"));
    // After saving to a file, the session is not blank even though its table name is empty again.
    EXPECT_FALSE(session->IsBlank());  // saved
    EXPECT_FALSE(session->IsChanged());
    dest->Table = "other";
    // Any edit after the save makes it changed again.
    EXPECT_TRUE(session->IsChanged());
}

TEST(ConvertSession, OpensByContentOrByExtension) {
    TTestFactoryScope scope;
    test::TTempDir dir;
    struct {
        const char* Name;
        const char* Text;
        const char* Type;
    } cases[] = {
        {"q.ulq", "[Convert]\r\nSourceType=MongoQuery\r\nDestType=Table\r\nTestItem=orders\r\n",
         "MongoQueryToTable"},
        {"s.uls", "[Convert]\r\nSourceType=MongoCollectionSet\r\nDestType=Table\r\n",
         "MongoCollectionSetToTable"},
        {"empty.ulq", "[Other]\r\nx=1\r\n", "MongoQueryToTable"},
        {"typed.uld",
         "[Convert]\r\nConvertType=MongoCollectionSetToTableSet\r\nSourceType=MongoCollectionSet\r\n"
         "DestType=TableSet\r\n",
         "MongoCollectionSetToTableSet"},
    };
    for (const auto& c : cases) {
        test::WriteWholeFile(dir.File(c.Name), c.Text);
        std::unique_ptr<TConvertSession> session = scope.Factory.OpenConvertSession(dir.File(c.Name));
        EXPECT_EQ(session->ConvertTypeOptions().ConvertType, c.Type) << c.Name;
        EXPECT_EQ(session->FileName, dir.File(c.Name));
        // The loading flag is cleared again once each open returns.
        EXPECT_FALSE(gSessionLoading);
    }
    auto q = scope.Factory.OpenConvertSession(dir.File("q.ulq"));
    EXPECT_EQ(q->SourceSet().SourceOptions()->GetItemName(), "orders");

    test::WriteWholeFile(dir.File("x.txt"), "hello\r\n");
    // A file that is not a session throws Exception, and a missing file throws EInOutError.
    EXPECT_THROW(scope.Factory.OpenSession(dir.File("x.txt")), Exception);
    EXPECT_THROW(scope.Factory.OpenSession(dir.File("missing.uld")), EInOutError);
}

TEST(ConvertSession, SavedSessionReopensTheSame) {
    TTestFactoryScope scope;
    test::TTempDir dir;
    auto session = NewSession(scope.Factory, "MongoCollectionSetToTable");
    auto* choice = static_cast<test::TTestChoiceOptions*>(
        static_cast<TNItemSourceSetOptions&>(session->SourceSet()).ChoiceOptions());
    choice->Names.SetCommaText("a,b,c");
    static_cast<test::TTestDestOptions*>(session->DestSet().DestOptions())->Table = "all";
    session->RowsSelectOptions().LoadRowsType = "Part";
    // 5000000000 does not fit in 32 bits, so reading it back checks that the value is stored and
    // loaded as 64-bit.
    session->RowsSelectOptions().SkipRows = 5000000000LL;
    session->SaveToFile(dir.File("n.uls"));
    auto reopened = scope.Factory.OpenConvertSession(dir.File("n.uls"));
    EXPECT_TRUE(reopened->SameAs(*session));
    // The three comma-separated choice names give three items.
    EXPECT_EQ(reopened->GetItemCount(), 3);
    EXPECT_EQ(reopened->RowsSelectOptions().SkipRows, 5000000000LL);
    // A freshly opened session counts as unchanged.
    EXPECT_FALSE(reopened->IsChanged());
}

}  // namespace
}  // namespace quorlix
