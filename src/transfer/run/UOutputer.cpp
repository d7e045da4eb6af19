/*
 * Writes a run's lines to its log file and routes the row loop's status events to a convert
 * outputer's handlers. Output appends one line; the first failure keeps the file system's message
 * in WriteFailure, and after that every line raises at once. KeepOn and TryOutput turn such a log
 * failure into a false return plus NoteWriteFailure, so a handler fired inside the row loop
 * returns normally and leaves LogFailure on the status for the loop to stop on. The text builders
 * compose an item's end line from the status's counts, which TLogConvertOutputer writes to the log
 * with errors and stop messages.
 */
#include "transfer/run/UOutputer.h"

#include "app/UDateTimeText.h"
#include "app/ULog.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/run/UConvertStatus.h"

namespace quorlix {

void TOutputer::Output(const std::string& msg) {
    // With no log file set the line is dropped without error, and WriteFailure stays empty.
    if (LogFile.empty()) return;
    // A log does not go on after a gap: once a line was lost, none follows it.
    if (!WriteFailure.empty()) throw EInOutError(WriteFailure);
    try {
        AppendLogLine(LogFile, msg);
    } catch (const std::exception& e) {
        // Kept for the run's caller, which reports the totals the log could not take elsewhere.
        if (WriteFailure.empty()) WriteFailure = e.what();
        throw;
    }
}

bool TOutputer::TryOutput(const std::string& msg) {
    return KeepOn([&] { Output(msg); });
}

// Only EInOutError is caught; any other exception type goes straight to the caller.
bool TOutputer::KeepOn(const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const EInOutError&) {
        // Only the log's own failure is kept back; another one is the caller's.
        if (WriteFailure.empty()) throw;
        // Both the first failing line and every later refused line land here, so NoteWriteFailure
        // may run many times with the same text.
        NoteWriteFailure();
        return false;
    }
}

void TConvertOutputer::Bind() {
    // The lambdas below capture this, so the outputer must outlive the status's use of them; a
    // second Bind replaces them.
    if (!Status) throw Exception("TConvertOutputer.Bind: no status to bind to");
    if (UnitWord.empty()) UnitWord = "records";
    Status->RowUnitName = UnitWord;
    // Each event runs its handler through KeepOn, so a line the log cannot take ends that handler
    // early but returns normally to whoever fired the event.
    Status->OnError = [this](TConvertStatus&) { KeepOn([this] { DoError(); }); };
    Status->OnStop = [this](TConvertStatus&) { KeepOn([this] { DoStop(); }); };
    Status->OnStart = [this](TConvertStatus&) { KeepOn([this] { DoStart(); }); };
    Status->OnEnd = [this](TConvertStatus&) { KeepOn([this] { DoEnd(); }); };
    Status->OnProgress = [this](TConvertStatus&) { KeepOn([this] { DoProgress(); }); };
    Status->OnBeforeInit = [this](TConvertStatus&) { KeepOn([this] { DoBeforeInit(); }); };
    Status->OnAfterInit = [this](TConvertStatus&) { KeepOn([this] { DoAfterInit(); }); };
}

void TConvertOutputer::NoteWriteFailure() {
    if (Status) Status->LogFailure = WriteFailure;
}

std::string TConvertOutputer::EndLineStart() const {
    return IntToStr(Status->ConvertedRows) + " " + UnitWord +
           ",    Elapsed: " + FormatElapsedTime(Status->GetElapsed(), true);
}

std::string TConvertOutputer::ErrorCountText() const {
    return IntToStr(Status->ErrorCount) + " " + UnitWord + " can not convert.";
}

std::string TConvertOutputer::InDoubtText() const {
    return IntToStr(Status->InDoubtRows) + " " + UnitWord +
           " in doubt (the target lost the connection before confirming their commit; they are in the "
           "bad-row "
           "file).";
}

std::string TConvertOutputer::UnreadText() const {
    const std::string why = " (the item ended before the source did: they are not in the table).";
    // A negative UnreadRows means the count of rows left is unknown.
    if (Status->UnreadRows < 0) return UnitWord + " not read, how many is not known" + why;
    return IntToStr(Status->UnreadRows) + " " + UnitWord + " not read" + why;
}

// Example: ErrorCount 3, InDoubtRows 0, UnreadRows 5 and first ".    " give ".    3 records can
// not convert.    5 records not read (...)". UnreadRows != 0 also includes a negative (unknown)
// count.
std::string TConvertOutputer::EndLineCounts(const std::string& first) const {
    std::string line;
    auto add = [&](const std::string& text) { line += (line.empty() ? first : "    ") + text; };
    if (Status->ErrorCount > 0) add(ErrorCountText());
    if (Status->InDoubtRows > 0) add(InDoubtText());
    if (Status->UnreadRows != 0) add(UnreadText());
    return line;
}

std::string TConvertOutputer::UnmatchedText() const {
    // Below zero means the writer looks no rows up, so no line is written.
    if (Status->UnmatchedRows < 0) return std::string();
    return IntToStr(Status->UnmatchedRows) + " of " + IntToStr(Status->ConvertedRows) + " " + UnitWord +
           " matched no row of the table.";
}

void TLogConvertOutputer::DoError() { Output(Status->ErrorText); }

void TLogConvertOutputer::DoStop() { Output(Status->StopMessage); }

void TLogConvertOutputer::DoEnd() {
    // Source and target texts are logged only as a pair; one without the other is left out.
    if (!Status->SourceText.empty() && !Status->TargetText.empty()) {
        Output(Status->SourceText);
        Output(Status->TargetText);
    }
    Output(EndLineStart() + EndLineCounts(".    "));
    if (const std::string unmatched = UnmatchedText(); !unmatched.empty()) Output(unmatched);
}

}  // namespace quorlix
