/*
 * Tests the set-level option models for several-item transfers: the source set that walks a choice
 * of items, the destination set that names each destination, and the item maps that pair the two.
 * Small models in this file provide the choice, the destination containment and the destination
 * column options. TNToNSession wires one source set, one destination set and an N-to-N map onto a
 * single convert type. The tests cover index mapping over excluded entries, how destination names
 * are checked or created, SameAs, file round trips, and how a load behaves under the two global
 * mode flags.
 */
#include <gtest/gtest.h>

#include "OptionsTestDoubles.h"
#include "QxTestEnv.h"
#include "app/UApp.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UProgrammingError.h"
#include "platform/rtl/UScopeExit.h"
#include "transfer/options/UConvertTypeOptions.h"
#include "transfer/options/UDestSetOptions.h"
#include "transfer/options/UItemMapOptions.h"
#include "transfer/options/USourceSetOptions.h"

using namespace quorlix;
using namespace quorlix::test;

namespace {

// The chosen items are a plain list stored under "Chosen"; pointing the source at an item names it.
class TTestChoice : public TKeyedModel<TTestChoice, TSourceSetChoiceOptions> {
public:
    // The only state this model saves; the "Chosen" key below writes and reads it as comma text.
    TStringList Chosen;
    // Returned by RefreshWhileLoading; one test sets it false to check that a window-mode load
    // skips the refresh.
    bool RefreshOnLoad = true;
    int RefreshCount = 0;
    std::string GetFirstItemName() override { return Chosen.Empty() ? "" : Chosen[0]; }
    int GetItemCount() override { return static_cast<int>(Chosen.Count()); }
    // The index must be a valid position in Chosen; the source set calls this to point its source
    // options at one item.
    void ConfigSourceItem(TSourceOptions& s, int index) override { s.SetItemName(Chosen[index]); }
    int IndexOfItem(const std::string& name) override { return Chosen.IndexOf(name); }
    const TStringList& GetItems() override { return Chosen; }
    std::string GetSetName() override { return "db1"; }
    // NewDestinationsAndFailedChecks expects "t_orders" when the destination column options return
    // "to be created" for "orders".
    std::string GetNewDestItemName(const std::string& s) override { return "t_" + s; }
    bool RefreshWhileLoading() override { return RefreshOnLoad; }
    void Refresh() override { ++RefreshCount; }
    static std::span<const TSessionKey<TTestChoice>> SessionKeys();
    std::string ClassName() const override { return "TTestChoice"; }
};

// Each save writes the whole list as comma text, and each load replaces the list, so a load leaves
// no earlier entries behind.
void SaveChosen(const TTestChoice& o, const TSessionKeyPlace& key) { key.Write(o.Chosen.CommaText()); }
void LoadChosen(TTestChoice& o, const TSessionKeyPlace& key) { o.Chosen.SetCommaText(key.Read()); }
bool SameChosen(const TTestChoice& a, const TTestChoice& b) { return a.Chosen.Equals(b.Chosen); }
// The single key; SameChosen compares the lists entry by entry through Equals.
constexpr TSessionKey<TTestChoice> kTestChoiceKeys[] = {{"Chosen", SaveChosen, LoadChosen, SameChosen}};
std::span<const TSessionKey<TTestChoice>> TTestChoice::SessionKeys() { return kTestChoiceKeys; }

// Stores nothing.
class TTestContain : public TKeyedModel<TTestContain, TDestSetContainOptions> {
public:
    // Records every item handed to ConfigDestItem, in call order, so tests can check what the map
    // passed.
    std::vector<TReferableItems> Configured;
    void ConfigDestItem(TDestOptions& d, const TReferableItems& item) override {
        // The cast holds only because TNToNSession builds the destination set with
        // TTestDestOptions.
        static_cast<TTestDestOptions&>(d).Name = item.DestItemName;
        Configured.push_back(item);
    }
    std::string GetSetName() override { return "schema1"; }
    static std::span<const TSessionKey<TTestContain>> SessionKeys() { return {}; }
    std::string ClassName() const override { return "TTestContain"; }
};

// Destination names come from a fixed list by entry position; a name "bad" fails the check. Stores
// nothing.
class TTestDestColumns : public TKeyedModel<TTestDestColumns, TItemMapDestColumnOptions> {
public:
    // Indexed by entry position; at() throws if a test configures an entry beyond the list.
    std::vector<std::string> DestNames;
    std::vector<std::string> Applied;
    std::string GetDestItemName(int index) override { return DestNames.at(index); }
    std::string CheckDestItem(const std::string& name) override {
        // "bad" is the one name the check rejects; NewDestinationsAndFailedChecks relies on this
        // exception text reaching the caller.
        if (name == "bad") throw Exception("bad name");
        return name;
    }
    void ApplyFieldsMap(const std::string& itemName) override {
        // When set, field mapping fails, so a test can see which error wins after a failed check.
        if (FailApply) throw Exception("no destination field");
        Applied.push_back(itemName);
    }
    bool FailApply = false;
    static std::span<const TSessionKey<TTestDestColumns>> SessionKeys() { return {}; }
    std::string ClassName() const override { return "TTestDestColumns"; }
};

// Type is declared first so its default initializer runs before the constructor body passes
// Type.get() on. Map is declared last, so it is destroyed before the sets whose raw pointers it
// holds.
struct TNToNSession {
    std::unique_ptr<TConvertTypeOptions> Type =
        TConvertTypeOptions::CreateByName("MongoCollectionSetToTableSet");
    std::unique_ptr<TNItemSourceSetOptions> Source;
    std::unique_ptr<TNItemDestSetOptions> Dest;
    std::unique_ptr<TNToNItemMapOptions> Map;

