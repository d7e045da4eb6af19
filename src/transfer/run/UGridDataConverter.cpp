#include "transfer/run/UGridDataConverter.h"

#include <algorithm>
#include <exception>

#include "app/UAppConfig.h"
#include "app/ULog.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UStopSignal.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/run/UConvertItem.h"

namespace quorlix {

bool gNotCreateEmptyExportFile = false;

// ---- TGridDataConverter ----

TConvertItem& TGridDataConverter::Item() {
    if (!ConvertItem) throw Exception("TGridDataConverter: no convert item");
    return *ConvertItem;
}

void TGridDataConverter::Init() {
    TLog::Global().Debug("TGridDataConverter.Init ConvertItem.Init");
    TConvertItem& item = Item();
    TConvertStatus& status = Status();
    status.SourceOpenFailed = false;
    try {
        item.Init();
    } catch (...) {
        if (item.ReaderOpenFailed) {
            status.SourceOpenFailed = true;
            status.UnreadRows = item.RowsAtOpenFailure;
            status.TotalRows = item.RowsAtOpenFailure;
        }
        throw;
    }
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
    // The rows the writer holds came before the row the loop ended at: under a limit not passed yet
    // they may fail as far as it allows; once it is passed, the stop was decided by a later row, and
    // each of them is written or fails on its own.
    const int64_t errors = Status().ErrorCount;
    item.SetWriteFailureAllowance(ErrorsToAllow > 0 && errors <= ErrorsToAllow ? ErrorsToAllow - errors : -1);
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
    AwaitsCount = status.TotalRows < 0;
    TLog::Global().Debug("CalcTotalRows: " + IntToStr(status.TotalRows));
    TLog::Global().Debug(std::string("RowCountIsEstimate: ") + (status.RowCountIsEstimate ? "-1" : "0"));
}

void TGridDataConverter::RefreshTotalRows() {
    if (!AwaitsCount) return;
    TConvertItem& item = Item();
    const int64_t total = item.GetRecordCount();
    if (total < 0 || item.RecordCountIsEstimate()) return;
    AwaitsCount = false;
    TConvertStatus& status = Status();
    status.TotalRows = total;
    status.RowCountIsEstimate = false;
    TLog::Global().Debug("CalcTotalRows: " + IntToStr(total) + " (counted beside the read)");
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
    if (SourceEnded) {
        RefreshTotalRows();
        return IsTotalRowsUnknown() ? -1 : std::max<int64_t>(0, Status().TotalRows - CurrentIndex);
    }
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
