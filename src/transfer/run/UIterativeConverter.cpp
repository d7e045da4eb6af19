#include "transfer/run/UIterativeConverter.h"

#include <algorithm>
#include <exception>

#include "app/ULog.h"
#include "platform/dac/UServerWait.h"
#include "platform/rtl/URunTotals.h"
#include "platform/rtl/UStopSignal.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

TIterativeConverter::TIterativeConverter() : OwnedStatus(std::make_unique<TConvertStatus>()) {}

TIterativeConverter::~TIterativeConverter() { Stopped = true; }

bool TIterativeConverter::Execute() {
    TConvertStatus& status = *OwnedStatus;
    std::exception_ptr failure;
    // Cleared before the item's set-up, not after it: the set-up pumps window messages, and a Stop
    // that arrives then must still end the loop before its first row.
    Stopped = false;
    RowsStarted = false;
    RowsCounted = false;
    try {
        status.FireBeforeInit();
        try {
            Init();
        } catch (...) {
            status.FireAfterInit();
            throw;
        }
        status.FireAfterInit();
        if (ShouldSkip()) {
            // Nothing is read: no counts of an earlier item stand for this one.
            status.ClearCounts();
            status.TotalRows = 0;
        } else {
            Prepare();
            RowsStarted = true;
            UnmatchedBase = std::max<int64_t>(0, GetUnmatchedCount());
            ReadUnmatchedRows();
            PublishTotals(false);
            try {
                Loop();
                Finish();
            } catch (...) {
                FinishAfterFailure();
                throw;
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        Close();
    } catch (const std::exception& e) {
        if (!failure) throw;
        // The failure that ended the item is the one to report.
        TLog::Global().Debug(std::string("TIterativeConverter.Close: ") + e.what());
    }
    // A read that the stop ended and that no failure told (the read ahead of the rows, given up
    // when the source was closed) is told here.
    for (const std::string& wait : TakeEndedWaits()) SetErrorText(wait + ".");
    // A failure can end the loop between a row's counts and its progress: the rows a failed batch
    // took back were counted converted at earlier rows and failed now. What the item converted is
    // what it took and did not fail.
    if (RowsStarted && failure)
        status.ConvertedRows = std::max<int64_t>(0, RowsTaken() - status.ErrorCount - status.InDoubtRows);
    if (failure) std::rethrow_exception(failure);
    return true;
}

void TIterativeConverter::Prepare() {
    LoggedErrorCount = 0;
    CalcTotalRows();
    RowsCounted = true;
    OwnedStatus->Start();
}

void TIterativeConverter::Loop() {
    CurrentIndex = 0;
    RowInHand = false;
    LoopStartTime = TConvertStatus::TickCount();
    StepName = "HasNext";
    while (HasNext()) {
        if (ShouldStop()) break;
        StepName = "Next";
        SkipRow = false;
        RowNotTaken = false;
        RowInHand = true;
        Next();
        if (RowNotTaken) {
            // The source ended with a failed read: there is no row to count.
            RowInHand = false;
            continue;
        }
        // A row that could not be read was counted as failed; converting it would write whatever
        // the reader still holds.
        if (!SkipRow) {
            StepName = "ConvertOneRecord";
            PublishTotals(true);
            ConvertOneRecord();
        }
        StepName = "DoAfterConvertSome";
        UpdateProgress(false);
        IncCurrentIndex();
        RowInHand = false;
    }
    AfterLoop();
    // The rows a batch writer held until the end can pass the limit too: the item ends as at a
    // stop before a row.
    if (!Stopped && OwnedStatus->StopMessage.empty()) StopsAtErrorLimit();
}

bool TIterativeConverter::StopsAtErrorLimit() {
    TConvertStatus& status = *OwnedStatus;
    if (ErrorsToAllow <= 0 || status.ErrorCount <= ErrorsToAllow) return false;
    status.StopMessage =
        "Maxinum error count (" + IntToStr(ErrorsToAllow) + ") exceeded. " + UnreadRowsText();
    TLog::Global().Debug(status.StopMessage);
    status.FireStop();
    return true;
}

void TIterativeConverter::UpdateProgress(bool afterLoop) {
    TConvertStatus& status = *OwnedStatus;
    RefreshTotalRows();
    const int64_t handled = afterLoop ? RowsTaken() : CurrentIndex + 1;
    status.ConvertedRows = std::max<int64_t>(0, handled - status.ErrorCount - status.InDoubtRows);
    ReadUnmatchedRows();
    status.FireProgress();
    PublishTotals(false);
}

void TIterativeConverter::ReadUnmatchedRows() {
    const int64_t count = GetUnmatchedCount();
    OwnedStatus->UnmatchedRows = count < 0 ? -1 : std::max<int64_t>(0, count - UnmatchedBase);
}

void TIterativeConverter::PublishTotals(bool rowInHand) {
    const TConvertStatus& status = *OwnedStatus;
    const TUnsettledRows open = GetUnsettledRows();
    TRunCounts item;
    item.Committed = std::max<int64_t>(0, status.ConvertedRows - open.Held - open.Sent);
    item.Failed = status.ErrorCount;
    item.InDoubt = status.InDoubtRows + open.Sent + (rowInHand ? 1 : 0);
    item.Held = open.Held;
    // The rows the source still holds: of its count, or an unknown number while it goes on.
    if (IsTotalRowsUnknown())
        item.NotReadUnknown = 1;
    else
        item.NotRead = std::max<int64_t>(0, status.TotalRows - RowsTaken());
    PublishItemTotals(item);
}

void TIterativeConverter::Finish() {
    if (!Stopped) OwnedStatus->FixTotal();
    OwnedStatus->Finish();
}

std::string TIterativeConverter::UnreadRowsText() {
    int64_t unread = -1;
    try {
        unread = CountRowsLeft();
    } catch (const std::exception& e) {
        // Only the message is at stake.
        TLog::Global().Debug(std::string("Counting the unread rows: ") + e.what());
    }
    OwnedStatus->UnreadRows = unread;
    const std::string& unit = OwnedStatus->RowUnitName;
    if (unread >= 0) return IntToStr(unread) + " " + unit + " of the source were left unread.";
    return "The " + unit + " of the source after the first " + IntToStr(CurrentIndex) +
           " were left unread (how many is not known).";
}

bool TIterativeConverter::ShouldStop() {
    TConvertStatus& status = *OwnedStatus;
    if (Stopped) {
        UnreadRowsText();
        return true;
    }
    if (const int signal = StopSignal()) {
        // A stop asked for from outside (the terminal, a service manager): the rows so far are
        // finished as at the end, and the log says where the run stopped.
        Stopped = true;
        status.StopMessage = "Stopped by " + StopSignalName(signal) + " after " + IntToStr(CurrentIndex) +
                             " " + status.RowUnitName + ". " + UnreadRowsText();
        TLog::Global().Debug(status.StopMessage);
        status.FireStop();
        return true;
    }
    std::string failure = OutputFailure();
    // A log that takes no more lines would leave the rest of the run untold.
    if (failure.empty()) failure = status.LogFailure;
    if (!failure.empty()) {
        // Every later row would fail the same way (and a file must not go on after a gap).
        status.StopMessage = failure + ". " + UnreadRowsText();
        TLog::Global().Debug(status.StopMessage);
        status.FireStop();
        return true;
    }
    if (StopsAtErrorLimit()) return true;
    if (!IsTotalRowsUnknown() && status.TotalRows < CurrentIndex) {
        // The source grew after it was counted. Its rows are read to the end rather than dropped;
        // the count is an estimate from here on, so the total follows the rows converted.
        status.RowCountIsEstimate = true;
        TLog::Global().Debug("The source delivers more rows than the " + IntToStr(status.TotalRows) +
                             " it announced; reading on to its end.");
    }
    return false;
}

void TIterativeConverter::HandleError(const std::string& type, const std::string& message,
                                      const std::string& exceptionMessage) {
    TConvertStatus& status = *OwnedStatus;
    TLogger& log = TLog::Global();
    std::string text = message;
    if (type == "ErrorOnReadValue") {
        status.ErrorCount += 1;
    } else if (type == "ErrorOnWriteRecord") {
        if (status.ErrorCount < 20)
            log.Debug("TConvertItem.ConvertOneRecord DataWriter.Write " + GetPositionText() + ": " +
                      exceptionMessage);
        else if (status.ErrorCount == 20)
            log.Debug("TConvertItem.ConvertOneRecord DataWriter.Write Error Count>20");
        const int64_t inDoubt = GetWriteInDoubtCount();
        status.InDoubtRows += inDoubt;
        status.ErrorCount += GetWriteErrorCount();
    } else {
        // A failure before the row's own error was recorded (the writer refused a new row, ...):
        // the row is lost all the same and counts as failed.
        status.ErrorCount += 1;
        if (text.empty()) text = "Convert Error, at: " + GetPositionText();
    }
    ReportFailure(text, exceptionMessage);
}

void TIterativeConverter::ReportFailure(const std::string& message, const std::string& exceptionMessage) {
    TConvertStatus& status = *OwnedStatus;
    status.ErrorText = message + "\r\n" + exceptionMessage;
    ForgetEndedWaitsTold(exceptionMessage);
    status.FireError();
    if (LoggedErrorCount < 5) {
        TLog::Global().Error(exceptionMessage);
        ++LoggedErrorCount;
    }
}

void TIterativeConverter::SetErrorText(const std::string& message) {
    TConvertStatus& status = *OwnedStatus;
    status.ErrorText = "On data index " + IntToStr(CurrentIndex) + ", " + message;
    ForgetEndedWaitsTold(message);
    status.FireError();
    TLog::Global().Error(message);
}

}  // namespace quorlix