    explicit TNToNSession(std::vector<std::string> chosen) {
        auto choice = std::make_unique<TTestChoice>();
        choice->Chosen.AddStrings(chosen);
        Source = std::make_unique<TNItemSourceSetOptions>(Type.get(), "SetTypeNToN",
                                                          NewModel<TTestSourceOptions>(), std::move(choice));
        Dest = std::make_unique<TNItemDestSetOptions>("Table", NewModel<TTestDestOptions>(),
                                                      std::make_unique<TTestContain>());
        Map = std::make_unique<TNToNItemMapOptions>(Type.get(),
                                                    std::make_unique<TIncludeAllSourceColumnOptions>(),
                                                    std::make_unique<TTestDestColumns>());
        Map->SetSourceSet(Source.get());
        Map->SetDestSet(Dest.get());
        TStringList names;
        names.AddStrings(chosen);
        // Gives the map one entry per chosen name; the tests index Map->Items by these positions.
        Map->SourceColumnOptions()->SetSourceItems(names);
    }
    // These casts hold because the constructor built exactly these concrete option types.
    TTestDestColumns& DestColumns() { return static_cast<TTestDestColumns&>(*Map->DestColumnOptions()); }
    TIncludeAllSourceColumnOptions& SourceColumns() {
        return static_cast<TIncludeAllSourceColumnOptions&>(*Map->SourceColumnOptions());
    }
    TTestContain& Contain() { return static_cast<TTestContain&>(*Dest->ContainOptions()); }
};

// Entries b (1) and d (3) are excluded, leaving included positions 0, 2 and 4. The count is
// therefore 3, included index 2 maps to origin 4, and index 3 is past the count and throws with a
// message naming the call.
TEST(NToNItemMap, IndexesCountOnlyIncludedEntries) {
    TNToNSession s({"a", "b", "c", "d", "e"});
    s.Map->Items[1]->Include = false;
    s.Map->Items[3]->Include = false;
    s.DestColumns().DestNames = {"A", "B", "C", "D", "E"};
    EXPECT_EQ(s.Map->GetItemCount(), 3);
    EXPECT_EQ(s.Map->GetOriginIndex(2), 4);
    try {
        s.Map->GetOriginIndex(3);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "TNToNItemMapOptions.GetOriginIndex(3)");
    }
    // Configuring included index 2 works on entry 4 ("e"): the source points at "e", the
    // destination takes DestNames[4] "E", the containment sees one item, and fields are applied
    // once for "e".
    s.Map->ConfigItem(2);
    EXPECT_EQ(s.Source->SourceOptions()->ItemName, "e");
    EXPECT_EQ(s.Map->Items[4]->DestItemName, "E");
    ASSERT_EQ(s.Contain().Configured.size(), 1u);
    EXPECT_EQ(s.Contain().Configured[0].DestItemName, "E");
    EXPECT_EQ(s.Contain().Configured[0].SourceItemName, "e");  // the source options' table name
    EXPECT_EQ(s.DestColumns().Applied, std::vector<std::string>{"e"});
    TStringList included;
    s.Map->GetIncludedSourceItemNames(included);
    EXPECT_EQ(included.Lines(), (std::vector<std::string>{"a", "c", "e"}));
}

