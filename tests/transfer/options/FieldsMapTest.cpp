/*
 * Tests the fields-map text. Entries are separated by "|", and the parts of an entry by ";":
 * include flag, source field, destination field, date format and numeric flag.
 * ParseFieldsMapItemInfos turns the text into item infos. TFieldsMapStringTranslator writes the
 * map from a source model's column selection and a destination model's item infos, and reads it
 * back into both. EncodeNameList and DecodeNameList escape names that would clash with the
 * separators. The fixture connects the translator to one source double and one destination double.
 */
#include "transfer/options/UFieldsMapStringTranslator.h"

#include <gtest/gtest.h>

#include "OptionsTestDoubles.h"
#include "transfer/base/UDataConvertModel.h"

using namespace quorlix;
using namespace quorlix::test;

namespace {

TEST(ParseFieldsMap, EntriesAndTheirShortForms) {
    // infos starts with three entries, so the checks below show that parsing replaces what was
    // already there.
    TFieldsMapItemInfos infos(3);
    ParseFieldsMapItemInfos("", infos);
    EXPECT_TRUE(infos.empty());
    ParseFieldsMapItemInfos(" \r\n", infos);
    EXPECT_TRUE(infos.empty());

    // Flags accept -1 or True as true and 0 or False as false. An entry may stop after the
    // destination field or after the date format, and the missing parts read as empty or false.
    // Only the last entry's trailing -1 makes it numeric.
    ParseFieldsMapItemInfos("  -1;a b; A | True;b;B;;False|0;c;;|1;d;D;yyyy-mm-dd;-1\r\n", infos);
    ASSERT_EQ(infos.size(), 4u);
    EXPECT_TRUE(infos[0].Include);
    EXPECT_EQ(infos[0].SourceField, "a b");
    EXPECT_EQ(infos[0].DestField, " A");  // blanks around an entry go, inside it they stay
    EXPECT_EQ(infos[0].DateFormat, "");
    EXPECT_FALSE(infos[0].IsNumeric);
    EXPECT_TRUE(infos[1].Include);
    EXPECT_FALSE(infos[1].IsNumeric);
    EXPECT_FALSE(infos[2].Include);
    EXPECT_EQ(infos[3].DateFormat, "yyyy-mm-dd");
    EXPECT_TRUE(infos[3].IsNumeric);
    EXPECT_EQ(infos[3].NullIf, "");
}

TEST(ParseFieldsMap, BadEntriesRaiseNamingTheEntry) {
    TFieldsMapItemInfos infos;
    try {
        // The second entry, "0;b", lacks a destination part, and the error counts entries from 1,
        // so it names "entry 2".
        ParseFieldsMapItemInfos("-1;a;A|0;b", infos);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("entry 2"), std::string::npos) << e.what();
    }
    // A flag that is neither a number nor True or False raises EConvertError, both in the include
    // part and in the numeric part.
    EXPECT_THROW(ParseFieldsMapItemInfos("yes;a;A", infos), EConvertError);
    EXPECT_THROW(ParseFieldsMapItemInfos("-1;a;A;;maybe", infos), EConvertError);
}

class FieldsMapTranslator : public ::testing::Test {
protected:
    // The translator holds only raw pointers; the fixture's unique_ptrs own both models for the
    // whole test.
    void SetUp() override {
        Source = NewModel<TTestSourceOptions>();
        Dest = NewModel<TTestDestOptions>();
        Translator.SourceOptions = Source.get();
        Translator.DestOptions = Dest.get();
    }
    // The source reports names as its meta columns; everything selected and mapped one to one.
    void MapAll(const std::vector<std::string>& names, const std::vector<std::string>& dests) {
        // Replaces the source's meta columns and selects all of them, then replaces the
        // destination's fields with one per name in dests, so position i pairs with position i.
        Source->MetaColumnNames.Clear();
        for (const auto& n : names) Source->MetaColumnNames.Add(n);
        Source->SelectAllColumns();
        Dest->ClearDestItemInfos();
        for (const auto& d : dests) Dest->AddDestItemInfo({d, "", "", false});
    }
    std::unique_ptr<TTestSourceOptions> Source;
    std::unique_ptr<TTestDestOptions> Dest;
    TFieldsMapStringTranslator Translator;
};

TEST_F(FieldsMapTranslator, PlainNamesKeepThePlainForm) {
    MapAll({"_id", "tags", "created"}, {"ID", "TAGS", "CREATED_AT"});
    // Allowing CREATED_AT lets the next Add store a date format on the existing field. The Add of
    // ID after it marks that field numeric, which shows as the trailing -1 of the first entry.
    Dest->Matcher().Allowed = {"CREATED_AT"};
    Dest->AddDestItemInfo({"CREATED_AT", "yyyy-mm-dd hh24:mi:ss", "", false});
    Dest->AddDestItemInfo({"ID", "", "", true});
    EXPECT_EQ(Translator.ToFieldsMapString(),
              "-1;_id;ID;;-1|-1;tags;TAGS;;0|-1;created;CREATED_AT;yyyy-mm-dd hh24:mi:ss;0");

    // Reading the map back: the excluded "tags" drops out of Columns, which keeps source positions
    // 0 and 2, and destination fields are made only for included entries.
    Translator.FromFieldsMapString("-1;_id;ID;;0|0;tags;;;0|-1;created;CREATED_AT;yyyy-mm-dd hh24:mi:ss;0");
    EXPECT_EQ(Source->Columns.Lines(), (std::vector<std::string>{"0", "2"}));
    EXPECT_EQ(Source->SelectedColumnNames.Lines(), (std::vector<std::string>{"_id", "created"}));
    EXPECT_EQ(Dest->FieldNames.Lines(), (std::vector<std::string>{"ID", "CREATED_AT"}));
    EXPECT_EQ(Dest->GetDateFormat(1), "yyyy-mm-dd hh24:mi:ss");
    // Written again, each included column keeps its own destination field.
    EXPECT_EQ(Translator.ToFieldsMapString(),
              "-1;_id;ID;;0|0;tags;;;0|-1;created;CREATED_AT;yyyy-mm-dd hh24:mi:ss;0");
    // A selection in another order pairs by selection position.
    Translator.FromFieldsMapString("");
    // The columns are selected in the order 2, then 0, and are paired with destination fields by
    // selection position: created goes to C and _id goes to I.
    Source->AddColumn(2, "created");
    Source->AddColumn(0, "_id");
    Dest->AddDestItemInfo({"C", "", "", false});
    Dest->AddDestItemInfo({"I", "", "", false});
    EXPECT_EQ(Translator.ToFieldsMapString(), "-1;_id;I;;0|0;tags;;;0|-1;created;C;;0");
    // With fewer destination fields than selected columns, writing the map raises.
    Dest->FieldNames.Delete(1);
    EXPECT_THROW(Translator.ToFieldsMapString(), Exception);
}

