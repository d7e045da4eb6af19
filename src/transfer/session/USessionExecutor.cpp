#include "transfer/session/USessionExecutor.h"

#include <algorithm>

#include "app/UApp.h"
#include "app/UAppConfig.h"
#include "app/UDateTimeText.h"
#include "app/ULog.h"
#include "app/UTextFileUtil.h"
#include "app/UUIAgent.h"
#include "platform/rtl/UDateUtils.h"
#include "platform/rtl/UProgrammingError.h"
#include "platform/rtl/URunTotals.h"
#include "platform/rtl/UStopSignal.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/base/USessionSettingError.h"
#include "transfer/options/UConvertMiscOptions.h"
#include "transfer/options/UConvertTypeOptions.h"
#include "transfer/options/USourceOptions.h"
#include "transfer/options/USourceSetOptions.h"
#include "transfer/run/UBatchOutputer.h"
#include "transfer/run/UConvertItem.h"
#include "transfer/run/UConvertStatus.h"
#include "transfer/run/UGridDataConverter.h"
#include "transfer/run/UOutputer.h"
#include "transfer/session/UConvertSession.h"

namespace quorlix {

namespace {

// The copy of a session must not carry a password in clear: every "HttpProxyPassword=" line goes
// (the key "HttpProxyPasswordEncrypted" stays).
std::string WithoutProxyPassword(const std::string& text) {
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string_view line(text.data() + pos, end - pos);
        if (line.substr(0, 18) != "HttpProxyPassword=") out.append(line);
        pos = end;
    }
    return out;
}

// The rows the item the status accounts for left not read.
TRunCounts NotReadCounts(const TConvertStatus& status) {
    TRunCounts counts;
    counts.NotRead = std::max<int64_t>(0, status.UnreadRows);
    counts.NotReadUnknown = status.UnreadRows < 0 ? 1 : 0;
    return counts;
}

// What the rows of that item became.
TRunCounts ItemCounts(const TConvertStatus& status) {
    TRunCounts counts = NotReadCounts(status);
    counts.Committed = std::max<int64_t>(0, status.ConvertedRows);
    counts.Failed = status.ErrorCount;
    counts.InDoubt = status.InDoubtRows;
    return counts;
}

// Rows not read: rows of them, or an unknown number (-1).
TRunCounts UnreadCounts(int64_t rows) {
    TRunCounts counts;
    counts.NotRead = std::max<int64_t>(0, rows);
    counts.NotReadUnknown = rows < 0 ? 1 : 0;
    return counts;
}

}  // namespace

TRunCounts TConvertSessionExecutor::UnreadItemCounts() {
    try {
        return UnreadCounts(ConvertSession->CountItemRows());
    } catch (const std::exception& e) {
        // Only the figure is at stake: its number is not known.
        TLog::Global().Debug(std::string("Counting the rows of the item: ") + e.what());
        return UnreadCounts(-1);
    }
}

TRunCounts TConvertSessionExecutor::FailedItemCounts() {
    const TConvertStatus& status = OwnedConverter->Status();
    // A source that failed at its open left its rows not read, counted or not.
    if (status.SourceOpenFailed) return NotReadCounts(status);
    // What it wrote before is committed (the row loop finished the target).
    if (OwnedConverter->StartedRows()) return ItemCounts(status);
    // It failed before its first row (the target could not be prepared, a Replace could not empty
    // the table): its whole source is left, of the count the row loop took for it, else of the
    // source's own (the status holds an earlier item's counts otherwise).
    if (OwnedConverter->CountedRows() && !status.RowCountIsEstimate && status.TotalRows >= 0)
        return UnreadCounts(status.TotalRows);
    return UnreadItemCounts();
}

TConvertSessionExecutor::TConvertSessionExecutor() : OwnedConverter(std::make_unique<TGridDataConverter>()) {}

