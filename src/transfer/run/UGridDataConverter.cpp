#include "transfer/run/UGridDataConverter.h"

#include <algorithm>
#include <exception>

#include "app/UAppConfig.h"
#include "app/ULog.h"
#include "platform/dac/UServerWait.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/URunTotals.h"
#include "platform/rtl/UStopSignal.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/run/UConvertItem.h"

namespace quorlix {

bool gNotCreateEmptyExportFile = false;

// ---- TIterativeConverter ----

TIterativeConverter::TIterativeConverter() : OwnedStatus(std::make_unique<TConvertStatus>()) {}

TIterativeConverter::~TIterativeConverter() { Stopped = true; }

bool TIterativeConverter::Execute() {
    TConvertStatus& status = *OwnedStatus;
    std::exception_ptr failure;
    // Cleared before the item's set-up, not after it: the set-up pumps window messages, and a Stop
    // that arrives then must still end the loop before its first row.
    Stopped = false;
    RowsStarted = false;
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
            status.ConvertedRows = 0;
            status.ErrorCount = 0;
            status.TotalRows = 0;
            status.UnmatchedRows = -1;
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
    if (RowsStarted) {
        // The writer is finished (or flushed, for an earlier item of a several-to-one run): what
        // the item converted is committed.
        EndItemTotals({std::max<int64_t>(0, status.ConvertedRows), status.ErrorCount, status.InDoubtRows, 0});
    }
    if (failure) std::rethrow_exception(failure);
    return true;
}

void TIterativeConverter::Prepare() {
    LoggedErrorCount = 0;
    CalcTotalRows();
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
}

void TIterativeConverter::UpdateProgress(bool afterLoop) {
    TConvertStatus& status = *OwnedStatus;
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
    if (const std::string failure = OutputFailure(); !failure.empty()) {
        // Every later row would fail the same way (and a file must not go on after a gap).
        status.StopMessage = failure + ". " + UnreadRowsText();
        TLog::Global().Debug(status.StopMessage);
        status.FireStop();
        return true;
    }
    if (ErrorsToAllow > 0 && status.ErrorCount > ErrorsToAllow) {
        status.StopMessage =
            "Maxinum error count (" + IntToStr(ErrorsToAllow) + ") exceeded. " + UnreadRowsText();
        TLog::Global().Debug(status.StopMessage);
        status.FireStop();
        return true;
    }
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

// ---- TGridDataConverter ----

TConvertItem& TGridDataConverter::Item() {
    if (!ConvertItem) throw Exception("TGridDataConverter: no convert item");
    return *ConvertItem;
}

void TGridDataConverter::Init() {
    TLog::Global().Debug("TGridDataConverter.Init ConvertItem.Init");
    TConvertItem& item = Item();
    item.Init();
    ErrorsToAllow = item.GetErrorsToAllow();
    Status().SourceText = item.GetSourceText();
    Status().TargetText = item.GetTargetText();
}

void TGridDataConverter::Prepare() {
    SourceEnded = false;
    WriterOpen = false;
    TIterativeConverter::Prepare();
    try {
        Item().StartConvert();
    } catch (const std::exception& e) {
        SetErrorText(e.what());
        throw;
    }
    WriterOpen = true;
}

void TGridDataConverter::AfterLoop() {
    TConvertItem& item = Item();
    if (!item.IsBatchWrite()) return;
    try {
        item.Flush();
    } catch (const std::exception& e) {
        HandleError(item.ErrorType, item.ErrorMessage, e.what());
    }
    UpdateProgress(true);
}

void TGridDataConverter::Finish() {
    TConvertItem& item = Item();
    TConvertStatus& status = Status();
    WriterOpen = false;
    try {
        item.EndConvert();
    } catch (const std::exception& e) {
        // The writer could not finish (a failed final commit): the rows it concerns are failed rows,
        // so the item never stands as converted.
        int64_t inDoubt = 0;
        const int64_t rows = item.RecordFinishFailure(e.what(), inDoubt);
        status.ErrorCount += rows;
        status.InDoubtRows += inDoubt;
        status.ConvertedRows = std::max<int64_t>(0, RowsTaken() - status.ErrorCount - status.InDoubtRows);
        ReadUnmatchedRows();
        SetErrorText(e.what());
        ReportBadFile();
        return;
    }
    // The rows committed at the end count too.
    ReadUnmatchedRows();
    CountUnreadRows();
    ReportBadFile();
    TIterativeConverter::Finish();
}

void TGridDataConverter::ReportBadFile() {
    TConvertItem& item = Item();
    item.FlushBadFile();
    const std::string badFile = item.GetBadFileMessage();
    if (!badFile.empty()) SetErrorText(badFile);
}

void TGridDataConverter::FinishAfterFailure() {
    // The loop ended on a failure (the item fails with it): the rows written so far are flushed
    // and committed as at a normal end, so that the rows counted converted are in the target and
    // no transaction is left open for the items after this one.
    if (!WriterOpen) return;
    WriterOpen = false;
    TConvertItem& item = Item();
    TConvertStatus& status = Status();
    try {
        AfterLoop();  // records a failed flush itself
    } catch (const std::exception& e) {
        TLog::Global().Error(std::string("Flushing the target after the item failed: ") + e.what());
    }
    try {
        item.EndConvert();
    } catch (const std::exception& e) {
        int64_t inDoubt = 0;
        status.ErrorCount += item.RecordFinishFailure(e.what(), inDoubt);
        status.InDoubtRows += inDoubt;
        status.ConvertedRows = std::max<int64_t>(0, RowsTaken() - status.ErrorCount - status.InDoubtRows);
        TLog::Global().Error(std::string("Finishing the target after the item failed: ") + e.what());
    }
    ReadUnmatchedRows();
    // The rows the item failed are reported as at a normal end: where they are, or that they
    // could not be kept.
    try {
        item.FlushBadFile();
        if (const std::string loss = item.GetBadFileLossMessage(); !loss.empty()) SetErrorText(loss);
    } catch (const std::exception& e) {
        TLog::Global().Error(std::string("Reporting the bad-row file after the item failed: ") + e.what());
    }
}

void TGridDataConverter::CountUnreadRows() {
    TConvertStatus& status = Status();
    if (!SourceEnded || Stopped || !status.StopMessage.empty()) return;
    status.SourceFailed = true;
    // The stop asked for while the source was waited on (a server that stopped answering, whose
    // read the stop ended) stops the item as between rows.
    if (StopSignal() != 0 && ShouldStop()) return;
    const std::string unread = UnreadRowsText();
    if (status.UnreadRows == 0) return;
    if (status.UnreadRows > 0 && !IsTotalRowsUnknown())
        SetErrorText("the source ended after a read error, " + IntToStr(status.UnreadRows) + " of its " +
                     IntToStr(status.TotalRows) + " rows were not read.");
    else
        SetErrorText("the source ended after a read error. " + unread);
}

void TGridDataConverter::Close() { Item().Close(); }

bool TGridDataConverter::ShouldSkip() {
    TDBExportSettings::EnsureLoaded();
    return gNotCreateEmptyExportFile && Item().GetRecordCount() == 0;
}

bool TGridDataConverter::HasNext() { return Item().HasRow(); }

void TGridDataConverter::Next() {
    TConvertItem& item = Item();
    try {
        item.Next();
    } catch (const std::exception& e) {
        SkipRow = true;
        bool goesOn = false;
        try {
            goesOn = item.HasRow();
        } catch (const std::exception&) {
            // The source cannot even tell whether it goes on: it ends here (the loop's own HasNext
            // raises, if it still does, as before).
        }
        if (goesOn) {
            HandleError(item.ErrorType, item.ErrorMessage, e.what());
            return;
        }
        SourceEnded = true;
        RowNotTaken = true;
        ReportFailure(item.ErrorMessage, e.what());
    }
}

void TGridDataConverter::ConvertOneRecord() {
    TConvertItem& item = Item();
    // A writer that sends rows ahead of their answers keeps within the failures still allowed.
    const int64_t allowed =
        ErrorsToAllow > 0 ? std::max<int64_t>(0, ErrorsToAllow - Status().ErrorCount) : -1;
    item.SetWriteFailureAllowance(allowed);
    try {
        item.ConvertOneRecord();
    } catch (const std::exception& e) {
        HandleError(item.ErrorType, item.ErrorMessage, e.what());
    }
}

bool TGridDataConverter::IsTotalRowsUnknown() {
    return TIterativeConverter::IsTotalRowsUnknown() || Status().RowCountIsEstimate ||
           Item().RecordCountIsEstimate();
}

void TGridDataConverter::CalcTotalRows() {
    TConvertItem& item = Item();
    TConvertStatus& status = Status();
    status.TotalRows = item.GetRecordCount();
    status.RowCountIsEstimate = item.RecordCountIsEstimate();
    TLog::Global().Debug("CalcTotalRows: " + IntToStr(status.TotalRows));
    TLog::Global().Debug(std::string("RowCountIsEstimate: ") + (status.RowCountIsEstimate ? "-1" : "0"));
}

int64_t TGridDataConverter::GetWriteErrorCount() {
    TConvertItem& item = Item();
    if (!item.IsBatchWrite()) return 1;
    // Rows in doubt are counted apart: the failure may concern no surely failed row.
    if (item.GetWriteInDoubtCount() > 0) return item.GetWriteErrorCount();
    // A failure is at least the row in hand, also when the writer could not name its rows.
    return std::max<int64_t>(1, item.GetWriteErrorCount());
}

std::string TGridDataConverter::GetPositionText() { return Item().GetPositionText(); }

int64_t TGridDataConverter::GetWriteInDoubtCount() { return Item().GetWriteInDoubtCount(); }

int64_t TGridDataConverter::GetUnmatchedCount() { return Item().GetWriteUnmatchedCount(); }

TUnsettledRows TGridDataConverter::GetUnsettledRows() { return Item().GetWriteUnsettledRows(); }

int64_t TGridDataConverter::CountRowsLeft() {
    // A source that failed gives no more rows: those it announced and did not deliver are left
    // (the server that failed is not asked again).
    if (SourceEnded)
        return IsTotalRowsUnknown() ? -1 : std::max<int64_t>(0, Status().TotalRows - CurrentIndex);
    return Item().CountUnreadRows();
}

std::string TGridDataConverter::OutputFailure() { return Item().GetOutputFailure(); }

// ---- TDBExportSettings ----

void TDBExportSettings::Load() {
    const std::string fileName = GetAppConfigPath("Quorlix") + "config.ini";
    if (!FileExists(fileName)) return;
    TIniFile ini(fileName);
    gNotCreateEmptyExportFile = ReadIniBool(ini, "DBExport", "NotCreateEmptyExportFile", false);
}

void TDBExportSettings::EnsureLoaded() {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    Load();
}

}  // namespace quorlix
