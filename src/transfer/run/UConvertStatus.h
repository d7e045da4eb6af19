#pragma once
// TConvertStatus: the running account of one item's transfer: row counts, times, the last error,
// why the item stopped, and seven events through which the outputers follow the transfer. The row
// loop owns one status for its whole life and reuses it for every item; Start resets what each item
// needs. Events fire on the thread that runs the row loop; a handler may pump window messages.
//
// Times are milliseconds of the monotonic clock (time since system start), as doubles.
#include <cstdint>
#include <functional>
#include <string>

namespace quorlix {

class TConvertStatus;

// An event handler; the sender is the status object. An empty handler is unassigned.
using TConvertStatusEvent = std::function<void(TConvertStatus& sender)>;

class TConvertStatus {
public:
    TConvertStatusEvent OnStart;
    TConvertStatusEvent OnEnd;
    TConvertStatusEvent OnError;
    TConvertStatusEvent OnStop;
    TConvertStatusEvent OnProgress;
    TConvertStatusEvent OnBeforeInit;
    TConvertStatusEvent OnAfterInit;

    // The word for rows in displays; the outputer that binds the events sets it.
    std::string RowUnitName = "records";
    // The source's count is not exact.
    bool RowCountIsEstimate = false;
    // Rows the source announced; -1 when unknown.
    int64_t TotalRows = -1;
    // Rows handled without error.
    int64_t ConvertedRows = 0;
    // Rows counted as failed.
    int64_t ErrorCount = 0;
    // Rows whose commit got no answer (the connection to the target broke): they may or may not
    // be in the target, so they count neither as converted nor as failed.
    int64_t InDoubtRows = 0;
    // Update and Delete: the converted rows whose statement found no row of the table with their
    // key (nothing was updated or deleted for them); -1 when the item's writes look no rows up or
    // the target cannot tell.
    int64_t UnmatchedRows = -1;
    // Rows of the source the item never took because it ended before the source did (Stop, a
    // stop signal, the error limit, a target or output that takes no more rows, a read error that
    // ended the source): neither converted nor failed. 0 when the source was read to its end; -1
    // when rows were left but how many is not known. ConvertedRows + ErrorCount + InDoubtRows +
    // UnreadRows is the source's count.
    int64_t UnreadRows = 0;
    // The source failed while it was read and ended there (a server that went away or stopped
    // answering): the item is not a success even when no row was left.
    bool SourceFailed = false;
    // The item failed as its source was opened (the server went away at the first find, ...):
    // UnreadRows holds the source's count when it had been taken (-1 when not); Init sets it.
    bool SourceOpenFailed = false;
    // When the item began (its source's counts and first documents included), set before Start;
    // 0: Start's own time.
    double ItemStartTime = 0;
    double StartTime = 0;
    double EndTime = 0;
    // Why the loop stopped before the end (the error-limit message).
    std::string StopMessage;
    // Why the run's log takes no more lines ("Cannot write log file ..."), set by the outputer
    // bound to the status; the loop stops at the next row, as when its output takes no more rows.
    // Kept from item to item: it is the run's.
    std::string LogFailure;
    // The last error, for display.
    std::string ErrorText;
    std::string SourceText;
    std::string TargetText;

    // Resets counts (ClearCounts) and texts, takes the start time (ItemStartTime when set, which is
    // cleared) and fires OnStart. TotalRows and RowCountIsEstimate are left as the row loop set them
    // just before.
    void Start();
    // The counts of the item's rows: none converted, failed, in doubt or unread, the source not
    // failed, the rows of the target's own not known.
    void ClearCounts();
    // Takes the end time and fires OnEnd.
    void Finish();
    // Milliseconds since Start (also after Finish).
    double GetElapsed() const;
    // TotalRows := ConvertedRows when an item without errors (or rows in doubt or left unread)
    // converted another number of rows than announced; the rows taken whenever the announced total
    // was an estimate.
    void FixTotal();
    void FireError();
    void FireStop();
    void FireProgress();
    void FireBeforeInit();
    void FireAfterInit();

    // The monotonic clock in milliseconds.
    static double TickCount();

private:
    void Fire(const TConvertStatusEvent& event);
};

}  // namespace quorlix
