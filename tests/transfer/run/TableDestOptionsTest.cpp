// The settings of the table destinations: "DestFields", the SQL-file target, the item map's
// "TableMaps" and "FieldsMaps" (older forms read, names holding separators kept whole).
#include <gtest/gtest.h>

#include "QxTestEnv.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/base/USessionSettingError.h"
#include "transfer/file/USqlWriter.h"
#include "transfer/options/UDestTableOptions.h"
#include "transfer/options/UItemMapOptions.h"
#include "transfer/options/UTableDestOptions.h"
#include "transfer/options/UTableItemMapDestColumnOptions.h"

namespace quorlix::test {
namespace {

// Each field is rendered as "[name|date format|NULL text]" in FieldNames order. The other two
// parts are looked up by name in DateFormats and NullIfs, and the declared type is left out. For
// example, "b;text;yyyy-mm-dd;N/A" renders as "[b|yyyy-mm-dd|N/A]".
std::string FieldsOf(const TTableDestOptions& d) {
    std::string s;
    for (const std::string& name : d.FieldNames)
        s += "[" + name + "|" + d.DateFormats.Values(name) + "|" + d.NullIfs.Values(name) + "]";
    return s;
}

struct TDestFieldsCase {
    const char* Name;
    const char* Stored;
    const char* Fields;
};

// Lets gtest print a failing case by its Name rather than by its raw bytes.
void PrintTo(const TDestFieldsCase& c, std::ostream* os) { *os << c.Name; }

// Entries are split on "|" and their parts on ";" or ",". With only three parts, the third becomes
// the NULL text and the date format stays empty, so "a;int;-" gives "[a||-]".
const TDestFieldsCase kDestFieldsCases[] = {
    {"FourParts", "a;int;;|b;text;yyyy-mm-dd;N/A", "[a||][b|yyyy-mm-dd|N/A]"},
    {"CommaSeparated", "a,int,yyyy-mm-dd,NULL|b,text,,", "[a|yyyy-mm-dd|NULL][b||]"},
    {"ThreePartsGiveTheNullText", "a;int;-", "[a||-]"},
};

class DestFields : public ::testing::TestWithParam<TDestFieldsCase> {};

// Text loaded through SetDestFieldsText must render exactly as the case's Fields.
TEST_P(DestFields, StoredFormsLoad) {
    auto d = NewModel<TTableDestOptions>();
    d->SetDestFieldsText(GetParam().Stored);
    EXPECT_EQ(FieldsOf(*d), GetParam().Fields);
}

// The name generator turns each case's Name into the test's suffix, so the names must stay unique
// and valid as identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, DestFields, ::testing::ValuesIn(kDestFieldsCases),
                         [](const ::testing::TestParamInfo<TDestFieldsCase>& i) {
                             return std::string(i.param.Name);
                         });

// The message names the entry and the key, and what an entry holds.
TEST(TableDestOptionsTest, TooFewPartsRaise) {
    auto d = NewModel<TTableDestOptions>();
    // "a;b" has only two parts, fewer than the three that the shortest accepted form has. Loading
    // it must raise ESessionSettingError keyed to "DestFields", and if nothing is raised, FAIL
    // reports it.
    try {
        d->SetDestFieldsText("a;b|c");
        FAIL() << "no exception";
    } catch (const ESessionSettingError& e) {
        EXPECT_EQ(e.Key, "DestFields");
        EXPECT_NE(e.Message().find("The entry \"a;b\""), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find("column;declared type;date format;NULL text"), std::string::npos)
            << e.Message();
    }
}

// Column names holding ";", "|" or a leading backslash, and a NULL text with a trailing space,
// must come back unchanged after a save and load. The result is checked both by rendering and by
// SameAs.
TEST(TableDestOptionsTest, NamesWithSeparatorsSurviveTheSessionFile) {
    TTempDir dir;
    const std::string file = dir.File("s.uld");
    auto d = NewModel<TTableDestOptions>();
    d->SetTable("t");
    d->AppendDestItemInfo({"a;b", "", "", false});
    d->AppendDestItemInfo({"c|d", "yyyy-mm-dd hh:nn:ss", "x ", false});
    d->AppendDestItemInfo({"\\e", "", "", false});
    d->SaveToFile(file, "Convert");
    auto loaded = NewModel<TTableDestOptions>();
    loaded->LoadFromFile(file, "Convert");
    EXPECT_EQ(FieldsOf(*loaded), FieldsOf(*d));
    EXPECT_TRUE(loaded->SameAs(*d));
}

// Plain names are stored in the four-part form "name;type;date format;NULL text", with empty parts
// kept as empty slots.
TEST(TableDestOptionsTest, PlainNamesKeepThePlainForm) {
    TTempDir dir;
    const std::string file = dir.File("s.uld");
    auto d = NewModel<TTableDestOptions>();
    d->SetTable("orders");
    d->AppendDestItemInfo({"id", "", "", false});
    d->AppendDestItemInfo({"day", "yyyy-mm-dd", "NULL", false});
    d->SaveToFile(file, "Convert");
    EXPECT_EQ(TIniFile(file).ReadString("Convert", "DestFields", ""), "id;;;|day;;yyyy-mm-dd;NULL");
}

// Without SaveToSqlFile, ConfigDataWriter raises an error naming "SQL File" and leaves no writer
// behind. Once a file is set, the writer is the SQL writer and the item name becomes the file
// path.
TEST(TableDestOptionsTest, SqlFileTargetNeedsAFileName) {
    TTempDir dir;
    auto d = NewModel<TTableDestOptions>();
    d->SetTable("orders");
    d->DestTableOptions().SaveTo = "SQL File";
    try {
        d->ConfigDataWriter();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_NE(e.Message().find("\"SQL File\""), std::string::npos) << e.Message();
    }
    EXPECT_EQ(d->DataWriter(), nullptr);
    d->DestTableOptions().SaveToSqlFile = dir.File("out.sql");
    d->ConfigDataWriter();
    EXPECT_EQ(d->DataWriter(), &d->SqlWriter());
    EXPECT_EQ(d->GetItemName(), dir.File("out.sql"));
}

// The short name is the trimmed table name. The item name carries an empty DB part and gains a
// "schema." prefix once a schema is set. "Struct Only" converts no data, while "Append" does.
TEST(TableDestOptionsTest, NamesAndLoadTypes) {
    auto d = NewModel<TTableDestOptions>();
    d->SetTable(" orders ");
    EXPECT_EQ(d->GetItemShortName(), "orders");
    EXPECT_EQ(d->GetItemName(), "DB: , Table: orders");
    d->SetSchema("sales");
    EXPECT_EQ(d->GetItemName(), "DB: , Table: sales.orders");
    d->SetLoadType("Struct Only");
    EXPECT_FALSE(d->NeedConvertData());
    d->SetLoadType("Append");
    EXPECT_TRUE(d->NeedConvertData());
}

// The item map's keys, with the item list they fill.
class TableMaps : public ::testing::Test {
protected:
    // Map reads and fills the fixture's Items through this pointer, so SetUp must run before any
    // Add or maps-text call.
    void SetUp() override { Map->Items = &Items; }
    void Add(bool include, const std::string& source, const std::string& dest) {
        auto item = std::make_unique<TItemMapItem>();
        item->Include = include;
        item->SourceItemName = source;
        item->DestItemName = dest;
        Items.push_back(std::move(item));
    }
    // Renders each item as "[" followed by "+" for included or "-" for excluded, then
    // "source>dest]".
    std::string ItemsText() const {
        std::string s;
        for (const auto& i : Items)
            s += "[" + std::string(i->Include ? "+" : "-") + i->SourceItemName + ">" + i->DestItemName + "]";
        return s;
    }

