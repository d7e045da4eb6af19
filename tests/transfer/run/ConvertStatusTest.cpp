/*
 * Tests for TConvertStatus. They check how FixTotal settles TotalRows from the converted, failed
 * and estimated counts. They check that each Fire call, Start and Finish reach their handler in
 * order, that events with no handler are skipped, and which fields Start clears.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "transfer/run/UConvertStatus.h"

namespace quorlix {
namespace {

// One FixTotal case: the announced total, the counts set before the call, and the TotalRows
// expected afterwards.
struct TFixCase {
    int64_t Total;
    int64_t Converted;
    int64_t Errors;
    bool Estimate;
    int64_t Expected;
};

// gtest uses this to print a failing parameter, for example "100 announced, 40 converted, 2
// errors, estimate".
void PrintTo(const TFixCase& c, std::ostream* os) {
    *os << c.Total << " announced, " << c.Converted << " converted, " << c.Errors << " errors"
        << (c.Estimate ? ", estimate" : "");
}

// clang-format off
const TFixCase kFixCases[] = {
    {100, 97, 3, false, 100},  // failures explain the difference: the announced total stays
    {100, 98, 0, false, 98},   // no failures: what was converted is the total
    {100, 100, 0, false, 100},
    {100, 40, 2, true, 42},  // an estimate is always replaced: by the rows converted and failed
    {100, 140, 0, true, 140},
    {-1, 12, 0, false, 12},
    {-1, 12, 1, false, -1},
};
// clang-format on

class FixTotal : public ::testing::TestWithParam<TFixCase> {};

// The cases show the rule. An estimate becomes converted plus failed rows (40 + 2 = 42). An exact
// total stays when there are errors (100, and also -1). With no errors it becomes the converted
// count (98, or 12 when the total was unknown).
TEST_P(FixTotal, KeepsOrReplacesTheAnnouncedTotal) {
    const TFixCase& c = GetParam();
    TConvertStatus status;
    status.TotalRows = c.Total;
    status.ConvertedRows = c.Converted;
    status.ErrorCount = c.Errors;
    status.RowCountIsEstimate = c.Estimate;
    status.FixTotal();
    EXPECT_EQ(status.TotalRows, c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FixTotal, ::testing::ValuesIn(kFixCases));

TEST(ConvertStatus, EveryEventReachesItsHandlerWithTheStatusAsSender) {
    TConvertStatus status;
    std::vector<std::string> fired;
    // Each handler keeps its name by value and the status by reference, so it can check that the
    // sender is this status object.
    auto bind = [&](TConvertStatusEvent& event, const char* name) {
        event = [&fired, &status, name](TConvertStatus& sender) {
            EXPECT_EQ(&sender, &status);
            fired.push_back(name);
        };
    };
    bind(status.OnBeforeInit, "BeforeInit");
    bind(status.OnAfterInit, "AfterInit");
    bind(status.OnStart, "Start");
    bind(status.OnProgress, "Progress");
    bind(status.OnError, "Error");
    bind(status.OnStop, "Stop");
    bind(status.OnEnd, "End");
    status.FireBeforeInit();
    status.FireAfterInit();
    status.Start();
    status.FireProgress();
    status.FireError();
    status.FireStop();
    status.Finish();
    EXPECT_EQ(fired, (std::vector<std::string>{"BeforeInit", "AfterInit", "Start", "Progress", "Error",
                                               "Stop", "End"}));
}

// With no handler assigned, each call simply returns. Finish still stamps an EndTime no earlier
// than the StartTime from Start.
TEST(ConvertStatus, UnassignedEventsAreSkipped) {
    TConvertStatus status;
    status.FireBeforeInit();
    status.FireAfterInit();
    status.FireProgress();
    status.FireError();
    status.FireStop();
    status.Start();
    status.Finish();
    EXPECT_GE(status.EndTime, status.StartTime);
}

// Start resets the counts and texts of the run before it fires OnStart, so the handler sees
// ConvertedRows already at 0. TotalRows, the estimate flag and SourceText describe the item and
// are kept.
TEST(ConvertStatus, StartResetsTheItemsCountsButNotItsTotal) {
    TConvertStatus status;
    status.TotalRows = 10;
    status.RowCountIsEstimate = true;
    status.ConvertedRows = 7;
    status.ErrorCount = 2;
    status.StopMessage = "stop";
    status.ErrorText = "error";
    status.SourceText = "From Mongo Query: x";
    int64_t convertedAtStart = -1;
    status.OnStart = [&](TConvertStatus& s) { convertedAtStart = s.ConvertedRows; };
    status.Start();
    EXPECT_EQ(convertedAtStart, 0);
    EXPECT_EQ(status.ErrorCount, 0);
    EXPECT_EQ(status.StopMessage, "");
    EXPECT_EQ(status.ErrorText, "");
    EXPECT_EQ(status.TotalRows, 10);
    EXPECT_TRUE(status.RowCountIsEstimate);
    EXPECT_EQ(status.SourceText, "From Mongo Query: x");
    EXPECT_GE(status.GetElapsed(), 0.0);
    EXPECT_GT(status.StartTime, 0.0);
}

}  // namespace
}  // namespace quorlix
