/*
 * Tests TStringList as lists of lines, text and settings. Name=value lookups follow the list's
 * case rule, and Text, SetText and the delimited texts must round-trip under each LineBreak,
 * Delimiter and StrictDelimiter setting. Sorted lists apply their duplicate rule on every way a
 * line comes in, and a bad index raises Exception. Files drop a leading UTF-8 mark and name the
 * path on error. A THashedStringList must answer every lookup exactly as a plain list given the
 * same changes.
 */
#include "platform/rtl/UStringList.h"

#include <gtest/gtest.h>

#include "QxTestEnv.h"
#include "platform/rtl/USysUtils.h"

using namespace quorlix;

namespace {

// Returns the lines as a vector, so EXPECT_EQ can compare them with TLines literals and print both
// sides on failure.
std::vector<std::string> LinesOf(const TStringList& l) { return l.Lines(); }
using TLines = std::vector<std::string>;

// SetValue on a name that exists, in any case, rewrites that line where it stands and takes the
// new spelling ("SERVER"). A line without the separator has no name, so IndexOfName misses it and
// Names gives "".
TEST(StringList, NameValueLinesReplaceInPlaceIgnoringCase) {
    TStringList l;
    l.SetValue("Server", "localhost");
    l.SetValue("Port", "5432");
    l.Add("plain line");
    l.SetValue("SERVER", "db.example");  // replaced where it stands
    EXPECT_EQ(LinesOf(l), (TLines{"SERVER=db.example", "Port=5432", "plain line"}));
    EXPECT_EQ(l.Values("server"), "db.example");
    EXPECT_EQ(l.IndexOfName("port"), 1);
    EXPECT_EQ(l.IndexOfName("plain line"), -1);
    EXPECT_EQ(l.Values("missing"), "");
    EXPECT_EQ(l.Names(1), "Port");
    EXPECT_EQ(l.ValueFromIndex(1), "5432");
    EXPECT_EQ(l.Names(2), "");

    l.SetValue("port", "");  // an empty value deletes the line
    EXPECT_EQ(LinesOf(l), (TLines{"SERVER=db.example", "plain line"}));
    l.SetValue("absent", "");
    EXPECT_EQ(l.Count(), 2u);
    l.SetValueFromIndex(0, "x=y");  // only the first "=" separates
    EXPECT_EQ(l.Values("Server"), "x=y");
    l.SetValueFromIndex(0, "");
    EXPECT_EQ(LinesOf(l), (TLines{"plain line"}));

    // The case rule governs IndexOf as well as IndexOfName: "PLAIN LINE" misses while
    // case-sensitive and is found at 0 once the rule is switched back.
    l.SetCaseSensitive(true);
    l.SetValue("Key", "1");
    EXPECT_EQ(l.IndexOfName("KEY"), -1);
    EXPECT_EQ(l.IndexOf("PLAIN LINE"), -1);
    l.SetCaseSensitive(false);
    EXPECT_EQ(l.IndexOf("PLAIN LINE"), 0);
    EXPECT_EQ(l.AddPair("Key", "2"), 2u);  // AddPair does not look for the name
    // Values takes the first line with the name, so "Key=1" at index 1 wins over the appended
    // "Key=2" at index 2.
    EXPECT_EQ(l.Values("key"), "1");
}

TEST(StringList, OtherNameValueSeparator) {
    TStringList l;
    // Only NameValueSeparator splits name from value, so the "=" in "1=2" stays part of the value.
    l.NameValueSeparator = ':';
    l.SetValue("a", "1=2");
    EXPECT_EQ(l[0], "a:1=2");
    EXPECT_EQ(l.Values("A"), "1=2");
}

TEST(StringList, TextUsesTheLineBreak) {
    TStringList l;
    l.AddStrings(TLines{"a", "", "c"});
    EXPECT_EQ(l.Text(), "a\r\n\r\nc\r\n");
    // With the default break every line, the last included, ends in "\r\n". A custom LineBreak is
    // used both for writing Text and for splitting in SetText.
    l.LineBreak = "_|_^_";
    EXPECT_EQ(l.Text(), "a_|_^__|_^_c_|_^_");
    l.SetText("x\r\ny_|_^_z");  // only the line-break text splits
    EXPECT_EQ(LinesOf(l), (TLines{"x\r\ny", "z"}));
    l.SetText("p_|_^_q");
    EXPECT_EQ(LinesOf(l), (TLines{"p", "q"}));
    TStringList empty;
    EXPECT_EQ(empty.Text(), "");
}

struct TSetTextCase {
    const char* Text;
    TLines Lines;
};
// gtest prints a parameter through this overload, so a failing case is named by its escaped Text.
void PrintTo(const TSetTextCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Text); }