TConvertSessionExecutor::TConvertSessionExecutor(std::unique_ptr<TGridDataConverter> converter)
    : OwnedConverter(std::move(converter)) {
    if (!OwnedConverter) throw Exception("TConvertSessionExecutor: no row loop");
}

TConvertSessionExecutor::~TConvertSessionExecutor() = default;

void TConvertSessionExecutor::SetSession(TTaskSession* session) {
    auto* convertSession = dynamic_cast<TConvertSession*>(session);
    if (session && !convertSession) throw EProgrammingError("Invalid class typecast: TConvertSession");
    TSessionExecutor::SetSession(session);
    ConvertSession = convertSession;
    OwnedConverter->SetConvertItem(convertSession ? &convertSession->ConvertItem() : nullptr);
}

void TConvertSessionExecutor::Output(const std::string& msg) {
    // A line the log cannot take is noted: the run stops at the next row or item (LogFailed).
    if (Outputer) Outputer->TryOutput(msg);
    TLog::Global().Debug(msg);
}

bool TConvertSessionExecutor::LogFailed() const { return Outputer && !Outputer->WriteFailure.empty(); }

bool TConvertSessionExecutor::Execute() {
    bool result = false;
    Completed = false;
    Totals = TRunTotals();
    if (!ConvertSession) throw Exception("TConvertSessionExecutor.Execute: no session");
    // A log that failed in an earlier run is tried afresh.
    if (Outputer) Outputer->WriteFailure.clear();
    OwnedConverter->Status().LogFailure.clear();
    DumpRecentSession();
    try {
        ItemCount = ConvertSession->GetItemCount();
        if (Listener) {
            Listener->Start();
            Listener->SetTotal(ItemCount);
        }
        ConvertOutputer = dynamic_cast<TConvertOutputer*>(Outputer);
        if (!ConvertOutputer) throw EProgrammingError("Invalid class typecast: TConvertOutputer");
        if (gGUIMode) ConvertOutputer->SetLogFile(ConvertSession->MiscOptions().LogFile);
        ConvertOutputer->Clear();
        ConvertOutputer->TryOutput("Converting...");
        ConvertOutputer->SetStatus(&OwnedConverter->Status());
        ConvertOutputer->Bind();
        Convert();
        result = true;
    } catch (const std::exception& e) {
        // The run as a whole failed (listener, outputer or totals): reported here, the caller sees
        // false.
        try {
            if (Outputer) Outputer->Output(ErrorText(e));
        } catch (const std::exception&) {
            // The outputer itself failed (its log file): the error log below still gets the reason.
        }
        TLog::Global().Error("In TConvertSessionExecutor.Execute, " + ErrorText(e));
    }
    try {
        ConvertSession->CloseOutput();
    } catch (const std::exception& e) {
        // A writer that cannot finish its output (a last commit, a file) fails the run: its items
        // must not stand as converted.
        result = false;
        try {
            if (Outputer) Outputer->Output(e.what());
        } catch (const std::exception&) {
            // As above: the error log keeps the reason.
        }
        TLog::Global().Error(std::string("In TConvertSessionExecutor.Execute CloseOutput, ") + e.what());
    }
    // A run whose log could not take all its lines did not end as told: its record is not whole.
    if (LogFailed()) result = false;
    Completed = result;
    if (gUIAgent) gUIAgent->ReportLoggedErrors("Convert Has Exception.");
    return result;
}

void TConvertSessionExecutor::Stop() {
    Stopped = true;
    OwnedConverter->Stop();
    Output("Stopped");
}