// The three destination names exercise a new destination built from the choice's prefix, a name
// that fails the check, and a chosen item that later disappears.
TEST(NToNItemMap, NewDestinationsAndFailedChecks) {
    TNToNSession s({"orders", "items", "gone"});
    s.DestColumns().DestNames = {"to be created", "bad", "X"};
    s.Map->ConfigItem(0);
    EXPECT_EQ(s.Map->Items[0]->DestItemName, "t_orders");
    s.Map->ConfigItem(1);  // the check fails: logged, the name is used as given
    EXPECT_EQ(s.Map->Items[1]->DestItemName, "bad");
    // When the item then cannot map its fields, its error is the failed check's alone (the check
    // names the table): what failed after it follows from it.
    s.DestColumns().FailApply = true;
    try {
        // The check on "bad" fails again; the expected message shows its error is raised rather
        // than the mapping failure that follows it.
        s.Map->ConfigItem(1);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "bad name");
    }
    s.DestColumns().FailApply = false;
    // "gone" is removed from the choice after the map built its entries, so entry 2 now names an
    // item the choice lacks and its configuration fails with the message below.
    static_cast<TTestChoice*>(s.Source->ChoiceOptions())->Chosen.Delete(2);
    try {
        s.Map->ConfigItem(2);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "gone not exist.");
    }
}

// SameAs compares the map entries and what the source column options save; the cases below also
// show that the comparison is not symmetric.
TEST(NToNItemMap, SameAsComparesEntriesAndSourceColumns) {
    TNToNSession a({"x", "y"}), b({"x", "y"});
    EXPECT_TRUE(a.Map->SameAs(*b.Map));
    // What the source column options save is a change of the map.
    b.SourceColumns().IncludeAllSourceItems = false;
    EXPECT_FALSE(a.Map->SameAs(*b.Map));
    b.SourceColumns().IncludeAllSourceItems = true;
    // a's entries were never configured, so their destination names are empty and match b's "Y";
    // b's "Y" against a's empty name does not match.
    b.Map->Items[1]->DestItemName = "Y";  // an empty destination name matches any
    EXPECT_TRUE(a.Map->SameAs(*b.Map));
    EXPECT_FALSE(b.Map->SameAs(*a.Map));
    // With a different number of entries the maps differ, whatever the entries hold.
    b.Map->Items.pop_back();
    EXPECT_FALSE(a.Map->SameAs(*b.Map));
}

// An N-to-N map refuses a one-item source set with EProgrammingError.
TEST(NToNItemMap, SourceSetMustHoldSeveralItems) {
    TNToNSession s({"x"});
    T1ItemSourceSetOptions one("MongoCollection", NewModel<TTestSourceOptions>());
    EXPECT_THROW(s.Map->SetSourceSet(&one), EProgrammingError);
}

// The file holds entries a and b. After "c" is added to the choice and entry 0 is excluded, the
// load rebuilds three included entries from the choice's current items. "c" is among them, and the
// source column flag comes back true.
TEST(NToNItemMap, LoadRebuildsEntriesFromTheChosenItems) {
    TTempDir dir;
    std::string file = dir.File("s.ula");
    TNToNSession s({"a", "b"});
    s.Map->SaveToFile(file, "Convert");
    static_cast<TTestChoice*>(s.Source->ChoiceOptions())->Chosen.Add("c");
    s.Map->Items[0]->Include = false;
    s.Map->LoadFromFile(file, "Convert");
    ASSERT_EQ(s.Map->Items.size(), 3u);
    EXPECT_TRUE(s.Map->Items[0]->Include);
    EXPECT_TRUE(s.SourceColumns().IncludeAllSourceItems);
    EXPECT_EQ(s.Map->SourceColumnOptions()->GetSourceItemNames().Lines(),
              (std::vector<std::string>{"a", "b", "c"}));
}