class StringListSetText : public ::testing::TestWithParam<TSetTextCase> {};

TEST_P(StringListSetText, SplitsAtEveryLineEnd) {
    TStringList l;
    l.SetText(GetParam().Text);
    EXPECT_EQ(LinesOf(l), GetParam().Lines);
}

// "\r\n", a lone "\n" and a lone "\r" each end one line, so "\n\r" is two ends with an empty line
// between. A final line end adds no empty last line, "" gives no lines, and "\n" gives one empty
// line.
INSTANTIATE_TEST_SUITE_P(Texts, StringListSetText,
                         ::testing::Values(TSetTextCase{"a\r\nb\r\n", {"a", "b"}},
                                           TSetTextCase{"a\nb", {"a", "b"}},
                                           TSetTextCase{"a\rb\r", {"a", "b"}},
                                           TSetTextCase{"a\r\n\r\nb", {"a", "", "b"}},
                                           TSetTextCase{"a\n\rb", {"a", "", "b"}}, TSetTextCase{"", {}},
                                           TSetTextCase{"\n", {""}}, TSetTextCase{"x", {"x"}}));

struct TDelimitedCase {
    TLines Lines;
    char Delimiter;
    bool Strict;
    const char* Text;
};
void PrintTo(const TDelimitedCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Text); }

class StringListDelimited : public ::testing::TestWithParam<TDelimitedCase> {};

// Both lists get the same Delimiter and StrictDelimiter, so writing and reading must be exact
// inverses.
TEST_P(StringListDelimited, RoundTrips) {
    const auto& c = GetParam();
    TStringList l;
    l.Delimiter = c.Delimiter;
    l.StrictDelimiter = c.Strict;
    l.AddStrings(c.Lines);
    EXPECT_EQ(l.DelimitedText(), c.Text);
    TStringList back;
    back.Delimiter = c.Delimiter;
    back.StrictDelimiter = c.Strict;
    back.SetDelimitedText(c.Text);
    EXPECT_EQ(LinesOf(back), c.Lines);
}

// Not strict, an item with a blank is quoted. A quote inside an item is doubled, and a lone empty
// item is written as "\"\"", so it differs from the empty list. Strict, blanks stay unquoted and
// only items holding the delimiter or a quote are quoted. A trailing delimiter stands for a
// trailing empty item.
INSTANTIATE_TEST_SUITE_P(
    Lists, StringListDelimited,
    ::testing::Values(TDelimitedCase{{"a", "b", "c"}, ',', false, "a,b,c"},
                      TDelimitedCase{{"a b", "c"}, ',', false, "\"a b\",c"},
                      TDelimitedCase{{"say \"hi\"", "x,y"}, ',', false, "\"say \"\"hi\"\"\",\"x,y\""},
                      TDelimitedCase{{"", "b", ""}, ',', false, ",b,"},
                      TDelimitedCase{{""}, ',', false, "\"\""}, TDelimitedCase{{}, ',', false, ""},
                      TDelimitedCase{{"a b", " c "}, ';', true, "a b; c "},
                      TDelimitedCase{{"a;b", "q\"", ""}, ';', true, "\"a;b\";\"q\"\"\";"},
                      TDelimitedCase{{"col1", "col 2"}, '|', true, "col1|col 2"}));

TEST(StringList, DelimitedTextParsing) {
    TStringList l;
    l.SetDelimitedText(" a , b\tc ,, ");  // not strict: blanks separate too and are skipped
    // The tab separates b from c, blanks around items are dropped, and the ",, " at the end yields
    // two empty items.
    EXPECT_EQ(LinesOf(l), (TLines{"a", "b", "c", "", ""}));
    l.StrictDelimiter = true;
    l.SetDelimitedText(" a , b");
    EXPECT_EQ(LinesOf(l), (TLines{" a ", " b"}));
    // A quoted item keeps its comma. A quote never closed runs to the end of the text.
    l.SetDelimitedText("\"x,y\",\"unterminated");
    EXPECT_EQ(LinesOf(l), (TLines{"x,y", "unterminated"}));
}