    TItemMapItems Items;
    std::unique_ptr<TTableItemMapDestColumnOptions> Map = NewModel<TTableItemMapDestColumnOptions>();
};

// Include is saved as -1 or 0. Loading replaces the list and drops excluded entries, so two items
// come back as one.
TEST_F(TableMaps, ExcludedItemsAreSavedAndDroppedOnLoad) {
    Add(true, "a", "ta");
    Add(false, "b", "tb");
    EXPECT_EQ(Map->GetTableMapsText(), "-1;a;ta|0;b;tb");
    Map->SetTableMapsText(Map->GetTableMapsText());
    EXPECT_EQ(ItemsText(), "[+a>ta]");
}

// The older "#" separator is accepted, and "1" and "True" also count as included. Each load
// replaces the previous items. An include flag that cannot be read, such as "maybe", raises
// EConvertError.
TEST_F(TableMaps, OlderFormsLoad) {
    Map->SetTableMapsText("-1#a#ta|0#b#tb|1#c#tc");
    EXPECT_EQ(ItemsText(), "[+a>ta][+c>tc]");
    Map->SetTableMapsText("True;a;ta");
    EXPECT_EQ(ItemsText(), "[+a>ta]");
    EXPECT_THROW(Map->SetTableMapsText("maybe;a;ta"), EConvertError);
}

// Items are cleared first so that only reloaded entries remain. Source names holding ";" or "|",
// and a target name holding "#", must come back whole.
TEST_F(TableMaps, CollectionNamesWithSeparatorsRoundTrip) {
    Add(true, "odd;name", "odd_name");
    Add(true, "pipe|name", "t#2");
    const std::string text = Map->GetTableMapsText();
    Items.clear();
    Map->SetTableMapsText(text);
    EXPECT_EQ(ItemsText(), "[+odd;name>odd_name][+pipe|name>t#2]");
}

// Field maps keyed by item names holding "," or "=", and values holding a quote, must survive the
// file round trip. Setting an empty map then reads back as empty.
TEST_F(TableMaps, FieldsMapsComeBackWhole) {
    TTempDir dir;
    const std::string file = dir.File("s.ula");
    Map->SetFieldsMap("orders", "-1;id;id;;0|-1;day;day;yyyy-mm-dd hh:nn:ss;0");
    Map->SetFieldsMap("a,b", "-1;x\"y;xy;;0");
    Map->SetFieldsMap("k=v", "-1;k;k;;0");
    Map->SaveToFile(file, "Convert");
    auto loaded = NewModel<TTableItemMapDestColumnOptions>();
    TItemMapItems items;
    loaded->Items = &items;
    loaded->LoadFromFile(file, "Convert");
    EXPECT_EQ(loaded->GetFieldsMap("orders"), "-1;id;id;;0|-1;day;day;yyyy-mm-dd hh:nn:ss;0");
    EXPECT_EQ(loaded->GetFieldsMap("a,b"), "-1;x\"y;xy;;0");
    EXPECT_EQ(loaded->GetFieldsMap("k=v"), "-1;k;k;;0");
    EXPECT_TRUE(loaded->SameAs(*Map));
    Map->SetFieldsMap("orders", "");
    EXPECT_EQ(Map->GetFieldsMap("orders"), "");
}

}  // namespace
}  // namespace quorlix::test
