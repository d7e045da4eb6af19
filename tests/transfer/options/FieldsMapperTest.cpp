// The column-map rules: the default fields map by name, the checks of a map, the table-safe names
// and the automatic column match of the set-target page.
#include <gtest/gtest.h>

#include "OptionsTestDoubles.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/options/UFieldsMapStringTranslator.h"
#include "transfer/options/UFieldsMapper.h"
#include "transfer/options/UJsonSourceOptions.h"

namespace quorlix {
namespace {

TStringList List(std::initializer_list<const char*> items) {
    TStringList l;
    for (const char* i : items) l.Add(i);
    return l;
}

TEST(FieldsMapper, DefaultMapMatchesNamesWithoutLetterCase) {
    auto source = NewModel<test::TTestSourceOptions>();
    source->MetaColumnNames.AddStrings(List({"Name", "AGE", "email"}));
    test::TTestDestOptions dest;
    dest.SourceFieldNames.AddStrings(List({"name", "age", "Phone"}));
    TFieldsMapper mapper;
    mapper.SourceOptions = source.get();
    mapper.DestOptions = &dest;
    mapper.MakeDefaultFieldsMap();
    EXPECT_EQ(mapper.FieldsMap, "-1;Name;name;;0|-1;AGE;age;;0|0;email;;;0");
}

TEST(FieldsMapper, DefaultMapOfNamesWithSeparatorsReadsBack) {
    auto source = NewModel<test::TTestSourceOptions>();
    source->MetaColumnNames.AddStrings(List({"a;b", "c"}));
    test::TTestDestOptions dest;
    dest.SourceFieldNames.AddStrings(List({"A;B"}));
    TFieldsMapper mapper;
    mapper.SourceOptions = source.get();
    mapper.DestOptions = &dest;
    mapper.MakeDefaultFieldsMap();
    TFieldsMapItemInfos infos;
    ParseFieldsMapItemInfos(mapper.FieldsMap, infos);
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0].SourceField, "a;b");
    EXPECT_EQ(infos[0].DestField, "A;B");
    EXPECT_FALSE(infos[1].Include);
}

TEST(FieldsMapper, JsonFileOfAsManyColumnsMapsTheRestByPosition) {
    test::TTestDestOptions dest;
    dest.SourceFieldNames.AddStrings(List({"ID", "Title", "Price"}));
    TFieldsMapper mapper;
    mapper.DestOptions = &dest;
    auto json = NewModel<TJsonSourceOptions>();
    json->MetaColumnNames.AddStrings(List({"id", "name", "cost"}));
    mapper.SourceOptions = json.get();
    mapper.MakeDefaultFieldsMap();
    EXPECT_EQ(mapper.FieldsMap, "-1;id;ID;;0|0;name;;;0|0;cost;;;0|-1;name;Title;;0|-1;cost;Price;;0");
    // Other sources leave unmatched columns out.
    auto other = NewModel<test::TTestSourceOptions>();
    other->MetaColumnNames.AddStrings(List({"id", "name", "cost"}));
    mapper.SourceOptions = other.get();
    mapper.MakeDefaultFieldsMap();
    EXPECT_EQ(mapper.FieldsMap, "-1;id;ID;;0|0;name;;;0|0;cost;;;0");
}

struct TValidateCase {
    const char* Map;
    const char* Message;
};
void PrintTo(const TValidateCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Map); }

class FieldsMapValidate : public ::testing::TestWithParam<TValidateCase> {};

TEST_P(FieldsMapValidate, GivesTheFirstFault) {
    std::string message = "stale";
    TFieldsMapper::Validate(GetParam().Map, message);
    EXPECT_EQ(message, GetParam().Message);
}

INSTANTIATE_TEST_SUITE_P(
    Maps, FieldsMapValidate,
    ::testing::Values(
        TValidateCase{"-1;a;A;;0|-1;b;B;;0", ""},
        TValidateCase{"-1;a;A;;0|-1;b;;;0", "please config field #2"},
        TValidateCase{"0;a;;;0|0;b;;;0", "please select fields"}, TValidateCase{"", "please select fields"},
        TValidateCase{"-1;a;A;;0|0;b;A;;0|-1;c;A;;0",
                      "Destination field #3 should not same as destination field #1 please change it"},
        // Letter case alone does not make two columns.
        TValidateCase{"-1;a;ID;;0|-1;b;id;;0",
                      "Destination field #2 should not same as destination field #1 please change it"}));

