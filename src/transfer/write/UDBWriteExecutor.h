#pragma once
// TDBWriteExecutor: the base of the write methods by which the database writer puts rows into its
// target table (parameterised rows, parameter arrays, multi-row INSERT texts, UPDATE-then-INSERT
// texts, the bulk loader). It holds the row values, the row number, the query, the batch size and
// the error bookkeeping the methods share.
//
// Life: the writer sets Values, SqlCreator and FieldNames right after construction, then calls
// SetQuery and Prepare; per row it fills Values and calls WriteRow(RowNo); after the last row
// Flush (batch methods) and Close; then it frees the executor.
//
// A row counts as written only when the server stored it as sent: the queries of the write methods
// refuse the server's warnings about a value (TUniDataSet::TOptions::RefuseValueWarnings: the
// writer's query, set by TUniDBWriter::CreateExecutor, and each executor's own), so that such a
// statement fails like an error and its rows take the failed-row paths below.
//
// Failure reporting: a failure that concerns rows other than the one being written (a batch that
// failed and was replayed, a commit that failed) sets GroupFailed; FailedCount, FailedRowsText and
// ErrorList then describe exactly the rows of that failure. Batch methods keep the same three
// fields true for every failure they raise, so the counts and bad-row texts always belong to the
// rows that failed. Runs on the GUI thread inside the row loop.
//
// A lost connection: rows whose commit was sent (an explicit commit, or a statement that commits
// on its own) when the connection broke are in doubt: the server may have kept them or not. They
// are reported as InDoubtCount rows (not FailedCount), with their range, in FailedRowsText and
// ErrorList, and are never replayed: a replay on a broken connection would only fail each row
// again. After the loss every failure is surely a failure, and a group of rows is reported with
// one error line, not one per row. In FailedRowsText each group in doubt, and each group lost with
// the connection, stands under a quoted line naming its rows.
//
// A target that cannot take rows (EDatabaseError::TargetUnusable: its table is gone, it is
// read-only): the rows of the failure surely failed and are neither retried nor replayed (each
// would only fail again); a group of them is reported with one error line under a quoted line of
// its own, and TargetFailure keeps the reason, which ends the item before its next row (the
// writer's GetOutputFailure).
#include <cstdint>
#include <exception>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/UStringList.h"
#include "transfer/base/UDataWriter.h"

namespace quorlix {

class TSqlCreator;
class TUniQuery;

class TDBWriteExecutor {
public:
    TDBWriteExecutor();
    virtual ~TDBWriteExecutor();
    TDBWriteExecutor(const TDBWriteExecutor&) = delete;
    TDBWriteExecutor& operator=(const TDBWriteExecutor&) = delete;

    // The writer's current row, one text per selected column (not owned).
    TStringList* Values = nullptr;
    // The null marks of the row in Values (TDataWriter::SetNull), entry i for column i: the value
    // is a null of the source, which is NULL where the column's empty value is another (binary
    // data of no bytes). Null, or shorter than the row: no value marked (not owned). Whoever
    // points Values at another row points this at that row's marks.
    const std::vector<bool>* Nulls = nullptr;
    // Number of the row being written, as the writer counts it (from 0).
    int64_t RowNo = 0;
    // The values of the rows of the last failure, for the bad-row file.
    std::string FailedRowsText;
    // The writer's query on the target connection (not owned).
    TUniQuery* Query = nullptr;
    // Rows per batch (batch methods) or per commit (one-by-one).
    int64_t BatchSize = 1000;
    // Error lines of the last failure.
    TStringList ErrorList;
    // The message each row of the last failure failed with (LogWriteError), by its row number: a
    // replaying writer reports a row with the server's own text.
    std::map<int64_t, std::string> RowMessages;
    // Rows of the last failure.
    int64_t FailedCount = 0;
    // Detailed error lines written by LogWriteError so far in the run.
    int64_t LoggedErrorCount = 0;
    // The connection's "UseUnicode" option.
    bool UseUnicode = false;
    // The selected column names, in the order of Values (not owned).
    TStringList* FieldNames = nullptr;
    // The writer's statement builder (not owned).
    TSqlCreator* SqlCreator = nullptr;
    // The last failure raised concerns a group of rows (see above).
    bool GroupFailed = false;
    // The run numbers of the rows of the last failure, in order.
    std::vector<int64_t> FailedRowNos;
    // Rows of the last failure whose commit got no answer (see above).
    int64_t InDoubtCount = 0;
    std::vector<int64_t> InDoubtRowNos;
    // The connection to the target broke during this executor's work.
    bool ConnectionGone = false;
    // Why the target takes no rows any more (see above); empty while it does.
    std::string TargetFailure;
    // Rows that may still fail before the run stops (-1: no limit); the writer sets it before each
    // row and before Flush. An executor holding rows in flight keeps no more of them than may fail,
    // and a replay stops at the failure that passes it (PassesErrorLimit).
    int64_t FailureAllowance = -1;

    // The executor counts the rows whose statement changed no row of the table (Update, Delete:
    // their key is not in it), and how many it counted. A row counts once its write is settled:
    // run on its own or committed; rows of a failed commit count again as they are replayed, rows
    // in doubt or lost do not count.
    bool CountsUnmatched = false;
    int64_t UnmatchedCount = 0;

    // The rows WriteRow took that the target has not confirmed yet (see TUnsettledRows) [none].
    virtual TUnsettledRows UnsettledRows() const { return {}; }

    // Rows held for one statement or kept in flight hold at most about this many bytes of values:
    // a batch of large rows goes out with fewer rows (a row larger than that alone), so that the
    // memory of a batch stays bounded whatever the size of the rows (and no statement approaches
    // a server's limit on its size).
    static constexpr size_t kBatchBytes = size_t{4} << 20;

