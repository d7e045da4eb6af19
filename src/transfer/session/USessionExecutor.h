#pragma once
// The session executor runs a session: it configures each item in turn, runs the row loop for it,
// decides the item's end state ("Success", "Partly" or "Failed"), reports every step to an outputer
// and, when one is attached, to a per-item listener, and ends with the totals: each item's result
// is added to the run's totals (TRunTotals, transfer/session/URunTotals.h, which tells how the end
// states add up), whose lines end the run's output.
//
// An item is "Success" only when its row loop ran to its end without a counted error, without rows
// in doubt or left unread, without a failure of its source and without being stopped (or it needed
// no rows); rows of Update and Delete that matched no row of the table are converted rows (nothing
// failed), counted apart in the totals. A stop signal (UStopSignal.h) stops the run like Stop; a
// failure of its configuration or row loop makes it "Failed" and the run goes on with the next
// item; the rows it did not read count as not read, also when it failed before its first row
// (its table could not be made, the target could not be prepared or emptied). The finished items' counts of
// the totals are published for a stop that cannot wait (platform/rtl/URunTotals.h) as each item's row loop
// ends. A log that cannot take a line (its disk is full) stops the run as Stop does, at the next row or
// before the next item; Execute then answers false. A run with the window first saves a copy of the session
// as "recent_<time stamp>.<ext>" in the configuration folder.
//
// Window thread only; Stop is called from a handler that runs while the row loop pumps messages
// and only sets flags.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/rtl/UStringList.h"
#include "transfer/session/URunTotals.h"

namespace quorlix {

class TTaskSession;
class TConvertSession;
class TOutputer;
class TConvertOutputer;
class TBatchOutputer;
class TGridDataConverter;

class TSessionExecutor {
public:
    virtual ~TSessionExecutor() = default;

    TTaskSession* Session = nullptr;  // not owned
    TOutputer* Outputer = nullptr;    // not owned
    bool CmdLineMode = false;         // set by the command line, read by nothing here

    virtual void SetSession(TTaskSession* session) { Session = session; }
    // True when the item loop ran to its end.
    virtual bool Execute() = 0;
    virtual void Stop() = 0;
    void SetOutputer(TOutputer* outputer) { Outputer = outputer; }
    void SetCmdLineMode(bool flag) { CmdLineMode = flag; }
};

class TConvertSessionExecutor : public TSessionExecutor {
public:
    // With the program's row loop.
    TConvertSessionExecutor();
    // With the given row loop (a test's or another program's).
    explicit TConvertSessionExecutor(std::unique_ptr<TGridDataConverter> converter);
    ~TConvertSessionExecutor() override;

    bool Stopped = false;
    int ItemCount = 0;
    // The run's totals (URunTotals.h), kept after the run.
    TRunTotals Totals;
    // Of Totals, under the names their readers know: the converted rows of the items that ran
    // their row loop, the items started, and the source names of the items by their end state
    // ("Partly" and "Failed" both in FailedItems), in the order they ended.
    const int64_t& TotalRows = Totals.ConvertedRows;
    const int& StartedItems = Totals.StartedItems;
    const TStringList& FailedItems = Totals.FailedItems;
    const TStringList& SucceededItems = Totals.SucceededItems;
    TConvertSession* ConvertSession = nullptr;    // the session, not owned
    TConvertOutputer* ConvertOutputer = nullptr;  // the outputer, not owned
    TBatchOutputer* Listener = nullptr;           // not owned; may be nullptr
    TGridDataConverter& Converter() { return *OwnedConverter; }

    // session must be a TConvertSession.
    void SetSession(TTaskSession* session) override;
    void SetListener(TBatchOutputer* listener) { Listener = listener; }
    bool Execute() override;
    void Stop() override;
    // The item loop: ConvertOne for each item until the last or a stop.
    virtual void Convert();
    // The outputer's line, then the same text on the global logger (debug); a line the log cannot
    // take is noted, not raised (LogFailed).
    void Output(const std::string& msg);
    // The outputer's log file could not take a line in this run.
    bool LogFailed() const;

    // True after a run in which every item of the session ended as "Success" and the output was
    // closed without an error.
    bool AllItemsSucceeded() const { return Completed && FailedItems.Empty() && StartedItems == ItemCount; }

private:
    // Item index ends the run before it starts: Stop, a log that took no line, a stop signal (which
    // is said, with the items that did not run).
    bool RunStopsBefore(int index, const std::string& word);
    // Configures item index, runs its row loop, decides its end state, tells the listener and
    // adds it to the totals (EndItem). NotRun: a stop came while it was configured.
    TItemResult ConvertOne(int index);
    // The item into the totals and into those kept for a stop that cannot wait.
    void EndItem(const TItemResult& item);
    void HandleItemException(const std::exception& e, const std::string& place);
    // What the rows of an item whose row loop raised became: those it took as the status counts
    // them; before its first row, its whole source not read (FailedItemCounts). UnreadItemCounts:
    // the current item's rows, as its source counts them, not read (of an unknown number when the
    // source cannot tell).
    TRunCounts FailedItemCounts();
    TRunCounts UnreadItemCounts();
    // The item's fields that no column held, named in the output (also after a failed item).
    void ReportUncopiedFields();
    void ReportItemResult(const std::string& state, int64_t rows);
    void DumpRecentSession();

    std::unique_ptr<TGridDataConverter> OwnedConverter;
    bool Completed = false;
};

}  // namespace quorlix