TEST(ColumnsMapCheck, CaseMattersOnlyWhenAsked) {
    const std::vector<TColumnMapRow> rows{{true, "ID"}, {false, ""}, {true, "id"}};
    EXPECT_EQ(CheckColumnsMap(rows, false).Fault, TColumnMapFault::None);
    const TColumnMapCheck c = CheckColumnsMap(rows, true);
    EXPECT_EQ(c.Fault, TColumnMapFault::Duplicate);
    EXPECT_EQ(c.Row, 3);
    EXPECT_EQ(c.EarlierRow, 1);
    // The missing destination is reported before any duplicate.
    const TColumnMapCheck m = CheckColumnsMap({{true, "x"}, {true, "x"}, {true, ""}}, false);
    EXPECT_EQ(m.Fault, TColumnMapFault::MissingDest);
    EXPECT_EQ(m.Row, 3);
}

TEST(ColumnMatch, TableSafeNamesThenBlanksThenPosition) {
    EXPECT_EQ(MakeValidTableName(" a.b[c]:d/e\\f(g){h} "), "a_bc_d_e_fgh");
    EXPECT_EQ(
        MatchColumnsToFields(List({"a.b[c]", "order date", "other"}), List({"X", "A_BC", "Order_Date"})),
        (std::vector<int>{1, 2, -1}));
    // Nothing matches by name and the counts agree: by position.
    EXPECT_EQ(MatchColumnsToFields(List({"p", "q"}), List({"x", "y"})), (std::vector<int>{0, 1}));
    EXPECT_EQ(MatchColumnsToFields(List({"p", "q"}), List({"x", "y", "z"})), (std::vector<int>{-1, -1}));
    // One match is enough to keep the others unmatched.
    EXPECT_EQ(MatchColumnsToFields(List({"x", "q"}), List({"x", "y"})), (std::vector<int>{0, -1}));
}

// The match of a collection without a fields map into a table there already.
struct TByNameCase {
    const char* Name;
    std::vector<const char*> Source, Created, Fields;
    std::vector<int> Match;
};
void PrintTo(const TByNameCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Name); }

class ColumnMatchByName : public ::testing::TestWithParam<TByNameCase> {};

TStringList List(const std::vector<const char*>& items) {
    TStringList l;
    for (const char* i : items) l.Add(i);
    return l;
}

TEST_P(ColumnMatchByName, TakesEachFieldOnce) {
    const TByNameCase& c = GetParam();
    EXPECT_EQ(MatchColumnsByName(List(c.Source), List(c.Created), List(c.Fields)), c.Match);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnMatchByName,
    ::testing::Values(
        // A table the session made names a nested field as the table creator does.
        TByNameCase{"CreatedName",
                    {"code", "billing.city"},
                    {"code", "billing_city"},
                    {"billing_city", "code"},
                    {1, 0}},
        // A table made by hand may keep the field's own name.
        TByNameCase{"OwnName", {"a b"}, {"ab"}, {"x", "a b"}, {1}},
        // A target that folds names: "Name" went into "name", the second "name" into "name_2".
        TByNameCase{"FoldedNames", {"Name", "name"}, {"Name", "name_2"}, {"name", "name_2"}, {0, 1}},
        // The exact name wins over one that differs in letter case, whatever comes first.
        TByNameCase{"ExactFirst", {"a", "A"}, {"a", "A_2"}, {"A", "a"}, {1, 0}},
        // A column is never taken twice; a field without one is left out.
        TByNameCase{"NotTwice", {"x", "X", "q"}, {"x", "X_2", "q"}, {"x"}, {0, -1, -1}}),
    [](const ::testing::TestParamInfo<TByNameCase>& info) { return std::string(info.param.Name); });

TEST(ColumnMatch, DefaultTableByNameOrWithUnderscores) {
    const TStringList tables = List({"customers", "Order_Items"});
    EXPECT_EQ(FindDefaultTable(tables, "CUSTOMERS"), 0);
    EXPECT_EQ(FindDefaultTable(tables, "order items"), 1);
    EXPECT_EQ(FindDefaultTable(tables, "orders"), -1);
}

}  // namespace
}  // namespace quorlix