TEST_F(FieldsMapTranslator, EmptyMapClearsBothSides) {
    MapAll({"a"}, {"A"});
    Translator.FromFieldsMapString("");
    EXPECT_TRUE(Source->Columns.Empty());
    EXPECT_TRUE(Source->SelectedColumnNames.Empty());
    EXPECT_TRUE(Dest->FieldNames.Empty());
}

TEST_F(FieldsMapTranslator, EntriesSelectByPositionEvenBeyondTheSource) {
    MapAll({"a", "b"}, {"A", "B"});
    // The third entry has no matching source column, but selection follows the entry's position,
    // so column 2 is selected anyway.
    Translator.FromFieldsMapString("0;a;;;0|0;b;;;0|-1;c;C");
    EXPECT_EQ(Source->Columns.Lines(), (std::vector<std::string>{"2"}));
    EXPECT_FALSE(Source->IsColumnSelected(0));
}

TEST_F(FieldsMapTranslator, BadMapLeavesBothSidesAsTheyWere) {
    MapAll({"a", "b"}, {"A", "B"});
    // The second entry fails to parse, and neither side is changed: both keep their two entries.
    EXPECT_THROW(Translator.FromFieldsMapString("-1;a;A|nope;b;B"), EConvertError);
    EXPECT_EQ(Source->Columns.Count(), 2u);
    EXPECT_EQ(Dest->FieldNames.Count(), 2u);
}

// Names holding the separators, quotes, backslashes or line breaks survive a write and a read.
TEST_F(FieldsMapTranslator, AnyCharacterInNamesSurvives) {
    // Each name holds a separator, a quote, a backslash or a line break; "\\" is a name made of a
    // single backslash.
    const std::vector<std::string> names{"a;b",         "c|d",           "e,f", "\"q\"",
                                         "back\\slash", "line\r\nbreak", "x",   "\\"};
    const std::vector<std::string> dests{"A;B", "C|D", "E,F", "'Q'", "B\\S", "L\nB", "X;", "|"};
    MapAll(names, dests);
    Dest->Matcher().Allowed = {"X;"};
    Dest->AddDestItemInfo({"X;", "dd|mm;yy", "", true});
    const std::string text = Translator.ToFieldsMapString();
    // The escaped form starts with a backslash and contains no CR or LF, so it stays on one line
    // of a session file.
    EXPECT_EQ(text[0], '\\');
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);  // fits on one line of a session file

    TFieldsMapItemInfos infos;
    ParseFieldsMapItemInfos(text, infos);
    ASSERT_EQ(infos.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_TRUE(infos[i].Include);
        EXPECT_EQ(infos[i].SourceField, names[i]);
        EXPECT_EQ(infos[i].DestField, dests[i]);
    }
    // The date format holds both separators, yet survives just as the names do.
    EXPECT_EQ(infos[6].DateFormat, "dd|mm;yy");
    EXPECT_TRUE(infos[6].IsNumeric);

    Translator.FromFieldsMapString(text);
    EXPECT_EQ(Source->SelectedColumnNames.Lines(), names);
    EXPECT_EQ(Dest->FieldNames.Lines(), dests);
    // A write, a read and a second write give back identical text.
    EXPECT_EQ(Translator.ToFieldsMapString(), text);
}

// The list stays plain, that is joined with "|", unless a name holds "|", starts with a backslash,
// has a leading or trailing blank, or holds a line break. ";", a backslash inside a name and empty
// names still allow the plain form.
TEST(NameList, PlainUnlessANameNeedsEscaping) {
    struct {
        std::vector<std::string> Names;
        bool Plain;
    } cases[] = {
        {{"a", "b c", "d;e", "f\\g"}, true}, {{"a|b", "c"}, false},    {{"\\lead", "c"}, false},
        {{" lead", "trail "}, false},        {{"line\nbreak"}, false}, {{"a", "", "b"}, true},
    };
    for (const auto& c : cases) {
        TStringList names;
        names.AddStrings(c.Names);
        std::string text = EncodeNameList(names, '|');
        EXPECT_EQ(text == JoinStrings(c.Names, "|"), c.Plain) << text;
        // The encoded text never ends in a blank, even when the last name does.
        EXPECT_NE(text.back(), ' ');
        TStringList back;
        DecodeNameList(text, '|', back);
        EXPECT_EQ(back.Lines(), c.Names) << text;
    }
}

}  // namespace
