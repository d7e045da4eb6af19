#include <gtest/gtest.h>

#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/read/UNTo1DestColumnsAdapter.h"
#include "transfer/read/UNTo1SourceColumnsAdapter.h"

namespace quorlix {
namespace {

TStringList Lines(const char* commaText) {
    TStringList list;
    list.SetCommaText(commaText);
    return list;
}

std::string Comma(const TStringList& list) { return list.CommaText(); }

TEST(AlternateColumnName, StripsOrAddsTheCaretSuffix) {
    const char* const cases[][2] = {{"a^2", "a"}, {"a", "a^1"}, {"a^1^2", "a"}, {"", "^1"}, {"^x", ""}};
    for (const auto& c : cases) EXPECT_EQ(GetAlternateColumnName(c[0]), c[1]) << c[0];
}

// The source options' lists as a several-to-one run keeps them, and the adapter pointed at them.
struct TSourceSide {
    TStringList Meta, Columns, Selected;
    TNTo1SourceColumnsAdapter Adapter;
    TSourceSide() {
        Adapter.Columns = &Columns;
        Adapter.SelectedNames = &Selected;
    }
    // The per-item step: refresh (meta), point the lists, Adapt on item 0 only, point MetaNames, Apply.
    void SelectItem(int index, const char* meta) {
        TStringList fresh = Lines(meta);
        if (index == 0) Adapter.Adapt(fresh);
        Meta = fresh;
        Adapter.MetaNames = &Meta;
        Adapter.Apply();
    }
    void Select(const char* columns, const char* names) {
        Columns = Lines(columns);
        Selected = Lines(names);
    }
};

TEST(NTo1SourceColumnsAdapter, TheFirstItemIsLeftAsSelected) {
    TSourceSide s;
    s.Select("0,2", "a,c");
    s.SelectItem(0, "a,b,c");
    EXPECT_EQ(s.Adapter.Mode, "first");
    EXPECT_FALSE(s.Adapter.KeepSelection);  // 3 columns, 2 selected
    EXPECT_EQ(Comma(s.Columns), "0,2");
    EXPECT_EQ(Comma(s.Selected), "a,c");
}

TEST(NTo1SourceColumnsAdapter, ApplyBeforeAnyAdaptChangesNothing) {
    TSourceSide s;
    s.Select("1", "b");
    s.Meta = Lines("x,y");
    s.Adapter.MetaNames = &s.Meta;
    s.Adapter.Apply();
    EXPECT_EQ(Comma(s.Columns), "1");
    EXPECT_EQ(Comma(s.Selected), "b");
}

// A run selects its first item twice: once while it is set up, once when it starts converting.
TEST(NTo1SourceColumnsAdapter, LaterItemsAreLeftAloneUntilTheFirstItemIsSelectedAgain) {
    TSourceSide s;
    s.Select("0,2", "a,c");
    s.SelectItem(0, "a,b,c");
    s.SelectItem(1, "c,x,b");
    EXPECT_EQ(Comma(s.Columns), "0,2");
}

TEST(NTo1SourceColumnsAdapter, ALaterItemWithOtherColumnsIsMappedByName) {
    TSourceSide s;
    s.Select("0,2", "a,c");
    s.SelectItem(0, "a,b,c");
    s.SelectItem(0, "a,b,c");
    EXPECT_EQ(s.Adapter.Mode, "back");
    EXPECT_FALSE(s.Adapter.KeepSelection);
    EXPECT_EQ(Comma(s.Columns), "0,2");
    // The later item has the first item's columns in another order and lacks "a": every column of
    // the first item is looked up by name.
    s.SelectItem(1, "c,x,b");
    EXPECT_EQ(s.Columns.Lines(), (std::vector<std::string>{"-1", "2", "0"}));
    EXPECT_EQ(s.Selected.Lines(), (std::vector<std::string>{"", "b", "c"}));
}

TEST(NTo1SourceColumnsAdapter, MappingByNameFallsBackToTheAlternateName) {
    TSourceSide s;
    s.Select("0", "a");
    s.SelectItem(0, "a,b");
    s.SelectItem(0, "a,b");
    s.SelectItem(1, "b^1,a^1");
    EXPECT_EQ(Comma(s.Columns), "1,0");
    EXPECT_EQ(Comma(s.Selected), "a,b");
}

TEST(NTo1SourceColumnsAdapter, AllColumnsSelectedStayAllSelectedOnLikeItems) {
    TSourceSide s;
    s.Select("0,1", "a,b");
    s.SelectItem(0, "a,b");
    EXPECT_TRUE(s.Adapter.KeepSelection);
    s.SelectItem(0, "a,b");
    EXPECT_TRUE(s.Adapter.KeepSelection);
    s.Select("1", "b");  // a later item's selection made elsewhere
    s.SelectItem(1, "a,b");
    EXPECT_EQ(Comma(s.Columns), "0,1");
    EXPECT_EQ(Comma(s.Selected), "a,b");
    // An item with more columns than the first: all of its columns.
    s.SelectItem(2, "a,b,c");
    EXPECT_EQ(Comma(s.Columns), "0,1,2");
    EXPECT_EQ(Comma(s.Selected), "a,b,c");
}

TEST(NTo1SourceColumnsAdapter, SelectingTheFirstItemAgainRestoresItsSavedSelection) {
    TSourceSide s;
    s.Select("0,2", "a,c");
    s.SelectItem(0, "a,b,c");
    s.Select("1", "b");  // changed while another item was current
    s.SelectItem(0, "a,b,c");
    EXPECT_EQ(s.Adapter.Mode, "back");
    EXPECT_EQ(Comma(s.Columns), "0,2");
    EXPECT_EQ(Comma(s.Selected), "a,c");
}

TEST(NTo1SourceColumnsAdapter, TheFirstItemWithNewColumnsStartsAgain) {
    TSourceSide s;
    s.Select("0", "a");
    s.SelectItem(0, "a,b");
    s.Select("0,1,2", "a,b,z");
    s.SelectItem(0, "a,b,z");
    EXPECT_EQ(s.Adapter.Mode, "another");
    EXPECT_TRUE(s.Adapter.KeepSelection);
    EXPECT_EQ(Comma(s.Adapter.PreviousNames), "a,b,z");
    EXPECT_EQ(Comma(s.Adapter.SavedColumns), "0,1,2");
}

TEST(NTo1DestColumnsAdapter, MapsLaterItemsOntoTheFirstItemsFields) {
    TStringList mapping;
    TNTo1DestColumnsAdapter adapter;
    adapter.Mapping = &mapping;
    const TStringList dest = Lines("X,Y");
    const TStringList first = Lines("x,y");
    adapter.SetColumnNames(dest, first);
    adapter.ColumnNames = &first;
    adapter.Adapt();
    EXPECT_EQ(Comma(mapping), "0,1");
    const TStringList later = Lines("y,z,X");  // names match without letter case
    adapter.ColumnNames = &later;
    adapter.Adapt();
    EXPECT_EQ(Comma(mapping), "1,-1,0");
    EXPECT_EQ(adapter.PairedField("Y"), "Y");
    EXPECT_EQ(adapter.PairedField("z"), "");
}

TEST(NTo1DestColumnsAdapter, PairsOnlyAsFarAsBothListsGoAndSurviveAnyCharacter) {
    TStringList mapping;
    TNTo1DestColumnsAdapter adapter;
    adapter.Mapping = &mapping;
    TStringList dest;
    dest.Add("F=1");
    dest.Add("G");
    TStringList first;
    first.Add("a=b");
    first.Add("c;d|e");
    first.Add("extra");
    adapter.SetColumnNames(dest, first);
    adapter.ColumnNames = &first;
    adapter.Adapt();
    EXPECT_EQ(mapping.Lines(), (std::vector<std::string>{"0", "1", "-1"}));
    EXPECT_EQ(adapter.PairedField("a=b"), "F=1");
}

TEST(NTo1DestColumnsAdapter, AdaptNeedsItsLists) {
    TNTo1DestColumnsAdapter adapter;
    EXPECT_THROW(adapter.Adapt(), Exception);
}

}  // namespace
}  // namespace quorlix
