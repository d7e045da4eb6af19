/*
 * Checks the misc and row-selection options and the set-type name helpers. Loading resets keys
 * absent from the file to their load defaults, and saving keeps 64-bit row counts exactly. The
 * helpers derive an item type and a word for the items from a set type's name.
 */
#include "transfer/options/UConvertMiscOptions.h"

#include <gtest/gtest.h>

#include "QxTestEnv.h"

using namespace quorlix;
using quorlix::test::TTempDir;
using quorlix::test::WriteWholeFile;

namespace {

// A new object starts with ErrorsToAllow at 0, but a load without that key gives 50. A load also
// resets every absent key, so the second load clears the LogFile set by the first.
TEST(ConvertMiscOptions, ErrorsToAllowIsFiftyOnlyWhenTheKeyIsMissing) {
    TTempDir dir;
    std::string file = dir.File("s.uld");
    TConvertMiscOptions fresh;
    EXPECT_EQ(fresh.ErrorsToAllow, 0);  // the default applies to files only

    WriteWholeFile(file, "[Convert]\r\nLogFile=/tmp/x.log\r\n");
    TConvertMiscOptions o;
    o.LoadFromFile(file, "Convert");
    EXPECT_EQ(o.ErrorsToAllow, 50);
    EXPECT_EQ(o.LogFile, "/tmp/x.log");

    WriteWholeFile(file, "[Convert]\r\nErrorsToAllow=0\r\n");
    o.LoadFromFile(file, "Convert");
    EXPECT_EQ(o.ErrorsToAllow, 0);
    EXPECT_EQ(o.LogFile, "");
}

// SkipRows above 2^32 and LoadRows at the int64 maximum come back unchanged from a save and load.
// SameAs compares LoadRowsType with case, so "Part" and "part" differ.
TEST(ConvertRowsSelectOptions, RowRangeIsKeptExactlyBeyondThirtyTwoBits) {
    TTempDir dir;
    std::string file = dir.File("s.uld");
    TConvertRowsSelectOptions o;
    o.LoadRowsType = "Part";
    o.SkipRows = 5000000000LL;
    o.LoadRows = 9223372036854775807LL;
    o.SaveToFile(file, "Convert");
    TConvertRowsSelectOptions back;
    back.LoadFromFile(file, "Convert");
    EXPECT_EQ(back.SkipRows, 5000000000LL);
    EXPECT_EQ(back.LoadRows, 9223372036854775807LL);
    EXPECT_EQ(back.LoadRowsType, "Part");
    EXPECT_TRUE(o.SameAs(back));
    back.LoadRowsType = "part";
    EXPECT_FALSE(o.SameAs(back));
}

// A set-type name with its expected set flag, item type and word for the items.
struct TTypeNameCase {
    const char* Name;
    bool IsSet;
    const char* ItemType;
    const char* Word;
};
void PrintTo(const TTypeNameCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Name); }

class TypeNames : public ::testing::TestWithParam<TTypeNameCase> {};

// Per the cases, only a name ending in "Set", with case, is a set, and its item type is the name
// without "Set". Other names, including "tableset" and the empty name, are not sets and keep their
// name as the item type. IsFileSetType must hold exactly when the word is "files", which includes
// MemcacheKeySet, JsonSet and every name that is not a set.
TEST_P(TypeNames, SetItemTypeAndWord) {
    const auto& c = GetParam();
    EXPECT_EQ(IsSetType(c.Name), c.IsSet);
    EXPECT_EQ(GetSetItemType(c.Name), c.ItemType);
    EXPECT_EQ(GetSetItemsWord(c.Name), c.Word);
    EXPECT_EQ(IsFileSetType(c.Name), std::string(c.Word) == "files");
}

// The empty name gives an empty item type and the word "files", the same as any other name that is
// not a set.
INSTANTIATE_TEST_SUITE_P(All, TypeNames,
                         ::testing::Values(TTypeNameCase{"MongoCollectionSet", true, "MongoCollection",
                                                         "collections"},
                                           TTypeNameCase{"TableSet", true, "Table", "tables"},
                                           TTypeNameCase{"SqlTableSet", true, "SqlTable", "tables"},
                                           TTypeNameCase{"HtmlTableSet", true, "HtmlTable", "html tables"},
                                           TTypeNameCase{"ExcelSheetSet", true, "ExcelSheet", "sheets"},
                                           TTypeNameCase{"RedisHashKeySet", true, "RedisHashKey", "keys"},
                                           TTypeNameCase{"MemcacheKeySet", true, "MemcacheKey", "files"},
                                           TTypeNameCase{"JsonSet", true, "Json", "files"},
                                           TTypeNameCase{"Table", false, "Table", "files"},
                                           TTypeNameCase{"tableset", false, "tableset", "files"},
                                           TTypeNameCase{"", false, "", "files"}));

}  // namespace
