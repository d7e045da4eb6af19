#pragma once
// The row loop of one item. TIterativeConverter holds the generic loop with its stop conditions and
// owns the status object the outputers are bound to; TGridDataConverter (UGridDataConverter.h) runs
// it over the session's convert item. The session executor creates one converter and calls Execute
// once per item.
//
// The loop counts every row: a row is converted, or counted as failed (read, value and write
// failures, and the rows of a failed batch, a failed flush or a failed finish of the writer). The
// status's ConvertedRows plus ErrorCount plus InDoubtRows is the number of rows taken from the
// source (rows in doubt: their commit got no answer); with UnreadRows, the rows it never took, it
// is the source's count. The loop ends when the source is exhausted, on Stop, when more rows
// failed than ErrorsToAllow (0: no limit), when the writer's output or target takes no more rows
// (a script file that could not be written, a table that is gone), or when the run's log takes no
// more lines (its disk is full); the rows left then are UnreadRows.
//
// A read that fails while the source goes on is a row that failed. A read that fails and ends the
// source (the server went away or stopped answering) took no row: the rows the source did not
// deliver are UnreadRows (SourceFailed is set), and the failure is reported, not counted.
// A source that delivers more rows than it announced is read to its end: its count is then taken
// as an estimate, so no row is dropped.
//
// Between rows the loop publishes the run's totals (URunTotals.h): the rows the writer holds or
// has sent without a confirmed commit are not counted as committed there; the row in hand counts
// as in doubt while it is being written. The status's counts at the end of an item that started
// its rows (StartedRows, also after Execute raised) are the item's for the run's totals; the
// session executor adds them to those of the finished items.
//
// Execute is virtual so that a run can be driven by another loop (the executor's tests script one).
// Window thread only; Stop may be called from a handler that runs while the loop pumps messages.
#include <cstdint>
#include <memory>
#include <string>

#include "transfer/base/UDataWriter.h"
#include "transfer/run/UConvertStatus.h"

namespace quorlix {

class TIterativeConverter {
public:
    TIterativeConverter();
    virtual ~TIterativeConverter();
    TIterativeConverter(const TIterativeConverter&) = delete;
    TIterativeConverter& operator=(const TIterativeConverter&) = delete;

    // Tick-counter milliseconds when the row loop began.
    double LoopStartTime = 0;
    // Failed rows an item tolerates; 0 or less: no limit.
    int64_t ErrorsToAllow = 0;
    // Row failures already written to the error log in this item (at most five are).
    int64_t LoggedErrorCount = 0;
    // Rows handled so far in this item (0-based index of the row in hand).
    int64_t CurrentIndex = 0;
    // The step the loop is in ("HasNext", "Next", "ConvertOneRecord", "DoAfterConvertSome"), reported
    // by the executor when an exception escapes the loop.
    std::string StepName;

    // Owned; reused for every item.
    TConvertStatus& Status() { return *OwnedStatus; }

    // Runs one item: before-init, Init, after-init, then (unless skipped) Prepare, the loop and
    // Finish, and always Close. Exceptions of Init, Prepare and the loop's own steps propagate after
    // Close. True when it returns.
    virtual bool Execute();
    void Stop() { Stopped = true; }
    bool IsStopped() const { return Stopped; }
    // The last Execute started the item's rows (Prepare passed): the status's counts are the
    // item's, also when Execute raised.
    bool StartedRows() const { return RowsStarted; }
    // The last Execute counted the item's rows (the status's TotalRows and RowCountIsEstimate are
    // the item's), also when it raised before its rows started.
    bool CountedRows() const { return RowsCounted; }