// The comma texts always use a comma, a double quote and blank separation, whatever the list's
// settings say, and leave those settings unchanged. So "c d" splits into two items, while
// DelimitedText writes "a b" unquoted.
TEST(StringList, CommaTextIgnoresTheListSettings) {
    TStringList l;
    l.Delimiter = ';';
    l.QuoteChar = '\'';
    l.StrictDelimiter = true;
    l.SetCommaText("\"a b\",c d");
    EXPECT_EQ(LinesOf(l), (TLines{"a b", "c", "d"}));
    EXPECT_EQ(l.CommaText(), "\"a b\",c,d");
    EXPECT_EQ(l.DelimitedText(), "a b;c;d");
    EXPECT_EQ(l.QuoteChar, '\'');
}

// A sorted list compares ignoring case and by default drops an equal line, keeping the first
// spelling. Add of an equal line returns the existing index. Find reports where "bb" would go,
// index 2 between "b" and "c". Insert is refused because it could break the order.
TEST(StringList, SortedWithDuplicates) {
    TStringList l;
    l.SetSorted(true);
    for (const char* s : {"b", "A", "c", "a", "B"}) l.Add(s);
    EXPECT_EQ(LinesOf(l), (TLines{"A", "b", "c"}));  // dupIgnore, equal ignoring case
    EXPECT_EQ(l.Add("C"), 2u);                       // the existing index
    EXPECT_EQ(l.IndexOf("B"), 1);
    size_t at;
    EXPECT_FALSE(l.Find("bb", at));
    EXPECT_EQ(at, 2u);
    EXPECT_THROW(l.Insert(0, "x"), Exception);

    l.SetText("z\ny\nz\nY");  // loading a sorted list applies its duplicate rule too
    EXPECT_EQ(LinesOf(l), (TLines{"y", "z"}));
    l.SetCommaText("q,p,q");
    EXPECT_EQ(LinesOf(l), (TLines{"p", "q"}));

    // dupAccept keeps both "p". dupError raises on an equal line, whether it comes from Add or
    // from SetText.
    l.Duplicates = TDuplicates::dupAccept;
    l.Add("p");
    EXPECT_EQ(LinesOf(l), (TLines{"p", "p", "q"}));
    l.Duplicates = TDuplicates::dupError;
    EXPECT_THROW(l.Add("Q"), Exception);
    EXPECT_THROW(l.SetText("a\na"), Exception);

    // Case-sensitive sorting orders by byte, so "B" comes before "a" and "b", and "B" and "b" are
    // both kept.
    TStringList cs;
    cs.SetCaseSensitive(true);
    cs.SetSorted(true);
    for (const char* s : {"b", "B", "a"}) cs.Add(s);
    EXPECT_EQ(LinesOf(cs), (TLines{"B", "a", "b"}));
}

// Index 1 is past the end of the one-line list, so each access, change or move there raises.
TEST(StringList, IndexErrorsAreExceptions) {
    TStringList l;
    l.Add("a");
    EXPECT_THROW(l[1], Exception);
    EXPECT_THROW(l.Strings(5), Exception);
    EXPECT_THROW(l.SetString(1, "x"), Exception);
    EXPECT_THROW(l.Delete(1), Exception);
    EXPECT_THROW(l.Names(1), Exception);
    EXPECT_THROW(l.Exchange(0, 1), Exception);
    EXPECT_THROW(l.Move(1, 0), Exception);
    EXPECT_THROW(l.Insert(2, "x"), Exception);
}