// The section exists but has no flag key, so the load sets the flag to true despite the false
// written just before.
TEST(IncludeAllSourceColumnOptions, MissingFlagLoadsTrue) {
    TTempDir dir;
    std::string file = dir.File("s.ula");
    WriteWholeFile(file, "[Convert]\r\n");
    TItemMapItems items;
    TIncludeAllSourceColumnOptions o;
    // The options fill a list they do not own; here a local list that outlives the options.
    o.Items = &items;
    o.IncludeAllSourceItems = false;
    o.LoadFromFile(file, "Convert");
    EXPECT_TRUE(o.IncludeAllSourceItems);
    TStringList three, two;
    three.AddStrings(std::vector<std::string>{"p", "q", "r"});
    two.AddStrings(std::vector<std::string>{"p", "q"});
    // SetSourceItems resizes the list to the names given: three entries, the new ones included,
    // then down to two.
    o.SetSourceItems(three);
    EXPECT_EQ(items.size(), 3u);
    EXPECT_TRUE(items[2]->Include);
    o.SetSourceItems(two);
    EXPECT_EQ(items.size(), 2u);
}

// Each ConfigItem marks the destination as part of an N-to-1 run and sets first/last flags. With 3
// items the pairs read "F-", "--", "-L", giving "F----L"; with 1 item they read "FL".
TEST(NTo1ItemMap, FirstAndLastFlags) {
    auto type = TConvertTypeOptions::CreateByName("MongoCollectionSetToTable");
    for (int count : {3, 1}) {
        auto choice = std::make_unique<TTestChoice>();
        for (int i = 0; i < count; ++i) choice->Chosen.Add("c" + IntToStr(i));
        TNItemSourceSetOptions source(type.get(), "SetTypeNTo1", NewModel<TTestSourceOptions>(),
                                      std::move(choice));
        T1ItemDestSetOptions dest("Table", NewModel<TTestDestOptions>());
        TNTo1ItemMapOptions map;
        map.SetSourceSet(&source);
        map.SetDestSet(&dest);
        // Building the set with "SetTypeNTo1" hands that set type to its source options, and for
        // this convert type the item type comes out as "MongoCollection".
        EXPECT_EQ(source.SourceOptions()->SetType, "SetTypeNTo1");
        EXPECT_EQ(source.ItemType, "MongoCollection");
        std::string flags;
        for (int i = 0; i < map.GetItemCount(); ++i) {
            map.ConfigItem(i);
            EXPECT_EQ(source.SourceOptions()->ItemName, "c" + IntToStr(i));
            EXPECT_TRUE(dest.DestOptions()->PartOfNTo1);
            flags += std::string(dest.DestOptions()->IsFirstItem ? "F" : "-") +
                     (dest.DestOptions()->IsLastItem ? "L" : "-");
        }
        EXPECT_EQ(flags, count == 3 ? "F----L" : "FL");
    }
}

// Restores the two globals the several-item source set reads.
struct TModeGuard {
    // Both flags are set by tests within a single body, so they are put back at scope exit even
    // when an expectation fails.
    TRestoreOnExit<bool> Gui{gGUIMode}, Loading{gSessionLoading};
};

