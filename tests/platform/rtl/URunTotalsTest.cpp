#include "platform/rtl/URunTotals.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

using namespace quorlix;

namespace {

// What WriteRunTotals writes, read back through a pipe.
std::string Written(const char* lead) {
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    WriteRunTotals(fds[1], lead);
    ::close(fds[1]);
    std::string text;
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    return text;
}

// Nothing before a run; then the finished items and the current one together, the rows held and
// those not read only when there are any, and a new run from nothing.
TEST(RunTotals, AreTheFinishedItemsAndTheCurrentOne) {
    EXPECT_EQ(Written("Ended"), "");
    StartRunTotals();
    EndItemTotals({100, 2, 0, 0});
    EndItemTotals({7, 0, 1, 0});
    PublishItemTotals({50, 1, 10, 5});
    const std::string doubt =
        " in doubt (sent to the target, their commit not confirmed: the table may hold them or not)";
    EXPECT_EQ(Written("Ended"), "Ended: 157 records committed, 3 failed, 11" + doubt +
                                    ", 5 read and not yet sent (not in the table).\n");
    PublishItemTotals({60, 1, 0, 0});
    EXPECT_EQ(Written("Later"), "Later: 167 records committed, 3 failed, 1" + doubt + ".\n");
    // The rows the sources still hold: of their counts, and of one that gave none.
    PublishItemTotals({60, 1, 0, 0, 40});
    EXPECT_EQ(Written("Stop"),
              "Stop: 167 records committed, 3 failed, 1" + doubt + ", 40 not read from the source.\n");
    PublishItemTotals({60, 1, 0, 0, 40, 1});
    EXPECT_EQ(Written("Stop"), "Stop: 167 records committed, 3 failed, 1" + doubt +
                                   ", 40 and more (how many is not known) not read from the source.\n");
    StartRunTotals();
    EXPECT_EQ(Written("New"), "New: 0 records committed, 0 failed, 0" + doubt + ".\n");
    // A lead too long for the line still gets a line end.
    const std::string lead(2000, 'x');
    const std::string cut = Written(lead.c_str());
    ASSERT_FALSE(cut.empty());
    EXPECT_EQ(cut.back(), '\n');
}

}  // namespace
