/*
 * Tests how the source items option model saves its item list and reads older session keys. The
 * fixture's Load writes a single section and loads it into options that already hold "stale". It
 * then returns the items, so an empty result shows the load replaced the list instead of appending
 * to it.
 */
#include "transfer/options/USourceItemsOptions.h"

#include <gtest/gtest.h>

#include "QxTestEnv.h"

using namespace quorlix;
using quorlix::test::TTempDir;
using quorlix::test::WriteWholeFile;

namespace {

class SourceItems : public ::testing::Test {
protected:
    TTempDir Dir;
    std::string File = Dir.File("s.ula");
    TStringList Load(const std::string& section) {
        WriteWholeFile(File, "[Convert]\r\n" + section);
        TSourceItemsOptions o;
        o.Items.Add("stale");
        o.LoadFromFile(File, "Convert");
        TStringList r;
        r.AddStrings(o.Items);
        return r;
    }
};

// Names with commas, quotes, leading spaces, other separators and tabs come back whole and in
// order. SameAs compares letter case, so "PLAIN" differs from "plain".
TEST_F(SourceItems, NamesWithSeparatorsAndQuotesComeBackWhole) {
    TSourceItemsOptions o;
    TStringList names;
    for (const char* n :
         {"plain", "a,b", "say \"hi\"", " lead", "x y", "semi;colon", "pipe|bar", "tab\tin", "Plain"})
        names.Add(n);
    o.SetItems(names);
    o.SaveToFile(File, "Convert");
    TSourceItemsOptions back;
    back.LoadFromFile(File, "Convert");
    EXPECT_EQ(back.Items.Lines(), names.Lines());
    EXPECT_TRUE(o.SameAs(back));
    back.Items.SetString(0, "PLAIN");
    EXPECT_FALSE(o.SameAs(back));
}

// SelectedItems wins over Tables, which wins over Collections, and quoted names are unquoted; with
// none of these keys the list is empty.
TEST_F(SourceItems, OlderKeysInOrder) {
    EXPECT_EQ(Load("Tables=t1,t2\r\nCollections=c1\r\n").Lines(), (std::vector<std::string>{"t1", "t2"}));
    EXPECT_EQ(Load("Collections=c1,\"c 2\"\r\n").Lines(), (std::vector<std::string>{"c1", "c 2"}));
    EXPECT_EQ(Load("SelectedItems=s\r\nTables=t\r\n").Lines(), (std::vector<std::string>{"s"}));
    EXPECT_TRUE(Load("Other=1\r\n").Empty());
}

// Entries are split by '|' and fields by ';' or '#', with the include flag first. "1", "True" and
// "-1" keep an entry and "0" drops it; a flag that is not boolean throws EConvertError.
TEST_F(SourceItems, OlderTableMapsKeepIncludedEntries) {
    const std::vector<std::string> ac{"a", "c"};
    EXPECT_EQ(Load("TableMaps=1;a;A|0;b;B|True;c;C\r\n").Lines(), ac);
    EXPECT_EQ(Load("TableMaps=1#a#A|0#b#B|-1#c#C\r\n").Lines(), ac);
    EXPECT_THROW(Load("TableMaps=1;a;A|maybe;b;B\r\n"), EConvertError);
}

}  // namespace
