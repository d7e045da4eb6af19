/*
 * Tests three read helpers: choosing a separator character from a text, replacing path characters
 * in a name with underscores, and walking down a chain of wrapping readers to the one at the
 * bottom.
 */
#include "transfer/read/UOptionUtils.h"

#include <gtest/gtest.h>

#include "OptionsTestDoubles.h"
#include "transfer/read/UPartColumnDataReader.h"
#include "transfer/read/UPartRowDataReader.h"

using namespace quorlix;
using namespace quorlix::test;

namespace {

TEST(ChooseFreeSeparator, PreferredFirstThenTheFirstOfTheOthers) {
    struct {
        const char* Text;
        char Expected;
    } cases[] = {{"a,b,c", ','}, {"a;b,c", ';'}, {"abc", ';'}, {"a#b*c", '#'}, {"a*b", '*'}, {"", ';'}};
    for (const auto& c : cases) EXPECT_EQ(ChooseFreeSeparator(';', c.Text), c.Expected) << c.Text;
    EXPECT_EQ(ChooseFreeSeparator('|', "a,b"), ',');
}

TEST(MakeFileNameSafe, ReplacesPathCharacters) {
    EXPECT_EQ(MakeFileNameSafe("C:\\x/y"), "C__x_y");
    EXPECT_EQ(MakeFileNameSafe("plain.name"), "plain.name");
}

TEST(GetInnermostReader, DescendsThroughFilters) {
    TMemoryReader reader;
    TStringList columns;
    TPartColumnDataReader columnFilter(&reader, &columns);
    // rowRange wraps columnFilter, which wraps reader, so from every level the descent ends at
    // reader; a plain reader returns itself and null stays null.
    TPartRowDataReader rowRange(&columnFilter, 11, 5);
    EXPECT_EQ(GetInnermostReader(&rowRange), &reader);
    EXPECT_EQ(GetInnermostReader(&columnFilter), &reader);
    EXPECT_EQ(GetInnermostReader(&reader), &reader);
    EXPECT_EQ(GetInnermostReader(nullptr), nullptr);
}

}  // namespace
