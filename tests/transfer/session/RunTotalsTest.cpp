// The run's totals as a value: how items of each end state add up, in the report lines and in the
// counts kept for a stop that cannot wait.
#include <gtest/gtest.h>

#include "transfer/session/URunTotals.h"

namespace quorlix {
namespace {

struct TTotalsCase {
    const char* Name;
    std::vector<TItemResult> Items;
    int ItemCount;
    std::vector<std::string> Lines;
    TRunCounts Counts;
};

void PrintTo(const TTotalsCase& c, std::ostream* os) { *os << c.Name; }

TItemResult Item(TItemEnd end, const std::string& name, TRunCounts counts, int64_t unmatched = -1) {
    return {end, name, counts, unmatched};
}

const std::string kNotRead = " (the items ended before these records of their source were read)";

const TTotalsCase kCases[] = {
    {"OneItemHasNoItemCounts",
     {Item(TItemEnd::Success, "orders", {1000})},
     1,
     {"Total Convert Records: 1000", "End Convert"},
     {1000}},
    {"SecondOfTwoPartly",
     {Item(TItemEnd::Success, "first", {1000}), Item(TItemEnd::Partly, "second", {999, 1})},
     2,
     {"Total Convert Records: 1999", "End Convert", "Total 2 collections", "Converted 2 collections",
      "Succeeded 1 collections", "Failed (partly) 1 collections", "Failed (partly) collections:", "second"},
     {1999, 1}},
    // A failed item's rows are not in the report, but what it committed before it failed is in the
    // counts; so are its failed rows and those in doubt.
    {"FailedItemsCountOnlyInTheCounts",
     {Item(TItemEnd::Unfinished, "a", {700, 0, 0, 0, 300}), Item(TItemEnd::Failed, "b", {40, 2, 5}),
      Item(TItemEnd::Failed, "Item on index: 2", {})},
     3,
     {"Total Convert Records: 700", "Total Records Not Read: 300" + kNotRead, "End Convert",
      "Total 3 collections", "Converted 3 collections", "Succeeded 0 collections",
      "Failed (partly) 3 collections", "Failed (partly) collections:", "a", "b", "Item on index: 2"},
     {740, 2, 5, 0, 300}},
    // A source that failed at its open left its rows not read.
    {"SourceFailedAtItsOpen",
     {Item(TItemEnd::Failed, "a", {0, 0, 0, 0, 500}), Item(TItemEnd::Success, "b", {10})},
     2,
     {"Total Convert Records: 10", "Total Records Not Read: 500" + kNotRead, "End Convert",
      "Total 2 collections", "Converted 2 collections", "Succeeded 1 collections",
      "Failed (partly) 1 collections", "Failed (partly) collections:", "a"},
     {10, 0, 0, 0, 500}},
    // An item whose row loop raised after the error limit left rows of its source unread: they are
    // in the report, so that the report's rows add up to the source's.
    {"FailedItemsRowsNotReadAreReported",
     {Item(TItemEnd::Failed, "a", {40, 51, 0, 0, 909})},
     1,
     {"Total Convert Records: 0", "Total Records Not Read: 909" + kNotRead, "End Convert"},
     {40, 51, 0, 0, 909}},
    // An item a stop kept from its rows did not start; how many rows it left is not known.
    {"StopBeforeAnItemsRows",
     {Item(TItemEnd::Success, "a", {5}), Item(TItemEnd::NotRun, "", {0, 0, 0, 0, 0, 1})},
     3,
     {"Total Convert Records: 5", "Total Records Not Read: 0 and more, how many is not known" + kNotRead,
      "End Convert", "Total 3 collections", "Converted 1 collections", "Succeeded 1 collections",
      "Failed (partly) 0 collections"},
     {5, 0, 0, 0, 0, 1}},
    {"RowsInDoubtAndARestOfUnknownSize",
     {Item(TItemEnd::Partly, "a", {900, 0, 100}), Item(TItemEnd::Unfinished, "b", {10, 0, 0, 0, 40, 1})},
     2,
     {"Total Convert Records: 910",
      "Total Records In Doubt: 100 (their commit got no answer: see the log above and the bad-row file)",
      "Total Records Not Read: 40 and more, how many is not known" + kNotRead, "End Convert",
      "Total 2 collections", "Converted 2 collections", "Succeeded 0 collections",
      "Failed (partly) 2 collections", "Failed (partly) collections:", "a", "b"},
     {910, 0, 100, 0, 40, 1}},
    // Only the items that looked their rows up count in the rows matching no row.
    {"UpdateAndDeleteLookRowsUp",
     {Item(TItemEnd::Success, "a", {10}, 7), Item(TItemEnd::Success, "b", {20}),
      Item(TItemEnd::Partly, "c", {5, 1}, 0)},
     3,
     {"Total Convert Records: 35",
      "Total Records Matching No Row: 7 of 15 (Update and Delete found no row of the table with their key)",
      "End Convert", "Total 3 collections", "Converted 3 collections", "Succeeded 2 collections",
      "Failed (partly) 1 collections", "Failed (partly) collections:", "c"},
     {35, 1}},
};

class RunTotalsValue : public ::testing::TestWithParam<TTotalsCase> {};

TEST_P(RunTotalsValue, AddUpByTheItemsEnds) {
    const TTotalsCase& c = GetParam();
    TRunTotals totals;
    for (const TItemResult& item : c.Items) totals.Add(item);
    EXPECT_EQ(totals.ReportLines(c.ItemCount, "collections"), c.Lines);
    const TRunCounts& n = totals.Counts;
    EXPECT_EQ(std::vector<int64_t>({n.Committed, n.Failed, n.InDoubt, n.Held, n.NotRead, n.NotReadUnknown}),
              std::vector<int64_t>({c.Counts.Committed, c.Counts.Failed, c.Counts.InDoubt, c.Counts.Held,
                                    c.Counts.NotRead, c.Counts.NotReadUnknown}));
}

INSTANTIATE_TEST_SUITE_P(Cases, RunTotalsValue, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TTotalsCase>& i) {
                             return std::string(i.param.Name);
                         });

}  // namespace
}  // namespace quorlix
