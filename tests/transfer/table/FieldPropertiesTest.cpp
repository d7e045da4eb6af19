/*
 * Exercises TFieldProperties, the per-table record of column names, kinds, declared types,
 * formats, collations and key text that table structures fill and writers read. Clear resets
 * everything tied to one table but leaves the database type and NodeKinds in place. Column lookups
 * in the name=value lists ignore letter case. FieldTypes is a name-to-type map indexed through
 * SelectedFieldNames. Key text is split against a column list, so a column whose name holds a
 * comma is not broken up.
 */
#include <gtest/gtest.h>

#include "platform/rtl/USysUtils.h"
#include "transfer/table/UFieldProperties.h"

namespace quorlix {
namespace {

TEST(FieldProperties, ClearKeepsTheDatabaseTypeAndNodeKinds) {
    TFieldProperties p;
    // A fresh object has an empty LoadType, and Clear sets it to "Replace", so this checks that
    // the value comes from Clear and not from construction.
    EXPECT_EQ(p.LoadType, "");
    p.DBType = "SQLite";
    p.Schema = "s";
    p.TableName = "t";
    p.PrimaryKey = "id";
    p.LoadType = "Append";
    // Every plain list and every name=value list gets an entry first, so the test shows which ones
    // Clear empties and which one it keeps.
    for (THashedStringList* list :
         {&p.FieldNames, &p.SelectedFieldNames, &p.NumberFields, &p.DateTimeFields, &p.LobFields})
        list->Add("a");
    for (THashedStringList* list :
         {&p.FieldDBTypes, &p.DateFormats, &p.NullValues, &p.Collations, &p.NodeKinds})
        list->SetValue("a", "x");
    p.FieldTypes["a"] = ftString;
    p.Clear();
    EXPECT_EQ(p.LoadType, "Replace");
    EXPECT_EQ(p.DBType, "SQLite");
    EXPECT_EQ(p.Schema + p.TableName + p.PrimaryKey, "");
    for (THashedStringList* list :
         {&p.FieldNames, &p.SelectedFieldNames, &p.NumberFields, &p.DateTimeFields, &p.LobFields,
          &p.FieldDBTypes, &p.DateFormats, &p.NullValues, &p.Collations})
        EXPECT_TRUE(list->Empty());
    EXPECT_TRUE(p.FieldTypes.empty());
    // NodeKinds is left out of the list above because Clear keeps it, so its "a" entry still reads
    // "x".
    EXPECT_EQ(p.NodeKinds.Values("a"), "x");
}

TEST(FieldProperties, KindListsMatchNamesWithoutLetterCase) {
    TFieldProperties p;
    p.NumberFields.Add("Amount");
    p.DateTimeFields.Add("Created");
    p.LobFields.Add("Body");
    EXPECT_TRUE(p.IsNumberField("amount"));
    EXPECT_TRUE(p.IsDateTimeField("CREATED"));
    EXPECT_TRUE(p.IsLobField("body"));
    // "Created" is only in DateTimeFields, so the kind lists do not leak into one another.
    EXPECT_FALSE(p.IsNumberField("Created"));
    EXPECT_TRUE(p.HasLobFields());
    p.LobFields.Clear();
    EXPECT_FALSE(p.HasLobFields());
}

struct TNullCase {
    const char* Name;
    const char* Value;
    bool Expected;
};

TEST(FieldProperties, NullValuesCompareWithoutLetterCaseAndNeedAnEntry) {
    TFieldProperties p;
    p.NullValues.SetValue("a", "N/A");
    // The stored null text matches in any case, but only for a name that has an entry: "b" has
    // none, so nothing is null for it, not even "" or "null".
    const TNullCase cases[] = {
        {"a", "n/a", true}, {"A", "N/A", true},   {"a", "NA", false},
        {"a", "", false},   {"b", "null", false}, {"b", "", false},
    };
    for (const TNullCase& c : cases)
        EXPECT_EQ(p.IsNullValue(c.Name, c.Value), c.Expected) << c.Name << "/" << c.Value;
}

TEST(FieldProperties, UnicodeColumnsByDeclaredType) {
    TFieldProperties p;
    // "ntext2" and "text" fail while "NVARCHAR(20)" passes, so the type is matched by its exact
    // base name before any parenthesis, not by its first letters.
    const char* const cases[][2] = {{"a", "NVARCHAR(20)"}, {"b", "ntext"},  {"c", "nchar(3)"},
                                    {"d", "varchar(20)"},  {"e", "ntext2"}, {"f", "text"}};
    for (const auto& c : cases) p.FieldDBTypes.SetValue(c[0], c[1]);
    EXPECT_TRUE(p.IsUnicodeField("a"));
    EXPECT_TRUE(p.IsUnicodeField("B"));
    EXPECT_TRUE(p.IsUnicodeField("c"));
    EXPECT_FALSE(p.IsUnicodeField("d"));
    EXPECT_FALSE(p.IsUnicodeField("e"));
    EXPECT_FALSE(p.IsUnicodeField("f"));
    EXPECT_FALSE(p.IsUnicodeField("absent"));
    // The name lookup ignores case, but HasFieldDBType compares the declared type text exactly.
    EXPECT_TRUE(p.HasFieldDBType("ntext"));
    EXPECT_FALSE(p.HasFieldDBType("NTEXT"));  // exact
}

TEST(FieldProperties, NationalCollations) {
    TFieldProperties p;
    p.Collations.SetValue("latin", "Latin1_General_CI_AS");
    p.Collations.SetValue("lower", "latin1_general_bin");
    p.Collations.SetValue("other", "Chinese_PRC_CI_AS");
    p.Collations.AddPair("empty", "");
    // Latin1_General collations are not national in either letter case; an empty collation, or a
    // name with no entry, is not national either.
    EXPECT_FALSE(p.IsNationalCollation("latin"));
    EXPECT_FALSE(p.IsNationalCollation("lower"));
    EXPECT_TRUE(p.IsNationalCollation("other"));
    EXPECT_FALSE(p.IsNationalCollation("empty"));
    EXPECT_FALSE(p.IsNationalCollation("none"));
}

TEST(FieldProperties, FieldTypesOfTheSelectedColumns) {
    TFieldProperties p;
    // The selection holds "id" twice (indexes 0 and 2), so five names give five positions.
    p.SelectedFieldNames.SetCommaText("id,name,id,extra,twin");
    p.FieldTypes["id"] = ftInteger;
    p.FieldTypes["id_1"] = ftLargeint;
    p.FieldTypes["name"] = ftWideString;
    p.FieldTypes["Extra"] = ftFloat;  // "extra" in another letter case: the one such entry
    p.FieldTypes["Twin"] = ftFloat;   // case twins: only their exact names tell them apart
    p.FieldTypes["TWIN"] = ftDate;
    EXPECT_EQ(p.GetFieldType(0), ftInteger);
    EXPECT_EQ(p.GetFieldType(1), ftWideString);
    // "extra" has no exact entry, so the lookup falls back to "Extra", the only entry that matches
    // when case is ignored.
    EXPECT_EQ(p.GetFieldType(3), ftFloat);
    // "twin" matches both "Twin" and "TWIN" when case is ignored, so no single type can be chosen
    // and the result is ftUnknown.
    EXPECT_EQ(p.GetFieldType(4), ftUnknown);
    EXPECT_EQ(p.FindFieldType("TWIN"), ftDate);
    // Index 5 is past the last of the five selected names, so the call throws instead of returning
    // a default.
    EXPECT_THROW(p.GetFieldType(5), Exception);
    const auto names = p.GetFieldTypeNames();
    // The second "id" is listed as "id_1" with that entry's type, and the ambiguous "twin" has an
    // empty type.
    EXPECT_EQ(names->Lines(), (std::vector<std::string>{"id=ftInteger", "name=ftWideString",
                                                        "id_1=ftLargeint", "extra=ftFloat", "twin="}));
    p.ResetNumberFormats();
    // One nfUndefined is made per selected name, duplicate included.
    EXPECT_EQ(p.NumberFormats, std::vector<TNumberFormat>(5, nfUndefined));
}

TEST(FieldProperties, HandsTheSampleParserItsLists) {
    TFieldProperties p;
    // The lists are handed over as pointers to this object's own members, so the sample parser
    // writes straight into them. FieldNames is given as the source names and SelectedFieldNames as
    // the parser's field names.
    const TSampleFieldLists lists = p.SampleFieldLists();
    EXPECT_EQ(lists.SourceFieldNames, &p.FieldNames);
    EXPECT_EQ(lists.FieldNames, &p.SelectedFieldNames);
    EXPECT_EQ(lists.NumberFields, &p.NumberFields);
    EXPECT_EQ(lists.DateTimeFields, &p.DateTimeFields);
    EXPECT_EQ(lists.DateFormats, &p.DateFormats);
    EXPECT_EQ(lists.FieldTypes, &p.FieldTypes);
}

// The columns a key text names: one name as it stands, a comma list split and trimmed, and a
// column whose own name holds a comma kept whole.
TEST(FieldProperties, KeyTextNamesItsColumns) {
    TStringList columns;
    // The quotes make "a,b" a single column name that holds a comma.
    columns.SetCommaText("k,k2,\"a,b\"");
    struct TCase {
        const char* Text;
        std::vector<std::string> Names;
    };
    // A text that equals a column name, even in another case ("A,B"), stays whole. "a,b,k" matches
    // no column and is split. A single name is kept untrimmed, while a list is trimmed and loses
    // its empty parts.
    const TCase cases[] = {
        {"k", {"k"}},
        {" k", {" k"}},  // one name is taken exactly as written, as it always was
        {"k,k2", {"k", "k2"}},
        {" k , k2 ,", {"k", "k2"}},
        {"a,b", {"a,b"}},
        {"A,B", {"A,B"}},
        {"a,b,k", {"a", "b", "k"}},
        {"", {}},
        {" ", {}},
    };
    for (const TCase& c : cases) EXPECT_EQ(SplitKeyFieldNames(c.Text, columns), c.Names) << c.Text;
    EXPECT_EQ(JoinKeyFieldNames({"k", "k2"}), "k,k2");
}

TEST(FieldProperties, MissingKeyColumnsAreNamed) {
    TFieldProperties p;
    p.FieldNames.SetCommaText("k,k2,v");
    p.SelectedFieldNames.SetCommaText("k,v");
    TStringList written;
    written.SetCommaText("K,v");
    p.PrimaryKey = "k,k2";
    EXPECT_EQ(p.KeyFieldNames(), (std::vector<std::string>{"k", "k2"}));
    // The lambda gives the missing names, or "(none)" when MissingKeyFields reports that all key
    // columns are present.
    auto missing = [&](const TStringList& columns, bool exactCase) {
        std::string names;
        return p.MissingKeyFields(columns, exactCase, names) ? names : std::string("(none)");
    };
    EXPECT_EQ(missing(p.SelectedFieldNames, false), "k2");
    EXPECT_EQ(missing(written, false), "k2");
    // With exact case, "K" no longer stands for "k", so both key columns are missing; the names
    // are joined with ", ".
    EXPECT_EQ(missing(written, true), "k, k2");
    p.PrimaryKey = "k";
    EXPECT_EQ(missing(p.SelectedFieldNames, true), "(none)");
    // No key at all: the text itself is what is missing.
    p.PrimaryKey = "";
    EXPECT_EQ(missing(p.SelectedFieldNames, false), "");
    p.PrimaryKey = " ";
    // A blank key is not trimmed, so its text is reported exactly as it stands.
    EXPECT_EQ(missing(p.SelectedFieldNames, false), " ");
    EXPECT_EQ(KeyNotInColumnsMessage("pairs", "k2"),
              "Target table \"pairs\" primary key \"k2\" is not in column list.");
}

}  // namespace
}  // namespace quorlix
