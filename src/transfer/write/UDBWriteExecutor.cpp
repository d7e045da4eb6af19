/*
 * Holds the bookkeeping that every write executor shares: binding a row's values through the
 * virtual SetValue, reading per-column text properties once per statement, and describing failures
 * for the writer. A failure is kept in three places that change together: FailedRowsText for the
 * bad-row file, ErrorList for the error lines, and the counters FailedCount and InDoubtCount with
 * their row-number lists. RecordGroupLines writes the first two for a group of rows, and the
 * Record* methods add the counts on top. ClearFailure resets all of them at the start of a row or
 * batch, while LoggedErrorCount, ConnectionGone and TargetFailure last for the whole run.
 */
#include "transfer/write/UDBWriteExecutor.h"

#include <algorithm>

#include "app/UDataStructUtil.h"
#include "app/ULog.h"
#include "app/USystemUtils.h"
#include "db/dialect/UDBHelper.h"
#include "platform/dac/UDBError.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"
#include "platform/dac/providers/oracle/UOracleProvider.h"
#include "platform/rtl/UNumberText.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/write/USqlCreator.h"

namespace quorlix {

TDBWriteExecutor::TDBWriteExecutor() = default;
TDBWriteExecutor::~TDBWriteExecutor() = default;

void TDBWriteExecutor::SetValues() {
    // The key check runs before any SetValue, so a row with a null key fails before any of its
    // values is bound.
    SqlCreator->Fitter().CheckKeyValues(*Values, Nulls);
    for (size_t i = 0; i < Values->Count(); ++i) SetValue(static_cast<int>(i), (*Values)[i]);
}

void TDBWriteExecutor::ReadColumnTexts() {
    const size_t n = FieldNames->Count();
    // assign resets a flag for each of the n columns, so a repeated call with another column count
    // leaves no stale entries.
    UnicodeColumns.assign(n, 0);
    for (size_t i = 0; i < n; ++i) UnicodeColumns[i] = SqlCreator->IsUnicodeField((*FieldNames)[i]);
    TUniConnection* connection = Query ? Query->Connection() : nullptr;
    if (SqlCreator->DBHelper) SqlCreator->DBHelper->ReadServer(connection);
    // With no dialect helper, texts are taken to hold NUL, so CheckNul never refuses a value.
    TextsHoldNul = !SqlCreator->DBHelper || SqlCreator->DBHelper->TextsHoldNul(connection);
}

void TDBWriteExecutor::CheckNul(size_t index, std::string_view value) const {
    // The value is only scanned when the target's texts cannot hold NUL.
    if (!TextsHoldNul && HoldsNul(value)) SqlCreator->Fitter().RefuseNul(static_cast<int>(index), false);
}

bool TDBWriteExecutor::IsUnicodeColumn(size_t index) const {
    // The connection-wide option overrides the per-column flags.
    if (UseUnicode) return true;
    // An index past the flags read by ReadColumnTexts (not yet called, or a longer row) asks the
    // statement builder directly.
    if (index >= UnicodeColumns.size()) return SqlCreator->IsUnicodeField((*FieldNames)[index]);
    return UnicodeColumns[index] != 0;
}

void TDBWriteExecutor::ReadUseUnicode() {
    // Reset first, so a missing connection or a missing option leaves false.
    UseUnicode = false;
    if (!Query || !Query->Connection()) return;
    const TStringList& options = Query->Connection()->SpecificOptions;
    if (options.IndexOfName("UseUnicode") < 0) return;
    bool value = false;
    // Both must hold: a text that does not parse as a Boolean gives false, whatever value holds.
    UseUnicode = TryStrToBool(Trim(options.Values("UseUnicode")), value) && value;
}

std::string TDBWriteExecutor::GetErrorsText() const {
    std::string text;
    for (const std::string& line : ErrorList) text += line + "\r\n";
    return text;
}

bool TDBWriteExecutor::IsValueTooLongError(const std::exception& error) {
    const auto* db = dynamic_cast<const EDatabaseError*>(&error);
    return db && db->ErrorCode == kOraValueTooLarge;
}

void TDBWriteExecutor::LogWriteError(const std::exception& error, const std::string& sql, int64_t rowNo) {
    // Every failed row's message is kept, even past the 50 detailed lines, so a replay can report
    // each row with the server's own text.
    RowMessages[rowNo] = error.what();
    // At exactly 50 the marker is added once and the counter moves to 51; after that, this test
    // and the one below skip every later call.
    if (LoggedErrorCount == 50) {
        ErrorList.Add("Write Error Count>50");
        ++LoggedErrorCount;
    }
    if (LoggedErrorCount > 50) return;
    std::string line = "At: " + IntToStr(rowNo) + ", " + error.what();
    if (!IsValueTooLongError(error)) line += "\r\n" + sql;
    ErrorList.Add(line);
    TLog::Global().Error(line);
    ++LoggedErrorCount;
}

bool TDBWriteExecutor::IsConnectionLost(const std::exception& e) {
    const auto* db = dynamic_cast<const EDatabaseError*>(&e);
    return db && db->ConnectionLost;
}

std::string TDBWriteExecutor::RowRangeText(const std::vector<int64_t>& rowNos) {
    if (rowNos.empty()) return "no rows";
    const auto [low, high] = std::minmax_element(rowNos.begin(), rowNos.end());
    // Run numbers count from 0 and are shown from 1; min and max are used, so the order of rowNos
    // does not matter.
    const int64_t first = *low + 1, last = *high + 1;
    if (rowNos.size() == 1) return "row " + IntToStr(first);
    // The size matches the span only when no number is missing: {50,51,52} gives "rows 51 to 53",
    // but {50,52} gives "2 rows from 51 to 53".
    if (static_cast<int64_t>(rowNos.size()) == last - first + 1)
        return "rows " + IntToStr(first) + " to " + IntToStr(last);
    return IntToStr(static_cast<int64_t>(rowNos.size())) + " rows from " + IntToStr(first) + " to " +
           IntToStr(last);
}

namespace {

// A statement of a whole batch is long; the rows themselves go to the bad-row file.
std::string StatementForLog(const std::string& sql) {
    // sql[cut] is the first byte dropped; the loop steps back over UTF-8 continuation bytes
    // (10xxxxxx), so a multi-byte character is dropped whole rather than split. The count appended
    // is the number of bytes dropped.
    constexpr size_t kMax = 1000;
    if (sql.size() <= kMax) return sql;
    size_t cut = kMax;
    while (cut > 0 && (static_cast<unsigned char>(sql[cut]) & 0xC0) == 0x80) --cut;
    return sql.substr(0, cut) + " ... (" + IntToStr(static_cast<int64_t>(sql.size() - cut)) +
           " more characters)";
}

}  // namespace

void TDBWriteExecutor::RecordGroupLines(const std::string& note, const std::vector<std::string>& rowTexts,
                                        const std::string& message, const std::string& sql) {
    // The note stands quoted on a line of its own above each row's values, which groups the rows
    // under it in the bad-row file.
    FailedRowsText += QuotedStr(note, '"') + "\r\n";
    for (const std::string& row : rowTexts) FailedRowsText += row + "\r\n";
    // An empty sql (as RecordPastErrorLimit passes) gives just the note and the message.
    const std::string line =
        note + ": " + message + (sql.empty() ? std::string() : "\r\n" + StatementForLog(sql));
    ErrorList.Add(line);
    TLog::Global().Error(line);
}

std::string TDBWriteExecutor::RecordInDoubt(const std::vector<int64_t>& rowNos,
                                            const std::vector<std::string>& rowTexts,
                                            const std::string& message, const std::string& sql) {
    // Rows in doubt count in InDoubtCount, not FailedCount, and are appended rather than replacing
    // earlier ones, so several groups of one failure add up until ClearFailure.
    ConnectionGone = true;
    GroupFailed = true;
    InDoubtCount += static_cast<int64_t>(rowNos.size());
    InDoubtRowNos.insert(InDoubtRowNos.end(), rowNos.begin(), rowNos.end());
    const std::string range = RowRangeText(rowNos);
    const std::string note =
        "In doubt: " + range +
        " (the connection to the target was lost before it confirmed their commit: they may "
        "or may not be in the table)";
    RecordGroupLines(note, rowTexts, message, sql);
    return "Commit of " + range + " in doubt: " + message;
}

void TDBWriteExecutor::RecordFailedGroup(const std::string& note, const std::vector<int64_t>& rowNos,
                                         const std::vector<std::string>& rowTexts, const std::string& message,
                                         const std::string& sql) {
    GroupFailed = true;
    // Added to, not set, so groups recorded since the last ClearFailure add up.
    FailedCount += static_cast<int64_t>(rowNos.size());
    FailedRowNos.insert(FailedRowNos.end(), rowNos.begin(), rowNos.end());
    // The rows get a line of their own in the bad-row file: they often follow rows in doubt, whose
    // block would otherwise seem to hold them too.
    RecordGroupLines(note, rowTexts, message, sql);
}

std::string TDBWriteExecutor::RecordLostRows(const std::vector<int64_t>& rowNos,
                                             const std::vector<std::string>& rowTexts,
                                             const std::string& message, const std::string& sql) {
    ConnectionGone = true;
    const std::string range = RowRangeText(rowNos);
    RecordFailedGroup("Not written, the connection to the target is lost: " + range, rowNos, rowTexts,
                      message, sql);
    return "Write error, connection lost: " + range + ": " + message;
}

std::string TDBWriteExecutor::RecordRefusedByTarget(const std::vector<int64_t>& rowNos,
                                                    const std::vector<std::string>& rowTexts,
                                                    const std::string& message, const std::string& sql) {
    // Only the first reason is kept; later failures do not overwrite it.
    if (TargetFailure.empty()) TargetFailure = message;
    const std::string range = RowRangeText(rowNos);
    RecordFailedGroup("Not written, the target takes no rows: " + range, rowNos, rowTexts, message, sql);
    return "Write error, the target takes no rows: " + range + ": " + message;
}

std::string TDBWriteExecutor::RecordPastErrorLimit(const std::vector<int64_t>& rowNos,
                                                   const std::vector<std::string>& rowTexts) {
    const std::string note = "Not written, the error limit was passed: " + RowRangeText(rowNos);
    RecordFailedGroup(note, rowNos, rowTexts, "more rows failed than the session allows (ErrorsToAllow)", "");
    return note;
}

std::string TDBWriteExecutor::ReplayErrorText(const std::string& rowNumbers) {
    constexpr size_t kShown = 10;
    std::vector<std::string> numbers;
    // Splits on blanks and skips runs of them: " 3  7 9" gives {"3","7","9"}.
    for (size_t at = 0; (at = rowNumbers.find_first_not_of(' ', at)) != std::string::npos;) {
        // For the last number find returns npos; min clamps the end to the size.
        const size_t end = std::min(rowNumbers.find(' ', at), rowNumbers.size());
        numbers.push_back(rowNumbers.substr(at, end - at));
        at = end;
    }
    // Up to eleven numbers are passed through unchanged, since the short form would show eleven
    // anyway. With 500 numbers the result is the first ten, then " ... 499 (500 rows)".
    if (numbers.size() <= kShown + 1) return "Write error at index: " + rowNumbers;
    std::string text = "Write error at index: ";
    for (size_t i = 0; i < kShown; ++i) text += " " + numbers[i];
    return text + " ... " + numbers.back() + " (" + IntToStr(static_cast<int64_t>(numbers.size())) + " rows)";
}

bool TDBWriteExecutor::NoteTargetUnusable(const std::exception& e) {
    const auto* db = dynamic_cast<const EDatabaseError*>(&e);
    // Any other error leaves TargetFailure as it is and returns false.
    if (!db || !db->TargetUnusable) return false;
    if (TargetFailure.empty()) TargetFailure = db->Message();
    return true;
}

void TDBWriteExecutor::ClearFailure() {
    InDoubtCount = 0;
    InDoubtRowNos.clear();
    GroupFailed = false;
    FailedRowNos.clear();
    FailedCount = 0;
    FailedRowsText.clear();
    ErrorList.Clear();
    RowMessages.clear();
}

void TDBWriteExecutor::FailCurrentRow(const std::exception& error, const std::string& sql) {
    // Cleared first, so the description covers this one row alone: its run number and its values
    // as one quoted, comma-separated line.
    ClearFailure();
    GroupFailed = true;
    FailedCount = 1;
    FailedRowsText = QuotedCommaList(*Values) + "\r\n";
    FailedRowNos.push_back(RowNo);
    LogWriteError(error, sql, RowNo);
}

bool TDBWriteExecutor::TryReadFloat(const std::string& text, double& out) {
    // "." is tried first, so "1.5" reads as 1.5 even where the system separator is ","; only then
    // is the system separator tried, as in "1,5".
    return TryStrToFloat(Trim(text), out, '.') || TryStrToFloat(Trim(text), out, GetDecimalSeparator());
}

}  // namespace quorlix
