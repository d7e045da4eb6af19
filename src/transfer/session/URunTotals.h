#pragma once
// TRunTotals: the totals of a session's run as a value. The session executor (USessionExecutor.h)
// adds the result of each item as the item ends (Add) and prints the report lines at the end of the
// run (ReportLines); the same item counts are what the totals kept for a stop that cannot wait
// hold (platform/rtl/URunTotals.h).
//
// How the items add up, by their end state:
// - "Success", "Partly" and "Unfinished" (the item ran its row loop, or needed none): started;
//   their converted rows are "Total Convert Records", their rows in doubt "Total Records In
//   Doubt", their rows not read "Total Records Not Read"; Update and Delete add their converted
//   rows and those that matched no row to "Total Records Matching No Row". "Success" lists the
//   item as succeeded, the other two as failed (partly).
// - "Failed" (its configuration or its row loop raised): started and failed; its converted rows
//   and those in doubt do not count in the report, its rows not read do (those its source left
//   when it failed at its open, or when its row loop raised after its rows had started; its whole
//   source when it failed before its first row: its table could not be made, its target not be
//   prepared or emptied). What it committed before it failed is in Counts all the same: the
//   table holds it.
// - not run (a stop came before its first row): not started; its rows not read, how many is not
//   known.
// Counts adds every item's counts as they are: rows committed, failed, in doubt and not read.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/URunTotals.h"
#include "platform/rtl/UStringList.h"

namespace quorlix {

// How one item of a run ended.
enum class TItemEnd {
    Success,
    // Rows failed or are in doubt; its source was read to its end.
    Partly,
    // Its source was not read to its end (a stop, the error limit, a read error, an output that
    // takes no more rows): "Partly" in the item lists.
    Unfinished,
    Failed,
    // A stop came before its first row.
    NotRun,
};

// The listener's word for an end: "Success", "Partly", "Unfinished", "Failed" (NotRun: empty).
std::string ItemEndText(TItemEnd end);

// One item's result as the totals take it.
struct TItemResult {
    TItemEnd End = TItemEnd::Success;
    // The item's source name, for the item lists.
    std::string Name;
    // What its rows became (Held stays 0: an ended item holds no rows).
    TRunCounts Counts;
    // Update and Delete: its converted rows that matched no row of the table; -1 when it looked no
    // rows up.
    int64_t Unmatched = -1;
};

class TRunTotals {
public:
    // Converted rows of the items that ran their row loop ("Total Convert Records").
    int64_t ConvertedRows = 0;
    // Rows in doubt of those items.
    int64_t InDoubtRows = 0;
    // Items that looked their rows up by key (Update, Delete): their converted rows, and those of
    // them that matched no row of the table; -1 while no item looked rows up.
    int64_t LookedUpRows = -1;
    int64_t UnmatchedRows = 0;
    // Items started (all but those not run), and the source names of the items by their end
    // state ("Partly", "Unfinished" and "Failed" in FailedItems), in the order they ended.
    int StartedItems = 0;
    TStringList FailedItems;
    TStringList SucceededItems;
    // Every item's counts, added as they are (see the top).
    TRunCounts Counts;

    void Add(const TItemResult& item);
    // The lines that end a run of itemCount items (word: the items word of the session,
    // "collections"): "Total Convert Records: <n>", those of the rows in doubt, not read and
    // matching no row when there are any, "End Convert", then, for more than one item, the item
    // counts and the names of the items that failed (partly).
    std::vector<std::string> ReportLines(int itemCount, const std::string& word) const;
};

}  // namespace quorlix