void TConvertSessionExecutor::Convert() {
    const std::string word = GetSetItemsWord(ConvertSession->ConvertTypeOptions().SourceType);
    StartRunTotals();
    Output("Start Convert");
    bool refused = false;
    try {
        ConvertSession->CheckBeforeConvert();
    } catch (const std::exception& e) {
        // The run is refused as a whole: no item runs, nothing is made.
        HandleItemException(e, "ConvertSession.CheckBeforeConvert");
        refused = true;
    }
    // A stop before an item read a row (while the run or the item was prepared, or between two
    // items) leaves the sources of that item and of every later one unread, how many is not
    // known: no count was taken for them yet. An item the stop cut short counts its own rows left
    // as well.
    for (int i = 0; i < ItemCount && !refused; ++i) {
        if (RunStopsBefore(i, word)) {
            EndItem({TItemEnd::NotRun, "", {0, 0, 0, 0, 0, 1}});
            break;
        }
        if (ConvertOne(i).End == TItemEnd::NotRun) break;
    }
    Stopped = false;
    // Said where the output is still seen (the window's); the command line says it on standard
    // error with the totals.
    if (LogFailed()) Output(Outputer->WriteFailure + ". The run stopped there.");
    for (const std::string& line : Totals.ReportLines(ItemCount, word)) Output(line);
    if (Listener) Listener->Finish(Totals.ConvertedRows);
    ConvertSession->SourceSet().SetSucceededItems(Totals.SucceededItems);
}

bool TConvertSessionExecutor::RunStopsBefore(int index, const std::string& word) {
    if (Stopped || LogFailed()) return true;
    const int signal = StopSignal();
    if (signal == 0) return false;
    Output("Stopped by " + StopSignalName(signal) + ": " + IntToStr(ItemCount - index) + " of " +
           IntToStr(ItemCount) + " " + (ItemCount > 1 ? word : std::string("items")) + " did not run.");
    return true;
}

void TConvertSessionExecutor::EndItem(const TItemResult& item) {
    Totals.Add(item);
    // The totals a stop that cannot wait prints take the same counts, at once.
    EndItemTotals(item.Counts);
}

TItemResult TConvertSessionExecutor::ConvertOne(int index) {
    TConvertStatus& status = OwnedConverter->Status();
    TItemResult item;
    // The item's time begins here, or with the look at its first documents taken for it before
    // (while the session was read).
    double itemStart = TConvertStatus::TickCount();
    try {
        ConvertSession->ConfigOne(index);
    } catch (const std::exception& e) {
        HandleItemException(e, "ConvertSession.ConfigOne(" + IntToStr(index) + ")");
        TSourceOptions* source = ConvertSession->CurrentSourceOptions();
        item.Name = source ? source->GetItemName() : std::string();
        if (item.Name.empty()) item.Name = "Item on index: " + IntToStr(index);
        item.End = TItemEnd::Failed;
        // Its table could not be made (or found): none of its source's rows was read.
        item.Counts = UnreadItemCounts();
        EndItem(item);
        return item;
    }
    item.Name = ConvertSession->CurrentSourceOptions()->GetItemName();
    if (const double look = ConvertSession->CurrentSourceOptions()->LookStartTime; look > 0)
        itemStart = std::min(itemStart, look);
    status.ItemStartTime = itemStart;
    if (const std::string note = ConvertSession->GetItemNote(); !note.empty()) Output(note);
    // A Stop that came while the item was prepared (the window pumps messages meanwhile) ends
    // the run here: the row loop would start afresh and forget it. So does a log that could
    // not take the item's lines.
    if (Stopped || LogFailed()) {
        item.End = TItemEnd::NotRun;
        item.Counts.NotReadUnknown = 1;
        EndItem(item);
        return item;
    }

    bool ranRows = false;
    if (ConvertSession->NeedConvertData()) {
        try {
            OwnedConverter->Execute();
            ranRows = true;
        } catch (const std::exception& e) {
            item.End = TItemEnd::Failed;
            item.Counts = FailedItemCounts();
            EndItem(item);
            const std::string reason = OwnedConverter->StepName.empty() ? e.what() : OwnedConverter->StepName;
            TLog::Global().Debug("MaybeExceptReason: " + reason +
                                 " , DataIndex: " + IntToStr(OwnedConverter->CurrentIndex) + ". ");
            HandleItemException(e, "GridDataConverter.Execute");
            ReportUncopiedFields();
            return item;
        }
    }
    // An item that needed no rows (a structure-only load) converted none: the status still holds
    // the previous item's counts, which are not this item's.
    if (ranRows) {
        item.Counts = ItemCounts(status);
        item.Unmatched = status.UnmatchedRows;
        if (OwnedConverter->IsStopped() || status.SourceFailed || status.UnreadRows != 0)
            item.End = TItemEnd::Unfinished;
        else if (status.ErrorCount > 0 || status.InDoubtRows > 0)
            item.End = TItemEnd::Partly;
    }
    EndItem(item);
    if (ranRows) ReportUncopiedFields();
    try {
        ConvertSession->AfterConvertOne(index);
    } catch (const std::exception& e) {
        // The end-of-item step of the item map does not change the item's state.
        TLog::Global().Debug("ConvertSession.AfterConvertOne(" + IntToStr(index) + "): " + e.what());
    }
    ReportItemResult(ItemEndText(item.End), item.Counts.Committed);
    return item;
}