    // Stop requested (by Stop or by a stop signal, see UStopSignal.h), the error limit passed, the
    // output or target takes no more rows, the run's log takes no more lines (the status's
    // LogFailure) (the stop message, with the rows left unread, is set and OnStop fires; the
    // status's UnreadRows counts those rows).
    bool ShouldStop();
    // More rows failed than ErrorsToAllow allows: the stop message "Maxinum error count (<n>)
    // exceeded. " with the rows left unread, and OnStop; false while the limit holds.
    bool StopsAtErrorLimit();
    // "On data index <n>, <message>" as the status's error text, OnError, and the message on the
    // error log.
    void SetErrorText(const std::string& message);
    // Counts a row failure of the given kind and reports it.
    void HandleError(const std::string& type, const std::string& message,
                     const std::string& exceptionMessage);
    // Reports a failure (ErrorText, OnError, the first five on the error log) without counting it.
    void ReportFailure(const std::string& message, const std::string& exceptionMessage);

protected:
    virtual void Init() {}
    virtual void Prepare();
    virtual void AfterLoop() {}
    virtual void Finish();
    // After Prepare succeeded, when the loop or Finish ended on a failure: what the target holds
    // so far is finished as at a normal end. Its own failures are recorded, never raised.
    virtual void FinishAfterFailure() {}
    virtual void Close() {}
    virtual bool ShouldSkip() { return false; }
    virtual bool HasNext() = 0;
    virtual void Next() = 0;
    virtual void ConvertOneRecord() = 0;
    virtual void IncCurrentIndex() { ++CurrentIndex; }
    virtual bool IsTotalRowsUnknown() { return OwnedStatus->TotalRows == -1; }
    virtual void CalcTotalRows() = 0;
    // A total the source did not know at the start that it knows now (a count taken beside the
    // read) becomes the status's [nothing].
    virtual void RefreshTotalRows() {}
    // Rows a write failure concerns: those of the failed batch for batch writers, else 1 [1].
    virtual int64_t GetWriteErrorCount() { return 1; }
    virtual std::string GetPositionText() { return std::string(); }
    // Rows of the write failure whose commit got no answer [0].
    virtual int64_t GetWriteInDoubtCount() { return 0; }
    // The writer's rows that matched no row of the target, counted since it was opened; -1 when
    // it looks no rows up [-1].
    virtual int64_t GetUnmatchedCount() { return -1; }
    // The writer's rows not yet confirmed by the target [none].
    virtual TUnsettledRows GetUnsettledRows() { return {}; }
    // The source's rows after the row in hand; -1 when unknown [-1].
    virtual int64_t CountRowsLeft() { return -1; }
    // Why the target takes no more rows (a file that could not be written); the loop stops there
    // as at the error limit. Empty while it takes rows [empty].
    virtual std::string OutputFailure() { return std::string(); }
    // The rows left unread into the status's UnreadRows, and "<n> records of the source were left
    // unread." (or that their number is unknown).
    std::string UnreadRowsText();

    // ConvertedRows := rows handled less the failed ones; the rows that matched none; OnProgress;
    // the totals published.
    void UpdateProgress(bool afterLoop);
    void Loop();
    // The status's UnmatchedRows from the writer's count.
    void ReadUnmatchedRows();
    // The item's counts into the run's totals (rowInHand: the row being written counts as in doubt).
    void PublishTotals(bool rowInHand);

    bool Stopped = false;
    // Set by Next when the row could not be read: the loop does not convert it.
    bool SkipRow = false;
    // Set by Next when the read failed and ended the source: no row was taken.
    bool RowNotTaken = false;
    // From Next until the loop moves past the row: a failure that leaves the loop in between (an
    // outputer that cannot write the row's error) leaves the row counted, as failed or converted.
    bool RowInHand = false;
    // The rows taken from the source so far, the row in hand included.
    int64_t RowsTaken() const { return CurrentIndex + (RowInHand ? 1 : 0); }

private:
    std::unique_ptr<TConvertStatus> OwnedStatus;
    // The writer's count of unmatched rows when the item's rows started (a several-to-one writer
    // counts over all items).
    int64_t UnmatchedBase = 0;
    // See StartedRows and CountedRows.
    bool RowsStarted = false;
    bool RowsCounted = false;
};

}  // namespace quorlix
