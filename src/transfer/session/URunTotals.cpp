/*
 * Turns an item's end into the listener's word, folds each ended item into the run totals, and
 * writes the closing report from them. Add is called once per item as it ends; ReportLines only
 * reads the totals.
 */
#include "transfer/session/URunTotals.h"

#include <algorithm>

#include "platform/rtl/USysUtils.h"

namespace quorlix {

std::string ItemEndText(TItemEnd end) {
    switch (end) {
        case TItemEnd::Success: return "Success";
        case TItemEnd::Partly: return "Partly";
        case TItemEnd::Unfinished: return "Unfinished";
        case TItemEnd::Failed: return "Failed";
        // NotRun leaves the switch, as any value outside the enum would, and gets the empty text.
        case TItemEnd::NotRun: break;
    }
    return std::string();
}

void TRunTotals::Add(const TItemResult& item) {
    const TRunCounts& c = item.Counts;
    // Counts are added before any end check, so items that did not run and items that failed still
    // add their rows not read.
    Counts = Counts + c;
    if (item.End == TItemEnd::NotRun) return;
    ++StartedItems;
    if (item.End == TItemEnd::Success)
        SucceededItems.Add(item.Name);
    else
        FailedItems.Add(item.Name);
    // Failed items stop here: they count as started and failed, but their committed, in-doubt and
    // lookup rows stay out of the report.
    if (item.End == TItemEnd::Failed) return;
    ConvertedRows += c.Committed;
    InDoubtRows += c.InDoubt;
    if (item.Unmatched >= 0) {
        // -1 means no item has looked rows up yet; max turns that into 0 before adding. Example:
        // -1, then an item committing 50 gives 50, then one committing 30 gives 80.
        LookedUpRows = std::max<int64_t>(0, LookedUpRows) + c.Committed;
        UnmatchedRows += item.Unmatched;
    }
}

std::vector<std::string> TRunTotals::ReportLines(int itemCount, const std::string& word) const {
    std::vector<std::string> lines;
    lines.push_back("Total Convert Records: " + IntToStr(ConvertedRows));
    if (InDoubtRows > 0)
        lines.push_back("Total Records In Doubt: " + IntToStr(InDoubtRows) +
                        " (their commit got no answer: see the log above and the bad-row file)");
    // An unknown count alone still prints the line, as "0 and more".
    if (Counts.NotRead > 0 || Counts.NotReadUnknown != 0)
        lines.push_back("Total Records Not Read: " + IntToStr(Counts.NotRead) +
                        (Counts.NotReadUnknown != 0 ? " and more, how many is not known" : "") +
                        " (the items ended before these records of their source were read)");
    if (LookedUpRows >= 0)
        lines.push_back("Total Records Matching No Row: " + IntToStr(UnmatchedRows) + " of " +
                        IntToStr(LookedUpRows) +
                        " (Update and Delete found no row of the table with their key)");
    lines.push_back("End Convert");
    // A single-item run gets no item counts.
    if (itemCount > 1) {
        const int failed = static_cast<int>(FailedItems.Count());
        lines.push_back("Total " + IntToStr(itemCount) + " " + word);
        lines.push_back("Converted " + IntToStr(StartedItems) + " " + word);
        // Derived from started items minus the failed list: 5 started with 2 failed gives 3;
        // SucceededItems is not read here.
        lines.push_back("Succeeded " + IntToStr(StartedItems - failed) + " " + word);
        lines.push_back("Failed (partly) " + IntToStr(failed) + " " + word);
        if (failed > 0) {
            lines.push_back("Failed (partly) " + word + ":");
            for (const std::string& name : FailedItems) lines.push_back(name);
        }
    }
    return lines;
}

}  // namespace quorlix