// Without MapColumns=1 the stored Columns and SelectedColumnNames are not applied to the source
// options, and the source takes the first chosen item "a". With MapColumns=1 the one-based "1"
// loads as index 0.
TEST(NItemSourceSet, LoadReadsTheSelectionOnlyWhenTheFileStoresOne) {
    TTempDir dir;
    std::string file = dir.File("s.ula");
    auto type = TConvertTypeOptions::CreateByName("MongoCollectionSetToTableSet");
    WriteWholeFile(file, "[Convert]\r\nChosen=a,b\r\nColumns=1\r\nSelectedColumnNames=x\r\n");
    TNItemSourceSetOptions set(type.get(), "SetTypeNToN", NewModel<TTestSourceOptions>(),
                               std::make_unique<TTestChoice>());
    set.LoadFromFile(file, "Convert");
    EXPECT_EQ(set.GetItemCount(), 2);
    EXPECT_TRUE(set.SourceOptions()->Columns.Empty());
    EXPECT_EQ(set.SourceOptions()->ItemName, "a");

    WriteWholeFile(file, "[Convert]\r\nChosen=a,b\r\nColumns=1\r\nSelectedColumnNames=x\r\nMapColumns=1\r\n");
    set.LoadFromFile(file, "Convert");
    EXPECT_EQ(set.SourceOptions()->Columns.Lines(), std::vector<std::string>{"0"});
}

// In window mode during a session load, with the choice declining refresh, the load reads the
// choice but leaves the source columns empty, and Refresh does not reach the choice. Once loading
// is cleared, the same file fills the selected names and Refresh calls the choice once.
TEST(NItemSourceSet, WindowLoadSkipsSourceOptionsWhenTheChoiceSaysSo) {
    TModeGuard guard;
    TTempDir dir;
    std::string file = dir.File("s.uls");
    WriteWholeFile(file, "[Convert]\r\nChosen=a\r\nColumns=1\r\nSelectedColumnNames=x\r\n");
    auto type = TConvertTypeOptions::CreateByName("MongoCollectionSetToTable");
    auto choice = std::make_unique<TTestChoice>();
    choice->RefreshOnLoad = false;
    // The pointer is kept before ownership moves into set; it stays valid for as long as set
    // lives.
    TTestChoice* c = choice.get();
    TNItemSourceSetOptions set(type.get(), "SetTypeNTo1", NewModel<TTestSourceOptions>(), std::move(choice));
    gGUIMode = true;
    gSessionLoading = true;
    set.LoadFromFile(file, "Convert");
    set.Refresh();
    EXPECT_EQ(c->Chosen.Count(), 1u);
    EXPECT_TRUE(set.SourceOptions()->Columns.Empty());
    EXPECT_EQ(c->RefreshCount, 0);
    gSessionLoading = false;
    set.LoadFromFile(file, "Convert");
    set.Refresh();
    EXPECT_EQ(set.SourceOptions()->SelectedColumnNames.Lines(), std::vector<std::string>{"x"});
    EXPECT_EQ(c->RefreshCount, 1);
}

// A one-item source set round-trips its single source, reports one item, and takes its set name
// from the source's item name. A one-item destination set refreshes its destination once on load,
// even from a file holding only source keys.
TEST(OneItemSets, ForwardToTheirItem) {
    TTempDir dir;
    std::string file = dir.File("s.uld");
    T1ItemSourceSetOptions source("MongoCollection", NewModel<TTestSourceOptions>());
    source.SourceOptions()->SetItemName("people");
    source.SourceOptions()->AddColumn(0, "name");
    source.SaveToFile(file, "Convert");
    T1ItemSourceSetOptions back("MongoCollection", NewModel<TTestSourceOptions>());
    back.LoadFromFile(file, "Convert");
    EXPECT_TRUE(source.SameAs(back));
    EXPECT_EQ(source.GetItemCount(), 1);
    EXPECT_EQ(source.GetSetName(), "Collection: people");

    T1ItemDestSetOptions dest("Table", NewModel<TTestDestOptions>());
    dest.LoadFromFile(file, "Convert");
    EXPECT_EQ(static_cast<TTestDestOptions*>(dest.DestOptions())->RefreshCount, 1);
}

// An empty destination name on the receiver matches b's "b", but not the other way round. Once
// both names are empty, a different Include flag still makes them differ.
TEST(ItemMapItem, EmptyDestinationMatchesAny) {
    TItemMapItem a, b;
    a.SourceItemName = b.SourceItemName = "a";
    b.DestItemName = "b";
    EXPECT_TRUE(a.SameAs(b));
    EXPECT_FALSE(b.SameAs(a));
    b.DestItemName.clear();
    b.Include = false;
    EXPECT_FALSE(a.SameAs(b));
}

}  // namespace
