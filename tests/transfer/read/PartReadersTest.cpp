#include <gtest/gtest.h>

#include "MemoryReader.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/read/UPartColumnDataReader.h"
#include "transfer/read/UPartRowDataReader.h"

namespace quorlix {
namespace {

using test::NumberedRows;
using test::TMemoryReader;

TStringList Lines(const char* commaText) {
    TStringList list;
    list.SetCommaText(commaText);
    return list;
}

TEST(PartColumnDataReader, ExposesTheSelectedColumnsInOrderAndEmptyForMissingOnes) {
    TMemoryReader inner({"a", "b", "c"}, {{"1", "2", "3"}});
    inner.Estimate = true;
    const TStringList columns = Lines("2,-1,0");
    TPartColumnDataReader reader(&inner, &columns);
    reader.Open();
    ASSERT_EQ(reader.GetFieldCount(), 3);
    EXPECT_EQ(reader.GetFieldName(0), "c");
    EXPECT_EQ(reader.GetFieldName(1), "");
    EXPECT_EQ(reader.GetFieldName(2), "a");
    reader.Next();
    EXPECT_EQ(reader.GetValue(0), "3");
    EXPECT_EQ(reader.GetValue(1), "");
    EXPECT_EQ(reader.FilteredValue(1), "");
    EXPECT_EQ(reader.FilteredValue(2), "f:1");  // the inner reader's filtered value
    EXPECT_TRUE(reader.RecordCountIsEstimate());
}

// The views of the row loop give what FilteredValue gives, column by column of the selection; a
// reader without views of its own puts the value into the caller's buffer.
TEST(PartColumnDataReader, ViewsAreTheFilteredValuesOfTheSelectedColumns) {
    TMemoryReader inner({"a", "b", "c"}, {{"1", "2", "3"}, {"4", "5", "6"}});
    const TStringList columns = Lines("2,-1,0");
    TPartColumnDataReader reader(&inner, &columns);
    reader.Open();
    std::string buffer = "earlier value";
    for (const char* row : {"f:3||f:1", "f:6||f:4"}) {
        reader.Next();
        std::string shown;
        for (int i = 0; i < 3; ++i) {
            const std::string_view view = reader.FilteredValueView(i, buffer);
            EXPECT_EQ(view, reader.FilteredValue(i));
            EXPECT_EQ(view.data(), buffer.data());
            shown += (i ? "|" : "") + std::string(view);
        }
        EXPECT_EQ(shown, row);
    }
}

TEST(PartColumnDataReader, FollowsChangesOfTheSelection) {
    TMemoryReader inner({"a", "b"}, {});
    TStringList columns = Lines("0");
    TPartColumnDataReader reader(&inner, &columns);
    EXPECT_EQ(reader.GetFieldName(0), "a");
    columns.SetString(0, "1");
    columns.Add("0");
    EXPECT_EQ(reader.GetFieldCount(), 2);
    EXPECT_EQ(reader.GetFieldName(0), "b");
}

// A selection older than the source's columns is named clearly instead of failing deep inside the
// source with an index error.
TEST(PartColumnDataReader, AnIndexTheSourceDoesNotHaveIsReportedByPosition) {
    TMemoryReader inner({"a", "b"}, {{"1", "2"}});
    const TStringList columns = Lines("1,4,-2");
    TPartColumnDataReader reader(&inner, &columns);
    reader.Open();
    reader.Next();
    EXPECT_EQ(reader.GetValue(0), "2");
    try {
        reader.GetValue(1);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Selected column 2 refers to source column 5, but the source has 2 columns");
    }
    EXPECT_THROW(reader.GetFieldName(2), Exception);
    const TStringList bad = Lines("x");
    TPartColumnDataReader badReader(&inner, &bad);
    EXPECT_THROW(badReader.GetFieldName(0), EConvertError);
}

TEST(PartColumnDataReaderAdapter, ReplacesItsFilterOnEveryWrap) {
    TMemoryReader inner({"a", "b"}, {});
    const TStringList first = Lines("1");
    const TStringList second = Lines("0,1");
    TPartColumnDataReaderAdapter adapter;
    EXPECT_EQ(adapter.Reader(), nullptr);
    TDataReader* one = adapter.Wrap(&inner, &first);
    EXPECT_EQ(one->GetFieldName(0), "b");
    TDataReader* two = adapter.Wrap(&inner, &second);
    EXPECT_EQ(adapter.Reader(), two);
    EXPECT_EQ(two->GetFieldCount(), 2);
    EXPECT_EQ(adapter.Reader()->Inner, &inner);
}

// Drives a reader as the convert item and the row loop do: open, position when the count is above
// 0, then take rows while there are any. Returns the values of column 0 and checks the row numbers.
std::vector<std::string> Drain(TDataReader& reader) {
    reader.Open();
    if (reader.GetRecordCount() > 0) reader.GotoIndex(0);
    std::vector<std::string> values;
    while (reader.HasRow()) {
        reader.Next();
        values.push_back(reader.GetValue(0));
        EXPECT_EQ(reader.GetRecNo(), static_cast<int64_t>(values.size()));
        if (values.size() > 1000) break;  // a broken HasRow never hangs the test
    }
    return values;
}

struct TRangeCase {
    int Rows;
    bool CountKnown;
    int64_t Skip;
    int64_t Load;
    int64_t Count;         // GetRecordCount of the range
    const char* Expected;  // delivered values, comma-separated
};

const TRangeCase kRanges[] = {
    {12, true, 10, 5, 2, "11,12"},
    {12, true, 0, 5, 5, "1,2,3,4,5"},
    {12, true, 3, 4, 4, "4,5,6,7"},
    {12, true, 11, 100, 1, "12"},
    {12, true, 2, 0, 0, ""},
    {12, true, 12, 5, 0, ""},
    {0, true, 0, 5, 0, ""},
    // A source of unknown size (a filtered MongoDB query) is never positioned by the
    // convert item; the range is still honoured and its count stays unknown.
    {12, false, 10, 5, -1, "11,12"},
    {12, false, 3, 4, -1, "4,5,6,7"},
    {12, false, 0, 3, -1, "1,2,3"},
    {12, false, 20, 3, -1, ""},
    {12, false, 2, 0, -1, ""},
};

void PrintTo(const TRangeCase& c, std::ostream* os) {
    *os << c.Rows << " rows" << (c.CountKnown ? "" : " (count unknown)") << ", skip " << c.Skip << ", load "
        << c.Load;
}

class PartRowDataReader : public ::testing::TestWithParam<TRangeCase> {};

TEST_P(PartRowDataReader, DeliversTheRangeWhateverTheSourceSize) {
    const TRangeCase& c = GetParam();
    TMemoryReader inner = NumberedRows(c.Rows);
    inner.CountKnown = c.CountKnown;
    TPartRowDataReader reader(&inner, c.Skip + 1, c.Load);
    EXPECT_EQ(reader.GetRecordCount(), c.Count);
    TStringList expected = Lines(c.Expected);
    EXPECT_EQ(Drain(reader), expected.Lines());
    EXPECT_EQ(reader.GetRecordCount(), c.Count);
}

INSTANTIATE_TEST_SUITE_P(Ranges, PartRowDataReader, ::testing::ValuesIn(kRanges));

TEST(PartRowDataReaderProtocol, PositionsAKnownSourceOnceAndNamesTheAbsoluteRow) {
    TMemoryReader inner = NumberedRows(20);
    inner.Estimate = true;
    TPartRowDataReader reader(&inner, 6, 3);
    EXPECT_EQ(Drain(reader), (std::vector<std::string>{"6", "7", "8"}));
    EXPECT_EQ(inner.Calls, (std::vector<std::string>{"Open", "GotoIndex(5)"}));
    EXPECT_EQ(reader.GetPositionText(), " Row 8");
    EXPECT_TRUE(reader.RecordCountIsEstimate());
    // A second run over the same reader starts again from its first row.
    EXPECT_EQ(Drain(reader), (std::vector<std::string>{"6", "7", "8"}));
}

TEST(PartRowDataReaderProtocol, NoMaxRowsMeansNoRowFromTheStart) {
    TMemoryReader inner = NumberedRows(3);
    TPartRowDataReader reader(&inner, 1, 0);
    reader.Open();
    EXPECT_FALSE(reader.HasRow());
}

}  // namespace
}  // namespace quorlix