    virtual void SetValue(int index, const std::string& value) = 0;
    virtual void Flush() {}
    virtual void Prepare() = 0;
    virtual void Close() = 0;
    virtual void WriteRow(int64_t rowNo) = 0;
    virtual void SetQuery(TUniQuery* query) { Query = query; }
    // True while rows WriteRow accepted may still fail (sent, their answer not yet read): their
    // failures are reported by a later WriteRow, by Flush or by Close, as a group.
    virtual bool HoldsRows() const { return false; }

    // SetValue(i, Values[i]) for every value; first a row whose key is null fails (see
    // TValueFitter::CheckKeyValues), as a value that does not convert does.
    void SetValues();
    // UseUnicode := the connection's "UseUnicode" option read as a Boolean (false when absent or
    // no Boolean).
    void ReadUseUnicode();
    // The lines of ErrorList, each followed by a line break.
    std::string GetErrorsText() const;
    // Records one error line for the failure of row rowNo: the first 50 in detail ("At: " + row +
    // ", " + the error's message, then the statement unless the error names the column itself),
    // then "Write Error Count>50" once.
    void LogWriteError(const std::exception& error, const std::string& sql, int64_t rowNo);
    // Oracle's value too large for its column (ORA-12899, told by EDatabaseError::ErrorCode): its
    // message names the column, so the line leaves the statement out.
    static bool IsValueTooLongError(const std::exception& error);
    // The failure broke the connection to the target (EDatabaseError::ConnectionLost).
    static bool IsConnectionLost(const std::exception& e);
    // The failure is one of the whole target, which every later row meets
    // (EDatabaseError::TargetUnusable); true also notes its reason as TargetFailure.
    bool NoteTargetUnusable(const std::exception& e);
    // "row 7", "rows 51 to 100", or "48 rows from 51 to 102" for rows given by run number
    // (shown counted from 1).
    static std::string RowRangeText(const std::vector<int64_t>& rowNos);

protected:
    // Column index of the row in Values is marked as a null of the source (see Nulls).
    bool IsMarkedNull(size_t index) const { return Nulls && index < Nulls->size() && (*Nulls)[index]; }
    // Reads, per selected column, whether it takes national text, and whether the target's texts
    // hold a NUL character: once per statement, as the field properties and the target stay as
    // they are while it is used.
    void ReadColumnTexts();
    // Column index's texts go as national text (the connection's UseUnicode or the column's type).
    bool IsUnicodeColumn(size_t index) const;
    // Raises, naming the character and the column, when a value of column index (of a type other
    // than binary) holds a NUL character that the target's texts cannot hold: a bound text would
    // be cut at it or refused whole.
    void CheckNul(size_t index, std::string_view value) const;

    // Clears the failure description at the start of a row or batch.
    void ClearFailure();
    // Describes a failure of the current row alone (its values could not be prepared), so that a
    // batch writer reports this row and no other.
    void FailCurrentRow(const std::exception& error, const std::string& sql);
    // A number text read as a floating-point number with "." or the system's separator.
    static bool TryReadFloat(const std::string& text, double& out);
    // The text that raises the failures of a replay: "Write error at index: " + the row numbers,
    // each preceded by a blank; of more than ten rows the first ten, then the last and how many
    // there are ("... 499 (500 rows)"), so that a batch whose rows all failed is one short line
    // (the bad-row file holds every row, the log the first of them in detail).
    static std::string ReplayErrorText(const std::string& rowNumbers);
    // The failures described since the call began passed what the run still allows
    // (FailureAllowance): the row loop stops before its next row, so a replay tries no row after
    // the one whose failure passed the limit, as when each row is written on its own.
    bool PassesErrorLimit() const {
        return FailureAllowance >= 0 && FailedCount + InDoubtCount > FailureAllowance;
    }
    // Describes rows left untried because the error limit was passed (counted failed, kept in the
    // bad-row text under one line "Not written, the error limit was passed: <rows>") and returns
    // the text to raise.
    std::string RecordPastErrorLimit(const std::vector<int64_t>& rowNos,
                                     const std::vector<std::string>& rowTexts);
    // Describes rows whose commit was lost with the connection (rowTexts: each row's values as a
    // line of the bad-row file, without its line end) and returns the text to raise.
    std::string RecordInDoubt(const std::vector<int64_t>& rowNos, const std::vector<std::string>& rowTexts,
                              const std::string& message, const std::string& sql);
    // Describes rows that surely failed because the connection was lost, with one error line for
    // all of them (in the bad-row text too, above their rows), and returns the text to raise.
    std::string RecordLostRows(const std::vector<int64_t>& rowNos, const std::vector<std::string>& rowTexts,
                               const std::string& message, const std::string& sql);
    // Describes rows that surely failed because the target cannot take rows (see above), as
    // RecordLostRows does, and returns the text to raise.
    std::string RecordRefusedByTarget(const std::vector<int64_t>& rowNos,
                                      const std::vector<std::string>& rowTexts, const std::string& message,
                                      const std::string& sql);

private:
    // The rows of a group under the quoted line note in the bad-row text, and one error line for
    // them all (note, message and the statement), in ErrorList and the log.
    void RecordGroupLines(const std::string& note, const std::vector<std::string>& rowTexts,
                          const std::string& message, const std::string& sql);
    // A group of surely failed rows under the quoted line note, with one error line.
    void RecordFailedGroup(const std::string& note, const std::vector<int64_t>& rowNos,
                           const std::vector<std::string>& rowTexts, const std::string& message,
                           const std::string& sql);
    std::vector<char> UnicodeColumns;  // per column, see ReadColumnTexts
    bool TextsHoldNul = true;
};

}  // namespace quorlix