void TConvertSessionExecutor::ReportUncopiedFields() {
    try {
        if (const std::string text = ConvertSession->ConvertItem().GetUncopiedFieldsText(); !text.empty())
            Output(text);
        if (TSourceOptions* source = ConvertSession->CurrentSourceOptions())
            if (const std::string text = source->GetUnselectedColumnsText(); !text.empty()) Output(text);
    } catch (const std::exception& e) {
        // Only the message is at stake; the item's result stands.
        TLog::Global().Debug(std::string("Naming the fields not copied: ") + e.what());
    }
}

void TConvertSessionExecutor::HandleItemException(const std::exception& e, const std::string& place) {
    std::string message = ErrorText(e);
    if (const auto* setting = dynamic_cast<const ESessionSettingError*>(&e);
        setting && setting->SessionFile.empty())
        message = SessionSettingText(message, setting->Key, Session ? Session->FileName : std::string());
    Output("Convert Failed");
    Output("ConvertSessionExecutor.Convert " + place + " Exception");
    Output(message);
    if (Trim(message) == "I/O error 32")
        Output("Please close data file if it is opened in other application.");
    ReportItemResult("Failed", 0);
    TLog::Global().Error("In " + place + ", " + message);
}

void TConvertSessionExecutor::ReportItemResult(const std::string& state, int64_t rows) {
    if (!Listener) return;
    Listener->SetSourceItem(ConvertSession->GetSourceItemShortName());
    Listener->SetResult(state);
    if (state != "Failed") Listener->SetRows(rows);
    Listener->SetDestItem(ConvertSession->GetDestItemShortName());
}

void TConvertSessionExecutor::DumpRecentSession() {
    if (!gGUIMode) return;
    std::string name = GetAppConfigPath("Quorlix") + "recent_" + DateTimeToFileStamp(Now()) + "." +
                       ConvertSession->DefaultExt;
    std::string reason;
    try {
        ForceAppConfigPath();
    } catch (const std::exception& e) {
        reason = e.what();
    }
    if (!reason.empty() || !TryCreateEmptyFile(name, reason)) {
        TLog::Global().Debug("Cannot create template session file \"" + name + "\": " + reason);
        return;
    }
    try {
        ConvertSession->SaveSettings(name);
        std::string text = LoadTextFromFile(name);
        if (text.find("HttpProxyPassword=") != std::string::npos) {
            text = WithoutProxyPassword(text);
            // WriteTextToFile ends the text with its own line break.
            if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
                text.resize(text.size() - 2);
            WriteTextToFile(text, name);
        }
        TLog::Global().Debug(text);
    } catch (const std::exception& e) {
        // The copy is for the user's reference only; the run goes on without it.
        TLog::Global().Debug(std::string("Cannot dump session file: ") + e.what());
    }
}

}  // namespace quorlix