TEST(StringList, EditingAndCopies) {
    TStringList l;
    l.AddStrings(TLines{"a", "b", "c", "d"});
    // Trace: a,b,c,d; Move(0,3) gives b,c,d,a; Exchange(0,3) gives a,c,d,b; Insert(1,"x") gives
    // a,x,c,d,b; Delete(2) gives a,x,d,b.
    l.Move(0, 3);
    EXPECT_EQ(LinesOf(l), (TLines{"b", "c", "d", "a"}));
    l.Exchange(0, 3);
    l.Insert(1, "x");
    l.Delete(2);
    EXPECT_EQ(LinesOf(l), (TLines{"a", "x", "d", "b"}));
    l.LineBreak = "_|_^_";
    // The copy takes the lines and LineBreak. Changing it afterwards leaves the original's lines
    // as they were.
    TStringList copy(l);
    EXPECT_TRUE(copy.Equals(l));
    EXPECT_EQ(copy.LineBreak, "_|_^_");
    copy.SetString(0, "changed");
    EXPECT_FALSE(copy.Equals(l));
    EXPECT_EQ(l[0], "a");
}

// Loading skips the UTF-8 mark and accepts "\r\n" or "\n". Saving writes no mark and ends each
// line with "\r\n". A failed open raises EInOutError with the path and the system's error text.
TEST(StringList, FilesSkipTheMarkAndNameTheFileOnError) {
    quorlix::test::TTempDir dir;
    std::string f = dir.File("list.txt");
    quorlix::test::WriteWholeFile(f, "\xEF\xBB\xBFone\r\ntwo\n");
    TStringList l;
    l.LoadFromFile(f);
    EXPECT_EQ(LinesOf(l), (TLines{"one", "two"}));
    l.SaveToFile(f);
    EXPECT_EQ(quorlix::test::ReadWholeFile(f), "one\r\ntwo\r\n");
    try {
        l.LoadFromFile(dir.File("missing.txt"));
        FAIL() << "no exception";
    } catch (const EInOutError& e) {
        EXPECT_NE(e.Message().find(dir.File("missing.txt")), std::string::npos);
        EXPECT_NE(e.Message().find("No such file or directory"), std::string::npos);
    }
    EXPECT_THROW(l.SaveToFile(dir.File("no/such/dir.txt")), EInOutError);
}

// The hashed list must answer exactly like the plain one after every kind of change.
TEST(HashedStringList, LookUpsFollowEveryChange) {
    THashedStringList h;
    TStringList plain;
    // Probes present, absent and case-changed lines and names on both lists after each step.
    auto check = [&](const char* step) {
        for (const char* probe : {"a=1", "A=1", "b=2", "c", "C", "d=4", "x", "b=9"}) {
            EXPECT_EQ(h.IndexOf(probe), plain.IndexOf(probe)) << step << " IndexOf " << probe;
        }
        for (const char* name : {"a", "B", "d", "x", "c"}) {
            EXPECT_EQ(h.IndexOfName(name), plain.IndexOfName(name)) << step << " IndexOfName " << name;
            EXPECT_EQ(h.Values(name), plain.Values(name)) << step << " Values " << name;
        }
    };
    // The hashed list is changed through a TStringList reference, so changes made through the base
    // type must also update its lookups.
    auto both = [&](auto&& f) {
        f(static_cast<TStringList&>(h));
        f(plain);
    };
    both([](TStringList& l) { l.AddStrings(TLines{"a=1", "b=2", "c"}); });
    check("add");
    both([](TStringList& l) { l.Add("B=3"); });  // a second b: the first one still wins
    check("add duplicate name");
    both([](TStringList& l) { l.Delete(0); });
    check("delete");
    both([](TStringList& l) { l.SetString(0, "d=4"); });
    check("set string");
    both([](TStringList& l) { l.SetValue("x", "5"); });
    check("set value");
    both([](TStringList& l) { l.Insert(0, "b=9"); });
    check("insert");
    both([](TStringList& l) { l.Exchange(0, 2); });
    check("exchange");
    both([](TStringList& l) { l.SetValue("b", ""); });
    check("delete by value");
    // After this step "A=1", "C" and "B" must miss in both lists.
    both([](TStringList& l) { l.SetCaseSensitive(true); });
    check("case sensitive");
    both([](TStringList& l) { l.SetText("c\r\na=1"); });
    check("set text");
    both([](TStringList& l) { l.Clear(); });
    check("clear");

    THashedStringList copy;
    h.Add("k=v");
    // Assignment carries the lines and the case rule, so "K" gives the same answer on the copy as
    // on the source.
    copy = h;
    EXPECT_EQ(copy.IndexOfName("k"), 0);
    EXPECT_EQ(copy.IndexOfName("K"), h.IndexOfName("K"));  // the case rule is copied too
}

}  // namespace
